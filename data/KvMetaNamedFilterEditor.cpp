#include "data/KvMetaNamedFilterEditor.h"
#include "foundation/controls/KvCp1251Field.h"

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
    FUi.pnlTop = new QWidget(this);
    auto* top = new QVBoxLayout(FUi.pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Имя фильтра"), FUi.pnlTop));
    FUi.edtName = new QLineEdit(FUi.pnlTop);
    FUi.edtName->setObjectName(QStringLiteral("edtName"));
    top->addWidget(FUi.edtName);
    FUi.pnlTop->installEventFilter(this);
    layout->addWidget(FUi.pnlTop);
    layout->addWidget(new QLabel(QStringLiteral("Текст фильтра"), this));
    FUi.memText = new QPlainTextEdit(this);
    FUi.memText->setObjectName(QStringLiteral("memText"));
    layout->addWidget(FUi.memText, 1);
    FUi.ComPanel = new TKvComPanel(this);
    // The filter goes into the window file: a text its code page cannot hold is refused at OK.
    FUi.ComPanel->OnOkClick = [this](QObject*) {
        if (KvAcceptCp1251Field(QStringLiteral("Имя фильтра"), FUi.edtName->text(), FUi.edtName) &&
            KvAcceptCp1251Field(QStringLiteral("Текст фильтра"), FUi.memText->toPlainText().split(QLatin1Char('\n')),
                                FUi.memText))
            done(mrOk);
    };
    layout->addWidget(FUi.ComPanel);
    if (QWidget* main = AParent ? AParent->window() : nullptr)
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
}

QString TfrmMetaNamedFilter::FilterName() const
{
    return FUi.edtName->text();
}

void TfrmMetaNamedFilter::SetFilterName(const QString& AValue)
{
    FUi.edtName->setText(AValue);
}

QString TfrmMetaNamedFilter::FilterText() const
{
    return FUi.memText->toPlainText();
}

void TfrmMetaNamedFilter::SetFilterText(const QString& AValue)
{
    FUi.memText->setPlainText(AValue);
}

bool TfrmMetaNamedFilter::Execute()
{
    return Dialogs().ExecModal(this) == mrOk;
}

void TfrmMetaNamedFilter::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    FUi.edtName->setFixedWidth(FUi.pnlTop->width());
    FUi.edtName->setFocus();
}

bool TfrmMetaNamedFilter::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FUi.pnlTop && AEvent->type() == QEvent::Resize)
        FUi.edtName->setFixedWidth(FUi.pnlTop->width());
    return QDialog::eventFilter(AObject, AEvent);
}
