#include "Platform/KvDBPlanGrid.h"
#include "cube/CubeCommon.h"

#include "Platform/KvBrainLocateManager.h"
#include "Platform/KvWindow.h"
#include "data/KvExtraLink.h"
#include "foundation/KvConst.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "framework/core/Application.h"
#include "framework/core/Logging.h"
#include "framework/core/Published.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/sql/TransactionGuard.h"
#include "framework/text/FormatSettings.h"
#include "reports/KvRTFExport.h"

#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

KV_PUBLISH(TKvDBPlanGrid, RunFind);
KV_PUBLISH(TKvDBPlanGrid, RunFindAgain);
KV_PUBLISH(TKvDBPlanGrid, RunSaveData);
KV_PUBLISH(TKvDBPlanGrid, RunWeekEnd);
KV_PUBLISH(TKvDBPlanGrid, RunWorkDay);
KV_PUBLISH(TKvDBPlanGrid, RunRepair);
KV_PUBLISH(TKvDBPlanGrid, RunWeekEndLine);
KV_PUBLISH(TKvDBPlanGrid, RunWorkDayLine);
KV_PUBLISH(TKvDBPlanGrid, RunRepairLine);
KV_PUBLISH(TKvDBPlanGrid, RunWeekEndAuto);
KV_PUBLISH(TKvDBPlanGrid, RunMoveLeft);
KV_PUBLISH(TKvDBPlanGrid, RunMoveRight);
KV_PUBLISH(TKvDBPlanGrid, RunMoveUp);
KV_PUBLISH(TKvDBPlanGrid, RunMoveDown);
KV_PUBLISH(TKvDBPlanGrid, RunMoveHalf);
KV_PUBLISH(TKvDBPlanGrid, RunExport);
KV_PUBLISH(TKvDBPlanGrid, RunRefresh);
static const bool kvPublishedPlanEdit [[maybe_unused]] =
    KvPublish<TKvDBPlanGrid>(QStringLiteral("EditComponent"), &TKvDBPlanGrid::EditComponentPublished);

double KvBrainRound(int APrecision, double AValue)
{
    if (APrecision < 0)
        return AValue;
    double v = AValue;
    for (int i = 0; i < APrecision; ++i)
        v *= 10;
    v = std::nearbyint(v); // the default rounding mode sends halves to the even neighbour
    for (int i = 0; i < APrecision; ++i)
        v /= 10;
    return v;
}

TKvDBPlanGrid::TKvDBPlanGrid(QWidget* AOwner) : TKvContainer(AOwner)
{
    SetShowButtonsLine(false);
    FBrainTree = new TKvBrainTree(this);
    FBrainGrid = new TKvBrainGrid(this);
    // The grid takes all the room under the tool bar, as the cube's grid does.
    CubeClientLayout(this)->addWidget(FBrainGrid, 1);
    FBrainGrid->Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FBrainGrid->Grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(FBrainGrid->Grid()->viewport()->mapToGlobal(p)); });
    FLocateManager = new TKvBrainLocateManager(this);
    FLocateManager->SetBrainGrid(FBrainGrid);
    // A cell the user typed (or a command changed) outside a load is unsaved work.
    connect(FBrainGrid->Grid()->model(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!FLoading)
            FPlanChanged = true;
    });
    const TDateTime today = Date();
    int y = 0, m = 0, d = 0;
    DecodeDate(today, y, m, d);
    DateFrom = today;
    DateTo = today + DaysInMonth(y, m);
}

TKvDBPlanGrid::~TKvDBPlanGrid() = default;

TDataSource* TKvDBPlanGrid::DataSource() const
{
    return FBrainTree->DataSource();
}

void TKvDBPlanGrid::SetDataSource(TDataSource* AValue)
{
    FBrainTree->SetDataSource(AValue);
}

void TKvDBPlanGrid::SetSpecialDataSet(TClientDataSet* AValue)
{
    FSpecialDataSet = AValue;
    FBrainTree->RTFExport()->SetOuterData(AValue);
}

void TKvDBPlanGrid::SetConfigPath(const QString& AValue)
{
    FConfigPath = AValue;
    QString path;
    if (!AValue.isEmpty())
        path = AValue + (AValue.endsWith(QLatin1Char('\\')) || AValue.endsWith(QLatin1Char('/'))
                             ? QStringLiteral("reports")
                             : QStringLiteral("\\reports"));
    FBrainTree->RTFExport()->SetGlobalPath(path);
}

void TKvDBPlanGrid::FormButtons()
{
    auto bind = [this](void (TKvDBPlanGrid::*m)(QObject*)) {
        QPointer<TKvDBPlanGrid> self(this);
        return TNotifyEvent([self, m](QObject* s) {
            if (self)
                (self.data()->*m)(s);
        });
    };
    AddButton(QStringLiteral(" Ctrl+F     | Найти                   | GRID_FIND         |  |"), bind(&TKvDBPlanGrid::RunFind));
    AddButton(QStringLiteral(" F3         | Продолжить поиск        | GRID_FIND_AGAIN   |  |"), bind(&TKvDBPlanGrid::RunFindAgain));
    AddButton(QStringLiteral(" Ctrl+S     | Сохранить               | PLAN_SAVE         |  |"), bind(&TKvDBPlanGrid::RunSaveData));
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+F2    | Выходной                | PLAN_WEEKEND      |  |"), bind(&TKvDBPlanGrid::RunWeekEnd));
    AddButton(QStringLiteral(" Ctrl+F3    | Рабочий день            | PLAN_WORKDAY      |  |"), bind(&TKvDBPlanGrid::RunWorkDay));
    AddButton(QStringLiteral(" Ctrl+F4    | Ремонт                  | PLAN_REPAIR       |  |"), bind(&TKvDBPlanGrid::RunRepair));
    AddButtonLine();
    AddButton(QStringLiteral(" Shift+F2   | Выходные строка         | PLAN_WEEKEND_LINE |  |"), bind(&TKvDBPlanGrid::RunWeekEndLine));
    AddButton(QStringLiteral(" Shift+F3   | Рабочие дни строка      | PLAN_WORKDAY_LINE |  |"), bind(&TKvDBPlanGrid::RunWorkDayLine));
    AddButton(QStringLiteral(" Shift+F4   | Ремонты строка          | PLAN_REPAIR_LINE  |  |"), bind(&TKvDBPlanGrid::RunRepairLine));
    AddButtonLine();
    AddButton(QStringLiteral(" Shift+F5   | Проставить все выходные | PLAN_WEEKEND_ALL  |  |"), bind(&TKvDBPlanGrid::RunWeekEndAuto));
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+Left  | Перенос влево           | PLAN_MOVE_LEFT    |  |"), bind(&TKvDBPlanGrid::RunMoveLeft));
    AddButton(QStringLiteral(" Ctrl+Right | Перенос вправо          | PLAN_MOVE_RIGHT   |  |"), bind(&TKvDBPlanGrid::RunMoveRight));
    AddButton(QStringLiteral(" Ctrl+Up    | Перенос вверх           | PLAN_MOVE_UP      |  |"), bind(&TKvDBPlanGrid::RunMoveUp));
    AddButton(QStringLiteral(" Ctrl+Down  | Перенос внез            | PLAN_MOVE_DOWN    |  |"), bind(&TKvDBPlanGrid::RunMoveDown));
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+D     | Перенос половину        | PLAN_MOVE_HALF    |  |"), bind(&TKvDBPlanGrid::RunMoveHalf));
    AddButtonLine();
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+E     | Экспорт                 | GRID_EXPORT       |  |"), bind(&TKvDBPlanGrid::RunExport));
    AddButton(QStringLiteral(" F11        | Обновить                | GRID_REFRESH      |  |"), bind(&TKvDBPlanGrid::RunRefresh));
}

void TKvDBPlanGrid::Prepare()
{
    TKvContainer::Prepare();
    if (FBrainTree->Dimensions().Count() == 0)
        return;
    FBrainTree->OnTreeBuild = OnProcess;
    FBrainGrid->OnGridRead = OnProcess;
    FBrainGrid->OnGridWrite = OnProcess;
    PlaningPrepare();
    LoadData();
}

void TKvDBPlanGrid::PlaningPrepare()
{
    if (!FBrainGrid || !FExtraLink)
        return;
    // The period comes with the parameters the window received (its menu row's or the calling
    // window's), never from the link's own configured ones.
    FPeriodFailure = nullptr;
    const TKvExtraParameters& received = FExtraLink->OutParameters();
    try {
        for (int i = 0; i < received.Count(); ++i) {
            const TKvExtraParameter* p = received.Items(i);
            if (p->ParamType != ptInfo)
                continue;
            const QString sw = p->ParamSwitch.trimmed().toUpper();
            if (sw == QLatin1String("PLAN_BEGIN"))
                DateFrom = StrToDate(p->ParamValue);
            else if (sw == QLatin1String("PLAN_END"))
                DateTo = StrToDate(p->ParamValue);
        }
    } catch (const std::exception&) {
        FPeriodFailure = std::current_exception();
        throw;
    }
}

void TKvDBPlanGrid::StartProgress()
{
    if (OnStartProgress)
        OnStartProgress(this);
}

void TKvDBPlanGrid::EndProgress()
{
    if (OnEndProgress)
        OnEndProgress(this);
}

void TKvDBPlanGrid::LoadData()
{
    StartProgress();
    FLoading = true;
    const auto loaded = qScopeGuard([this] {
        FLoading = false;
        FPlanChanged = false; // what the grid shows now is the stored plan
    });
    try {
        FBrainTree->LoadData();
        if (FBrainTree->Dimensions().Count() >= 3)
            FBrainTree->Dimensions().Refer(2)->FillDays(DateFrom, DateTo, QStringLiteral("dd.mm.yyyy"));
        FBrainGrid->SetBrainTree(FBrainTree);
        FBrainGrid->Prepare();
    } catch (...) {
        EndProgress();
        throw;
    }
    EndProgress();
}

void TKvDBPlanGrid::ReReadRecords()
{
    TDataSet* ds = FBrainTree->DataSet();
    if (ds && ds->Active())
        ds->Refresh();
}

void TKvDBPlanGrid::Refresh()
{
    // The period stays the one read at the preparation: one that was no date is told again.
    if (FPeriodFailure)
        std::rethrow_exception(FPeriodFailure);
    ReReadRecords();
    LoadData();
}

bool TKvDBPlanGrid::EditComponent()
{
    const bool ok = FBrainTree->EditComponent();
    if (ok)
        SetModified(true);
    return ok;
}

void TKvDBPlanGrid::EndCellEdit()
{
    // A quantity typed into a cell counts once a command runs, as if Enter had ended the edit.
    KvCommitCellEditor(FBrainGrid->Grid());
}

void TKvDBPlanGrid::RunSaveData(QObject*)
{
    SaveData();
}

bool TKvDBPlanGrid::SaveData()
{
    EndCellEdit();
    if (FPeriodFailure) {
        // No period was read: nothing is written into one nobody configured.
        try {
            std::rethrow_exception(FPeriodFailure);
        } catch (const std::exception& e) {
            Application()->HandleException(e, this);
        }
        return false;
    }
    StartProgress();
    struct TEnd {
        TKvDBPlanGrid* G;
        ~TEnd() { G->EndProgress(); }
    } end{this};
    if (!FBrainGrid->ScanCellsCheck()) {
        Dialogs().ShowMessage(QStringLiteral("Ошибка в данных.Сохраненте остановлено."));
        return false;
    }
    auto* table = qobject_cast<TTable*>(FBrainTree->DataSet());
    TDatabase* db = table ? table->Database() : nullptr;
    if (!db) {
        FBrainGrid->ScanCellsWrite(); // refuses with its message
        return false;
    }
    try {
        // The cells are written in one transaction; on an error the record being written is
        // cancelled first, then the guard rolls the transaction back, then the error shows.
        TTransactionGuard transaction(*db);
        try {
            FBrainGrid->ScanCellsWrite();
        } catch (...) {
            try {
                if (table->State() == dsInsert || table->State() == dsEdit)
                    table->Cancel();
            } catch (const std::exception& e) {
                // The write's own error is shown; one from the clean-up would hide it.
                qCWarning(lcKvRuntime, "Cancelling the plan's record failed: %s", e.what());
            }
            throw;
        }
        transaction.Commit();
    } catch (const std::exception& e) {
        // The records posted before the error are gone with the transaction: the data set reads
        // the table again. What stopped the save (a store another program holds) most often stops
        // this read too; the user is told of the save's failure once, the read's is logged.
        try {
            ReReadRecords();
        } catch (const std::exception& again) {
            qCWarning(lcKvRuntime, "Reading the plan again after a failed save failed: %s", again.what());
        }
        Application()->HandleException(e, this);
        return false;
    }
    // The old plan went by a statement on the table, not through the data set: the data set reads
    // the table again, or a refresh would bring the removed records back and a second save would
    // write them twice. The grid keeps what the user sees.
    FPlanChanged = false;
    ReReadAfterSave();
    return true;
}

void TKvDBPlanGrid::ReReadAfterSave()
{
    try {
        ReReadRecords();
    } catch (const std::exception& e) {
        Application()->HandleException(e, this);
    }
}

void TKvDBPlanGrid::RunFind(QObject*) { FLocateManager->Find(false, QChar()); }
void TKvDBPlanGrid::RunFindAgain(QObject*) { FLocateManager->FindAgain(); }

void TKvDBPlanGrid::RunWeekEnd(QObject*) { EndCellEdit(); FBrainGrid->PointDay(QStringLiteral("WEEKEND")); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunWorkDay(QObject*) { EndCellEdit(); FBrainGrid->PointDay(QStringLiteral("WORKDAY")); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunRepair(QObject*) { EndCellEdit(); FBrainGrid->PointDay(QStringLiteral("REPAIR")); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunWeekEndLine(QObject*) { EndCellEdit(); FBrainGrid->PointAllDays(QStringLiteral("WEEKEND")); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunWorkDayLine(QObject*) { EndCellEdit(); FBrainGrid->PointAllDays(QStringLiteral("WORKDAY")); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunRepairLine(QObject*) { EndCellEdit(); FBrainGrid->PointAllDays(QStringLiteral("REPAIR")); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunWeekEndAuto(QObject*) { EndCellEdit(); FBrainGrid->PointWeekEndAuto(); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunMoveLeft(QObject*) { EndCellEdit(); FBrainGrid->MoveCell(diLeft); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunMoveRight(QObject*) { EndCellEdit(); FBrainGrid->MoveCell(diRight); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunMoveUp(QObject*) { EndCellEdit(); FBrainGrid->MoveCell(diUp); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunMoveDown(QObject*) { EndCellEdit(); FBrainGrid->MoveCell(diDown); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunMoveHalf(QObject*) { EndCellEdit(); FBrainGrid->MoveHalfCell(diDown); SetModified(true); FPlanChanged = true; }
void TKvDBPlanGrid::RunRefresh(QObject*)
{
    // A refresh reads the stored plan over the typed one: the user is asked first.
    if (!AskSavePlan())
        return;
    Refresh();
}

QString TKvDBPlanGrid::OwnerCaption() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<TKvWindow*>(w))
            return window->Caption();
    return Application()->Title();
}

bool TKvDBPlanGrid::AskSavePlan()
{
    EndCellEdit();
    if (!FPlanChanged)
        return true;
    const TModalResult answer = Dialogs().MessageBox(OwnerCaption(), QStringLiteral("Сохранить изменения?"),
                                                     mbYes | mbNo | mbCancel, mtConfirmation);
    if (answer == mrYes)
        return SaveData(); // a save that failed keeps the typed plan where it is
    if (answer == mrNo) {
        FPlanChanged = false;
        return true;
    }
    return false;
}

void TKvDBPlanGrid::BuildExport()
{
    TKvRTFExport* rtf = FBrainTree->RTFExport();
    TKvBrainStringGrid* grid = FBrainGrid->Grid();
    const int R = grid->RowCount();
    const int C = grid->ColCount();
    const int precision = FBrainTree->SumPrecision;
    rtf->ClearBody();
    rtf->SetAlignCurrent(raCenter);
    rtf->FontCurrent().Size = 7;
    const TFontStyles plain = rtf->FontCurrent().Style;
    TFontStyles bold = plain;
    bold |= fsBold;
    auto number = [](const QString& text) { return StrToFloatDef(text.trimmed(), 0); };

    rtf->BeginTable(C + 1, R + 2, false, raCenter);
    for (int r = 0; r < R; ++r) {
        for (int c = 0; c < C; ++c) {
            TColor color = -1;
            if (c >= 1 && r >= 1) {
                const TKvBrainGridCell* cell = FBrainGrid->GridCell(c, r);
                if (cell && cell->DayType == QLatin1String("WEEKEND"))
                    color = 65535;
                else if (cell && cell->DayType == QLatin1String("REPAIR"))
                    color = 8421504;
            }
            rtf->DefineCell(c, r + 1, grid->Cells(c, r), color, nullptr, {});
        }
    }
    // Row totals and the grand total.
    rtf->FontCurrent().Style = bold;
    double grand = 0;
    for (int r = 1; r < R; ++r) {
        double sum = 0;
        for (int c = 1; c < C; ++c)
            sum += number(grid->Cells(c, r));
        grand += sum;
        rtf->DefineCell(C, r + 1, FloatToStr(KvBrainRound(precision, sum)), -1, nullptr, {});
    }
    rtf->DefineCell(C, R + 1, FloatToStr(KvBrainRound(precision, grand)), -1, nullptr, {});
    const QString total = QStringLiteral("Итого");
    rtf->DefineCell(C, 0, total, -1, nullptr, {});
    rtf->DefineCell(0, R + 1, total, -1, nullptr, {});
    rtf->DefineColumn(C, std::max(0, rtf->GetRTFTextLen(total, rtf->FontCurrent())));
    rtf->MergeVert(C, 0, 1);
    rtf->FontCurrent().Style = plain;
    rtf->DefineCell(0, 0, QStringLiteral("Наимен. потреб."), -1, nullptr, {});
    rtf->DefineCell(0, 1, QStringLiteral("Номенклатура"), -1, nullptr, {});
    rtf->DefineColumn(0, std::max(0, rtf->GetRTFTextLen(grid->Cells(0, 1), rtf->FontCurrent())));
    // Column totals, widths and the group captions over runs of equal groups.
    int runStart = 1;
    QString runCaption;
    auto closeRun = [&](int ALast) {
        if (ALast > runStart)
            rtf->MergeHorz(0, runStart, ALast);
    };
    for (int c = 1; c < C; ++c) {
        double sum = 0;
        for (int r = 1; r < R; ++r)
            sum += number(grid->Cells(c, r));
        rtf->FontCurrent().Style = bold;
        rtf->DefineCell(c, R + 1, FloatToStr(KvBrainRound(precision, sum)), -1, nullptr, {});
        rtf->FontCurrent().Style = plain;
        rtf->DefineColumn(c, std::max(0, rtf->GetRTFTextLen(grid->Cells(c, 0), rtf->FontCurrent())));
        const TKvBrainTreeCell* itemNode = FBrainGrid->ColumnItem(c);
        const QString caption = itemNode && itemNode->Parent ? itemNode->Parent->Caption : QString();
        if (c == 1 || caption != runCaption) {
            if (c > 1)
                closeRun(c - 1);
            runStart = c;
            runCaption = caption;
            rtf->DefineCell(c, 0, caption, -1, nullptr, {});
        }
    }
    if (C > 1)
        closeRun(C - 1);
    rtf->EndTable();
}

void TKvDBPlanGrid::RunExport(QObject*)
{
    EndCellEdit();
    BuildExport();
    FBrainTree->RTFExport()->SaveRTFToFile(true, true);
}
