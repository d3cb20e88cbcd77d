#include "plugins/inserting/FormProgress.h"

#include "framework/core/LongOperation.h"
#include "plugins/contract/KvCopyAnimation.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TFormProgress::TFormProgress(TLongOperation* AOperation, QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), FOperation(AOperation)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Экспорт данных"));
    setFixedSize(324, 117);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    // The copy animation at the top, running while the window shows.
    FUi.Animate1 = new TKvCopyAnimation(this);
    FUi.Label1 = new QLabel(QStringLiteral("Экспорт данных, подождите..."), this);
    FUi.Label1->setObjectName(QStringLiteral("Label1"));
    FUi.Label1->setAlignment(Qt::AlignCenter);
    FUi.Label2 = new QLabel(QStringLiteral("import"), this);
    FUi.Label2->setTextFormat(Qt::PlainText);
    FUi.Label2->setObjectName(QStringLiteral("Label2"));
    FUi.Label3 = new QLabel(QStringLiteral("export"), this);
    FUi.Label3->setTextFormat(Qt::PlainText);
    FUi.Label3->setObjectName(QStringLiteral("Label3"));
    FUi.Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FUi.ProgressBar1 = new QProgressBar(this);
    FUi.ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    FUi.StopButton = new QPushButton(QStringLiteral("Прервать"), this);
    FUi.StopButton->setObjectName(QStringLiteral("StopButton"));
    grid->addWidget(FUi.Animate1, 0, 0, 1, 3);
    grid->addWidget(FUi.Label1, 1, 0, 1, 3);
    grid->addWidget(FUi.Label2, 2, 0);
    grid->addWidget(FUi.Label3, 2, 1, 1, 2);
    grid->addWidget(FUi.ProgressBar1, 3, 0, 1, 2);
    grid->addWidget(FUi.StopButton, 3, 2);
    connect(FUi.StopButton, &QPushButton::clicked, this, [this] {
        if (FOperation)
            FOperation->Interrupt();
    });
}

void TFormProgress::reject()
{
    // Esc or the close box stops the copy; the window goes when the copy has ended.
    if (FOperation)
        FOperation->Interrupt();
}

void TFormProgress::SetAliases(const QString& ASource, const QString& ATarget)
{
    FUi.Label2->setText(ASource);
    FUi.Label3->setText(ATarget);
}

void TFormProgress::SetRowCount(int ACount)
{
    FUi.ProgressBar1->setRange(0, qMax(ACount, 1));
    FUi.ProgressBar1->setValue(0);
}

void TFormProgress::SetRow(int ARow) { FUi.ProgressBar1->setValue(ARow); }
