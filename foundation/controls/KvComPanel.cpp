#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/ui/CellEditors.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kPanelHeight = 37;
// OK's result is the one accept() gives.
static_assert(int(mrOk) == int(QDialog::Accepted));
} // namespace

TKvComPanel::TKvComPanel(QWidget* AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("ComPanel"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kPanelHeight);
    FUi.Bevel = new QFrame(this);
    FUi.Bevel->setFrameShape(QFrame::HLine);
    FUi.Bevel->setFrameShadow(QFrame::Sunken);
    FUi.Bevel->setGeometry(0, 0, width(), 2);
    FUi.pnlBtn = new QWidget(this);
    FUi.pnlBtn->setObjectName(QStringLiteral("pnlBtn"));
    FUi.pnlBtn->setGeometry(width() - 245, 0, 245, kPanelHeight);

    auto make = [this](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, FUi.pnlBtn);
        b->setObjectName(name);
        b->setGeometry(left, 5, 75, 25);
        b->setAutoDefault(false);
        return b;
    };
    FUi.btnAll = make(QStringLiteral("btnAll"), QStringLiteral("Выбрать все"), 5);
    FUi.btnOk = make(QStringLiteral("btnOk"), QStringLiteral("Ок"), 85);
    FUi.btnCancel = make(QStringLiteral("btnCancel"), QStringLiteral("Отмена"), 165);
    FUi.btnOk->setDefault(true);
    FUi.btnAll->setVisible(false);
    KvConnect(FUi.btnOk, &QPushButton::clicked, this, [this](bool) { Click(FUi.btnOk, OnOkClick, mrOk); });
    KvConnect(FUi.btnCancel, &QPushButton::clicked, this,
              [this](bool) { Click(FUi.btnCancel, OnCancelClick, mrCancel); });
    KvConnect(FUi.btnAll, &QPushButton::clicked, this, [this](bool) { Click(FUi.btnAll, OnAllClick, mrAll); });
    WatchWindow();
}

// Esc on the window is the cancel button's: it clicks "Отмена" (running the dialog's own cancel
// handler) while the button is shown and enabled. Qt's dialog would close itself without it.
void TKvComPanel::WatchWindow()
{
    QWidget* w = window();
    if (w == FWatched.data())
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = w != this ? w : nullptr;
    if (FWatched)
        FWatched->installEventFilter(this);
}

bool TKvComPanel::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ParentChange)
        WatchWindow();
    return QFrame::event(AEvent);
}

bool TKvComPanel::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FWatched.data() && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            FUi.btnCancel->isVisibleTo(FWatched) && FUi.btnCancel->isEnabled()) {
            FUi.btnCancel->click();
            return true;
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TKvComPanel::Click(QPushButton* AButton, const TNotifyEvent& AHandler, int AModalResult)
{
    // The answer takes what the user sees: a cell still being edited (a click on the button need not
    // take the keyboard from its editor) goes into its grid before the dialog reads it.
    if (AModalResult != mrCancel)
        KvCommitCellEditors(window());
    if (AHandler) {
        AHandler(AButton);
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog)
        return;
    // OK goes through the dialog's own accept(), where a dialog checks what it was given and may
    // keep itself open.
    if (AModalResult == mrOk)
        dialog->accept();
    else
        dialog->done(AModalResult);
}

void TKvComPanel::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    FUi.Bevel->setGeometry(0, 0, width(), 2);
    FUi.pnlBtn->setGeometry(width() - 245, 0, 245, height());
}

void TKvComPanel::SetShowBtnAll(bool AValue)
{
    FShowBtnAll = AValue;
    FUi.btnAll->setVisible(AValue);
}

void TKvComPanel::SetShowBtnOk(bool AValue)
{
    FShowBtnOk = AValue;
    FUi.btnOk->setVisible(AValue);
    PlaceOk();
}

void TKvComPanel::SetShowBtnCancel(bool AValue)
{
    FShowBtnCancel = AValue;
    FUi.btnCancel->setVisible(AValue);
    PlaceOk();
}

void TKvComPanel::PlaceOk()
{
    FUi.btnOk->move(FShowBtnOk && !FShowBtnCancel ? 165 : 85, 5);
}

void TKvComPanel::SetOkCaption(const QString& AValue)
{
    FUi.btnOk->setText(AValue);
}

void TKvComPanel::SetAllCaption(const QString& AValue)
{
    FUi.btnAll->setText(AValue);
}

void TKvComPanel::SetOkDefault(bool AValue)
{
    FUi.btnOk->setDefault(AValue);
}

int TKvComPanel::ButtonsWidth() const
{
    return FUi.pnlBtn->width();
}

QSize TKvComPanel::sizeHint() const
{
    return {ButtonsWidth(), kPanelHeight};
}

QSize TKvComPanel::minimumSizeHint() const
{
    return {0, kPanelHeight};
}
