#include "foundation/controls/KvRangeDlgEdit.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvRangeDlg.h"
#include "framework/core/Application.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {
const QString EmptyDate = QStringLiteral("  .  .    ");

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}
} // namespace

TfrmRangeDialog::TfrmRangeDialog(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmRangeDialog"));
    setWindowTitle(QStringLiteral("Рабочий период"));
    rbDefault = new QRadioButton(QStringLiteral("Отчетный"), this);
    rbDefault->setObjectName(QStringLiteral("rbDefault"));
    rbDefault->setGeometry(8, 24, 110, 20);
    rbAny = new QRadioButton(QStringLiteral("Произвольный"), this);
    rbAny->setObjectName(QStringLiteral("rbAny"));
    rbAny->setGeometry(8, 70, 110, 20);
    MakeLabel(this, QStringLiteral("Год"), 128, 6);
    MakeLabel(this, QStringLiteral("Период"), 208, 6);
    sedtYear = new QSpinBox(this);
    sedtYear->setObjectName(QStringLiteral("sedtYear"));
    sedtYear->setRange(1, 9999);
    sedtYear->setGeometry(128, 22, 72, 22);
    cbxPeriod = new QComboBox(this);
    cbxPeriod->setObjectName(QStringLiteral("cbxPeriod"));
    cbxPeriod->setGeometry(208, 22, 160, 22);
    for (int i = 0; i < TKvRangeDialog::PresetCount; ++i)
        cbxPeriod->addItem(TKvRangeDialog::PresetCaption(i));
    MakeLabel(this, QStringLiteral("Дата начала"), 128, 52);
    MakeLabel(this, QStringLiteral("Дата конца"), 248, 52);
    cbeDateBegin = new TKvComboEdit(this);
    cbeDateBegin->setObjectName(QStringLiteral("cbeDateBegin"));
    cbeDateBegin->SetEditType(TKvComboEdit::etDate);
    cbeDateBegin->setGeometry(128, 68, 112, 22);
    cbeDateEnd = new TKvComboEdit(this);
    cbeDateEnd->setObjectName(QStringLiteral("cbeDateEnd"));
    cbeDateEnd->SetEditType(TKvComboEdit::etDate);
    cbeDateEnd->setGeometry(248, 68, 120, 22);
    ComPanel = new TKvComPanel(this);

    KvConnect(rbDefault, &QRadioButton::clicked, this, [this](bool) { EnableControls(); RecalcPeriod(); });
    KvConnect(rbAny, &QRadioButton::clicked, this, [this](bool) { EnableControls(); RecalcPeriod(); });
    KvConnect(cbxPeriod, QOverload<int>::of(&QComboBox::activated), this, [this](int) { RecalcPeriod(); });
    KvConnect(sedtYear, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int) { YearChanged(); });
}

void TfrmRangeDialog::PrepareFrom(TKvRangeDialog* ARange)
{
    FRange = ARange;
    FPreparing = true;
    sedtYear->setValue(ARange->Year());
    cbeDateBegin->SetText(ARange->DateBegin());
    cbeDateEnd->SetText(ARange->DateEnd());
    cbxPeriod->setCurrentIndex(int(ARange->IndexItem()));
    FPreparing = false;
    QRadioButton* rb = ARange->RangeType() == TRangeTypeSet::Default ? rbDefault : rbAny;
    rb->setChecked(true);
    EnableControls();
    RecalcPeriod();
    const int w = rbDefault->x() + cbxPeriod->x() + cbxPeriod->width();
    const int h = cbeDateEnd->geometry().bottom() + 1 + 2 * rbDefault->y() + ComPanel->height();
    setFixedSize(w, h);
    ComPanel->setGeometry(0, h - ComPanel->height(), w, ComPanel->height());
}

void TfrmRangeDialog::EnableControls()
{
    const bool byPreset = rbDefault->isChecked();
    sedtYear->setEnabled(byPreset);
    cbxPeriod->setEnabled(byPreset);
    cbeDateBegin->SetEnabled(!byPreset);
    cbeDateEnd->SetEnabled(!byPreset);
}

void TfrmRangeDialog::RecalcPeriod()
{
    if (!FRange || !rbDefault->isChecked())
        return;
    FRange->RangeListInit(sedtYear->value());
    const int index = cbxPeriod->currentIndex();
    const TRangeRec& r = FRange->RangeList.at(index);
    cbeDateBegin->SetText(DateToStr(r.DateBegin));
    cbeDateEnd->SetText(DateToStr(r.DateEnd));
    if (index > TKvRangeDialog::LastFixedPreset) {
        int y = 0, m = 0, d = 0;
        DecodeDate(Date(), y, m, d);
        FPreparing = true;
        sedtYear->setValue(y);
        FPreparing = false;
    }
}

void TfrmRangeDialog::YearChanged()
{
    if (FPreparing || !sedtYear->isEnabled())
        return;
    const int year = sedtYear->value();
    if (cbeDateBegin->Text() != EmptyDate) {
        auto move = [year](TKvComboEdit* edit) {
            int y = 0, m = 0, d = 0;
            DecodeDate(StrToDate(edit->Text()), y, m, d);
            edit->SetText(DateToStr(EncodeDate(year, m, qMin(d, DaysInMonth(year, m)))));
        };
        move(cbeDateBegin);
        move(cbeDateEnd);
    }
    if (cbxPeriod->currentIndex() > TKvRangeDialog::LastFixedPreset)
        cbxPeriod->setCurrentIndex(int(TIndexItemSet::WholeYear));
}

void TfrmRangeDialog::ApplyTo(TKvRangeDialog* ARange)
{
    StrToDate(cbeDateBegin->Text());
    StrToDate(cbeDateEnd->Text());
    ARange->SetYear(sedtYear->value());
    ARange->SetDateBegin(cbeDateBegin->Text());
    ARange->SetDateEnd(cbeDateEnd->Text());
    ARange->SetIndexItem(TIndexItemSet(cbxPeriod->currentIndex()));
    ARange->SetRangeType(rbDefault->isChecked() ? TRangeTypeSet::Default : TRangeTypeSet::Any);
}
