#pragma once
// TfrmQuickPanelEdit: the editor of the quick panel, "Настройка панели быстрого доступа". A tree
// of the bar's entries (menu buttons and separators, reordered by dragging), commands to add,
// choose and delete them, the bar's edge and whether it may be dragged. The bar changes only on
// Apply; the user profile's editor reaches it through its quick-panel editor seam.
#include "Platform/KvQuickPanel.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

class QAction;
class QMenu;
class QToolBar;
class TKvComPanel;

// The tree of entries: every drop is accepted and moves one node among the roots.
class TKvQuickPanelTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKvQuickPanelTree(QWidget* AParent = nullptr);
    // The drop of ADragged on ATarget: when ATarget directly follows ADragged, ATarget moves before
    // ADragged; otherwise ADragged moves before ATarget.
    void MoveNode(QTreeWidgetItem* ADragged, QTreeWidgetItem* ATarget);

protected:
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
};

class TfrmQuickPanelEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQuickPanelEdit(QWidget* AOwner = nullptr);

    TKvQuickPanel* QuickPanel() const { return FQuickPanel; }
    void SetQuickPanel(TKvQuickPanel* AValue) { FQuickPanel = AValue; }
    TKvQuickPanelAlign Align() const { return FAlign; }
    // Leaves exactly the matching edge action ticked.
    void SetAlign(TKvQuickPanelAlign AValue);
    bool Dockable() const { return FDockable; }

    // Fills the tree from the bar (its action buttons left out).
    void Tune();
    // Shows the editor modally; true on OK.
    bool RunEdit();
    // Rebuilds the bar from the tree.
    void Apply();

    // Commands.
    void AddButton();
    bool ChooseMenuItem();
    void ChoosePicture();
    void AddDelimiter();
    void DeleteButton();
    void RotateAlign();
    void ToggleDragMode();

    // A node's menu code (-1 for a separator) and picture index.
    static int NodeCode(const QTreeWidgetItem* ANode);
    static int NodePicture(const QTreeWidgetItem* ANode);

private:
    QTreeWidgetItem* NewNode(const QString& AText, int ACode, int APicture);
    void SetNodePicture(QTreeWidgetItem* ANode, int APicture);
    void UpdateActions();

    // The form's widgets and actions, as the constructor lays them out.
    struct TUi {
        TKvQuickPanelTree* TreeView = nullptr;
        QToolBar* ToolBar = nullptr;
        QMenu* PopupMenu = nullptr;
        TKvComPanel* ComPanel = nullptr;
        QAction* ChooseMenuItemAction = nullptr;
        QAction* ChoosePictureAction = nullptr;
        QAction* AddButtonAction = nullptr;
        QAction* ActionAddDelimiter = nullptr;
        QAction* DellButon = nullptr;
        QAction* actDragMode = nullptr;
        QAction* actAlign = nullptr;
        QAction* actTop = nullptr;
        QAction* actRight = nullptr;
        QAction* actBottom = nullptr;
        QAction* actLeft = nullptr;
    };
    TUi FUi;

    QPointer<TKvQuickPanel> FQuickPanel;
    QPointer<TKvMenuDataSet> FMenu;
    TKvBitmapsBin* FBitmapsBin = nullptr;
    TNotifyEvent FButtonProcedrue;
    TKvQuickPanelAlign FAlign = qaTop;
    bool FDockable = false;
};
