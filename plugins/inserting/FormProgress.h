#pragma once
// The progress window of a copy: a copy animation, the source alias at the left, the target alias at the right, a
// bar over the rows and a stop button that asks the running copy to stop.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TKvCopyAnimation;
class TLongOperation;

class TFormProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgress(TLongOperation* AOperation, QWidget* AParent = nullptr);

    // The aliases of the source (left) and the target (right).
    void SetAliases(const QString& ASource, const QString& ATarget);
    // The bar over ACount rows (at least one step), and the row it stands at.
    void SetRowCount(int ACount);
    void SetRow(int ARow);

protected:
    void reject() override;

private:
    // The window's widgets, as the constructor lays them out.
    struct TUi {
        TKvCopyAnimation* Animate1 = nullptr;
        QLabel* Label1 = nullptr;
        QLabel* Label2 = nullptr;
        QLabel* Label3 = nullptr;
        QProgressBar* ProgressBar1 = nullptr;
        QPushButton* StopButton = nullptr;
    };
    TUi FUi;
    TLongOperation* FOperation;
};
