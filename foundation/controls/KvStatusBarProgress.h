#pragma once
// The status bar of long-running windows: a caption, a progress bar, pause/stop/continue buttons
// and optional extra buttons at its left.
#include "foundation/KvConst.h"
#include "foundation/controls/KvControlTypes.h"

#include <QStatusBar>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

class TKvStatusBarProgress : public QStatusBar {
    Q_OBJECT
public:
    explicit TKvStatusBarProgress(QWidget* AOwner = nullptr);

    QWidget* FProgressPanel = nullptr;
    QLabel* FProgressCaptionPanel = nullptr;
    QWidget* FNavButtonPanel = nullptr;
    QWidget* FAnyButtonPanel = nullptr;
    QToolButton* FBtnPause = nullptr;
    QToolButton* FBtnStop = nullptr;
    QToolButton* FBtnRun = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QWidget* FZeroPanel = nullptr;

    void TuneStatus(QWidget* AControl);
    void StartProcess();
    void ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage);
    void FinishProcess();
    // The progress handler as an event, for operations that report through one.
    TProgressNotifyEvent ProgressEvent();
    QToolButton* AddButton(const QString& ACaption, const QString& APicture, TNotifyEvent AProcedure);
    // Shows the long operations of AWindow (nullptr: of any window that has no progress bar of its
    // own) on this bar: their start and end run StartProcess and FinishProcess, their steps
    // ShowProgress, and the stop button interrupts the running one. Hooks installed before stay in
    // the chain.
    void FollowLongOperations(QObject* AWindow);

    QList<QToolButton*> Buttons() const { return FButtons; }
    int ButtonsCount() const { return FButtons.size(); }
    int ProgressCaptionWidth() const { return FProgressCaptionWidth; }
    void SetProgressCaptionWidth(int AValue) { FProgressCaptionWidth = AValue; }

    const TNotifyEvent& OnPause() const { return FOnPause; }
    void SetOnPause(TNotifyEvent AValue);
    const TNotifyEvent& OnStop() const { return FOnStop; }
    void SetOnStop(TNotifyEvent AValue);
    const TNotifyEvent& OnRun() const { return FOnRun; }
    void SetOnRun(TNotifyEvent AValue) { FOnRun = std::move(AValue); }
    TNotifyEvent OnDisableApplication;
    TNotifyEvent OnEnableApplication;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // Places the progress panel and its parts, their heights from the bar's.
    void LayOutProgress();
    QToolButton* NavButton(const QString& AName, const QString& APicture, const QString& AHint, int ALeft);
    QList<QToolButton*> FButtons;
    int FProgressCaptionWidth = 150;
    TNotifyEvent FOnPause;
    TNotifyEvent FOnStop;
    TNotifyEvent FOnRun;
};
