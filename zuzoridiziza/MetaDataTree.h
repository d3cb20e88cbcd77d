#pragma once
// TfrmMetaDataTree: the main window of the documentation program. It loads one configuration
// folder read-only (menu, window parameter files, environment, scripts, users and roles through
// the security adapter, connections) into a tree whose nodes carry TNodeData, shows the
// properties and dependencies of the selected node, and runs the diagnostics, the search, the
// information views, the profile editor and the documents.
//
// Long runs (the tree build, diagnostics, search, documents) run on the interface thread as a
// TLongOperation of the window: one at a time, with the window disabled and progress in the
// status bar. The stop button asks "Прервать процесс?"; a confirmed stop ends a document run at
// its next item without a message and without a file.
//
// Its widgets and commands are its own (TUi); tests find them by their object names.
#include "zuzoridiziza/NodeData.h"

#include <QBitArray>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TKvBitmapsBin;
class TKvConnectionDescriptor;
class TKvConnectionList;
class TKvDBGrid;
class TKvEnvironment;
class TKvMetaLink;
class TfrmKvEnvironmentEdit;
class TfrmMetaLinkEdit;
class TKvIniClientDataSet;
class TKvMenuDataSet;
class TKvMetaScript;
class TKvMetaSource;
class TKvStatusBarProgress;
class TKvUlvoSecurityAdapter;
class TLongOperation;
class TfrmSearch;

// Stop request of the running document, and the section counters the document runs set.
extern bool gInterrupted;
extern int gProgressTotal;
extern int gProgressDone;

// " (" done " из " total ")".
QString ProgressCountText();

// A hit of the search: the node to go to and whether the final element was reached.
struct TSearchHit {
    QTreeWidgetItem* Node = nullptr;
    bool Final = false;
};

class TfrmMetaDataTree : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMetaDataTree(QWidget* AParent = nullptr);
    ~TfrmMetaDataTree() override;

    // ---- Loading ----
    void actRefreshTreeExecute();
    void LoadConfiguration();
    void BuildTree();
    QString GetMenuFileName() const;
    QString GetParametersPath() const;
    QString GetScriptFileName() const;
    QString GetVariablesFileName() const;
    QString GetValuesFileName() const;
    QString GetAppDBConnectionsPath() const;
    const QString& ConfigFolder() const { return FConfigFolder; }
    const QString& ProfileFileName() const { return FProfileFileName; }
    bool TreeLoaded() const { return FTreeLoaded; }
    // What the documents and the information views read of the loaded configuration.
    const TKvEnvironment* Environment() const { return KvEnvironment; }
    const TKvConnectionList* Connections() const { return ConnectionList; }
    // The configuration's pictures ("bitmap.bin") and the program's own.
    const TKvBitmapsBin* Pictures() const { return FKvBitmapsBin; }

    // ---- Nodes ----
    static TNodeData* NodeData(const QTreeWidgetItem* ANode);
    // Every node in tree order (parent before its children).
    QList<QTreeWidgetItem*> AllNodes() const;
    QTreeWidgetItem* RootNode() const { return FRootNode; }
    QTreeWidgetItem* MenuNode() const { return FMenuNode; }
    QTreeWidgetItem* VarsNode() const { return FVarsNode; }
    QTreeWidgetItem* ScriptsNode() const { return FScriptsNode; }
    QTreeWidgetItem* RolesNode() const { return FRolesNode; }
    QTreeWidgetItem* UsersNode() const { return FUsersNode; }
    QTreeWidgetItem* ConnectionsNode() const { return FConnectionsNode; }
    const QList<QTreeWidgetItem*>& WindowNodes() const { return FWindowNodes; }

    // ---- Dependencies ----
    QString GetWindowCaption(int ACode) const;
    QString GetWindowCaption(const QString& ACode) const;
    static QTreeWidgetItem* GetWindowNode(QTreeWidgetItem* ANode);
    static QString GetNodePath(const QTreeWidgetItem* ANode, bool AWithRoot);
    void AddLinkDependencies(const QString& AFileName, const QString& ASection, QTreeWidgetItem* ANode, int AIndex);
    void AddVariableDependencies(QTreeWidgetItem* ANode);
    void AddFieldDependencies(QTreeWidgetItem* ANode);
    // Variables used by the program's title, its about text and the environment panel.
    void AddApplicationVariableDependencies();
    void AddTextVariableDependencies(const QString& AText, QTreeWidgetItem* ANode);
    void AddConnectionDependencies(QTreeWidgetItem* ANode, TKvConnectionDescriptor* ADescriptor);
    void AddSourceScriptDependencies(QTreeWidgetItem* ANode, TKvMetaSource* ASource);
    void CollectDependencies(QTreeWidgetItem* ANode);
    // New records (owned by the caller) of the items that refer to ANode.
    std::vector<std::unique_ptr<TDependence>> FindReferences(QTreeWidgetItem* ANode) const;
    bool IsReferenced(QTreeWidgetItem* ANode) const;
    QTreeWidgetItem* FindWindowNode(int ACode) const;
    static QTreeWidgetItem* FindButtonNode(QTreeWidgetItem* AParent, int ACode);
    static QTreeWidgetItem* FindChildNode(QTreeWidgetItem* AParent, int ACode, int AKind);
    static QTreeWidgetItem* FindChildByKind(QTreeWidgetItem* AParent, int AKind, bool AIsDetail);

    // ---- Showing a node ----
    void ShowNode(QTreeWidgetItem* ANode);
    void btnGoToItemClick();
    // The rows of the property list as "name=value".
    QStringList PropertyRows() const;

    // ---- Diagnostics ----
    void actDiagnosticExecute();
    // The report text of the eight checks (what the diagnostics window shows).
    QString DiagnosticReport();
    void CheckDuplicateHotKeys(QStringList& AList);
    void CheckStandardHotKeys(QStringList& AList);
    void CheckRoleAccess(QStringList& AList);
    void CheckButtonRoles(QTreeWidgetItem* AButtonNode, QStringList& AList);
    bool IsWindowEnabledForRole(int AWindowCode, int ARoleCode);
    QTreeWidgetItem* FindWindowNodeByFile(const QString& AFileName) const;

    // ---- Search ----
    void actSearchExecute();
    // The search itself (after the dialog): the number of hits.
    int RunSearch(const QString& AText, bool AButtons, bool ALinks, bool AFields, bool ATables, bool ASQL);
    TSearchHit LocateSearchHit(const QString& AFileName, QTreeWidgetItem* AWindowNode, const QString& ASection,
                               const QString& AKey) const;
    void lbxResultDblClick();
    const QBitArray& FoundFlags() const { return FFoundFlags; }

    // ---- Progress and stop ----
    void ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage);
    // A step of a running document on the status bar.
    void ShowDocumentProgress(int ACurrent, int AMax, const QString& AText);
    void KvStatusStop();
    // Processes pending messages; a stop request ends the running document silently (EAbort).
    void CheckInterrupt();
    void EnableApplication(bool AValue);

    // ---- Actions ----
    void actTuneReportExecute();
    void actDocTuneExecute();
    void PrintDocument(int AKind);
    void ShowInfo(int AView);
    void ActionListUpdate();

    TfrmSearch* SearchDialog() const;

    // Leaves an editor form embedded in the window only to be read: its fields and buttons off,
    // its grids not editable, its commands off, its tool bars and button panels gone.
    static void MakeReadOnly(QWidget* AForm);

    // The picture of a node kind (also the store name of the program's own pictures).
    static const QStringList& TreePictureNames();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void CreateComponents();
    void CreateActions();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* AParent, const QString& AText, std::unique_ptr<TNodeData> AData,
                             const QString& APicture);
    void SetNodePicture(QTreeWidgetItem* ANode, const QString& APicture);
    void DrawNode(QTreeWidgetItem* ANode);
    void AddTreePictures();
    void ClearTree();
    TKvUlvoSecurityAdapter* Adapter() const;
    bool SecurityNone() const;
    void AddMenuItemNodes(QTreeWidgetItem* AGroupNode);
    void AddWindowNodes(QTreeWidgetItem* AMenuItemNode);
    void AddRunParamNodes(QTreeWidgetItem* AParent, const QString& AText);
    void AddButtonNodes(QTreeWidgetItem* AParent, const QString& AFileName, const QString& ASection);
    void AddSourceNodes(QTreeWidgetItem* AParent, const QString& AFileName, const QString& ASection);
    void AddLinkNodes(QTreeWidgetItem* AParent, const QString& AFileName, const QString& ASection);
    void AddWindowDependence(QTreeWidgetItem* ANode, const QString& AIdent);
    void ShowProps(const QList<QPair<QString, QString>>& ARows, int AButtonTuneHeight);
    void ShowList(TDataSource* ASource);
    // The steps of ShowNode for the kinds of node that need more than a list of properties.
    void ShowVariables();
    TDataSet* SecurityList(bool ARoles);
    void ShowSecurityItem(const TNodeData* d);
    void FillMenuRows(const QString& AGroup);
    void ShowSource(const QString& AFile, const QString& ASection);
    void LoadButtons(const QString& AFile, bool ADetail);
    void ShowConnection(const TNodeData* d);
    void ShowDependencies(QTreeWidgetItem* ANode);
    void ShowRawValues(const TNodeData* d);
    void ShowButtonPage(QTreeWidgetItem* ANode, const QString& AFileName);
    QString WindowFile(const QTreeWidgetItem* AWindowNode) const;
    void AddReportSection(QString& AReport, const QString& AHeader, const QStringList& AList) const;
    // One document run: the status bar's process display around it; a confirmed stop ends it
    // without a message (and without a file).
    void RunDocument(const std::function<void()>& ARun);

    // The window's widgets and commands, as they are laid out in CreateComponents and CreateActions.
    struct TUi {
        QTreeWidget* trvMetaData = nullptr;
        QStackedWidget* panTreeContainer = nullptr;
        QTabWidget* pgcNodeInfo = nullptr;
        QWidget* tbsProperties = nullptr;
        QWidget* tbsDependens = nullptr;
        // The page of the node's raw values, kept out of sight.
        QWidget* tbsDebug = nullptr;
        QLineEdit* edtName = nullptr;
        QLineEdit* edtCaption = nullptr;
        QLineEdit* edtSwitch = nullptr;
        QLineEdit* edtCode = nullptr;
        QLineEdit* edtFile = nullptr;
        QLineEdit* edtRunType = nullptr;
        QLineEdit* edtIndex = nullptr;
        QLineEdit* edtAlias = nullptr;
        QLineEdit* edtRelation = nullptr;
        QLineEdit* edtNodeType = nullptr;
        QLineEdit* edtIsDetail = nullptr;
        QLineEdit* edtFBtnWndCode = nullptr;
        QPlainTextEdit* memDeps = nullptr;
        QStackedWidget* pgcProperties = nullptr;
        QWidget* tbsNone = nullptr;
        QWidget* tbsProps = nullptr;
        QWidget* tbsSQL = nullptr;
        QWidget* tbsVars = nullptr;
        QWidget* tbsList = nullptr;
        QTableWidget* vleProps = nullptr;
        QStackedWidget* pgcButtonTune = nullptr;
        QWidget* tbsBtnMetaLink = nullptr;
        QWidget* tbsBtnStoredProc = nullptr;
        QWidget* tbsBtnVar = nullptr;
        QWidget* tbsBtnNone = nullptr;
        QWidget* tbsDetailData = nullptr;
        QWidget* tbsText = nullptr;
        QPlainTextEdit* memSQL = nullptr;
        QPlainTextEdit* memText = nullptr;
        QLineEdit* edtBtnWndName = nullptr;
        QLineEdit* edtBtnWndCode = nullptr;
        QLineEdit* edtProcName = nullptr;
        QLineEdit* edtProcBegin = nullptr;
        QTableWidget* vleProcParam = nullptr;
        QLineEdit* edtBtnVarName = nullptr;
        QLabel* pnlDetailCaption = nullptr;
        TKvDBGrid* grdList = nullptr;
        TKvDBGrid* grdDeps = nullptr;
        TKvDBGrid* grdDeps2 = nullptr;
        TKvDBGrid* grdDetailData = nullptr;
        // The link editor on the page of a button that opens a window, the environment editor on
        // the variables' page, both embedded and read-only.
        TfrmMetaLinkEdit* frmLinkEdit = nullptr;
        TfrmKvEnvironmentEdit* frmEnvEdit = nullptr;
        TKvDBGrid* grdProcLinks = nullptr;
        QListWidget* lbxResult = nullptr;
        QWidget* panResult = nullptr;
        TKvStatusBarProgress* KvStatus = nullptr;
        QLabel* StatusPanel = nullptr;
        QProgressBar* ProgressBar = nullptr;

        QAction* actRefreshTree = nullptr;
        QAction* actDiagnostic = nullptr;
        QAction* actSearch = nullptr;
        QAction* actAbout = nullptr;
        QAction* actExit = nullptr;
        QAction* actRolesAndUsers = nullptr;
        QAction* actStandartButtons = nullptr;
        QAction* actAvailableButtons = nullptr;
        QAction* actAvailableMenu = nullptr;
        QAction* actAvailableActions = nullptr;
        QAction* actTuneReport = nullptr;
        QAction* actDocTune = nullptr;
        QAction* actPrnDocSystem = nullptr;
        QAction* actPrnDocRoles = nullptr;
        QList<QAction*> ActionList;
    };
    TUi FUi;

    // The loaded configuration and the tables the pages show.
    TKvBitmapsBin* FKvBitmapsBin = nullptr;
    TKvMenuDataSet* KvMenuDataSet = nullptr;
    TKvMenuDataSet* MenuNoFilter = nullptr;
    TKvEnvironment* KvEnvironment = nullptr;
    TKvMetaScript* KvMetaScript = nullptr;
    TKvConnectionList* ConnectionList = nullptr;
    TClientDataSet* cdsLinks = nullptr;
    TClientDataSet* cdsTables = nullptr;
    TClientDataSet* cdsFields = nullptr;
    TClientDataSet* cdsConnections = nullptr;
    TClientDataSet* cdsList = nullptr;
    TClientDataSet* cdsDeps = nullptr;
    TClientDataSet* cdsDeps2 = nullptr;
    // Our copies of the users-and-roles store's lists that the pages show (all roles or users,
    // and the detail of a role or a user): the store lends its lists to every reader in turn.
    TClientDataSet* cdsSecurityList = nullptr;
    TClientDataSet* cdsDetailData = nullptr;
    TKvIniClientDataSet* ButtonsParams = nullptr;
    TDataSource* srcList = nullptr;
    TDataSource* srcDetailData = nullptr;

    std::vector<std::unique_ptr<TNodeData>> FNodeDataList;
    QString FConfigFolder;
    QTreeWidgetItem* FRootNode = nullptr;
    QTreeWidgetItem* FMenuNode = nullptr;
    QTreeWidgetItem* FVarsNode = nullptr;
    QTreeWidgetItem* FScriptsNode = nullptr;
    QTreeWidgetItem* FRolesNode = nullptr;
    QTreeWidgetItem* FUsersNode = nullptr;
    QTreeWidgetItem* FConnectionsNode = nullptr;
    QList<QTreeWidgetItem*> FWindowNodes;
    QString FProfileFileName;
    bool FTreeLoaded = false;
    bool FFirstPaint = true;
    QBitArray FFoundFlags;
    TfrmSearch* FSearch = nullptr;
    TDataSource* FListSource = nullptr;
    TDataSource* FDepsSource = nullptr;
    TDataSource* FDeps2Source = nullptr;
    TKvMetaSource* KvMetaSource = nullptr;
    TKvMetaLink* KvMetaLink = nullptr;
};
