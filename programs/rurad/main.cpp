// The configuration program `rurad`: the administrator edits one configuration folder. Its
// dialogs' grids are the data grid of the windows, with the grid's own standard commands.
#include "reports/KvDBGrid.h"
#include "rurad/KvCommandGrid.h"
#include "rurad/RuradProgram.h"

int main(int argc, char** argv)
{
    KvSetCommandGridMaker([](QWidget* AParent, TDataSource* ASource) -> TKvContainer* {
        auto* grid = new TKvDBGrid(AParent);
        grid->SetDataSource(ASource);
        return grid;
    });
    return KvRuradMain(argc, argv);
}
