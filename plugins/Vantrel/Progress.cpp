#include "plugins/Vantrel/Progress.h"

#include "plugins/contract/KvCopyAnimation.h"

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TFormProgress::TFormProgress(QWidget* AOwner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Обмен данными..."));
    setFixedSize(425, 130);
    auto* layout = new QVBoxLayout(this);
    FUi.Status = new QLabel(this);
    FUi.Status->setObjectName(QStringLiteral("Status"));
    FUi.Status->setAlignment(Qt::AlignCenter);
    QFont bold = FUi.Status->font();
    bold.setBold(true);
    FUi.Status->setFont(bold);
    FUi.StepBar = new QProgressBar(this);
    FUi.StepBar->setObjectName(QStringLiteral("StepBar"));
    FUi.TransferBar = new QProgressBar(this);
    FUi.TransferBar->setObjectName(QStringLiteral("TransferBar"));
    FUi.TransferBar->setRange(0, 100);
    FUi.TransferBar->hide();
    // The copy animation at the top, playing while the window shows.
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(new TKvCopyAnimation(this));
    layout->addWidget(FUi.Status);
    layout->addWidget(FUi.StepBar);
    layout->addWidget(FUi.TransferBar);
    if (AOwner) {
        QWidget* host = AOwner->window();
        if (host && host != this)
            FDisabled = host;
        // Centred on its owner (the data window the procedure runs for), not on the main window
        // around it.
        if (AOwner->isVisible())
            move(AOwner->mapToGlobal(AOwner->rect().center()) - rect().center());
    }
}

TFormProgress::~TFormProgress() { CloseProgress(); }

void TFormProgress::ShowProgress()
{
    if (FDisabled) {
        FFocus = FDisabled->focusWidget();
        FDisabled->setEnabled(false);
    }
    show();
}

void TFormProgress::CloseProgress()
{
    if (FDisabled) {
        FDisabled->setEnabled(true);
        FDisabled = nullptr;
    }
    hide();
    if (FFocus && FFocus->isVisible() && FFocus->isEnabled()) {
        FFocus->window()->activateWindow();
        FFocus->setFocus(Qt::OtherFocusReason);
    }
    FFocus = nullptr;
}

void TFormProgress::SetStatus(const QString& AText) { FUi.Status->setText(AText); }

void TFormProgress::SetStepCount(int ACount) { FUi.StepBar->setRange(0, ACount); }

void TFormProgress::SetStep(int AStep) { FUi.StepBar->setValue(AStep); }

void TFormProgress::SetTransfer(int APercent, bool AShown)
{
    FUi.TransferBar->setVisible(AShown);
    FUi.TransferBar->setValue(qBound(0, APercent, 100));
}

void TFormProgress::reject()
{
    if (OnStop)
        OnStop();
}
