#pragma once
// TMasterDetailForm: the master-detail window. Two meta sources of one window file, a master
// ("DATASOURCE") and a detail ("DELTASOURCE") that follows the master's current record, each in
// its own data grid with its own buttons, edit dialog, stored procedure, user filter and button
// timer; the grids stand side by side or one above the other. A modal pick returns a detail record.
// Its widgets and parts are its own (a private Ui); tests find them by their object names (the
// grids "Component" and "DetailDataView", the splitter "sptHalfWindow", the button editors' panel
// "Panel1" with "ButtonsConfigComponent" and "ButtonsConfigDetailData", the tables "ButtonsParams"
// and "DetailButtonsParams", the timers "ButtonsTimer" and "ButtonsTimerDetail", the link
// "KvExtraLink" with its dialog "KvDataInputDlg1").
#include "Platform/KvDataWindow.h"
#include "Platform/KvGridWindowSource.h"

#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QSplitter;
class TDataSet;
class TKvContainer;
class TKvDataInputDlg;
class TKvDBGrid;
class TKvExtraLink;
class TKvGridPane;
template <class TWindow>
class TKvInnerMethods;
class TKvIniClientDataSet;
class TKvMSWordCut;
class TKvStoredProc;

enum TKvMDUGridsLayout { loHorizontal = 0, loVertical = 1 };

class TMasterDetailForm : public TKvDataWindow {
    Q_OBJECT
public:
    TMasterDetailForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TMasterDetailForm() override;

    TKvMetaSource* MetaSource() const override;
    TKvExtraLink* ExtraLink() const override { return FUi.KvExtraLink; }
    // The main window's reload after its variables changed (the link reads them again first).
    using TKvDataWindow::ReloadWindowSafe;
    void ReloadWithCurrentParameters() override { ReloadWindowSafe(nullptr); }
    TKvMetaSource* DetailMetaSource() const;
    TDataSet* DataSet() const;
    TDataSet* DetailDataSet() const;
    // The detail's data source (its meta source when it is one): the modal pick hands it back.
    IKvWindowSource* DetailSource() const;
    // The record editor of the detail's edit dialog (nullptr when its data source has none).
    IKvRecordEditor* DetailEditor() const;

    void InitWindow() override;
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    void RunInternalMethodForDetailData(const QString& AClassName, const QString& AMethodName,
                                        const QString& AButtonID, QObject* Sender) override;
    // The window's "Inner" button methods, each for the master's buttons, the detail's or both:
    // drill-downs, the published methods on a grid, the stored procedure, documents, the
    // arrangement of the grids and button chains.
    static const TKvInnerMethods<TMasterDetailForm>& InnerMethods();
    void UpdateFonts() override;
    QString ModalCallParameters(const TAskWindowRec& AWindow) override;
    void SetShowButtonCaptions(bool AValue) override;
    void LoadLocationWindow(TKvIniFile* AIniFile, const QString& ASection) override;
    void SaveLocationWindow(TKvIniFile* AIniFile, const QString& ASection) override;

    // Arrangement of the grids.
    TKvMDUGridsLayout GridsLayout() const { return FGridsLayout; }
    void SetGridsLayout(TKvMDUGridsLayout Value);
    void Transpose(QObject* Sender);
    // The splitter between the grids was dragged to APos (pixels from the left or top edge).
    void sptHalfWindowMoved(int APos);
    // The master grid's size along the arrangement (width side by side, height one above the other).
    int MasterWidth() const;
    int MasterHeight() const;

    // Button presses of the two grids (Sender's "Tag" is the button code).
    void OnComponentButtonClick(QObject* Sender);
    void OnDetailDataButtonClick(QObject* Sender);
    void RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID);

    void LoadParameters();
    void SaveParameters();
    void WriteWindowSettings(TKvIniFile& AIniFile) override;
    void BuildButtons();
    // Both grids' commands back into their tables.
    void RefreshMenuDataSet();
    // The button editors' run requests; false when nothing ran.
    bool RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                               const QString& AMethodName, int AButtonID);
    // The set-up of a many-buttons button over one of the tables; true on OK.
    bool AppointManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID);

    // Inner methods (published); Sender is the grid to act on.
    void Add(QObject* Sender);
    void AddMaket(QObject* Sender);
    void Edit(QObject* Sender);
    void Delete(QObject* Sender);
    void RecordHistory(QObject* Sender);
    void SetUserFilter(QObject* Sender);
    void SetUserFilterByField(QObject* Sender);
    void UnSetUserFilter(QObject* Sender);
    void SaveGrid(QObject* Sender);
    void LoadGrid(QObject* Sender);
    void SaveDefaultLocal(QObject* Sender);
    void LoadDefaultLocal(QObject* Sender);
    void ReloadWindow(QObject* Sender);
    void ReloadWindowSafe(QObject* Sender);
    void ReturnModal(QObject* Sender);

    // Event handlers.
    QString KvExtraLinkVariableEvent(const QString& AVarName) const;
    QString DataSourceSQLTextEvent(QObject* Sender, const QString& AText) const;
    QString DetailDataSourceSQLTextEvent(QObject* Sender, const QString& AText) const;
    QString KvDBEditDlg1ReplaceVariables(const QString& AText) const;
    bool DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                    bool& ANullIfEmpty) const;
    bool DoSetNamedParamStringValueDetail(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                          bool& ANullIfEmpty) const;
    void DoBeforeRefreshDetail(QObject* Sender);
    void DoAfterRefreshDetail(QObject* Sender);
    // Before a script of either source runs: the configured scripts work on that source and this
    // window's link.
    void BindScripts();
    void SourceBeforeExecuteScript(TKvMetaSource* ASource);
    bool ButtonsConfigComponentGrantButtonRole(QObject* Sender, int AWindowId, int AButtonId, const QString& ACaption);
    bool ButtonsConfigDetailDataGrantButtonRole(QObject* Sender, int AWindowId, int AButtonId,
                                                const QString& ACaption);

    // The role filter of the two button tables: restraint texts of 7 or more characters are
    // detail codes (less 1000000), shorter ones master codes.
    void FilterButtonTables();

    // The user's copy and the default copy of the window file.
    QString UserCopyFile() const;
    QString DefaultCopyFile() const;
    bool AdminRight() const;
    // Test hooks: the folders of the two copies and the admin right without an application object.
    void SetUserLocalDir(const QString& AValue) { FUserLocalDir = AValue; }
    void SetDefaultLocalDir(const QString& AValue) { FDefaultLocalDir = AValue; }
    void SetAdminRightOverride(std::optional<bool> AValue) { FAdminRightOverride = AValue; }
    // Procedure runners the main window provides (drill-down, plug-in procedures, set-up).
    std::function<void(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                       const QString& AButtonID)>
        OnRunProcByName;
    std::function<void(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)>
        OnRunExternalMethod;
    std::function<bool(const QString& AIniFile, const QString& AButtonID, const QString& AMethodName)> OnConfig;

    // The parameters the master opens with: the link's configured ones, then the received ones.
    QString SourceParametersText() const;
    // The master's link field names (its own definition's, else the detail's).
    QString LinkFieldFrom() const;
    QString LinkFieldTo() const;

    bool AskToKeepWork() override;
    QStringList DropUnsavedWork() override;

protected:
    void FormActivate() override;
    void ShowAdminTools() override;
    void FormClose(TCloseAction& Action) override;
    // The parameter files as the window goes (SaveParameters).
    void SaveSettings() override;
    void ForgetSettingsWritten() override { FSaved = false; }
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ButtonClick(bool ADetail, QObject* Sender);
    // An inner method of a master or detail button (the two grids' own lists of methods).
    void RunInnerMethod(bool ADetail, const QString& AClassName, const QString& AMethodName,
                        const QString& AButtonID, QObject* Sender);
    void DrillDown(bool ADetail, const QString& AMethodName, const QString& AButtonID);
    void RunStoredProc(bool ADetail, const QString& AButtonID);
    // The refresh after a button's procedure that ran: a failure is told once as the data that
    // cannot be shown, and the lines stop reading until "Обновить".
    void RefreshAfterButtonProcedure(const std::function<void()>& ARefresh);
    void RunGridMethod(const QString& AMethodName, TKvDBGrid* AGrid);
    // The grid Sender names ("Component" or "DetailDataView"), else nullptr.
    TKvDBGrid* GridOf(QObject* Sender) const;
    bool IsDetail(TKvDBGrid* AGrid) const { return AGrid == FUi.DetailDataView; }
    // The pane of the master (false) or the detail (true), and the pane of a grid.
    TKvGridPane& PaneOf(bool ADetail) const { return ADetail ? *FDetail : *FMaster; }
    TKvGridPane& PaneOf(TKvDBGrid* AGrid) const { return PaneOf(IsDetail(AGrid)); }
    // The editor of Sender's grid, its dialog in the window's edit font; nullptr without.
    IKvRecordEditor* FontedEditorOf(QObject* Sender, TKvDBGrid*& AGrid) const;
    void ApplyMasterSize();
    // The detail link taken from the detail's definition when the master's has none; undone for
    // saving, so the window file keeps what it had.
    void AdoptDetailLink();
    void ForgetAdoptedLink();
    bool ReadLink();
    // Loads one pane's source; a failure is told, unless the other pane's source already told a
    // database failure of the same database (AFailedDatabase: the server is down), and the failed
    // database is kept there. False when the source declined to prepare (loading ends there); a
    // failure that was told lets loading go on.
    bool LoadSource(bool ADetail, TKvIniFile* AIniFile, QString* AFailedDatabase = nullptr);
    void SetupPane(bool ADetail);

    // The window's widgets and parts, as the constructor builds them.
    struct TUi {
        // The grids above the admin-mode button editors.
        QSplitter* Splitter3 = nullptr;
        // The splitter between the grids.
        QSplitter* sptHalfWindow = nullptr;
        // The two grids under their published names (the panes' grids).
        TKvDBGrid* Component = nullptr;
        TKvDBGrid* DetailDataView = nullptr;
        // The admin-mode button editors under the grids (master left, detail right).
        QWidget* Panel1 = nullptr;
        QSplitter* Splitter2 = nullptr;
        // The document filler of "MSWordCut" buttons: master and detail records.
        TKvMSWordCut* KvMSWordCut1 = nullptr;
        // The window's received parameters (one link for both sources) and their input dialog.
        TKvExtraLink* KvExtraLink = nullptr;
        TKvDataInputDlg* KvDataInputDlg1 = nullptr;
    };
    // The master's and the detail's grid with what each owns: the data source ("DATASOURCE",
    // "DELTASOURCE"; the master names the detail as its DetailSource), the button table
    // ("BUTTONS", "BUTTONS_FOR_DETAIL"), the admin-mode button editor and the button timer, the
    // record editor, the user filter, the drill-down link and the stored procedure.
    std::unique_ptr<TKvGridPane> FMaster;
    std::unique_ptr<TKvGridPane> FDetail;
    TUi FUi;
    QFont FEditFont;
    QString FUserLocalDir;
    QString FDefaultLocalDir;
    std::optional<bool> FAdminRightOverride;
    TKvMDUGridsLayout FGridsLayout = loHorizontal;
    int FMasterWidth = -1;
    int FMasterHeight = -1;
    QString FLastButtonCaption;
    bool FSaved = false;
    // The saved view of both grids was read when the window opened.
    bool FLayoutRead = false;
    bool FWasMdiChild = false;
    bool FLinkAdopted = false;
    bool FApplyingLayout = false;
};

// The master-detail window's kind for the main window's openers.
bool KvRegisterMasterDetailWindow();
