// Opening a 1,000,000-row SQLite table for a grid: the first 50 rows, then the last row,
// through the framework's data set and through the sqlite3 library on the same rows.
#include "SqliteBigTable.h"
#include "BenchRatio.h"

#include "framework/db/DataSource.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/ui/DBGridModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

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

// The first page through the grid and through the sqlite3 library, in batches of 20 opens.
void BM_GridFirstPageAgainstSqlite3(benchmark::State& state)
{
    constexpr int kBatch = 20;
    sqlite3* db = nullptr;
    sqlite3_open(BigFile().toUtf8().constData(), &db);
    TGridFixture g;
    KvSideBySide(
        state, "sqlite3, first page", 2.0,
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                g.Table.Open();
                benchmark::DoNotOptimize(g.ShowRows(0, kPage));
                g.Table.Close();
            }
            return true;
        },
        [&] {
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(ReadRaw(db, kPage));
            return true;
        });
    sqlite3_close(db);
}

// Open, show the first page, go to the last row: every row read, against the sqlite3 library
// stepping through the same rows.
void BM_GridToEndAgainstSqlite3(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(BigFile().toUtf8().constData(), &db);
    TGridFixture g;
    KvSideBySide(
        state, "sqlite3 stepping every row", 3.0,
        [&] {
            g.Table.Open();
            g.ShowRows(0, kPage);
            g.Table.Last();
            benchmark::DoNotOptimize(g.ShowRows(g.Table.RecordCount() - 1, 1));
            g.Table.Close();
            return true;
        },
        [&] {
            benchmark::DoNotOptimize(ReadRaw(db, -1));
            return true;
        });
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_GridFirstPageAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_GridToEndAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BigFile();
    KvRunBenchmarks(&argc, argv);
    return 0;
}
