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

    // The status line.
    void SetStatus(const QString& AText);
    // The bar of steps over ACount steps, and the step it stands at.
    void SetStepCount(int ACount);
    void SetStep(int AStep);
    // The bar of the transfer in progress: its percent (held within 0..100) and whether it shows.
    void SetTransfer(int APercent, bool AShown);

    std::function<void()> OnStop; // Esc

protected:
    void reject() override;

private:
    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QLabel* Status = nullptr;
        QProgressBar* StepBar = nullptr;
        QProgressBar* TransferBar = nullptr;
    };
    TUi FUi;
    QPointer<QWidget> FDisabled;
    // The control that had the keyboard in the disabled window: a disabled window loses it, and
    // the window it is given back to would otherwise be another one (the first of the MDI area).
    QPointer<QWidget> FFocus;
};
