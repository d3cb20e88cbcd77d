#include "foundation/controls/KvDialogButtons.h"
#include "framework/ui/CellEditors.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TKvDialogButtons::TKvDialogButtons(QDialog* dialog) : QWidget(dialog)
{
    setObjectName(QStringLiteral("pnlButtons"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bevel);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 5, 5, 5);
    LeftArea = new QWidget(this);
    auto* left = new QHBoxLayout(LeftArea);
    left->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LeftArea, 1);
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    outer->addLayout(row);
    // A cell still being edited goes into its grid before the dialog reads it.
    connect(btnOk, &QPushButton::clicked, dialog, [dialog] {
        KvCommitCellEditors(dialog);
        dialog->accept();
    });
    connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
