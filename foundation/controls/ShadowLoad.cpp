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
    FUi.rbAll = new QRadioButton(QStringLiteral("Все"), group);
    FUi.rbAll->setObjectName(QStringLiteral("rbAll"));
    FUi.rbPeriod = new QRadioButton(QStringLiteral("За период  c"), group);
    FUi.rbPeriod->setObjectName(QStringLiteral("rbPeriod"));
    FUi.rbPeriod->setChecked(true);
    // A date edit shows a whole date beside its button.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 36;
    FUi.cbeDateBegin = new TKvComboEdit(group);
    FUi.cbeDateBegin->setObjectName(QStringLiteral("cbeDateBegin"));
    FUi.cbeDateBegin->SetEditType(TKvComboEdit::etDate);
    FUi.cbeDateBegin->setMinimumWidth(dateWidth);
    auto* by = new QLabel(QStringLiteral(" по "), group);
    FUi.cbeDateEnd = new TKvComboEdit(group);
    FUi.cbeDateEnd->setObjectName(QStringLiteral("cbeDateEnd"));
    FUi.cbeDateEnd->SetEditType(TKvComboEdit::etDate);
    FUi.cbeDateEnd->setMinimumWidth(dateWidth);
    const QString today = DateToStr(Date());
    FUi.cbeDateBegin->SetText(today);
    FUi.cbeDateEnd->SetText(today);
    auto* grid = new QGridLayout(group);
    grid->addWidget(FUi.rbAll, 0, 0, 1, 4);
    grid->addWidget(FUi.rbPeriod, 1, 0);
    grid->addWidget(FUi.cbeDateBegin, 1, 1);
    grid->addWidget(by, 1, 2);
    grid->addWidget(FUi.cbeDateEnd, 1, 3);
    FUi.ComPanel = new TKvComPanel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(group);
    layout->addWidget(FUi.ComPanel);
    // The dialog takes the size its texts and dates need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(FUi.rbAll, &QRadioButton::clicked, this, [this]() { EnableDates(); });
    connect(FUi.rbPeriod, &QRadioButton::clicked, this, [this]() { EnableDates(); });
}

void TfrmShadowLoad::EnableDates()
{
    const bool period = !FUi.rbAll->isChecked();
    FUi.cbeDateBegin->SetEnabled(period);
    FUi.cbeDateEnd->SetEnabled(period);
}

bool TfrmShadowLoad::AllFiles() const
{
    return FUi.rbAll->isChecked();
}

TDateTime TfrmShadowLoad::DateBegin() const
{
    return StrToDate(FUi.cbeDateBegin->Text());
}

TDateTime TfrmShadowLoad::DateEnd() const
{
    return StrToDate(FUi.cbeDateEnd->Text());
}
