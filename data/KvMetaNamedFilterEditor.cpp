#include "data/KvMetaNamedFilterEditor.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmMetaNamedFilter::TfrmMetaNamedFilter(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmMetaNamedFilter"));
    setWindowTitle(QStringLiteral("Редактирование фильтра"));
    resize(710, 511);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 0);
    pnlTop = new QWidget(this);
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Имя фильтра"), pnlTop));
    edtName = new QLineEdit(pnlTop);
    edtName->setObjectName(QStringLiteral("edtName"));
    top->addWidget(edtName);
    pnlTop->installEventFilter(this);
    layout->addWidget(pnlTop);
    layout->addWidget(new QLabel(QStringLiteral("Текст фильтра"), this));
    memText = new QPlainTextEdit(this);
    memText->setObjectName(QStringLiteral("memText"));
    layout->addWidget(memText, 1);
    ComPanel = new TKvComPanel(this);
    layout->addWidget(ComPanel);
    if (QWidget* main = AParent ? AParent->window() : nullptr)
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
}

QString TfrmMetaNamedFilter::FilterName() const
{
    return edtName->text();
}

void TfrmMetaNamedFilter::SetFilterName(const QString& AValue)
{
    edtName->setText(AValue);
}

QString TfrmMetaNamedFilter::FilterText() const
{
    return memText->toPlainText();
}

void TfrmMetaNamedFilter::SetFilterText(const QString& AValue)
{
    memText->setPlainText(AValue);
}

bool TfrmMetaNamedFilter::Execute()
{
    return Dialogs().ExecModal(this) == mrOk;
}

void TfrmMetaNamedFilter::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    edtName->setFixedWidth(pnlTop->width());
    edtName->setFocus();
}

bool TfrmMetaNamedFilter::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == pnlTop && AEvent->type() == QEvent::Resize)
        edtName->setFixedWidth(pnlTop->width());
    return QDialog::eventFilter(AObject, AEvent);
}
