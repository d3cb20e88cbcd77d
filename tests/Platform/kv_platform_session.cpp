// The runtime program for the tests of its end, as `platform` runs: the user of KV_TEST_LOGIN
// ("name:password") logs in as the login window's OK would log him in, and once the message loop
// runs the program writes "started" to its output. With "--firebird" it first tries to attach to a
// Firebird server that does not answer, as a workstation whose configuration reaches Firebird
// does; with "--ask" the main window is then asked to close and its question stays open.
#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "framework/db/firebird/FbConnection.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool firebird = false, ask = false;
    for (int i = 1; i < argc; ++i) {
        firebird = firebird || std::strcmp(argv[i], "--firebird") == 0;
        ask = ask || std::strcmp(argv[i], "--ask") == 0;
    }
    KvPlatformLogin() = [](TKvUlvoApplication* app) {
        const QStringList login = qEnvironmentVariable("KV_TEST_LOGIN").split(QLatin1Char(':'));
        return login.size() == 2 && app->Security()->AuthUser(login.at(0), login.at(1));
    };
    TKvProgramBlock block = KvPlatformBlock();
    const auto start = block.Start;
    block.Start = [start, firebird, ask]() -> QWidget* {
        if (firebird) {
            TFbConnectParams params;
            params.Database = QStringLiteral("127.0.0.1/1:/nothing/here.fdb");
            params.User = QStringLiteral("SYSDBA");
            params.Password = QStringLiteral("none");
            try {
                TFbConnection connection(params);
                connection.Open();
            } catch (...) {
                // Refused, as wanted: the client library has been at work.
            }
        }
        QWidget* form = start();
        if (form)
            QTimer::singleShot(0, form, [form, ask] {
                std::printf("started\n");
                std::fflush(stdout);
                if (ask)
                    form->close();
            });
        return form;
    };
    return KvRunProgram(argc, argv, block);
}
