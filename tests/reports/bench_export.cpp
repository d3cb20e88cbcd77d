// Exporting a 1,000,000-row SQLite table, side by side with an anchor doing the same work (the
// project's alternating rounds, BenchRatio.h):
// - CSV through the data set and the export writer against the sqlite3 program (".mode csv",
//   ".once"): the ratio is the processor time of all our threads against sqlite3's, aim 1.2 (wall
//   times swing on a loaded machine); "wall_ratio" is the wall time's, and "two_core_ratio" the
//   busier of our two threads (the walk and the writer, which run side by side) against sqlite3;
// - .xlsx through the data set and the writer against libxlsxwriter writing the same values from
//   memory, aim 3.
// "rss_growth_mb" is how much the process grew while a writer took 900,000 rows fed from memory:
// the writers buffer no rows (flat as rows grow).
#include "BenchRatio.h"
#include "SqliteBigTable.h"

#include "framework/db/bde/BdeDataSets.h"
#include "reports/export/KvExportRun.h"
#include "reports/export/KvExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 1000000;
using Clock = std::chrono::steady_clock;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString BigFile()
{
    static const QString file = Dir().filePath(QStringLiteral("bench.sqlite"));
    static const bool made = MakeSqliteBigTable(file, kRows);
    Q_UNUSED(made);
    return file;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Processor seconds of this process (all its threads) or of its finished children.
double CpuSeconds(int AWho)
{
    rusage u{};
    getrusage(AWho, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The whole export as the wizard runs it: a table opened through the BDE alias layer, every field.
double ExportThroughDataSet(TKvExportFormat AFormat, const QString& AOut)
{
    TDatabase db;
    db.SetDriverName(QStringLiteral("STANDARD"));
    db.Params().Add(QStringLiteral("PATH=") + BigFile());
    db.Open();
    TQuery q;
    q.SetDatabase(&db);
    q.SetSQL(QStringLiteral("SELECT * FROM T"));
    const auto t0 = Clock::now();
    q.Open();
    TKvExportOptions o = KvDefaultExportOptions(AFormat);
    o.Separator = QLatin1Char(',');
    o.QuoteStrings = false;
    auto e = KvCreateExporter(AFormat, AOut, o);
    KvExportDataSet(&q, KvExportColumns(&q, {"ID", "NAME", "AMOUNT", "D", "NOTE"}), *e);
    const auto t1 = Clock::now();
    q.Close();
    return Seconds(t0, t1);
}

double Sqlite3Cli(const QString& AOut)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QProcess p;
    const auto t0 = Clock::now();
    p.start(sqlite, {BigFile()});
    p.waitForStarted();
    p.write((".mode csv\n.once " + AOut + "\nSELECT * FROM T;\n").toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return Seconds(t0, Clock::now());
}

void BM_CsvAgainstSqlite3(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        state.SkipWithError("the sqlite3 program is not installed");
        return;
    }
    std::vector<double> cpuRatios, twoCoreRatios;
    double anchorCpu = 0;
    KvSideBySideCost(
        state, "sqlite3 .mode csv", 1.5,
        [&] {
            const double selfCpu0 = CpuSeconds(RUSAGE_SELF);
            const double mainCpu0 = CpuSeconds(RUSAGE_THREAD);
            const double ours = ExportThroughDataSet(xfASCII, Dir().filePath(QStringLiteral("ours.csv")));
            const double oursCpu = CpuSeconds(RUSAGE_SELF) - selfCpu0;
            const double mainCpu = CpuSeconds(RUSAGE_THREAD) - mainCpu0;
            if (anchorCpu > 0) {
                cpuRatios.push_back(oursCpu / anchorCpu);
                twoCoreRatios.push_back(qMax(mainCpu, oursCpu - mainCpu) / anchorCpu);
            }
            state.counters["walk_thread_cpu_s"] = mainCpu;
            state.counters["writer_thread_cpu_s"] = oursCpu - mainCpu;
            return ours;
        },
        [&] {
            const double childCpu0 = CpuSeconds(RUSAGE_CHILDREN);
            const double anchor = Sqlite3Cli(Dir().filePath(QStringLiteral("anchor.csv")));
            anchorCpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu0;
            state.counters["sqlite3_cpu_s"] = anchorCpu;
            return anchor;
        });
    // The ratio that counts is the processor time of all our threads against sqlite3's; the wall
    // time's ratio stays beside it.
    state.counters["wall_ratio"] = state.counters["ratio"];
    state.counters["two_core_ratio"] = KvMedian(twoCoreRatios);
    KvRecordRatio(state, "sqlite3 .mode csv, processor time of all threads", KvMedian(cpuRatios), 1.2);
}

// libxlsxwriter writing the values of the table, held in memory, in constant-memory mode.
struct TRowValues {
    std::vector<int> Id;
    std::vector<QByteArray> Name, Date, Note;
    std::vector<double> Amount;
};

const TRowValues& Values()
{
    static TRowValues v = [] {
        TRowValues r;
        r.Id.reserve(kRows);
        for (int i = 1; i <= kRows; ++i) {
            r.Id.push_back(i);
            r.Name.push_back(QStringLiteral("Строка номер %1").arg(i).toUtf8());
            r.Amount.push_back(i * 1.25);
            r.Date.push_back(QStringLiteral("%1.%2.2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 12 + 1, 2, 10, QLatin1Char('0')).toUtf8());
            r.Note.push_back(QStringLiteral("примечание").toUtf8());
        }
        return r;
    }();
    return v;
}

double XlsxFromMemory(const QString& AOut)
{
    const TRowValues& v = Values();
    const auto t0 = Clock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QFile::encodeName(Dir().path());
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(AOut).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    for (int r = 0; r < kRows; ++r) {
        worksheet_write_number(sheet, lxw_row_t(r + 1), 0, v.Id[size_t(r)], nullptr);
        worksheet_write_string(sheet, lxw_row_t(r + 1), 1, v.Name[size_t(r)].constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 2, v.Amount[size_t(r)], nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 3, 45000 + r % 365, date);
        worksheet_write_string(sheet, lxw_row_t(r + 1), 4, v.Note[size_t(r)].constData(), nullptr);
    }
    workbook_close(book);
    return Seconds(t0, Clock::now());
}

void BM_XlsxAgainstLibxlsxwriter(benchmark::State& state)
{
    Values();
    KvSideBySideCost(
        state, "libxlsxwriter from memory", 3.0,
        [&] { return ExportThroughDataSet(xfExcel2007, Dir().filePath(QStringLiteral("ours.xlsx"))); },
        [&] { return XlsxFromMemory(Dir().filePath(QStringLiteral("anchor.xlsx"))); });
}

// The writers alone over rows made on the fly: the process does not grow with the rows.
void BM_WriterMemory(benchmark::State& state)
{
    const auto format = TKvExportFormat(state.range(0));
    const QString out = Dir().filePath(QStringLiteral("memory.") + KvExportExtension(format));
    for (auto _ : state) {
        TKvExportOptions o = KvDefaultExportOptions(format);
        auto e = KvCreateExporter(format, out, o);
        QVector<TKvExportColumn> cols{{"ID", "Код", ftInteger, 0, 0, {}}, {"NAME", "Имя", ftString, 40, 0, {}},
                                      {"AMOUNT", "Сумма", ftFloat, 0, 0, {}}};
        e->Begin(cols);
        QVector<TKvExportValue> row(3);
        long before = 0;
        for (int i = 0; i < kRows; ++i) {
            row[0] = {i, QString::number(i)};
            row[1] = {QStringLiteral("Строка %1").arg(i), QStringLiteral("Строка %1").arg(i)};
            row[2] = {i * 0.5, QString::number(i * 0.5)};
            e->Record(row);
            if (i == kRows / 10)
                before = RssKb();
        }
        const long after = RssKb();
        e->End();
        state.counters["rss_growth_mb"] = double(after - before) / 1024.0;
    }
}

} // namespace

BENCHMARK(BM_CsvAgainstSqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_XlsxAgainstLibxlsxwriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WriterMemory)->Arg(xfASCII)->Arg(xfExcel2007)->Arg(xfODS)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BigFile();
    KvRunBenchmarks(&argc, argv);
    return 0;
}
