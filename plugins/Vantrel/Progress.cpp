#include "plugins/Vantrel/Progress.h"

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
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setAlignment(Qt::AlignCenter);
    QFont bold = Status->font();
    bold.setBold(true);
    Status->setFont(bold);
    StepBar = new QProgressBar(this);
    StepBar->setObjectName(QStringLiteral("StepBar"));
    TransferBar = new QProgressBar(this);
    TransferBar->setObjectName(QStringLiteral("TransferBar"));
    TransferBar->setRange(0, 100);
    TransferBar->hide();
    layout->addWidget(Status);
    layout->addWidget(StepBar);
    layout->addWidget(TransferBar);
    if (AOwner) {
        QWidget* host = AOwner->window();
        if (host && host != this)
            FDisabled = host;
        if (AOwner->isVisible())
            move(AOwner->window()->geometry().center() - rect().center());
    }
}

TFormProgress::~TFormProgress() { CloseProgress(); }

void TFormProgress::ShowProgress()
{
    if (FDisabled)
        FDisabled->setEnabled(false);
    show();
}

void TFormProgress::CloseProgress()
{
    if (FDisabled) {
        FDisabled->setEnabled(true);
        FDisabled = nullptr;
    }
    hide();
}

void TFormProgress::reject()
{
    if (OnStop)
        OnStop();
}
