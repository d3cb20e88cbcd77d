// The data grid of the grid window over a 1,000,000-row SQLite table: first rows shown against
// the time sqlite3 itself needs for them, going to the end, and a search with filtering by a
// column without an index. Counters: rows fetched and the record memory per fetched row.
#include "Platform/KvDBGrid.h"
#include "SqliteBigTable.h"

#include "framework/db/bde/BdeDataSets.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kPage = 100;
const char* const kSql = "SELECT ID, NAME, AMOUNT, D, NOTE FROM T WHERE 1 = 1 ORDER BY ID";

QString BigFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    static const bool made = MakeSqliteBigTable(file, kRows);
    Q_UNUSED(made);
    return file;
}

void BM_Sqlite3FirstRows(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(BigFile().toUtf8().constData(), &db);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSql, -1, &st, nullptr);
        int64_t sum = 0;
        for (int n = 0; n < kPage && sqlite3_step(st) == SQLITE_ROW; ++n)
            sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 4);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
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

struct TGridBench {
    TDatabase Db;
    TQuery Query;
    TDataSource Source;
    TKvDBGrid Grid;
    TGridBench()
    {
        Db.SetDriverName(QStringLiteral("STANDARD"));
        Db.Params().Add(QStringLiteral("PATH=") + BigFile());
        Db.Open();
        Query.SetDatabase(&Db);
        Query.SetSQL(QString::fromLatin1(kSql));
        Source.SetDataSet(&Query);
        Grid.resize(800, 600);
        Grid.SetDataSource(&Source);
        Grid.FormButtons();
        Grid.Prepare();
        Grid.show();
    }
    // The rows the view paints: the model's text of every cell of the visible rows.
    int64_t Paint()
    {
        int64_t sum = 0;
        QAbstractItemModel* m = Grid.DBGrid->model();
        for (int r = 0; r < qMin(m->rowCount(), 40); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                sum += m->data(m->index(r, c)).toString().size();
        return sum;
    }
};

void BM_GridFirstRows(benchmark::State& state)
{
    TGridBench b;
    for (auto _ : state) {
        b.Query.Close();
        b.Query.Open();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(b.Paint());
    }
    state.counters["rows"] = b.Query.RecordCount();
}

void BM_GridToEnd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TGridBench b;
        b.Query.Open();
        const double before = Rss();
        state.ResumeTiming();
        b.Grid.RunEnd(nullptr);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(b.Paint());
        state.PauseTiming();
        state.counters["rows"] = b.Query.RecordCount();
        // Memory taken by the fetched rows against their raw size (ID, NAME, AMOUNT, D, NOTE).
        int64_t raw = 0;
        for (int r = 0; r < b.Query.RecordCount(); r += 1000)
            for (int c = 0; c < b.Query.FieldCount(); ++c)
                raw += b.Query.RecordValue(r, b.Query.Fields(c)).toString().size() * 1000;
        state.counters["memory_per_raw_byte"] = raw > 0 ? (Rss() - before) / double(raw) : 0;
        state.ResumeTiming();
    }
}

void BM_GridSearchNonIndexed(benchmark::State& state)
{
    TGridBench b;
    b.Query.Open();
    int found = 0;
    for (auto _ : state) {
        b.Grid.InsertLikeSQL(QStringLiteral("NOTE"), QStringLiteral("NOTE"), 1, 0, QStringLiteral("999999"));
        QCoreApplication::processEvents();
        found = b.Query.RecordCount();
        b.Grid.InsertLikeSQL(QStringLiteral("NOTE"), QStringLiteral("NOTE"), 1, 0, QString());
    }
    state.counters["found"] = found;
}

} // namespace

BENCHMARK(BM_Sqlite3FirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridSearchNonIndexed)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
