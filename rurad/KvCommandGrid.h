#pragma once
// The data grid of the configuration program's dialogs: a command container over a data source,
// its commands on a tool bar of pictures and in the grid's pop-up menu. The program registers the
// maker of the windows' data grid, whose FormButtons adds the grid's own standard commands (find,
// sort, go to the start or end, colours, export, refresh...). Without a registered maker a plain
// grid with only the dialog's own commands stands in (its FormButtons adds nothing).
//
//   KvSetCommandGridMaker([](QWidget* p, TDataSource* s) { auto* g = new TKvDBGrid(p); g->SetDataSource(s); return g; });
#include "foundation/controls/KvContainer.h"

#include <functional>

class QTableView;
class TDataSource;
class TDBGridModel;

using TKvCommandGridMaker = std::function<TKvContainer*(QWidget* AParent, TDataSource* ASource)>;

// Sets the maker of the dialogs' grid (an empty one brings back the plain grid).
void KvSetCommandGridMaker(TKvCommandGridMaker AMaker);
bool KvHasCommandGridMaker();
// A grid over ASource, owned by AParent: the registered maker's, else a plain one.
TKvContainer* KvMakeCommandGrid(QWidget* AParent, TDataSource* ASource);
// The table view that shows a grid's rows (null when it has none).
QTableView* KvCommandGridView(TKvContainer* AGrid);

// The plain grid: a read-only table of the data source under the tool bar; its context menu is
// the commands' pop-up menu and a double click runs the default command.
class TKvPlainCommandGrid : public TKvContainer {
    Q_OBJECT
public:
    TKvPlainCommandGrid(QWidget* AParent, TDataSource* ASource);
    QTableView* View() const { return FView; }

private:
    QTableView* FView;
    TDBGridModel* FModel;
};
