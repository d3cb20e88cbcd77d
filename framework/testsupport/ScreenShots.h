#pragma once
// The checks of the screenshot gallery: a window is grabbed as the user sees it, written as a PNG,
// and its picture is searched for what a user would find broken: a blank window, a grid cell whose
// value is not empty but shows no text, a child widget outside its parent or over a sibling, and
// what ShotReading.h reads in it (cut texts, misspelt or English words, charts drawn twice,
// placeholder pictures).
#include <QImage>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

namespace KvShots {

// The folder the gallery writes to: $KV_SHOTS_DIR, else "shots" under the current folder.
QString Folder();

// Shows AWindow if it is a window not yet shown, waits until it is painted, writes Folder()/AName.png and returns the
// faults found in the picture, each beginning with AName.
QStringList Check(QWidget* AWindow, const QString& AName);

// The picture of AWindow as it is on the screen now (after pending paints); a window not yet
// shown is shown first.
QImage Grab(QWidget* AWindow);

// True when nearly all of the picture is one colour.
bool IsBlank(const QImage& AShot);

// The cells of the item views inside AWindow that are visible in AShot (grabbed from AWindow),
// whose display text is not empty, and that hold no ink: "caption [row, column] 'text'".
QStringList EmptyCells(QWidget* AWindow, const QImage& AShot);

// The cells of one view, as above.
QStringList EmptyCells(QAbstractItemView* AView, QWidget* AWindow, const QImage& AShot);

// Visible child widgets of AWindow that stick out of their parent or lie over a visible sibling.
QStringList Misplaced(QWidget* AWindow);

// True when the rectangle ARect of AShot holds ink: pixels clearly apart from its main colour.
bool HasInk(const QImage& AShot, const QRect& ARect);

} // namespace KvShots
