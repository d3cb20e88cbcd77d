#pragma once
// TGridForm: the grid window. One meta source shown in the data grid with the buttons of the
// window file; buttons run inner methods of the window, commands of the grid or plug-in
// procedures; the layout is kept in the user's copy (or the default copy for administrators).
// Its widgets and parts are its own (a private Ui); tests find them by their object names (the
// grid "Component", the button table "ButtonsParams", the timer "ButtonsTimer", the links
// "KvExtraLink" and "lnkStoredExtraLink" with their dialogs "KvDataInputDlg1" and "dlgStoredDialog",
// the button editor "KvButtonsConfig1", the reports "KvBaseExport1", "KvMSWordCut1" and
// "KvOpenOffice1").
#include "Platform/KvDataWindow.h"
#include "Platform/KvGridWindowSource.h"

#include <QFont>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QSplitter;
class TKvBaseExport;
class TKvGridPane;
template <class TWindow>
class TKvInnerMethods;
class TKvBillItem;
class TKvButtonsTimer;
class TKvButtonsConfig;
class TKvContainer;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvMSWordCut;
class TKvOpenOffice;
class TKvDBGrid;
class TKvIniClientDataSet;
class TDataSet;

class TGridForm : public TKvDataWindow {
    Q_OBJECT
public:
    TGridForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TGridForm() override;

    // The window's data source (its meta source when it is one): the modal pick hands it back.
    IKvWindowSource* Source() const { return FUi.DataSource; }
    // The record editor of the edit dialog (nullptr when the data source has none).
    IKvRecordEditor* Editor() const { return FUi.Editor; }

    void InitWindow() override;
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    // The window's "Inner" button methods: drill-downs, its published methods and the button
    // procedures (button chains, stored procedure, variables, reports, documents).
    static const TKvInnerMethods<TGridForm>& InnerMethods();
    // The window's meta source when its data source is one.
    TKvMetaSource* MetaSource() const override;
    // The font of the edit dialog, the record search and the user filter (the profile's).
    const QFont& EditFont() const { return FEditFont; }
    void SetDataParameters(const QString& AValue) override;

    void LoadParameters();
    void SaveParameters();
    void WriteWindowSettings(TKvIniFile& AIniFile) override;
    void BuildButtons();
    // The grid's commands (as the button editor left them) back into the button table.
    void RefreshMenuDataSet();
    // A button press (tool button, menu item, action, the timer): Sender's tag is the code.
    void OnComponentButtonClick(QObject* Sender);
    void RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID);
    void ReloadWindowSafe(QObject* Sender);
    // The main window's reload after its variables changed (the link reads them again first).
    using TKvDataWindow::ReloadWindowSafe;
    void ReloadWithCurrentParameters() override { ReloadWindowSafe(nullptr); }
    // The link's application variables hold other values than the main window's now.
    TKvExtraLink* ExtraLink() const override { return FUi.KvExtraLink; }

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

    // The button's stored procedure: its parameter questions, then one run for the current record
    // or one per marked record.
    void RunStoredProc(const QString& AButtonID);
    // Before each run: the stored link's values from the record now current, its macros in the
    // procedure's parameter lines.
    void PrepareStoredProcedure() override;
    // The special client dataset's, the grid's and the environment's macros in the procedure's
    // parameter lines.
    void ReplaceParametersForStoredProcedure();
    // "[$SelectedFieldName$]", "[$SelectedFieldValue$]" and "[FIELD]" macros of a text, each
    // replaced once by the selected column's name and text and the current record's field text.
    QString ReplaceStringFromGrid(const QString& AString) const;
    // "[SpecialClientDataSet.FIELD]" macros (case counts), each replaced once by the text of that
    // field of the link's special client dataset.
    static QString ReplaceStringFromClientDataSet(const QString& AString, TKvExtraLink* AExtraLink);
    // The texts of a template report: the link's macros, "[MainQuery.FIELD]" from the window's data,
    // "[SpecialClientDataSet.FIELD]" from ASpecialDataSet, then the grid's macros.
    QString KvBaseExport1ParamReplace(const QString& AText, TDataSet* ASpecialDataSet) const;
    // The same macros in the SQL of a report's sources, by the SQL value rules: inside a literal
    // the value with its quotes doubled, outside one a number, NULL, a date or a literal, anything
    // else refused (EKvSqlMacroError naming the macro).
    QString KvBaseExport1SqlReplace(const QString& ASql, TDataSet* ASpecialDataSet) const;
    // A named parameter of a template report's queries: a field of the window's data, a
    // "MainQuery." or "SpecialClientDataSet." field, else the window link's parameters.
    bool DoBaseExportSetNamedParamValue(const QString& AParamName, TDataSet* ASpecialDataSet, QString& AParamValue,
                                        bool& ANullIfEmpty) const;
    // The report's data ("MainQuery" = the window's data, "SpecialClientDataSet" = the received
    // parameters) and its settings from the section AButtonID of the window file.
    void PrepareBaseReport(const QString& AButtonID);
    // The same for the "ExportOpenOffice" button ("Главный" and "Добавочный").
    void PrepareOpenOffice(const QString& AButtonID);
    // One run of the template report of section AButtonID with its progress on the main window's
    // status bar (whose stop button stops it); errors are shown.
    void MakeBaseReport(const QString& AButtonID);
    // The environment action of a "CallVariable" button (section "ENVIRONMENT_BUTTON").
    void CallVariable(const QString& AButtonID);

    // The button editor's run requests: a published method of a component of the window
    // (AButtonID -1), or the set-up of a button's inner procedure; false when nothing ran.
    bool RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                               const QString& AMethodName, int AButtonID);
    // The set-up of an inner procedure for a button section; unset: the main window's Config.
    std::function<bool(const QString& AIniFile, const QString& AButtonID, const QString& AMethodName)> OnConfig;
    // The set-up of a many-buttons button: which buttons it runs, in order; true on OK.
    bool AppointManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID, const QString& AMethodName);

    // Event handlers of the window's components.
    QString KvExtraLinkVariableEvent(const QString& AVarName) const;
    QString DataSourceSQLTextEvent(QObject* Sender, const QString& AText) const;
    QString KvDBEditDlg1ReplaceVariables(const QString& AText) const;
    bool DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                    bool& ANullIfEmpty) const;
    void DataSourceBeforeExecuteScript(QObject* Sender);
    // Binds the configured scripts to this window's source and link, and before each script
    // event of the source again.
    void BindScripts();
    void UpdateFonts() override;
    QString ModalCallParameters(const TAskWindowRec& AWindow) override;
    void SetShowButtonCaptions(bool AValue) override;
    // The user's copy sections of the input dialogs' last values.
    void LoadInputDialogValues();
    void SaveInputDialogValues();
    // The parameters the data opens with: the link's configured ones, then the received ones.
    QString SourceParametersText() const;

    // The drill-down parameters of the current record for the button section AButtonID.
    QString DrillDownParameters(const QString& AButtonID) const;
    TDataSet* DataSet() const;
    // The user's copy and the default copy of the window file.
    QString UserCopyFile() const;
    QString DefaultCopyFile() const;
    // The user may administer (layouts go to the default copy).
    bool AdminRight() const;
    // Test hooks: the user's local folder and the configuration's "local" folder, and the admin
    // right, when no application object is there.
    void SetUserLocalDir(const QString& AValue) { FUserLocalDir = AValue; }
    void SetDefaultLocalDir(const QString& AValue) { FDefaultLocalDir = AValue; }
    void SetAdminRightOverride(std::optional<bool> AValue) { FAdminRightOverride = AValue; }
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

    bool AskToKeepWork() override;
    QStringList DropUnsavedWork() override;

protected:
    void FormActivate() override;
    void ShowAdminTools() override;
    void FormClose(TCloseAction& Action) override;
    // The parameter files as the window goes (SaveParameters).
    void SaveSettings() override;
    void ForgetSettingsWritten() override { FSaved = false; }

private:
    // The layout (columns and colour rules) a user reads: his copy's when it holds one, else the
    // default copy's, which an administrator always reads.
    void LoadLayout();
    void AuditButton(const TKvBillItem* AItem);
    QString GridValues() const;
    // The report kinds this build has no component for (the OpenOffice Calc export).
    void RefreshAfterFilter();
    // The received parameters into the link, its outside values and questions; false when the
    // user cancelled (the window closes) or the link failed.
    bool ReadLink();

    // The window's widgets and parts under the names the configuration and the button editor know
    // them by, as the constructor builds them; the grid, the button editor, table and timer, the
    // data source and the record editor are the pane's.
    struct TUi {
        TKvDBGrid* Component = nullptr;
        // The admin-mode button editor under the grid, shown with its splitter in admin mode.
        TKvButtonsConfig* KvButtonsConfig1 = nullptr;
        QSplitter* Splitter1 = nullptr;
        TKvIniClientDataSet* ButtonsParams = nullptr;
        IKvWindowSource* DataSource = nullptr;
        IKvRecordEditor* Editor = nullptr;
        // Presses its configured button at its interval (section "KV_TIMER").
        TKvButtonsTimer* ButtonsTimer = nullptr;
        // The parameters the window receives (present over a meta source) and their input dialog.
        TKvExtraLink* KvExtraLink = nullptr;
        TKvDataInputDlg* KvDataInputDlg1 = nullptr;
        // The stored procedure's own parameter link and input dialog (present over a meta source;
        // the procedure is the pane's).
        TKvExtraLink* lnkStoredExtraLink = nullptr;
        TKvDataInputDlg* dlgStoredDialog = nullptr;
        // The template report of "MakeBaseReport" buttons (its settings are the button's section).
        TKvBaseExport* KvBaseExport1 = nullptr;
        // The document filler of "MSWordCut" buttons over the window's data (its settings are the
        // button's section).
        TKvMSWordCut* KvMSWordCut1 = nullptr;
        // The "ExportOpenOffice" button's blank copy of a spreadsheet template (settings in the
        // button's section).
        TKvOpenOffice* KvOpenOffice1 = nullptr;
    };
    // The grid with what it owns: data source, button table, button editor and timer, record
    // editor, user filter, drill-down link and stored procedure.
    std::unique_ptr<TKvGridPane> FPane;
    TUi FUi;
    QFont FEditFont;
    QString FUserLocalDir;
    QString FDefaultLocalDir;
    std::optional<bool> FAdminRightOverride;

    QString FLastButtonCaption;
    QString FPositionField;
    QString FPositionValue;
    bool FModalPick = false;
    bool FSaved = false;
    // The saved view (columns, colours) was read when the window opened.
    bool FLayoutRead = false;
    bool FWasMdiChild = false;
    // The stored link's values as the user answered them (each run starts from them).
    QStringList FStoredLinkValues;
};

// The grid window's kind for the main window's openers.
bool KvRegisterGridWindow();
