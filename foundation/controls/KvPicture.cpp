#include "foundation/controls/KvPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QRect KvPictureRect(const QSize& APicture, const QSize& ABox, bool AProportional, bool AStretch)
{
    if (APicture.isEmpty() || ABox.isEmpty())
        return QRect();
    int w = APicture.width();
    int h = APicture.height();
    const bool larger = w > ABox.width() || h > ABox.height();
    if (AStretch || (AProportional && larger)) {
        if (AProportional) {
            const double scale = std::min(double(ABox.width()) / w, double(ABox.height()) / h);
            w = std::max(1, int(std::lround(w * scale)));
            h = std::max(1, int(std::lround(h * scale)));
        } else {
            w = ABox.width();
            h = ABox.height();
        }
    }
    return QRect((ABox.width() - w) / 2, (ABox.height() - h) / 2, w, h);
}

TKvPicture::TKvPicture(QWidget* AParent) : QFrame(AParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TKvPicture::SetPicture(const QImage& AValue)
{
    FPicture = AValue;
    update();
}

void TKvPicture::SetFit(bool AProportional, bool AStretch)
{
    FProportional = AProportional;
    FStretch = AStretch;
    update();
}

QRect TKvPicture::DrawnRect() const
{
    const QRect box = contentsRect();
    const QRect at = KvPictureRect(FPicture.size(), box.size(), FProportional, FStretch);
    return at.isNull() ? QRect() : at.translated(box.topLeft());
}

QSize TKvPicture::sizeHint() const
{
    return QSize(16, 16) + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize TKvPicture::minimumSizeHint() const
{
    return sizeHint();
}

void TKvPicture::paintEvent(QPaintEvent* AEvent)
{
    QFrame::paintEvent(AEvent);
    const QRect at = DrawnRect();
    if (at.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, at.size() != FPicture.size());
    painter.drawImage(at, FPicture);
}
