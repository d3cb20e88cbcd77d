#pragma once
// The component of a planning window: a command container holding the planning grid, its tree and
// the search over the item columns. It fixes the planning period from the link, loads the plan,
// offers the editing commands, saves in one transaction and exports the plan with totals as RTF.
#include "Platform/KvBrainGrid.h"
#include "foundation/controls/KvContainer.h"

#include <QPointer>

#include <exception>

#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "data/KvExtraLink.h"
class TKvBrainLocateManager;

// Rounds to APrecision decimals, halves to the even neighbour; a negative precision keeps AValue.
double KvBrainRound(int APrecision, double AValue);

class TKvDBPlanGrid : public TKvContainer {
    Q_OBJECT
public:
    explicit TKvDBPlanGrid(QWidget* AOwner = nullptr);
    ~TKvDBPlanGrid() override;

    TKvBrainGrid* BrainGrid() const { return FBrainGrid; }
    TKvBrainTree* BrainTree() const { return FBrainTree; }
    TKvBrainLocateManager* LocateManager() const { return FLocateManager; }

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* AValue);
    double DateFrom = 0;
    double DateTo = 0;
    TKvExtraLink* ExtraLink() const { return FExtraLink; }
    void SetExtraLink(TKvExtraLink* AValue) { FExtraLink = AValue; }
    TClientDataSet* SpecialDataSet() const { return FSpecialDataSet; }
    void SetSpecialDataSet(TClientDataSet* AValue);
    QString ConfigPath() const { return FConfigPath; }
    void SetConfigPath(const QString& AValue);

    TNotifyEvent OnStartProgress;
    TNotifyEvent OnEndProgress;
    TKvPlanProgressEvent OnProcess;

    void FormButtons() override;
    void Prepare() override;
    void LoadData();
    // Reads the plan's records again from the database, then loads them: the table may have been
    // changed by the save's own statements or by anyone else since the data set read it.
    void Refresh();
    bool EditComponent();
    // The period from the link's received PLAN_BEGIN and PLAN_END; a value that is no date raises
    // the conversion error, which every later refresh and save raises again until a period is
    // read: the plan of a period nobody configured is neither shown nor saved.
    void PlaningPrepare();
    // Fills the RTF writer's body with the plan table and its totals (RunExport then saves it).
    void BuildExport();

    // Commands ("Component." followed by the name).
    void RunFind(QObject* Sender);
    void RunFindAgain(QObject* Sender);
    void RunSaveData(QObject* Sender);
    void RunWeekEnd(QObject* Sender);
    void RunWorkDay(QObject* Sender);
    void RunRepair(QObject* Sender);
    void RunWeekEndLine(QObject* Sender);
    void RunWorkDayLine(QObject* Sender);
    void RunRepairLine(QObject* Sender);
    void RunWeekEndAuto(QObject* Sender);
    void RunMoveLeft(QObject* Sender);
    void RunMoveRight(QObject* Sender);
    void RunMoveUp(QObject* Sender);
    void RunMoveDown(QObject* Sender);
    void RunMoveHalf(QObject* Sender);
    void RunExport(QObject* Sender);
    void RunRefresh(QObject* Sender);

    // Saves the plan (what RunSaveData does); false when nothing was saved (refused cells, an
    // error shown).
    bool SaveData();
    // Cells typed, moved or marked since the plan was loaded or saved.
    bool PlanChanged() const { return FPlanChanged; }
    // Asks "Сохранить изменения?" about such cells, as the window's close asks about its buttons:
    // Yes saves (false when the save failed), No drops them, Cancel gives false. True at once
    // when nothing is unsaved.
    bool AskSavePlan();

    // Published forms of the no-argument operations.
    void EditComponentPublished(QObject*) { EditComponent(); }

private:
    void StartProgress();
    void EndProgress();
    // Ends the cell edit in progress, keeping the typed text.
    void EndCellEdit();
    // The data set reads its records from the database again (nothing while it is closed).
    void ReReadRecords();
    // The same after a save, an error shown rather than passed on.
    void ReReadAfterSave();
    // The caption of the window that holds the plan (the program's title without one).
    QString OwnerCaption() const;

    TKvBrainGrid* FBrainGrid = nullptr;
    TKvBrainTree* FBrainTree = nullptr;
    TKvBrainLocateManager* FLocateManager = nullptr;
    QPointer<TKvExtraLink> FExtraLink;
    QPointer<TClientDataSet> FSpecialDataSet;
    QString FConfigPath;
    bool FPlanChanged = false;
    bool FLoading = false;
    // Why the period could not be read (null: it was).
    std::exception_ptr FPeriodFailure;
};
