#pragma once
// TKvQuickPanel: the user's quick-launch bar of the main window. Its buttons run menu rows (a
// button's "Tag" is the menu code), separators part them, and the main window's own actions
// follow at the end. The layout (edge, entries with their pictures, whether it may be dragged) is
// kept per user in the workstation file.
#include "data/KvMenuDataSet.h"
#include "framework/core/Events.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

class QAction;
class TKvBitmapsBin;


// The edge the bar stands at, with the codes of the saved layout.
enum TKvQuickPanelAlign { qaTop = 0, qaBottom = 1, qaLeft = 2, qaRight = 3 };

class TKvQuickPanel : public QToolBar {
    Q_OBJECT
public:
    explicit TKvQuickPanel(QWidget* AOwner = nullptr);
    ~TKvQuickPanel() override;

    QString UserCaption;
    TKvBitmapsBin* BitmapsBin() const { return FBitmapsBin; }
    void SetBitmapsBin(TKvBitmapsBin* AValue) { FBitmapsBin = AValue; }
    TKvMenuDataSet* MainMenu() const { return FMainMenu; }
    void SetMainMenu(TKvMenuDataSet* AValue) { FMainMenu = AValue; }
    // The actions Prepare appends as buttons (the main window's own commands).
    QList<QAction*> AddActionList;
    bool Dockable() const { return FDockable; }
    // The bar may be dragged to another edge when set.
    void SetDockable(bool AValue);
    TKvQuickPanelAlign Align() const { return FAlign; }
    void SetAlign(TKvQuickPanelAlign AValue);
    // The form the bar docks into (its parent at Prepare).
    QMainWindow* ParentForm() const { return FParentForm; }

    // The entries, the edge or the drag switch were changed since the bar was loaded or saved
    // (by its editor, a drag to another edge, or the program): only then has it anything to store.
    bool Changed() const { return FChanged; }
    virtual void SaveToFile(const QString& AFileName, const QString& ASection);
    virtual void LoadFromFile(const QString& AFileName, const QString& ASection);
    // After loading or editing: the picture list, a separator and the actions of AddActionList.
    void Prepare();
    // The click of every menu button: runs the menu row of the button's code through the menu
    // table's RunMenuProgram. A missing, hidden or disabled row raises an error.
    void UserButtonClick(QObject* Sender);
    void ClearButtons();

    // The bar's entries in order (menu buttons, separators, action buttons).
    QList<QAction*> Buttons() const { return actions(); }
    // A menu button (code, caption, picture index of the store, -1 for none) at the end, clicked
    // through AClick (UserButtonClick when empty).
    QAction* AddMenuButton(int ACode, const QString& ACaption, int APicture, const TNotifyEvent& AClick = {});
    QAction* AddSeparatorButton();
    // An action of AddActionList shown as a button.
    bool IsActionButton(const QAction* AButton) const;
    static int ButtonCode(const QAction* AButton);
    static int ButtonPicture(const QAction* AButton);
    // Shows the buttons' captions beside their pictures.
    void SetShowCaptions(bool AValue);

    // The edge a bar dropped at (X, Y) of a form of that size docks to.
    static TKvQuickPanelAlign DockAlignAt(const QSize& AFormSize, int X, int Y);
    // A drop of the dragged bar at (X, Y) of the parent form: it docks back at that edge.
    void EndDock(int X, int Y);

protected:
    // A bar that may be dragged is taken by the mouse anywhere outside its buttons (its handle
    // included) and docks where the button is let go.
    bool event(QEvent* AEvent) override;
    // Every button the bar shows gets the bar's button size.
    void actionEvent(QActionEvent* AEvent) override;

private:
    // 23 pixels wide and 22 high; with captions shown, as wide as the caption needs.
    void SizeButton(QAction* AButton);
    void ApplyAlign();
    // The drag's start and its drop, in the parent form's coordinates.
    void StartDock();
    QPoint DockPoint(const QPoint& ABarPoint) const;

    TKvBitmapsBin* FBitmapsBin = nullptr;
    QPointer<TKvMenuDataSet> FMainMenu;
    QPointer<QMainWindow> FParentForm;
    QList<QPointer<QAction>> FActionButtons;
    TKvQuickPanelAlign FAlign = qaTop;
    bool FDockable = false;
    bool FChanged = false;
    bool FDragPressed = false;
    bool FDragging = false;
    QPoint FDragStart;
};
