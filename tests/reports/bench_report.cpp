// A template report of 100,000 records, as HTML and as RTF, against a plain loop over the same data
// set writing the same bytes (the values formatted as the report formats them, escaped alike), and
// against the limit: a loop writing those bytes from the values' texts held in vectors.
#include "BenchRatio.h"

#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/platform/Shell.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/Cp1251.h"
#include "reports/KvBaseExport.h"
#include "reports/KvTextReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kRecords = 100000;

TClientDataSet& Invoices()
{
    static TClientDataSet* ds = [] {
        auto* d = new TClientDataSet;
        d->FieldDefs().Add(QStringLiteral("NUM"), ftInteger);
        d->FieldDefs().Add(QStringLiteral("CLIENT"), ftString, 40);
        d->FieldDefs().Add(QStringLiteral("SUM"), ftFloat);
        d->FieldDefs().Add(QStringLiteral("NOTE"), ftString, 40);
        d->CreateDataSet();
        d->SetLogChanges(false);
        for (int i = 1; i <= kRecords; ++i)
            d->AppendRecord({i, QStringLiteral("Клиент номер %1").arg(i % 997), i * 1.25,
                             i % 3 ? QVariant(QStringLiteral("примечание")) : QVariant()});
        d->First();
        return d;
    }();
    return *ds;
}

struct TFormat {
    TTypeReport Type;
    const char* Ext;
    const char* Head;
    const char* Line; // one record: %1 NUM, %2 CLIENT, %3 SUM, %4 NOTE
    const char* Tail;
};

const TFormat kHtml{trHTML, ".html", "<html><body><table>\r\n",
                    "<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\r\n", "</table></body></html>"};
const TFormat kRtf{trRTF, ".rtf", "{\\rtf1\\ansi\\ansicpg1251 ", "%1\\tab %2\\tab %3\\tab %4\\par\r\n", "}"};

QString Template(const TFormat& f)
{
    QString line = QString::fromUtf8(f.Line)
                       .arg(QStringLiteral("[inv.NUM]"), QStringLiteral("[inv.CLIENT]"), QStringLiteral("[inv.SUM]"),
                            QStringLiteral("[inv.NOTE]"));
    return QString::fromUtf8(f.Head) + QStringLiteral("[ROLLTEXT.inv]") + line + QStringLiteral("[/ROLLTEXT.inv]")
           + QString::fromUtf8(f.Tail);
}

struct TFixture {
    QTemporaryDir Dir;
    TTestDialogService DialogService;
    TTestShell ShellRecorder;
    TFixture()
    {
        SetDialogs(&DialogService);
        SetShell(&ShellRecorder);
    }
    ~TFixture()
    {
        SetDialogs(nullptr);
        SetShell(nullptr);
    }
    QString Path(const QString& AName) const { return Dir.filePath(AName); }
};

bool RunReport(const TFixture& fx, const TFormat& f, const QString& out)
{
    const QString tpl = fx.Path(QStringLiteral("template") + QString::fromLatin1(f.Ext));
    if (!QFile::exists(tpl)) {
        QFile file(tpl);
        file.open(QIODevice::WriteOnly);
        file.write(TCp1251::Encode(Template(f)));
    }
    TKvBaseExport report;
    report.SetTypeReport(f.Type);
    report.SetFileName(tpl);
    report.SetOutPath(out);
    for (const char* field : {"NUM", "CLIENT", "SUM", "NOTE"})
        report.Tags().AddTag(QStringLiteral("inv|%1|[inv.%1]||").arg(QString::fromLatin1(field)));
    report.AddExternalDataSet(QStringLiteral("inv"), &Invoices());
    report.MakeReport();
    return QFile::exists(out);
}

// What the report writes, by a plain loop: each record's values as their display text, escaped
// for the format, into the line; the whole encoded once and written through a temporary file.
bool RunLoop(const TFormat& f, const QString& out)
{
    TClientDataSet& ds = Invoices();
    TField* fields[4] = {ds.FieldByName(QStringLiteral("NUM")), ds.FieldByName(QStringLiteral("CLIENT")),
                         ds.FieldByName(QStringLiteral("SUM")), ds.FieldByName(QStringLiteral("NOTE"))};
    const QString line = QString::fromUtf8(f.Line);
    QString text = QString::fromUtf8(f.Head);
    const TBookmark mark = ds.Bookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QString values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = f.Type == trHTML ? fields[i]->AsString().toHtmlEscaped()
                                         : TKvRTFReport::EncodeRTF(fields[i]->AsString());
        text += line.arg(values[0], values[1], values[2], values[3]);
    }
    ds.GotoBookmark(mark);
    text += QString::fromUtf8(f.Tail);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(TCp1251::Encode(text));
    return file.commit();
}

// The limit: the same bytes from the values' texts held in plain vectors (no data set, no
// template), escaped and encoded as they go.
struct TPlainValues {
    std::vector<QString> Values[4];
};

const TPlainValues& PlainValues()
{
    static const TPlainValues* values = [] {
        auto* v = new TPlainValues;
        TClientDataSet& ds = Invoices();
        TField* fields[4] = {ds.FieldByName(QStringLiteral("NUM")), ds.FieldByName(QStringLiteral("CLIENT")),
                             ds.FieldByName(QStringLiteral("SUM")), ds.FieldByName(QStringLiteral("NOTE"))};
        const TBookmark mark = ds.Bookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int i = 0; i < 4; ++i)
                v->Values[i].push_back(fields[i]->AsString());
        ds.GotoBookmark(mark);
        return v;
    }();
    return *values;
}

bool RunVectorLoop(const TFormat& f, const QString& out)
{
    const TPlainValues& v = PlainValues();
    const QString line = QString::fromUtf8(f.Line);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(TCp1251::Encode(QString::fromUtf8(f.Head)));
    QString chunk;
    const size_t n = v.Values[0].size();
    for (size_t r = 0; r < n; ++r) {
        QString values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = f.Type == trHTML ? v.Values[i][r].toHtmlEscaped() : TKvRTFReport::EncodeRTF(v.Values[i][r]);
        chunk += line.arg(values[0], values[1], values[2], values[3]);
        if (chunk.size() > 65536) {
            file.write(TCp1251::Encode(chunk));
            chunk.clear();
        }
    }
    chunk += QString::fromUtf8(f.Tail);
    file.write(TCp1251::Encode(chunk));
    return file.commit();
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_ReportAgainstPlainLoop(benchmark::State& state, const TFormat* f)
{
    TFixture fx;
    const QString outReport = fx.Path(QStringLiteral("report") + QString::fromLatin1(f->Ext));
    const QString outLoop = fx.Path(QStringLiteral("loop") + QString::fromLatin1(f->Ext));
    // Both sides must write the same bytes, or the comparison means nothing.
    if (!RunReport(fx, *f, outReport) || !RunLoop(*f, outLoop) || Read(outReport) != Read(outLoop)) {
        state.SkipWithError("the report and the plain loop write different files");
        return;
    }
    state.counters["bytes"] = double(Read(outReport).size());
    KvSideBySide(
        state, "a plain loop writing the same bytes", 1.5, [&] { return RunReport(fx, *f, outReport); },
        [&] { return RunLoop(*f, outLoop); });
}

// The same report against the limit: the values' texts already in vectors.
void BM_ReportAgainstVectorLoop(benchmark::State& state, const TFormat* f)
{
    TFixture fx;
    const QString outReport = fx.Path(QStringLiteral("report") + QString::fromLatin1(f->Ext));
    const QString outLoop = fx.Path(QStringLiteral("vectors") + QString::fromLatin1(f->Ext));
    if (!RunReport(fx, *f, outReport) || !RunVectorLoop(*f, outLoop) || Read(outReport) != Read(outLoop)) {
        state.SkipWithError("the report and the loop over vectors write different files");
        return;
    }
    state.counters["bytes"] = double(Read(outReport).size());
    KvSideBySide(
        state, "a loop over values held in vectors", 3.0, [&] { return RunReport(fx, *f, outReport); },
        [&] { return RunVectorLoop(*f, outLoop); });
}

} // namespace

BENCHMARK_CAPTURE(BM_ReportAgainstVectorLoop, html, &kHtml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReportAgainstVectorLoop, rtf, &kRtf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReportAgainstPlainLoop, html, &kHtml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReportAgainstPlainLoop, rtf, &kRtf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Invoices();
    KvRunBenchmarks(&argc, argv);
    return 0;
}
