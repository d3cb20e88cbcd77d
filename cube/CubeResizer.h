#pragma once
// TCubeResizer: a small triangular grip in one corner of its parent window that resizes the
// parent when dragged (the drop-down list of a dimension's values puts one in its bottom-right
// corner). The parent never grows past the screen's work area, and the grip follows its corner
// when the parent is resized by other means.
#include "cube/CubeCommon.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class TCubeResizer : public QWidget {
    Q_OBJECT
public:
    explicit TCubeResizer(QWidget* AOwner = nullptr);
    ~TCubeResizer() override;

    TSizeGripPostion Position() const { return FPosition; }
    void SetPosition(TSizeGripPostion v);
    bool TriangleWindow() const { return FTriangleWindow; }
    void SetTriangleWindow(bool v);
    // Moves the grip into its corner of the parent's client area.
    void UpdatePosition();
    // Called when a drag changed the parent's client size.
    TNotifyEvent OnParentResized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyShape();
    void ParentResized();
    QPolygon Triangle() const;

    QPoint FInitScreenMousePos;
    bool FInternalMove = false;
    bool FDragging = false;
    QPoint FOldMouseMovePos;
    QRect FParentRect;      // client width, client height, width, height at the start of a drag
    QPoint FParentOrigin;   // the parent's frame position at the start of a drag
    TSizeGripPostion FPosition = sgpBottomRight;
    bool FTriangleWindow = true;
};
