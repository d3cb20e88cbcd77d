#pragma once
// A drag with the mouse, as the user makes it: the button pressed over one point of a widget,
// moved past the drag distance (the widget starts its drag and the window system's drag loop
// runs), moved over the target point and released there.
#include <QPoint>

class QWidget;

// True when the platform carries drags between widgets; the offscreen platform drops none, so a
// test of a drop runs on a real X server (Xvfb) and skips elsewhere.
bool KvPlatformDrags();

// Drags from AFrom in AWidget to ATo in ATarget (AWidget itself when null), points in the
// widgets' own coordinates (a view's viewport for an item view). Returns when the button is up.
void KvMouseDrag(QWidget* AWidget, QPoint AFrom, QPoint ATo, QWidget* ATarget = nullptr);
