#include "framework/platform/Shell.h"

#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/platform/Paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Why the desktop opened nothing: no program for the document's type is installed.
QString NoProgramText(const QString& APath)
{
    static const QStringList pages{QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("xhtml")};
    return pages.contains(QFileInfo(APath).suffix().toLower())
               ? QStringLiteral("не установлена программа для просмотра страниц HTML")
               : QStringLiteral("не установлена программа для файлов этого типа");
}

class TDesktopShell : public TShellService {
public:
    void OpenDocument(const QString& path) override
    {
        const QString resolved = KvResolvePath(path);
        if (!QFileInfo::exists(resolved))
            throw EKvException(msg::DocumentNotFound.arg(path));
        // The desktop refuses a document only when it has no program to start for it (no opener
        // such as xdg-open, or none for the type): the user is told so, not just that it failed.
        // The opener is started by the desktop services, with no child modifier of ours: what
        // this program holds open is marked close-on-exec here, so that neither the opener nor
        // the program it starts gets it.
        KvCloseInheritedDescriptors();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(resolved)))
            throw EKvException(msg::DocumentOpenError.arg(path) + QStringLiteral(": ") + NoProgramText(resolved));
    }
    void OpenUrl(const QString& url) override
    {
        if (!KvIsOpenableUrl(url))
            throw EKvException(msg::UrlRefused.arg(url));
        KvCloseInheritedDescriptors(); // as for a document
        if (!QDesktopServices::openUrl(QUrl(url.trimmed())))
            throw EKvException(msg::DocumentOpenError.arg(url));
    }
    void StartProcess(const QString& commandLine, const QString& workDir) override
    {
        QStringList args = KvSplitCommand(commandLine);
        if (args.isEmpty())
            throw EKvException(msg::ProcessStartError.arg(commandLine, msg::EmptyCommand));
        const QString program = args.takeFirst();
        // A detached start takes no child modifier: a short-lived shell, started with it, starts
        // the program in the background and ends, so that the program gets only the standard
        // descriptors and outlives this one as a detached program does.
        const QString dir = workDir.isEmpty() ? QDir::currentPath() : workDir;
        const QString found = program.contains(QLatin1Char('/'))
                                  ? (QFileInfo(QDir(dir), program).isExecutable() ? program : QString())
                                  : QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            throw EKvException(msg::ProcessStartError.arg(commandLine, QStringLiteral("?")));
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("\"$@\" & exit 0"), QStringLiteral("sh"), found}
                             + args);
        process.setWorkingDirectory(dir);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setChildProcessModifier(KvCloseInheritedDescriptors);
        process.start();
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw EKvException(msg::ProcessStartError.arg(commandLine, process.errorString()));
    }
    int RunAndWait(const QString& commandLine, const QString& workDir) override
    {
        QStringList args = KvSplitCommand(commandLine);
        if (args.isEmpty())
            throw EKvException(msg::ProcessStartError.arg(commandLine, msg::EmptyCommand));
        QProcess process;
        process.setProgram(args.takeFirst());
        process.setArguments(args);
        if (!workDir.isEmpty())
            process.setWorkingDirectory(workDir);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setChildProcessModifier(KvCloseInheritedDescriptors);
        process.start();
        if (!process.waitForStarted())
            throw EKvException(msg::ProcessStartError.arg(commandLine, process.errorString()));
        while (process.state() != QProcess::NotRunning) {
            if (!process.waitForFinished(50))
                Application()->ProcessMessages();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

TShellService* gShell = nullptr;

} // namespace

TShellService& Shell()
{
    static TDesktopShell desktop;
    return gShell ? *gShell : desktop;
}

void SetShell(TShellService* shell) { gShell = shell; }

QStringList KvSplitCommand(const QString& commandLine) { return QProcess::splitCommand(commandLine); }

bool KvIsOpenableUrl(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !u.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

void KvCloseInheritedDescriptors()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel without close_range's flag: each descriptor the limit allows.
    rlimit limit{};
    int last = 65535;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 1048576)
        last = int(limit.rlim_cur) - 1;
    for (int fd = 3; fd <= last; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}
