#pragma once
// TCubeGridCases: the value grid of the cube grid. A table view over the engine's value cells
// (TCubeGridCells): the aggregated values, or percentages of their column or row totals; totals on
// the info background, negative values in red. The last row holds the column totals and the last
// VisibleCaseCount columns the row totals, one per visible fact.
#include "cube/CubeColumnSizer.h"
#include "cube/CubeCommon.h"
#include "framework/core/Events.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

class TCubeEngine;
class TCubeGridCases;

// Value colours: black for values >= 0, red for negative ones.
constexpr unsigned COLOR_POSITIV = 0x000000;
constexpr unsigned COLOR_NEGATIV = 0x0000FF;

class TCubeGridCasesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCubeGridCasesModel(TCubeGridCases* AOwner);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Takes the engine's sizes (1 x 1 without an active engine).
    void Reload();
    // The text a cell shows (empty for an empty cell or without an engine).
    QString CellText(int ACol, int ARow) const;

private:
    TCubeGridCases* FOwner;
    int FRows = 1;
    int FCols = 1;
};

class TCubeGridCases : public QTableView {
    Q_OBJECT
public:
    explicit TCubeGridCases(QWidget* AParent = nullptr);

    TCubeEngine* CubeEngine() const { return FEngine; }
    void SetCubeEngine(TCubeEngine* v);
    TCubeGridCasesShowMethod ShowCase() const { return FShowCase; }
    void SetShowCase(TCubeGridCasesShowMethod v);
    bool AutoHint() const { return FAutoHint; }
    void SetAutoHint(bool v) { FAutoHint = v; }
    bool ModyfyMode() const { return FModyfyMode; }
    void SetModyfyMode(bool v) { FModyfyMode = v; }
    int VisibleCaseCount() const { return FVisibleCaseCount; }
    TCubeGridCasesModel* Model() const { return FModel; }

    int RowCount() const { return FModel->rowCount(); }
    int ColCount() const { return FModel->columnCount(); }
    int Row() const;
    int Col() const;
    void SetRow(int v);
    void SetCol(int v);
    int TopRow() const;
    int LeftCol() const;
    void SetTopRow(int v);
    void SetLeftCol(int v);
    void SetDefaultRowHeight(int v);
    void SetDefaultColWidth(int v);

    // The value of a cell as shown by the method: the value, or a percentage of the column total
    // or of the row total of the same fact (0 when that total is 0, or without an active engine).
    virtual double CellByType(int ACol, int ARow, TCubeGridCasesShowMethod ACasesShowMethod) const;
    // Reloads the sizes from the engine.
    void Refresh1();
    bool Active() const;

    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnDblClick;
    // The user dragged the right border of a column to a new width.
    std::function<void(int ACol, int AWidth)> OnColumnSized;
    // The column whose right border lies under x (viewport coordinates), where a press starts
    // sizing that column; -1 elsewhere.
    int SizingColumnAt(int x) const;
    bool Sizing() const { return FSizer.Active(); }
    // The hint shown for the cell under the pointer ("label = value"), empty outside.
    QString CurrentHint() const { return FHint; }
    QString HintAt(int ACol, int ARow) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    TCubeGridCasesModel* FModel;
    TCubeEngine* FEngine = nullptr;
    bool FModyfyMode = false;
    bool FAutoHint = false;
    TCubeGridCasesShowMethod FShowCase = csmValues;
    int FVisibleCaseCount = 0;
    QString FHint;
    TCubeColumnSizer FSizer; // a column being sized by a drag of its right border
};
