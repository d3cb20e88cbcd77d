#pragma once
// A grid keeps its columns' widths in characters and turns them into pixels in its own font
// whenever it lays its columns out (the rows read again, the columns changed, the font changed);
// a border the user drags is kept in characters in the column, and in the pixels it was dragged
// to while the grid's font stays, so that it comes back where it was left.
#include "framework/ui/DBGridColumns.h"

#include <QFont>
#include <QObject>

#include <map>

class QTableView;
class TDBGridModel;

// Characters of a width in pixels in AFont, as GridCharsToPixels turns them back: the nearest
// whole number of "0"s, at least 1.
int GridPixelsToChars(int APixels, const QFont& AFont);

// The widths the user dragged in one grid, kept by the grid as a child object.
class TGridDraggedWidths : public QObject {
    Q_OBJECT
public:
    explicit TGridDraggedWidths(QObject* AGrid);
    // The grid's own (made on first use).
    static TGridDraggedWidths* Of(QObject* AGrid);

    void Dragged(const QString& AFieldName, int AChars, int APixels, const QFont& AFont);
    // The dragged pixels of the field's column, or -1 when its width was not dragged to AChars in AFont.
    int Pixels(const QString& AFieldName, int AChars, const QFont& AFont) const;

private:
    struct TEntry {
        int Chars = 0;
        int Pixels = 0;
        QFont Font;
    };
    std::map<QString, TEntry> FItems; // by the upper-case field name
};

// A plain table view over a grid model whose columns keep their widths in characters.
class TGridCharWidths : public QObject {
    Q_OBJECT
public:
    TGridCharWidths(QTableView* AView, TDBGridModel* AModel);
    // Every column as wide as its characters in the view's font (or as dragged).
    void Apply();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QTableView* FView;
    TDBGridModel* FModel;
    bool FApplying = false;
};
