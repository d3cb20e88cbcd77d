// The main window: its components, loading the configuration and building the tree.
#include "zuzoridiziza/MetaDataTree.h"
#include "framework/ui/PlainText.h"
#include "framework/core/Logging.h"
#include "framework/ui/DataText.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/KvEnvironmentEdit.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "reports/KvDBGrid.h"
#include "data/KvMenuDataSet.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaLinkEdit.h"
#include "data/KvMetaSource.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvCommandPictures.h"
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
#include "zuzoridiziza/FitColumns.h"
#include "zuzoridiziza/Search.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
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
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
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

// A search result: its line on the highlight colour when selected, else on the window colour,
// drawn 1 pixel from the left edge; one that did not reach its element keeps its red text when
// selected, too.
class TSearchResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem option(AOption);
        initStyleOption(&option, AIndex);
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant foreground = AIndex.data(Qt::ForegroundRole);
        const QColor text = foreground.canConvert<QBrush>()
                                ? foreground.value<QBrush>().color()
                                : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        APainter->save();
        APainter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        APainter->setFont(option.font);
        APainter->setPen(text);
        APainter->drawText(option.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           option.text);
        APainter->restore();
    }
};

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

TKvDBGrid* MakeGrid(QWidget* AParent, TDataSource* ASource, const QString& AName)
{
    auto* grid = new TKvDBGrid(AParent);
    grid->setObjectName(AName);
    grid->SetShowCaptions(false);
    grid->SetShowButtonsLine(false);
    grid->SetDataSource(ASource);
    grid->FormButtons();
    grid->Prepare();
    // Every column shows without scrolling sideways; a long text in the last one wraps.
    KvFitColumns(grid);
    return grid;
}

// An editor form shown inside the window: the keys that close a dialog (Escape, Enter) leave it
// in its place.
template <class TForm>
class TEmbeddedForm : public TForm {
public:
    using TForm::TForm;
    void done(int) override {}
};

// An editor form placed on a page of the window, borderless, filling the page.
template <class TForm>
TForm* EmbedForm(QWidget* APage, QBoxLayout* ALayout)
{
    auto* form = new TEmbeddedForm<TForm>(APage);
    form->setWindowFlags(Qt::Widget);
    ALayout->addWidget(form, 1);
    form->show();
    return form;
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
    KvMetaLink = new TKvMetaLink(this);
    cdsLinks = new TClientDataSet(this);
    cdsTables = new TClientDataSet(this);
    cdsFields = new TClientDataSet(this);
    cdsConnections = new TClientDataSet(this);
    cdsList = new TClientDataSet(this);
    cdsDeps = new TClientDataSet(this);
    cdsDeps2 = new TClientDataSet(this);
    cdsSecurityList = new TClientDataSet(this);
    cdsSecurityList->setObjectName(QStringLiteral("cdsSecurityList"));
    cdsDetailData = new TClientDataSet(this);
    cdsDetailData->setObjectName(QStringLiteral("cdsDetailData"));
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
    FUi.trvMetaData->clear();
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
    delete FUi.trvMetaData;
    FUi.trvMetaData = nullptr;
}

void TfrmMetaDataTree::CreateComponents()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->addWidget(splitter);
    setCentralWidget(vertical);

    FUi.panTreeContainer = new QStackedWidget(splitter);
    FUi.panTreeContainer->setObjectName(QStringLiteral("panTreeContainer"));
    auto* loading = new QLabel(QStringLiteral("Загрузка..."), FUi.panTreeContainer);
    loading->setAlignment(Qt::AlignCenter);
    FUi.trvMetaData = new QTreeWidget(FUi.panTreeContainer);
    FUi.trvMetaData->setObjectName(QStringLiteral("trvMetaData"));
    FUi.trvMetaData->setHeaderHidden(true);
    FUi.trvMetaData->setColumnCount(1);
    // A long caption scrolls sideways rather than being cut short.
    FUi.trvMetaData->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FUi.trvMetaData->header()->setStretchLastSection(false);
    FUi.trvMetaData->setItemDelegate(new TMetaDataTreeDelegate(FUi.trvMetaData));
    FUi.panTreeContainer->addWidget(loading);
    FUi.panTreeContainer->addWidget(FUi.trvMetaData);
    FUi.panTreeContainer->setCurrentWidget(FUi.trvMetaData);
    splitter->addWidget(FUi.panTreeContainer);
    connect(FUi.trvMetaData, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (current && FTreeLoaded)
                    ShowNode(current);
            });

    FUi.pgcNodeInfo = new QTabWidget(splitter);
    FUi.pgcNodeInfo->setObjectName(QStringLiteral("pgcNodeInfo"));
    splitter->addWidget(FUi.pgcNodeInfo);
    splitter->setStretchFactor(1, 1);
    // Room for the configuration's caption at the root and the windows' captions below it.
    splitter->setSizes({380, 900});

    // "Свойства".
    FUi.tbsProperties = new QWidget(FUi.pgcNodeInfo);
    auto* propLayout = new QVBoxLayout(FUi.tbsProperties);
    FUi.pgcProperties = new QStackedWidget(FUi.tbsProperties);
    FUi.pgcProperties->setObjectName(QStringLiteral("pgcProperties"));
    propLayout->addWidget(FUi.pgcProperties);
    FUi.pgcNodeInfo->addTab(FUi.tbsProperties, QStringLiteral("Свойства"));

    FUi.tbsNone = new QLabel(QStringLiteral("Нет элементов для отображения"), FUi.pgcProperties);
    FUi.tbsNone->setObjectName(QStringLiteral("tbsNone"));
    static_cast<QLabel*>(FUi.tbsNone)->setAlignment(Qt::AlignCenter);
    FUi.pgcProperties->addWidget(FUi.tbsNone);

    FUi.tbsProps = new QWidget(FUi.pgcProperties);
    auto* propsLayout = new QVBoxLayout(FUi.tbsProps);
    auto* propsSplitter = new QSplitter(Qt::Vertical, FUi.tbsProps);
    propsLayout->addWidget(propsSplitter);
    FUi.vleProps = new QTableWidget(0, 2, propsSplitter);
    FUi.vleProps->setObjectName(QStringLiteral("vleProps"));
    FUi.vleProps->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    FUi.vleProps->setColumnWidth(0, 181);
    FUi.vleProps->setColumnWidth(1, 331);
    // The value column takes the rest of the page, and a long value wraps, so that it is seen
    // whole.
    KvFitColumns(FUi.vleProps, TFitColumns::LastOnly);
    FUi.vleProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi.vleProps->verticalHeader()->hide();
    propsSplitter->addWidget(FUi.vleProps);
    FUi.pgcButtonTune = new QStackedWidget(propsSplitter);
    propsSplitter->addWidget(FUi.pgcButtonTune);
    FUi.pgcProperties->addWidget(FUi.tbsProps);

    {
        FUi.tbsBtnMetaLink = new QWidget(FUi.pgcButtonTune);
        auto* l = new QVBoxLayout(FUi.tbsBtnMetaLink);
        l->setContentsMargins(0, 0, 0, 0);
        FUi.frmLinkEdit = EmbedForm<TfrmMetaLinkEdit>(FUi.tbsBtnMetaLink, l);
        FUi.frmLinkEdit->Prepare(KvMetaLink);
        MakeReadOnly(FUi.frmLinkEdit);
        for (QTableView* grid : FUi.frmLinkEdit->findChildren<QTableView*>())
            KvFitColumns(grid);
        FUi.edtBtnWndName =
            ReadOnlyEdit(FUi.tbsBtnMetaLink, l, QStringLiteral("Окно"), QStringLiteral("edtBtnWndName"));
        FUi.edtBtnWndCode = ReadOnlyEdit(FUi.tbsBtnMetaLink, l, QStringLiteral("Код"), QStringLiteral("edtBtnWndCode"));
        auto* go = new QToolButton(FUi.tbsBtnMetaLink);
        go->setObjectName(QStringLiteral("btnGoToItem"));
        go->setToolTip(QStringLiteral("Перейти к узлу"));
        go->setText(QStringLiteral("→"));
        connect(go, &QToolButton::clicked, this, [this] { btnGoToItemClick(); });
        l->addWidget(go);
        FUi.pgcButtonTune->addWidget(FUi.tbsBtnMetaLink);
    }
    {
        FUi.tbsBtnStoredProc = new QWidget(FUi.pgcButtonTune);
        auto* l = new QVBoxLayout(FUi.tbsBtnStoredProc);
        FUi.edtProcName =
            ReadOnlyEdit(FUi.tbsBtnStoredProc, l, QStringLiteral("Процедура"), QStringLiteral("edtProcName"));
        FUi.edtProcBegin =
            ReadOnlyEdit(FUi.tbsBtnStoredProc, l, QStringLiteral("Начало"), QStringLiteral("edtProcBegin"));
        auto* tabs = new QTabWidget(FUi.tbsBtnStoredProc);
        FUi.vleProcParam = new QTableWidget(0, 2, tabs);
        FUi.vleProcParam->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Значение параметра")});
        FUi.vleProcParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FUi.vleProcParam->verticalHeader()->hide();
        KvFitColumns(FUi.vleProcParam, TFitColumns::LastOnly);
        tabs->addTab(FUi.vleProcParam, QStringLiteral("Параметры"));
        srcList = new TDataSource(this);
        FUi.grdProcLinks = MakeGrid(tabs, srcList, QStringLiteral("grdProcLinks"));
        tabs->addTab(FUi.grdProcLinks, QStringLiteral("Диалоги"));
        l->addWidget(tabs);
        FUi.pgcButtonTune->addWidget(FUi.tbsBtnStoredProc);
    }
    {
        FUi.tbsBtnVar = new QWidget(FUi.pgcButtonTune);
        auto* l = new QVBoxLayout(FUi.tbsBtnVar);
        FUi.edtBtnVarName =
            ReadOnlyEdit(FUi.tbsBtnVar, l, QStringLiteral("Переменная"), QStringLiteral("edtBtnVarName"));
        l->addStretch();
        FUi.pgcButtonTune->addWidget(FUi.tbsBtnVar);
    }
    FUi.tbsBtnNone = new QWidget(FUi.pgcButtonTune);
    FUi.pgcButtonTune->addWidget(FUi.tbsBtnNone);
    {
        FUi.tbsDetailData = new QWidget(FUi.pgcButtonTune);
        auto* l = new QVBoxLayout(FUi.tbsDetailData);
        FUi.pnlDetailCaption = new QLabel(FUi.tbsDetailData);
        FUi.pnlDetailCaption->setTextFormat(Qt::PlainText); // names a role or a user
        QFont bold = FUi.pnlDetailCaption->font();
        bold.setBold(true);
        FUi.pnlDetailCaption->setFont(bold);
        l->addWidget(FUi.pnlDetailCaption);
        srcDetailData = new TDataSource(this);
        FUi.grdDetailData = MakeGrid(FUi.tbsDetailData, srcDetailData, QStringLiteral("grdDetailData"));
        l->addWidget(FUi.grdDetailData);
        FUi.pgcButtonTune->addWidget(FUi.tbsDetailData);
    }
    FUi.memText = new QPlainTextEdit(FUi.pgcButtonTune);
    FUi.memText->setObjectName(QStringLiteral("memText"));
    FUi.memText->setReadOnly(true);
    FUi.tbsText = FUi.memText;
    FUi.pgcButtonTune->addWidget(FUi.tbsText);

    FUi.memSQL = new QPlainTextEdit(FUi.pgcProperties);
    FUi.memSQL->setObjectName(QStringLiteral("memSQL"));
    FUi.memSQL->setReadOnly(true);
    FUi.tbsSQL = FUi.memSQL;
    FUi.pgcProperties->addWidget(FUi.tbsSQL);

    FUi.tbsVars = new QWidget(FUi.pgcProperties);
    FUi.tbsVars->setObjectName(QStringLiteral("tbsVars"));
    {
        auto* l = new QVBoxLayout(FUi.tbsVars);
        l->setContentsMargins(0, 0, 0, 0);
        FUi.frmEnvEdit = EmbedForm<TfrmKvEnvironmentEdit>(FUi.tbsVars, l);
        MakeReadOnly(FUi.frmEnvEdit);
        // Every column of the variables and the actions in the page's width.
        KvFitColumns(FUi.frmEnvEdit->VariableGrid());
        KvFitColumns(FUi.frmEnvEdit->ActionGrid());
    }
    FUi.pgcProperties->addWidget(FUi.tbsVars);

    FListSource = new TDataSource(this);
    FUi.tbsList = FUi.grdList = MakeGrid(FUi.pgcProperties, FListSource, QStringLiteral("grdList"));
    FUi.pgcProperties->addWidget(FUi.tbsList);

    // "Зависимости".
    FUi.tbsDependens = new QWidget(FUi.pgcNodeInfo);
    FUi.tbsDependens->setObjectName(QStringLiteral("tbsDependens"));
    {
        auto* l = new QVBoxLayout(FUi.tbsDependens);
        auto caption = [&](const QString& AText, const char* AName) {
            auto* label = new QLabel(AText, FUi.tbsDependens);
            label->setObjectName(QString::fromLatin1(AName));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            l->addWidget(label);
        };
        // The upper grid holds the items that refer to the selected one, the lower one what the
        // selected item refers to.
        caption(QStringLiteral("Элементы, зависимые от выбранного"), "lblDeps");
        FDepsSource = new TDataSource(this);
        FDepsSource->SetDataSet(cdsDeps);
        FUi.grdDeps = MakeGrid(FUi.tbsDependens, FDepsSource, QStringLiteral("grdDeps"));
        l->addWidget(FUi.grdDeps);
        caption(QStringLiteral("Элементы, от которых зависит выбранный элемент"), "lblDeps2");
        FDeps2Source = new TDataSource(this);
        FDeps2Source->SetDataSet(cdsDeps2);
        FUi.grdDeps2 = MakeGrid(FUi.tbsDependens, FDeps2Source, QStringLiteral("grdDeps2"));
        l->addWidget(FUi.grdDeps2);
    }
    FUi.pgcNodeInfo->addTab(FUi.tbsDependens, QStringLiteral("Зависимости"));

    // The node's raw values: a page for the developer, never shown to the user.
    FUi.tbsDebug = new QWidget(FUi.pgcNodeInfo);
    FUi.tbsDebug->setObjectName(QStringLiteral("tbsDebug"));
    {
        auto* l = new QVBoxLayout(FUi.tbsDebug);
        auto* form = new QFormLayout;
        l->addLayout(form);
        auto edit = [&](const char* AName, const char* AField) {
            auto* e = new QLineEdit(FUi.tbsDebug);
            e->setObjectName(QLatin1String(AName));
            e->setReadOnly(true);
            form->addRow(QLatin1String(AField), e);
            return e;
        };
        FUi.edtName = edit("edtName", "FName");
        FUi.edtCaption = edit("edtCaption", "FCaption");
        FUi.edtSwitch = edit("edtSwitch", "FSwitches");
        FUi.edtCode = edit("edtCode", "FCode");
        FUi.edtFile = edit("edtFile", "FFile");
        FUi.edtRunType = edit("edtRunType", "FRunType");
        FUi.edtIndex = edit("edtIndex", "FIndex");
        FUi.edtAlias = edit("edtAlias", "FAlias");
        FUi.edtRelation = edit("edtRelation", "FRelation");
        FUi.edtNodeType = edit("edtNodeType", "FNodeType");
        FUi.edtIsDetail = edit("edtIsDetail", "FIsDetail");
        FUi.edtFBtnWndCode = edit("edtFBtnWndCode", "FWindowId");
        FUi.memDeps = new QPlainTextEdit(FUi.tbsDebug);
        FUi.memDeps->setObjectName(QStringLiteral("memDeps"));
        FUi.memDeps->setReadOnly(true);
        l->addWidget(FUi.memDeps, 1);
    }
    FUi.pgcNodeInfo->setTabVisible(FUi.pgcNodeInfo->addTab(FUi.tbsDebug, QString()), false);

    // Search results.
    FUi.panResult = new QWidget(vertical);
    {
        auto* l = new QVBoxLayout(FUi.panResult);
        l->setContentsMargins(0, 0, 0, 0);
        FUi.lbxResult = new QListWidget(FUi.panResult);
        FUi.lbxResult->setObjectName(QStringLiteral("lbxResult"));
        FUi.lbxResult->setItemDelegate(new TSearchResultDelegate(FUi.lbxResult));
        l->addWidget(FUi.lbxResult);
        connect(FUi.lbxResult, &QListWidget::itemDoubleClicked, this, [this] { lbxResultDblClick(); });
    }
    vertical->addWidget(FUi.panResult);
    // Collapsed until a search shows results.
    FUi.panResult->hide();

    FUi.KvStatus = new TKvStatusBarProgress(this);
    FUi.KvStatus->SetProgressCaptionWidth(250);
    setStatusBar(FUi.KvStatus);
    FUi.StatusPanel = new QLabel(FUi.KvStatus);
    FUi.StatusPanel->setTextFormat(Qt::PlainText); // a node's path, names of the configuration
    FUi.KvStatus->addWidget(FUi.StatusPanel, 1);
    FUi.ProgressBar = new QProgressBar(FUi.KvStatus);
    FUi.ProgressBar->setFixedWidth(300);
    FUi.ProgressBar->hide();
    FUi.KvStatus->addPermanentWidget(FUi.ProgressBar);
    FUi.KvStatus->SetOnStop([this](QObject*) { KvStatusStop(); });
    FUi.KvStatus->OnDisableApplication = [this](QObject*) { EnableApplication(false); };
    FUi.KvStatus->OnEnableApplication = [this](QObject*) { EnableApplication(true); };
    FUi.KvStatus->FProgressPanel->hide();

    FUi.pgcProperties->setCurrentWidget(FUi.tbsNone);
}

void TfrmMetaDataTree::CreateActions()
{
    auto make = [this](const QString& AName, const QString& ACaption, const QString& AHint,
                       std::function<void()> AEffect) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(AName);
        a->setToolTip(KvPlainToolTip(AHint.isEmpty() ? ACaption : AHint));
        // A failing action (a document that cannot be written) is shown, never left to Qt.
        KvConnect(a, &QAction::triggered, this, [AEffect](bool) { AEffect(); });
        FUi.ActionList << a;
        return a;
    };
    FUi.actRefreshTree = make(QStringLiteral("actRefreshTree"), QStringLiteral("Обновить"),
                              QStringLiteral("Обновить дерево"), [this] { actRefreshTreeExecute(); });
    FUi.actDiagnostic = make(QStringLiteral("actDiagnostic"), QStringLiteral("Диагностика"), QString(),
                             [this] { actDiagnosticExecute(); });
    FUi.actSearch = make(QStringLiteral("actSearch"), QStringLiteral("Поиск по метаданным"), QString(),
                         [this] { actSearchExecute(); });
    FUi.actAbout = make(QStringLiteral("actAbout"), QStringLiteral("О программе"), QString(), [] {
        if (!gUlvoApp)
            return;
        // The title as the runtime and its login show it: "[NAME]" of a variable becomes the value
        // the variable holds on this workstation (nothing is asked).
        TKvEnvironment environment;
        try {
            gUlvoApp->LoadEnvironment(&environment);
        } catch (const std::exception& e) {
            qCWarning(lcKvDocs, "About title: %s", e.what());
        }
        gUlvoApp->ShowAbout(QStringLiteral("Документация и навигация по метаданным"),
                            KvReplaceVariableMacros(gUlvoApp->CaptionAndVersion(), &environment, false));
    });
    FUi.actExit = make(QStringLiteral("actExit"), QStringLiteral("Выход"), QString(), [this] { close(); });
    FUi.actRolesAndUsers = make(QStringLiteral("actRolesAndUsers"), QStringLiteral("Роли и пользователи"), QString(),
                                [this] { ShowInfo(4); });
    FUi.actStandartButtons = make(QStringLiteral("actStandartButtons"), QStringLiteral("Стандартные кнопки"),
                                  QString(), [this] { ShowInfo(0); });
    FUi.actAvailableButtons = make(QStringLiteral("actAvailableButtons"),
                                   QStringLiteral("Доступные действия для кнопок"), QString(), [this] { ShowInfo(1); });
    FUi.actAvailableMenu = make(QStringLiteral("actAvailableMenu"), QStringLiteral("Доступные действия для меню"),
                                QString(), [this] { ShowInfo(2); });
    FUi.actAvailableActions = make(QStringLiteral("actAvailableActions"),
                                   QStringLiteral("Доступные действия для переменных"), QString(),
                                   [this] { ShowInfo(3); });
    FUi.actTuneReport = make(QStringLiteral("actTuneReport"), QStringLiteral("Отчет о настройках"), QString(),
                             [this] { actTuneReportExecute(); });
    FUi.actDocTune = make(QStringLiteral("actDocTune"), QStringLiteral("Профили"),
                          QStringLiteral("Настройка документации"), [this] { actDocTuneExecute(); });
    FUi.actPrnDocSystem = make(QStringLiteral("actPrnDocSystem"), QStringLiteral("Печать документации по системе"),
                               QString(), [this] { PrintDocument(0); });
    FUi.actPrnDocRoles = make(QStringLiteral("actPrnDocRoles"), QStringLiteral("Печать документации по ролям"),
                              QString(), [this] { PrintDocument(1); });

    // The commands' pictures, from the icon theme.
    const QList<std::pair<QAction*, const char*>> pictures{
        {FUi.actRefreshTree, "view-refresh"},       {FUi.actDiagnostic, "tools-report-bug"},
        {FUi.actSearch, "edit-find"},               {FUi.actAbout, "help-about"},
        {FUi.actExit, "application-exit"},          {FUi.actRolesAndUsers, "system-users"},
        {FUi.actStandartButtons, "view-list-text"}, {FUi.actAvailableButtons, "format-list-unordered"},
        {FUi.actAvailableMenu, "application-menu"}, {FUi.actAvailableActions, "code-variable"},
        {FUi.actTuneReport, "view-list-details"},   {FUi.actDocTune, "configure"},
        {FUi.actPrnDocSystem, "document-print"},    {FUi.actPrnDocRoles, "document-print-direct"}};
    for (const auto& [action, name] : pictures)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(name)));

    auto* tools = addToolBar(QStringLiteral("Инструменты"));
    tools->addAction(FUi.actRefreshTree);
    tools->addSeparator();
    tools->addActions({FUi.actDiagnostic, FUi.actSearch});
    tools->addSeparator();
    tools->addAction(FUi.actRolesAndUsers);
    tools->addSeparator();
    tools->addActions({FUi.actStandartButtons, FUi.actAvailableButtons, FUi.actAvailableMenu, FUi.actAvailableActions});

    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(FUi.actExit);
    QMenu* actions = menuBar()->addMenu(QStringLiteral("Действия"));
    actions->addAction(FUi.actRefreshTree);
    actions->addSeparator();
    actions->addActions({FUi.actDiagnostic, FUi.actSearch});
    QMenu* info = menuBar()->addMenu(QStringLiteral("Информация"));
    info->addAction(FUi.actRolesAndUsers);
    info->addSeparator();
    info->addActions({FUi.actStandartButtons, FUi.actAvailableButtons, FUi.actAvailableMenu, FUi.actAvailableActions});
    info->addSeparator();
    info->addAction(FUi.actTuneReport);
    QMenu* doc = menuBar()->addMenu(QStringLiteral("Документация"));
    doc->addAction(FUi.actDocTune);
    doc->addSeparator();
    doc->addActions({FUi.actPrnDocSystem, FUi.actPrnDocRoles});
    // "Вид" is kept out of sight; the tree's refresh is on the tool bar and in "Действия".
    QMenu* view = menuBar()->addMenu(QStringLiteral("Вид"));
    view->addAction(FUi.actRefreshTree);
    view->menuAction()->setVisible(false);
    QMenu* help = menuBar()->addMenu(QStringLiteral("Помощь"));
    help->addAction(FUi.actAbout);

    FUi.trvMetaData->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    FUi.trvMetaData->addActions({FUi.actRefreshTree, FUi.actDiagnostic, FUi.actSearch, separator, FUi.actExit});
    ActionListUpdate();
}

void TfrmMetaDataTree::ActionListUpdate()
{
    FUi.actSearch->setEnabled(FTreeLoaded && isEnabled());
    FUi.actDiagnostic->setEnabled(FTreeLoaded && isEnabled());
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
    for (int i = 0; i < FUi.trvMetaData->topLevelItemCount(); ++i)
        walk(FUi.trvMetaData->topLevelItem(i));
    return result;
}

QTreeWidgetItem* TfrmMetaDataTree::AddNode(QTreeWidgetItem* AParent, const QString& AText,
                                           std::unique_ptr<TNodeData> AData, const QString& APicture)
{
    auto* node = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(FUi.trvMetaData);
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
    if (index >= 0) {
        ANode->setIcon(0, QIcon(FKvBitmapsBin->GetPixmap(index)));
        return;
    }
    // A node without a picture keeps the picture's room, so that its text lines up with its
    // siblings' and its row is as high as theirs.
    static const QIcon blank = [] {
        QPixmap room(16, 16);
        room.fill(Qt::transparent);
        return QIcon(room);
    }();
    ANode->setIcon(0, blank);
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
    FUi.lbxResult->clear();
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
    FUi.panTreeContainer->setCurrentIndex(0);
    FUi.pgcNodeInfo->setCurrentWidget(FUi.tbsProperties);
    FUi.pgcProperties->setCurrentWidget(FUi.tbsNone);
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
        FUi.panTreeContainer->setCurrentWidget(FUi.trvMetaData);
        throw;
    }
    EnableApplication(true);
    FTreeLoaded = true;
    ActionListUpdate();
    FUi.panTreeContainer->setCurrentWidget(FUi.trvMetaData);
    FUi.trvMetaData->setCurrentItem(FMenuNode);
    FUi.trvMetaData->setFocus();
    FRootNode->setText(0, QStringLiteral("МЕТАДАННЫЕ - ") + (gUlvoApp ? gUlvoApp->CaptionText : QString()));
    // The tree's pane as wide as the configuration's caption at the root beside the tree's scroll
    // bar, within half of the window.
    if (auto* splitter = qobject_cast<QSplitter*>(FUi.panTreeContainer->parentWidget())) {
        QTreeWidget* tree = FUi.trvMetaData;
        const QStyle* style = tree->style();
        const int need = tree->indentation() + 16 + 2 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) +
                         8 + tree->fontMetrics().horizontalAdvance(FRootNode->text(0)) +
                         style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree) + 2 * tree->frameWidth();
        const QList<int> sizes = splitter->sizes();
        if (!splitter->isVisible()) {
            // The right side takes what the window gives beyond these.
            if (sizes.size() == 2 && sizes.at(0) < need)
                splitter->setSizes({need, 900});
        } else if (sizes.size() == 2 && sizes.at(0) < need) {
            const int total = sizes.at(0) + sizes.at(1);
            const int left = std::min(need, std::max(sizes.at(0), total / 2));
            splitter->setSizes({left, total - left});
        }
    }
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
        qCWarning(lcKvDocs, "aliases.ini: %s", e.what());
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
        // A picture the configuration does not hold: the icon theme's for its procedure, as the
        // runtime draws the button.
        if (picture.isEmpty() || FKvBitmapsBin->GetIndexByName(picture) < 0) {
            const QIcon theme = KvCommandPicture(data->FRunType);
            if (!theme.isNull())
                node->setIcon(0, theme);
        }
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
        qCWarning(lcKvDocs, "%s [%s]: %s", qPrintable(AFileName), qPrintable(ASection), e.what());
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
        FUi.ProgressBar->setMaximum(AMax);
        FUi.ProgressBar->setValue(ACurrent);
        FUi.ProgressBar->show();
        FUi.StatusPanel->setText(AMessage);
        KvMarkDataParts(FUi.StatusPanel, {});
    } else {
        FUi.ProgressBar->hide();
        FUi.StatusPanel->setText(QStringLiteral("  Готово"));
        KvMarkDataParts(FUi.StatusPanel, {});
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

void TfrmMetaDataTree::ShowDocumentProgress(int ACurrent, int AMax, const QString& AText)
{
    FUi.KvStatus->ShowProgress(nullptr, ACurrent, AMax, AText);
}

void TfrmMetaDataTree::CheckInterrupt()
{
    QCoreApplication::processEvents();
    if (gInterrupted)
        throw EAbort();
}

void TfrmMetaDataTree::MakeReadOnly(QWidget* AForm)
{
    // A widget inside a grid, a tab bar, a tool bar or a button panel belongs to that control and
    // follows it.
    auto partOfControl = [AForm](const QWidget* AWidget) {
        for (const QWidget* p = AWidget->parentWidget(); p && p != AForm; p = p->parentWidget())
            if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p) ||
                qobject_cast<const QToolBar*>(p) || qobject_cast<const TKvComPanel*>(p))
                return true;
        return false;
    };
    for (QWidget* w : AForm->findChildren<QWidget*>()) {
        if (auto* grid = qobject_cast<TKvCoolDBGrid*>(w)) {
            grid->GridModel()->SetReadOnly(true);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (qobject_cast<QToolBar*>(w) || qobject_cast<TKvComPanel*>(w)) {
            w->hide();
        } else if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                    qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                    qobject_cast<QTextEdit*>(w)) &&
                   !partOfControl(w)) {
            w->setEnabled(false);
        }
    }
    for (QAction* a : AForm->findChildren<QAction*>())
        a->setEnabled(false);
}

void TfrmMetaDataTree::EnableApplication(bool AValue)
{
    for (QAction* a : FUi.ActionList)
        a->setEnabled(AValue);
    for (QAction* a : menuBar()->actions())
        a->setEnabled(AValue);
    FUi.trvMetaData->setEnabled(AValue);
    FUi.pgcNodeInfo->setEnabled(AValue);
    if (SecurityNone()) {
        FUi.actRolesAndUsers->setEnabled(false);
        FUi.actPrnDocRoles->setEnabled(false);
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
