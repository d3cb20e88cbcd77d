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
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return form;
    };
    block.StartFailed = [] { delete MainForm; };
    return KvRunProgram(argc, argv, block) == 0 ? 0 : 1;
}
