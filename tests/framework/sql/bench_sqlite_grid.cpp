// Opening a 1,000,000-row SQLite table for a grid: the first 50 rows, then the last row,
// through the framework's data set and through the sqlite3 library on the same rows.
#include "SqliteBigTable.h"

#include "framework/db/DataSource.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/ui/DBGridModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kPage = 50;

QString BigFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    static const bool made = MakeSqliteBigTable(file, kRows);
    Q_UNUSED(made);
    return file;
}

// Reads rows through the sqlite3 library as a grid would: every column of each row.
int64_t ReadRaw(sqlite3* db, int limit)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM T ORDER BY ID", -1, &st, nullptr);
    int64_t sum = 0;
    int n = 0;
    while ((limit < 0 || n < limit) && sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
        sum += sqlite3_column_bytes(st, 1);
        sum += static_cast<int64_t>(sqlite3_column_double(st, 2));
        sum += sqlite3_column_bytes(st, 3);
        sum += sqlite3_column_bytes(st, 4);
        ++n;
    }
    sqlite3_finalize(st);
    return sum;
}

void BM_Sqlite3FirstPage(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(BigFile().toUtf8().constData(), &db);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRaw(db, kPage));
    sqlite3_close(db);
}

void BM_Sqlite3LastRow(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(BigFile().toUtf8().constData(), &db);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRaw(db, -1));
    sqlite3_close(db);
}

// A table shown through the grid model, as the data grids show it.
struct TGridFixture {
    TDatabase Db;
    TTable Table;
    TDataSource Source;
    TDBGridModel Model;
    TGridFixture()
    {
        Db.SetDriverName(QStringLiteral("STANDARD"));
        Db.Params().Add(QStringLiteral("PATH=") + BigFile());
        Db.Open();
        Table.SetDatabase(&Db);
        Table.SetTableName(QStringLiteral("T"));
        Table.SetIndexFieldNames(QStringLiteral("ID"));
        Source.SetDataSet(&Table);
        Model.SetDataSource(&Source);
    }
    // What a grid shows of a row: the display text of every column.
    int64_t ShowRows(int from, int count)
    {
        int64_t sum = 0;
        const int rows = Model.rowCount(), columns = Model.columnCount();
        for (int r = from; r < from + count && r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                sum += Model.data(Model.index(r, c)).toString().size();
        return sum;
    }
};

void BM_GridFirstPage(benchmark::State& state)
{
    TGridFixture g;
    for (auto _ : state) {
        g.Table.Open();
        benchmark::DoNotOptimize(g.ShowRows(0, kPage));
        g.Table.Close();
    }
}

void BM_GridLastRow(benchmark::State& state)
{
    TGridFixture g;
    for (auto _ : state) {
        g.Table.Open();
        g.ShowRows(0, kPage);
        g.Table.Last();
        benchmark::DoNotOptimize(g.ShowRows(g.Table.RecordCount() - 1, 1));
        g.Table.Close();
    }
}

} // namespace

BENCHMARK(BM_Sqlite3FirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite3LastRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridLastRow)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BigFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
