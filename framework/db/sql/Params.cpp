#include "framework/db/sql/Params.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"

TParam::TParam(const QString& name, TFieldType type) : FName(name), FDataType(type) {}

void TParam::SetDataType(TFieldType type)
{
    FDataType = type;
    if (!IsNull())
        FValue = SqlValues::Coerce(FValue, type);
}

QVariant TParam::Value() const
{
    return IsNull() ? QVariant() : FValue;
}

void TParam::SetValue(const QVariant& value)
{
    if (SqlValues::IsNull(value)) {
        FValue = QVariant();
        return;
    }
    if (FDataType == ftUnknown)
        FDataType = SqlValues::TypeOfValue(value);
    FValue = SqlValues::Coerce(value, FDataType);
}

bool TParam::IsNull() const { return SqlValues::IsNull(FValue); }
void TParam::Clear() { FValue = QVariant(); }

QString TParam::AsString() const
{
    if (IsNull())
        return QString();
    return SqlValues::Coerce(FValue, ftString).toString();
}

qint64 TParam::AsLargeInt() const { return IsNull() ? 0 : FValue.toLongLong(); }
int TParam::AsInteger() const { return static_cast<int>(AsLargeInt()); }
double TParam::AsFloat() const { return IsNull() ? 0.0 : FValue.toDouble(); }
bool TParam::AsBoolean() const { return IsNull() ? false : FValue.toBool(); }

TDateTimeValue TParam::AsDateTime() const
{
    if (IsNull())
        return 0;
    switch (FValue.metaType().id()) {
    case QMetaType::QDate: return SqlValues::FromQDate(FValue.toDate());
    case QMetaType::QTime: return SqlValues::FromQTime(FValue.toTime());
    case QMetaType::QDateTime: return SqlValues::FromQDateTime(FValue.toDateTime());
    default: return FValue.toDouble();
    }
}

QByteArray TParam::AsBlob() const { return IsNull() ? QByteArray() : SqlValues::Coerce(FValue, ftBlob).toByteArray(); }

void TParam::SetAsString(const QString& v) { FDataType = ftString; FValue = v; }
void TParam::SetAsMemo(const QString& v) { FDataType = ftMemo; FValue = v; }
void TParam::SetAsInteger(int v) { FDataType = ftInteger; FValue = QVariant(qlonglong(v)); }
void TParam::SetAsSmallInt(int v) { FDataType = ftSmallint; FValue = QVariant(qlonglong(v)); }
void TParam::SetAsLargeInt(qint64 v) { FDataType = ftLargeint; FValue = QVariant(qlonglong(v)); }
void TParam::SetAsFloat(double v) { FDataType = ftFloat; FValue = v; }
void TParam::SetAsCurrency(double v) { FDataType = ftCurrency; FValue = v; }
void TParam::SetAsBCD(double v) { FDataType = ftBCD; FValue = v; }
void TParam::SetAsBoolean(bool v) { FDataType = ftBoolean; FValue = v; }
void TParam::SetAsDate(TDateTimeValue v) { FDataType = ftDate; FValue = SqlValues::ToQDate(v); }
void TParam::SetAsTime(TDateTimeValue v) { FDataType = ftTime; FValue = SqlValues::ToQTime(v); }
void TParam::SetAsDateTime(TDateTimeValue v) { FDataType = ftDateTime; FValue = SqlValues::ToQDateTime(v); }
void TParam::SetAsBlob(const QByteArray& v) { FDataType = ftBlob; FValue = v; }

QVariant TParam::BindValue() const
{
    if (IsNull())
        return SqlValues::TypedNull(FDataType);
    return FDataType == ftUnknown ? FValue : SqlValues::Coerce(FValue, FDataType);
}

TParams::TParams(const TParams& other)
{
    *this = other;
}

TParams& TParams::operator=(const TParams& other)
{
    if (this == &other)
        return *this;
    FItems.clear();
    for (const auto& p : other.FItems)
        FItems.push_back(std::make_unique<TParam>(*p));
    return *this;
}

TParam* TParams::FindParam(const QString& name) const
{
    for (const auto& p : FItems)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) const
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(msg::SqlParamNotFound.arg(name));
    return *p;
}

TParam& TParams::CreateParam(TFieldType type, const QString& name)
{
    FItems.push_back(std::make_unique<TParam>(name, type));
    return *FItems.back();
}

void TParams::Clear() { FItems.clear(); }

bool TParams::IsEqual(const TParams& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TParam& a = Items(i);
        const TParam& b = other.Items(i);
        if (a.Name().compare(b.Name(), Qt::CaseInsensitive) != 0 || a.DataType() != b.DataType()
            || a.Value() != b.Value())
            return false;
    }
    return true;
}

TParsedSql TParams::ParseSQL(const QString& sql, bool doCreate)
{
    TParsedSql parsed = TSqlParamParser::Parse(sql);
    if (!doCreate)
        return parsed;
    std::vector<std::unique_ptr<TParam>> old;
    old.swap(FItems);
    auto takeOld = [&old](const QString& name) -> std::unique_ptr<TParam> {
        for (auto& p : old)
            if (p && !name.isEmpty() && p->Name().compare(name, Qt::CaseInsensitive) == 0)
                return std::move(p);
        return nullptr;
    };
    if (parsed.Positional) {
        for (int i = 0; i < parsed.Count(); ++i) {
            if (i < static_cast<int>(old.size()) && old[i] && old[i]->Name().isEmpty())
                FItems.push_back(std::move(old[i]));
            else
                FItems.push_back(std::make_unique<TParam>());
        }
        return parsed;
    }
    for (const QString& name : TSqlParamParser::DistinctNames(parsed)) {
        std::unique_ptr<TParam> p = takeOld(name);
        if (p)
            p->SetName(name);
        else
            p = std::make_unique<TParam>(name);
        FItems.push_back(std::move(p));
    }
    return parsed;
}

QVariantList TParams::BindValues(const TParsedSql& parsed) const
{
    QVariantList values;
    values.reserve(parsed.Count());
    for (int i = 0; i < parsed.Count(); ++i) {
        if (parsed.Positional) {
            values.append(i < Count() ? Items(i).BindValue() : QVariant());
        } else {
            values.append(ParamByName(parsed.Names.at(i)).BindValue());
        }
    }
    return values;
}
