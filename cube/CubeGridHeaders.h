#pragma once
// TCubeGridHeader: a header grid of the cube grid, over the engine's header view. The vertical
// layout shows the row headers (one column per row dimension), the horizontal one the column
// headers (one row per column dimension, plus the fact captions). A group title is written on the
// first cell of its group, or on the first visible cell when the group starts out of view.
#include "cube/CubeColumnSizer.h"
#include "cube/CubeCommon.h"
#include "framework/core/Events.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QHeaderView>
#include <QSet>
#include <QTableView>

#include <functional>

class QPainter;
class TCubeEngine;
class TCubeGridHeader;

enum TCubeGridHeaderLayot { chlVertical, chlHorizontal };

// The model roles besides the display text: the header icon a cell shows (-1 none; 0..4 the
// aggregation of a fact, 5 a column group continued from the left, 6 a row group continued from
// above) and the borders (TCubeHeaderBorder as an int).
enum : int { CubeIconRole = Qt::UserRole + 1, CubeBordersRole };

class TCubeGridHeaderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCubeGridHeaderModel(TCubeGridHeader* AOwner);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void SetSize(int cols, int rows);

private:
    TCubeGridHeader* FOwner;
    int FRows = 1;
    int FCols = 1;
};

class TCubeGridHeader : public QTableView {
    Q_OBJECT
public:
    explicit TCubeGridHeader(QWidget* AParent = nullptr);

    TCubeEngine* CubeEngine() const { return FEngine; }
    void SetCubeEngine(TCubeEngine* v) { FEngine = v; }
    TCubeGridHeaderLayot Layot() const { return FLayot; }
    void SetLayot(TCubeGridHeaderLayot v) { FLayot = v; }
    bool AutoRefresh() const { return FAutoRefresh; }
    void SetAutoRefresh(bool v) { FAutoRefresh = v; }
    bool AutoHint() const { return FAutoHint; }
    void SetAutoHint(bool v) { FAutoHint = v; }
    bool ModyfyMode() const { return FModyfyMode; }
    void SetModyfyMode(bool v) { FModyfyMode = v; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int v);
    void SetDefaultColWidth(int v) { horizontalHeader()->setDefaultSectionSize(v); }
    TCubeGridHeaderModel* Model() const { return FModel; }
    bool Active() const;

    int RowCount() const { return FModel->rowCount(); }
    int ColCount() const { return FModel->columnCount(); }
    int TopRow() const { return qMax(0, rowAt(0)); }
    int LeftCol() const { return qMax(0, columnAt(0)); }
    void SetTopRow(int v);
    void SetLeftCol(int v);
    int ColWidths(int i) const { return columnWidth(i); }
    void SetColWidths(int i, int w) { setColumnWidth(i, w); }
    // The text the cell shows now (depends on the first visible row or column).
    QString CellText(int ACol, int ARow) const;
    int CellIcon(int ACol, int ARow) const;
    QString HintAt(int ACol, int ARow) const;
    // Paints cell (ACol, ARow) into ARect: the face, the text (a column group's title runs from
    // the group's first visible column over the whole band), the header icon and the borders.
    void DrawCell(QPainter* APainter, const QRect& ARect, int ACol, int ARow) const;
    // The header icons, 16 x 16: 0..4 the aggregation of a fact (sum, minimum, maximum, average,
    // count), 5 a column group continued from the left, 6 a row group continued from above.
    static const QList<QPixmap>& HeaderIcons();

    // Reloads sizes from the engine.
    void Refresh1();
    // Repaints unless in modify mode.
    void Refresh();

    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnColWidthChanged;

    // The user dragged the right border of a row header column to a new width (the row headers
    // take their widths from the row bar's sections: the grid sizes the section).
    std::function<void(int ACol, int AWidth)> OnColumnSized;

    // The column whose right border lies under x (viewport coordinates), where a press starts
    // sizing that column; -1 elsewhere. Both layouts size their columns this way.
    int SizingColumnAt(int x) const;
    bool Sizing() const { return FSizer.Active(); }
    // True once the user has dragged the border of the column: it keeps the width given.
    bool UserSized(int ACol) const { return FUserSized.contains(ACol); }
    // The user gave the column a width elsewhere (the value grid's border): it keeps it.
    void SetUserWidth(int ACol, int AWidth)
    {
        FUserSized.insert(ACol);
        setColumnWidth(ACol, AWidth);
    }
    // The width the column's caption in the last header row needs (its icon and its text).
    int CaptionWidth(int ACol) const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    TCubeGridHeaderModel* FModel;
    TCubeEngine* FEngine = nullptr;
    TCubeGridHeaderLayot FLayot = chlVertical;
    bool FAutoRefresh = false;
    bool FModyfyMode = false;
    bool FAutoHint = false;
    int FDefaultRowHeight = 20;
    int FInfoRows = 0;
    TCubeColumnSizer FSizer; // a column being sized by a drag of its right border
    QSet<int> FUserSized;
};
