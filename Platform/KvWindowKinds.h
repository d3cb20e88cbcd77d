#pragma once
// The window kinds the main window opens by name ("GridWindow", "MasterDetailWindow",
// "ChartWindow", "CubeWindow", "PlanWindow", and any later kind). Each kind registers how its
// window is created and what the opener does around its InitWindow:
//
//   static const bool registered = KvRegisterWindowKind({
//       QStringLiteral("GridWindow"),
//       [](QObject* owner, const TKvWndowDescription& d) { return new TGridForm(owner, d); },
//       /*PlaceNextToActive*/ true, /*ProcessMessagesFirst*/ true});
//
// Until a kind is registered, a stand-in window of that name says that the kind is not
// available, so menus that name it still open something.
#include "Platform/KvDataWindow.h"

#include <QString>
#include <functional>

class IKvDataWindowHost;

struct TKvWindowKind {
    QString Name;
    std::function<TKvDataWindow*(QObject* AOwner, const TKvWndowDescription& ADescription)> Create;
    // The opener places the window 20 pixels right and down of the active one and makes it an
    // MDI child (grid, master-detail); other kinds are MDI children from their creation.
    bool PlaceNextToActive = false;
    // Pending messages are processed before the window is created (grid).
    bool ProcessMessagesFirst = false;
    // Profile settings and hooks before InitWindow, and after it.
    std::function<void(IKvDataWindowHost* AHost, TKvDataWindow* AWindow)> BeforeInit;
    std::function<void(IKvDataWindowHost* AHost, TKvDataWindow* AWindow)> AfterInit;
    // What the opener returns (the meta source of grid and master-detail windows); nullptr by default.
    std::function<QObject*(TKvDataWindow* AWindow)> Result;
    // Set for the built-in stand-ins only.
    bool StandIn = false;
};

// Registers (or replaces) a kind; returns true so it can initialise a static.
bool KvRegisterWindowKind(const TKvWindowKind& AKind);
// The kind of that name (exact), nullptr when none.
const TKvWindowKind* KvFindWindowKind(const QString& AName);
// The names of the five openers of the main window.
const QStringList& KvWindowOpenerNames();

// Where a window's name counts, as a menu item's or a button's procedure names it.
enum TKvWindowNameUse : unsigned {
    // A kind of the main window's openers (registered above).
    wnOpener = 1u << 0,
    // A menu item of it opens a window from its own parameter file.
    wnMenuWindow = 1u << 1,
    // An inner method of a grid window's, a master-detail window's or a container window's
    // buttons that opens it over the current record (a drill-down).
    wnGridDrillDown = 1u << 2,
    wnMasterDetailDrillDown = 1u << 3,
    wnContainerDrillDown = 1u << 4,
    // A menu item launched for design gives its parameter the design marker.
    wnDesign = 1u << 5,
    // The main window's set-up of a button's inner method runs the window link dialog for it.
    wnLinkDialog = 1u << 6,
};
// Every window name (the openers' kinds, "ReportWindow", "Report2Window" and "PrintReport") that
// counts for every use of AUses, in one order: the one list the windows, the menu editor and the
// main window take their names from.
const QStringList& KvWindowNames(unsigned AUses);

// The stand-in of a kind not built into this program: a window that names its kind and file.
class TKvStandInWindow : public TKvDataWindow {
    Q_OBJECT
public:
    TKvStandInWindow(QObject* AOwner, const TKvWndowDescription& ADescription, const QString& AKind);
    void InitWindow() override;
    const QString& Kind() const { return FKind; }
    QString Text() const;

private:
    QString FKind;
    class QLabel* FLabel = nullptr;
};
