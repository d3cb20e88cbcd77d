#include "framework/testsupport/MouseDrag.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

bool KvPlatformDrags()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen")
           && QGuiApplication::platformName() != QLatin1String("minimal");
}

void KvMouseDrag(QWidget* AWidget, QPoint AFrom, QPoint ATo, QWidget* ATarget)
{
    QPointer<QWidget> target = ATarget ? ATarget : AWidget;
    QPointer<QWidget> source = AWidget;
    QPointer<QWidget> window = AWidget->window();
    bool moved = false;
    bool released = false;
    // Once the drag has started, its loop holds the calls below until the button is up: the rest of
    // the way and the release come from inside the loop, when the drag is there (or the moves are
    // over without one).
    std::function<void()> finish = [&] {
        const bool dragging = window && !window->findChildren<QDrag*>().isEmpty();
        if (!dragging && !moved) {
            QTimer::singleShot(10, finish);
            return;
        }
        QWidget* w = target ? target.data() : source.data();
        if (w) {
            QTest::mouseMove(w, ATo + QPoint(0, 3));
            QTest::mouseMove(w, ATo);
            QTest::mouseRelease(w, Qt::LeftButton, {}, ATo);
        }
        released = true;
    };
    QTimer::singleShot(10, finish);
    QTest::mousePress(AWidget, Qt::LeftButton, {}, AFrom);
    const int distance = QApplication::startDragDistance();
    const QPoint step = (ATo - AFrom).y() >= 0 ? QPoint(0, 1) : QPoint(0, -1);
    for (int i = 1; i <= 3 && !released && source; ++i)
        QTest::mouseMove(source, AFrom + step * (distance / 2 * i + 1));
    moved = true;
    QTRY_VERIFY_WITH_TIMEOUT(released, 10000);
    QTest::qWait(20);
}
