#include "foundation/search/KvChooseMultiString.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

TKvChoiceListBox::TKvChoiceListBox(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TKvChoiceListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (Partner && event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TKvChoiceListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (Partner && event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TKvChoiceListBox::dropEvent(QDropEvent* event)
{
    if (!Partner || event->source() != Partner) {
        event->ignore();
        return;
    }
    // The move itself is done by the dialog; Qt must not remove the dragged item a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (OnDropFromPartner)
        OnDropFromPartner();
}

TKvMultiStringDialog::TKvMultiStringDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KvMultiStringDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    page->setFixedSize(568, 406 - 37);
    layout->addWidget(page);
    lblFrom = new QLabel(page);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblFrom->move(28, 19);
    lblTo = new QLabel(page);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->move(336, 19);
    lbxFrom = new TKvChoiceListBox(page);
    lbxFrom->setObjectName(QStringLiteral("lbxFrom"));
    lbxFrom->setGeometry(28, 40, 200, 305);
    lbxTo = new TKvChoiceListBox(page);
    lbxTo->setObjectName(QStringLiteral("lbxTo"));
    lbxTo->setGeometry(338, 40, 200, 305);
    lbxFrom->Partner = lbxTo;
    lbxTo->Partner = lbxFrom;
    auto makeButton = [&](const QString& name, const QString& caption, int y) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(name);
        b->setGeometry(259, y, 50, 25);
        b->setAutoDefault(false);
        return b;
    };
    btnRight = makeButton(QStringLiteral("btnRight"), QStringLiteral(">"), 56);
    btnLeft = makeButton(QStringLiteral("btnLeft"), QStringLiteral("<"), 88);
    btnAllRight = makeButton(QStringLiteral("btnAllRight"), QStringLiteral(">>"), 120);
    btnAllLeft = makeButton(QStringLiteral("btnAllLeft"), QStringLiteral("<<"), 152);
    pnlButtons = new TKvComPanel(this);
    layout->addWidget(pnlButtons);

    connect(btnRight, &QPushButton::clicked, this, [this] { MoveRight(); });
    connect(btnLeft, &QPushButton::clicked, this, [this] { MoveLeft(); });
    connect(btnAllRight, &QPushButton::clicked, this, [this] { MoveAllRight(); });
    connect(btnAllLeft, &QPushButton::clicked, this, [this] { MoveAllLeft(); });
    connect(lbxFrom, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { MoveRight(); });
    connect(lbxTo, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { MoveLeft(); });
    lbxTo->OnDropFromPartner = [this] { MoveRight(); };
    lbxFrom->OnDropFromPartner = [this] { MoveLeft(); };
}

void TKvMultiStringDialog::SelectRow(QListWidget* list, int row)
{
    if (list->count() == 0)
        return;
    row = qBound(0, row, list->count() - 1);
    list->setCurrentRow(row);
    list->item(row)->setSelected(true);
}

QStringList TKvMultiStringDialog::Chosen() const
{
    QStringList result;
    for (int i = 0; i < lbxTo->count(); ++i)
        result << lbxTo->item(i)->text();
    return result;
}

void TKvMultiStringDialog::FillAvailable()
{
    const QStringList chosen = Chosen();
    lbxFrom->clear();
    for (const QString& s : FFrom)
        if (!chosen.contains(s))
            lbxFrom->addItem(s);
}

void TKvMultiStringDialog::MoveRight()
{
    const int row = lbxFrom->currentRow();
    if (row < 0 || !lbxFrom->item(row)->isSelected())
        return;
    lbxTo->addItem(lbxFrom->item(row)->text());
    delete lbxFrom->takeItem(row);
    SelectRow(lbxFrom, row);
}

void TKvMultiStringDialog::MoveLeft()
{
    const int row = lbxTo->currentRow();
    if (row < 0 || !lbxTo->item(row)->isSelected())
        return;
    delete lbxTo->takeItem(row);
    FillAvailable();
    SelectRow(lbxTo, row);
}

void TKvMultiStringDialog::MoveAllRight()
{
    while (lbxFrom->count() > 0) {
        QListWidgetItem* item = lbxFrom->takeItem(0);
        lbxTo->addItem(item->text());
        delete item;
    }
    SelectRow(lbxTo, 0);
}

void TKvMultiStringDialog::MoveAllLeft()
{
    lbxTo->clear();
    FillAvailable();
    SelectRow(lbxFrom, 0);
}

bool TKvMultiStringDialog::ChooseMultiString(const QStringList& AListFrom, QStringList& AListTo,
                                             const QString& AWindowCaption, const QString& AFromCaption,
                                             const QString& AToCaption)
{
    setWindowTitle(AWindowCaption);
    lblFrom->setText(AFromCaption);
    lblFrom->adjustSize();
    lblTo->setText(AToCaption);
    lblTo->adjustSize();
    FFrom = AListFrom;
    lbxTo->clear();
    lbxTo->addItems(AListTo);
    FillAvailable();
    SelectRow(lbxFrom, 0);
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    AListTo = Chosen();
    return true;
}
