#pragma once
// The runtime started as a user starts it, for the scenario tests: the application object made
// afresh (the login dialog the test expects answers for the user), the alias registry of the
// test's copy of the demo read again, and the main window shown at a set size.
#include "Common/UlvoApplication.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "framework/db/bde/Session.h"

#include <QTest>

// The main window, shown and exposed; nullptr when the start failed.
inline TMainForm* KvStartPlatformShown()
{
    delete gUlvoApp;
    gUlvoApp = nullptr;
    Session().Reload();
    TMainForm* form = KvStartPlatform();
    if (form) {
        form->showNormal();
        form->setGeometry(0, 0, 1280, 900);
        form->activateWindow();
        (void)QTest::qWaitForWindowExposed(form);
    }
    return form;
}
