#pragma once
// TCubeGrid: the pivot-table view of a cube engine. Three dimension bars (available dimensions on
// top, row dimensions in the corner, column dimensions above the column headers), the row and
// column header grids and the value grid. Bound to the engine through a data link, it rebuilds
// itself after every build; it shows values or percentages, keeps its header grids scrolled and
// sized with the value grid, takes dimensions dropped from the bars, and fills the cell-detail
// data set with the source records behind the current cell.
#include "cube/CubeCommon.h"
#include "cube/CubeEngine.h"
#include "framework/core/Events.h"
#include "framework/core/Graphics.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>
#include <memory>

class TCubeDimensionBar;
class TCubeGridCases;
class TCubeGridHeader;
class TClientDataSet;
class TCubeGrid;
class QBoxLayout;

class TCubeGridDataLink : public TCubeDataLink {
public:
    explicit TCubeGridDataLink(TCubeGrid* AOwner);
    void Refresh() override;

private:
    TCubeGrid* FGrid;
};

using TCubePercentEvent = std::function<void(QObject* Sender, int Percent, const QString& Caption)>;
// The pointer moved over a part of the grid (X, Y in that part's client coordinates).
using TCubeMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// A character typed in a part of the grid; a handler that clears Key swallows it.
using TCubeKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

class TCubeGrid : public QWidget {
    Q_OBJECT
public:
    explicit TCubeGrid(QWidget* AParent = nullptr);
    ~TCubeGrid() override;

    TCubeEngine* CubeEngine() const;
    void SetCubeEngine(TCubeEngine* v);
    void Refresh();
    TCubeGridCasesShowMethod CaseShowAs() const { return FCaseShowAs; }
    void SetCaseShowAs(TCubeGridCasesShowMethod v);
    int Row() const;
    void SetRow(int v);

    void DoCellDetail();
    TClientDataSet* CellDetail() const { return FCellDetail.get(); }
    void ClearDetail();

    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int v);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int v);
    TColor DimensionColor() const { return FDimensionColor; }
    void SetDimensionColor(TColor v);
    const QFont& DimensionFont() const { return FDimensionFont; }
    void SetDimensionFont(const QFont& v);
    TColor AvailableDimensionColor() const;
    void SetAvailableDimensionColor(TColor v);
    TColor ColDimensionColor() const;
    void SetColDimensionColor(TColor v);
    TColor RowDimensionColor() const;
    void SetRowDimensionColor(TColor v);
    bool AutoHint() const { return FAutoHint; }
    void SetAutoHint(bool v);

    TCubeDimensionBar* AvailableDimensions() const { return FAvailableDimensions; }
    TCubeDimensionBar* ColDimensions() const { return FColDimensions; }
    TCubeDimensionBar* RowDimensions() const { return FRowDimensions; }
    TCubeGridHeader* RowHeaders() const { return FRowHeaders; }
    TCubeGridHeader* ColHeaders() const { return FColHeaders; }
    TCubeGridCases* Cases() const { return FCases; }
    QWidget* TopFrame() const { return FpnlTopFrame; }
    QWidget* CornerPanel() const { return FpnlLeftTopFrame; }

    // Dropping a dimension dragged from a bar onto the corner panel (takes it out of the cube) or
    // onto the column headers (makes it the first column or row dimension when that side is empty).
    bool CornerDragOver(QObject* Source);
    void CornerDragDrop(QObject* Source);
    bool ColHeadersDragOver(QObject* Source);
    void ColHeadersDragDrop(QObject* Source);

    // The filter-button pictures every bar draws: normal, hover, filtered, filtered and hover.
    static const QList<QPixmap>& FilterButtonImages();

    TNotifyEvent BeforeUpdate;
    TNotifyEvent AfterUpdate;
    TNotifyEvent BeforeCellDetail;
    TNotifyEvent AfterCellDetail;
    TCubePercentEvent OnPercentCellDetail;
    // The events of the grid's parts: a click on the frame panels, the bars, the header grids or
    // the value grid, the pointer moving over them, a key typed in the bars, the header grids or
    // the value grid, a double click on the value grid. Sender is the part.
    void SetOnClick(const TNotifyEvent& v);
    void SetOnMouseMove(const TCubeMouseMoveEvent& v);
    void SetOnKeyPress(const TCubeKeyPressEvent& v) { FOnKeyPress = v; }
    void SetOnDblClick(const TNotifyEvent& v);
    void SetOnKeyDown(const std::function<void(QKeyEvent*)>& v) { FOnKeyDown = v; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void RowHeaderWidths();
    // Value columns as wide as their captions and values need (those the user sized keep theirs).
    void FitColumnWidths();
    // The header grids end where the value grid's view ends (not under its scroll bars), so that
    // both scroll alike to the last column and row.
    void AlignHeadersWithValues();
    // The header grids take the value grid's first visible row and column and its offsets.
    void SyncHeaders();
    // The part of the grid an event of this object belongs to (a view for its viewport), or null.
    QWidget* PartOf(QObject* o) const;
    void DoResize();

    TColor FColor = clBtnFace;
    int FDefaultRowHeight = 20;
    bool FAutoHint = false;
    int FDefaultColWidth = 60;
    TColor FDimensionColor = clBlue;
    QFont FDimensionFont;
    TCubeGridCasesShowMethod FCaseShowAs = csmValues;
    std::unique_ptr<TClientDataSet> FCellDetail;
    std::unique_ptr<TCubeGridDataLink> FDataLink;
    QWidget* FpnlTopFrame = nullptr;
    QWidget* FpnlLeftTopFrame = nullptr;
    QWidget* FpnlCols = nullptr;
    TCubeGridHeader* FRowHeaders = nullptr;
    TCubeGridHeader* FColHeaders = nullptr;
    TCubeDimensionBar* FAvailableDimensions = nullptr;
    TCubeDimensionBar* FColDimensions = nullptr;
    TCubeDimensionBar* FRowDimensions = nullptr;
    TCubeGridCases* FCases = nullptr;
    QBoxLayout* FColHeadersBox = nullptr;
    QBoxLayout* FRowHeadersBox = nullptr;
    std::function<void(QKeyEvent*)> FOnKeyDown;
    TNotifyEvent FOnClick;
    TCubeMouseMoveEvent FOnMouseMove;
    TCubeKeyPressEvent FOnKeyPress;
    bool FRefreshing = false;
    bool FSyncing = false;
};
