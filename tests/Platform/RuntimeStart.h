#pragma once
// The runtime started as a user starts it, for the scenario tests: the application object made
// afresh (the login dialog the test expects answers for the user), the alias registry of the
// test's copy of the demo read again, and the main window shown at a set size.
#include "Common/UlvoApplication.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "framework/db/bde/Session.h"
#include "DialogKeys.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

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

// Chooses AItem from the main menu's group AGroup with the mouse, as a user does; the window it
// opened (or brought to the front when it was open), nullptr when the group or item is missing or
// the item is disabled.
inline TKvWindow* KvChooseFromMenu(TMainForm* AForm, const QString& AGroup, const QString& AItem)
{
    QMenuBar* bar = AForm->menuBar();
    QAction* group = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == AGroup)
            group = a;
    if (!group || !group->menu())
        return nullptr;
    AForm->activateWindow();
    QApplication::setActiveWindow(AForm);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(group).center());
    Settle();
    QMenu* menu = group->menu();
    if (!menu->isVisible())
        return nullptr;
    const QList<TKvWindow*> before = AForm->MdiChildren();
    for (QAction* a : menu->actions())
        if (a->text() == AItem) {
            if (!a->isEnabled()) {
                menu->close();
                return nullptr;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            Settle();
            for (TKvWindow* w : AForm->MdiChildren())
                if (!w->Released() && (!before.contains(w) || w->InitialCaption().endsWith(AItem)))
                    return w;
            return nullptr;
        }
    menu->close();
    return nullptr;
}
