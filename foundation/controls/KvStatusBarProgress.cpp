#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/ui/PlainText.h"
#include "framework/core/Application.h"

#include "framework/core/LongOperation.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

TKvStatusBarProgress::TKvStatusBarProgress(QWidget* AOwner) : QStatusBar(AOwner)
{
    setObjectName(QStringLiteral("StatusBarProgress"));
    setSizeGripEnabled(false);
    FZeroPanel = new QWidget(this);
    FZeroPanel->setObjectName(QStringLiteral("ZeroPanel"));
    FZeroPanel->setFixedWidth(0);
    addWidget(FZeroPanel);

    FAnyButtonPanel = new QWidget(this);
    FAnyButtonPanel->setObjectName(QStringLiteral("AnyButtonPanel"));
    FAnyButtonPanel->setGeometry(1, 3, 0, 15);

    FProgressPanel = new QWidget(this);
    FProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    FProgressPanel->setGeometry(0, 2, 100, 17);
    // The panel lies over the bar's own panels while a process runs: it paints its background so
    // that their texts do not show through its caption.
    FProgressPanel->setAutoFillBackground(true);
    FProgressPanel->setVisible(false);
    FProgressCaptionPanel = new QLabel(FProgressPanel);
    FProgressCaptionPanel->setTextFormat(Qt::PlainText); // the running operation's message
    FProgressCaptionPanel->setObjectName(QStringLiteral("ProgressCaption"));
    FProgressCaptionPanel->setFrameShape(QFrame::Panel);
    FProgressCaptionPanel->setFrameShadow(QFrame::Sunken);
    FProgressCaptionPanel->setGeometry(0, 0, FProgressCaptionWidth, 15);
    FProgressBar = new QProgressBar(FProgressPanel);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setTextVisible(false);
    FProgressBar->setGeometry(FProgressCaptionWidth, 0, 10, 15);
    FNavButtonPanel = new QWidget(FProgressPanel);
    FNavButtonPanel->setObjectName(QStringLiteral("NavButtonPanel"));
    FNavButtonPanel->setGeometry(51, 0, 49, 16);
    FBtnPause = NavButton(QStringLiteral("btnPause"), QStringLiteral("PROGRESS_PAUSE"), QStringLiteral("Пауза"), 0);
    FBtnStop = NavButton(QStringLiteral("btnStop"), QStringLiteral("PROGRESS_STOP"), QStringLiteral("Остановить"), 16);
    // The one control a wait for a store another program holds lets the user reach.
    FBtnStop->setProperty("kvStopsLongOperation", true);
    FBtnRun = NavButton(QStringLiteral("btnRun"), QStringLiteral("PROGRESS_RUN"), QStringLiteral("Продолжить"), 32);
    KvConnect(FBtnPause, &QToolButton::clicked, this, [this](bool) { if (FOnPause) FOnPause(FBtnPause); });
    KvConnect(FBtnStop, &QToolButton::clicked, this, [this](bool) { if (FOnStop) FOnStop(FBtnStop); });
    KvConnect(FBtnRun, &QToolButton::clicked, this, [this](bool) { if (FOnRun) FOnRun(FBtnRun); });

    if (auto* form = qobject_cast<QMainWindow*>(AOwner)) {
        form->setStatusBar(this);
        TuneStatus(form);
    } else if (AOwner && AOwner->isWindow()) {
        TuneStatus(AOwner);
    }
}

QToolButton* TKvStatusBarProgress::NavButton(const QString& AName, const QString& APicture, const QString& AHint,
                                             int ALeft)
{
    auto* b = new QToolButton(FNavButtonPanel);
    b->setObjectName(AName);
    b->setAutoRaise(true);
    b->setIcon(KvPicture(APicture));
    b->setToolTip(KvPlainToolTip(AHint));
    b->setGeometry(ALeft, 0, 16, 16);
    b->setVisible(false);
    return b;
}

void TKvStatusBarProgress::SetOnPause(TNotifyEvent AValue)
{
    FOnPause = std::move(AValue);
    FBtnPause->setVisible(bool(FOnPause));
}

void TKvStatusBarProgress::SetOnStop(TNotifyEvent AValue)
{
    FOnStop = std::move(AValue);
    FBtnStop->setVisible(bool(FOnStop));
}

void TKvStatusBarProgress::TuneStatus(QWidget* AControl)
{
    FBtnPause->setVisible(bool(FOnPause));
    FBtnStop->setVisible(bool(FOnStop));
    FBtnRun->setVisible(bool(FOnRun));
    const int extras = FAnyButtonPanel->width();
    const int panelWidth = AControl->width() - extras - 22;
    FProgressPanel->setGeometry(extras == 0 ? 0 : extras + 2, 0, panelWidth, height());
    LayOutProgress();
    update();
}

// The panel covers the bar from top to bottom, so that no text of the bar's own panels shows
// above or below it; its caption and bar fill it but for a margin of 2 pixels. The caption is
// ProgressCaptionWidth wide, or wider while its message needs it (a file name reported by a
// load), so long as a bar of a few pixels is left; the bar takes the rest.
void TKvStatusBarProgress::LayOutProgress()
{
    const int h = height();
    FProgressPanel->setGeometry(FProgressPanel->x(), 0, FProgressPanel->width(), h);
    const int inner = qMax(15, h - 4);
    const int top = qMax(0, (h - inner) / 2);
    const int panelWidth = FProgressPanel->width();
    const QString text = FProgressCaptionPanel->text();
    const int textWidth = text.isEmpty() ? 0
                                         : FProgressCaptionPanel->fontMetrics().horizontalAdvance(text)
                                               + 2 * FProgressCaptionPanel->frameWidth()
                                               + 2 * FProgressCaptionPanel->margin() + 4;
    const int room = panelWidth - FNavButtonPanel->width() - 20;
    const int captionWidth = qMax(FProgressCaptionWidth, qMin(textWidth, room));
    FProgressCaptionPanel->setGeometry(0, top, captionWidth, inner);
    const int barWidth = panelWidth - FNavButtonPanel->width() - captionWidth;
    FProgressBar->setGeometry(captionWidth, top, qMax(0, barWidth), inner);
    FNavButtonPanel->move(captionWidth + qMax(0, barWidth), qMax(0, (h - FNavButtonPanel->height()) / 2));
}

void TKvStatusBarProgress::resizeEvent(QResizeEvent* AEvent)
{
    QStatusBar::resizeEvent(AEvent);
    LayOutProgress();
}

void TKvStatusBarProgress::StartProcess()
{
    // A new process shows no caption of the one before (the menu's load at start-up) until its
    // first step names itself: an old caption over a new bar would say the wrong work is running.
    if (!FProgressCaptionPanel->text().isEmpty()) {
        FProgressCaptionPanel->clear();
        LayOutProgress();
    }
    FProgressBar->setValue(0);
    FProgressPanel->setVisible(true);
    FProgressPanel->raise();
    if (OnDisableApplication)
        OnDisableApplication(this);
}

void TKvStatusBarProgress::ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)
{
    Q_UNUSED(Sender);
    // A range of 0 to 0 would draw Qt's moving "busy" bar, and a position outside the range would be
    // ignored: an empty range shows an empty bar and a position is held within the range.
    FProgressBar->setMaximum(AMax > FProgressBar->minimum() ? AMax : FProgressBar->minimum() + 1);
    FProgressBar->setValue(qBound(FProgressBar->minimum(), ACurrent, qMax(AMax, FProgressBar->minimum())));
    FNavButtonPanel->setVisible(true);
    if (FProgressCaptionPanel->text() != AMessage) {
        FProgressCaptionPanel->setText(AMessage);
        LayOutProgress();
    }
    QApplication::processEvents();
}

TProgressNotifyEvent TKvStatusBarProgress::ProgressEvent()
{
    QPointer<TKvStatusBarProgress> self(this);
    return [self](QObject* Sender, int ACurrent, int AMax, const QString& AMessage) {
        if (self)
            self->ShowProgress(Sender, ACurrent, AMax, AMessage);
    };
}

void TKvStatusBarProgress::FinishProcess()
{
    FProgressBar->setValue(0);
    FProgressPanel->setVisible(false);
    if (OnEnableApplication)
        OnEnableApplication(this);
}

QToolButton* TKvStatusBarProgress::AddButton(const QString& ACaption, const QString& APicture,
                                             TNotifyEvent AProcedure)
{
    auto* b = new QToolButton(FAnyButtonPanel);
    b->setObjectName(QStringLiteral("Button%1").arg(FButtons.size()));
    b->setAutoRaise(true);
    b->setToolTip(KvPlainToolTip(ACaption));
    const QIcon icon = KvPicture(APicture);
    int w = 16;
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setFixedSize(16, 16);
    } else {
        b->setText(ACaption);
        w = b->fontMetrics().horizontalAdvance(ACaption) + 5;
        b->setFixedSize(w, 16);
    }
    KvConnect(b, &QToolButton::clicked, this, [b, AProcedure](bool) {
        if (AProcedure)
            AProcedure(b);
    });
    // The new button goes to the left edge, the others move right.
    for (QToolButton* other : FButtons)
        other->move(other->x() + w, 0);
    b->move(0, 0);
    b->show();
    FButtons.append(b);
    FAnyButtonPanel->resize(FAnyButtonPanel->width() + w, 15);
    FZeroPanel->setFixedWidth(FAnyButtonPanel->width() + 2);
    return b;
}

void TKvStatusBarProgress::FollowLongOperations(QObject* AWindow)
{
    QPointer<TKvStatusBarProgress> self(this);
    QPointer<QObject> window(AWindow);
    const bool anyWindow = AWindow == nullptr;
    // Following every window, the bar leaves out a window that shows its progress on a bar of its
    // own (the history window's load): shown here too, it would be an empty bar under the caption
    // of this bar's last process, with a second stop button.
    auto mine = [self, window, anyWindow](QObject* AOperationWindow) {
        if (!anyWindow)
            return window && AOperationWindow == window.data();
        if (!AOperationWindow)
            return true;
        for (TKvStatusBarProgress* bar :
             AOperationWindow->findChildren<TKvStatusBarProgress*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar != self.data())
                return false;
        return true;
    };
    auto previousProgress = TLongOperation::ProgressHook();
    TLongOperation::ProgressHook() = [self, mine, previousProgress](QObject* w, qint64 current, qint64 max,
                                                                    const QString& text) {
        if (self && mine(w)) {
            // The bar counts in int; large counts are scaled down together.
            int shift = 0;
            while ((max >> shift) > 0x7fffffff)
                ++shift;
            self->ShowProgress(w, int(current >> shift), int(max >> shift), text);
        }
        if (previousProgress)
            previousProgress(w, current, max, text);
    };
    auto previousDisable = TLongOperation::DisableHook();
    TLongOperation::DisableHook() = [self, mine, previousDisable](QObject* w, bool running) {
        if (self && mine(w)) {
            if (running)
                self->StartProcess();
            else
                self->FinishProcess();
        }
        if (previousDisable)
            previousDisable(w, running);
    };
    SetOnStop([window, anyWindow](QObject*) {
        if (TLongOperation* op = TLongOperation::Running(anyWindow ? nullptr : window.data()))
            op->Interrupt();
    });
}
