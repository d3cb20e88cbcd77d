#pragma once
// The program block of the configuration program: the application object, the administrator's
// login, then the settings window until it closes.
#include "Common/KvProgramStart.h"

class TfrmUlvoConfiguration;

// The login step; the login dialog (KvLoginApp, administrator only) unless a test answers it.
TKvLoginStep& KvRuradLogin();

// Start-up up to the shown settings window; nullptr when the login was refused (nothing of the
// settings is touched then). The application object is created in gUlvoApp when missing.
TfrmUlvoConfiguration* KvStartRurad();
// The whole program; the exit code.
int KvRuradMain(int argc, char** argv);
