#include "framework/platform/Shell.h"

#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/platform/Paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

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
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(resolved)))
            throw EKvException(msg::DocumentOpenError.arg(path) + QStringLiteral(": ") + NoProgramText(resolved));
    }
    void OpenUrl(const QString& url) override
    {
        if (!KvIsOpenableUrl(url))
            throw EKvException(msg::UrlRefused.arg(url));
        if (!QDesktopServices::openUrl(QUrl(url.trimmed())))
            throw EKvException(msg::DocumentOpenError.arg(url));
    }
    void StartProcess(const QString& commandLine, const QString& workDir) override
    {
        QStringList args = KvSplitCommand(commandLine);
        if (args.isEmpty())
            throw EKvException(msg::ProcessStartError.arg(commandLine, msg::EmptyCommand));
        const QString program = args.takeFirst();
        if (!QProcess::startDetached(program, args, workDir))
            throw EKvException(msg::ProcessStartError.arg(commandLine, QStringLiteral("?")));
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
