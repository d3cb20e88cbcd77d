#pragma once
// Sizing a column of one of the cube's grids by dragging its right border: where a press starts a
// sizing, which column is being sized, and the width the pointer gives it. The header grid and
// the value grid share it.
#include <QTableView>
#include <QtGlobal>

class TCubeColumnSizer {
public:
    // The column among AView's first AColCount whose right border lies under x (viewport
    // coordinates), where a press starts sizing it; -1 elsewhere.
    static int BorderAt(const QTableView* AView, int AColCount, int x)
    {
        for (int c = qMax(0, AView->columnAt(0)); c >= 0 && c < AColCount; ++c) {
            const int right = AView->columnViewportPosition(c) + AView->columnWidth(c);
            if (x >= right - 3 && x <= right + 1)
                return c;
            if (right > x + 1 || right > AView->viewport()->width())
                break;
        }
        return -1;
    }

    bool Active() const { return FCol >= 0; }
    int Column() const { return FCol; }
    // A press at x on the border of ACol: the distance from the pointer to the border is kept.
    void Start(const QTableView* AView, int ACol, int x)
    {
        FCol = ACol;
        FOfs = AView->columnViewportPosition(ACol) + AView->columnWidth(ACol) - x;
    }
    void Stop() { FCol = -1; }
    // The width the pointer at x gives the column being sized (1 pixel at the least).
    int WidthAt(const QTableView* AView, int x) const
    {
        return qMax(1, x + FOfs - AView->columnViewportPosition(FCol));
    }

private:
    int FCol = -1; // the column being sized, -1 none
    int FOfs = 0;  // the pointer's distance to its border when the press came
};
