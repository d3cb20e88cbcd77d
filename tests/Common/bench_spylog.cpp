// One audit event with its screenshot of a shown 1280x1024 window and its day-file line: the cost
// the user waits for (the aim: under 20 ms). Written at once (ForceWrite), and buffered as the
// data windows do (25 events a batch);
// besides, the parts: painting the form anew against copying its pixels, and band plus JPEG.
#include "BenchRatio.h"
#include "Common/KvSpyLog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

QWidget* Form()
{
    static QWidget* form = [] {
        auto* w = new QWidget();
        w->setWindowTitle(QStringLiteral("Справочник складов"));
        auto* layout = new QVBoxLayout(w);
        auto* grid = new QTableWidget(60, 12, w);
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < 12; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("Ячейка %1-%2").arg(r).arg(c)));
        layout->addWidget(grid);
        w->resize(1280, 1024);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }();
    return form;
}

void RunEvents(benchmark::State& state, bool force, int maxEvents)
{
    QTemporaryDir dir;
    TKvSpyLog spy;
    QDir().mkpath(dir.path() + QStringLiteral("/log"));
    spy.SetLogFilePath(dir.path() + QStringLiteral("/log/"));
    spy.SetForceWrite(force);
    spy.SetMaxEventsCount(maxEvents);
    QWidget* form = Form();
    for (auto _ : state)
        spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), form, 12,
                     QStringLiteral("Склады"), QStringLiteral("ID|Код=5$FD$NAME|Имя=Склад"), QString());
    spy.SaveEventList();
}

// The parts of one event: the screenshot, the caption band, the JPEG compression.
void BM_Grab(benchmark::State& state)
{
    QWidget* form = Form();
    for (auto _ : state)
        benchmark::DoNotOptimize(form->grab().toImage());
}

void BM_FormImage(benchmark::State& state)
{
    QWidget* form = Form();
    for (auto _ : state)
        benchmark::DoNotOptimize(TKvSpyLog::FormImage(form));
}

void BM_CaptionAndJpeg(benchmark::State& state)
{
    QImage image = Form()->grab().toImage();
    TKvLogEvent event;
    event.User = QStringLiteral("Иванов");
    for (auto _ : state) {
        QImage copy = image;
        TKvSpyLog::AddImageCaption(copy, event);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        copy.save(&buffer, "JPEG", 50);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_EventWrittenAtOnce(benchmark::State& state) { RunEvents(state, true, 30); }

// One event written at once, against its unavoidable part: the window's picture taken, compressed
// to JPEG and written to a file.
void BM_EventAgainstPictureAlone(benchmark::State& state)
{
    QTemporaryDir dir;
    TKvSpyLog spy;
    QDir().mkpath(dir.path() + QStringLiteral("/log"));
    spy.SetLogFilePath(dir.path() + QStringLiteral("/log/"));
    spy.SetForceWrite(true);
    QWidget* form = Form();
    int n = 0;
    KvSideBySide(
        state, "the window's picture grabbed and written as JPEG", 1.5,
        [&] {
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), form, 12,
                         QStringLiteral("Склады"), QStringLiteral("ID|Код=5$FD$NAME|Имя=Склад"), QString());
            return true;
        },
        [&] {
            return form->grab().toImage().save(dir.filePath(QStringLiteral("picture%1.jpg").arg(++n)), "JPEG", 50);
        });
}
void BM_EventBuffered(benchmark::State& state) { RunEvents(state, false, 25); }

} // namespace

BENCHMARK(BM_Grab)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FormImage)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CaptionAndJpeg)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EventAgainstPictureAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EventWrittenAtOnce)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_EventBuffered)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KvRunBenchmarks(&argc, argv);
    return 0;
}
