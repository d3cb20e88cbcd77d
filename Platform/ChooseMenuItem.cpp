#include "Platform/ChooseMenuItem.h"

#include "Common/KvBitmapsBin.h"
#include "Platform/KvToolsConfig.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const int kCodeRole = Qt::UserRole;
const int kAccessibleRole = Qt::UserRole + 1;

// An item the user may not run: grey, silver while selected.
class TMenuItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (!AIndex.parent().isValid() || AIndex.data(kAccessibleRole).toBool())
            return;
        KvDrawEntryGreyed(*AOption);
    }
};

// The place of a picture for an item whose run type has none in the store: the captions of a
// group stand in one column, as they do where every node keeps room for its picture.
QIcon NoPicture()
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}
} // namespace

TChooseMenuItem::TChooseMenuItem(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("ChooseMenuItem"));
    setWindowTitle(QStringLiteral("Выбор пункта меню"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(360, 420);
    auto* layout = new QVBoxLayout(this);
    FUi.TreeView = new QTreeWidget(this);
    FUi.TreeView->setObjectName(QStringLiteral("TreeView"));
    FUi.TreeView->setHeaderHidden(true);
    FUi.TreeView->setIndentation(19);
    FUi.TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi.TreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUi.TreeView->setItemDelegate(new TMenuItemDelegate(FUi.TreeView));
    layout->addWidget(FUi.TreeView, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    layout->addWidget(FUi.pnlButtons);
    connect(FUi.TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && item->parent())
            done(mrOk);
    });
}

int TChooseMenuItem::NodeCode(const QTreeWidgetItem* ANode)
{
    return ANode ? ANode->data(0, kCodeRole).toInt() : -1;
}

bool TChooseMenuItem::NodeAccessible(const QTreeWidgetItem* ANode)
{
    return ANode && ANode->data(0, kAccessibleRole).toBool();
}

bool TChooseMenuItem::Choose(int& AMenuItemCode, TKvMenuDataSet* AMenu, const QString& AShowingProcNames,
                             bool ADisplayInaccessible, QWidget* AOwner)
{
    TChooseMenuItem dialog(AOwner);
    return dialog.Execute(AMenuItemCode, AMenu, AShowingProcNames, ADisplayInaccessible);
}

QTreeWidgetItem* TChooseMenuItem::Build(TKvMenuDataSet* AMenu, const QString& AShowingProcNames,
                                        bool ADisplayInaccessible, int ACurrentCode)
{
    QTreeWidgetItem* toSelect = nullptr;
    QTreeWidgetItem* group = nullptr;
    QString groupName;
    TKvBitmapsBin* pictures = AMenu->BitmapsBin();
    const bool limited = !AShowingProcNames.trimmed().isEmpty();
    AMenu->DisableControls();
    const TBookmark mark = AMenu->Bookmark();
    try {
        for (AMenu->First(); !AMenu->Eof(); AMenu->Next()) {
            const QString rowGroup = AMenu->Group();
            if (!group || rowGroup != groupName) {
                if (group && group->childCount() == 0)
                    delete group;
                group = new QTreeWidgetItem(FUi.TreeView, QStringList{rowGroup});
                group->setData(0, kCodeRole, -1);
                group->setData(0, kAccessibleRole, false);
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
                groupName = rowGroup;
            }
            const QString name = AMenu->Name();
            const QString runType = AMenu->RunType();
            const QString switches = AMenu->Switches();
            const bool accessible = switches != QLatin1String("HIDE") && switches != QLatin1String("DISABLE");
            if (name == QLatin1String("-"))
                continue;
            if (limited && (runType.isEmpty() || !AShowingProcNames.contains(runType)))
                continue;
            if (!accessible && !ADisplayInaccessible)
                continue;
            auto* item = new QTreeWidgetItem(group, QStringList{name});
            item->setData(0, kCodeRole, AMenu->Code());
            item->setData(0, kAccessibleRole, accessible);
            if (pictures) {
                const int index = pictures->IndexOf(QStringLiteral("MAIN_MENU_PIC_") + runType);
                item->setIcon(0, index >= 0 ? QIcon(pictures->GetPixmap(index)) : NoPicture());
            }
            if (ACurrentCode != -1 && AMenu->Code() == ACurrentCode)
                toSelect = item;
        }
    } catch (...) {
        AMenu->GotoBookmark(mark);
        AMenu->EnableControls();
        throw;
    }
    if (group && group->childCount() == 0 && FUi.TreeView->topLevelItemCount() > 0 &&
        FUi.TreeView->topLevelItem(FUi.TreeView->topLevelItemCount() - 1) == group)
        delete group;
    AMenu->GotoBookmark(mark);
    AMenu->EnableControls();
    return toSelect;
}

bool TChooseMenuItem::Execute(int& AMenuItemCode, TKvMenuDataSet* AMenu, const QString& AShowingProcNames,
                              bool ADisplayInaccessible)
{
    FUi.TreeView->clear();
    if (AMenu) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTreeWidgetItem* select = nullptr;
        try {
            select = Build(AMenu, AShowingProcNames, ADisplayInaccessible, AMenuItemCode);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        FUi.TreeView->expandAll();
        if (select)
            FUi.TreeView->setCurrentItem(select);
    }
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    AMenuItemCode = NodeCode(FUi.TreeView->currentItem());
    return true;
}
