// Stand-ins for the format profile used by the data-set layer until framework/text provides the
// real conversions; weak, so the real definitions win as soon as they are linked in.
// TODO remove once framework/text/FormatSettings.cpp exists on main.
#include "framework/text/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

#define KV_WEAK __attribute__((weak))

namespace {
const QDate kEpoch(1899, 12, 30);
}

KV_WEAK QString FloatToStr(double value)
{
    QString s = QLocale::c().toString(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    s.replace(QLatin1String("e+"), QLatin1String("E"));
    s.replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

KV_WEAK bool TryStrToFloat(const QString& text, double& value)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = QLocale::c().toDouble(s, &ok);
    return ok;
}

KV_WEAK QString FormatFloat(const QString& format, double value)
{
    int decimals = 0;
    const int dot = format.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        for (int i = dot + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++decimals;
    QString s = QLocale::c().toString(value, 'f', decimals);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

KV_WEAK QDateTime DateTimeToQDateTime(TDateTime value)
{
    const double days = std::trunc(value);
    const qint64 ms = qint64(std::llround(std::fabs(value - days) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(days)), QTime(0, 0), Qt::UTC).addMSecs(ms);
}

KV_WEAK TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    const qint64 days = kEpoch.daysTo(value.date());
    const double frac = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

KV_WEAK TDateTime QDateToDateTime(const QDate& value) { return double(kEpoch.daysTo(value)); }

KV_WEAK void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const QDate d = kEpoch.addDays(qint64(std::trunc(value)));
    year = d.year();
    month = d.month();
    day = d.day();
}

KV_WEAK void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    const QTime t = DateTimeToQDateTime(value).time();
    hour = t.hour();
    min = t.minute();
    sec = t.second();
    msec = t.msec();
}

KV_WEAK QString DateToStr(TDateTime value) { return DateTimeToQDateTime(value).toString(QStringLiteral("dd.MM.yyyy")); }
KV_WEAK QString TimeToStr(TDateTime value) { return DateTimeToQDateTime(value).toString(QStringLiteral("hh:mm:ss")); }

KV_WEAK QString DateTimeToStr(TDateTime value)
{
    const QDateTime dt = DateTimeToQDateTime(value);
    if (dt.time() == QTime(0, 0))
        return dt.toString(QStringLiteral("dd.MM.yyyy"));
    return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

KV_WEAK bool TryStrToDateTime(const QString& text, TDateTime& value)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = re.match(text.trimmed());
    if (m.hasMatch()) {
        int y = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            y += y < 50 ? 2000 : 1900;
        const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
        if (!d.isValid())
            return false;
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid())
            return false;
        value = QDateTimeToDateTime(QDateTime(d, t, Qt::UTC));
        return true;
    }
    const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (iso.isValid()) {
        value = QDateTimeToDateTime(iso);
        return true;
    }
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (d.isValid()) {
        value = QDateToDateTime(d);
        return true;
    }
    return false;
}

KV_WEAK QString FormatDateTime(const QString& format, TDateTime value)
{
    QString f = format;
    f.replace(QLatin1String("nn"), QLatin1String("mm"));
    return DateTimeToQDateTime(value).toString(f);
}

KV_WEAK TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
