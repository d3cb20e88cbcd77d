#include "foundation/controls/ShadowLoad.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmShadowLoad::TfrmShadowLoad(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmShadowLoad"));
    setWindowTitle(QStringLiteral("Загрузка файлов в БД"));
    auto* group = new QGroupBox(QStringLiteral(" Загружать файлы "), this);
    rbAll = new QRadioButton(QStringLiteral("Все"), group);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbPeriod = new QRadioButton(QStringLiteral("За период  c"), group);
    rbPeriod->setObjectName(QStringLiteral("rbPeriod"));
    rbPeriod->setChecked(true);
    // A date edit shows a whole date beside its button.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 36;
    cbeDateBegin = new TKvComboEdit(group);
    cbeDateBegin->setObjectName(QStringLiteral("cbeDateBegin"));
    cbeDateBegin->SetEditType(TKvComboEdit::etDate);
    cbeDateBegin->setMinimumWidth(dateWidth);
    auto* by = new QLabel(QStringLiteral(" по "), group);
    cbeDateEnd = new TKvComboEdit(group);
    cbeDateEnd->setObjectName(QStringLiteral("cbeDateEnd"));
    cbeDateEnd->SetEditType(TKvComboEdit::etDate);
    cbeDateEnd->setMinimumWidth(dateWidth);
    const QString today = DateToStr(Date());
    cbeDateBegin->SetText(today);
    cbeDateEnd->SetText(today);
    auto* grid = new QGridLayout(group);
    grid->addWidget(rbAll, 0, 0, 1, 4);
    grid->addWidget(rbPeriod, 1, 0);
    grid->addWidget(cbeDateBegin, 1, 1);
    grid->addWidget(by, 1, 2);
    grid->addWidget(cbeDateEnd, 1, 3);
    ComPanel = new TKvComPanel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(group);
    layout->addWidget(ComPanel);
    // The dialog takes the size its texts and dates need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(rbAll, &QRadioButton::clicked, this, [this]() { EnableDates(); });
    connect(rbPeriod, &QRadioButton::clicked, this, [this]() { EnableDates(); });
}

void TfrmShadowLoad::EnableDates()
{
    const bool period = !rbAll->isChecked();
    cbeDateBegin->SetEnabled(period);
    cbeDateEnd->SetEnabled(period);
}

bool TfrmShadowLoad::AllFiles() const
{
    return rbAll->isChecked();
}

TDateTime TfrmShadowLoad::DateBegin() const
{
    return StrToDate(cbeDateBegin->Text());
}

TDateTime TfrmShadowLoad::DateEnd() const
{
    return StrToDate(cbeDateEnd->Text());
}
