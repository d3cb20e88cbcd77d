#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include <algorithm>

namespace KvShots {

namespace {

// A widget's name for a fault: its object name, else its class, with its parent's.
QString Describe(const QWidget* w)
{
    auto one = [](const QWidget* x) {
        return x->objectName().isEmpty() ? QString::fromLatin1(x->metaObject()->className()) : x->objectName();
    };
    return w->parentWidget() ? one(w->parentWidget()) + QLatin1Char('/') + one(w) : one(w);
}

// The part of AWidget's rectangle that its ancestors up to ATop leave visible, in ATop's
// coordinates.
QRect VisibleRect(const QWidget* AWidget, const QWidget* ATop, QRect ALocal)
{
    QRect r(AWidget->mapTo(ATop, ALocal.topLeft()), ALocal.size());
    for (const QWidget* p = AWidget->parentWidget(); p && p != ATop; p = p->parentWidget())
        r &= QRect(p->mapTo(ATop, QPoint(0, 0)), p->size());
    return r & ATop->rect();
}

bool Close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 48 && std::abs(qGreen(a) - qGreen(b)) <= 48 &&
           std::abs(qBlue(a) - qBlue(b)) <= 48;
}

// Widgets whose children may lie outside them or over each other: the contents of scroll areas and
// the MDI area, pages of a stack, and strips whose cells scroll with a grid (property
// "kvScrolledStrip").
bool FreeLayout(const QWidget* AParent)
{
    if (AParent->property("kvScrolledStrip").toBool())
        return true;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(AParent->parentWidget()))
        if (area->viewport() == AParent)
            return true;
    return qobject_cast<const QStackedWidget*>(AParent) || qobject_cast<const QMdiArea*>(AParent) ||
           qobject_cast<const QMdiSubWindow*>(AParent);
}

// Pairs Qt lays over each other on purpose.
bool AllowedOverlap(const QWidget* a, const QWidget* b)
{
    auto pair = [&](auto isFirst, auto isSecond) {
        return (isFirst(a) && isSecond(b)) || (isFirst(b) && isSecond(a));
    };
    auto tabBar = [](const QWidget* w) { return qobject_cast<const QTabBar*>(w) != nullptr; };
    auto stack = [](const QWidget* w) { return qobject_cast<const QStackedWidget*>(w) != nullptr; };
    auto anyone = [](const QWidget*) { return true; };
    auto scrollBarBox = [](const QWidget* w) {
        return w->objectName().startsWith(QLatin1String("qt_scrollarea_")) ||
               qobject_cast<const QScrollBar*>(w) != nullptr;
    };
    auto tableCorner = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) && qobject_cast<const QTableView*>(w->parentWidget());
    };
    return pair(tabBar, stack) || pair(scrollBarBox, anyone) || pair(tableCorner, anyone);
}

void CheckChildren(const QWidget* AParent, const QWidget* ATop, QStringList& AFaults)
{
    QList<const QWidget*> shown;
    for (QObject* o : AParent->children()) {
        auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(ATop) || w->width() <= 0 || w->height() <= 0)
            continue;
        shown << w;
    }
    const bool free = FreeLayout(AParent);
    const QRect inside = AParent->rect().adjusted(-1, -1, 1, 1);
    for (int i = 0; i < shown.size(); ++i) {
        const QWidget* w = shown[i];
        if (!free && !inside.contains(w->geometry()) && !qobject_cast<const QToolBar*>(AParent))
            AFaults << QStringLiteral("%1 lies outside its parent (%2,%3 %4x%5 in %6x%7)")
                           .arg(Describe(w))
                           .arg(w->x())
                           .arg(w->y())
                           .arg(w->width())
                           .arg(w->height())
                           .arg(AParent->width())
                           .arg(AParent->height());
        if (!free)
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRect common = w->geometry() & shown[j]->geometry();
                if (common.width() > 3 && common.height() > 3 && !AllowedOverlap(w, shown[j]))
                    AFaults << QStringLiteral("%1 lies over %2").arg(Describe(w), Describe(shown[j]));
            }
        CheckChildren(w, ATop, AFaults);
    }
}

// The display text of a cell as a painting delegate would show it.
QString CellText(const QModelIndex& AIndex)
{
    return AIndex.data(Qt::DisplayRole).toString().trimmed();
}

// The indices of a view's cells that are within its viewport.
QList<QModelIndex> VisibleCells(QAbstractItemView* AView)
{
    QList<QModelIndex> cells;
    QAbstractItemModel* model = AView->model();
    if (!model)
        return cells;
    const QRect port = AView->viewport()->rect();
    if (auto* table = qobject_cast<QTableView*>(AView)) {
        const int firstRow = std::max(0, table->rowAt(0));
        int lastRow = table->rowAt(port.height() - 1);
        if (lastRow < 0)
            lastRow = model->rowCount(table->rootIndex()) - 1;
        const int firstCol = std::max(0, table->columnAt(0));
        int lastCol = table->columnAt(port.width() - 1);
        if (lastCol < 0)
            lastCol = model->columnCount(table->rootIndex()) - 1;
        for (int r = firstRow; r <= lastRow; ++r) {
            if (table->isRowHidden(r))
                continue;
            for (int c = firstCol; c <= lastCol; ++c)
                if (!table->isColumnHidden(c))
                    cells << model->index(r, c, table->rootIndex());
        }
        return cells;
    }
    if (auto* tree = qobject_cast<QTreeView*>(AView)) {
        for (QModelIndex i = tree->indexAt(QPoint(1, 1)); i.isValid(); i = tree->indexBelow(i)) {
            if (tree->visualRect(i).top() > port.bottom())
                break;
            for (int c = 0; c < model->columnCount(i.parent()); ++c)
                if (!tree->isColumnHidden(c))
                    cells << i.siblingAtColumn(c);
        }
        return cells;
    }
    const int rows = std::min(model->rowCount(AView->rootIndex()), 2000);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = model->index(r, 0, AView->rootIndex());
        if (AView->visualRect(i).intersects(port))
            cells << i;
    }
    return cells;
}

} // namespace

QString Folder()
{
    QString dir = qEnvironmentVariable("KV_SHOTS_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/shots");
    QDir().mkpath(dir);
    return dir;
}

QImage Grab(QWidget* AWindow)
{
    if (AWindow->isWindow() && !AWindow->isVisible())
        AWindow->show();
    if (AWindow->isWindow())
        (void)QTest::qWaitForWindowExposed(AWindow, 2000);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return AWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsBlank(const QImage& AShot)
{
    if (AShot.isNull() || AShot.width() < 2 || AShot.height() < 2)
        return true;
    QHash<QRgb, int> counts;
    const int step = std::max(1, int(std::sqrt(double(AShot.width()) * AShot.height() / 40000.0)));
    int total = 0;
    for (int y = 0; y < AShot.height(); y += step)
        for (int x = 0; x < AShot.width(); x += step) {
            ++counts[AShot.pixel(x, y)];
            ++total;
        }
    int most = 0;
    for (int n : counts)
        most = std::max(most, n);
    return most > total * 0.985;
}

bool HasInk(const QImage& AShot, const QRect& ARect)
{
    const QRect r = ARect & AShot.rect();
    if (r.isEmpty())
        return false;
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[AShot.pixel(x, y)];
    QRgb back = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!Close(it.key(), back))
            ink += it.value();
    return ink >= 4;
}

QStringList EmptyCells(QAbstractItemView* AView, QWidget* AWindow, const QImage& AShot)
{
    QStringList faults;
    const QString name = Describe(AView);
    for (const QModelIndex& i : VisibleCells(AView)) {
        const QString text = CellText(i);
        if (text.isEmpty())
            continue;
        // The cell without its grid lines and focus frame; a cell cut by the viewport's edge may
        // have its text in the part not shown, unless it is wider than the viewport.
        const QRect port = AView->viewport()->rect();
        const QRect whole = AView->visualRect(i);
        if (!port.contains(whole) && whole.width() <= port.width())
            continue;
        const QRect cell = whole.adjusted(3, 3, -3, -3) & port;
        if (cell.width() < 6 || cell.height() < 6)
            continue;
        const QRect shown = VisibleRect(AView->viewport(), AWindow, cell);
        if (shown.width() < 6 || shown.height() < 6 || shown != QRect(AView->viewport()->mapTo(AWindow, cell.topLeft()), cell.size()))
            continue;
        if (!HasInk(AShot, shown))
            faults << QStringLiteral("%1 [%2, %3] '%4' shows no text").arg(name).arg(i.row()).arg(i.column()).arg(text.left(40));
    }
    return faults;
}

QStringList EmptyCells(QWidget* AWindow, const QImage& AShot)
{
    QStringList faults;
    for (QAbstractItemView* view : AWindow->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(AWindow) || qobject_cast<QHeaderView*>(view) || view->window() != AWindow->window())
            continue;
        faults << EmptyCells(view, AWindow, AShot);
    }
    return faults;
}

QStringList Misplaced(QWidget* AWindow)
{
    QStringList faults;
    CheckChildren(AWindow, AWindow, faults);
    return faults;
}

QStringList Check(QWidget* AWindow, const QString& AName)
{
    QStringList faults;
    if (!AWindow)
        return {AName + QStringLiteral(": no window")};
    const QImage shot = Grab(AWindow);
    const QString file = Folder() + QLatin1Char('/') + AName + QStringLiteral(".png");
    if (!shot.save(file))
        faults << QStringLiteral("cannot write ") + file;
    // An MDI window's title bar is drawn by its frame: what counts is what its content shows.
    QImage content = shot;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(AWindow); frame && frame->widget())
        content = shot.copy(QRect(frame->widget()->mapTo(frame, QPoint(0, 0)), frame->widget()->size()));
    if (IsBlank(content))
        faults << QStringLiteral("the window is blank");
    faults << EmptyCells(AWindow, shot) << Misplaced(AWindow) << Reading(AWindow);
    for (QString& f : faults)
        f.prepend(AName + QStringLiteral(": "));
    return faults;
}

} // namespace KvShots
