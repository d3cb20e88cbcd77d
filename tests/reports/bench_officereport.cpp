// A Calc report of 1,000 records on a real headless LibreOffice: the session's start-up and the
// report (load, fill, store) timed apart; the report's time is also given per record, and set
// against the same values written straight into a new sheet's cells through the engine and stored.
#include "BenchRatio.h"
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
    const auto report = [&] {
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
        state.counters["ms_per_record"] = seconds * 1000.0 / kRecords;
        return seconds;
    };
    // The anchor: the values themselves, cell by cell, into a new sheet that is then stored.
    const auto direct = [&] {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<KvOffice::ISheetDocument> d = KvOffice::Engine()->NewSheet();
        d->SetCellText(0, 0, QStringLiteral("Отчёт"));
        int row = 1;
        for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
            d->SetCellValue(0, row, ds.Fields(0)->AsFloat());
            d->SetCellText(1, row, ds.Fields(1)->AsString());
            d->SetCellValue(2, row, ds.Fields(2)->AsFloat());
            d->SetCellText(3, row, ds.Fields(3)->AsString());
        }
        d->SetCellText(0, row, QStringLiteral("Итого"));
        d->Store(Folder().filePath(QStringLiteral("direct.ods")));
        d->Close();
        return double(timer.nsecsElapsed()) / 1e9;
    };
    KvSideBySideCost(state, "the values written cell by cell through the engine", 2.0, report, direct);
}

} // namespace

BENCHMARK(SessionStartUp)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(CalcReport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("KV_USER_APPDATA", QFile::encodeName(Folder().path()) + "/appdata/");
    KvRunBenchmarks(&argc, argv);
    KvOffice::Shutdown();
    return 0;
}
