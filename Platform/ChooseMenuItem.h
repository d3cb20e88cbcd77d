#pragma once
// TChooseMenuItem: the menu-item chooser "Выбор пункта меню". A tree of the menu table's groups and
// items (optionally only items of some run types, optionally with inaccessible ones in grey);
// the chosen item's code is returned.
#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class TKvComPanel;
class TKvMenuDataSet;

class TChooseMenuItem : public QDialog {
    Q_OBJECT
public:
    explicit TChooseMenuItem(QWidget* AOwner = nullptr);

    // True after acceptance: AMenuItemCode becomes the chosen item's code (-1 for a group).
    // AShowingProcNames, when not blank, limits the items to run types that occur inside it.
    static bool Choose(int& AMenuItemCode, TKvMenuDataSet* AMenu, const QString& AShowingProcNames,
                       bool ADisplayInaccessible, QWidget* AOwner = nullptr);
    bool Execute(int& AMenuItemCode, TKvMenuDataSet* AMenu, const QString& AShowingProcNames,
                 bool ADisplayInaccessible);

    // The code of a node (-1 for a group) and whether it is accessible.
    static int NodeCode(const QTreeWidgetItem* ANode);
    static bool NodeAccessible(const QTreeWidgetItem* ANode);

private:
    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QTreeWidget* TreeView = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    QTreeWidgetItem* Build(TKvMenuDataSet* AMenu, const QString& AShowingProcNames, bool ADisplayInaccessible,
                           int ACurrentCode);

    TUi FUi;
};
