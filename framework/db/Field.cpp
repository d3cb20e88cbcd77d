#include "framework/db/Field.h"
#include "framework/db/FieldValueError.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DbCompare_p.h"
#include "framework/text/WholeNumberFormat.h"

#include <cmath>
#include <limits>

TField::TField(QObject* owner, TFieldType type) : TComponent(owner), FDataType(type)
{
    if (type == ftString || type == ftWideString || type == ftFixedChar)
        FSize = 20;
    else if (type == ftGuid)
        FSize = 38;
    else if (type == ftBCD || type == ftFMTBcd)
        FSize = 4;
}

TField::~TField()
{
    if (FDataSet)
        FDataSet->RemoveField(this);
}

QString TField::ClassName() const
{
    switch (FDataType) {
    case ftString: return QStringLiteral("TStringField");
    case ftWideString: return QStringLiteral("TWideStringField");
    case ftFixedChar: return QStringLiteral("TFixedCharField");
    case ftGuid: return QStringLiteral("TGuidField");
    case ftSmallint: return QStringLiteral("TSmallintField");
    case ftInteger: return QStringLiteral("TIntegerField");
    case ftWord: return QStringLiteral("TWordField");
    case ftAutoInc: return QStringLiteral("TAutoIncField");
    case ftLargeint: return QStringLiteral("TLargeintField");
    case ftFloat: return QStringLiteral("TFloatField");
    case ftCurrency: return QStringLiteral("TCurrencyField");
    case ftBCD: return QStringLiteral("TBCDField");
    case ftFMTBcd: return QStringLiteral("TFMTBCDField");
    case ftBoolean: return QStringLiteral("TBooleanField");
    case ftDate: return QStringLiteral("TDateField");
    case ftTime: return QStringLiteral("TTimeField");
    case ftDateTime: return QStringLiteral("TDateTimeField");
    case ftTimeStamp: return QStringLiteral("TSQLTimeStampField");
    case ftBlob: return QStringLiteral("TBlobField");
    case ftMemo: return QStringLiteral("TMemoField");
    case ftFmtMemo: return QStringLiteral("TWideMemoField");
    case ftGraphic: return QStringLiteral("TGraphicField");
    case ftBytes: return QStringLiteral("TBytesField");
    case ftVarBytes: return QStringLiteral("TVarBytesField");
    case ftVariant: return QStringLiteral("TVariantField");
    default: return QStringLiteral("TField");
    }
}

TField* CreateFieldOfType(TFieldType type, QObject* owner)
{
    switch (type) {
    case ftString: return new TStringField(owner);
    case ftWideString: return new TWideStringField(owner);
    case ftFixedChar: return new TFixedCharField(owner);
    case ftGuid: return new TGuidField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftWord: return new TWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftFMTBcd: return new TFMTBCDField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftTimeStamp: return new TSQLTimeStampField(owner);
    case ftBlob: return new TBlobField(owner);
    case ftMemo: return new TMemoField(owner);
    case ftFmtMemo: return new TWideMemoField(owner);
    case ftGraphic: return new TGraphicField(owner);
    case ftBytes: return new TBytesField(owner);
    case ftVarBytes: return new TVarBytesField(owner);
    case ftVariant: return new TVariantField(owner);
    default: return new TField(owner, type);
    }
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveField(this);
    if (dataSet)
        dataSet->AddField(this); // sets FDataSet
}

void TField::SetFieldName(const QString& v)
{
    if (FDataSet && FFieldName.compare(v, Qt::CaseInsensitive) != 0)
        TDataSetPrivate::get(FDataSet)->CheckFieldName(this, v);
    FFieldName = v;
}

void TField::SetFieldKind(TFieldKind v)
{
    if (FFieldKind == v)
        return;
    FFieldKind = v;
    if (FDataSet)
        TDataSetPrivate::get(FDataSet)->FieldListChanged();
}

int TField::Index() const
{
    if (!FDataSet)
        return -1;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i) == this)
            return i;
    return -1;
}

void TField::SetIndex(int v)
{
    if (!FDataSet)
        return;
    auto& list = TDataSetPrivate::get(FDataSet)->FFields;
    const int from = Index();
    v = std::clamp(v, 0, int(list.size()) - 1);
    if (from < 0 || from == v)
        return;
    list.erase(list.begin() + from);
    list.insert(list.begin() + v, this);
    TDataSetPrivate::get(FDataSet)->FLayoutChanged = true;
    FDataSet->DataEvent(deLayoutChange);
}

void TField::SetDisplayLabel(const QString& v)
{
    FDisplayLabel = v;
    if (FDataSet)
        FDataSet->DataEvent(deLayoutChange);
}

int TField::DisplayWidth() const
{
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    switch (FDataType) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftGuid:
        return FSize > 0 ? FSize : 20;
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftInteger:
    case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate:
    case ftTime: return 10;
    case ftDateTime:
    case ftTimeStamp: return 18;
    default: return 10;
    }
}

void TField::SetDisplayWidth(int v)
{
    FDisplayWidth = v;
    if (FDataSet)
        FDataSet->DataEvent(deLayoutChange);
}

void TField::SetVisible(bool v)
{
    if (FVisible == v)
        return;
    FVisible = v;
    if (FDataSet)
        FDataSet->DataEvent(deLayoutChange);
}

TAlignment TField::Alignment() const
{
    if (FAlignment >= 0)
        return TAlignment(FAlignment);
    return IsNumericType(FDataType) ? taRightJustify : taLeftJustify;
}

void TField::SetAlignment(TAlignment v)
{
    FAlignment = int(v);
    if (FDataSet)
        FDataSet->DataEvent(deLayoutChange);
}

void TField::SetDisplayFormat(const QString& v)
{
    FDisplayFormat = v;
    if (FDataSet)
        FDataSet->DataEvent(deDataSetChange);
}

namespace {
// The words a Boolean shows the user when its field has none of its own.
const QString kUserTrue = QStringLiteral("Да");
const QString kUserFalse = QStringLiteral("Нет");
} // namespace

void TField::SetDisplayValues(const QString& v)
{
    FDisplayValues = v;
    const int sep = v.indexOf(QLatin1Char(';'));
    if (v.isEmpty()) {
        FTrueText = QStringLiteral("True");
        FFalseText = QStringLiteral("False");
    } else if (sep < 0) {
        FTrueText = v;
        FFalseText.clear();
    } else {
        FTrueText = v.left(sep);
        FFalseText = v.mid(sep + 1);
    }
}

bool TField::CanModify() const
{
    if (FReadOnly || !FDataSet)
        return false;
    if (FFieldKind != fkData)
        return FDataSet->State() == dsCalcFields || FDataSet->State() == dsInsert || FDataSet->State() == dsEdit;
    return FDataSet->CanModify();
}

QVariant TField::Value() const
{
    if (!FDataSet)
        return {};
    return TDataSetPrivate::get(FDataSet)->GetFieldValue(this);
}

void TField::SetValue(const QVariant& v)
{
    if (!FDataSet)
        throw EDatabaseError(msg::DataSetClosed);
    TDataSetPrivate::get(FDataSet)->SetFieldValue(this, ConvertValue(v));
}

QVariant TField::OldValue() const
{
    if (!FDataSet)
        return {};
    return TDataSetPrivate::get(FDataSet)->GetFieldOldValue(this);
}

bool TField::IsNull() const { return DbIsNull(Value()); }

EFieldValueError::~EFieldValueError() = default;

void TField::InvalidValue(const QString& text) const
{
    throw EDatabaseError(msg::InvalidFieldValue.arg(text, DisplayName()));
}

void TField::CheckRange(const QVariant& v) const
{
    if (DbIsNull(v))
        return;
    double lo = 0, hi = 0;
    switch (FDataType) {
    case ftSmallint: lo = -32768; hi = 32767; break;
    case ftWord: lo = 0; hi = 65535; break;
    default: break;
    }
    if (FMinValue != 0 || FMaxValue != 0) {
        lo = FMinValue;
        hi = FMaxValue;
    }
    if (lo == 0 && hi == 0)
        return;
    const double d = v.toDouble();
    if (d < lo || d > hi) {
        auto num = [this](double x) {
            return ValueKindOf(FDataType) == TValueKind::Float ? FloatToStr(x) : QString::number(qlonglong(x));
        };
        throw EFieldValueError(msg::FieldOutOfRange.arg(num(d), DisplayName(), num(lo), num(hi)));
    }
}

QVariant TField::ConvertValue(const QVariant& v) const
{
    QVariant result;
    if (!ConvertToFieldType(v, FDataType, result)) {
        const int vt = v.typeId();
        if (vt == QMetaType::LongLong || vt == QMetaType::Int || vt == QMetaType::Double) {
            // A number outside the type: say so with the range.
            const qlonglong lo = ValueKindOf(FDataType) == TValueKind::Int32 ? std::numeric_limits<int>::min() : 0;
            const qlonglong hi = ValueKindOf(FDataType) == TValueKind::Int32 ? std::numeric_limits<int>::max() : 0;
            if (lo != hi)
                throw EFieldValueError(msg::FieldOutOfRange.arg(v.toString(), DisplayName(), QString::number(lo),
                                                                QString::number(hi)));
        }
        throw EFieldValueError(msg::InvalidFieldValue.arg(
            v.typeId() == QMetaType::Double ? FloatToStr(v.toDouble()) : v.toString(), DisplayName()));
    }
    if (IsStringType(FDataType) && FSize > 0 && result.typeId() == QMetaType::QString) {
        const QString s = result.toString();
        if (s.size() > FSize)
            result = s.left(FSize);
    }
    CheckRange(result);
    return result;
}

QString TField::AsString() const { return FormatValue(Value(), false); }

void TField::SetAsString(const QString& v)
{
    if (FDataType == ftBoolean && !v.trimmed().isEmpty()) {
        const QString s = v.trimmed();
        if (!FTrueText.isEmpty() && s.compare(FTrueText, Qt::CaseInsensitive) == 0)
            return SetValue(true);
        if (!FFalseText.isEmpty() && s.compare(FFalseText, Qt::CaseInsensitive) == 0)
            return SetValue(false);
        // The words the user was shown.
        if (FDisplayValues.isEmpty() && s.compare(kUserTrue, Qt::CaseInsensitive) == 0)
            return SetValue(true);
        if (FDisplayValues.isEmpty() && s.compare(kUserFalse, Qt::CaseInsensitive) == 0)
            return SetValue(false);
    }
    if (IsStringType(FDataType) || FDataType == ftMemo || FDataType == ftFmtMemo) {
        SetValue(v);
        return;
    }
    SetValue(v.isEmpty() ? QVariant() : QVariant(v));
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    if (DbIsNull(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        QVariant n;
        if (!ConvertToFieldType(v, ftInteger, n))
            InvalidValue(v.toString());
        return n.toInt();
    }
    // A value past 32 bits (a large key of a 64-bit column) is refused, never cut to its low bits.
    const qint64 n = v.typeId() == QMetaType::Double
                         ? (std::fabs(v.toDouble()) < 9.2e18 ? std::llround(v.toDouble()) : std::numeric_limits<qint64>::max())
                         : v.toLongLong();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw EDatabaseError(msg::FieldOutOfRange.arg(v.typeId() == QMetaType::Double ? FloatToStr(v.toDouble())
                                                                                     : QString::number(n),
                                                      DisplayName(), QString::number(std::numeric_limits<int>::min()),
                                                      QString::number(std::numeric_limits<int>::max())));
    return int(n);
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (DbIsNull(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        QVariant n;
        if (!ConvertToFieldType(v, ftLargeint, n))
            InvalidValue(v.toString());
        return n.toLongLong();
    }
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    return v.toLongLong();
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (DbIsNull(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        QVariant n;
        if (!ConvertToFieldType(v, ftFloat, n))
            InvalidValue(v.toString());
        return n.toDouble();
    }
    return v.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (DbIsNull(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(FTrueText, Qt::CaseInsensitive) == 0
            || (FDisplayValues.isEmpty() && s.compare(kUserTrue, Qt::CaseInsensitive) == 0))
            return true;
        if (FDisplayValues.isEmpty() && s.compare(kUserFalse, Qt::CaseInsensitive) == 0)
            return false;
        QVariant b;
        if (!ConvertToFieldType(v, ftBoolean, b))
            InvalidValue(s);
        return b.toBool();
    }
    return v.toBool();
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (DbIsNull(v))
        return 0;
    QVariant d;
    if (!ConvertToFieldType(v, ftDateTime, d))
        InvalidValue(v.toString());
    return d.toDouble();
}

void TField::SetAsDateTime(TDateTime v)
{
    if (IsStringType(FDataType))
        SetValue(DateTimeToStr(v));
    else
        SetValue(v);
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString TField::FormatValue(const QVariant& v, bool displayText) const
{
    if (DbIsNull(v))
        return {};
    const QString& format = displayText ? FDisplayFormat : (FEditFormat.isEmpty() ? QString() : FEditFormat);
    switch (ValueKindOf(FDataType)) {
    case TValueKind::Int32:
    case TValueKind::Int64:
        if (v.typeId() == QMetaType::Double) // a fraction set into the field keeps its own look
            return format.isEmpty() ? QString::number(v.toLongLong()) : FormatFloat(format, v.toDouble());
        return FormatInt64(format, v.toLongLong());
    case TValueKind::Float: {
        const double d = v.toDouble();
        if (!format.isEmpty())
            return FormatFloat(format, d);
        if (displayText && Currency())
            return FormatFloat(QStringLiteral(",0.00"), d);
        return FloatToStr(d);
    }
    case TValueKind::Bool:
        // Never an English word before the user: without words of its own the field shows hers.
        if (displayText && FDisplayValues.isEmpty())
            return v.toBool() ? kUserTrue : kUserFalse;
        return v.toBool() ? FTrueText : FFalseText;
    case TValueKind::DateTime: {
        const double d = v.toDouble();
        if (!format.isEmpty())
            return FormatDateTime(format, d);
        if (FDataType == ftDate)
            return DateToStr(d);
        if (FDataType == ftTime)
            return TimeToStr(d);
        return DateTimeToStr(d);
    }
    case TValueKind::String:
        return v.toString();
    case TValueKind::Bytes:
        if (displayText)
            return QStringLiteral("(%1)").arg(ClassName().mid(1).replace(QLatin1String("Field"), QString()));
        return QString::fromLatin1(v.toByteArray());
    case TValueKind::Variant:
        if (v.typeId() == QMetaType::Double)
            return FloatToStr(v.toDouble());
        return v.toString();
    }
    return v.toString();
}

QString TField::Text() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    if (FDataType == ftMemo || FDataType == ftFmtMemo)
        return AsString();
    return FormatValue(Value(), false);
}

QString TField::EditText() const
{
    if (FDataType == ftBoolean && !OnGetText)
        return EditText(Value());
    return Text();
}

QString TField::EditText(const QVariant& v) const
{
    if (FDataType == ftBoolean)
        return FormatValue(v, true);
    return FormatValue(v, false);
}

void TField::SetText(const QString& v)
{
    if (OnSetText)
        OnSetText(this, v);
    else
        SetAsString(v);
}

QString TField::DisplayText() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    if (FDataType == ftMemo || FDataType == ftFmtMemo)
        return DbIsNull(Value()) ? QString() : QStringLiteral("(MEMO)");
    return FormatValue(Value(), true);
}

void TField::SetLookupDataSet(TDataSet* v)
{
    FLookupDataSet = v;
    RefreshLookupList();
}

QVariant TField::LookupValue(const QVariant& keys)
{
    if (!FLookupDataSet || DbIsNull(keys))
        return {};
    if (keys.typeId() == QMetaType::QVariantList) {
        for (const QVariant& k : keys.toList())
            if (DbIsNull(k))
                return {};
    }
    QString cacheKey;
    if (FLookupCache) {
        cacheKey = keys.typeId() == QMetaType::QVariantList ? keys.toStringList().join(QChar(0x1F)) : keys.toString();
        const auto it = FLookupValues.constFind(cacheKey);
        if (it != FLookupValues.constEnd())
            return *it;
    }
    if (!FLookupDataSet->Active())
        return {};
    const QVariant r = FLookupDataSet->Lookup(FLookupKeyFields, keys, FLookupResultField);
    if (FLookupCache)
        FLookupValues.insert(cacheKey, r);
    return r;
}

void TField::FocusControl()
{
    if (FDataSet)
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<qintptr>(this));
}
