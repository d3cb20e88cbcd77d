#pragma once
// The program block of the documentation program: the application object, the login, the main
// window and the search dialog; then the message loop until the main window closes.
#include "Common/KvProgramStart.h"

class TfrmMetaDataTree;

inline constexpr const char* KvZuzProgramName = "ULVO Documentation 2.153";

// The login step; the login dialog (KvLoginApp) unless a test answers it.
TKvLoginStep& KvZuzLogin();
// Start-up up to the shown main window (the tree loads at its first paint); nullptr when the
// login was refused. The application object is created (in gUlvoApp) when missing.
TfrmMetaDataTree* KvStartZuzoridiziza();
int KvZuzoridizizaMain(int argc, char** argv);
