#pragma once
// A data window's grid read as a user reads it: focused by a click, a row found by what a column
// shows, a cell that is really painted, a configured button found by its caption and pressed, and
// the rows any data window shows.
#include "DialogKeys.h"
#include "Platform/KvContainerWindow.h"
#include "foundation/controls/KvContainer.h"
#include "framework/db/DataSet.h"
#include "framework/testsupport/ScreenShots.h"
#include "reports/KvDBGrid.h"

#include <QAbstractItemModel>
#include <QToolButton>

// The grid of a window's panel, focused as after a click into it.
inline TKvDBWeelGrid* FocusGrid(TKvDBGrid* APanel)
{
    TKvDBWeelGrid* grid = APanel->DBGrid;
    grid->window()->activateWindow();
    grid->setFocus();
    Settle();
    return grid;
}

// The grid's column titled ACaption (-1: none).
inline int GridColumn(TKvDBWeelGrid* AGrid, const QString& ACaption)
{
    QAbstractItemModel* m = AGrid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == ACaption)
            return c;
    return -1;
}

// The row of the grid whose column ACaption shows AText (-1: none); every row is fetched first.
inline int RowShowing(TKvDBWeelGrid* AGrid, const QString& ACaption, const QString& AText)
{
    const int col = GridColumn(AGrid, ACaption);
    if (col < 0)
        return -1;
    QAbstractItemModel* m = AGrid->model();
    while (m->canFetchMore(QModelIndex()))
        m->fetchMore(QModelIndex());
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, col).data().toString() == AText)
            return r;
    return -1;
}

// True when the cell of column ACaption in the row showing AText is painted with text.
inline bool PaintedInGrid(TKvDBWeelGrid* AGrid, const QString& ACaption, const QString& AText)
{
    const int row = RowShowing(AGrid, ACaption, AText);
    if (row < 0)
        return false;
    const QModelIndex index = AGrid->model()->index(row, GridColumn(AGrid, ACaption));
    AGrid->scrollTo(index);
    Settle();
    QWidget* window = AGrid->window();
    const QImage shot = KvShots::Grab(window);
    const QRect cell = AGrid->visualRect(index).adjusted(3, 3, -3, -3);
    return KvShots::HasInk(shot, QRect(AGrid->viewport()->mapTo(window, cell.topLeft()), cell.size()));
}

// The tool button of the configured button ACaption on a panel.
inline QToolButton* ToolButton(TKvDBGrid* APanel, const QString& ACaption)
{
    for (int i = 0; i < APanel->Bill.Count(); ++i)
        if (APanel->Bill.Items(i)->Caption == ACaption && APanel->Bill.Items(i)->ToolButton)
            return APanel->Bill.Items(i)->ToolButton;
    return nullptr;
}

// Presses the command ACaption of AComponent's bar as the user does: its tool button when it
// shows, else its entry behind the bar's extension arrow. False when the bar has no such command.
inline bool PressCommand(TKvContainer* AComponent, const QString& ACaption)
{
    for (int i = 0; i < AComponent->Bill.Count(); ++i) {
        const TKvBillItem* item = AComponent->Bill.Items(i);
        if (item->Caption != ACaption)
            continue;
        if (item->ToolButton && item->ToolButton->isVisible()) {
            QTest::mouseClick(item->ToolButton, Qt::LeftButton);
            return true;
        }
        if (item->Action) {
            item->Action->trigger();
            return true;
        }
    }
    return false;
}

// The component of a data window: a cube, chart or plan window's own, else its grid "Component"
// (a master-detail window's orders).
inline TKvContainer* WindowComponent(TKvDataWindow* AWindow)
{
    if (auto* container = qobject_cast<TKvContainerWindow*>(AWindow))
        return container->Container();
    return AWindow->findChild<TKvContainer*>(QStringLiteral("Component"));
}

// The rows a data window shows: its grid's rows, or the records an analysis window draws from.
inline int RowsShown(TKvDataWindow* AWindow)
{
    if (auto* grid = qobject_cast<TKvDBGrid*>(WindowComponent(AWindow)))
        return grid->DBGrid->model()->rowCount();
    auto* container = qobject_cast<TKvContainerWindow*>(AWindow);
    TDataSet* ds = container ? container->DataSet() : nullptr;
    return ds && ds->Active() ? ds->RecordCount() : 0;
}
