// Draws the pictures of the foundation controls into PNG files (run by hand; not part of the build):
//   g++ -std=c++17 -fPIC main.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/kvpics && /tmp/kvpics .
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

void Save(const QString& dir, const QString& name, int size, const std::function<void(QPainter&)>& draw)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (size != 16)
        p.scale(size / 16.0, size / 16.0);
    draw(p);
    p.end();
    img.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

const QColor Ink(40, 40, 48);
const QColor Blue(40, 100, 200);
const QColor Red(200, 40, 40);
const QColor Green(40, 150, 60);
const QColor Paper(250, 250, 245);

void Calendar(QPainter& p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), Red);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(3 + c * 2.8, 7.5 + r * 2.2, 1.6, 1.4));
}

void Folder(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void Dots(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(4 + i * 4, 11), 1.3, 1.3);
}

void Calculator(QPainter& p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(220, 220, 225));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    p.fillRect(QRectF(4, 3, 8, 3), QColor(190, 220, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(4 + c * 3, 7.5 + r * 2.2, 1.8, 1.4));
}

void Cross(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void Magnifier(QPainter& p)
{
    p.setPen(QPen(Ink, 1.6));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    p.setPen(QPen(Ink, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

void Check(QPainter& p)
{
    p.setPen(QPen(Green, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    p.drawPath(path);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    Save(dir, "EDIT_DATE", 16, Calendar);
    Save(dir, "CALENDAR", 16, Calendar);
    Save(dir, "EDIT_OPEN", 16, Folder);
    Save(dir, "OPEN", 16, Folder);
    Save(dir, "EDIT_COMPLEX", 16, Dots);
    Save(dir, "EDIT_NONE", 16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        QPolygonF tri({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)});
        p.drawPolygon(tri);
    });
    Save(dir, "USER_COMPUTE", 16, Calculator);
    Save(dir, "CALCULATOR", 16, Calculator);
    Save(dir, "SCRIPT", 16, [](QPainter& p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(Blue, 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4 + (i % 2) * 2, 4.5 + i * 2.5), QPointF(11.5, 4.5 + i * 2.5));
    });
    Save(dir, "CANCEL", 16, [](QPainter& p) { Cross(p, Red); });
    Save(dir, "CLOSE", 16, [](QPainter& p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        Cross(p, Red);
    });
    Save(dir, "FIND", 16, Magnifier);
    Save(dir, "GRID_FIND", 16, Magnifier);
    Save(dir, "EXPORT", 16, [](QPainter& p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(1.5, 3.5, 9, 11));
        p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(6, 7), QPointF(14, 7));
        p.drawLine(QPointF(11, 4), QPointF(14, 7));
        p.drawLine(QPointF(11, 10), QPointF(14, 7));
    });
    Save(dir, "PROGRESS_PAUSE", 16, [](QPainter& p) {
        p.fillRect(QRectF(4, 3, 3, 10), Blue);
        p.fillRect(QRectF(9, 3, 3, 10), Blue);
    });
    Save(dir, "PROGRESS_STOP", 16, [](QPainter& p) { p.fillRect(QRectF(3.5, 3.5, 9, 9), Red); });
    Save(dir, "PROGRESS_RUN", 16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawPolygon(QPolygonF({QPointF(4, 3), QPointF(13, 8), QPointF(4, 13)}));
    });
    Save(dir, "CALC_OK", 16, Check);
    Save(dir, "ERROR_WINDOW", 32, [](QPainter& p) {
        p.setPen(QPen(QColor(140, 20, 20), 0.8));
        p.setBrush(Red);
        p.drawEllipse(QPointF(8, 8), 7, 7);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
        p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    });
    return 0;
}
