#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"

#include <QDialog>
#include <QPushButton>
#include <QResizeEvent>

TKvComPanel::TKvComPanel(QWidget* AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("ComPanel"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(37);
    Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Bevel->setGeometry(0, 0, width(), 2);
    pnlBtn = new QWidget(this);
    pnlBtn->setObjectName(QStringLiteral("pnlBtn"));
    pnlBtn->setGeometry(width() - 245, 0, 245, 37);

    auto make = [this](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, pnlBtn);
        b->setObjectName(name);
        b->setGeometry(left, 5, 75, 25);
        b->setAutoDefault(false);
        return b;
    };
    btnAll = make(QStringLiteral("btnAll"), QStringLiteral("Выбрать все"), 5);
    btnOk = make(QStringLiteral("btnOk"), QStringLiteral("Ок"), 85);
    btnCancel = make(QStringLiteral("btnCancel"), QStringLiteral("Отмена"), 165);
    btnOk->setDefault(true);
    btnAll->setVisible(false);
    KvConnect(btnOk, &QPushButton::clicked, this, [this](bool) { Click(btnOk, OnOkClick, mrOk); });
    KvConnect(btnCancel, &QPushButton::clicked, this, [this](bool) { Click(btnCancel, OnCancelClick, mrCancel); });
    KvConnect(btnAll, &QPushButton::clicked, this, [this](bool) { Click(btnAll, OnAllClick, mrAll); });
}

void TKvComPanel::Click(QPushButton* AButton, const TNotifyEvent& AHandler, int AModalResult)
{
    if (AHandler) {
        AHandler(AButton);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(AModalResult);
}

void TKvComPanel::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    Bevel->setGeometry(0, 0, width(), 2);
    pnlBtn->setGeometry(width() - 245, 0, 245, height());
}

void TKvComPanel::SetShowBtnAll(bool AValue)
{
    FShowBtnAll = AValue;
    btnAll->setVisible(AValue);
}

void TKvComPanel::SetShowBtnOk(bool AValue)
{
    FShowBtnOk = AValue;
    btnOk->setVisible(AValue);
    PlaceOk();
}

void TKvComPanel::SetShowBtnCancel(bool AValue)
{
    FShowBtnCancel = AValue;
    btnCancel->setVisible(AValue);
    PlaceOk();
}

void TKvComPanel::PlaceOk()
{
    btnOk->move(FShowBtnOk && !FShowBtnCancel ? 165 : 85, 5);
}
