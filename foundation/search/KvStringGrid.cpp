#include "foundation/search/KvStringGrid.h"

#include <QHeaderView>

TKvStringGrid::TKvStringGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    horizontalHeader()->hide();
}

QString TKvStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TKvStringGrid::SetCells(int col, int row, const QString& text)
{
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    it->setText(text);
}

void TKvStringGrid::SwapRows(int a, int b)
{
    for (int col = 0; col < columnCount(); ++col) {
        const QString t = Cells(col, a);
        SetCells(col, a, Cells(col, b));
        SetCells(col, b, t);
    }
}

void TKvStringGrid::MoveLineDown()
{
    const int row = currentRow();
    if (row < 1 || row >= rowCount() - 1)
        return;
    SwapRows(row, row + 1);
    // The moved cell alone is selected, whatever keys are held (Ctrl would add it to the old one).
    setCurrentCell(row + 1, qMax(0, currentColumn()), QItemSelectionModel::ClearAndSelect);
}

void TKvStringGrid::MoveLineUp()
{
    const int row = currentRow();
    if (row <= 1 || row >= rowCount())
        return;
    SwapRows(row, row - 1);
    setCurrentCell(row - 1, qMax(0, currentColumn()), QItemSelectionModel::ClearAndSelect);
}
