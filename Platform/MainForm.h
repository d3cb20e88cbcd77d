#pragma once
// TMainForm: the runtime's main window. It loads a configuration in a fixed order (profile,
// environment, scripts, connections, settings, lock, menu), builds the configured menu filtered
// by the user's roles, runs menu rows (window openers, commands, plug-in windows), keeps the
// common services of the data windows (working period, variables, reloads, change of user) and
// saves the user's work when it closes. The environment, the scripts and the connections, with
// their loading and saving, are its session's (TKvSession), which has no widgets.
#include "Platform/KvAdminHost.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvDataWindow.h"
#include "Platform/KvWindow.h"
#include "foundation/KvConst.h"
#include "foundation/KvHostServices.h"
#include "framework/core/Exception.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class TFileLock;
class TKvButtonsConfigItems;
class TKvConnectionList;
class TKvEnvironment;
class TKvMenuDataSet;
class TKvMetaScript;
class TKvMessageAdapter;
class TKvDataInputDlg;
class TKvEnvironmentPanel;
class TKvPanelSplitter;
class TKvMessageReader;
class TKvConnectionListAliases;
class TKvRangeDialog;
class TKvSession;
class TKvStatusBarProgress;
class TKvUlvoUserProfile;
class TKvQuickPanel;
class TMainForm;
struct TKvWindowKind;

// The MDI client area: the configured colour with the background picture in its middle.
class TKvMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TKvMdiArea(QWidget* AParent = nullptr);
    QColor Color;
    QPixmap Picture;
    bool Inited = false;

    // "Каскадом": the shown windows (minimised ones stay where they are) each a title bar lower
    // and to the right of the one under it, the active one on top, each keeping at least two
    // thirds of the area; a maximised window comes back to the normal state first.
    void Cascade();
    // "Горизонтально": the shown windows one under another, each as wide as the area;
    // "Вертикально": side by side, each as high as the area.
    void TileRows();
    void TileColumns();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The frames to arrange: shown and not minimised, the one on top last.
    QList<QMdiSubWindow*> ArrangedFrames() const;
    void Tile(bool ARows);
};


class TMainForm : public QMainWindow,
                  public IKvDataWindowHost,
                  public IKvMainWindowServices,
                  public IKvAdminHost {
    Q_OBJECT
    Q_PROPERTY(bool AdminMode READ AdminMode)
public:
    explicit TMainForm(QWidget* AOwner = nullptr);
    ~TMainForm() override;

    // The loading sequence; once, after the form exists.
    void Init();
    void LoadParameters();
    void SaveParameters();
    void ChangeBDEServerName();
    void PrepareAliases();
    void PrepareEnvironment();
    void FillActions();
    void InitMenuProperty();
    void MakeApplicationTitle();
    void MakeBackgroundPicture();
    void DrawMe();
    void PrepareUserMessages(bool AShowWindow);
    // The start's failures (a connection that does not open, a message store out of reach) are
    // held from BeginStartFailures and told in one window by TellStartFailures, so that one start
    // shows one error window whatever failed.
    void BeginStartFailures();
    void TellStartFailures();

    bool ShowInfoPanel() const { return FShowInfoPanel; }
    void SetShowInfoPanel(bool AValue);
    int InfoPanelHeight() const { return FInfoPanelHeight; }
    void SetInfoPanelHeight(int AValue);
    // The info panel at the bottom and the bar above it (shown in admin mode only).
    TKvEnvironmentPanel* EnvPanel() const override { return FInfoPanel; }
    TKvPanelSplitter* InfoPanelSplitter() const { return FInfoSplitter; }
    // Admin mode of the info panel: its splitters and variable chooser, and the bar above it.
    void SetInfoPanelAdminMode(bool AValue) override;
    // The application's hint handler: the long part of a hint goes into the info panel's memo.
    void ShowHint(const QString& AHint);
    bool Inited() const { return FInited; }
    bool ShowHelpContext() const { return FShowHelpContext; }
    bool AdminMode() const override { return FAdminMode; }
    void SetAdminMode(bool AValue) override { FAdminMode = AValue; }
    bool SaveChanges() const override { return FSaveChanges; }
    void SetSaveChanges(bool AValue) override { FSaveChanges = AValue; }

    // Owned parts.
    TKvMenuDataSet* MainMenu() const override { return FMainMenu; }
    // The environment, scripts and connections; the last three are the session's.
    TKvSession* Session() const override { return FSession; }
    TKvEnvironment* Environment() const override;
    TKvConnectionList* Connector() const;
    TKvMetaScript* MetaScript() const override;
    TKvMessageAdapter* MessageAdapter() const { return FMessageAdapter; }
    TKvMessageReader* MessageReader() const { return FMessageReader; }
    TKvRangeDialog* RangeDialog() const { return FRangeDialog; }
    TKvStatusBarProgress* StatusBar() const override { return FStatusBar; }
    TKvUlvoUserProfile* Profile() const override { return FProfile; }
    TKvQuickPanel* QuickPanel() const { return FQuickPanel; }
    QLabel* StatusPanel(int AIndex) const override;
    QAction* actAdminWnd = nullptr;
    // IKvAdminHost: the admin command.
    QAction* AdminAction() const override { return actAdminWnd; }
    QAction* actChangeUser = nullptr;
    QAction* actDateDlg = nullptr;
    QAction* actIntefaceDlg = nullptr;
    QMenu* popMain = nullptr;
    QList<QAction*> ActionList1; // cascade, tile horizontally, tile vertically, minimise all, arrange

    // Menu and role filter.
    bool DefineRole();
    void ReloadExtraRole();
    void RestartMenu();
    // The group of the main menu with the window commands ("Окна") lists the open windows below
    // them, the active one checked; choosing one brings it forward.
    void AttachWindowList(QMenuBar* AMenuBar);

    // Menu dispatch: runs the menu table's current row.
    bool RunMenuProgram(QObject* Sender, TKvMenuLaunchType ALaunchType);
    // The window openers and commands, also reachable by name through CallByName.
    QObject* OpenWindow(const QString& AKind, QObject* Sender, const QString& AParameters);
    QObject* GridWindow(QObject* Sender, const QString& AParameters);
    QObject* MasterDetailWindow(QObject* Sender, const QString& AParameters);
    QObject* ChartWindow(QObject* Sender, const QString& AParameters);
    QObject* CubeWindow(QObject* Sender, const QString& AParameters);
    QObject* PlanWindow(QObject* Sender, const QString& AParameters);
    QObject* QUIT(QObject*, const QString&);
    QObject* CASCADE(QObject*, const QString&);
    QObject* HORIZONTAL(QObject*, const QString&);
    QObject* VERTICAL(QObject*, const QString&);
    QObject* MINIMIZE_ALL(QObject*, const QString&);
    QObject* MAXIMIZE_ALL(QObject*, const QString&);
    QObject* CLOSE_ALL(QObject*, const QString&);
    // Closes every window but the admin window as the user closes each; false when one stayed
    // open (its question answered "Отмена"), which ends the step there.
    bool CloseAllWindows();
    QObject* EXCHANGE(QObject*, const QString&);
    QObject* HELP(QObject*, const QString&);
    QObject* ABOUT(QObject*, const QString&);
    QObject* CALLVARMETHOD(QObject*, const QString&);
    QObject* CALLSHELLFILE(QObject*, const QString&);
    QObject* CALLDATERANGE(QObject*, const QString&);
    QObject* INTERFACESET(QObject*, const QString&);
    QObject* OPEN_FILE(QObject*, const QString&);
    QObject* PrintReport(QObject*, const QString&);
    // The published method of that name (without case); false when there is none.
    bool HasMethod(const QString& AName) const;
    QObject* CallByName(const QString& AName, QObject* Sender, const QString& AParameters);

    TKvWndowDescription GetWindowDescription();
    bool CheckChildFormExist(int AID, const QString& ACaption, const QString& AParameters);
    void CashWindow(TKvDataWindow* AForm) override;
    bool UnCashWindow(int AID, const QString& AParameters, const QString& ACaption);
    TKvDataWindow* CashedWindow() const { return FCashedWindow; }
    void RunProcByName(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                       const QString& AButtonID) override;

    // The MDI children (windows of the system) in creation order, and the active one.
    QList<TKvWindow*> MdiChildren() const;
    TKvWindow* ActiveMdiChild() const;
    TKvWindow* FindWindow(int AID) const;

    // Services of the main window.
    void CallDateDlg();
    QString _get_enviroment_variable(const QString& AVariable);
    void ReloadCurrentWindows();
    void RebuildOpenedWindows();
    void actChangeUserExecute();
    // The restart asked by a variable of the restart type: the windows closed (false, and nothing
    // else done, when one was kept open), the connections and the menu made anew.
    bool RestartPlatform();
    void ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage);
    void ShowMemoTextOnPanel(QObject* Sender, const QString& AText) override;
    void VariablesChanged() override;
    void pnlEnvPanelShowWindow(const QString& ACaption);
    // The texts of the info panel's window tabs and its memo.
    QStringList WindowTabs() const;
    QString SelectedTab() const;
    QString InfoMemoText() const;
    // Writes a text into the third status panel and processes pending messages.
    void ShowStatus(const QString& AText);

    // IKvWindowHost (IKvDataWindowHost's base)
    QMdiArea* MdiArea() const override { return FMdiArea; }
    void AddUniqueTab(const QString& ACaption) override;
    void DeleteUniqueTab(const QString& ACaption) override;
    void SelectTab(const QString& ACaption) override;

    // IKvMainWindowServices
    TAskWindowRec CallModal(const TAskWindowRec& AWindow) override;
    TAskWindowRec CallMenu(const TAskWindowRec& AWindow) override;
    TAskWindowRec EnvironmentCallWindow(const TAskWindowRec& AWindow) override;
    bool ChooseWindowCode(QObject* ASender, int& ACode, const QString& AMethod) override;
    void OrganizeConnection(TKvMetaSource* AMetaSource, const QString& ADatabaseName) override;
    void OrganizeReconnection(QObject* ASender, const QString& ADatabaseName) override;
    void RestartConnections() override;
    QString EnvironmentVariable(const QString& AVariable) override { return _get_enviroment_variable(AVariable); }
    QString ReplaceInsideVariables(const QString& AText) override;
    void ShowRecordHistory(TKvMetaSource* ASource, int AWindowId) override;
    void ShowRecordDeleteHistory(int AWindowId) override;
    void ExportDataSet(TDataSet* ADataSet, const QString& AFileName) override;

    // The close question and the saving of the user's work; false when the user said No.
    bool FormClose();
    // The program's end without the question (a signal to end, the end of the desktop session):
    // the windows are freed as at the close, the user's work saved and the connections closed; the
    // form then closes. Nothing when the form closed already.
    void CloseWithoutQuestion();
    // The program's end by its user: every window asked about its unsaved work (false: one was
    // answered "Отмена", or its save failed).
    bool AskWindowsToKeepWork();
    // The end with nobody to ask: the windows' unsaved work dropped and named in the log.
    void DropWindowsWork();

    // Administration: the button catalogue (filled once from "method_names.ini" for users who
    // may administer), the role dialogs of the editors and the set-up of inner procedures.
    TKvButtonsConfigItems* GetButtonsConfigSwitchesList() override;
    TKvButtonsConfigItems* GetButtonsConfigProceduresList() override;
    TKvButtonsConfigItems* GetButtonsConfigComponentsList() override;
    void _prepare_buttons_config();
    // Adds the procedures and windows the libraries of the library folder list.
    void _assist_external_procedures(TKvButtonsConfigItems& ADestination);
    // The admin window: opened by the admin command, closed by its second use.
    void ShowAdminWindow(QObject* Sender);
    // Closes the admin windows through their own close; false when one stays open.
    bool CloseAdminForm();
    bool GrantWindowRoles(QObject* Sender, int AWindowId, const QString& ACaption) override;
    bool GrantButtonRoles(QObject* Sender, int AWindowId, int AButtonId, const QString& ACaption) override;
    // The set-up of a button's inner procedure in section AButtonID of the window file.
    void Config(const QString& AIniFile, const QString& AButtonID, const QString& AMethodName) override;
    void StoreProcIBXAliasChange(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FormCreate();
    void MainMenuLoadFromFileProcess(int ACurrent, int ATotal);
    void MainMenuSaveToFileProcess(int ACurrent, int ATotal);
    void ShowRangeInStatus();
    void CloseChildren();
    // The close after the question: the windows freed, the user's work saved, connections closed.
    void CloseSteps();
    void ShowPanelVariables();
    // After a change of user: the message reader and the panel read the new user's messages.
    void ChangeMessagesUser();
    // The info panel's height as the exit stores it.
    int InfoPanelHeightToStore() const;

    TKvMdiArea* FMdiArea = nullptr;
    TKvMenuDataSet* FMainMenu = nullptr;
    TKvSession* FSession = nullptr;
    TKvMessageAdapter* FMessageAdapter = nullptr;
    TKvDataInputDlg* FLinkInputDialog = nullptr;
    TKvMessageReader* FMessageReader = nullptr;
    std::unique_ptr<TKvConnectionListAliases> FMessageAliases;
    // Shows AError's window at once, or during the start adds it to the failures held.
    void ShowStartFailure(const QString& AError, const std::exception& E);
    bool FHoldStartFailures = false;
    QString FStartFailureCaption;
    std::unique_ptr<EKvException> FStartFailure;
    TKvRangeDialog* FRangeDialog = nullptr;
    TKvStatusBarProgress* FStatusBar = nullptr;
    QList<QLabel*> FPanels;
    TKvEnvironmentPanel* FInfoPanel = nullptr;
    TKvPanelSplitter* FInfoSplitter = nullptr;
    std::unique_ptr<QObject> FHintFilter;
    TKvUlvoUserProfile* FProfile = nullptr;
    TKvQuickPanel* FQuickPanel = nullptr;
    QPointer<TKvDataWindow> FCashedWindow;
    QPointer<TKvDataWindow> FLastOpened; // the window the last opener created
    bool FInited = false;
    bool FShowInfoPanel = false;
    int FInfoPanelHeight = 50;
    // The info panel's height the exit would have written when the start ended: a height the
    // user did not change is not written.
    int FStartInfoPanelHeight = -1;
    // The profile was accepted in its editor during this run: only then is it written at exit.
    bool FProfileEdited = false;
    bool FShowHelpContext = false;
    bool FAdminMode = false;
    bool FSaveChanges = false;
    bool FClosing = false;
    bool FClosed = false;
    std::unique_ptr<TKvButtonsConfigItems> FButtonsConfigSwitches;
    std::unique_ptr<TKvButtonsConfigItems> FButtonsConfigProcedures;
    std::unique_ptr<TKvButtonsConfigItems> FButtonsConfigComponents;
    bool FButtonsConfigPrepared = false;
};
