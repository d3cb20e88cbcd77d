#pragma once
// The start-up steps the programs of the system share: the application object and the login, and
// the program block around a program's own start-up (the framework's application object, the
// error handler, the message loop until the last window closes).
#include <QString>

#include <functional>

class QWidget;
class TKvUlvoApplication;

// The login step of a program; the program's own login unless a test answers it.
using TKvLoginStep = std::function<bool(TKvUlvoApplication* AApp)>;

// Creates the application object in gUlvoApp when missing, lets ASetUp adjust it, prepares it,
// gives it the program name and runs the login step. False when there is no login step or the
// login was refused.
bool KvPrepareApplication(const QString& AProgramName, const TKvLoginStep& ALogin,
                          const std::function<void(TKvUlvoApplication*)>& ASetUp = nullptr);

// Gives the program's windows their own icon, AThemeName of the icon theme (a configuration's
// "icon.ico" still comes first when the login loads it).
void KvSetProgramIcon(const QString& AThemeName);

// Every failure that reaches the framework's application object is shown in the error window
// ("Ошибка при выполнении приложения.", its message), which records it into the audit log; a
// value its field cannot take is told as a plain message about the value.
void KvInstallErrorWindow();

struct TKvProgramBlock {
    bool FontSubstitutes = false;  // install the substitutes of the Windows font names
    bool LibraryFolder = false;    // plug-in libraries come from the program's own "dll" folder only
    std::function<QWidget*()> Start;   // the program's start-up; nullptr: the program ends at once
    std::function<void()> StartFailed; // clean-up after a start-up that raised
    // The program's own exit without a user to answer its questions, for the window Start returned
    // (nullptr: its windows are closed); then the message loop ends.
    std::function<void(QWidget* AForm)> End;
};

// The whole program around ABlock.Start; the exit code: 1 when the start-up raised (the error is
// shown), 0 when it returned no window or ended on request, else the message loop's. The window
// and the application object are freed at the end.
//
// SIGTERM, SIGINT and SIGHUP (and the end of the desktop session) end the program in order: the
// running long operations are asked to stop, open menus and modal dialogs are closed as if
// cancelled, and once the message loop is back at its top ABlock.End runs. A second such signal
// while that goes on ends the process at once. A login dialog closed so cancels the login.
int KvRunProgram(int argc, char** argv, const TKvProgramBlock& ABlock);

// Asks the running program to end in that same order, as its own exit without its questions (a
// shut-down message obeys so). Outside KvRunProgram the framework's application is told to quit.
void KvRequestProgramEnd();
