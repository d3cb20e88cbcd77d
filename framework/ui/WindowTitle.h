#pragma once
// The title a window manager draws in a window's frame: every dialog is made wide enough to show
// its whole title as it is shown, and the screenshot gallery checks titles by the same measure.
#include <QString>

class QWidget;

// The width of a frame that shows ATitle whole: the title in the bold of the style's title-bar
// font, the window's icon at the left and the buttons to minimise, maximise and close at the
// right, each as wide as the title bar is high, and a margin of that height.
int KvTitleBarWidth(const QString& ATitle);

// Widens the top-level dialog AWindow, while it is narrower than its title needs, to show the
// title whole (never wider than its screen). Nothing for a window without a frame.
void KvFitWindowToTitle(QWidget* AWindow);

// Makes every dialog of the program fit its title as it is shown (installed once, with the
// application; also when the application is created later).
void InstallTitleFitting();
