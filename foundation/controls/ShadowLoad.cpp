#include "foundation/controls/ShadowLoad.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

TfrmShadowLoad::TfrmShadowLoad(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmShadowLoad"));
    setWindowTitle(QStringLiteral("Загрузка файлов в БД"));
    setFixedSize(333, 135);
    auto* group = new QGroupBox(QStringLiteral(" Загружать файлы "), this);
    group->setGeometry(8, 8, 317, 80);
    rbAll = new QRadioButton(QStringLiteral("Все"), group);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setGeometry(12, 20, 120, 20);
    rbPeriod = new QRadioButton(QStringLiteral("За период  c"), group);
    rbPeriod->setObjectName(QStringLiteral("rbPeriod"));
    rbPeriod->setGeometry(12, 48, 100, 20);
    rbPeriod->setChecked(true);
    cbeDateBegin = new TKvComboEdit(group);
    cbeDateBegin->setObjectName(QStringLiteral("cbeDateBegin"));
    cbeDateBegin->SetEditType(TKvComboEdit::etDate);
    cbeDateBegin->setGeometry(112, 48, 90, 21);
    auto* by = new QLabel(QStringLiteral(" по "), group);
    by->setGeometry(204, 50, 20, 16);
    cbeDateEnd = new TKvComboEdit(group);
    cbeDateEnd->setObjectName(QStringLiteral("cbeDateEnd"));
    cbeDateEnd->SetEditType(TKvComboEdit::etDate);
    cbeDateEnd->setGeometry(222, 48, 90, 21);
    const QString today = DateToStr(Date());
    cbeDateBegin->SetText(today);
    cbeDateEnd->SetText(today);
    ComPanel = new TKvComPanel(this);
    ComPanel->setGeometry(0, height() - ComPanel->height(), width(), ComPanel->height());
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
