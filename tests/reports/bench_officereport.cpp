// A Calc report of 1,000 records on a real headless LibreOffice: the session's start-up and the
// report (load, fill, store) timed apart; the report's time is also given per record.
#include "framework/db/ClientDataSet.h"
#include "reports/KvBaseExport.h"
#include "reports/KvOfficeReport.h"
#include "reports/office/KvOffice.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

constexpr int kRecords = 1000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void SessionStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        KvOffice::Shutdown();
        QElapsedTimer timer;
        timer.start();
        KvOffice::Engine()->NewSheet()->Close();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void CalcReport(benchmark::State& state)
{
    const QString tpl = Folder().filePath(QStringLiteral("bench.ods"));
    {
        std::unique_ptr<KvOffice::ISheetDocument> d = KvOffice::Engine()->NewSheet();
        d->SetCellText(0, 0, QStringLiteral("Отчёт"));
        d->SetCellText(0, 1, QStringLiteral("[ROLLTEXT.S][S.NUM]"));
        d->SetCellText(1, 1, QStringLiteral("[S.NAME]"));
        d->SetCellText(2, 1, QStringLiteral("[S.SUM]"));
        d->SetCellText(3, 1, QStringLiteral("[S.NOTE][/ROLLTEXT.S]"));
        d->SetCellText(0, 2, QStringLiteral("Итого"));
        d->Store(tpl);
        d->Close();
    }
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("NUM"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("SUM"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 40);
    ds.CreateDataSet();
    for (int i = 1; i <= kRecords; ++i)
        ds.AppendRecord({i, QStringLiteral("Товар %1").arg(i), i * 1.25, QStringLiteral("примечание")});
    TKvOfficeReport::OnShowOutput() = [](const QString&) {};
    for (auto _ : state) {
        TKvBaseExport r;
        r.SetTypeReport(trOpenOffice);
        r.SetFileName(tpl);
        r.SetOutPath(Folder().filePath(QStringLiteral("out.ods")));
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("S"), &ds);
        for (const char* tag : {"S|NUM|[S.NUM]||", "S|NAME|[S.NAME]||", "S|SUM|[S.SUM]||", "S|NOTE|[S.NOTE]||"})
            r.Tags().AddTag(QString::fromUtf8(tag));
        QElapsedTimer timer;
        timer.start();
        r.MakeReport();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["ms_per_record"] = seconds * 1000.0 / kRecords;
    }
}

} // namespace

BENCHMARK(SessionStartUp)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(CalcReport)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("KV_USER_APPDATA", QFile::encodeName(Folder().path()) + "/appdata/");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KvOffice::Shutdown();
    return 0;
}
