#pragma once
// The planning grid: days as rows, planned items as columns grouped under a strip of group
// captions; each data cell holds a quantity and a day type. Filled from a TKvBrainTree; saving
// replaces the stored plan by one record per filled cell.
#include "Platform/KvBrainTree.h"
#include "foundation/KvConst.h"
#include "framework/core/Graphics.h"

#include <QFrame>
#include <QTableWidget>

#include <memory>
#include <vector>

class QLabel;
class QStyledItemDelegate;

// TDirection (diLeft, diRight, diUp, diDown) comes from KvConst.

// One data cell's plan values; its codes are fixed when the grid is built.
class TKvBrainGridCell {
public:
    double Fact = 0;
    QStringList CodeValues; // group code, item code, day code
    QStringList CaptionValues; // group, item and day as the grid shows them
    QString DayType;        // "", "WEEKEND", "REPAIR", "WORKDAY" or what the records hold
};

// A caption over the columns of one group.
class TKvBrainGroupCell : public QFrame {
    Q_OBJECT
public:
    explicit TKvBrainGroupCell(QWidget* AParent = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    bool Last = false;
    QLabel* Label() const { return FLabel; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void ResizeLabel();
    QString FCaption;
    QLabel* FLabel = nullptr;
};

// The string grid under the strip. Cells are addressed as (column, row) with column 0 the day
// captions (the vertical header) and row 0 the item captions (the horizontal header).
class TKvBrainStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TKvBrainStringGrid(QWidget* AParent = nullptr);
    int ColCount() const { return columnCount() + 1; }
    int RowCount() const { return rowCount() + 1; }
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& AText);
    int Col() const { return currentColumn() + 1; }
    int Row() const { return currentRow() + 1; }
    void SetCurrent(int ACol, int ARow);
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int AWidth);
    int LeftCol() const;
    int VisibleColCount() const;

signals:
    void TopLeftChanged();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
};

class TKvBrainGrid : public QFrame {
    Q_OBJECT
public:
    explicit TKvBrainGrid(QWidget* AParent = nullptr);
    ~TKvBrainGrid() override;

    TKvBrainStringGrid* Grid() const { return FGrid; }
    QFrame* GroupPanel() const { return FGroupPanel; }
    QFrame* FirstGroupCell() const { return FFirstCell; }
    TKvBrainTree* BrainTree() const { return FBrainTree; }
    void SetBrainTree(TKvBrainTree* AValue) { FBrainTree = AValue; }
    bool Loaded() const { return FLoaded; }

    TKvPlanProgressEvent OnGridRead;
    TKvPlanProgressEvent OnGridWrite;

    // Builds the grid from the tree and fills it.
    void Prepare();
    // The cell object of a data cell (null outside the data cells).
    TKvBrainGridCell* GridCell(int ACol, int ARow) const;
    // The tree cell of an item column (null for column 0 and outside).
    TKvBrainTreeCell* ColumnItem(int ACol) const;
    // All cells checked; numbers go to Fact. False when any non-blank text is not a number.
    bool ScanCellsCheck();
    // Replaces the stored plan by the grid's cells (the caller holds the transaction).
    void ScanCellsWrite();
    // Deletes the stored plan of the table's current filter; false (after a message) when the data
    // set is not a table.
    bool DeletePlan();

    void PointDay(const QString& ADayType);
    void PointAllDays(const QString& ADayType);
    void PointWeekEndAuto();
    void MoveCell(TDirection ADirection);
    void MoveHalfCell(TDirection ADirection);
    void JoinCells(int ASourceCol, int ASourceRow, int ATargetCol, int ATargetRow);
    void RepaintGrid();
    void TuneGroupCells();
    const std::vector<TKvBrainGroupCell*>& GroupCells() const { return FGroupCells; }
    // The background a data or fixed cell is drawn with.
    TColor CellColor(int ACol, int ARow) const;

    static constexpr TColor FilledColor = 13303807;
    static constexpr TColor RepairColor = 13026816;
    static constexpr TColor WeekEndColor = 10329599;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ClearGroupCells();
    void FormRows();
    void BuildColumn();
    void TuneColsToTextWidth();
    void TuneWidthToTree();
    void MakeGridCells();
    void FillGridCells();
    void WriteCell(TDataSet* ADataSet, int ACol, int ARow);
    void RunTopLeftChanged();
    int CellIndex(int ACol, int ARow) const;
    TKvBrainRefer* DayRefer() const;

    TKvBrainStringGrid* FGrid = nullptr;
    QFrame* FGroupPanel = nullptr;
    QFrame* FFirstCell = nullptr;
    std::vector<TKvBrainGroupCell*> FGroupCells;
    std::vector<std::unique_ptr<TKvBrainGridCell>> FCells;
    std::vector<TKvBrainTreeCell*> FColumnItems; // index = column - 1
    QPointer<TKvBrainTree> FBrainTree;
    bool FLoaded = false;
    bool FTuning = false;
};
