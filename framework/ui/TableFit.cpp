#include "framework/ui/TableFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// The layouts between AView and AWindow keep their size hints: make them ask again, up to the
// window (a table inside a tab page or a composite control is not the window's direct child).
void ForgetSizes(QWidget* AWindow, QWidget* AView)
{
    for (QWidget* w = AView; w; w = w->parentWidget()) {
        if (QLayout* layout = w->layout())
            layout->invalidate();
        if (w == AWindow)
            break;
        w->updateGeometry();
    }
}

} // namespace

int KvTableWidthForColumns(const QTableView* AView, int AColumnsWidth)
{
    const QHeaderView* rows = AView->verticalHeader();
    int rowHeaders = 0;
    if (!rows->isHidden()) {
        // An empty table's row headers are not laid out yet: room for two characters, as rows
        // numbered or marked take.
        const int margin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
        rowHeaders = std::max(rows->sizeHint().width(), rows->fontMetrics().horizontalAdvance(QStringLiteral("00")) +
                                                            2 * margin + 2);
    }
    const int scrollBar = AView->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : AView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                            AView->verticalScrollBar());
    const int columns = AColumnsWidth >= 0 ? AColumnsWidth : AView->horizontalHeader()->length();
    return 2 * AView->frameWidth() + rowHeaders + columns + scrollBar;
}

int KvWindowWidthForColumns(QWidget* AWindow, QTableView* AView, int AColumnsWidth)
{
    // The window's own layout says how much it needs around the table: ask it with the table
    // held at the width of its columns.
    const int held = AView->minimumWidth();
    AView->setMinimumWidth(KvTableWidthForColumns(AView, AColumnsWidth));
    ForgetSizes(AWindow, AView);
    int wanted = AWindow->sizeHint().width();
    AView->setMinimumWidth(held);
    ForgetSizes(AWindow, AView);
    const QScreen* screen = AWindow->screen() ? AWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The window manager's frame takes a few pixels on either side.
        const int frame = AWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, AWindow);
        wanted = std::min(wanted, screen->availableGeometry().width() - 2 * std::max(frame, 4));
    }
    return wanted;
}

void KvWidenToShowColumns(QWidget* AWindow, QTableView* AView)
{
    const int wanted = KvWindowWidthForColumns(AWindow, AView);
    if (wanted > AWindow->width())
        AWindow->resize(wanted, AWindow->height());
}
