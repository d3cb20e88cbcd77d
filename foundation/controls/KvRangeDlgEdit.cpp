#include "foundation/controls/KvRangeDlgEdit.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvRangeDlg.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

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
    FUi.rbDefault = new QRadioButton(QStringLiteral("Отчетный"), this);
    FUi.rbDefault->setObjectName(QStringLiteral("rbDefault"));
    FUi.rbDefault->setGeometry(8, 24, 110, 20);
    FUi.rbAny = new QRadioButton(QStringLiteral("Произвольный"), this);
    FUi.rbAny->setObjectName(QStringLiteral("rbAny"));
    FUi.rbAny->setGeometry(8, 70, 110, 20);
    // The radio buttons keep their whole captions: the other controls stand right of them.
    const int radioWidth = qMax(FUi.rbDefault->sizeHint().width(), FUi.rbAny->sizeHint().width());
    FUi.rbDefault->resize(qMax(110, radioWidth), 20);
    FUi.rbAny->resize(qMax(110, radioWidth), 20);
    const int x = qMax(128, FUi.rbAny->x() + FUi.rbAny->width() + 10);
    MakeLabel(this, QStringLiteral("Год"), x, 6);
    MakeLabel(this, QStringLiteral("Период"), x + 80, 6);
    FUi.sedtYear = new QSpinBox(this);
    FUi.sedtYear->setObjectName(QStringLiteral("sedtYear"));
    FUi.sedtYear->setRange(1, 9999);
    FUi.sedtYear->setGeometry(x, 22, 72, 22);
    FUi.cbxPeriod = new QComboBox(this);
    FUi.cbxPeriod->setObjectName(QStringLiteral("cbxPeriod"));
    FUi.cbxPeriod->setGeometry(x + 80, 22, 160, 22);
    for (int i = 0; i < TKvRangeDialog::PresetCount; ++i)
        FUi.cbxPeriod->addItem(TKvRangeDialog::PresetCaption(i));
    MakeLabel(this, QStringLiteral("Дата начала"), x, 52);
    MakeLabel(this, QStringLiteral("Дата конца"), x + 120, 52);
    FUi.cbeDateBegin = new TKvComboEdit(this);
    FUi.cbeDateBegin->setObjectName(QStringLiteral("cbeDateBegin"));
    FUi.cbeDateBegin->SetEditType(TKvComboEdit::etDate);
    FUi.cbeDateBegin->setGeometry(x, 68, 112, 22);
    FUi.cbeDateEnd = new TKvComboEdit(this);
    FUi.cbeDateEnd->setObjectName(QStringLiteral("cbeDateEnd"));
    FUi.cbeDateEnd->SetEditType(TKvComboEdit::etDate);
    FUi.cbeDateEnd->setGeometry(x + 120, 68, 120, 22);
    FUi.ComPanel = new TKvComPanel(this);

    KvConnect(FUi.rbDefault, &QRadioButton::clicked, this, [this](bool) { EnableControls(); RecalcPeriod(); });
    KvConnect(FUi.rbAny, &QRadioButton::clicked, this, [this](bool) { EnableControls(); RecalcPeriod(); });
    KvConnect(FUi.cbxPeriod, QOverload<int>::of(&QComboBox::activated), this, [this](int) { RecalcPeriod(); });
    KvConnect(FUi.sedtYear, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int) { YearChanged(); });
}

void TfrmRangeDialog::PrepareFrom(TKvRangeDialog* ARange)
{
    FRange = ARange;
    FPreparing = true;
    FUi.sedtYear->setValue(ARange->Year());
    FUi.cbeDateBegin->SetText(ARange->DateBegin());
    FUi.cbeDateEnd->SetText(ARange->DateEnd());
    FUi.cbxPeriod->setCurrentIndex(int(ARange->IndexItem()));
    FPreparing = false;
    // The kept type's button is checked as by a click: a preset shows its own dates again.
    QRadioButton* rb = ARange->RangeType() == TRangeTypeSet::Default ? FUi.rbDefault : FUi.rbAny;
    rb->setChecked(true);
    EnableControls();
    RecalcPeriod();
    const int w = FUi.rbDefault->x() + FUi.cbxPeriod->x() + FUi.cbxPeriod->width();
    const int h = FUi.cbeDateEnd->geometry().bottom() + 1 + 2 * FUi.rbDefault->y() + FUi.ComPanel->height();
    setFixedSize(w, h);
    FUi.ComPanel->setGeometry(0, h - FUi.ComPanel->height(), w, FUi.ComPanel->height());
}

void TfrmRangeDialog::EnableControls()
{
    const bool byPreset = FUi.rbDefault->isChecked();
    FUi.sedtYear->setEnabled(byPreset);
    FUi.cbxPeriod->setEnabled(byPreset);
    FUi.cbeDateBegin->SetEnabled(!byPreset);
    FUi.cbeDateEnd->SetEnabled(!byPreset);
}

void TfrmRangeDialog::RecalcPeriod()
{
    if (!FRange || !FUi.rbDefault->isChecked())
        return;
    FRange->RangeListInit(FUi.sedtYear->value());
    const int index = FUi.cbxPeriod->currentIndex();
    const TRangeRec& r = FRange->RangeList.at(index);
    FUi.cbeDateBegin->SetText(DateToStr(r.DateBegin));
    FUi.cbeDateEnd->SetText(DateToStr(r.DateEnd));
    if (index > TKvRangeDialog::LastFixedPreset) {
        int y = 0, m = 0, d = 0;
        DecodeDate(Date(), y, m, d);
        FPreparing = true;
        FUi.sedtYear->setValue(y);
        FPreparing = false;
    }
}

void TfrmRangeDialog::YearChanged()
{
    if (FPreparing || !FUi.sedtYear->isEnabled())
        return;
    const int year = FUi.sedtYear->value();
    if (FUi.cbeDateBegin->Text() != EmptyDate) {
        auto move = [year](TKvComboEdit* edit) {
            int y = 0, m = 0, d = 0;
            DecodeDate(StrToDate(edit->Text()), y, m, d);
            edit->SetText(DateToStr(EncodeDate(year, m, qMin(d, DaysInMonth(year, m)))));
        };
        move(FUi.cbeDateBegin);
        move(FUi.cbeDateEnd);
    }
    if (FUi.cbxPeriod->currentIndex() > TKvRangeDialog::LastFixedPreset)
        FUi.cbxPeriod->setCurrentIndex(int(TIndexItemSet::WholeYear));
}

void TfrmRangeDialog::ApplyTo(TKvRangeDialog* ARange)
{
    StrToDate(FUi.cbeDateBegin->Text());
    StrToDate(FUi.cbeDateEnd->Text());
    ARange->SetYear(FUi.sedtYear->value());
    ARange->SetDateBegin(FUi.cbeDateBegin->Text());
    ARange->SetDateEnd(FUi.cbeDateEnd->Text());
    ARange->SetIndexItem(TIndexItemSet(FUi.cbxPeriod->currentIndex()));
    ARange->SetRangeType(FUi.rbDefault->isChecked() ? TRangeTypeSet::Default : TRangeTypeSet::Any);
}

bool KvEditRange(TKvRangeDialog& ARange)
{
    TfrmRangeDialog form;
    form.setWindowTitle(ARange.Caption());
    form.PrepareFrom(&ARange);
    if (Dialogs().ExecModal(&form) != 1)
        return false;
    form.ApplyTo(&ARange);
    return true;
}
