// Building a cube over 1,000,000 records: two row dimensions, one column dimension (a date split
// by month) and two facts. The load of the column cache and the engine's build are timed apart,
// and load + build together against SQLite's GROUP BY of the same rows into the same cells.
#include "BenchRatio.h"
#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeSource.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/FormatSettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRecords = 1000000;

TClientDataSet& Sales()
{
    static TClientDataSet* ds = [] {
        auto* d = new TClientDataSet;
        d->FieldDefs().Add(QStringLiteral("REGION"), ftString, 20);
        d->FieldDefs().Add(QStringLiteral("PRODUCT"), ftString, 20);
        d->FieldDefs().Add(QStringLiteral("SOLD"), ftDate);
        d->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        d->FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
        d->CreateDataSet();
        d->SetLogChanges(false);
        const TDateTime start = EncodeDate(2021, 1, 1);
        QStringList regions, products;
        for (int i = 0; i < 20; ++i)
            regions << QStringLiteral("Регион %1").arg(i);
        for (int i = 0; i < 50; ++i)
            products << QStringLiteral("Товар %1").arg(i);
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < kRecords; ++i)
            d->AppendRecord({regions.at(int(next() % 20)), products.at(int(next() % 50)),
                             start + double(next() % 1095), double(next() % 100000) / 100.0, int(next() % 10)});
        return d;
    }();
    return *ds;
}

void DefineSource(TCubeSource& source)
{
    source.SetDataSet(&Sales());
    source.Fields().AddField(QStringLiteral("REGION"), cftDimension);
    source.Fields().AddField(QStringLiteral("PRODUCT"), cftDimension);
    source.Fields().AddField(QStringLiteral("SOLD"), cftDate)->SetDateSplit(TDateSplit{diMonth});
    source.Fields().AddField(QStringLiteral("AMOUNT"), cftCase);
    source.Fields().AddField(QStringLiteral("QTY"), cftCase);
}

void DefineEngine(TCubeEngine& engine, TCubeSource& source)
{
    engine.SetCubeSource(&source);
    engine.Rows().AddName(QStringLiteral("REGION"));
    engine.Rows().AddName(QStringLiteral("PRODUCT"));
    engine.Cols().AddName(QStringLiteral("SOLD_AsMonth"));
    engine.Cases().AddCase(QStringLiteral("AMOUNT"), atSum);
    engine.Cases().AddCase(QStringLiteral("QTY"), atAvg);
}

void BM_CubeLoadCache(benchmark::State& state)
{
    Sales();
    for (auto _ : state) {
        TCubeSource source;
        DefineSource(source);
        source.SetActive(true);
        benchmark::DoNotOptimize(source.Cache()->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CubeLoadCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CubeBuild(benchmark::State& state)
{
    TCubeSource source;
    DefineSource(source);
    source.SetActive(true);
    TCubeEngine engine;
    DefineEngine(engine, source);
    for (auto _ : state) {
        engine.Build();
        benchmark::DoNotOptimize(engine.CubeGridCells().Cells(0, 0).Value);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["cells"] = double(engine.Matrix().ElementCount());
}
BENCHMARK(BM_CubeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CubeLoadAndBuild(benchmark::State& state)
{
    Sales();
    for (auto _ : state) {
        TCubeSource source;
        DefineSource(source);
        TCubeEngine engine;
        DefineEngine(engine, source);
        engine.SetActive(true);
        benchmark::DoNotOptimize(engine.CubeGridCells().RowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CubeLoadAndBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same records in an SQLite table (dates as days since 1899-12-30, like TDateTime).
sqlite3* SalesInSqlite()
{
    static QTemporaryDir dir;
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(dir.filePath(QStringLiteral("sales.sqlite")).toUtf8().constData(), &d);
        sqlite3_exec(d, "CREATE TABLE S (REGION TEXT, PRODUCT TEXT, SOLD REAL, AMOUNT REAL, QTY INTEGER);"
                        "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(d, "INSERT INTO S VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr);
        TClientDataSet& sales = Sales();
        for (int r = 0; r < sales.RecordCount(); ++r) {
            for (int c = 0; c < 5; ++c) {
                const QVariant v = sales.RecordValue(r, sales.Fields(c));
                if (c < 2)
                    sqlite3_bind_text(ins, c + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
                else if (c == 4)
                    sqlite3_bind_int64(ins, c + 1, v.toLongLong());
                else
                    sqlite3_bind_double(ins, c + 1, v.toDouble());
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

int64_t SqliteGroupBy()
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(SalesInSqlite(),
                       "SELECT REGION, PRODUCT, strftime('%Y-%m', SOLD + 2415018.5), SUM(AMOUNT), AVG(QTY) FROM S "
                       "GROUP BY 1, 2, 3",
                       -1, &st, nullptr);
    int64_t cells = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        cells += sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 2) > 0;
    sqlite3_finalize(st);
    return cells;
}

void BM_CubeAgainstSqliteGroupBy(benchmark::State& state)
{
    SalesInSqlite();
    KvSideBySide(
        state, "SQLite GROUP BY", 0.25,
        [] {
            TCubeSource source;
            DefineSource(source);
            TCubeEngine engine;
            DefineEngine(engine, source);
            engine.SetActive(true);
            benchmark::DoNotOptimize(engine.CubeGridCells().RowCount());
            return true;
        },
        [] {
            benchmark::DoNotOptimize(SqliteGroupBy());
            return true;
        });
}
BENCHMARK(BM_CubeAgainstSqliteGroupBy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KvRunBenchmarks(&argc, argv);
    return 0;
}
