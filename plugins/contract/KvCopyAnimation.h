#pragma once
// The file-copy animation of a progress window: a sheet flies from a folder at the left to a
// folder at the right, again and again, while the window shows.
#include <QBasicTimer>
#include <QWidget>

class TKvCopyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TKvCopyAnimation(QWidget* AParent = nullptr);

    // The picture shown (0 to FrameCount - 1); it moves on while the animation is visible.
    int Frame() const { return FFrame; }
    static constexpr int FrameCount = 16;
    bool Active() const { return FTimer.isActive(); }

    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void timerEvent(QTimerEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    QBasicTimer FTimer;
    int FFrame = 0;
};
