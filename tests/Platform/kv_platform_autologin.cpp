// The runtime program for the start-up benchmark: the remembered login is checked as the login
// window's OK would check it (without showing that window), and the program ends as soon as its
// main window is shown.
#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    KvPlatformLogin() = [](TKvUlvoApplication* app) {
        TKvUlvoSecurity* s = app->Security();
        return app->SaveLogin && s->AuthUser(s->UserCaption(), s->UserPass());
    };
    TKvProgramBlock block;
    block.FontSubstitutes = true;
    block.LibraryFolder = true;
    block.Start = [] {
        TMainForm* form = KvStartPlatform();
        // Ends the message loop as soon as it runs (a single zero timer could fire in an event pump
        // of the start-up, where quitting does nothing).
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
        timer->start(0);
        return form;
    };
    block.StartFailed = [] { KvPlatformStartFailed(); };
    return KvRunProgram(argc, argv, block) == 0 ? 0 : 1;
}
