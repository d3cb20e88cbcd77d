// The runtime program for the tests of its end, as `platform` runs: the user of KV_TEST_LOGIN
// ("name:password") logs in as the login window's OK would log him in, and once the message loop
// runs the program writes "started" to its output. With "--firebird" it first tries to attach to a
// Firebird server that does not answer, as a workstation whose configuration reaches Firebird
// does; with "--ask" the main window is then asked to close and its question stays open. With
// "--close" the main window is asked to close as its title bar's button asks it when a line comes
// on the standard input, and every box the
// program shows is answered as a user answers it: its text goes to the output ("box: " and the
// text), then its "Да" button is pressed, or its default button where it has none.
#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "framework/db/firebird/FbConnection.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The box the program shows now, answered as its user answers it.
void AnswerTheBox()
{
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    QStringList texts;
    for (const QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    QPushButton* press = nullptr;
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Да")) {
            press = button;
            break;
        }
        if (button->isDefault() && !press)
            press = button;
    }
    std::printf("box: %s\n", qPrintable(texts.join(QLatin1Char(' '))));
    std::fflush(stdout);
    if (press)
        press->click();
}

} // namespace

int main(int argc, char** argv)
{
    bool firebird = false, ask = false, answer = false;
    for (int i = 1; i < argc; ++i) {
        firebird = firebird || std::strcmp(argv[i], "--firebird") == 0;
        ask = ask || std::strcmp(argv[i], "--ask") == 0;
        answer = answer || std::strcmp(argv[i], "--close") == 0;
    }
    KvPlatformLogin() = [](TKvUlvoApplication* app) {
        const QStringList login = qEnvironmentVariable("KV_TEST_LOGIN").split(QLatin1Char(':'));
        return login.size() == 2 && app->Security()->AuthUser(login.at(0), login.at(1));
    };
    TKvProgramBlock block = KvPlatformBlock();
    const auto start = block.Start;
    block.Start = [start, firebird, ask, answer]() -> QWidget* {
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
            QTimer::singleShot(0, form, [form, ask, answer] {
                std::printf("started\n");
                std::fflush(stdout);
                if (answer) {
                    auto* user = new QTimer(qApp);
                    QObject::connect(user, &QTimer::timeout, qApp, [] { AnswerTheBox(); });
                    user->start(20);
                }
                if (ask)
                    form->close();
                if (answer) {
                    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, form);
                    QObject::connect(input, &QSocketNotifier::activated, form, [form, input] {
                        char line[64];
                        if (::read(STDIN_FILENO, line, sizeof line) <= 0)
                            input->setEnabled(false);
                        form->close();
                    });
                }
            });
        return form;
    };
    return KvRunProgram(argc, argv, block);
}
