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
    if (FPartner && event->source() == FPartner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TKvChoiceListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (FPartner && event->source() == FPartner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TKvChoiceListBox::dropEvent(QDropEvent* event)
{
    if (!FPartner || event->source() != FPartner) {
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
    FUi.lblFrom = new QLabel(page);
    FUi.lblFrom->setTextFormat(Qt::PlainText);
    FUi.lblFrom->setObjectName(QStringLiteral("lblFrom"));
    FUi.lblFrom->move(28, 19);
    FUi.lblTo = new QLabel(page);
    FUi.lblTo->setTextFormat(Qt::PlainText);
    FUi.lblTo->setObjectName(QStringLiteral("lblTo"));
    FUi.lblTo->move(336, 19);
    FUi.lbxFrom = new TKvChoiceListBox(page);
    FUi.lbxFrom->setObjectName(QStringLiteral("lbxFrom"));
    FUi.lbxFrom->setGeometry(28, 40, 200, 305);
    FUi.lbxTo = new TKvChoiceListBox(page);
    FUi.lbxTo->setObjectName(QStringLiteral("lbxTo"));
    FUi.lbxTo->setGeometry(338, 40, 200, 305);
    FUi.lbxFrom->SetPartner(FUi.lbxTo);
    FUi.lbxTo->SetPartner(FUi.lbxFrom);
    auto makeButton = [&](const QString& name, const QString& caption, int y) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(name);
        b->setGeometry(259, y, 50, 25);
        b->setAutoDefault(false);
        return b;
    };
    FUi.btnRight = makeButton(QStringLiteral("btnRight"), QStringLiteral(">"), 56);
    FUi.btnLeft = makeButton(QStringLiteral("btnLeft"), QStringLiteral("<"), 88);
    FUi.btnAllRight = makeButton(QStringLiteral("btnAllRight"), QStringLiteral(">>"), 120);
    FUi.btnAllLeft = makeButton(QStringLiteral("btnAllLeft"), QStringLiteral("<<"), 152);
    FUi.pnlButtons = new TKvComPanel(this);
    layout->addWidget(FUi.pnlButtons);

    connect(FUi.btnRight, &QPushButton::clicked, this, [this] { MoveRight(); });
    connect(FUi.btnLeft, &QPushButton::clicked, this, [this] { MoveLeft(); });
    connect(FUi.btnAllRight, &QPushButton::clicked, this, [this] { MoveAllRight(); });
    connect(FUi.btnAllLeft, &QPushButton::clicked, this, [this] { MoveAllLeft(); });
    connect(FUi.lbxFrom, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { MoveRight(); });
    connect(FUi.lbxTo, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { MoveLeft(); });
    FUi.lbxTo->OnDropFromPartner = [this] { MoveRight(); };
    FUi.lbxFrom->OnDropFromPartner = [this] { MoveLeft(); };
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
    for (int i = 0; i < FUi.lbxTo->count(); ++i)
        result << FUi.lbxTo->item(i)->text();
    return result;
}

void TKvMultiStringDialog::FillAvailable()
{
    const QStringList chosen = Chosen();
    FUi.lbxFrom->clear();
    for (const QString& s : FFrom)
        if (!chosen.contains(s))
            FUi.lbxFrom->addItem(s);
}

void TKvMultiStringDialog::MoveRight()
{
    const int row = FUi.lbxFrom->currentRow();
    if (row < 0 || !FUi.lbxFrom->item(row)->isSelected())
        return;
    FUi.lbxTo->addItem(FUi.lbxFrom->item(row)->text());
    delete FUi.lbxFrom->takeItem(row);
    SelectRow(FUi.lbxFrom, row);
}

void TKvMultiStringDialog::MoveLeft()
{
    const int row = FUi.lbxTo->currentRow();
    if (row < 0 || !FUi.lbxTo->item(row)->isSelected())
        return;
    delete FUi.lbxTo->takeItem(row);
    FillAvailable();
    SelectRow(FUi.lbxTo, row);
}

void TKvMultiStringDialog::MoveAllRight()
{
    while (FUi.lbxFrom->count() > 0) {
        QListWidgetItem* item = FUi.lbxFrom->takeItem(0);
        FUi.lbxTo->addItem(item->text());
        delete item;
    }
    SelectRow(FUi.lbxTo, 0);
}

void TKvMultiStringDialog::MoveAllLeft()
{
    FUi.lbxTo->clear();
    FillAvailable();
    SelectRow(FUi.lbxFrom, 0);
}

bool TKvMultiStringDialog::ChooseMultiString(const QStringList& AListFrom, QStringList& AListTo,
                                             const QString& AWindowCaption, const QString& AFromCaption,
                                             const QString& AToCaption)
{
    setWindowTitle(AWindowCaption);
    FUi.lblFrom->setText(AFromCaption);
    FUi.lblFrom->adjustSize();
    FUi.lblTo->setText(AToCaption);
    FUi.lblTo->adjustSize();
    FFrom = AListFrom;
    FUi.lbxTo->clear();
    FUi.lbxTo->addItems(AListTo);
    FillAvailable();
    SelectRow(FUi.lbxFrom, 0);
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    AListTo = Chosen();
    return true;
}
