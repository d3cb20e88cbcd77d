#include "foundation/search/KvStringsDialog.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include "framework/core/Application.h"
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString NameOf(const QString& line)
{
    const int p = line.indexOf(QLatin1Char('='));
    return p < 0 ? line : line.left(p);
}

// The system's OK/Cancel question with the application's title.
bool AskOk(const QString& text)
{
    return Dialogs().MessageBox(Application()->Title(), text, mbOK | mbCancel, mtConfirmation) == mrOk;
}

QString DescriptionOf(const QString& line)
{
    const int p = line.indexOf(QLatin1Char('='));
    return p < 0 ? QString() : line.mid(p + 1);
}

} // namespace

TKvStringsDialog::TKvStringsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KvStringsDialog"));
    resize(474, 298);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setItemsExpandable(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setMouseTracking(true);
    TreeView1->viewport()->setMouseTracking(true);
    TreeView1->setContextMenuPolicy(Qt::DefaultContextMenu);
    TreeView1->viewport()->installEventFilter(this);
    layout->addWidget(TreeView1, 1);
    pnlButtons = new TKvComPanel(this);
    memHint = new QPlainTextEdit(pnlButtons);
    memHint->setObjectName(QStringLiteral("memHint"));
    memHint->setReadOnly(true);
    memHint->setFrameShape(QFrame::NoFrame);
    memHint->setGeometry(5, 4, 137, 30);
    memHint->setBackgroundRole(QPalette::Button);
    memHint->viewport()->setBackgroundRole(QPalette::Button);
    layout->addWidget(pnlButtons);

    popMain = new QMenu(this);
    popMain->setObjectName(QStringLiteral("popMain"));
    actAdd = popMain->addAction(QStringLiteral("Добавить"), this, [this] { DoAdd(); });
    actEdit = popMain->addAction(QStringLiteral("Изменить"), this, [this] { DoEdit(); });
    actDelete = popMain->addAction(QStringLiteral("Удалить"), this, [this] { DoDelete(); });
    popMain->addSeparator();
    actChoose = popMain->addAction(QStringLiteral("Выбрать"), this, [this] { DoChoose(); });
    actAdd->setObjectName(QStringLiteral("actAdd"));
    actEdit->setObjectName(QStringLiteral("actEdit"));
    actDelete->setObjectName(QStringLiteral("actDelete"));
    actChoose->setObjectName(QStringLiteral("actChoose"));
    TreeView1->addActions(popMain->actions());

    connect(TreeView1, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem* item, int) { ShowDescription(item); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { DoChoose(); });
}

QString TKvStringsDialog::ShortHint(const QString& description)
{
    return description.size() > 20 ? description.left(20) + QStringLiteral("...") : description;
}

bool TKvStringsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseMove) {
        if (QTreeWidgetItem* item = TreeView1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            ShowDescription(item);
    }
    if (watched == TreeView1->viewport() && event->type() == QEvent::ContextMenu) {
        popMain->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TKvStringsDialog::FillTree()
{
    TreeView1->clear();
    for (int i = 0; i < FStrings->size(); ++i) {
        auto* item = new QTreeWidgetItem(TreeView1, QStringList{NameOf(FStrings->at(i))});
        const QString description = DescriptionOf(FStrings->at(i));
        item->setToolTip(0, ShortHint(description));
        item->setStatusTip(0, description);
    }
    pnlButtons->SetShowBtnOk(FOptions.testFlag(moChoose) && TreeView1->topLevelItemCount() > 0);
}

void TKvStringsDialog::SelectIndex(int index)
{
    if (index >= 0 && index < TreeView1->topLevelItemCount()) {
        QTreeWidgetItem* item = TreeView1->topLevelItem(index);
        TreeView1->setCurrentItem(item);
        item->setSelected(true);
    }
}

int TKvStringsDialog::SelectedIndex() const
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return TreeView1->indexOfTopLevelItem(item);
}

void TKvStringsDialog::ShowDescription(QTreeWidgetItem* item)
{
    if (!item || !FStrings)
        return;
    const int i = TreeView1->indexOfTopLevelItem(item);
    if (i < 0 || i >= FStrings->size())
        return;
    const QString description = DescriptionOf(FStrings->at(i));
    memHint->setPlainText(description);
    TreeView1->setToolTip(ShortHint(description));
    TreeView1->setStatusTip(description);
}

void TKvStringsDialog::DoChoose()
{
    if (FOptions.testFlag(moChoose) && SelectedIndex() >= 0)
        accept();
}

void TKvStringsDialog::DoAdd()
{
    if (!FOptions.testFlag(moAdd))
        return;
    QString text;
    if (!Dialogs().InputQuery(QStringLiteral("Добавление"), QStringLiteral("Введите"), text))
        return;
    FStrings->append(text + QLatin1Char('='));
    FillTree();
    SelectIndex(FStrings->size() - 1);
}

void TKvStringsDialog::DoEdit()
{
    const int index = SelectedIndex();
    if (!FOptions.testFlag(moEdit) || index < 0)
        return;
    const QString name = TreeView1->topLevelItem(index)->text(0);
    QString text = name;
    if (!Dialogs().InputQuery(QStringLiteral("Редактирование"), QStringLiteral("Введите"), text))
        return;
    for (int i = 0; i < FStrings->size(); ++i) {
        if (NameOf(FStrings->at(i)) == name) {
            (*FStrings)[i] = text + QLatin1Char('=');
            break;
        }
    }
    FillTree();
    for (int i = 0; i < FStrings->size(); ++i) {
        if (NameOf(FStrings->at(i)) == text) {
            SelectIndex(i);
            break;
        }
    }
}

void TKvStringsDialog::DoDelete()
{
    const int index = SelectedIndex();
    if (!FOptions.testFlag(moDelete) || index < 0)
        return;
    const QString name = TreeView1->topLevelItem(index)->text(0);
    if (!AskOk(QStringLiteral("Удалить ") + name))
        return;
    for (int i = 0; i < FStrings->size(); ++i) {
        if (NameOf(FStrings->at(i)) == name) {
            FStrings->removeAt(i);
            FillTree();
            SelectIndex(i - 1);
            return;
        }
    }
}

bool TKvStringsDialog::ChooseString(int& AIndex, QStringList& AValues, const QString& ACaption)
{
    FStrings = &AValues;
    setWindowTitle(ACaption);
    for (int i = 0; i < AValues.size(); ++i)
        if (!AValues.at(i).contains(QLatin1Char('=')))
            AValues[i] = AValues.at(i) + QLatin1Char('=');
    actAdd->setEnabled(FOptions.testFlag(moAdd));
    actEdit->setEnabled(FOptions.testFlag(moEdit));
    actDelete->setEnabled(FOptions.testFlag(moDelete));
    actChoose->setEnabled(FOptions.testFlag(moChoose));
    FillTree();
    SelectIndex(AIndex);
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    const int selected = SelectedIndex();
    bool result = false;
    if (selected >= 0) {
        AIndex = selected;
        result = true;
    }
    for (int i = 0; i < AValues.size(); ++i)
        AValues[i] = NameOf(AValues.at(i)).trimmed();
    return result;
}
