#include "framework/testsupport/TestShell.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/platform/Paths.h"

static TShellService* gInstalled = nullptr;

TTestShell::TTestShell() : FPrevious(gInstalled)
{
    gInstalled = this;
    SetShell(this);
}

TTestShell::~TTestShell()
{
    gInstalled = FPrevious;
    SetShell(FPrevious);
}

void TTestShell::OpenDocument(const QString& path)
{
    // The same checks as the desktop shell, without opening anything.
    const QString resolved = KvResolvePath(path);
    Calls << QStringLiteral("document: ") + resolved;
    if (!OpenFailure.isEmpty())
        throw EKvException(OpenFailure);
}

void TTestShell::OpenUrl(const QString& url)
{
    if (!KvIsOpenableUrl(url))
        throw EKvException(msg::UrlRefused.arg(url));
    Calls << QStringLiteral("url: ") + url;
}

void TTestShell::StartProcess(const QString& commandLine, const QString&)
{
    Calls << QStringLiteral("start: ") + KvSplitCommand(commandLine).join(QLatin1Char('|'));
}

int TTestShell::RunAndWait(const QString& commandLine, const QString&)
{
    const QStringList args = KvSplitCommand(commandLine);
    Calls << QStringLiteral("run: ") + args.join(QLatin1Char('|'));
    return args.isEmpty() ? -1 : ExitCodes.value(args.first(), 0);
}
