#include "foundation/search/KvStringsDialog.h"
#include <QScreen>
#include <QScrollBar>
#include "framework/ui/PlainText.h"

#include <algorithm>

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCp1251Field.h"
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

QString TKvStringsDialog::Name(const QString& line) const
{
    return FWholeLines ? line : NameOf(line);
}

QString TKvStringsDialog::Description(const QString& line) const
{
    return FWholeLines ? QString() : DescriptionOf(line);
}

QString TKvStringsDialog::NewLine(const QString& text) const
{
    return FWholeLines ? text : text + QLatin1Char('=');
}

TKvStringsDialog::TKvStringsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KvStringsDialog"));
    resize(474, 298);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FUi.TreeView1 = new QTreeWidget(this);
    FUi.TreeView1->setObjectName(QStringLiteral("TreeView1"));
    FUi.TreeView1->setHeaderHidden(true);
    FUi.TreeView1->setRootIsDecorated(false);
    FUi.TreeView1->setItemsExpandable(false);
    FUi.TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi.TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUi.TreeView1->setMouseTracking(true);
    FUi.TreeView1->viewport()->setMouseTracking(true);
    FUi.TreeView1->setContextMenuPolicy(Qt::DefaultContextMenu);
    FUi.TreeView1->viewport()->installEventFilter(this);
    layout->addWidget(FUi.TreeView1, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    FUi.memHint = new QPlainTextEdit(FUi.pnlButtons);
    FUi.memHint->setObjectName(QStringLiteral("memHint"));
    FUi.memHint->setReadOnly(true);
    FUi.memHint->setFrameShape(QFrame::NoFrame);
    // A memo without scroll bars on the panel's left, as high as the panel.
    FUi.memHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FUi.memHint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FUi.memHint->setGeometry(5, 4, 137, 30);
    FUi.pnlButtons->installEventFilter(this);
    FUi.memHint->setBackgroundRole(QPalette::Button);
    FUi.memHint->viewport()->setBackgroundRole(QPalette::Button);
    layout->addWidget(FUi.pnlButtons);

    FUi.popMain = new QMenu(this);
    FUi.popMain->setObjectName(QStringLiteral("popMain"));
    FUi.actAdd = FUi.popMain->addAction(QStringLiteral("Добавить"), this, [this] { DoAdd(); });
    FUi.actEdit = FUi.popMain->addAction(QStringLiteral("Изменить"), this, [this] { DoEdit(); });
    FUi.actDelete = FUi.popMain->addAction(QStringLiteral("Удалить"), this, [this] { DoDelete(); });
    FUi.popMain->addSeparator();
    FUi.actChoose = FUi.popMain->addAction(QStringLiteral("Выбрать"), this, [this] { DoChoose(); });
    FUi.actAdd->setObjectName(QStringLiteral("actAdd"));
    FUi.actEdit->setObjectName(QStringLiteral("actEdit"));
    FUi.actDelete->setObjectName(QStringLiteral("actDelete"));
    FUi.actChoose->setObjectName(QStringLiteral("actChoose"));
    FUi.TreeView1->addActions(FUi.popMain->actions());

    connect(FUi.TreeView1, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem* item, int) { ShowDescription(item); });
    connect(FUi.TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { DoChoose(); });
}

QString TKvStringsDialog::ShortHint(const QString& description)
{
    return description.size() > 20 ? description.left(20) + QStringLiteral("...") : description;
}

bool TKvStringsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FUi.pnlButtons && event->type() == QEvent::Resize)
        FUi.memHint->setGeometry(5, 4, 137, std::max(FUi.pnlButtons->height() - 8, 16));
    if (watched == FUi.TreeView1->viewport() && event->type() == QEvent::MouseMove) {
        if (QTreeWidgetItem* item = FUi.TreeView1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            ShowDescription(item);
    }
    if (watched == FUi.TreeView1->viewport() && event->type() == QEvent::ContextMenu) {
        FUi.popMain->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TKvStringsDialog::FillTree()
{
    FUi.TreeView1->clear();
    for (int i = 0; i < FStrings->size(); ++i) {
        auto* item = new QTreeWidgetItem(FUi.TreeView1, QStringList{Name(FStrings->at(i))});
        const QString description = Description(FStrings->at(i));
        item->setToolTip(0, KvPlainToolTip(ShortHint(description)));
        item->setStatusTip(0, description);
    }
    FUi.pnlButtons->SetShowBtnOk(FOptions.testFlag(moChoose) && FUi.TreeView1->topLevelItemCount() > 0);
    // Whole lines are never cut: the column is as wide as the longest, the window grows towards
    // it (up to most of the screen) and scrolls for the rest.
    QHeaderView* header = FUi.TreeView1->header();
    header->setStretchLastSection(!FWholeLines);
    header->setSectionResizeMode(0, FWholeLines ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
    if (FWholeLines) {
        FUi.TreeView1->resizeColumnToContents(0);
        const int wanted = FUi.TreeView1->columnWidth(0) + FUi.TreeView1->frameWidth() * 2
                           + FUi.TreeView1->verticalScrollBar()->sizeHint().width() + 8;
        const QScreen* screen = this->screen();
        const int most = screen ? screen->availableGeometry().width() * 4 / 5 : wanted;
        if (wanted > width())
            resize(std::min(wanted, most), height());
    }
}

void TKvStringsDialog::SelectIndex(int index)
{
    if (index >= 0 && index < FUi.TreeView1->topLevelItemCount()) {
        QTreeWidgetItem* item = FUi.TreeView1->topLevelItem(index);
        FUi.TreeView1->setCurrentItem(item);
        item->setSelected(true);
    }
}

int TKvStringsDialog::SelectedIndex() const
{
    QTreeWidgetItem* item = FUi.TreeView1->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return FUi.TreeView1->indexOfTopLevelItem(item);
}

void TKvStringsDialog::ShowDescription(QTreeWidgetItem* item)
{
    if (!item || !FStrings)
        return;
    const int i = FUi.TreeView1->indexOfTopLevelItem(item);
    if (i < 0 || i >= FStrings->size())
        return;
    const QString description = Description(FStrings->at(i));
    FUi.memHint->setPlainText(description);
    FUi.TreeView1->setToolTip(KvPlainToolTip(ShortHint(description)));
    FUi.TreeView1->setStatusTip(description);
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
    // The lists edited here are kept in the configuration's files: a line their code page cannot
    // hold is asked for again.
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Добавление"), QStringLiteral("Введите"), text))
            return;
    } while (!KvAcceptCp1251Field(windowTitle(), text));
    FStrings->append(NewLine(text));
    FOrigins.append(-1);
    FillTree();
    SelectIndex(FStrings->size() - 1);
}

void TKvStringsDialog::DoEdit()
{
    const int index = SelectedIndex();
    if (!FOptions.testFlag(moEdit) || index < 0)
        return;
    QString text = FUi.TreeView1->topLevelItem(index)->text(0);
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Редактирование"), QStringLiteral("Введите"), text))
            return;
    } while (!KvAcceptCp1251Field(windowTitle(), text));
    // The chosen line itself, also when another line bears the same name.
    (*FStrings)[index] = NewLine(text);
    FillTree();
    SelectIndex(index);
}

void TKvStringsDialog::DoDelete()
{
    const int index = SelectedIndex();
    if (!FOptions.testFlag(moDelete) || index < 0)
        return;
    const QString name = FUi.TreeView1->topLevelItem(index)->text(0);
    if (!AskOk(QStringLiteral("Удалить ") + name))
        return;
    // The chosen line goes, not the first of its name: two lines may share one name.
    FStrings->removeAt(index);
    FOrigins.removeAt(index);
    FillTree();
    SelectIndex(index - 1);
}

bool TKvStringsDialog::ChooseString(int& AIndex, QStringList& AValues, const QString& ACaption)
{
    FStrings = &AValues;
    FOrigins.clear();
    for (int i = 0; i < AValues.size(); ++i)
        FOrigins.append(i);
    setWindowTitle(ACaption);
    if (!FWholeLines)
        for (int i = 0; i < AValues.size(); ++i)
            if (!AValues.at(i).contains(QLatin1Char('=')))
                AValues[i] = AValues.at(i) + QLatin1Char('=');
    FUi.actAdd->setEnabled(FOptions.testFlag(moAdd));
    FUi.actEdit->setEnabled(FOptions.testFlag(moEdit));
    FUi.actDelete->setEnabled(FOptions.testFlag(moDelete));
    FUi.actChoose->setEnabled(FOptions.testFlag(moChoose));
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
    if (!FWholeLines)
        for (int i = 0; i < AValues.size(); ++i)
            AValues[i] = Name(AValues.at(i)).trimmed();
    return result;
}
