#include "data/KvFilterBuilder.h"

#include "framework/core/Exception.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/text/FormatSettings.h"

#include <QRegularExpression>

namespace {

bool IsQuotedType(TFieldType AType)
{
    switch (AType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return true;
    default:
        return false;
    }
}

QString Quoted(const QString& AValue)
{
    QString v = AValue;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// A plain number keeps the filter's structure; anything else goes in as a quoted literal, which
// the filter converts to the field's type.
QString BareOrQuoted(const QString& AValue)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d+)?\\s*$"));
    return number.match(AValue).hasMatch() ? AValue : Quoted(AValue);
}

bool EmptyValueAllowed(TFieldType AType)
{
    switch (AType) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
        return true;
    default:
        return false;
    }
}

template <typename T>
bool Compare(const T& a, const T& b, TCompareOperator op)
{
    switch (op) {
    case coEqual: return a == b;
    case coNotEqual: return !(a == b);
    case coLess: return a < b;
    case coLessOrEqual: return a < b || a == b;
    case coLarger: return b < a;
    case coLargerOrEqual: return b < a || a == b;
    default: return true;
    }
}

bool TextToBool(const QString& AText, bool& AValue)
{
    const QString t = AText.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
        || t.compare(QStringLiteral("Да"), Qt::CaseInsensitive) == 0) {
        AValue = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")
        || t.compare(QStringLiteral("Нет"), Qt::CaseInsensitive) == 0) {
        AValue = false;
        return true;
    }
    return false;
}

} // namespace

TKvFilterBuilder::TKvFilterBuilder(QObject* AOwner) : TComponent(AOwner) {}

TKvFilterBuilder::~TKvFilterBuilder()
{
    Unhook();
}

int TKvFilterBuilder::AddFilter(const QString& AFieldName, const QString& AOperator, const QString& AValue,
                                TFieldType AFieldType)
{
    const int op = AOperator.isEmpty() ? -1 : int(KV_COMPARE_OPERATORS.indexOf(AOperator));
    if (op < 0)
        throw EKvException(QStringLiteral("Invalid compare operatore \"%1\"").arg(AOperator));
    auto e = std::make_unique<TKvFilterElement>();
    e->FieldName = AFieldName;
    e->CompareOperator = TCompareOperator(op);
    e->Value = AValue;
    e->FieldType = AFieldType;
    FFilters.push_back(std::move(e));
    return int(FFilters.size()) - 1;
}

QString TKvFilterBuilder::MakeFilterExpression() const
{
    QStringList parts;
    for (const auto& e : FFilters) {
        QString s = e->FieldName + QLatin1Char(' ') + KV_COMPARE_OPERATORS.at(int(e->CompareOperator));
        if (e->CompareOperator != coIsNull && e->CompareOperator != coIsNotNull)
            s += QLatin1Char(' ') + (IsQuotedType(e->FieldType) ? Quoted(e->Value) : BareOrQuoted(e->Value));
        parts.append(s);
    }
    return parts.join(QStringLiteral(" AND "));
}

void TKvFilterBuilder::ApplyFilter()
{
    if (!FDataSet)
        return;
    if (FFilterType == sftAuto)
        FFilterType = qobject_cast<TIBQuery*>(FDataSet.data()) ? sftCalculated : sftString;
    if (FFilterType == sftString) {
        FPreviousFiltered = FDataSet->Filtered();
        FPreviousFilter = FDataSet->Filter();
        const QString expr = MakeFilterExpression();
        FDataSet->SetFilter(FPreviousFilter.isEmpty() ? expr : FPreviousFilter + QStringLiteral(" AND ") + expr);
        if (!FDataSet->Filtered())
            FDataSet->SetFiltered(true);
    } else {
        FDataSet->SetFiltered(false);
        FDataSet->SetOnFilterRecord(
            [this](TDataSet* ds, bool& accept) { FilterRecord(ds, accept); });
        FHooked = true;
        FDataSet->SetFiltered(true);
    }
}

void TKvFilterBuilder::ResetFilter()
{
    if (!FDataSet)
        return;
    if (FFilterType == sftString) {
        FDataSet->SetFiltered(FPreviousFiltered);
        FDataSet->SetFilter(FPreviousFilter);
    } else if (FFilterType == sftCalculated) {
        FDataSet->SetFiltered(false);
        FDataSet->SetOnFilterRecord(TFilterRecordEvent());
        FHooked = false;
    }
}

void TKvFilterBuilder::Unhook()
{
    if (FDataSet && FHooked && FFilterType == sftCalculated) {
        FDataSet->SetFiltered(false);
        FDataSet->SetOnFilterRecord(TFilterRecordEvent());
    }
    FHooked = false;
}

void TKvFilterBuilder::SetDataSet(TDataSet* ADataSet)
{
    if (ADataSet == FDataSet)
        return;
    if (!ADataSet)
        Unhook();
    FDataSet = ADataSet;
}

void TKvFilterBuilder::FilterRecord(TDataSet* ADataSet, bool& Accept)
{
    bool all = true;
    for (const auto& e : FFilters)
        if (!ElementAccepts(ADataSet, *e))
            all = false; // every element is evaluated
    Accept = all;
}

bool TKvFilterBuilder::ElementAccepts(TDataSet* ADataSet, const TKvFilterElement& AElement) const
{
    const TCompareOperator op = AElement.CompareOperator;
    if (op == coNone)
        return true;
    TField* field = ADataSet ? ADataSet->FindField(AElement.FieldName) : nullptr;
    if (!field)
        return false;
    if (op == coIsNull)
        return field->IsNull();
    if (op == coIsNotNull)
        return !field->IsNull();
    const TFieldType type = field->DataType();
    const QString value = AElement.Value;
    if (value.isEmpty() && !EmptyValueAllowed(type))
        return false;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        return ok && !field->IsNull() && Compare(field->AsInteger(), v, op);
    }
    case ftLargeint: {
        bool ok = false;
        const qint64 v = value.trimmed().toLongLong(&ok);
        return ok && !field->IsNull() && Compare(field->AsLargeInt(), v, op);
    }
    case ftBoolean: {
        bool v = false;
        return TextToBool(value, v) && !field->IsNull() && Compare(int(field->AsBoolean()), int(v), op);
    }
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        double v = 0;
        return TryStrToFloat(value.trimmed(), v) && !field->IsNull() && Compare(field->AsFloat(), v, op);
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        TDateTime v = 0;
        bool ok = false;
        if (type == ftTime) {
            try {
                v = StrToTime(value);
                ok = true;
            } catch (const EConvertError&) {
                // A text that is no time matches no record (ok stays false).
            }
        } else {
            ok = TryStrToDateTime(value, v);
        }
        return ok && !field->IsNull() && Compare(field->AsDateTime(), v, op);
    }
    case ftFloat:
        if (op != coEqual && op != coNotEqual) {
            double v = 0;
            return TryStrToFloat(value.trimmed(), v) && !field->IsNull() && Compare(field->AsFloat(), v, op);
        }
        break;
    default:
        break;
    }
    const int c = field->AsString().compare(value, Qt::CaseSensitive);
    return Compare(c, 0, op);
}
