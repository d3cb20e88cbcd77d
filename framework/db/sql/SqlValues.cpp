#include "framework/db/sql/SqlValues.h"

#include <cmath>

namespace SqlValues {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

QDate ToQDate(double dateTime)
{
    return kEpoch.addDays(static_cast<qint64>(std::trunc(dateTime)));
}

QTime ToQTime(double dateTime)
{
    const double frac = std::fabs(dateTime - std::trunc(dateTime));
    qint64 ms = std::llround(frac * kMsPerDay);
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime ToQDateTime(double dateTime)
{
    const double frac = std::fabs(dateTime - std::trunc(dateTime));
    qint64 ms = std::llround(frac * kMsPerDay);
    QDate date = ToQDate(dateTime);
    if (ms >= 86400000) { // rounding reached the next day
        ms -= 86400000;
        date = date.addDays(dateTime < 0 ? -1 : 1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

double FromQDate(const QDate& value)
{
    return static_cast<double>(kEpoch.daysTo(value));
}

double FromQTime(const QTime& value)
{
    return value.msecsSinceStartOfDay() / kMsPerDay;
}

double FromQDateTime(const QDateTime& value)
{
    const double days = FromQDate(value.date());
    const double frac = FromQTime(value.time());
    return days < 0 ? days - frac : days + frac;
}

bool IsNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

QVariant TypedNull(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
        return QVariant(QMetaType::fromType<QString>());
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return QVariant(QMetaType::fromType<qlonglong>());
    case ftBoolean:
        return QVariant(QMetaType::fromType<bool>());
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return QVariant(QMetaType::fromType<double>());
    case ftDate:
        return QVariant(QMetaType::fromType<QDate>());
    case ftTime:
        return QVariant(QMetaType::fromType<QTime>());
    case ftDateTime: case ftTimeStamp:
        return QVariant(QMetaType::fromType<QDateTime>());
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary:
        return QVariant(QMetaType::fromType<QByteArray>());
    default:
        return QVariant();
    }
}

TFieldType TypeOfValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QString: case QMetaType::QChar: return ftString;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    default: return ftUnknown;
    }
}

QString IsoText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        const QString fmt = d.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd hh:mm:ss");
        return d.toString(fmt);
    }
    default:
        return v.toString();
    }
}

QVariant ParseDateValue(const QVariant& stored, TFieldType type)
{
    if (IsNull(stored))
        return TypedNull(type);
    const int id = stored.metaType().id();
    if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime)
        return Coerce(stored, type);
    if (id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Int) {
        const double d = stored.toDouble();
        if (type == ftDate)
            return ToQDate(d);
        if (type == ftTime)
            return ToQTime(d);
        return ToQDateTime(d);
    }
    QString s = stored.toString().trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (type == ftTime) {
        QTime t = QTime::fromString(s, QStringLiteral("hh:mm:ss.zzz"));
        if (!t.isValid())
            t = QTime::fromString(s, QStringLiteral("hh:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(s, QStringLiteral("hh:mm"));
        return t.isValid() ? QVariant(t) : stored;
    }
    const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
    if (!date.isValid())
        return stored;
    if (type == ftDate)
        return date;
    QTime t(0, 0);
    const QString rest = s.mid(10).trimmed();
    if (!rest.isEmpty()) {
        t = QTime::fromString(rest, QStringLiteral("hh:mm:ss.zzz"));
        if (!t.isValid())
            t = QTime::fromString(rest, QStringLiteral("hh:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(rest, QStringLiteral("hh:mm"));
        if (!t.isValid())
            return stored;
    }
    return QDateTime(date, t, Qt::UTC);
}

QVariant Coerce(const QVariant& value, TFieldType type)
{
    if (IsNull(value))
        return TypedNull(type);
    const int id = value.metaType().id();
    switch (type) {
    case ftDate:
        if (id == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (id == QMetaType::QDate)
            return value;
        return ParseDateValue(value, type);
    case ftTime:
        if (id == QMetaType::QDateTime)
            return value.toDateTime().time();
        if (id == QMetaType::QTime)
            return value;
        return ParseDateValue(value, type);
    case ftDateTime: case ftTimeStamp:
        if (id == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        if (id == QMetaType::QDateTime) {
            QDateTime d = value.toDateTime();
            if (d.timeSpec() != Qt::UTC)
                d = QDateTime(d.date(), d.time(), Qt::UTC);
            return d;
        }
        return ParseDateValue(value, ftDateTime);
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        return ok ? QVariant(v) : value;
    }
    case ftBoolean:
        if (id == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            return QVariant(!(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false")));
        }
        return QVariant(value.toBool());
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? QVariant(v) : value;
    }
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime)
            return IsoText(value);
        return value.toString();
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary:
        if (id == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    default:
        return value;
    }
}

} // namespace SqlValues
