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

class TMainForm;

struct TKvWindowKind {
    QString Name;
    std::function<TKvDataWindow*(QObject* AOwner, const TKvWndowDescription& ADescription)> Create;
    // The opener places the window 20 pixels right and down of the active one and makes it an
    // MDI child (grid, master-detail); other kinds are MDI children from their creation.
    bool PlaceNextToActive = false;
    // Pending messages are processed before the window is created (grid).
    bool ProcessMessagesFirst = false;
    // Profile settings and hooks before InitWindow, and after it.
    std::function<void(TMainForm* AMainForm, TKvDataWindow* AWindow)> BeforeInit;
    std::function<void(TMainForm* AMainForm, TKvDataWindow* AWindow)> AfterInit;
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
