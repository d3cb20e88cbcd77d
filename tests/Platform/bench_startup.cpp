// From the start of the runtime as a process to its main window shown, on the demo configuration
// with a remembered login: the program's start, the application object, the login check against
// the roles store, the main window's loading (profile, environment, connections, menu, "AUTO"
// rows) and its first paint; against what a Qt developer would write for a program with a login (a
// Qt Widgets program that opens the same roles store with SQLite, checks the same salted
// PBKDF2-SHA256 hash with libcrypto and shows a main window with a menu bar), started the same way.
// Offscreen, and on a real X server (Xvfb) where one is installed.
#include "BenchRatio.h"
#include "foundation/KvEncoding.h"
#include "Common/UlvoApplication.h"
#include "foundation/KvIniFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <sys/resource.h>

namespace {

QString gDemo;

// Starts a program and waits for its end; its processor time (user and system), or -1.
double RunToEnd(benchmark::State& state, const QString& program, const QStringList& args,
                const QProcessEnvironment& env)
{
    struct rusage before;
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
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

// A private Xvfb for the on-screen case, started once; its display or an empty string.
QString gDisplay;
QProcess* gXvfb = nullptr;

QString StartXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return QString();
    int fds[2];
    if (pipe(fds) != 0)
        return QString();
    gXvfb = new QProcess;
    gXvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gXvfb->setChildProcessModifier([fds] { ::close(fds[0]); });
    gXvfb->start(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ::close(fds[1]);
    char number[16] = {};
    const ssize_t n = gXvfb->waitForStarted() ? ::read(fds[0], number, sizeof(number) - 1) : -1;
    ::close(fds[0]);
    return n > 0 ? QStringLiteral(":") + QString::fromLatin1(number).trimmed() : QString();
}

void StartToShown(benchmark::State& state, bool onXvfb)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (onXvfb) {
        if (gDisplay.isEmpty()) {
            state.SkipWithError("Xvfb is not installed or did not start");
            return;
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), gDisplay);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    const QString bin = QCoreApplication::applicationDirPath();
    const QStringList login{gDemo + QStringLiteral("/config/roles.mdb"), QStringLiteral("manager"),
                            QStringLiteral("manager")};
    KvSideBySideCost(
        state,
        QStringLiteral("a Qt program with a login and a menu bar, processor time%1")
            .arg(onXvfb ? QStringLiteral(", Xvfb") : QStringLiteral(", offscreen"))
            .toStdString(),
        1.5, [&] { return RunToEnd(state, bin + QStringLiteral("/kv_platform_autologin"), {}, env); },
        [&] { return RunToEnd(state, bin + QStringLiteral("/kv_login_window"), login, env); });
}

void StartToShownOffscreen(benchmark::State& state)
{
    StartToShown(state, false);
}

void StartToShownOnXvfb(benchmark::State& state)
{
    StartToShown(state, true);
}

} // namespace

BENCHMARK(StartToShownOffscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartToShownOnXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gDemo = dir.filePath(QStringLiteral("ulvo-demo"));
    QProcess build;
    build.start(QStringLiteral("bash"), {QStringLiteral(KV_SOURCE_DIR "/demo/build-demo.sh"), gDemo});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        std::fprintf(stderr, "demo/build-demo.sh failed\n");
        return 1;
    }
    const QString workstation = gDemo + QStringLiteral("/workstation");
    qputenv("KV_COMMON_APPDATA", workstation.toUtf8());
    qputenv("KV_USER_APPDATA", workstation.toUtf8());
    qputenv("KV_BDE_CONFIG", (gDemo + QStringLiteral("/bde.ini")).toUtf8());
    {
        // The login the user asked the program to remember.
        TKvIniFile ini(workstation + QStringLiteral("/zentrel/platform.ini"));
        ini.WriteBool(KvConfigSection, QStringLiteral("SAVE_LOGIN"), true);
        ini.WriteString(KvConfigSection, QStringLiteral("USER_ID"), QStringLiteral("manager"));
        ini.WriteString(KvConfigSection, QStringLiteral("USER_PASSWORD"), KvEncoding::Encode(QStringLiteral("manager")));
        ini.UpdateFile();
    }
    gDisplay = StartXvfb();
    KvRunBenchmarks(&argc, argv);
    if (gXvfb) {
        gXvfb->terminate();
        gXvfb->waitForFinished(5000);
        delete gXvfb;
    }
    return 0;
}
