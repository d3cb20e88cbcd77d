#pragma once
// The record history window: from the log database, the events that touched one record of a
// window (or the records deleted in it) with their date, time, user, computer and action, and
// under them the field values of the selected event. Its buttons show the event's screenshots,
// load the day files into the log database and refresh the list.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>

#include <memory>

class QAction;
class QSplitter;
class QTableView;
class TADOConnection;
class TADOQuery;
class TDataSet;
class TDataSource;
class TDBGridLink;
class TDBGridModel;
class TGridCharWidths;
class TKvSpyLog;
class TKvContainer;
class TKvSpyLogDB;
class TKvStatusBarProgress;
class TLocateManager;
class THistoryLocateGrid;

class TfrmSpyDrillDown : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSpyDrillDown(QWidget* AOwner = nullptr);
    ~TfrmSpyDrillDown() override;

    // The log database (the application's when none is set).
    TKvSpyLogDB* SpyLogDB() const;
    void SetSpyLogDB(TKvSpyLogDB* ADB) { FSpyLogDB = ADB; }

    // The history of one record (key names joined by ";", values by "|"), shown modally.
    void ShowRecordUpdateHistory(int ACodeWindow, const QString& AKeyFieldNames, const QString& AKeyFieldValues);
    // The records deleted in a window, shown modally.
    void ShowDeleteHistory(int ACodeWindow);
    // The MS Access filter of the record history; the window code and the key names and values
    // go to AParams as bound parameters. Empty (with a message on a count mismatch) when there is
    // nothing to look for.
    QString MakeCondition(int ACodeWindow, const QString& AKeyFieldNames, const QString& AKeyFieldValues,
                          QList<QPair<QString, QVariant>>* AParams = nullptr);

    // Button handlers.
    void ShowAllPictures();
    void ShowGridPicture() { ShowPicture(QStringLiteral("PICFILENAME")); }
    void ShowPicture(const QString& AFieldName);
    void CollectData();
    void Refresh();
    void KvStatusStop();
    // The list's find, find again and sort ("Без сортировки." or a column's caption).
    void RunFind();
    void RunFindAgain();
    void RunSort(const QString& ACaption);

    // The listed records: the edits or the deletions, and the changed fields of the current one.
    TDataSet* MasterDataSet() const;
    TDataSet* DetailDataSet() const;
    // The log whose pictures the picture button shows.
    TKvSpyLog* SpyLog() const { return FKvSpyLog; }

    // The SQL texts of the MS Access lists before their conditions.
    static QString MasterSql();
    static QString DetailSql();
    static QString MasterDelSql();
    static QString DetailDelSql();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void ShowModalAndClose(bool AFirebirdLike);
    // The list's buttons: the picture button (AHistory: the edited record's pictures, else the
    // deleted record's), find, find again, sort, loading and refresh.
    void FormButtons(bool AHistory);
    // The field values' grid has the grid's own commands (find, find again, first and last
    // record, refresh) on a hidden tool bar: their keys act on that grid while it has the focus.
    void FormDetailButtons();
    void PrepareColumns(bool AHistory);
    void FitDetailColumns();
    void EnableActions(bool AEnabled);

    // The list's widgets and commands, as the constructor and the two operations lay them out.
    struct TUi {
        // The list's buttons (built by each of the two operations) and their tool bar.
        TKvContainer* ButtonPanel = nullptr;
        // The field values' grid's own commands.
        TKvContainer* DetailButtons = nullptr;
        QTableView* grdMaster = nullptr;
        QTableView* grdDetail = nullptr;
        TKvStatusBarProgress* KvStatus = nullptr;
        QAction* actShowPicture = nullptr;
        QAction* actFind = nullptr;
        QAction* actFindAgain = nullptr;
        QAction* actCollectData = nullptr;
        QAction* actRefresh = nullptr;
    };
    TUi FUi;

    TDataSource* FMasterSource = nullptr;
    TDataSource* FDetailSource = nullptr;
    TDBGridModel* FMasterModel = nullptr;
    TDBGridModel* FDetailModel = nullptr;
    TADOConnection* FConnection = nullptr;
    TADOQuery* FqriMaster = nullptr;
    TADOQuery* FqriDetail = nullptr;
    TADOQuery* FqriMaster_Del = nullptr;
    TADOQuery* FqriDetail_Del = nullptr;
    TKvSpyLog* FKvSpyLog = nullptr;
    TLocateManager* FLocateManager = nullptr;
    QPointer<TKvSpyLogDB> FSpyLogDB;
    TDBGridLink* FMasterLink = nullptr;
    TGridCharWidths* FMasterWidths = nullptr; // the list's widths through every load and refresh
    TDBGridLink* FDetailLink = nullptr;
    QSplitter* FSplitter = nullptr;
    std::unique_ptr<THistoryLocateGrid> FLocateGrid;
    TLocateManager* FDetailLocateManager = nullptr;
    std::unique_ptr<THistoryLocateGrid> FDetailLocateGrid;
};
