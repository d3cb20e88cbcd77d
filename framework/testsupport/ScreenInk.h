#pragma once
// What a widget really paints, for the tests that look at the screen rather than at a model.
#include <QImage>
#include <QRect>
#include <QStringList>

class QAbstractItemView;

// The pixels of the rectangle that stand out from its background (the colour most of its pixels
// have) by a clear step of brightness: the strokes of text or of a drawing.
int KvInkPixels(const QImage& image, const QRect& rect);

// Grabs the view's viewport as painted and answers, for every cell wholly on the screen whose
// display text is not empty, one line "row,column 'text'" when its rectangle holds no ink. Empty when every such
// cell shows its text. AShot, when given, receives the picture.
QStringList KvCellsWithoutInk(QAbstractItemView* AView, QImage* AShot = nullptr);

class QTableView;

// One line "'title' at LEFT..RIGHT of WIDTH" for every shown column of the table whose header
// section does not lie wholly within the header as shown, or is narrower than its title: the
// titles a user cannot read without scrolling. Empty when every title shows whole.
QStringList KvColumnTitlesNotShown(const QTableView* AView);
