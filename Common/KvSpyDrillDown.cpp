#include "Common/KvSpyDrillDown.h"

#include "Common/KvSpyLog.h"
#include "Common/KvSpyLogDB.h"
#include "Common/KvSpyLogDBAccess.h"
#include "Common/KvSpyPreview.h"
#include "Common/KvSpyScreen.h"
#include "Common/KvSqlLines.h"
#include "Common/UlvoApplication.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/search/TsSearch.h"
#include "foundation/controls/ShadowLoad.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/LongOperation.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/platform/Paths.h"
#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"
#include "framework/ui/GridCharWidths.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const auto Lines = KvSqlJoinLines;

QTableView* MakeGrid(QWidget* AParent, const QString& AName)
{
    auto* grid = new QTableView(AParent);
    grid->setObjectName(AName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // Titles stand at the left of their columns, as the values under them: the list's columns are
    // together wider than the window, and a centred "Действие" would fall past its right edge.
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = grid->palette();
    p.setColor(QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(p);
    return grid;
}

const QString NoSort = QStringLiteral("Без сортировки.");

// A screenshot's path as this system names it: the log keeps the picture path with "\", which
// names no file here. A path this workstation cannot map stays as stored.
QString ShownPath(const QString& AStored)
{
    try {
        return KvResolvePath(AStored);
    } catch (const std::exception&) {
        return AStored;
    }
}

// The MS Access log database is made by the first load of day files: before that the history
// opens on its empty tables.
void EnsureAccessDatabase(TKvSpyLogDB* ADB)
{
    auto* access = qobject_cast<TKvSpyLogDBAccess*>(ADB);
    if (access && !QFileInfo::exists(access->DatabaseFile()))
        access->CreateDatabase();
}

} // namespace

// The history list as the record search sees it: the shown columns and the selected one.
class THistoryLocateGrid : public IKvLocateGrid {
public:
    THistoryLocateGrid(QTableView* AGrid, TDBGridModel* AModel, TDataSource* ASource)
        : FGrid(AGrid), FModel(AModel), FSource(ASource)
    {
    }
    TDataSet* LocateDataSet() const override { return FSource->DataSet(); }
    QVector<TLocateColumn> LocateColumns() const override
    {
        QVector<TLocateColumn> columns;
        const TDataSet* ds = FSource->DataSet();
        const TDBGridColumns& all = FModel->Columns();
        for (int i = 0; i < all.Count(); ++i)
            if (TField* f = ds ? all.Items(i).Field(ds) : nullptr)
                columns.append(TLocateColumn{all.Items(i).Caption(ds), f});
        return columns;
    }
    int LocateSelectedColumn() const override { return FGrid->currentIndex().column(); }
    QWidget* LocateWidget() const override { return FGrid; }

private:
    QTableView* FGrid;
    TDBGridModel* FModel;
    TDataSource* FSource;
};

TfrmSpyDrillDown::TfrmSpyDrillDown(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSpyDrillDown"));
    setWindowTitle(QStringLiteral("История изменений записи"));
    resize(725, 480);

    FMasterSource = new TDataSource(this);
    FDetailSource = new TDataSource(this);
    FConnection = new TADOConnection(this);
    auto query = [this](const QString& name, const QString& sql) {
        auto* q = new TADOQuery(this);
        q->SetName(name);
        q->SetConnection(FConnection);
        q->SetSQL(sql);
        return q;
    };
    FqriMaster = query(QStringLiteral("qriMaster"), MasterSql());
    FqriDetail = query(QStringLiteral("qriDetail"), DetailSql());
    FqriMaster_Del = query(QStringLiteral("qriMaster_Del"), MasterDelSql());
    FqriDetail_Del = query(QStringLiteral("qriDetail_Del"), DetailDelSql());

    FKvSpyLog = new TKvSpyLog(this);
    FKvSpyLog->SetCompressionQuality(50);
    FKvSpyLog->SetForceWrite(false);
    FKvSpyLog->SetKeepImage(true);
    FKvSpyLog->SetAddCaption(true);
    FKvSpyLog->SetMaxEventsCount(30);
    FKvSpyLog->SetErrorFileName(QStringLiteral("ErrorLog.txt"));
    // A load the log database does not take (a store that cannot be written) is told: else the
    // user would see the load end with nothing in the list and the reason in the error file only.
    FKvSpyLog->SetErrorShow(true);
    FKvSpyLog->SetWriteLogLocal(false);
    FKvSpyLog->SetLoadWindow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUi.ButtonPanel = new TKvContainer(this);
    FUi.ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    FUi.ButtonPanel->SetShowCaptions(false);
    FUi.ButtonPanel->SetShowButtonsLine(false);
    FUi.ButtonPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(FUi.ButtonPanel);
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setHandleWidth(4);
    FUi.grdMaster = MakeGrid(FSplitter, QStringLiteral("grdMaster"));
    FUi.grdDetail = MakeGrid(FSplitter, QStringLiteral("grdDetail"));
    FMasterModel = new TDBGridModel(this);
    FMasterModel->SetReadOnly(true);
    FDetailModel = new TDBGridModel(this);
    FDetailModel->SetReadOnly(true);
    FUi.grdMaster->setModel(FMasterModel);
    FUi.grdDetail->setModel(FDetailModel);
    FMasterLink = new TDBGridLink(FUi.grdMaster, FMasterModel);
    FMasterWidths = new TGridCharWidths(FUi.grdMaster, FMasterModel);
    FDetailLink = new TDBGridLink(FUi.grdDetail, FDetailModel);
    // The field values are read anew for each row of the list: their columns fit each event's.
    connect(FDetailModel, &QAbstractItemModel::modelReset, this, [this] { FitDetailColumns(); });
    FUi.DetailButtons = new TKvContainer(this);
    FUi.DetailButtons->setObjectName(QStringLiteral("DetailButtons"));
    FUi.DetailButtons->hide();
    FSplitter->addWidget(FUi.grdMaster);
    FSplitter->addWidget(FUi.grdDetail);
    FSplitter->setSizes({321, 480 - 321});
    layout->addWidget(FSplitter, 1);
    FUi.KvStatus = new TKvStatusBarProgress(this);
    FUi.KvStatus->SetProgressCaptionWidth(150);
    FUi.KvStatus->SetOnStop([this](QObject*) { KvStatusStop(); });
    FUi.KvStatus->OnDisableApplication = [this](QObject*) { EnableActions(false); };
    FUi.KvStatus->OnEnableApplication = [this](QObject*) { EnableActions(true); };
    layout->addWidget(FUi.KvStatus);

    FLocateGrid = std::make_unique<THistoryLocateGrid>(FUi.grdMaster, FMasterModel, FMasterSource);
    FLocateManager = new TLocateManager(this);
    FLocateManager->SetDBGrid(FLocateGrid.get());
    FLocateManager->FindColumnType = fcLast;
    FDetailLocateGrid = std::make_unique<THistoryLocateGrid>(FUi.grdDetail, FDetailModel, FDetailSource);
    FDetailLocateManager = new TLocateManager(this);
    FDetailLocateManager->SetDBGrid(FDetailLocateGrid.get());
    FormButtons(true);
    FormDetailButtons();
}

TfrmSpyDrillDown::~TfrmSpyDrillDown()
{
    delete FMasterLink;
    delete FDetailLink;
    FMasterModel->SetDataSource(nullptr);
    FDetailModel->SetDataSource(nullptr);
}

TKvSpyLogDB* TfrmSpyDrillDown::SpyLogDB() const
{
    if (FSpyLogDB)
        return FSpyLogDB;
    return gUlvoApp ? gUlvoApp->GetSpyLogDB() : nullptr;
}

TDataSet* TfrmSpyDrillDown::MasterDataSet() const
{
    return FMasterSource->DataSet();
}

TDataSet* TfrmSpyDrillDown::DetailDataSet() const
{
    return FDetailSource->DataSet();
}

QString TfrmSpyDrillDown::MasterSql()
{
    return Lines({"SELECT DISTINCT", "   H.CODE,", "   H.CODEWINDOW,", "   H.ACTIONNAME,", "   H.BYDATE,", "   H.BYTIME,",
                  "   H.USER,", "   H.FORMCAPTION,", "   H.COMPUTERNAME,", "   H.PICFILENAME,",
                  "   (SELECT PICFILENAME  FROM HISTORY", "      WHERE CODE = H.CODE + 1",
                  "      AND  RUNNAME='Dialog.Execute'", "      AND ACTIONNAME = 'Начать редактирование'",
                  "      AND CODEWINDOW = H.CODEWINDOW ) AS PIC_EDITBEGIN,", "   (SELECT PICFILENAME  FROM HISTORY",
                  "      WHERE CODE = H.CODE +2", "      AND  RUNNAME='Dialog.Execute'",
                  "      AND ACTIONNAME = 'Завершить редактирование'", "      AND CODEWINDOW = H.CODEWINDOW ) AS PIC_EDITEND",
                  "FROM", "   HISTORY AS H", "   INNER JOIN FIELDVALUES", "   ON H.CODE = FIELDVALUES.CODE_HISTORY"});
}

QString TfrmSpyDrillDown::DetailSql()
{
    return Lines({"SELECT ", "   FIELDVALUES.CODE_HISTORY, ", "   FIELDVALUES.FIELDCAPTION, ", "   FIELDVALUES.OLDVALUE, ",
                  "   FIELDVALUES.NEWVALUE, ", "    IIf([OLDVALUE]=[NEWVALUE], '', 'Да')  AS CHANGED", "FROM ",
                  "   HISTORY ", "   INNER JOIN FIELDVALUES ", "   ON HISTORY.CODE = FIELDVALUES.CODE_HISTORY", "WHERE ",
                  "   FIELDVALUES.CODE_HISTORY = :CODE"});
}

QString TfrmSpyDrillDown::MasterDelSql()
{
    return Lines({"SELECT", "   H.CODE,", "   H.CODEWINDOW,", "   H.ACTIONNAME,", "   H.BYDATE,", "   H.BYTIME,", "   H.USER,",
                  "   H.FORMCAPTION,", "   H.COMPUTERNAME,", "   H.PICFILENAME", "FROM", "   HISTORY AS H", "WHERE",
                  "  H.RUNNAME='Inner.Delete'", "  AND H.CODEWINDOW = :CODEWINDOW", "ORDER BY H.CODE DESC"});
}

QString TfrmSpyDrillDown::DetailDelSql()
{
    return Lines({"SELECT ", "   FIELDVALUES.CODE_HISTORY, ", "   FIELDVALUES.FIELDCAPTION, ", "   FIELDVALUES.OLDVALUE, ",
                  "   FIELDVALUES.NEWVALUE", "FROM", "   HISTORY INNER JOIN FIELDVALUES",
                  "   ON HISTORY.CODE = FIELDVALUES.CODE_HISTORY", "WHERE ", "   FIELDVALUES.CODE_HISTORY = :CODE"});
}

QString TfrmSpyDrillDown::MakeCondition(int ACodeWindow, const QString& AKeyFieldNames, const QString& AKeyFieldValues,
                                        QList<QPair<QString, QVariant>>* AParams)
{
    // Field names: blanks around them are no part of them.
    QStringList names = KvSplitKeyText(AKeyFieldNames, QLatin1Char(';'));
    for (QString& name : names)
        name = name.trimmed();
    names.removeAll(QString());
    const QStringList values = KvSplitKeyText(AKeyFieldValues, QLatin1Char('|'));
    if (names.size() != values.size()) {
        Dialogs().ShowMessage(KvSpyLogDBText::KeyCountMismatch);
        return QString();
    }
    if (names.isEmpty())
        return QString();
    // The names and values are bound, never put into the text.
    QStringList conditions;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = QStringLiteral("A_FIELD_NAME_%1").arg(i);
        const QString v = QStringLiteral("A_FIELD_VALUE_%1").arg(i);
        conditions << QStringLiteral("(FIELDVALUES.FIELDNAME=:%1 AND  (FIELDVALUES.OLDVALUE=:%2 OR FIELDVALUES.NEWVALUE=:%2))")
                          .arg(n, v);
        if (AParams) {
            AParams->append({n, names.at(i)});
            AParams->append({v, values.at(i)});
        }
    }
    if (AParams)
        AParams->append({QStringLiteral("A_CODE_WINDOW"), ACodeWindow});
    return QStringLiteral(" WHERE H.CODEWINDOW = :A_CODE_WINDOW AND (") + conditions.join(QStringLiteral(" OR "))
        + QLatin1Char(')');
}

void TfrmSpyDrillDown::ShowRecordUpdateHistory(int ACodeWindow, const QString& AKeyFieldNames,
                                               const QString& AKeyFieldValues)
{
    TKvSpyLogDB* db = SpyLogDB();
    if (!db || db->LogDBType() == ldbNone)
        return;
    FKvSpyLog->SetLogFilePath(db->LogFilePath());
    FKvSpyLog->SetRemotePath(db->RemotePath());

    const bool access = db->LogDBType() == ldbMSAccess;
    if (access) {
        QList<QPair<QString, QVariant>> params;
        const QString condition = MakeCondition(ACodeWindow, AKeyFieldNames, AKeyFieldValues, &params);
        if (condition.isEmpty())
            return;
        FqriMaster->Close();
        FqriDetail->Close();
        FConnection->Close();
        EnsureAccessDatabase(db);
        FConnection->SetConnectionString(db->GetConnectionString(false));
        FqriMaster->SetSQL(MasterSql() + condition + QStringLiteral(" ORDER BY H.CODE DESC"));
        for (const auto& p : params) {
            if (p.second.typeId() == QMetaType::Int)
                FqriMaster->ParamByName(p.first).SetAsInteger(p.second.toInt());
            else
                FqriMaster->ParamByName(p.first).SetAsString(p.second.toString());
        }
        FqriDetail->SetDataSource(FMasterSource);
        FMasterSource->SetDataSet(FqriMaster);
        FDetailSource->SetDataSet(FqriDetail);
        FqriMaster->Open();
        FqriDetail->Open();
    } else {
        db->Connect(false);
        FMasterSource->SetDataSet(db->GetWindowAddOrEditHistory(ACodeWindow, AKeyFieldNames, AKeyFieldValues));
        FDetailSource->SetDataSet(db->GetWinRecordEditValuesDataSet());
    }
    PrepareColumns(true);
    FormButtons(true);
    ShowModalAndClose(!access);
}

void TfrmSpyDrillDown::ShowDeleteHistory(int ACodeWindow)
{
    TKvSpyLogDB* db = SpyLogDB();
    if (!db || db->LogDBType() == ldbNone)
        return;
    setWindowTitle(QStringLiteral("История удаления записей"));
    FKvSpyLog->SetLogFilePath(db->LogFilePath());
    FKvSpyLog->SetRemotePath(db->RemotePath());

    const bool access = db->LogDBType() == ldbMSAccess;
    if (access) {
        FqriMaster_Del->Close();
        FqriDetail_Del->Close();
        FqriMaster_Del->ParamByName(QStringLiteral("CODEWINDOW")).SetAsInteger(ACodeWindow);
        FConnection->Close();
        EnsureAccessDatabase(db);
        FConnection->SetConnectionString(db->GetConnectionString(false));
        FqriDetail_Del->SetDataSource(FMasterSource);
        FMasterSource->SetDataSet(FqriMaster_Del);
        FDetailSource->SetDataSet(FqriDetail_Del);
        FqriMaster_Del->Open();
        FqriDetail_Del->Open();
    } else {
        db->Connect(false);
        FMasterSource->SetDataSet(db->GetWindowDeleteHistory(ACodeWindow));
        FDetailSource->SetDataSet(db->GetWinRecordDeleteValuesDataSet());
    }
    PrepareColumns(false);
    FormButtons(false);
    ShowModalAndClose(!access);
}

void TfrmSpyDrillDown::FormButtons(bool AHistory)
{
    FUi.ButtonPanel->ClearButtons();
    if (AHistory)
        FUi.ButtonPanel->AddButton(QStringLiteral(" | Редактируемая запись | SHOW_PICTURE  | |"),
                                   [this](QObject*) { ShowAllPictures(); });
    else
        FUi.ButtonPanel->AddButton(QStringLiteral(" | Удаленная запись | SHOW_PICTURE  | |"),
                                   [this](QObject*) { ShowGridPicture(); });
    FUi.ButtonPanel->AddButtonLine();
    FUi.ButtonPanel->AddButton(
        QStringLiteral(" Ctrl+F       | Найти                    | GRID_FIND       |           |"),
        [this](QObject*) { RunFind(); });
    FUi.ButtonPanel->AddButton(
        QStringLiteral(" F3           | Продолжить поиск         | GRID_FIND_AGAIN |           |"),
        [this](QObject*) { RunFindAgain(); });
    // The list's sortable columns: those it shows.
    QStringList captions;
    const TDBGridColumns& columns = FMasterModel->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        captions << columns.Items(i).Title().Caption();
    // "-" after the first entry is the list's separator; the captions are entries as they stand.
    FUi.ButtonPanel->AddDropButton(
        QStringLiteral("              | Сортировка               | GRID_SORT       |           |"),
        KvDropDownItem(NoSort) + QStringLiteral(";-;") + KvDropDownItems(captions) + QLatin1Char(';'),
        [this](QObject* Sender) {
            if (auto* a = qobject_cast<QAction*>(Sender)) {
                a->setChecked(true); // the list shows the sorting in force
                RunSort(KvDropDownCaption(a));
            }
        },
        0);
    FUi.ButtonPanel->AddButtonLine();
    FUi.ButtonPanel->AddButton(QStringLiteral(" | Загрузка лог-файлов в базу данных | COLLECT_DATA  | |"),
                               [this](QObject*) { CollectData(); });
    FUi.ButtonPanel->AddButtonLine();
    FUi.ButtonPanel->AddButton(
        QStringLiteral(" F11          | Обновить                 | GRID_REFRESH    |           |"),
        [this](QObject*) { Refresh(); });
    FUi.ButtonPanel->PrepareButtons();
    // The window is wide enough for all its commands (none hidden behind the tool bar's arrow).
    resize(std::max(width(), FUi.ButtonPanel->ButtonsWidth() + 8), height());
    FUi.actShowPicture = FUi.ButtonPanel->Bill.Items(0)->Action;
    FUi.actFind = FUi.ButtonPanel->Bill.Items(2)->Action;
    FUi.actFindAgain = FUi.ButtonPanel->Bill.Items(3)->Action;
    FUi.actCollectData = FUi.ButtonPanel->Bill.Items(6)->Action;
    FUi.actRefresh = FUi.ButtonPanel->Bill.Items(8)->Action;
    FUi.actShowPicture->setObjectName(QStringLiteral("actShowPicture"));
    FUi.actCollectData->setObjectName(QStringLiteral("actCollectData"));
    FUi.actRefresh->setObjectName(QStringLiteral("actRefresh"));
    FUi.actFind->setObjectName(QStringLiteral("actFind"));
    FUi.actFindAgain->setObjectName(QStringLiteral("actFindAgain"));
    // The list's keys act on the list (and its tool bar); the field values' grid has its own.
    for (QAction* a : {FUi.actFind, FUi.actFindAgain, FUi.actRefresh}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FUi.grdMaster->addAction(a);
    }
}

void TfrmSpyDrillDown::FormDetailButtons()
{
    TKvContainer* c = FUi.DetailButtons;
    c->ClearButtons();
    const auto move = [this](bool AFirst) {
        if (TDataSet* ds = FDetailSource->DataSet(); ds && ds->Active())
            AFirst ? ds->First() : ds->Last();
    };
    c->AddButton(QStringLiteral(" Ctrl+F       | Найти                    | GRID_FIND       |           |"),
                 [this](QObject*) { FDetailLocateManager->Find(false, QChar()); });
    c->AddButton(QStringLiteral(" F3           | Продолжить поиск         | GRID_FIND_AGAIN |           |"),
                 [this](QObject*) { FDetailLocateManager->FindAgain(); });
    c->AddButtonLine();
    c->AddButton(QStringLiteral(" Ctrl+Home    | Перейти в начало         | GRID_HOME       |           |"),
                 [move](QObject*) { move(true); });
    c->AddButton(QStringLiteral(" Ctrl+End     | Перейти в конец          | GRID_END        |           |"),
                 [move](QObject*) { move(false); });
    c->AddButtonLine();
    c->AddButton(QStringLiteral(" F11          | Обновить                 | GRID_REFRESH    |           |"),
                 [this](QObject*) {
                     if (TDataSet* ds = FDetailSource->DataSet(); ds && ds->Active())
                         ds->Refresh();
                 });
    c->Prepare();
    c->SetShowButtons(false);
    for (QAction* a : c->Actions()) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FUi.grdDetail->addAction(a);
    }
}

void TfrmSpyDrillDown::RunFind()
{
    FLocateManager->Find(false, QChar());
}

void TfrmSpyDrillDown::RunFindAgain()
{
    FLocateManager->FindAgain();
}

void TfrmSpyDrillDown::RunSort(const QString& ACaption)
{
    TDataSet* master = FMasterSource->DataSet();
    if (!master || !master->Active())
        return;
    QString field;
    const TDBGridColumns& columns = FMasterModel->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.Items(i).Title().Caption() == ACaption)
            field = columns.Items(i).FieldName();
    const TBookmark mark = master->Bookmark();
    master->SetIndexFieldNames(ACaption == NoSort ? QString() : field);
    if (master->BookmarkValid(mark))
        master->GotoBookmark(mark);
}

void TfrmSpyDrillDown::PrepareColumns(bool AHistory)
{
    // The grids' own columns, so that they stay when the sets open again; the codes, the window,
    // the form caption and the picture paths are not shown.
    TDataSet* master = FMasterSource->DataSet();
    TDBGridColumns& mc = FMasterModel->Columns();
    mc.Clear();
    mc.Add(QStringLiteral("BYDATE"), QStringLiteral("Дата"), 10);
    mc.Add(QStringLiteral("BYTIME"), QStringLiteral("Время"), 10);
    const bool firebirdUser = master && master->FindField(QStringLiteral("ULVO_USER"));
    mc.Add(firebirdUser ? QStringLiteral("ULVO_USER") : QStringLiteral("USER"), QStringLiteral("Пользователь"), 25);
    mc.Add(QStringLiteral("COMPUTERNAME"), QStringLiteral("Компьютер"), 25);
    mc.Add(QStringLiteral("ACTIONNAME"), QStringLiteral("Действие"), 30);
    TDBGridColumns& dc = FDetailModel->Columns();
    dc.Clear();
    dc.Add(QStringLiteral("FIELDCAPTION"), QStringLiteral("Поле"), 30);
    dc.Add(QStringLiteral("OLDVALUE"), QStringLiteral("Старое значение"), 40);
    const TKvSpyLogDB* db = SpyLogDB();
    if (AHistory || !db || db->LogDBType() != ldbMSAccess)
        dc.Add(QStringLiteral("NEWVALUE"), QStringLiteral("Новое значение"), 40);
    FMasterModel->SetDataSource(FMasterSource);
    FDetailModel->SetDataSource(FDetailSource);
    FMasterModel->ColumnsChanged();
    FDetailModel->ColumnsChanged();
    // The list's columns as wide as their widths in characters (also after every load and F11);
    // the field values' as wide as their titles and texts, the last one taking the rest of the row.
    FMasterWidths->Apply();
    FitDetailColumns();
}

void TfrmSpyDrillDown::FitDetailColumns()
{
    // As wide as their titles and texts, the last one taking the rest of the row; a text wider
    // than the grid ends in "…".
    FUi.grdDetail->resizeColumnsToContents();
    FUi.grdDetail->horizontalHeader()->setStretchLastSection(true);
}

void TfrmSpyDrillDown::ShowModalAndClose(bool AFirebirdLike)
{
    Dialogs().ExecModal(this);
    if (AFirebirdLike) {
        if (FDetailSource->DataSet())
            FDetailSource->DataSet()->Close();
        if (FMasterSource->DataSet())
            FMasterSource->DataSet()->Close();
        if (TKvSpyLogDB* db = SpyLogDB())
            db->Disconnect();
    }
}

void TfrmSpyDrillDown::EnableActions(bool AEnabled)
{
    for (QAction* a : FUi.ButtonPanel->Actions())
        a->setEnabled(AEnabled);
}

void TfrmSpyDrillDown::ShowAllPictures()
{
    TDataSet* master = FMasterSource->DataSet();
    if (!master || !master->Active() || master->IsEmpty())
        return;
    QStringList files;
    for (const char* name : {"PICFILENAME", "PIC_EDITBEGIN", "PIC_EDITEND"}) {
        TField* f = master->FindField(QString::fromLatin1(name));
        if (f && !f->IsNull() && FileExists(f->AsString()))
            files << f->AsString();
    }
    if (files.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ")
                              + ShownPath(master->FieldByName(QStringLiteral("PICFILENAME"))->AsString()));
        return;
    }
    std::unique_ptr<TfrmSpyPreview> viewer(new TfrmSpyPreview(this));
    auto* panel = new TKvSpyScreenImage(viewer.get());
    for (const QString& file : files)
        panel->AddFile(file);
    panel->SetItemIndex(0);
    panel->OnImageDblClick = nullptr;
    viewer->SetScreenImage(panel);
    viewer->Execute();
}

void TfrmSpyDrillDown::ShowPicture(const QString& AFieldName)
{
    TDataSet* master = FMasterSource->DataSet();
    if (!master || !master->Active() || master->IsEmpty())
        return;
    const QString path = master->FieldByName(AFieldName)->AsString();
    if (!FileExists(path)) {
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + ShownPath(path));
        return;
    }
    std::unique_ptr<TfrmSpyPreview> viewer(new TfrmSpyPreview(this));
    auto* panel = new TKvSpyScreenImage(viewer.get());
    panel->LoadPicture(path);
    panel->OnImageDblClick = nullptr;
    panel->ImageLavel()->setText(ShownPath(path));
    viewer->SetScreenImage(panel);
    viewer->Execute();
}

void TfrmSpyDrillDown::Refresh()
{
    TDataSet* master = FMasterSource->DataSet();
    TDataSet* detail = FDetailSource->DataSet();
    if (!master)
        return;
    // Read again in place: a reading that fails (a store another program holds) leaves the rows
    // shown, and F11 reads them again later.
    for (TDataSet* ds : {master, detail})
        if (ds) {
            if (ds->Active())
                ds->Refresh();
            else
                ds->Open();
        }
    FMasterModel->ColumnsChanged();
    FDetailModel->ColumnsChanged();
    // The list keeps its widths in characters (and the borders the user dragged); the field
    // values are as wide as their texts, the last one taking the rest of the row.
    FMasterWidths->Apply();
    FitDetailColumns();
}

void TfrmSpyDrillDown::CollectData()
{
    TfrmShadowLoad dialog(this);
    if (Dialogs().ExecModal(&dialog) != mrOk) {
        FUi.KvStatus->FinishProcess();
        return;
    }
    TDateTime begin = 0;
    TDateTime end = 0;
    if (!dialog.AllFiles()) {
        begin = dialog.DateBegin();
        end = dialog.DateEnd();
    }
    FKvSpyLog->OnEventLoadFile = FUi.KvStatus->ProgressEvent();
    // The lists let go of the database while it is written: read to their ends, they hold no
    // lock, and they keep their rows should the load or the reading after it fail.
    for (TDataSet* ds : {FMasterSource->DataSet(), FDetailSource->DataSet()})
        if (ds && ds->Active() && !ds->AllFetched()) {
            const TBookmark mark = ds->Bookmark();
            ds->Last();
            if (ds->BookmarkValid(mark))
                ds->GotoBookmark(mark);
        }
    FUi.KvStatus->StartProcess();
    FUi.KvStatus->TuneStatus(this);
    struct TFinish {
        TfrmSpyDrillDown* Form;
        ~TFinish()
        {
            Application()->ProcessMessages();
            Form->FUi.KvStatus->FinishProcess();
        }
    };
    {
        TFinish finish{this};
        if (TKvSpyLogDB* db = SpyLogDB())
            FKvSpyLog->SaveToDBDirect(db, begin, end);
    }
    // A load the database refused (told by the recorder) changed nothing there: the lists stay.
    if (!FKvSpyLog->LoadRefused())
        Refresh();
}

void TfrmSpyDrillDown::KvStatusStop()
{
    if (YesNo(QStringLiteral("Прервать загрузку?"))) {
        FKvSpyLog->SetInterruptLoad(true);
        TLongOperation::RequestStop(this);
        FUi.KvStatus->FinishProcess();
    }
}

void TfrmSpyDrillDown::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    KvCentreOnScreen(this);
}

void TfrmSpyDrillDown::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
