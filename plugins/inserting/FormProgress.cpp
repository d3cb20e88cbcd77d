#include "plugins/inserting/FormProgress.h"

#include "framework/core/LongOperation.h"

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
    Label1 = new QLabel(QStringLiteral("Экспорт данных, подождите..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("import"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("export"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    StopButton = new QPushButton(QStringLiteral("Прервать"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(ProgressBar1, 2, 0, 1, 2);
    grid->addWidget(StopButton, 3, 1, Qt::AlignRight);
    connect(StopButton, &QPushButton::clicked, this, [this] {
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
