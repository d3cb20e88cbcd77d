#pragma once
// A shell that records instead of opening or running anything; installs itself for its lifetime.
#include "framework/platform/Shell.h"

#include <QHash>
#include <QStringList>

class TTestShell : public TShellService {
public:
    TTestShell();
    ~TTestShell() override;
    TTestShell(const TTestShell&) = delete;
    TTestShell& operator=(const TTestShell&) = delete;

    // "document: PATH", "url: URL", "start: ARGS|...", "run: ARGS|..." (arguments joined by "|").
    QStringList Calls;
    // Exit code RunAndWait returns for a program (first argument), 0 otherwise.
    QHash<QString, int> ExitCodes;
    // When set, OpenDocument records the call and then fails with this text, as the desktop shell
    // does when no program opens the document.
    QString OpenFailure;

    void OpenDocument(const QString& path) override;
    void OpenUrl(const QString& url) override;
    void StartProcess(const QString& commandLine, const QString& workDir) override;
    int RunAndWait(const QString& commandLine, const QString& workDir) override;

private:
    TShellService* FPrevious;
};
