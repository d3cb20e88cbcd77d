#pragma once
// TGridForm: the grid window. One meta source shown in the data grid with the buttons of the
// window file; buttons run inner methods of the window, commands of the grid or plug-in
// procedures; the layout is kept in the user's copy (or the default copy for administrators).
#include "Platform/KvDataWindow.h"
#include "Platform/KvGridWindowSource.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class TKvBillItem;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvMetaFilter;
class TKvStoredProc;
class TKvDBGrid;
class TKvIniClientDataSet;
class TDataSet;
class TMainForm;

class TGridForm : public TKvDataWindow {
    Q_OBJECT
public:
    TGridForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TGridForm() override;

    TKvDBGrid* Component = nullptr;
    TKvIniClientDataSet* ButtonsParams = nullptr;
    IKvWindowSource* DataSource = nullptr;
    std::unique_ptr<IKvRecordEditor> Editor;

    void InitWindow() override;
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    // The window's meta source when its data source is one.
    TKvMetaSource* MetaSource() const override;
    // The user filter (present over a meta source).
    TKvMetaFilter* MetaFilter = nullptr;
    // The parameters the window receives (present over a meta source) and their input dialog.
    TKvExtraLink* KvExtraLink = nullptr;
    TKvDataInputDlg* KvDataInputDlg1 = nullptr;
    void SetDataParameters(const QString& AValue) override;

    void LoadParameters();
    void SaveParameters();
    void BuildButtons();
    // A button press (tool button, menu item, action, the timer): Sender's tag is the code.
    void OnComponentButtonClick(QObject* Sender);
    void RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID);
    void ReloadWindowSafe(QObject* Sender = nullptr);

    // Inner methods (published).
    void Add(QObject* Sender);
    void AddMaket(QObject* Sender);
    void Edit(QObject* Sender);
    void Delete(QObject* Sender);
    void OpenFile(QObject* Sender);
    void CallMenu(QObject* Sender);
    void CallEmail(QObject* Sender);
    void CallSite(QObject* Sender);
    void Mark(QObject* Sender);
    void MarkAll(QObject* Sender);
    void UnMarkAll(QObject* Sender);
    void SaveGrid(QObject* Sender);
    void LoadDefaultLocal(QObject* Sender);
    void SaveDefaultLocal(QObject* Sender);
    void ReloadWindow(QObject* Sender);
    void ReturnModal(QObject* Sender);
    void SetUserFilter(QObject* Sender);
    void SetUserFilterByField(QObject* Sender);
    void UnSetUserFilter(QObject* Sender);
    void RecordHistory(QObject* Sender);
    void RecordDeleteHistory(QObject* Sender);

    // The button's stored procedure: once for the current record, or once per marked record.
    void RunStoredProc(const QString& AButtonID);
    // "[$SelectedFieldName$]", "[$SelectedFieldValue$]" and "[FIELD]" macros of a text, each
    // replaced once by the selected column's name and text and the current record's field text.
    QString ReplaceStringFromGrid(const QString& AString) const;
    // The parameters the data opens with: the link's configured ones, then the received ones.
    QString SourceParametersText() const;

    // The drill-down parameters of the current record for the button section AButtonID.
    QString DrillDownParameters(const QString& AButtonID) const;
    // The texts of the key fields (";"-separated names) of the current record joined by "|".
    QString PickValue(const QString& AKeyFieldNames) const;
    QString KnowNamedFilters() const;
    TDataSet* DataSet() const;
    // The user's copy and the default copy of the window file.
    QString UserCopyFile() const;
    QString DefaultCopyFile() const;
    // The user may administer (layouts go to the default copy).
    bool AdminRight() const;
    // Test hooks: the user's local folder and the configuration's "local" folder, and the admin
    // right, when no application object is there.
    QString UserLocalDir;
    QString DefaultLocalDir;
    std::optional<bool> AdminRightOverride;
    // Procedure runners the main window provides (drill-down, plug-in procedures).
    std::function<void(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                       const QString& AButtonID)>
        OnRunProcByName;
    std::function<void(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)>
        OnRunExternalMethod;
    // The field and value a modal pick positions on ("" when not a modal pick).
    const QString& PositionField() const { return FPositionField; }
    const QString& PositionValue() const { return FPositionValue; }
    bool ModalPick() const { return FModalPick; }

protected:
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TMainForm* MainForm() const;
    void AuditButton(const TKvBillItem* AItem);
    QString GridValues() const;
    void PrepareStoredProcedureLines(const QStringList& AConfigured);
    void RefreshAfterFilter();
    // The received parameters into the link, its outside values and questions; false when the
    // user cancelled (the window closes) or the link failed.
    bool ReadLink();

    QAction* FAction = nullptr;
    int FCurrentRecord = 0;
    bool FEnableAutoIncr = true;
    QString FLastButtonCaption;
    QString FPositionField;
    QString FPositionValue;
    bool FModalPick = false;
    bool FSaved = false;
    TKvStoredProc* FStoredProc = nullptr;
};

// The grid window's kind for the main window's openers.
bool KvRegisterGridWindow();
