#pragma once
// An editable string grid whose current row can move up or down; row 0 is the fixed title row.
#include <QTableWidget>

class TKvStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TKvStringGrid(QWidget* parent = nullptr);

    // The text of a cell (empty when the cell has no item) and its setter.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    int Row() const { return currentRow(); }

    // Swap the current row with the next one and follow it; nothing on the last row.
    void MoveLineDown();
    // Swap the current row with the previous one and follow it; nothing on rows 0 and 1.
    void MoveLineUp();

private:
    void SwapRows(int a, int b);
    // Row 0 is the fixed title row: its cells are drawn as titles and cannot be chosen or edited.
    void FixTitleRow();
};
