#pragma once
// The progress dialog of a linked-records run: a status line, the bar of steps and the bar of the
// transfer or conversion in progress. While it is shown the host's main window is disabled; Esc
// ends the transfer in progress.
#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;

class TFormProgress : public QDialog {
    Q_OBJECT
public:
    // AOwner: the data window; the window that holds it is disabled while the dialog is shown.
    explicit TFormProgress(QWidget* AOwner);
    ~TFormProgress() override;

    void ShowProgress();
    void CloseProgress();

    QLabel* Status = nullptr;
    QProgressBar* StepBar = nullptr;
    QProgressBar* TransferBar = nullptr;
    std::function<void()> OnStop; // Esc

protected:
    void reject() override;

private:
    QPointer<QWidget> FDisabled;
};
