#include "framework/db/FieldDefs.h"
#include "framework/db/ComparedValue.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/Field.h"
#include "framework/text/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

TValueKind ValueKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return TValueKind::Int32;
    case ftLargeint:
        return TValueKind::Int64;
    case ftBoolean:
        return TValueKind::Bool;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TValueKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TValueKind::DateTime;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return TValueKind::String;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return TValueKind::Bytes;
    default:
        return TValueKind::Variant;
    }
}

QVariant ComparedValue(const QVariant& value, TFieldType type)
{
    if (type != ftFixedChar || value.typeId() != QMetaType::QString)
        return value;
    QString s = value.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    if (n == s.size())
        return value;
    s.truncate(n);
    return s;
}

bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid;
}

bool IsBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

bool IsNumericType(TFieldType type)
{
    const TValueKind k = ValueKindOf(type);
    return k == TValueKind::Int32 || k == TValueKind::Int64 || k == TValueKind::Float;
}

bool IsDateTimeType(TFieldType type) { return ValueKindOf(type) == TValueKind::DateTime; }

QString FieldTypeName(TFieldType type)
{
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
        "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd"};
    const int i = int(type);
    return i >= 0 && i < int(sizeof(names) / sizeof(names[0])) ? QString::fromLatin1(names[i]) : QString::number(i);
}

namespace {

bool TextToDateTime(const QString& text, TFieldType type, double& result)
{
    const QString s = text.trimmed();
    if (type == ftTime) {
        if (TryStrToDateTime(s, result))
            return true;
        const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
        if (t.isValid()) {
            result = t.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
        return false;
    }
    if (TryStrToDateTime(s, result))
        return true;
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (iso.isValid()) {
        result = QDateTimeToDateTime(iso);
        return true;
    }
    const QDate d = QDate::fromString(s, Qt::ISODate);
    if (d.isValid()) {
        result = QDateToDateTime(d);
        return true;
    }
    return false;
}

bool TextToNumber(const QString& text, double& result)
{
    const QString s = text.trimmed();
    if (TryStrToFloat(s, result))
        return true;
    bool ok = false;
    result = QString(s).remove(QChar(0x00A0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

} // namespace

bool ConvertToFieldType(const QVariant& value, TFieldType type, QVariant& result)
{
    if (!value.isValid() || value.isNull()) {
        result = QVariant();
        return true;
    }
    const int vt = value.typeId();
    const TValueKind kind = ValueKindOf(type);
    // Values that already have the stored type pass as they are.
    if ((kind == TValueKind::Int64 && vt == QMetaType::LongLong)
        || (kind == TValueKind::Int32 && vt == QMetaType::Int)
        || ((kind == TValueKind::Float || kind == TValueKind::DateTime) && vt == QMetaType::Double)
        || (kind == TValueKind::String && vt == QMetaType::QString)) {
        result = value;
        return true;
    }
    switch (kind) {
    case TValueKind::Int32:
    case TValueKind::Int64: {
        qlonglong n = 0;
        bool ok = true;
        if (vt == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty()) {
                result = QVariant();
                return true;
            }
            n = s.toLongLong(&ok);
            if (!ok) // "9 007 199 254 740 993" as the fields show it: every digit kept
                n = QString(s).remove(QChar(0x00A0)).remove(QLatin1Char(' ')).toLongLong(&ok);
            if (!ok) {
                double d;
                // A whole number only past what a double holds exactly would come back changed.
                if (!TextToNumber(s, d) || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
                    return false;
                n = qlonglong(d);
                ok = true;
            }
        } else if (vt == QMetaType::Double || vt == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                return false;
            n = qlonglong(std::llround(d));
        } else if (vt == QMetaType::Bool) {
            n = value.toBool() ? 1 : 0;
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok)
            return false;
        if (ValueKindOf(type) == TValueKind::Int64)
            result = n;
        else {
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return false;
            result = int(n);
        }
        return true;
    }
    case TValueKind::Bool:
        if (vt == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty()) {
                result = QVariant();
                return true;
            }
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")) {
                result = true;
                return true;
            }
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0")) {
                result = false;
                return true;
            }
            return false;
        }
        result = value.toBool();
        return true;
    case TValueKind::Float: {
        if (vt == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty()) {
                result = QVariant();
                return true;
            }
            double d;
            if (!TextToNumber(s, d))
                return false;
            result = d;
            return true;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return false;
        result = d;
        return true;
    }
    case TValueKind::DateTime: {
        if (vt == QMetaType::QDateTime) {
            result = QDateTimeToDateTime(value.toDateTime());
            return true;
        }
        if (vt == QMetaType::QDate) {
            result = QDateToDateTime(value.toDate());
            return true;
        }
        if (vt == QMetaType::QTime) {
            result = value.toTime().msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
        if (vt == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty()) {
                result = QVariant();
                return true;
            }
            double d;
            if (!TextToDateTime(s, type, d))
                return false;
            result = d;
            return true;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return false;
        result = d;
        return true;
    }
    case TValueKind::String:
        if (vt == QMetaType::Double) {
            result = FloatToStr(value.toDouble());
            return true;
        }
        if (vt == QMetaType::QByteArray) {
            result = QString::fromUtf8(value.toByteArray());
            return true;
        }
        result = value.toString();
        return true;
    case TValueKind::Bytes:
        if (vt == QMetaType::QString) {
            result = value.toString().toUtf8();
            return true;
        }
        result = value.toByteArray();
        return true;
    case TValueKind::Variant:
        result = value;
        return true;
    }
    return false;
}

TFieldDef::TFieldDef(const QString& name, TFieldType type, int size, bool required)
    : FName(name), FDataType(type), FSize(size)
{
    SetRequired(required);
}

TField* TFieldDef::CreateField(TDataSet* dataSet) const
{
    TField* f = CreateFieldOfType(FDataType, dataSet);
    f->SetFieldName(FName);
    f->SetSize(FSize);
    f->SetRequired(Required());
    f->SetReadOnly(FAttributes.testFlag(faReadonly));
    f->SetVisible(!FAttributes.testFlag(faHiddenCol));
    if (FPrecision > 0 && (FDataType == ftBCD || FDataType == ftFMTBcd))
        f->SetPrecision(FPrecision);
    if (FInPrimaryKey)
        f->SetProviderFlags(f->ProviderFlags() | pfInKey);
    if (dataSet)
        f->SetDataSet(dataSet);
    return f;
}

TFieldDefs::TFieldDefs(const TFieldDefs& other) : FDataSet(nullptr) { *this = other; }

TFieldDefs& TFieldDefs::operator=(const TFieldDefs& other)
{
    if (this == &other)
        return *this;
    FItems.clear();
    for (const auto& d : other.FItems)
        FItems.push_back(std::make_unique<TFieldDef>(*d));
    Renumber();
    return *this;
}

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    if (IndexOf(name) >= 0)
        throw EDatabaseError(msg::DuplicateFieldName.arg(name));
    FItems.push_back(std::make_unique<TFieldDef>(name, type, size, required));
    FItems.back()->FFieldNo = int(FItems.size()); // the others keep their numbers
    return *FItems.back();
}

TFieldDef& TFieldDefs::AddFieldDef()
{
    FItems.push_back(std::make_unique<TFieldDef>());
    FItems.back()->FFieldNo = int(FItems.size());
    return *FItems.back();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        throw EDatabaseError(msg::FieldNotFound.arg(name));
    return FItems[size_t(i)].get();
}

const TFieldDef* TFieldDefs::Find(const QString& name) const
{
    return const_cast<TFieldDefs*>(this)->Find(name);
}

void TFieldDefs::Delete(int i)
{
    FItems.erase(FItems.begin() + i);
    Renumber();
}

void TFieldDefs::Clear() { FItems.clear(); }

void TFieldDefs::Update()
{
    if (FDataSet && !FDataSet->Active())
        TDataSetPrivate::get(FDataSet)->InitFieldDefs();
}

void TFieldDefs::Renumber()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->FFieldNo = int(i) + 1;
}
