#include "cube/CubeResizer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyle>

TCubeResizer::TCubeResizer(QWidget* AOwner) : QWidget(AOwner)
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize(extent, extent);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    if (AOwner)
        AOwner->installEventFilter(this);
    ApplyShape();
    UpdatePosition();
}

TCubeResizer::~TCubeResizer()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void TCubeResizer::SetPosition(TSizeGripPostion v)
{
    FPosition = v;
    ApplyShape();
    UpdatePosition();
}

void TCubeResizer::SetTriangleWindow(bool v)
{
    if (v == FTriangleWindow)
        return;
    FTriangleWindow = v;
    ApplyShape();
}

QPolygon TCubeResizer::Triangle() const
{
    const int w = width();
    const int h = height();
    switch (FPosition) {
    case sgpTopLeft:
        return QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(0, h)});
    case sgpTopRight:
        return QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w, h)});
    case sgpBottomLeft:
        return QPolygon({QPoint(0, 0), QPoint(w, h), QPoint(0, h)});
    case sgpBottomRight:
        break;
    }
    return QPolygon({QPoint(w, 0), QPoint(w, h), QPoint(0, h)});
}

void TCubeResizer::ApplyShape()
{
    if (FTriangleWindow)
        setMask(QRegion(Triangle()));
    else
        clearMask();
    const bool nwse = FPosition == sgpTopLeft || FPosition == sgpBottomRight;
    setCursor(nwse ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
}

void TCubeResizer::UpdatePosition()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    const QRect r = p->rect();
    const bool right = FPosition == sgpTopRight || FPosition == sgpBottomRight;
    const bool bottom = FPosition == sgpBottomLeft || FPosition == sgpBottomRight;
    FInternalMove = true;
    move(right ? r.width() - width() : 0, bottom ? r.height() - height() : 0);
    FInternalMove = false;
    raise();
    update();
}

void TCubeResizer::ParentResized()
{
    if (OnParentResized)
        OnParentResized(this);
}

void TCubeResizer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyShape();
}

void TCubeResizer::moveEvent(QMoveEvent* event)
{
    // Moved by anything but itself, the grip goes back to its corner.
    if (!FInternalMove)
        UpdatePosition();
    QWidget::moveEvent(event);
}

bool TCubeResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !FInternalMove)
        UpdatePosition();
    return QWidget::eventFilter(watched, event);
}

void TCubeResizer::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    QWidget* p = parentWidget();
    if (!p || event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    FInitScreenMousePos = event->globalPosition().toPoint();
    FOldMouseMovePos = FInitScreenMousePos;
    const QRect frame = p->frameGeometry();
    FParentRect = QRect(p->width(), p->height(), frame.width(), frame.height());
    FParentOrigin = frame.topLeft();
}

void TCubeResizer::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}

void TCubeResizer::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    QWidget* p = parentWidget();
    const QPoint pos = event->globalPosition().toPoint();
    if (!p || !FDragging || !(event->buttons() & Qt::LeftButton) || FInternalMove || pos == FOldMouseMovePos)
        return;
    const QScreen* screen = p->screen() ? p->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    const int clientW0 = FParentRect.left();
    const int clientH0 = FParentRect.top();
    const int frameW0 = FParentRect.width();
    const int frameH0 = FParentRect.height();
    const int borderW = frameW0 - clientW0;
    const int borderH = frameH0 - clientH0;
    const int dx = pos.x() - FInitScreenMousePos.x();
    const int dy = pos.y() - FInitScreenMousePos.y();
    const bool right = FPosition == sgpTopRight || FPosition == sgpBottomRight;
    const bool bottom = FPosition == sgpBottomLeft || FPosition == sgpBottomRight;
    const QSize oldClient = p->size();
    const QSize minimum = p->minimumSizeHint().expandedTo(p->minimumSize()).expandedTo(QSize(1, 1));

    int x = FParentOrigin.x();
    int y = FParentOrigin.y();
    int clientW = 0;
    int clientH = 0;
    if (right) {
        clientW = clientW0 + dx;
        const int overflow = x + clientW + borderW - (work.x() + work.width());
        if (overflow > 0)
            clientW -= overflow;
    } else {
        int frameW = frameW0 - dx;
        const int overflow = work.x() - (x + frameW0 - frameW);
        if (overflow > 0)
            frameW -= overflow;
        clientW = frameW - borderW;
    }
    if (bottom) {
        clientH = clientH0 + dy;
        const int overflow = y + clientH + borderH - (work.y() + work.height());
        if (overflow > 0)
            clientH -= overflow;
    } else {
        int frameH = frameH0 - dy;
        const int overflow = work.y() - (y + frameH0 - frameH);
        if (overflow > 0)
            frameH -= overflow;
        clientH = frameH - borderH;
    }
    clientW = qMax(clientW, minimum.width());
    clientH = qMax(clientH, minimum.height());
    // A left or top corner moves the parent so that its opposite edge stays.
    if (!right)
        x = FParentOrigin.x() + frameW0 - (clientW + borderW);
    if (!bottom)
        y = FParentOrigin.y() + frameH0 - (clientH + borderH);
    FInternalMove = true;
    p->move(x, y);
    p->resize(clientW, clientH);
    FInternalMove = false;
    FOldMouseMovePos = pos;
    if (p->size() != oldClient)
        ParentResized();
    UpdatePosition();
}

void TCubeResizer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor colours[4] = {pal.color(QPalette::Light), pal.color(QPalette::Dark), pal.color(QPalette::Dark),
                               pal.color(QPalette::Button)};
    const int w = width();
    const int h = height();
    // Stripes parallel to the long edge, one pixel nearer the corner each, in groups of four.
    for (int start = 0; start + 4 <= w; start += 4) {
        for (int k = 0; k < 4; ++k) {
            const int d = start + k; // distance of the line from the long edge
            painter.setPen(colours[k]);
            switch (FPosition) {
            case sgpBottomRight:
                painter.drawLine(w - 1, d, d, h - 1);
                break;
            case sgpBottomLeft:
                painter.drawLine(0, d, w - 1 - d, h - 1);
                break;
            case sgpTopRight:
                painter.drawLine(d, 0, w - 1, h - 1 - d);
                break;
            case sgpTopLeft:
                painter.drawLine(w - 1 - d, 0, 0, h - 1 - d);
                break;
            }
        }
    }
}
