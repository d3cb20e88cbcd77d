#pragma once
// The program block of the runtime: the application object, the login, the log folder check,
// the main window and its loading; then the message loop until the main window closes.
#include "Common/KvProgramStart.h"

class TMainForm;

// The login step; the login dialog (KvLoginApp) unless a test or the benchmark answers it.
TKvLoginStep& KvPlatformLogin();

// Start-up up to the loaded, shown main window. nullptr when the program must end (login refused
// or cancelled, no log folder). The application object is created (in gUlvoApp) when missing.
TMainForm* KvStartPlatform();
// Frees the main window of a start-up that raised (nothing when none was made).
void KvPlatformStartFailed();
// The program block of the runtime: its start-up, and on a request to end (a signal, the end of
// the desktop session) the main window's close without its question.
TKvProgramBlock KvPlatformBlock();
// The whole program: the framework's application object, start-up, message loop; the exit code.
int KvPlatformMain(int argc, char** argv);
// Installs the grid windows' meta source (and record editor) factories of the program; done by
// KvStartPlatform.
void KvInstallGridWindowFactories();
