#include "plugins/contract/KvCopyAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>

namespace {
constexpr int kInterval = 70; // milliseconds a picture

void DrawFolder(QPainter& APainter, const QRectF& ARect)
{
    QPainterPath tab;
    tab.addRoundedRect(QRectF(ARect.left(), ARect.top(), ARect.width() * 0.45, ARect.height() * 0.3), 2, 2);
    APainter.setPen(QColor(150, 110, 20));
    APainter.setBrush(QColor(235, 190, 70));
    APainter.drawPath(tab);
    APainter.drawRoundedRect(QRectF(ARect.left(), ARect.top() + ARect.height() * 0.2, ARect.width(),
                                    ARect.height() * 0.8),
                             2, 2);
}
} // namespace

TKvCopyAnimation::TKvCopyAnimation(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Animate1"));
    setMinimumHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TKvCopyAnimation::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    FTimer.start(kInterval, this);
}

void TKvCopyAnimation::hideEvent(QHideEvent* AEvent)
{
    FTimer.stop();
    QWidget::hideEvent(AEvent);
}

void TKvCopyAnimation::timerEvent(QTimerEvent* AEvent)
{
    if (AEvent->timerId() != FTimer.timerId()) {
        QWidget::timerEvent(AEvent);
        return;
    }
    FFrame = (FFrame + 1) % FrameCount;
    update();
}

void TKvCopyAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height() - 4;
    const qreal w = h * 1.3;
    const QRectF from(width() / 2.0 - 80, 2, w, h);
    const QRectF to(width() / 2.0 + 80 - w, 2, w, h);
    DrawFolder(p, from);
    DrawFolder(p, to);
    // The sheet: along an arc from the left folder to the right one.
    const qreal t = qreal(FFrame) / (FrameCount - 1);
    const qreal x = from.center().x() + (to.center().x() - from.center().x()) * t;
    const qreal y = from.top() + h * 0.15 - std::sin(t * M_PI) * h * 0.1;
    const QRectF sheet(x - h * 0.25, y, h * 0.5, h * 0.65);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(sheet.left() + 2, sheet.top() + sheet.height() * i / 4.5),
                   QPointF(sheet.right() - 2, sheet.top() + sheet.height() * i / 4.5));
}
