#pragma once
// TKvContainerWindow: the base of the data windows whose component is a command container (cube,
// chart and plan windows). It owns what they share: the meta source bound to the main window and
// the link, the link with its input dialog, the drill-down link and the stored procedure of the
// buttons, the button table with its admin-mode editor under the component, the button timer; it
// runs the configured buttons (the component's methods, drill-downs, reload, button chains,
// stored procedures, plug-in procedures), answers the button editor's run requests and writes
// the window file and the user's input values when the window goes. A kind creates its component
// and calls PlaceComponent from its constructor, and loads and builds in its own way.
#include "Platform/KvDataWindow.h"

#include <functional>
#include <optional>

class QAction;
class QSplitter;
class TDataSet;
class TKvButtonsConfig;
class TKvButtonsTimer;
class TKvContainer;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvIniClientDataSet;
class TKvMetaLink;
class TKvStoredProc;
class TKvWindowMetaSource;
template <class TWindow>
class TKvInnerMethods;

class TKvContainerWindow : public TKvDataWindow {
    Q_OBJECT
public:
    // ANamedParams: the data source takes named query parameters from the link.
    TKvContainerWindow(QObject* AOwner, const TKvWndowDescription& ADescription, bool ANamedParams);
    ~TKvContainerWindow() override;

    TKvButtonsConfig* KvButtonsConfig1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TKvWindowMetaSource* DataSource = nullptr;
    TKvMetaLink* KvMetaLink1 = nullptr;
    TKvStoredProc* KvStoredProc1 = nullptr;
    TKvButtonsTimer* ButtonsTimer = nullptr;
    TKvIniClientDataSet* ButtonsParams = nullptr;
    TKvExtraLink* KvExtraLink = nullptr;
    TKvDataInputDlg* KvDataInputDlg1 = nullptr;

    // The component (created by the kind).
    virtual TKvContainer* Container() const = 0;

    void InitWindow() override;
    TKvMetaSource* MetaSource() const override;
    TKvExtraLink* ExtraLink() const override { return KvExtraLink; }
    void SetShowButtonCaptions(bool AValue) override;
    virtual void LoadParameters() = 0;
    virtual void SaveParameters() = 0;
    virtual void BuildButtons() = 0;
    // The component's commands (as the button editor left them) back into the button table.
    void RefreshMenuDataSet();
    // A button press (tool button, menu item, action, the timer): Sender's tag is the code.
    void OnComponentButtonClick(QObject* Sender);
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    // The kinds' "Inner" button methods: drill-downs, reload, button chains, the stored procedure.
    static const TKvInnerMethods<TKvContainerWindow>& InnerMethods();
    void RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID);
    bool RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                               const QString& AMethodName, int AButtonID);
    void ReloadWindow(QObject* Sender);
    void ReloadWindowSafe(QObject* Sender);
    using TKvDataWindow::ReloadWindowSafe;
    void ReloadWithCurrentParameters() override { ReloadWindowSafe(nullptr); }

    bool AskToKeepWork() override;
    QStringList DropUnsavedWork() override;

    bool DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                    bool& ANullIfEmpty) const;
    QString KvExtraLinkVariableEvent(const QString& AVarName) const;
    QString DataSourceSQLTextEvent(QObject* Sender, const QString& AText) const;

    TDataSet* DataSet() const;
    // The user's copy of the window file (the input values, the user's layout).
    QString UserCopyFile() const;
    bool AdminRight() const;
    // Test hooks: the user's local folder and the admin right without an application object.
    QString UserLocalDir;
    std::optional<bool> AdminRightOverride;
    // The main window's procedure runner for drill-downs (unset: the main window's).
    TKvRunProcByName OnRunProcByName;

protected:
    void ShowAdminTools() override;
    void FormClose(TCloseAction& Action) override;
    // The kind's SaveParameters; a failed save may be tried again.
    void SaveSettings() override;
    void ForgetSettingsWritten() override { FSaved = false; }

    // The parameters the data opens with: the link's configured ones, then the received ones.
    QString SourceParametersText() const;
    // The component over the button editor filling the window, and the button timer over the
    // component (its presses go to the window's buttons when ATimerPresses).
    void PlaceComponent(TKvContainer* AComponent, bool ATimerPresses);
    // The first steps of loading: the input dialog's pick windows, the tool tip, the parameters
    // the window opened with and the button table.
    void StartLoading();
    // The first step of saving (once): the window file, when the main window saves changes, after
    // a ".~ini" copy of it when AKeepCopy. False when the window was saved already.
    bool SaveWindowFile(bool AKeepCopy = true);
    void WriteWindowSettings(TKvIniFile& AIniFile) override;
    // The input dialog's values in the user's copy.
    void SaveInputValues();
    // The buttons from the table (ADropDown and ADropDownChecked as in BuildButtonTable), the
    // component prepared outside design and the standard set offered for an empty table.
    void BuildContainerButtons(const TKvDropDownRow& ADropDown, int ADropDownChecked = 0);
    // A window whose data cannot be shown says so once while it opens: the first failure of its
    // data source or of its component's preparation shows "Ошибка при инициализации источника
    // данных." with the reason, a later one of the same opening is logged only.
    void TellDataFailure(const std::exception& E);
    // Prepares the window's source with the parameters it received and sets its link to work.
    // A first load that breaks off part-way (a web service's error, the user's stop) leaves the
    // source prepared with the rows read: the link is set to work over them all the same, and
    // the load's failure is raised after.
    void PrepareSource(TKvExtraLink* ALink);
    // On activation: whether the window's parameters changed (or a reload asks); the link then
    // takes them. Never for client data sets.
    bool TakeNewParameters();
    // The data is read again (not in design): a query opens again with the link's parameters, a
    // table reads its records again.
    void PrepareQueryAgain();

    // Hooks of the kinds.
    virtual const char* KindName() const = 0;
    virtual void AfterInitWindow() {}
    virtual void BeforeReload() {}
    virtual void RefreshAfterProcedure() {}
    virtual QString DrillDownParameters(const QString& AButtonID);
    virtual void RunLoadedStoredProc();

private:
    // The meta source's connections through the main window (with the alias's SQL dictionary),
    // its SQL macros and (with ANamedParams) named query parameters through the link, the
    // environment.
    void BindSource(bool ANamedParams);
    // When the application restores lost connections, the source's reconnect goes to the main window.
    void BindSourceReconnect();
    // The first part of a press: the command with the Sender's tag, the "REQUEST" question, the
    // audit record and the procedure name split at its first dot ("Метод не определен." without
    // one). False when nothing is to run.
    bool TakeButtonPress(QObject* Sender, QString& AClass, QString& AMethod, QString& AButtonID);

protected:
    QAction* FAction = nullptr;
    int FCurrentRecord = 0;
    bool FEnableAutoIncr = true;
    bool FSaved = false;
    bool FDataFailureTold = false;
};
