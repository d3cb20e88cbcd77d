// The resize grip: dragging grows its parent within the screen's work area, a top-left grip keeps
// the parent's bottom edge, and the grip follows its corner.
#include "cube/CubeResizer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

namespace {

void Send(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Drag(TCubeResizer* grip, const QPoint& from, const QPoint& to)
{
    Send(grip, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(grip, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(grip, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class TstCubeResizer : public QObject {
    Q_OBJECT

private slots:
    void bottomRightGripStopsAtTheWorkArea()
    {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget parent(nullptr, Qt::FramelessWindowHint);
        parent.setGeometry(work.x() + 100, work.y() + 100, 200, 150);
        auto* grip = new TCubeResizer(&parent);
        parent.show();
        int resized = 0;
        grip->OnParentResized = [&](QObject*) { ++resized; };
        QCOMPARE(grip->pos(), QPoint(200 - grip->width(), 150 - grip->height()));
        QVERIFY(!grip->mask().isEmpty());

        const QPoint start = parent.mapToGlobal(QPoint(199, 149));
        Drag(grip, start, start + QPoint(5000, 10));
        QCOMPARE(parent.frameGeometry().right(), work.right());
        QCOMPARE(parent.height(), 160);
        QCOMPARE(resized, 1);
        QCOMPARE(grip->pos(), QPoint(parent.width() - grip->width(), parent.height() - grip->height()));

        // Moving without the button held does nothing.
        const QSize before = parent.size();
        Send(grip, QEvent::MouseMove, start + QPoint(-50, -50), Qt::NoButton, Qt::NoButton);
        QCOMPARE(parent.size(), before);
    }

    void topLeftGripGrowsUpwards()
    {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget parent(nullptr, Qt::FramelessWindowHint);
        parent.setGeometry(work.x() + 100, work.y() + 300, 200, 150);
        auto* grip = new TCubeResizer(&parent);
        grip->SetPosition(sgpTopLeft);
        parent.show();
        QCOMPARE(grip->pos(), QPoint(0, 0));
        const int bottom = parent.frameGeometry().bottom();
        const QPoint start = parent.mapToGlobal(QPoint(1, 1));
        Drag(grip, start, start + QPoint(-20, -50));
        QCOMPARE(parent.height(), 200);
        QCOMPARE(parent.width(), 220);
        QCOMPARE(parent.frameGeometry().bottom(), bottom);
        // Upwards past the work area: the top edge stops there.
        const QPoint again = parent.mapToGlobal(QPoint(1, 1));
        Drag(grip, again, again + QPoint(0, -5000));
        QCOMPARE(parent.frameGeometry().top(), work.top());
        QCOMPARE(parent.frameGeometry().bottom(), bottom);
    }

    void gripFollowsItsCorner()
    {
        QWidget parent;
        parent.resize(200, 150);
        auto* grip = new TCubeResizer(&parent);
        grip->SetPosition(sgpBottomLeft);
        parent.show();
        parent.resize(300, 220);
        QCOMPARE(grip->pos(), QPoint(0, 220 - grip->height()));
        // Moved away by anyone else, it goes back to its corner.
        grip->move(40, 30);
        QCOMPARE(grip->pos(), QPoint(0, 220 - grip->height()));
        grip->SetPosition(sgpTopRight);
        grip->move(5, 100);
        QCOMPARE(grip->pos(), QPoint(300 - grip->width(), 0));
        grip->SetTriangleWindow(false);
        QVERIFY(grip->mask().isEmpty());
    }
};

QTEST_MAIN(TstCubeResizer)
#include "tst_cuberesizer.moc"
