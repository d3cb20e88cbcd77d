// The main window: its components, loading the configuration and building the tree.
#include "zuzoridiziza/MetaDataTree.h"
#include "framework/ui/DataText.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "reports/KvDBGrid.h"
#include "data/KvMenuDataSet.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/LongOperation.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "script/meta/KvMetaScript.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/Search.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

bool gInterrupted = false;
int gProgressTotal = 0;
int gProgressDone = 0;

QString ProgressCountText()
{
    return QStringLiteral(" (%1 из %2)").arg(gProgressDone).arg(gProgressTotal);
}

namespace {
constexpr int NodeDataRole = Qt::UserRole + 1;

// Draws a node, then, for the folders, the number of their children in blue beside the text;
// hidden items are grey, and silver while selected.
class TMetaDataTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem option(AOption);
        const auto* d = reinterpret_cast<const TNodeData*>(AIndex.data(NodeDataRole).value<quintptr>());
        if (d && (d->FNodeType == nkWindow || d->FNodeType == nkField || d->FNodeType == nkButton) &&
            (d->FSwitches.contains(QLatin1String("HIDE"), Qt::CaseInsensitive) || d->FSwitches == QLatin1String("DISABLE")) &&
            (option.state & QStyle::State_Selected))
            option.palette.setColor(QPalette::HighlightedText, QColor(0xC0, 0xC0, 0xC0));
        QStyledItemDelegate::paint(APainter, option, AIndex);
        static const QList<int> folders = {nkMenu, nkVariables, nkScripts, nkRoles, nkUsers, nkMenuGroup,
                                           nkTables, nkFields, nkButtons, nkLinks, nkConnections};
        if (!d || !folders.contains(d->FNodeType))
            return;
        const int count = AIndex.model()->rowCount(AIndex);
        QStyleOptionViewItem measured(AOption);
        initStyleOption(&measured, AIndex);
        const QFontMetrics metrics(measured.font);
        const int iconWidth = measured.icon.isNull() ? 0 : measured.decorationSize.width() + 4;
        const int x = AOption.rect.left() + iconWidth + metrics.horizontalAdvance(measured.text) + 5 + 4;
        APainter->save();
        APainter->setFont(AOption.font);
        APainter->setPen(QColor(0, 0, 255));
        APainter->drawText(QRect(x, AOption.rect.top(), AOption.rect.width(), AOption.rect.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("[%1]").arg(count));
        APainter->restore();
    }
};

TKvDBGrid* MakeGrid(QWidget* AParent, TDataSource* ASource)
{
    auto* grid = new TKvDBGrid(AParent);
    grid->SetShowCaptions(false);
    grid->SetShowButtonsLine(false);
    grid->SetDataSource(ASource);
    grid->FormButtons();
    grid->Prepare();
    return grid;
}

QLineEdit* ReadOnlyEdit(QWidget* AParent, QVBoxLayout* ALayout, const QString& ALabel, const QString& AName)
{
    ALayout->addWidget(new QLabel(ALabel, AParent));
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setReadOnly(true);
    ALayout->addWidget(edit);
    return edit;
}
} // namespace

const QStringList& TfrmMetaDataTree::TreePictureNames()
{
    static const QStringList names = {
        QStringLiteral("KVMDV_ROOT"),   QStringLiteral("KVMDV_MENU"),      QStringLiteral("KVMDV_VARS"),
        QStringLiteral("KVMDV_BUTTONS"), QStringLiteral("KVMDV_SOURCE"),   QStringLiteral("KVMDV_TABLES"),
        QStringLiteral("KVMDV_FIELDS"), QStringLiteral("KVMDV_LINKS"),     QStringLiteral("KVMDV_SQL"),
        QStringLiteral("KVMDV_ROLES"),  QStringLiteral("KVMDV_USERS"),     QStringLiteral("KVMDV_SCRIPT"),
        QStringLiteral("KVMDV_CONN"),   QStringLiteral("KVMDV_RUNPARAMS"), QStringLiteral("KVMDV_RUNPARAMS_ADD")};
    return names;
}

TfrmMetaDataTree::TfrmMetaDataTree(QWidget* AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("frmMetaDataTree"));
    setWindowTitle(QStringLiteral("Документация"));
    setWindowState(windowState() | Qt::WindowMaximized);
    FKvBitmapsBin = new TKvBitmapsBin(this);
    KvMenuDataSet = new TKvMenuDataSet(this);
    MenuNoFilter = new TKvMenuDataSet(this);
    KvEnvironment = new TKvEnvironment(this);
    KvMetaScript = new TKvMetaScript(this);
    ConnectionList = new TKvConnectionList(this);
    KvMetaSource = new TKvMetaSource(this);
    cdsLinks = new TClientDataSet(this);
    cdsBtnLinks = new TClientDataSet(this);
    cdsTables = new TClientDataSet(this);
    cdsFields = new TClientDataSet(this);
    cdsConnections = new TClientDataSet(this);
    cdsList = new TClientDataSet(this);
    cdsDeps = new TClientDataSet(this);
    cdsDeps2 = new TClientDataSet(this);
    cdsVars = new TClientDataSet(this);
    ButtonsParams = new TKvIniClientDataSet(this);
    DefineButtonFields(ButtonsParams, true, true);
    for (TClientDataSet* deps : {cdsDeps, cdsDeps2}) {
        DefineTable(deps, QStringLiteral("TYPE|20|Тип|IDENT|20|Идентификатор|DESCR|100|Описание|SOURCE|100|"
                                         "Источник зависимости"));
        // Wide enough for the longest kind ("Подключение") and a window's group and caption.
        deps->FieldByName(QStringLiteral("TYPE"))->SetDisplayWidth(12);
        deps->FieldByName(QStringLiteral("IDENT"))->SetDisplayWidth(20);
        deps->FieldByName(QStringLiteral("DESCR"))->SetDisplayWidth(45);
    }
    if (gUlvoApp) {
        FConfigFolder = gUlvoApp->RemotePath();
        QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const int exe = program.indexOf(QLatin1String(".exe"));
        if (exe >= 0)
            program.replace(exe, 4, QStringLiteral(".ini"));
        else
            program += QStringLiteral(".ini");
        FProfileFileName = gUlvoApp->AppLocalDir() + program;
    }
    FSearch = new TfrmSearch(this);
    CreateComponents();
    CreateActions();
    // The fixed nodes.
    trvMetaData->clear();
    FRootNode = AddNode(nullptr, QStringLiteral("МЕТАДАННЫЕ"), std::make_unique<TNodeData>(nkRoot), QString());
    FMenuNode = AddNode(FRootNode, QStringLiteral("МЕНЮ"), std::make_unique<TNodeData>(nkMenu), QString());
    FVarsNode = AddNode(FRootNode, QStringLiteral("ПЕРЕМЕННЫЕ"), std::make_unique<TNodeData>(nkVariables), QString());
    FScriptsNode = AddNode(FRootNode, QStringLiteral("СКРИПТЫ"), std::make_unique<TNodeData>(nkScripts), QString());
    FRolesNode = AddNode(FRootNode, QStringLiteral("РОЛИ"), std::make_unique<TNodeData>(nkRoles), QString());
    FUsersNode = AddNode(FRootNode, QStringLiteral("ПОЛЬЗОВАТЕЛИ"), std::make_unique<TNodeData>(nkUsers), QString());
    FConnectionsNode =
        AddNode(FRootNode, QStringLiteral("ПОДКЛЮЧЕНИЯ"), std::make_unique<TNodeData>(nkConnections), QString());
}

TfrmMetaDataTree::~TfrmMetaDataTree()
{
    // The tree goes before the node data it points at.
    delete trvMetaData;
    trvMetaData = nullptr;
}

void TfrmMetaDataTree::CreateComponents()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->addWidget(splitter);
    setCentralWidget(vertical);

    panTreeContainer = new QStackedWidget(splitter);
    panTreeContainer->setObjectName(QStringLiteral("panTreeContainer"));
    auto* loading = new QLabel(QStringLiteral("Загрузка..."), panTreeContainer);
    loading->setAlignment(Qt::AlignCenter);
    trvMetaData = new QTreeWidget(panTreeContainer);
    trvMetaData->setObjectName(QStringLiteral("trvMetaData"));
    trvMetaData->setHeaderHidden(true);
    trvMetaData->setColumnCount(1);
    // A long caption scrolls sideways rather than being cut short.
    trvMetaData->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    trvMetaData->header()->setStretchLastSection(false);
    trvMetaData->setItemDelegate(new TMetaDataTreeDelegate(trvMetaData));
    panTreeContainer->addWidget(loading);
    panTreeContainer->addWidget(trvMetaData);
    panTreeContainer->setCurrentWidget(trvMetaData);
    splitter->addWidget(panTreeContainer);
    connect(trvMetaData, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (current && FTreeLoaded)
                    ShowNode(current);
            });

    pgcNodeInfo = new QTabWidget(splitter);
    pgcNodeInfo->setObjectName(QStringLiteral("pgcNodeInfo"));
    splitter->addWidget(pgcNodeInfo);
    splitter->setStretchFactor(1, 1);
    // Room for the configuration's caption at the root and the windows' captions below it.
    splitter->setSizes({380, 900});

    // "Свойства".
    tbsProperties = new QWidget(pgcNodeInfo);
    auto* propLayout = new QVBoxLayout(tbsProperties);
    pgcProperties = new QStackedWidget(tbsProperties);
    propLayout->addWidget(pgcProperties);
    pgcNodeInfo->addTab(tbsProperties, QStringLiteral("Свойства"));

    tbsNone = new QLabel(QStringLiteral("Нет элементов для отображения"), pgcProperties);
    static_cast<QLabel*>(tbsNone)->setAlignment(Qt::AlignCenter);
    pgcProperties->addWidget(tbsNone);

    tbsProps = new QWidget(pgcProperties);
    auto* propsLayout = new QVBoxLayout(tbsProps);
    auto* propsSplitter = new QSplitter(Qt::Vertical, tbsProps);
    propsLayout->addWidget(propsSplitter);
    vleProps = new QTableWidget(0, 2, propsSplitter);
    vleProps->setObjectName(QStringLiteral("vleProps"));
    vleProps->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    vleProps->setColumnWidth(0, 181);
    vleProps->setColumnWidth(1, 331);
    // The value column takes the rest of the page, so that a long value is seen whole.
    vleProps->horizontalHeader()->setStretchLastSection(true);
    vleProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleProps->verticalHeader()->hide();
    propsSplitter->addWidget(vleProps);
    pgcButtonTune = new QStackedWidget(propsSplitter);
    propsSplitter->addWidget(pgcButtonTune);
    pgcProperties->addWidget(tbsProps);

    {
        tbsBtnMetaLink = new QWidget(pgcButtonTune);
        auto* l = new QVBoxLayout(tbsBtnMetaLink);
        FBtnLinksSource = new TDataSource(this);
        FBtnLinksSource->SetDataSet(cdsBtnLinks);
        grdBtnLinks = MakeGrid(tbsBtnMetaLink, FBtnLinksSource);
        l->addWidget(grdBtnLinks);
        edtBtnWndName = ReadOnlyEdit(tbsBtnMetaLink, l, QStringLiteral("Окно"), QStringLiteral("edtBtnWndName"));
        edtBtnWndCode = ReadOnlyEdit(tbsBtnMetaLink, l, QStringLiteral("Код"), QStringLiteral("edtBtnWndCode"));
        auto* go = new QToolButton(tbsBtnMetaLink);
        go->setObjectName(QStringLiteral("btnGoToItem"));
        go->setToolTip(QStringLiteral("Перейти к узлу"));
        go->setText(QStringLiteral("→"));
        connect(go, &QToolButton::clicked, this, [this] { btnGoToItemClick(); });
        l->addWidget(go);
        pgcButtonTune->addWidget(tbsBtnMetaLink);
    }
    {
        tbsBtnStoredProc = new QWidget(pgcButtonTune);
        auto* l = new QVBoxLayout(tbsBtnStoredProc);
        edtProcName = ReadOnlyEdit(tbsBtnStoredProc, l, QStringLiteral("Процедура"), QStringLiteral("edtProcName"));
        edtProcBegin = ReadOnlyEdit(tbsBtnStoredProc, l, QStringLiteral("Начало"), QStringLiteral("edtProcBegin"));
        auto* tabs = new QTabWidget(tbsBtnStoredProc);
        vleProcParam = new QTableWidget(0, 2, tabs);
        vleProcParam->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Значение параметра")});
        vleProcParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vleProcParam->verticalHeader()->hide();
        tabs->addTab(vleProcParam, QStringLiteral("Параметры"));
        srcList = new TDataSource(this);
        grdProcLinks = MakeGrid(tabs, srcList);
        tabs->addTab(grdProcLinks, QStringLiteral("Диалоги"));
        l->addWidget(tabs);
        pgcButtonTune->addWidget(tbsBtnStoredProc);
    }
    {
        tbsBtnVar = new QWidget(pgcButtonTune);
        auto* l = new QVBoxLayout(tbsBtnVar);
        edtBtnVarName = ReadOnlyEdit(tbsBtnVar, l, QStringLiteral("Переменная"), QStringLiteral("edtBtnVarName"));
        l->addStretch();
        pgcButtonTune->addWidget(tbsBtnVar);
    }
    tbsBtnNone = new QWidget(pgcButtonTune);
    pgcButtonTune->addWidget(tbsBtnNone);
    {
        tbsDetailData = new QWidget(pgcButtonTune);
        auto* l = new QVBoxLayout(tbsDetailData);
        pnlDetailCaption = new QLabel(tbsDetailData);
        QFont bold = pnlDetailCaption->font();
        bold.setBold(true);
        pnlDetailCaption->setFont(bold);
        l->addWidget(pnlDetailCaption);
        srcDetailData = new TDataSource(this);
        grdDetailData = MakeGrid(tbsDetailData, srcDetailData);
        l->addWidget(grdDetailData);
        pgcButtonTune->addWidget(tbsDetailData);
    }
    memText = new QPlainTextEdit(pgcButtonTune);
    memText->setReadOnly(true);
    tbsText = memText;
    pgcButtonTune->addWidget(tbsText);

    memSQL = new QPlainTextEdit(pgcProperties);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    memSQL->setReadOnly(true);
    tbsSQL = memSQL;
    pgcProperties->addWidget(tbsSQL);

    FVarsSource = new TDataSource(this);
    FVarsSource->SetDataSet(cdsVars);
    tbsVars = grdVars = MakeGrid(pgcProperties, FVarsSource);
    pgcProperties->addWidget(tbsVars);

    FListSource = new TDataSource(this);
    tbsList = grdList = MakeGrid(pgcProperties, FListSource);
    pgcProperties->addWidget(tbsList);

    // "Зависимости".
    tbsDependens = new QWidget(pgcNodeInfo);
    {
        auto* l = new QVBoxLayout(tbsDependens);
        auto caption = [&](const QString& AText, const char* AName) {
            auto* label = new QLabel(AText, tbsDependens);
            label->setObjectName(QString::fromLatin1(AName));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            l->addWidget(label);
        };
        // The upper grid holds what the selected item refers to, the lower one the items that
        // refer to it.
        caption(QStringLiteral("Элементы, от которых зависит выбранный элемент"), "lblDeps");
        FDepsSource = new TDataSource(this);
        FDepsSource->SetDataSet(cdsDeps);
        grdDeps = MakeGrid(tbsDependens, FDepsSource);
        l->addWidget(grdDeps);
        caption(QStringLiteral("Элементы, зависимые от выбранного"), "lblDeps2");
        FDeps2Source = new TDataSource(this);
        FDeps2Source->SetDataSet(cdsDeps2);
        grdDeps2 = MakeGrid(tbsDependens, FDeps2Source);
        l->addWidget(grdDeps2);
    }
    pgcNodeInfo->addTab(tbsDependens, QStringLiteral("Зависимости"));

    // Search results.
    panResult = new QWidget(vertical);
    {
        auto* l = new QVBoxLayout(panResult);
        l->setContentsMargins(0, 0, 0, 0);
        lbxResult = new QListWidget(panResult);
        lbxResult->setObjectName(QStringLiteral("lbxResult"));
        l->addWidget(lbxResult);
        connect(lbxResult, &QListWidget::itemDoubleClicked, this, [this] { lbxResultDblClick(); });
    }
    vertical->addWidget(panResult);
    // Collapsed until a search shows results.
    panResult->hide();

    KvStatus = new TKvStatusBarProgress(this);
    KvStatus->SetProgressCaptionWidth(250);
    setStatusBar(KvStatus);
    StatusPanel = new QLabel(KvStatus);
    KvStatus->addWidget(StatusPanel, 1);
    ProgressBar = new QProgressBar(KvStatus);
    ProgressBar->setFixedWidth(300);
    ProgressBar->hide();
    KvStatus->addPermanentWidget(ProgressBar);
    KvStatus->SetOnStop([this](QObject*) { KvStatusStop(); });
    KvStatus->OnDisableApplication = [this](QObject*) { EnableApplication(false); };
    KvStatus->OnEnableApplication = [this](QObject*) { EnableApplication(true); };
    KvStatus->FProgressPanel->hide();

    pgcProperties->setCurrentWidget(tbsNone);
}

void TfrmMetaDataTree::CreateActions()
{
    auto make = [this](const QString& AName, const QString& ACaption, const QString& AHint,
                       std::function<void()> AEffect) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(AName);
        a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
        // A failing action (a document that cannot be written) is shown, never left to Qt.
        KvConnect(a, &QAction::triggered, this, [AEffect](bool) { AEffect(); });
        ActionList << a;
        return a;
    };
    actRefreshTree = make(QStringLiteral("actRefreshTree"), QStringLiteral("Обновить"), QStringLiteral("Обновить дерево"),
                          [this] { actRefreshTreeExecute(); });
    actDiagnostic = make(QStringLiteral("actDiagnostic"), QStringLiteral("Диагностика"), QString(),
                         [this] { actDiagnosticExecute(); });
    actSearch = make(QStringLiteral("actSearch"), QStringLiteral("Поиск по метаданным"), QString(),
                     [this] { actSearchExecute(); });
    actAbout = make(QStringLiteral("actAbout"), QStringLiteral("О программе"), QString(), [] {
        if (gUlvoApp)
            gUlvoApp->ShowAbout(QStringLiteral("Документация и навигация по метаданным"));
    });
    actExit = make(QStringLiteral("actExit"), QStringLiteral("Выход"), QString(), [this] { close(); });
    actRolesAndUsers = make(QStringLiteral("actRolesAndUsers"), QStringLiteral("Роли и пользователи"), QString(),
                            [this] { ShowInfo(4); });
    actStandartButtons = make(QStringLiteral("actStandartButtons"), QStringLiteral("Стандартные кнопки"), QString(),
                              [this] { ShowInfo(0); });
    actAvailableButtons = make(QStringLiteral("actAvailableButtons"), QStringLiteral("Доступные действия для кнопок"),
                               QString(), [this] { ShowInfo(1); });
    actAvailableMenu = make(QStringLiteral("actAvailableMenu"), QStringLiteral("Доступные действия для меню"), QString(),
                            [this] { ShowInfo(2); });
    actAvailableActions = make(QStringLiteral("actAvailableActions"),
                               QStringLiteral("Доступные действия для переменных"), QString(), [this] { ShowInfo(3); });
    actTuneReport = make(QStringLiteral("actTuneReport"), QStringLiteral("Отчет о настройках"), QString(),
                         [this] { actTuneReportExecute(); });
    actDocTune = make(QStringLiteral("actDocTune"), QStringLiteral("Профили"), QStringLiteral("Настройка документации"),
                      [this] { actDocTuneExecute(); });
    actPrnDocSystem = make(QStringLiteral("actPrnDocSystem"), QStringLiteral("Печать документации по системе"),
                           QString(), [this] { PrintDocument(0); });
    actPrnDocRoles = make(QStringLiteral("actPrnDocRoles"), QStringLiteral("Печать документации по ролям"), QString(),
                          [this] { PrintDocument(1); });

    // The commands' pictures, from the icon theme.
    const QList<std::pair<QAction*, const char*>> pictures{
        {actRefreshTree, "view-refresh"},          {actDiagnostic, "tools-report-bug"},
        {actSearch, "edit-find"},                  {actAbout, "help-about"},
        {actExit, "application-exit"},             {actRolesAndUsers, "system-users"},
        {actStandartButtons, "view-list-text"},    {actAvailableButtons, "format-list-unordered"},
        {actAvailableMenu, "application-menu"},    {actAvailableActions, "code-variable"},
        {actTuneReport, "view-list-details"},      {actDocTune, "configure"},
        {actPrnDocSystem, "document-print"},       {actPrnDocRoles, "document-print-direct"}};
    for (const auto& [action, name] : pictures)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(name)));

    auto* tools = addToolBar(QStringLiteral("Инструменты"));
    tools->addAction(actRefreshTree);
    tools->addSeparator();
    tools->addActions({actDiagnostic, actSearch});
    tools->addSeparator();
    tools->addAction(actRolesAndUsers);
    tools->addSeparator();
    tools->addActions({actStandartButtons, actAvailableButtons, actAvailableMenu, actAvailableActions});

    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(actExit);
    QMenu* actions = menuBar()->addMenu(QStringLiteral("Действия"));
    actions->addAction(actRefreshTree);
    actions->addSeparator();
    actions->addActions({actDiagnostic, actSearch});
    QMenu* info = menuBar()->addMenu(QStringLiteral("Информация"));
    info->addAction(actRolesAndUsers);
    info->addSeparator();
    info->addActions({actStandartButtons, actAvailableButtons, actAvailableMenu, actAvailableActions});
    info->addSeparator();
    info->addAction(actTuneReport);
    QMenu* doc = menuBar()->addMenu(QStringLiteral("Документация"));
    doc->addAction(actDocTune);
    doc->addSeparator();
    doc->addActions({actPrnDocSystem, actPrnDocRoles});
    QMenu* help = menuBar()->addMenu(QStringLiteral("Помощь"));
    help->addAction(actAbout);

    trvMetaData->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    trvMetaData->addActions({actRefreshTree, actDiagnostic, actSearch, separator, actExit});
    ActionListUpdate();
}

void TfrmMetaDataTree::ActionListUpdate()
{
    actSearch->setEnabled(FTreeLoaded && isEnabled());
    actDiagnostic->setEnabled(FTreeLoaded && isEnabled());
}

TfrmSearch* TfrmMetaDataTree::SearchDialog() const
{
    return FSearch;
}

// ---- Nodes ----

TNodeData* TfrmMetaDataTree::NodeData(const QTreeWidgetItem* ANode)
{
    if (!ANode)
        return nullptr;
    return reinterpret_cast<TNodeData*>(ANode->data(0, NodeDataRole).value<quintptr>());
}

QList<QTreeWidgetItem*> TfrmMetaDataTree::AllNodes() const
{
    QList<QTreeWidgetItem*> result;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        result << node;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < trvMetaData->topLevelItemCount(); ++i)
        walk(trvMetaData->topLevelItem(i));
    return result;
}

QTreeWidgetItem* TfrmMetaDataTree::AddNode(QTreeWidgetItem* AParent, const QString& AText,
                                           std::unique_ptr<TNodeData> AData, const QString& APicture)
{
    auto* node = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(trvMetaData);
    node->setText(0, AText);
    node->setData(0, NodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(AData.get())));
    FNodeDataList.push_back(std::move(AData));
    SetNodePicture(node, APicture);
    DrawNode(node);
    return node;
}

void TfrmMetaDataTree::SetNodePicture(QTreeWidgetItem* ANode, const QString& APicture)
{
    const int index = APicture.isEmpty() ? -1 : FKvBitmapsBin->GetIndexByName(APicture);
    ANode->setIcon(0, index >= 0 ? QIcon(FKvBitmapsBin->GetPixmap(index)) : QIcon());
}

void TfrmMetaDataTree::DrawNode(QTreeWidgetItem* ANode)
{
    const TNodeData* d = NodeData(ANode);
    if (!d)
        return;
    if (d->FNodeType == nkMenuGroup) {
        QFont f = ANode->font(0);
        f.setBold(true);
        ANode->setFont(0, f);
    }
    if (d->FNodeType == nkWindow || d->FNodeType == nkField || d->FNodeType == nkButton) {
        const bool hidden = d->FSwitches.contains(QLatin1String("HIDE"), Qt::CaseInsensitive) ||
                            d->FSwitches == QLatin1String("DISABLE");
        if (hidden)
            ANode->setForeground(0, QColor(0x80, 0x80, 0x80));
    }
    if (d->FNodeType == nkMissingFile)
        ANode->setForeground(0, QColor(255, 0, 0));
}

void TfrmMetaDataTree::ClearTree()
{
    for (QTreeWidgetItem* folder : {FMenuNode, FVarsNode, FScriptsNode, FRolesNode, FUsersNode, FConnectionsNode})
        qDeleteAll(folder->takeChildren());
    // Node data of the fixed nodes stay; the rest go.
    std::vector<std::unique_ptr<TNodeData>> kept;
    for (auto& d : FNodeDataList) {
        const TNodeData* p = d.get();
        for (QTreeWidgetItem* fixed :
             {FRootNode, FMenuNode, FVarsNode, FScriptsNode, FRolesNode, FUsersNode, FConnectionsNode})
            if (NodeData(fixed) == p) {
                d->ClearDependencies();
                kept.push_back(std::move(d));
                break;
            }
    }
    FNodeDataList = std::move(kept);
    FWindowNodes.clear();
    lbxResult->clear();
    FFoundFlags.clear();
}

void TfrmMetaDataTree::AddTreePictures()
{
    const QList<QColor> colours = {Qt::darkBlue, Qt::darkGreen, Qt::darkMagenta, Qt::darkCyan, Qt::darkYellow,
                                   Qt::blue,     Qt::green,     Qt::magenta,     Qt::cyan,     Qt::red,
                                   Qt::darkRed,  Qt::gray,      Qt::black,       Qt::yellow,   Qt::darkGray};
    const QStringList& names = TreePictureNames();
    for (int i = 0; i < names.size(); ++i) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(QColor(192, 192, 192));
        QPainter p(&picture);
        p.setBrush(colours[i]);
        p.setPen(Qt::black);
        if (i % 2)
            p.drawRect(2, 2, 11, 11);
        else
            p.drawEllipse(2, 2, 11, 11);
        p.end();
        FKvBitmapsBin->AddPicture(names[i], picture);
    }
}

// ---- Loading ----

QString TfrmMetaDataTree::GetMenuFileName() const
{
    return KvAddPathSlash(FConfigFolder) + QStringLiteral("menu.ini");
}

QString TfrmMetaDataTree::GetParametersPath() const
{
    return KvAddPathSlash(FConfigFolder) + QStringLiteral("parameters/");
}

QString TfrmMetaDataTree::GetScriptFileName() const
{
    return KvAddPathSlash(FConfigFolder) + QStringLiteral("metascript.ini");
}

QString TfrmMetaDataTree::GetVariablesFileName() const
{
    return KvAddPathSlash(FConfigFolder) + QStringLiteral("envvar.ini");
}

QString TfrmMetaDataTree::GetValuesFileName() const
{
    return KvAddPathSlash(FConfigFolder) + QStringLiteral("envval.ini");
}

QString TfrmMetaDataTree::GetAppDBConnectionsPath() const
{
    return gUlvoApp ? gUlvoApp->RemotePath() + QStringLiteral("aliases.ini") : QString();
}

QString TfrmMetaDataTree::WindowFile(const QTreeWidgetItem* AWindowNode) const
{
    const TNodeData* d = NodeData(AWindowNode);
    return d ? GetParametersPath() + d->FFile : QString();
}

TKvUlvoSecurityAdapter* TfrmMetaDataTree::Adapter() const
{
    if (!gUlvoApp || SecurityNone())
        return nullptr;
    return gUlvoApp->Security()->SecurityAdapter();
}

bool TfrmMetaDataTree::SecurityNone() const
{
    return !gUlvoApp || gUlvoApp->Security()->SecurityType() == estNone;
}

void TfrmMetaDataTree::actRefreshTreeExecute()
{
    FFirstPaint = false;
    TLongOperation operation(this);
    panTreeContainer->setCurrentIndex(0);
    pgcNodeInfo->setCurrentWidget(tbsProperties);
    pgcProperties->setCurrentWidget(tbsNone);
    repaint();
    for (QTreeWidgetItem* node : AllNodes())
        if (TNodeData* d = NodeData(node))
            d->ClearDependencies();
    FTreeLoaded = false;
    ClearTree();
    EnableApplication(false);
    try {
        LoadConfiguration();
        BuildTree();
    } catch (...) {
        EnableApplication(true);
        panTreeContainer->setCurrentWidget(trvMetaData);
        throw;
    }
    EnableApplication(true);
    FTreeLoaded = true;
    ActionListUpdate();
    panTreeContainer->setCurrentWidget(trvMetaData);
    trvMetaData->setCurrentItem(FMenuNode);
    trvMetaData->setFocus();
    FRootNode->setText(0, QStringLiteral("МЕТАДАННЫЕ - ") + (gUlvoApp ? gUlvoApp->CaptionText : QString()));
}

void TfrmMetaDataTree::LoadConfiguration()
{
    FKvBitmapsBin->Clear();
    if (FConfigFolder.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Настройки не загружены!"));
        return;
    }
    const QString folder = KvAddPathSlash(FConfigFolder);
    const QString pictures = folder + QStringLiteral("bitmap.bin");
    if (QFileInfo::exists(pictures)) {
        try {
            FKvBitmapsBin->LoadFromFile(pictures);
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при загрузке картинок. ") + QString::fromUtf8(e.what()));
        }
    } else {
        Dialogs().ShowMessage(QStringLiteral("Ошибка при загрузке картинок. Файл не найден: ") + pictures);
    }
    AddTreePictures();
    SetNodePicture(FRootNode, QStringLiteral("KVMDV_ROOT"));
    SetNodePicture(FMenuNode, QStringLiteral("KVMDV_MENU"));
    SetNodePicture(FVarsNode, QStringLiteral("KVMDV_VARS"));
    SetNodePicture(FScriptsNode, QStringLiteral("KVMDV_SCRIPT"));
    SetNodePicture(FRolesNode, QStringLiteral("KVMDV_ROLES"));
    SetNodePicture(FUsersNode, QStringLiteral("KVMDV_USERS"));
    SetNodePicture(FConnectionsNode, QStringLiteral("KVMDV_CONN"));

    if (QFileInfo::exists(GetMenuFileName())) {
        KvMenuDataSet->SetFiltered(false);
        KvMenuDataSet->SetFilter(QString());
        KvMenuDataSet->LoadFromFile(GetMenuFileName(), QStringLiteral("MAIN_MENU"));
        MenuNoFilter->LoadFromFile(GetMenuFileName(), QStringLiteral("MAIN_MENU"));
    } else {
        KvMenuDataSet->ClearData();
        MenuNoFilter->ClearData();
        Dialogs().ShowMessage(QStringLiteral("Ошибка при загрузке меню. Файл не найден: ") + GetMenuFileName());
    }
    delete KvEnvironment;
    KvEnvironment = new TKvEnvironment(this);
    if (QFileInfo::exists(GetVariablesFileName())) {
        KvEnvironment->LoadFromFile(GetVariablesFileName(), QStringLiteral("ENVIRONMENT"));
        KvEnvironment->LoadVariablesFromFile(GetValuesFileName(), QStringLiteral("ENVIRONMENT_VALUES"),
                                             KvEnvVarType::Server);
    } else {
        Dialogs().ShowMessage(QStringLiteral("Ошибка при загрузке переменных. Файл не найден: ") +
                              GetVariablesFileName());
    }
    delete KvMetaScript;
    KvMetaScript = new TKvMetaScript(this);
    if (QFileInfo::exists(GetScriptFileName()))
        KvMetaScript->LoadFromFile(GetScriptFileName(), QStringLiteral("METASCRIPT"));
    else
        Dialogs().ShowMessage(QStringLiteral("Ошибка при загрузке скриптов. Файл не найден: ") + GetScriptFileName());

    if (!SecurityNone()) {
        if (TKvUlvoSecurityAdapter* adapter = Adapter())
            adapter->Connect(false);
    }
    delete ConnectionList;
    ConnectionList = new TKvConnectionList(this);
    try {
        ConnectionList->LoadFromFile(GetAppDBConnectionsPath(), QStringLiteral("ALIASES_INFO"));
    } catch (const std::exception& e) {
        // A duplicate alias: the connections read before it stay.
        qWarning("aliases.ini: %s", e.what());
    }
    FillConnectionsTable(ConnectionList, cdsConnections);
}

void TfrmMetaDataTree::BuildTree()
{
    KvMenuDataSet->SetFiltered(false);
    if (KvMenuDataSet->RecordCount() == 0)
        return;
    KvMenuDataSet->CollectGroup();
    const QStringList groups = KvMenuDataSet->Groups();
    const int total = groups.size() + 1;
    for (int i = 0; i < groups.size(); ++i) {
        ShowProgress(nullptr, i, total, QStringLiteral("  Обработка меню '") + groups[i] + QStringLiteral("'..."));
        QTreeWidgetItem* group =
            AddNode(FMenuNode, groups[i], std::make_unique<TNodeData>(nkMenuGroup), QStringLiteral("KVMDV_MENU"));
        AddMenuItemNodes(group);
    }
    ShowProgress(nullptr, total - 2, total, QStringLiteral("  Обработка переменных..."));
    const TKvEnvVariables& vars = KvEnvironment->Variables();
    for (int i = 0; i < vars.Count(); ++i) {
        const TKvEnvVariable* v = vars.Items(i);
        const TKvEnvAction* action = KvEnvironment->Actions().ActionByName(v->VarActionName);
        auto d = std::make_unique<TNodeData>(nkVariable);
        d->FName = v->VarName;
        d->FRunType = v->VarType;
        d->FFieldName = v->VarFieldName;
        d->FActionName = v->VarActionName;
        d->FActionType = action ? action->ActType : QString();
        QTreeWidgetItem* node = AddNode(FVarsNode, v->VarName, std::move(d), QStringLiteral("KVMDV_VARS"));
        AddVariableDependencies(node);
    }
    AddApplicationVariableDependencies();
    for (int i = 0; i < KvMetaScript->ScriptCount(); ++i) {
        const TScript* s = KvMetaScript->Script(i);
        auto d = std::make_unique<TNodeData>(nkScript);
        d->FName = s->Name();
        d->FDescription = s->Description();
        AddNode(FScriptsNode, s->Name(), std::move(d), QStringLiteral("KVMDV_SCRIPT"));
    }
    if (TKvUlvoSecurityAdapter* adapter = Adapter()) {
        TDataSet* roles = adapter->GetAllRoles();
        roles->Open();
        try {
            for (roles->First(); !roles->Eof(); roles->Next()) {
                auto d = std::make_unique<TNodeData>(nkRole, roles->FieldByName(QStringLiteral("CODE"))->AsInteger());
                d->FName = roles->FieldByName(QStringLiteral("NAME"))->AsString();
                const QString name = d->FName;
                AddNode(FRolesNode, name, std::move(d), QStringLiteral("KVMDV_ROLES"));
            }
        } catch (...) {
            roles->Close();
            throw;
        }
        roles->Close();
        TDataSet* users = adapter->GetAllUsersDoc();
        users->Open();
        try {
            for (users->First(); !users->Eof(); users->Next()) {
                auto d = std::make_unique<TNodeData>(nkUser, users->FieldByName(QStringLiteral("CODE"))->AsInteger());
                d->FName = users->FieldByName(QStringLiteral("NAME"))->AsString();
                d->FPassword = users->FieldByName(QStringLiteral("PASS"))->AsString();
                d->FEnabled = users->FieldByName(QStringLiteral("ENAB"))->AsString() == QStringLiteral("Да");
                const QString name = d->FName;
                AddNode(FUsersNode, name, std::move(d), QStringLiteral("KVMDV_USERS"));
            }
        } catch (...) {
            users->Close();
            throw;
        }
        users->Close();
    }
    for (int i = 0; i < ConnectionList->Count(); ++i) {
        TKvConnectionDescriptor* c = ConnectionList->Descriptors(i);
        auto d = std::make_unique<TNodeData>(nkConnection);
        d->FActive = c->Active();
        d->FAlias = c->Alias();
        d->FConnectionType = c->ConnectionType();
        d->FLogin = c->Login();
        d->FPassword = c->Password();
        d->FParams = c->Param();
        d->FAuthType = c->AuthTypeStr();
        d->FScriptBegin = c->ScriptBegin();
        d->FScriptEnd = c->ScriptEnd();
        QTreeWidgetItem* node = AddNode(FConnectionsNode, c->Alias(), std::move(d), QStringLiteral("KVMDV_CONN"));
        AddConnectionDependencies(node, c);
    }
    ShowProgress(nullptr, total - 1, total, QStringLiteral("  Сбор зависимостей..."));
    CollectDependencies(FRootNode);
    ShowProgress(nullptr, total, total, QStringLiteral("  Готово"));
    FRootNode->setExpanded(true);
    FMenuNode->setExpanded(true);
}

void TfrmMetaDataTree::AddMenuItemNodes(QTreeWidgetItem* AGroupNode)
{
    const QString group = AGroupNode->text(0);
    // The rows of the group, in table order (the filter of the menu table done by hand, so that
    // a quote in a group name cannot break it).
    KvMenuDataSet->SetFiltered(false);
    for (KvMenuDataSet->First(); !KvMenuDataSet->Eof(); KvMenuDataSet->Next()) {
        if (KvMenuDataSet->Group() != group || KvMenuDataSet->Name() == QLatin1String("-"))
            continue;
        auto d = std::make_unique<TNodeData>(nkWindow, KvMenuDataSet->Code());
        d->FFile = KvMenuDataSet->File();
        d->FSwitches = KvMenuDataSet->Switches();
        d->FDescription = KvMenuDataSet->Description();
        d->FRunType = KvMenuDataSet->RunType();
        d->FParams = KvMenuDataSet->Parameter();
        const QString picture = QStringLiteral("MAIN_MENU_PIC_") + d->FRunType;
        QTreeWidgetItem* item = AddNode(AGroupNode, KvMenuDataSet->Name(), std::move(d), picture);
        FWindowNodes << item;
        AddWindowNodes(item);
    }
}

void TfrmMetaDataTree::AddWindowNodes(QTreeWidgetItem* AMenuItemNode)
{
    const TNodeData* item = NodeData(AMenuItemNode);
    if (!item->IsWindowRunType())
        return;
    const QString file = GetParametersPath() + item->FFile;
    if (item->FFile.isEmpty() || !QFileInfo(file).isFile()) {
        AddNode(AMenuItemNode, QStringLiteral("Файл не найден: ") + file, std::make_unique<TNodeData>(nkMissingFile),
                QString());
        return;
    }
    auto runParams = std::make_unique<TNodeData>(nkRunParams);
    runParams->FParams = item->FParams;
    QTreeWidgetItem* params = AddNode(AMenuItemNode, QStringLiteral("Парметры запуска"), std::move(runParams),
                                      QStringLiteral("KVMDV_RUNPARAMS"));
    AddRunParamNodes(params, item->FParams);
    const bool masterDetail = item->FRunType == QLatin1String("MasterDetailWindow");
    auto folder = [&](unsigned char AKind, const QString& AText, bool ADetail, const QString& APicture) {
        auto d = std::make_unique<TNodeData>(AKind);
        d->FIsDetail = ADetail;
        return AddNode(AMenuItemNode, AText, std::move(d), APicture);
    };
    AddButtonNodes(folder(nkButtons, QStringLiteral("Кнопки"), false, QStringLiteral("KVMDV_BUTTONS")), file,
                   QStringLiteral("BUTTONS"));
    if (masterDetail)
        AddButtonNodes(folder(nkButtons, QStringLiteral("Кнопки детализирующего окна"), true,
                              QStringLiteral("KVMDV_BUTTONS")),
                       file, QStringLiteral("BUTTONS_FOR_DETAIL"));
    AddSourceNodes(folder(nkSource, QStringLiteral("Источник"), false, QStringLiteral("KVMDV_SOURCE")), file,
                   QStringLiteral("DATASOURCE"));
    if (masterDetail)
        AddSourceNodes(folder(nkSource, QStringLiteral("Детализирующий источник"), true, QStringLiteral("KVMDV_SOURCE")),
                       file, QStringLiteral("DELTASOURCE"));
    AddLinkNodes(folder(nkLinks, QStringLiteral("Связи"), false, QStringLiteral("KVMDV_LINKS")), file,
                 QStringLiteral("EXTRA_LINK"));
}

namespace {
std::unique_ptr<TNodeData> LinkParamData(int ACode, const QString& AName, const QString& AType, const QString& AFrom,
                                         const QString& ATo, const QString& ASign, const QString& AValue,
                                         const QString& ASwitch)
{
    auto d = std::make_unique<TNodeData>(nkLinkParam, ACode);
    d->FName = AName;
    d->FRunType = AType;
    d->FFieldFrom = AFrom;
    d->FFieldTo = ATo;
    d->FSign = ASign;
    d->FValue = AValue;
    d->FSwitches = ASwitch;
    return d;
}

QString LinkNodeText(const QString& AName)
{
    return AName.isEmpty() ? QStringLiteral("<без имени>") : AName;
}
} // namespace

void TfrmMetaDataTree::AddRunParamNodes(QTreeWidgetItem* AParent, const QString& AText)
{
    TKvExtraParameters parameters;
    parameters.SetParametersText(AText);
    for (int i = 0; i < parameters.Count(); ++i) {
        const TKvExtraParameter& p = *parameters.Items(i);
        AddNode(AParent, LinkNodeText(p.ParamName),
                LinkParamData(0, p.ParamName, GetParamTypeText(p), p.ParamFieldFrom, p.ParamFieldTo,
                              GetParamSignText(p), p.ParamValue, p.ParamSwitch),
                QStringLiteral("KVMDV_RUNPARAMS_ADD"));
    }
}

void TfrmMetaDataTree::AddButtonNodes(QTreeWidgetItem* AParent, const QString& AFileName, const QString& ASection)
{
    ButtonsParams->LoadFromFile(AFileName, ASection);
    TKvIniFile ini(AFileName);
    for (ButtonsParams->First(); !ButtonsParams->Eof(); ButtonsParams->Next()) {
        const QString caption = ButtonsParams->FieldByName(QStringLiteral("Caption"))->AsString();
        if (caption == QLatin1String("-"))
            continue;
        auto d = std::make_unique<TNodeData>(nkButton, ButtonsParams->FieldByName(QStringLiteral("Code"))->AsInteger());
        d->FSwitches = ButtonsParams->FieldByName(QStringLiteral("Type"))->AsString();
        d->FDescription = ButtonsParams->FieldByName(QStringLiteral("Description"))->AsString();
        d->FRunType = ButtonsParams->FieldByName(QStringLiteral("ProcName"))->AsString();
        d->FHotKey = ButtonsParams->FieldByName(QStringLiteral("HotKey"))->AsString();
        d->FPicName = ButtonsParams->FieldByName(QStringLiteral("PicName"))->AsString();
        d->FIsDetail = NodeData(AParent)->FIsDetail;
        const QString section = QStringLiteral("BUTTON_ID") + QString::number(d->FCode);
        TNodeData* data = d.get();
        const QString picture = d->FPicName;
        QTreeWidgetItem* node = AddNode(AParent, caption, std::move(d), picture);
        if (data->IsInnerWindow()) {
            data->FWindowId = ini.ReadInteger(section, QStringLiteral("WINDOW_ID"), -1);
            if (data->FWindowId > 0)
                data->AddDependence(nkWindow, QString::number(data->FWindowId), GetWindowCaption(data->FWindowId),
                                    node);
        }
        if (data->IsInnerStoredProc())
            AddLinkDependencies(AFileName, section, node, -1);
    }
}

void TfrmMetaDataTree::AddSourceNodes(QTreeWidgetItem* AParent, const QString& AFileName, const QString& ASection)
{
    const bool detail = ASection == QLatin1String("DELTASOURCE");
    TKvMetaSource source;
    try {
        source.LoadFromFile(AFileName, ASection);
        auto folder = [&](unsigned char AKind, const QString& AText, const QString& APicture) {
            auto d = std::make_unique<TNodeData>(AKind);
            d->FIsDetail = detail;
            return AddNode(AParent, AText, std::move(d), APicture);
        };
        QTreeWidgetItem* tables = folder(nkTables, QStringLiteral("Таблицы"), QStringLiteral("KVMDV_TABLES"));
        for (int i = 0; i < source.MetaTables().Count(); ++i) {
            const TKvMetaTable* t = source.MetaTables()[i];
            auto d = std::make_unique<TNodeData>(nkTable);
            d->FName = t->TableName;
            d->FDatabase = t->TableDatabaseName;
            d->FAlias = t->GetTableAliasName();
            d->FIndex = t->TableIndexFieldName;
            d->FRelation = t->TableRelation;
            d->FIsDetail = detail;
            AddNode(tables, t->TableName, std::move(d), QStringLiteral("APP_GRID"));
        }
        QTreeWidgetItem* fields = folder(nkFields, QStringLiteral("Поля"), QStringLiteral("KVMDV_FIELDS"));
        for (int i = 0; i < source.MetaFields().Count(); ++i) {
            const TKvMetaField* f = source.MetaFields()[i];
            auto d = std::make_unique<TNodeData>(nkField);
            d->FName = f->FieldName;
            d->FCaption = f->FieldCaption;
            d->FSwitches = f->FieldSwitch;
            d->FIsDetail = detail;
            AddFieldDependencies(AddNode(fields, f->FieldName, std::move(d), QStringLiteral("FR_EDITCONTROL")));
        }
        folder(nkSQL, QStringLiteral("SQL"), QStringLiteral("KVMDV_SQL"));
        AddSourceScriptDependencies(AParent, &source);
    } catch (const std::exception& e) {
        // The nodes made so far stay.
        qWarning("%s [%s]: %s", qPrintable(AFileName), qPrintable(ASection), e.what());
    }
}

void TfrmMetaDataTree::AddLinkNodes(QTreeWidgetItem* AParent, const QString& AFileName, const QString& ASection)
{
    FillLinksTable(AFileName, ASection, cdsLinks);
    for (cdsLinks->First(); !cdsLinks->Eof(); cdsLinks->Next()) {
        auto value = [this](const char* AName) { return cdsLinks->FieldByName(QString::fromLatin1(AName))->AsString(); };
        const int number = cdsLinks->FieldByName(QStringLiteral("NUMBER"))->AsInteger();
        QTreeWidgetItem* node =
            AddNode(AParent, LinkNodeText(value("NAME")),
                    LinkParamData(number, value("NAME"), value("TYPE"), value("FIELDFROM"), value("FIELDTO"),
                                  value("SIGN"), value("VALUE"), value("SWITCH")),
                    QStringLiteral("KVMDV_LINKS"));
        AddLinkDependencies(AFileName, ASection, node, number);
    }
}

// ---- Progress and stop ----

void TfrmMetaDataTree::ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)
{
    Q_UNUSED(Sender);
    if (ACurrent != AMax) {
        ProgressBar->setMaximum(AMax);
        ProgressBar->setValue(ACurrent);
        ProgressBar->show();
        StatusPanel->setText(AMessage);
        KvMarkDataParts(StatusPanel, {});
    } else {
        ProgressBar->hide();
        StatusPanel->setText(QStringLiteral("  Готово"));
        KvMarkDataParts(StatusPanel, {});
    }
    QCoreApplication::processEvents();
}

void TfrmMetaDataTree::KvStatusStop()
{
    if (YesNo(QStringLiteral("Прервать процесс?"))) {
        gInterrupted = true;
        if (TLongOperation* running = TLongOperation::Running(this))
            running->Interrupt();
    }
}

void TfrmMetaDataTree::CheckInterrupt()
{
    QCoreApplication::processEvents();
    if (gInterrupted)
        throw EAbort();
}

void TfrmMetaDataTree::EnableApplication(bool AValue)
{
    for (QAction* a : ActionList)
        a->setEnabled(AValue);
    for (QAction* a : menuBar()->actions())
        a->setEnabled(AValue);
    trvMetaData->setEnabled(AValue);
    pgcNodeInfo->setEnabled(AValue);
    if (SecurityNone()) {
        actRolesAndUsers->setEnabled(false);
        actPrnDocRoles->setEnabled(false);
    }
    if (AValue)
        ActionListUpdate();
}

void TfrmMetaDataTree::paintEvent(QPaintEvent* AEvent)
{
    QMainWindow::paintEvent(AEvent);
    if (FFirstPaint) {
        FFirstPaint = false;
        QTimer::singleShot(0, this, [this] {
            try {
                actRefreshTreeExecute();
            } catch (const std::exception& e) {
                Dialogs().ShowError(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()), {});
            }
        });
    }
}

void TfrmMetaDataTree::closeEvent(QCloseEvent* AEvent)
{
    if (TLongOperation::RequestStop(this)) {
        gInterrupted = true;
        AEvent->ignore();
        return;
    }
    QMainWindow::closeEvent(AEvent);
}
