#include "reports/KvReportTags.h"

#include "foundation/InWord.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "reports/export/KvExportFile_p.h"

#include <cmath>

const QStringList& KV_BASE_FUNCTION_LIST()
{
    static const QStringList list{QString(),
                                  QStringLiteral("DigitInWord"),
                                  QStringLiteral("RublesInWord"),
                                  QStringLiteral("DollarInWord"),
                                  QStringLiteral("UpRublesInWord"),
                                  QStringLiteral("BankRuble"),
                                  QStringLiteral("WeightInWord"),
                                  QStringLiteral("TonInWord"),
                                  QStringLiteral("DateInWord"),
                                  QStringLiteral("DateMonthInWord"),
                                  QStringLiteral("DateMonthInWordEn")};
    return list;
}

namespace {
// The text before the first bar, trimmed; the source loses it and the bar. Without a bar the
// field is empty and the source stays as it is.
QString CutField(QString& ASource)
{
    const qsizetype bar = ASource.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return QString();
    const QString field = ASource.left(bar).trimmed();
    ASource.remove(0, bar + 1);
    return field;
}
} // namespace

TTag::TTag() = default;

TTag::TTag(const QString& ATagString)
{
    QString rest = ATagString;
    MetaSourceName = CutField(rest);
    FieldName = CutField(rest);
    TagName = CutField(rest);
    Switch = CutField(rest);
    Update();
    Enabled = true;
}

void TTag::ParseSwitches()
{
    FSwitches.clear();
    QStringList names;
    const QStringList items = Switch.split(QLatin1Char(';'));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        const QString name = space < 0 ? item : item.left(space);
        const QString value = space < 0 ? QString() : item.mid(space + 1).trimmed();
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        names << name;
        FSwitches << name + QLatin1Char('=') + value;
    }
}

QString TTag::SwitchValue(const QString& ASwitch, bool* AFound) const
{
    for (const QString& line : FSwitches) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.left(eq).compare(ASwitch, Qt::CaseInsensitive) == 0) {
            if (AFound)
                *AFound = true;
            return line.mid(eq + 1);
        }
    }
    if (AFound)
        *AFound = false;
    return QString();
}

void TTag::Update()
{
    FunctionIndex = fnNone;
    ParseSwitches();
    for (const QString& line : FSwitches) {
        const QString name = line.left(line.indexOf(QLatin1Char('=')));
        const TKvBaseFunctionEnum fn = GetFunctionIndex(name);
        if (fn != fnNone) {
            FunctionIndex = fn;
            break;
        }
    }
    FTrimed = !CheckSwitch(QStringLiteral("NOTRIM"));
    FIsGroup = CheckSwitch(QStringLiteral("GROUP"));
    FIsPic = CheckSwitch(QStringLiteral("PIC"));
    RecNo = GetSwitchIntValue(QStringLiteral("RECNO"));
    Sheet = GetSwitchIntValue(QStringLiteral("SHEET"));
    PicWidth = GetSwitchIntValue(QStringLiteral("PIC_WIDTH"));
    PicHeight = GetSwitchIntValue(QStringLiteral("PIC_HEIGHT"));
    Cell = GetCell();
}

void TTag::CopyInformationTo(TTag* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    AAcceptor->MetaSourceName = MetaSourceName;
    AAcceptor->FieldName = FieldName;
    AAcceptor->TagName = TagName;
    AAcceptor->Switch = Switch;
    AAcceptor->Enabled = Enabled;
    AAcceptor->PicHeight = PicHeight;
    AAcceptor->PicWidth = PicWidth;
    AAcceptor->Sheet = Sheet;
    AAcceptor->RecNo = RecNo;
    AAcceptor->FIsPic = FIsPic;
    AAcceptor->FIsGroup = FIsGroup;
    AAcceptor->FTrimed = FTrimed;
    AAcceptor->Cell = Cell;
    AAcceptor->FunctionIndex = FunctionIndex;
    AAcceptor->ParseSwitches();
}

QString TTag::GetTagString() const
{
    const QChar bar = QLatin1Char('|');
    return MetaSourceName + bar + FieldName + bar + TagName + bar + Switch + bar;
}

bool TTag::CheckSwitch(const QString& ASwitch) const
{
    bool found = false;
    SwitchValue(ASwitch, &found);
    return found;
}

int TTag::GetSwitchIntValue(const QString& ASwitch) const
{
    if (Switch.isEmpty())
        return -1;
    bool found = false;
    const QString value = SwitchValue(ASwitch, &found);
    if (!found || value.isEmpty())
        return -1;
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : -1;
}

QString TTag::GetCell() const
{
    const QString key = QStringLiteral("CELL ");
    const qsizetype p = Switch.indexOf(key);
    if (p < 0)
        return QString();
    const qsizetype from = p + key.size();
    qsizetype end = from;
    while (end < Switch.size() && Switch.at(end) != QLatin1Char(';') && Switch.at(end) != QLatin1Char('|'))
        ++end;
    return Switch.mid(from, end - from);
}

TKvBaseFunctionEnum TTag::GetFunctionIndex(const QString& AFunctionName)
{
    if (AFunctionName.isEmpty())
        return fnNone;
    const QStringList& list = KV_BASE_FUNCTION_LIST();
    for (int i = 1; i < list.size(); ++i)
        if (list.at(i).compare(AFunctionName, Qt::CaseInsensitive) == 0)
            return TKvBaseFunctionEnum(i);
    return fnNone;
}

QString TTag::FieldText(TField* AField)
{
    // A number field's text is the one it shows (its display format, a money field's two
    // decimals) unless it has a format of its own for editing: "9 630,00" as the window shows the
    // sum, not "9630".
    if (KvIsNumberType(AField->DataType()) && !AField->OnGetText)
        return AField->EditFormat().isEmpty() ? AField->DisplayText() : AField->Text();
    return AField->AsString();
}

QString TTag::GetFieldValue(TField* AField) const
{
    if (!AField)
        return QString();
    switch (FunctionIndex) {
    case fnNone:
        return FieldText(AField);
    case fnDigitInWord:
        return DigitInWord(AField->AsFloat(), false);
    case fnRublesInWord:
        return RublesInWord(AField->AsCurrency());
    case fnDollarInWord:
        return DollarInWord(AField->AsCurrency());
    case fnUpRublesInWord:
        return UpRublesInWord(AField->AsCurrency());
    case fnBankRuble:
        return BankRuble(AField->AsCurrency());
    case fnWeightInWord:
        return WeightInWord(AField->AsFloat());
    case fnTonInWord:
        return TonInWord(AField->AsFloat());
    case fnDateInWord:
        return DateInWord(AField->AsDateTime());
    case fnDateMonthInWord:
        return DateMonthInWord(AField->AsDateTime());
    case fnDateMonthInWordEn:
        return DateMonthInWordEn(AField->AsDateTime());
    }
    return AField->AsString();
}

QString TTag::GetValueFromDataSet(TDataSet* aDataSet, TTagNumber* ANumber) const
{
    if (ANumber)
        *ANumber = TTagNumber();
    if (!aDataSet || !aDataSet->Active() || aDataSet->IsEmpty())
        return QString();
    TBookmark remembered;
    const bool move = RecNo >= 0;
    if (move) {
        remembered = aDataSet->Bookmark();
        aDataSet->First();
        if (RecNo > 1)
            aDataSet->MoveBy(RecNo - 1);
    }
    QString result;
    auto restore = [&]() {
        if (move && !remembered.isEmpty() && aDataSet->BookmarkValid(remembered))
            aDataSet->GotoBookmark(remembered);
    };
    try {
        // MoveBy past the last record leaves the cursor on it with Eof set: no value.
        if (!aDataSet->Eof()) {
            TField* field = aDataSet->FieldByName(FieldName);
            if (!field->IsNull() && Enabled && field->DataType() != ftBlob && field->DataType() != ftTypedBinary) {
                result = GetFieldValue(field);
                if (FTrimed)
                    result = result.trimmed();
                if (ANumber && FunctionIndex == fnNone && KvIsNumberType(field->DataType())) {
                    const double value = field->AsFloat();
                    // Integers and decimals past 15 digits are not held exactly by a double: the
                    // text keeps every digit.
                    if (std::fabs(value) < 1e15) {
                        ANumber->Valid = true;
                        ANumber->Value = value;
                        ANumber->DataType = field->Currency() && field->DisplayFormat().trimmed().isEmpty()
                                                ? int(ftCurrency)
                                                : int(field->DataType());
                        ANumber->Precision = field->Precision();
                        ANumber->DisplayFormat = field->DisplayFormat();
                    }
                } else if (ANumber && FunctionIndex == fnNone && KvIsDateType(field->DataType())) {
                    // A date-time is the spreadsheet's day number; its text was written with the
                    // field's edit format, or the common form of its type.
                    ANumber->Valid = true;
                    ANumber->Value = field->AsDateTime();
                    ANumber->DataType = int(field->DataType());
                    ANumber->DisplayFormat = field->EditFormat();
                }
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

TTag* TTagList::AddTag(const QString& aTagStr)
{
    return Add(std::make_unique<TTag>(aTagStr));
}

TTag* TTagList::Add(std::unique_ptr<TTag> ATag)
{
    FItems.push_back(std::move(ATag));
    return FItems.back().get();
}

void TTagList::Delete(int AIndex)
{
    FItems.erase(FItems.begin() + AIndex);
}

void TTagList::EnableTags()
{
    for (auto& t : FItems)
        t->Enable();
}

void TTagList::CopyInformationTo(TTagList* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    AAcceptor->Clear();
    for (const auto& t : FItems) {
        auto copy = std::make_unique<TTag>();
        t->CopyInformationTo(copy.get());
        AAcceptor->Add(std::move(copy));
    }
}
