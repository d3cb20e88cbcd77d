#pragma once
// Opening documents and web addresses, starting programs. Never through a shell: a document or
// address goes to the desktop's opener as one argument, a command line is split into program and
// arguments. Tests install a recorder (TTestShell).
#include <QString>
#include <QStringList>

class TShellService {
public:
    virtual ~TShellService() = default;
    // Opens a file with its desktop application (the path is resolved first). EKvException when
    // the file does not exist or no opener takes it.
    virtual void OpenDocument(const QString& path) = 0;
    // http, https and mailto only; anything else raises EKvException.
    virtual void OpenUrl(const QString& url) = 0;
    // Starts a program and returns at once; EKvException when it cannot start.
    virtual void StartProcess(const QString& commandLine, const QString& workDir = QString()) = 0;
    // Runs a program, pumping events while waiting; its exit code. EKvException when it cannot start.
    virtual int RunAndWait(const QString& commandLine, const QString& workDir = QString()) = 0;
};

TShellService& Shell();
void SetShell(TShellService* shell); // nullptr: the desktop one; the caller keeps ownership

// Splits a command line as QProcess::splitCommand does (quotes, no shell).
QStringList KvSplitCommand(const QString& commandLine);
// True for http, https and mailto addresses.
bool KvIsOpenableUrl(const QString& url);
// For a child process, called between fork and exec (QProcess::setChildProcessModifier): every
// descriptor above standard error is closed by the exec, so that the program started reaches
// nothing of this one (a database server's socket, a lock, an open file). They are marked
// close-on-exec rather than closed, so that QProcess still learns of a failed exec through its own
// pipe. Only async-signal-safe calls. Called in the program itself, it marks what the program holds
// open now, for the programs others start for it (the desktop's opener).
void KvCloseInheritedDescriptors();
