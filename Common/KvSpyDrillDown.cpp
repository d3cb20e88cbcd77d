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

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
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
    QPalette p = grid->palette();
    p.setColor(QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(p);
    return grid;
}

const QString NoSort = QStringLiteral("Без сортировки.");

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

    MasterSource = new TDataSource(this);
    DetailSource = new TDataSource(this);
    Connection = new TADOConnection(this);
    auto query = [this](const QString& name, const QString& sql) {
        auto* q = new TADOQuery(this);
        q->SetName(name);
        q->SetConnection(Connection);
        q->SetSQL(sql);
        return q;
    };
    qriMaster = query(QStringLiteral("qriMaster"), MasterSql());
    qriDetail = query(QStringLiteral("qriDetail"), DetailSql());
    qriMaster_Del = query(QStringLiteral("qriMaster_Del"), MasterDelSql());
    qriDetail_Del = query(QStringLiteral("qriDetail_Del"), DetailDelSql());

    KvSpyLog = new TKvSpyLog(this);
    KvSpyLog->SetCompressionQuality(50);
    KvSpyLog->SetForceWrite(false);
    KvSpyLog->SetKeepImage(true);
    KvSpyLog->SetAddCaption(true);
    KvSpyLog->SetMaxEventsCount(30);
    KvSpyLog->SetErrorFileName(QStringLiteral("ErrorLog.txt"));
    KvSpyLog->SetErrorShow(false);
    KvSpyLog->SetWriteLogLocal(false);
    KvSpyLog->SetLoadWindow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ButtonPanel = new TKvContainer(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->SetShowCaptions(false);
    ButtonPanel->SetShowButtonsLine(false);
    ButtonPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ToolBar = ButtonPanel->ToolBar;
    layout->addWidget(ButtonPanel);
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setHandleWidth(4);
    grdMaster = MakeGrid(FSplitter, QStringLiteral("grdMaster"));
    grdDetail = MakeGrid(FSplitter, QStringLiteral("grdDetail"));
    MasterModel = new TDBGridModel(this);
    MasterModel->SetReadOnly(true);
    DetailModel = new TDBGridModel(this);
    DetailModel->SetReadOnly(true);
    grdMaster->setModel(MasterModel);
    grdDetail->setModel(DetailModel);
    FMasterLink = new TDBGridLink(grdMaster, MasterModel);
    FDetailLink = new TDBGridLink(grdDetail, DetailModel);
    FSplitter->addWidget(grdMaster);
    FSplitter->addWidget(grdDetail);
    FSplitter->setSizes({321, 480 - 321});
    layout->addWidget(FSplitter, 1);
    KvStatus = new TKvStatusBarProgress(this);
    KvStatus->SetProgressCaptionWidth(150);
    KvStatus->SetOnStop([this](QObject*) { KvStatusStop(); });
    KvStatus->OnDisableApplication = [this](QObject*) { EnableActions(false); };
    KvStatus->OnEnableApplication = [this](QObject*) { EnableActions(true); };
    layout->addWidget(KvStatus);

    FLocateGrid = std::make_unique<THistoryLocateGrid>(grdMaster, MasterModel, MasterSource);
    LocateManager = new TLocateManager(this);
    LocateManager->SetDBGrid(FLocateGrid.get());
    LocateManager->FindColumnType = fcLast;
    FormButtons(true);
}

TfrmSpyDrillDown::~TfrmSpyDrillDown()
{
    delete FMasterLink;
    delete FDetailLink;
    MasterModel->SetDataSource(nullptr);
    DetailModel->SetDataSource(nullptr);
}

TKvSpyLogDB* TfrmSpyDrillDown::SpyLogDB() const
{
    if (FSpyLogDB)
        return FSpyLogDB;
    return gUlvoApp ? gUlvoApp->GetSpyLogDB() : nullptr;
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
    const QStringList names = KvSplitKeyText(AKeyFieldNames, QLatin1Char(';'));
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
    KvSpyLog->SetLogFilePath(db->LogFilePath());
    KvSpyLog->SetRemotePath(db->RemotePath());

    const bool access = db->LogDBType() == ldbMSAccess;
    if (access) {
        QList<QPair<QString, QVariant>> params;
        const QString condition = MakeCondition(ACodeWindow, AKeyFieldNames, AKeyFieldValues, &params);
        if (condition.isEmpty())
            return;
        qriMaster->Close();
        qriDetail->Close();
        Connection->Close();
        EnsureAccessDatabase(db);
        Connection->SetConnectionString(db->GetConnectionString(false));
        qriMaster->SetSQL(MasterSql() + condition + QStringLiteral(" ORDER BY H.CODE DESC"));
        for (const auto& p : params) {
            if (p.second.typeId() == QMetaType::Int)
                qriMaster->ParamByName(p.first).SetAsInteger(p.second.toInt());
            else
                qriMaster->ParamByName(p.first).SetAsString(p.second.toString());
        }
        qriDetail->SetDataSource(MasterSource);
        MasterSource->SetDataSet(qriMaster);
        DetailSource->SetDataSet(qriDetail);
        qriMaster->Open();
        qriDetail->Open();
    } else {
        db->Connect(false);
        MasterSource->SetDataSet(db->GetWindowAddOrEditHistory(ACodeWindow, AKeyFieldNames, AKeyFieldValues));
        DetailSource->SetDataSet(db->GetWinRecordEditValuesDataSet());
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
    KvSpyLog->SetLogFilePath(db->LogFilePath());
    KvSpyLog->SetRemotePath(db->RemotePath());

    const bool access = db->LogDBType() == ldbMSAccess;
    if (access) {
        qriMaster_Del->Close();
        qriDetail_Del->Close();
        qriMaster_Del->ParamByName(QStringLiteral("CODEWINDOW")).SetAsInteger(ACodeWindow);
        Connection->Close();
        EnsureAccessDatabase(db);
        Connection->SetConnectionString(db->GetConnectionString(false));
        qriDetail_Del->SetDataSource(MasterSource);
        MasterSource->SetDataSet(qriMaster_Del);
        DetailSource->SetDataSet(qriDetail_Del);
        qriMaster_Del->Open();
        qriDetail_Del->Open();
    } else {
        db->Connect(false);
        MasterSource->SetDataSet(db->GetWindowDeleteHistory(ACodeWindow));
        DetailSource->SetDataSet(db->GetWinRecordDeleteValuesDataSet());
    }
    PrepareColumns(false);
    FormButtons(false);
    ShowModalAndClose(!access);
}

void TfrmSpyDrillDown::FormButtons(bool AHistory)
{
    ButtonPanel->ClearButtons();
    if (AHistory)
        ButtonPanel->AddButton(QStringLiteral(" | Редактируемая запись | SHOW_PICTURE  | |"),
                               [this](QObject*) { ShowAllPictures(); });
    else
        ButtonPanel->AddButton(QStringLiteral(" | Удаленная запись | SHOW_PICTURE  | |"),
                               [this](QObject*) { ShowGridPicture(); });
    ButtonPanel->AddButtonLine();
    ButtonPanel->AddButton(QStringLiteral(" Ctrl+F       | Найти                    | GRID_FIND       |           |"),
                           [this](QObject*) { RunFind(); });
    ButtonPanel->AddButton(QStringLiteral(" F3           | Продолжить поиск         | GRID_FIND_AGAIN |           |"),
                           [this](QObject*) { RunFindAgain(); });
    // The list's sortable columns: those it shows.
    QStringList captions{NoSort, QStringLiteral("-")};
    const TDBGridColumns& columns = MasterModel->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        captions << columns.Items(i).Title().Caption();
    ButtonPanel->AddDropButton(QStringLiteral("              | Сортировка               | GRID_SORT       |           |"),
                               captions.join(QLatin1Char(';')) + QLatin1Char(';'), [this](QObject* Sender) {
                                   if (auto* a = qobject_cast<QAction*>(Sender))
                                       RunSort(a->text());
                               },
                               0);
    ButtonPanel->AddButtonLine();
    ButtonPanel->AddButton(QStringLiteral(" | Загрузка лог-файлов в базу данных | COLLECT_DATA  | |"),
                           [this](QObject*) { CollectData(); });
    ButtonPanel->AddButtonLine();
    ButtonPanel->AddButton(QStringLiteral(" F11          | Обновить                 | GRID_REFRESH    |           |"),
                           [this](QObject*) { Refresh(); });
    ButtonPanel->PrepareButtons();
    // The window is wide enough for all its commands (none hidden behind the tool bar's arrow).
    if (QToolBar* bar = ButtonPanel->ToolBar)
        resize(std::max(width(), bar->sizeHint().width() + 8), height());
    actShowPicture = ButtonPanel->Bill.Items(0)->Action;
    actFind = ButtonPanel->Bill.Items(2)->Action;
    actFindAgain = ButtonPanel->Bill.Items(3)->Action;
    actCollectData = ButtonPanel->Bill.Items(6)->Action;
    actRefresh = ButtonPanel->Bill.Items(8)->Action;
    actShowPicture->setObjectName(QStringLiteral("actShowPicture"));
    actCollectData->setObjectName(QStringLiteral("actCollectData"));
    actRefresh->setObjectName(QStringLiteral("actRefresh"));
    actFind->setObjectName(QStringLiteral("actFind"));
    actFindAgain->setObjectName(QStringLiteral("actFindAgain"));
    // The keys work anywhere in the window.
    for (QAction* a : {actFind, actFindAgain, actRefresh}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
}

void TfrmSpyDrillDown::RunFind()
{
    LocateManager->Find(false, QChar());
}

void TfrmSpyDrillDown::RunFindAgain()
{
    LocateManager->FindAgain();
}

void TfrmSpyDrillDown::RunSort(const QString& ACaption)
{
    TDataSet* master = MasterSource->DataSet();
    if (!master || !master->Active())
        return;
    QString field;
    const TDBGridColumns& columns = MasterModel->Columns();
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
    TDataSet* master = MasterSource->DataSet();
    TDBGridColumns& mc = MasterModel->Columns();
    mc.Clear();
    mc.Add(QStringLiteral("BYDATE"), QStringLiteral("Дата"), 10);
    mc.Add(QStringLiteral("BYTIME"), QStringLiteral("Время"), 10);
    const bool firebirdUser = master && master->FindField(QStringLiteral("ULVO_USER"));
    mc.Add(firebirdUser ? QStringLiteral("ULVO_USER") : QStringLiteral("USER"), QStringLiteral("Пользователь"), 25);
    mc.Add(QStringLiteral("COMPUTERNAME"), QStringLiteral("Компьютер"), 25);
    mc.Add(QStringLiteral("ACTIONNAME"), QStringLiteral("Действие"), 30);
    TDBGridColumns& dc = DetailModel->Columns();
    dc.Clear();
    dc.Add(QStringLiteral("FIELDCAPTION"), QStringLiteral("Поле"), 30);
    dc.Add(QStringLiteral("OLDVALUE"), QStringLiteral("Старое значение"), 40);
    const TKvSpyLogDB* db = SpyLogDB();
    if (AHistory || !db || db->LogDBType() != ldbMSAccess)
        dc.Add(QStringLiteral("NEWVALUE"), QStringLiteral("Новое значение"), 40);
    MasterModel->SetDataSource(MasterSource);
    DetailModel->SetDataSource(DetailSource);
    MasterModel->ColumnsChanged();
    DetailModel->ColumnsChanged();
    // Each column as wide as its title and texts; the last one takes the rest of the row.
    for (QTableView* grid : {grdMaster, grdDetail}) {
        grid->resizeColumnsToContents();
        grid->horizontalHeader()->setStretchLastSection(true);
    }
}

void TfrmSpyDrillDown::ShowModalAndClose(bool AFirebirdLike)
{
    Dialogs().ExecModal(this);
    if (AFirebirdLike) {
        if (DetailSource->DataSet())
            DetailSource->DataSet()->Close();
        if (MasterSource->DataSet())
            MasterSource->DataSet()->Close();
        if (TKvSpyLogDB* db = SpyLogDB())
            db->Disconnect();
    }
}

void TfrmSpyDrillDown::EnableActions(bool AEnabled)
{
    for (QAction* a : ButtonPanel->ActionList)
        a->setEnabled(AEnabled);
}

void TfrmSpyDrillDown::ShowAllPictures()
{
    TDataSet* master = MasterSource->DataSet();
    if (!master || !master->Active() || master->IsEmpty())
        return;
    QStringList files;
    for (const char* name : {"PICFILENAME", "PIC_EDITBEGIN", "PIC_EDITEND"}) {
        TField* f = master->FindField(QString::fromLatin1(name));
        if (f && !f->IsNull() && FileExists(f->AsString()))
            files << f->AsString();
    }
    if (files.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + master->FieldByName(QStringLiteral("PICFILENAME"))->AsString());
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
    TDataSet* master = MasterSource->DataSet();
    if (!master || !master->Active() || master->IsEmpty())
        return;
    const QString path = master->FieldByName(AFieldName)->AsString();
    if (!FileExists(path)) {
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + path);
        return;
    }
    std::unique_ptr<TfrmSpyPreview> viewer(new TfrmSpyPreview(this));
    auto* panel = new TKvSpyScreenImage(viewer.get());
    panel->LoadPicture(path);
    panel->OnImageDblClick = nullptr;
    panel->ImageLavel()->setText(path);
    viewer->SetScreenImage(panel);
    viewer->Execute();
}

void TfrmSpyDrillDown::Refresh()
{
    TDataSet* master = MasterSource->DataSet();
    TDataSet* detail = DetailSource->DataSet();
    if (!master)
        return;
    if (detail)
        detail->Close();
    master->Close();
    master->Open();
    if (detail)
        detail->Open();
    MasterModel->ColumnsChanged();
    DetailModel->ColumnsChanged();
    for (QTableView* grid : {grdMaster, grdDetail}) {
        grid->resizeColumnsToContents();
        grid->horizontalHeader()->setStretchLastSection(true);
    }
}

void TfrmSpyDrillDown::CollectData()
{
    TfrmShadowLoad dialog(this);
    if (Dialogs().ExecModal(&dialog) != mrOk) {
        KvStatus->FinishProcess();
        return;
    }
    TDateTime begin = 0;
    TDateTime end = 0;
    if (!dialog.AllFiles()) {
        begin = dialog.DateBegin();
        end = dialog.DateEnd();
    }
    KvSpyLog->OnEventLoadFile = KvStatus->ProgressEvent();
    // The lists let go of the database while it is written.
    if (DetailSource->DataSet())
        DetailSource->DataSet()->Close();
    if (MasterSource->DataSet())
        MasterSource->DataSet()->Close();
    KvStatus->StartProcess();
    KvStatus->TuneStatus(this);
    struct TFinish {
        TfrmSpyDrillDown* Form;
        ~TFinish()
        {
            Application()->ProcessMessages();
            Form->KvStatus->FinishProcess();
        }
    };
    {
        TFinish finish{this};
        if (TKvSpyLogDB* db = SpyLogDB())
            KvSpyLog->SaveToDBDirect(db, begin, end);
    }
    Refresh();
}

void TfrmSpyDrillDown::KvStatusStop()
{
    if (Dialogs().YesNo(QStringLiteral("Прервать загрузку?"))) {
        KvSpyLog->SetInterruptLoad(true);
        TLongOperation::RequestStop(this);
        KvStatus->FinishProcess();
    }
}

void TfrmSpyDrillDown::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
