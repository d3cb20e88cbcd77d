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
    rbDefault = new QRadioButton(QStringLiteral("Отчетный"), this);
    rbDefault->setObjectName(QStringLiteral("rbDefault"));
    rbDefault->setGeometry(8, 24, 110, 20);
    rbAny = new QRadioButton(QStringLiteral("Произвольный"), this);
    rbAny->setObjectName(QStringLiteral("rbAny"));
    rbAny->setGeometry(8, 70, 110, 20);
    // The radio buttons keep their whole captions: the other controls stand right of them.
    const int radioWidth = qMax(rbDefault->sizeHint().width(), rbAny->sizeHint().width());
    rbDefault->resize(qMax(110, radioWidth), 20);
    rbAny->resize(qMax(110, radioWidth), 20);
    const int x = qMax(128, rbAny->x() + rbAny->width() + 10);
    MakeLabel(this, QStringLiteral("Год"), x, 6);
    MakeLabel(this, QStringLiteral("Период"), x + 80, 6);
    sedtYear = new QSpinBox(this);
    sedtYear->setObjectName(QStringLiteral("sedtYear"));
    sedtYear->setRange(1, 9999);
    sedtYear->setGeometry(x, 22, 72, 22);
    cbxPeriod = new QComboBox(this);
    cbxPeriod->setObjectName(QStringLiteral("cbxPeriod"));
    cbxPeriod->setGeometry(x + 80, 22, 160, 22);
    for (int i = 0; i < TKvRangeDialog::PresetCount; ++i)
        cbxPeriod->addItem(TKvRangeDialog::PresetCaption(i));
    MakeLabel(this, QStringLiteral("Дата начала"), x, 52);
    MakeLabel(this, QStringLiteral("Дата конца"), x + 120, 52);
    cbeDateBegin = new TKvComboEdit(this);
    cbeDateBegin->setObjectName(QStringLiteral("cbeDateBegin"));
    cbeDateBegin->SetEditType(TKvComboEdit::etDate);
    cbeDateBegin->setGeometry(x, 68, 112, 22);
    cbeDateEnd = new TKvComboEdit(this);
    cbeDateEnd->setObjectName(QStringLiteral("cbeDateEnd"));
    cbeDateEnd->SetEditType(TKvComboEdit::etDate);
    cbeDateEnd->setGeometry(x + 120, 68, 120, 22);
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
    int year = ARange->Year();
    int index = int(ARange->IndexItem());
    TRangeTypeSet type = ARange->RangeType();
    // The form opens on the period in force: fixed dates that are not the chosen preset's (the
    // dates written without their preset) show the preset of those dates, or the dates themselves.
    TDateTime begin = 0, end = 0;
    if (type == TRangeTypeSet::Default && index <= TKvRangeDialog::LastFixedPreset
        && TryStrToDate(ARange->DateBegin(), begin) && TryStrToDate(ARange->DateEnd(), end)) {
        const auto same = [begin, end](const TRangeRec& r) {
            return int(r.DateBegin) == int(begin) && int(r.DateEnd) == int(end);
        };
        if (!same(TKvRangeDialog::PresetRange(index, year))) {
            int y = 0, m = 0, d = 0;
            DecodeDate(begin, y, m, d);
            type = TRangeTypeSet::Any;
            for (int i = 0; i <= TKvRangeDialog::LastFixedPreset; ++i)
                if (same(TKvRangeDialog::PresetRange(i, y))) {
                    year = y;
                    index = i;
                    type = TRangeTypeSet::Default;
                    break;
                }
        }
    }
    sedtYear->setValue(year);
    cbeDateBegin->SetText(ARange->DateBegin());
    cbeDateEnd->SetText(ARange->DateEnd());
    cbxPeriod->setCurrentIndex(index);
    FPreparing = false;
    QRadioButton* rb = type == TRangeTypeSet::Default ? rbDefault : rbAny;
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

// The period's command that shows this form, defined with the form: the period's unit does not
// include the form that includes it.
bool TKvRangeDialog::Execute()
{
    TfrmRangeDialog form;
    form.setWindowTitle(FCaption);
    form.PrepareFrom(this);
    if (Dialogs().ExecModal(&form) != 1)
        return false;
    form.ApplyTo(this);
    return true;
}
