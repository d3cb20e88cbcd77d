// The grid window's data over a 1,000,000-row table on SQLite and on the Firebird test server:
// the window's meta source opens the configured query and the grid shows its first rows,
// measured against the time the back end itself needs to return those rows (the whole view with
// Qt's painting, and the data path alone); going to the end; a search with filtering by a column
// without an index. Counters: rows fetched and shown, the heap the fetched rows took against
// their raw size, and the rows a search found.
// The window's first page is also measured against what a Qt developer would write: a QTableView
// over a QSqlQueryModel on the same query and file, shown and painted the same way (SQLite only: Qt
// has no Firebird driver here).
// Argument 0 is SQLite, 1 Firebird (skipped when no Firebird test server is reachable).
#include "BenchRatio.h"
#include "FbTestDatabase.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvWindowMetaSource.h"
#include "SqliteBigTable.h"

#include "framework/db/bde/Database.h"
#include "framework/db/firebird/FbConnection.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kGridWidth = 800, kGridHeight = 600;
const char* const kSql = "SELECT ID, NAME, AMOUNT, D, NOTE FROM T WHERE 1 = 1 ORDER BY ID";

// One back end with the big table, its BDE database (named after the back end) and a direct
// read of the first rows.
class TBigBackend {
public:
    virtual ~TBigBackend() = default;
    TDatabase Db;
    QString Name() const { return Db.DatabaseName(); }
    // Prepares, opens and reads ARows rows without the framework.
    virtual int64_t DirectFirstRows(int ARows) = 0;
};

class TSqliteBig : public TBigBackend {
public:
    TSqliteBig()
    {
        FFile = FDir.filePath(QStringLiteral("bench.sqlite"));
        MakeSqliteBigTable(FFile, kRows);
        Db.SetDatabaseName(QStringLiteral("BIG_SQLITE"));
        Db.SetDriverName(QStringLiteral("STANDARD"));
        Db.Params().Add(QStringLiteral("PATH=") + FFile);
        Db.Open();
        sqlite3_open(FFile.toUtf8().constData(), &FRaw);
    }
    ~TSqliteBig() override { sqlite3_close(FRaw); }
    QString File() const { return FFile; }
    int64_t DirectFirstRows(int ARows) override
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(FRaw, kSql, -1, &st, nullptr);
        int64_t sum = 0;
        for (int n = 0; n < ARows && sqlite3_step(st) == SQLITE_ROW; ++n)
            sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1) + int64_t(sqlite3_column_double(st, 2))
                   + sqlite3_column_bytes(st, 3) + sqlite3_column_bytes(st, 4);
        sqlite3_finalize(st);
        return sum;
    }

private:
    QTemporaryDir FDir;
    QString FFile;
    sqlite3* FRaw = nullptr;
};

class TFirebirdBig : public TBigBackend {
public:
    TFirebirdBig()
    {
        FFb.Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                                "AMOUNT DOUBLE PRECISION, D DATE, NOTE VARCHAR(100))"));
        FFb.Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO T VALUES (:I, 'Строка номер ' || :I, :I * 1.25, "
                                "DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'), 'примечание'); I = I + 1; END END")
                     .arg(kRows));
        const TFbConnectParams p = FFb.Params();
        Db.SetDatabaseName(QStringLiteral("BIG_FIREBIRD"));
        Db.SetDriverName(QStringLiteral("INTRBASE"));
        Db.Params().Add(QStringLiteral("SERVER NAME=") + FFb.DatabaseName());
        Db.Params().Add(QStringLiteral("USER NAME=") + p.User);
        Db.Params().Add(QStringLiteral("PASSWORD=") + p.Password);
        Db.Params().Add(QStringLiteral("lc_ctype=") + p.Charset);
        Db.Open();
        FRaw = FFb.Connect();
    }
    ~TFirebirdBig() override
    {
        FRaw.reset();
        Db.Close(); // before the database is dropped
    }
    int64_t DirectFirstRows(int ARows) override
    {
        auto t = FRaw->CreateTransaction({QStringLiteral("read"), QStringLiteral("read_committed"),
                                          QStringLiteral("rec_version")});
        t->Start();
        int64_t sum = 0;
        {
            auto st = FRaw->CreateStatement(t.get());
            st->Prepare(QString::fromLatin1(kSql));
            auto cursor = st->Open({});
            QVariantList row;
            for (int n = 0; n < ARows && cursor->Fetch(row); ++n)
                sum += row.value(0).toLongLong() + row.value(1).toString().size() + row.value(4).toString().size();
        }
        t->Commit();
        return sum;
    }

private:
    TFbTestDatabase FFb;
    std::unique_ptr<TFbConnection> FRaw;
};

// The back ends, made once (and dropped before the program ends); Firebird is null without a
// server.
std::unique_ptr<TBigBackend> sqlite;
std::unique_ptr<TBigBackend> firebird;
bool firebirdTried = false;

TBigBackend* Backend(int AKind)
{
    if (AKind == 0) {
        if (!sqlite)
            sqlite = std::make_unique<TSqliteBig>();
        return sqlite.get();
    }
    if (!firebirdTried) {
        firebirdTried = true;
        if (TFbTestDatabase::ServerAvailable())
            firebird = std::make_unique<TFirebirdBig>();
    }
    return firebird.get();
}

// Resident memory of the process in bytes.
double Rss()
{
    FILE* f = fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return double(resident) * 4096.0;
}

// A grid window's data part: the meta source over the big table, configured as a window's is
// (captions, widths, a key, a money column with a sum), and the grid showing it.
struct TGridWindowBench {
    TKvWindowMetaSource Source;
    TKvDBGrid Grid;
    explicit TGridWindowBench(TBigBackend* ABackend)
    {
        Source.MetaData()->DataTechnology = dtBDE;
        Source.MetaData()->DataType = dtQuery;
        Source.MetaData()->DataBaseName = ABackend->Name();
        Source.SQL().SetText(QString::fromLatin1(kSql));
        Source.MetaFields().AddMetaField(QStringLiteral("ID"), QStringLiteral("Номер"), QStringLiteral("KEY;"),
                                         QString(), QStringLiteral("8"));
        Source.MetaFields().AddMetaField(QStringLiteral("NAME"), QStringLiteral("Название"), QString(), QString(),
                                         QStringLiteral("25"));
        Source.MetaFields().AddMetaField(QStringLiteral("AMOUNT"), QStringLiteral("Сумма"),
                                         QStringLiteral("CURRENCY;CUBE_SUM;"), QString(), QStringLiteral("12"));
        Source.MetaFields().AddMetaField(QStringLiteral("D"), QStringLiteral("Дата"), QString(), QString(),
                                         QStringLiteral("10"));
        Source.MetaFields().AddMetaField(QStringLiteral("NOTE"), QStringLiteral("Примечание"), QString(), QString(),
                                         QStringLiteral("20"));
        Grid.resize(kGridWidth, kGridHeight);
        Grid.SetDataSource(&Source);
        Grid.FormButtons();
        Grid.show();
    }
    // Opens the data; the grid's commands are built once, as a window does.
    void Open()
    {
        Source.Prepare(QString());
        if (!FPrepared)
            Grid.Prepare();
        FPrepared = true;
    }
    bool FPrepared = false;
    TDataSet* Data() const { return Source.DataSet(); }
    // The rows the grid shows at once (its viewport's height in rows).
    int VisibleRows() const
    {
        const QTableView* v = Grid.DBGrid;
        return qMax(1, v->viewport()->height() / qMax(1, v->verticalHeader()->defaultSectionSize()));
    }
    // The text of every cell of the first ARows rows, as the view asks the model for it.
    int64_t CellsText(int ARows)
    {
        int64_t sum = 0;
        QAbstractItemModel* m = Grid.DBGrid->model();
        for (int r = 0; r < qMin(m->rowCount(), ARows); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                sum += m->data(m->index(r, c)).toString().size();
        return sum;
    }
};

bool Have(benchmark::State& state, TBigBackend* b)
{
    if (!b)
        state.SkipWithError("no Firebird test server");
    return b != nullptr;
}

// The rows a window's grid shows at once: the back end reads as many in its own figure.
int ShownRows()
{
    static int rows = 0;
    if (rows == 0) {
        TKvDBGrid grid;
        grid.resize(kGridWidth, kGridHeight);
        grid.FormButtons();
        grid.show();
        QCoreApplication::processEvents();
        rows = qMax(1, grid.DBGrid->viewport()->height() / qMax(1, grid.DBGrid->verticalHeader()->defaultSectionSize()));
    }
    return rows;
}

// Heap bytes in use (the allocator's own count, so memory freed by earlier cases and reused
// does not hide what the rows take).
double HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// The back end alone: prepare, open and read the rows a grid shows.
void BM_BackendFirstRows(benchmark::State& state)
{
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    const int rows = ShownRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(b->DirectFirstRows(rows));
    state.counters["rows"] = rows;
}

// The whole first view of a window: the meta source reopens, the grid follows and Qt paints the
// offscreen grid; then the text of the shown cells is read.
void BM_GridWindowFirstRows(benchmark::State& state)
{
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    TGridWindowBench w(b);
    const int rows = ShownRows();
    for (auto _ : state) {
        w.Open();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.CellsText(rows));
    }
    state.counters["fetched"] = w.Data() ? w.Data()->RecordCount() : 0;
    state.counters["shown"] = rows;
}

// The data path of the same view, on like terms with the back end's figure: the meta source
// reopens (the grid's model and view follow it) and the model gives the text of the shown cells,
// without Qt's painting (the window is painted between the timed runs, as on a screen).
void BM_GridWindowDataPath(benchmark::State& state)
{
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    TGridWindowBench w(b);
    const int rows = ShownRows();
    for (auto _ : state) {
        w.Open();
        benchmark::DoNotOptimize(w.CellsText(rows));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["fetched"] = w.Data() ? w.Data()->RecordCount() : 0;
    state.counters["shown"] = rows;
}

// Qt's painting of the same first view alone, its rows already read: the table with its headers
// repainted, no reopen. The window's first view costs this plus the data path.
void BM_GridWindowPaint(benchmark::State& state)
{
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    TGridWindowBench w(b);
    w.Open();
    QCoreApplication::processEvents();
    for (auto _ : state)
        w.Grid.DBGrid->repaint();
    state.counters["shown"] = ShownRows();
}

// Going to the last of the million rows. Counters: rows fetched, and the heap the fetched rows
// took (growth from the open to the end) per byte of their raw size, the values as UTF-8 text
// (sampled every 1000th row); rss_per_raw_byte is the same growth in resident memory.
void BM_GridWindowToEnd(benchmark::State& state)
{
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    const int rows = ShownRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<TGridWindowBench>(b);
        w->Open();
        QCoreApplication::processEvents();
        const double heapBefore = HeapInUse();
        const double rssBefore = Rss();
        state.ResumeTiming();
        w->Grid.RunEnd(nullptr);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w->CellsText(rows));
        state.PauseTiming();
        const double heap = HeapInUse() - heapBefore;
        const double rss = Rss() - rssBefore;
        TDataSet* ds = w->Data();
        state.counters["rows"] = ds->RecordCount();
        int64_t raw = 0;
        for (int r = 0; r < ds->RecordCount(); r += 1000)
            for (int c = 0; c < ds->FieldCount(); ++c)
                raw += ds->RecordValue(r, ds->Fields(c)).toString().toUtf8().size() * 1000;
        state.counters["heap_per_raw_byte"] = raw > 0 ? heap / double(raw) : 0;
        state.counters["rss_per_raw_byte"] = raw > 0 ? rss / double(raw) : 0;
        w.reset();
        state.ResumeTiming();
    }
}

// A search with filtering by NAME (no index): the query reopens with the condition and the only
// matching row is read to the end.
void BM_GridWindowSearchNonIndexed(benchmark::State& state)
{
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    TGridWindowBench w(b);
    w.Open();
    const int rows = ShownRows();
    int found = 0;
    for (auto _ : state) {
        w.Grid.InsertLikeSQL(QStringLiteral("NAME"), QStringLiteral("NAME"), 1, 2, QStringLiteral("номер 999999"));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.CellsText(rows));
        w.Data()->Last();
        found = w.Data()->RecordCount();
        state.PauseTiming();
        w.Grid.InsertLikeSQL(QStringLiteral("NAME"), QStringLiteral("NAME"), 1, 2, QString());
        state.ResumeTiming();
    }
    state.counters["found"] = found;
}

// The window's first page (open, rows shown and painted, their texts read) against a QTableView
// over a QSqlQueryModel of the same query, sized, shown and read the same way.
void BM_GridWindowFirstPageAgainstQtView(benchmark::State& state)
{
    auto* b = static_cast<TSqliteBig*>(Backend(0));
    TGridWindowBench w(b);
    const int rows = ShownRows();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qt_anchor"));
        db.setDatabaseName(b->File());
        if (!db.open()) {
            state.SkipWithError("Qt's SQLite driver does not open the file");
            return;
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("qt_anchor"));
        QSqlQueryModel model;
        QTableView view;
        view.resize(kGridWidth, kGridHeight);
        view.setModel(&model);
        view.show();
        const auto cellsText = [&] {
            int64_t sum = 0;
            for (int r = 0; r < qMin(model.rowCount(), rows); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    sum += model.data(model.index(r, c)).toString().size();
            return sum;
        };
        KvSideBySide(
            state, "QTableView over QSqlQueryModel", 1.2,
            [&] {
                w.Open();
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(w.CellsText(rows));
                return true;
            },
            [&] {
                model.setQuery(QSqlQuery(QString::fromLatin1(kSql), db));
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(cellsText());
                return true;
            });
        model.clear();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("qt_anchor"));
}

// Open, the first view, then the last of the million rows, against the back end stepping through
// every row of the same query.
void BM_GridWindowToEndAgainstBackend(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TBigBackend* b = Backend(int(state.range(0)));
    if (!Have(state, b))
        return;
    const int rows = ShownRows();
    std::unique_ptr<TGridWindowBench> w;
    KvSideBySideCost(
        state, "the back end stepping every row", 3.0,
        [&] {
            w.reset(); // the last round's rows are freed outside the timing
            w = std::make_unique<TGridWindowBench>(b);
            const auto t0 = Clock::now();
            w->Open();
            QCoreApplication::processEvents();
            w->Grid.RunEnd(nullptr);
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(w->CellsText(rows));
            return std::chrono::duration<double>(Clock::now() - t0).count();
        },
        [&] {
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(b->DirectFirstRows(kRows));
            return std::chrono::duration<double>(Clock::now() - t0).count();
        });
    w.reset();
}

} // namespace

BENCHMARK(BM_GridWindowFirstPageAgainstQtView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GridWindowToEndAgainstBackend)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackendFirstRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridWindowFirstRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridWindowDataPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridWindowPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridWindowToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridWindowSearchNonIndexed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KvRunBenchmarks(&argc, argv);
    firebird.reset();
    sqlite.reset();
    return 0;
}
