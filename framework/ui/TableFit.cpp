#include "framework/ui/TableFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

int KvTableWidthForColumns(const QTableView* AView)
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
    return 2 * AView->frameWidth() + rowHeaders + AView->horizontalHeader()->length() + scrollBar;
}

void KvWidenToShowColumns(QWidget* AWindow, QTableView* AView)
{
    // The window's own layout says how much it needs around the table: ask it with the table
    // held at the width of its columns.
    const int held = AView->minimumWidth();
    AView->setMinimumWidth(KvTableWidthForColumns(AView));
    if (QLayout* layout = AWindow->layout())
        layout->invalidate();
    int wanted = AWindow->sizeHint().width();
    AView->setMinimumWidth(held);
    if (QLayout* layout = AWindow->layout())
        layout->invalidate();
    const QScreen* screen = AWindow->screen() ? AWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The window manager's frame takes a few pixels on either side.
        const int frame = AWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, AWindow);
        wanted = std::min(wanted, screen->availableGeometry().width() - 2 * std::max(frame, 4));
    }
    if (wanted > AWindow->width())
        AWindow->resize(wanted, AWindow->height());
}
