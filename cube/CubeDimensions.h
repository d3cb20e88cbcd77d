#pragma once
// TCubeDimensions: a dimension bar of the cube grid. One owner-drawn section per dimension of one
// side of the cube (columns, rows, or the available dimensions on neither side). A section dragged
// within the bar, onto another bar or onto the grid rearranges the cube and rebuilds the engine
// (a rearrangement the engine refuses is taken back); the filter button at the right end of a
// section opens the value list of that dimension (TfrmCubeSelectDimList).
//
// Not to be confused with the dimension collection TCubeDimensions of CubeCommon.h: this class
// is the widget and lives in its own header; both are reached by their header names.
#include "cube/CubeCommon.h"
#include "framework/core/Events.h"
#include "framework/core/Graphics.h"

#include <QDrag>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>

class TCubeEngine;
class TCubeSourceFields;
class TCubeSourceField;
class TfrmCubeSelectDimList;
class QDrag;
class QPixmap;

// Cursor numbers shown while a dimension is dragged over a bar.
enum : int { crSwapDim = 1001, crLeftDim = 1002, crRightDim = 1003, crDragDefault = -12 };

struct THeaderSection {
    QString Text;
    int Width = 0;
    int MinWidth = 20;
    int MaxWidth = 10000;
    int Left = 0;
    int Right() const { return Left + Width; }
};

class TCubeDimensionBar : public QWidget {
    Q_OBJECT
public:
    explicit TCubeDimensionBar(QWidget* AParent = nullptr);
    ~TCubeDimensionBar() override;

    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }
    TCubeDimensionTypes DimensionType() const { return FDimensionType; }
    void SetDimensionType(TCubeDimensionTypes v);
    TCubeSourceFields* Fields() const { return FFields; }
    int FieldCount() const;
    QColor SectionColor() const { return FSectionColor; }
    void SetSectionColor(const QColor& v);
    bool EnableFilter() const { return FEnableFilter; }
    void SetEnableFilter(bool v);
    const QFont& DimensionFont() const { return FDimensionFont; }
    void SetDimensionFont(const QFont& v);
    bool AutoScale() const { return FAutoScale; }
    void SetAutoScale(bool v);
    // The four filter-button pictures: normal, hover, filtered, filtered and hover; not owned.
    const QList<QPixmap>* IconImages() const { return FIconImages; }
    void SetIconImages(const QList<QPixmap>* v) { FIconImages = v; update(); }
    int DragCellNum() const { return FDragCellNum; }
    void SetDragCellNum(int v) { FDragCellNum = v; }
    QObject* DragSource() const { return FDragSource; }
    void SetDragSource(QObject* v) { FDragSource = v; }
    // The cursor a drag from this bar shows now (crSwapDim..crRightDim, crDragDefault).
    int DragCursor() const { return FDragCursor; }
    void SetDragCursor(int v);

    QList<THeaderSection>& Sections() { return FSections; }
    const QList<THeaderSection>& Sections() const { return FSections; }
    // The picture index the filter button of a section shows (0..3), -1 without a button.
    int ButtonImageIndex(int section) const;

    void Refresh1();
    void RecalcSize();
    void ScaleSections();
    int CalcSectionWidth(int no);

    void DoFiltration(int FieldNo);
    void CloseFiltrationWindow();
    // The one value list of all bars (nullptr when none was opened yet).
    static TfrmCubeSelectDimList* FiltrationWindow();

    void SwapFields(TCubeDimensionBar* Source, int srcIndex, int dstIndex);
    void ChangeFields(TCubeDimensionBar* Source, int srcIndex, int dstIndex);
    void AddField(int Index, const QString& FieldName);
    void RemoveField(int Index);

    int GetSectionNo(int X, int Y) const;
    bool IsButtonEnter(int X, int Y) const;
    bool IsResizeZone(int X, int Y) const;
    TDropPosition GetDropPosition(int X, int Y) const;
    // The section whose right border the user can drag at (X, Y), -1 when none.
    int SizingSection(int X, int Y) const;

    // Drag and drop in client coordinates; Source is the widget the drag comes from.
    bool DragOver(QObject* Source, int X, int Y);
    void DragLeave(QObject* Source);
    void DragDrop(QObject* Source, int X, int Y);
    // A press (filter button or the start of a drag) in client coordinates.
    void PressAt(int X, int Y);
    // The user dragged a section border to a new width.
    void ResizeSection(int no, int width);

    TNotifyEvent OnSectionResize;
    // Notifies the owner that a drag from this bar has started (the grid starts the real drag).
    std::function<void(TCubeDimensionBar*)> OnStartDrag;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TCubeDimensions* Side() const;
    QString FieldNameAt(int i) const;
    void LayoutSections();
    void Rebuild(const std::function<void()>& undo);
    void StartDrag();
    int TextWidth(const QFont& f, const QString& s) const;

    TCubeDimensionTypes FDimensionType = cdtCols;
    TCubeSourceFields* FFields = nullptr;
    QColor FSectionColor = Qt::blue;
    bool FEnableFilter = false;
    bool FActiveButton = false;
    int FActiveSection = -1;
    bool FVisibleWindow = false;
    int FDragCellNum = -1;
    QObject* FDragSource = nullptr;
    QFont FDimensionFont;
    bool FAutoScale = false;
    const QList<QPixmap>* FIconImages = nullptr;
    TCubeEngine* FCubeEngine = nullptr;
    int FDragCursor = crDragDefault;
    QPointer<QDrag> FDrag;
    QList<THeaderSection> FSections;
    QPoint FPressPos;
    int FSizing = -1;
    int FSizingStart = 0;
};

// The mime type a dimension drag carries.
QString CubeDimensionMimeType();
// The picture of a drag cursor (crSwapDim, crLeftDim, crRightDim); null for any other.
QPixmap CubeDimensionCursorPicture(int ACursor);
