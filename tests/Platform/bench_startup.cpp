// From the start of the runtime to its main window shown, on the demo configuration, with the
// login answered automatically: the application object, the login, the main window's loading
// (profile, environment, connections, menu, "AUTO" rows) and its first paint.
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void StartToShown(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("ulvo-demo"));
    QProcess build;
    build.start(QStringLiteral("bash"), {QStringLiteral(KV_SOURCE_DIR "/demo/build-demo.sh"), demo});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        state.SkipWithError("demo/build-demo.sh failed");
        return;
    }
    qputenv("KV_COMMON_APPDATA", (demo + QStringLiteral("/workstation")).toUtf8());
    qputenv("KV_USER_APPDATA", (demo + QStringLiteral("/workstation")).toUtf8());
    qputenv("KV_BDE_CONFIG", (demo + QStringLiteral("/bde.ini")).toUtf8());
    KvPlatformLogin() = [](TKvUlvoApplication* app) {
        app->Security()->SetUserCaption(QStringLiteral("manager"));
        app->Security()->SetUserPass(QStringLiteral("manager"));
        return true;
    };
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TMainForm* form = KvStartPlatform();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!form) {
            state.SkipWithError("the runtime did not start");
            break;
        }
        delete form;
        delete gUlvoApp;
    }
}

} // namespace

BENCHMARK(StartToShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
