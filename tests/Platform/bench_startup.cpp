// From the start of the runtime as a process to its main window shown, on the demo configuration
// with a remembered login: the program's start, the application object, the login check against
// the roles store, the main window's loading (profile, environment, connections, menu, "AUTO"
// rows) and its first paint; against a trivial Qt window program started the same way.
#include "BenchRatio.h"
#include "DemoCopy.h"
#include "foundation/KvEncoding.h"
#include "Common/UlvoApplication.h"
#include "foundation/KvIniFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

QString gDemo;

// Starts a program and waits for its end; its processor time (user and system), or -1.
double RunToEnd(benchmark::State& state, const QString& program)
{
    struct rusage before;
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString why = p.state() != QProcess::NotRunning ? QStringLiteral("still running after a minute")
                            : p.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral("crashed")
                                : QStringLiteral("exit code %1").arg(p.exitCode());
        p.kill();
        p.waitForFinished();
        state.SkipWithError((program + QStringLiteral(": ") + why).toUtf8().constData());
        return -1;
    }
    struct rusage after;
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

void StartToShownAgainstTrivialWindow(benchmark::State& state)
{
    const QString bin = QCoreApplication::applicationDirPath();
    KvSideBySideCost(
        state, "a trivial Qt window program, processor time", 1.5,
        [&] { return RunToEnd(state, bin + QStringLiteral("/kv_platform_autologin")); },
        [&] { return RunToEnd(state, bin + QStringLiteral("/kv_trivial_window")); });
}

} // namespace

BENCHMARK(StartToShownAgainstTrivialWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gDemo = dir.filePath(QStringLiteral("ulvo-demo"));
    QString error;
    if (!KvRunDemoBuild(gDemo, QStringLiteral(KV_SOURCE_DIR), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString workstation = gDemo + QStringLiteral("/workstation");
    qputenv("KV_COMMON_APPDATA", workstation.toUtf8());
    qputenv("KV_USER_APPDATA", workstation.toUtf8());
    qputenv("KV_BDE_CONFIG", (gDemo + QStringLiteral("/bde.ini")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        // The login the user asked the program to remember.
        TKvIniFile ini(workstation + QStringLiteral("/zentrel/platform.ini"));
        ini.WriteBool(KvConfigSection, QStringLiteral("SAVE_LOGIN"), true);
        ini.WriteString(KvConfigSection, QStringLiteral("USER_ID"), QStringLiteral("manager"));
        ini.WriteString(KvConfigSection, QStringLiteral("USER_PASSWORD"), KvEncoding::Encode(QStringLiteral("manager")));
        ini.UpdateFile();
    }
    KvRunBenchmarks(&argc, argv);
    return 0;
}
