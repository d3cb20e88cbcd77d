#include "foundation/search/KvStringGrid.h"

#include <QHeaderView>

TKvStringGrid::TKvStringGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { FixTitleRow(); });
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { FixTitleRow(); });
}

void TKvStringGrid::FixTitleRow()
{
    if (rowCount() == 0)
        return;
    for (int col = 0; col < columnCount(); ++col) {
        QTableWidgetItem* it = item(0, col);
        if (!it) {
            it = new QTableWidgetItem;
            setItem(0, col, it);
        }
        // Neither the mouse nor the keys make a title the current cell; it reads as a title.
        it->setFlags(Qt::NoItemFlags);
        it->setBackground(palette().button());
        it->setForeground(palette().buttonText());
    }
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
    if (row == 0)
        FixTitleRow();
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
