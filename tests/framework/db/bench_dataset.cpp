// The in-memory data set at a million rows: append, Locate on a non-key field, filter, sort,
// and the memory it holds against the raw size of its values.
#include "BenchRatio.h"
#include "framework/db/ClientDataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// KV_BENCH_ROWS overrides the row count for quick runs.
const int kRows = qEnvironmentVariableIsSet("KV_BENCH_ROWS") ? qEnvironmentVariableIntValue("KV_BENCH_ROWS") : 1000000;

// Raw size of the values: 4 (int) + UTF-8 bytes of the text + 8 (float) + 8 (date) + 1 (Boolean).
size_t gRawBytes = 0;

QString NameOf(int i) { return QStringLiteral("Customer %1").arg(i, 7, 10, QLatin1Char('0')); }

size_t ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? size_t(parts[1].toULongLong()) * 4096 : 0;
}

std::unique_ptr<TClientDataSet> MakeSet()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
    ds->FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("BORN"), ftDate);
    ds->FieldDefs().Add(QStringLiteral("ACTIVE"), ftBoolean);
    ds->SetLogChanges(false);
    ds->CreateDataSet();
    return ds;
}

void Fill(TClientDataSet& ds)
{
    TField* id = ds.FieldByName(QStringLiteral("ID"));
    TField* name = ds.FieldByName(QStringLiteral("NAME"));
    TField* price = ds.FieldByName(QStringLiteral("PRICE"));
    TField* born = ds.FieldByName(QStringLiteral("BORN"));
    TField* active = ds.FieldByName(QStringLiteral("ACTIVE"));
    gRawBytes = 0;
    ds.DisableControls();
    for (int i = 0; i < kRows; ++i) {
        ds.Append();
        const QString n = NameOf((i * 7919) % kRows);
        id->SetAsInteger(i);
        name->SetAsString(n);
        price->SetAsFloat((i % 10007) * 0.25);
        born->SetAsDateTime(40000 + i % 9000);
        active->SetAsBoolean(i % 3 == 0);
        ds.Post();
        gRawBytes += 4 + size_t(n.toUtf8().size()) + 8 + 8 + 1;
    }
    ds.EnableControls();
}

TClientDataSet* Shared()
{
    static std::unique_ptr<TClientDataSet> ds = [] {
        auto d = MakeSet();
        Fill(*d);
        return d;
    }();
    return ds.get();
}

void BM_Append(benchmark::State& state)
{
    for (auto _ : state) {
        const size_t rssBefore = ResidentBytes();
        auto ds = MakeSet();
        Fill(*ds);
        const size_t held = ds->DataSize();
        const double ratio = double(held) / double(gRawBytes);
        state.counters["raw_MB"] = double(gRawBytes) / 1e6;
        state.counters["held_MB"] = double(held) / 1e6;
        state.counters["rss_MB"] = double(ResidentBytes() - rssBefore) / 1e6;
        KvRecordRatio(state, "the raw size of its values", ratio, 2.0);
        if (ratio > 2.0)
            state.SkipWithError("the data set holds more than twice the raw size of its values");
    }
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LocateNonKey(benchmark::State& state)
{
    TClientDataSet* ds = Shared();
    int n = 0;
    for (auto _ : state) {
        const QString wanted = NameOf((kRows - 1 - n++ % 100) * 7919 % kRows);
        if (!ds->Locate(QStringLiteral("NAME"), wanted, {}))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_LocateNonKey)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state)
{
    TClientDataSet* ds = Shared();
    for (auto _ : state) {
        ds->SetFilter(QStringLiteral("PRICE > 1000 and NAME LIKE 'Customer 1%'"));
        ds->SetFiltered(true);
        benchmark::DoNotOptimize(ds->RecordCount());
        ds->SetFiltered(false);
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_SortByText(benchmark::State& state)
{
    TClientDataSet* ds = Shared();
    for (auto _ : state) {
        ds->SetIndexFieldNames(QStringLiteral("NAME"));
        ds->SetIndexFieldNames(QString());
    }
}
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);

void BM_SortByNumber(benchmark::State& state)
{
    TClientDataSet* ds = Shared();
    for (auto _ : state) {
        ds->SetIndexFieldNames(QStringLiteral("PRICE;ID"));
        ds->SetIndexFieldNames(QString());
    }
}
BENCHMARK(BM_SortByNumber)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KvRunBenchmarks(&argc, argv);
    return 0;
}
