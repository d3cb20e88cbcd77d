#include "framework/db/DbCompare_p.h"

#include <QByteArray>
#include <QCollator>
#include <QLocale>

#include <cmath>

const QCollator& DbCollator(bool caseInsensitive)
{
    thread_local QCollator sensitive = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        return c;
    }();
    thread_local QCollator insensitive = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseInsensitive ? insensitive : sensitive;
}

int DbCompareStrings(const QString& a, const QString& b, bool caseInsensitive, bool collate)
{
    int r;
    if (collate) {
        r = DbCollator(caseInsensitive).compare(a, b);
        if (r == 0 && !caseInsensitive)
            r = a.compare(b);
    } else {
        r = a.compare(b, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool DbIsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

namespace {

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool IsInteger(const QVariant& v)
{
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// -1, 0 or 1 as x is below, equal to or above d; 2 when d is not a number.
int CompareWholeToFraction(qlonglong x, double d)
{
    if (std::isnan(d))
        return 2;
    // 2^63 is a double exactly; every double from -2^63 up to it truncates into 64 bits.
    constexpr double kBound = 9223372036854775808.0;
    if (d >= kBound)
        return -1;
    if (d < -kBound)
        return 1;
    const double whole = std::trunc(d);
    const qlonglong w = qlonglong(whole);
    if (x != w)
        return x < w ? -1 : 1;
    const double rest = d - whole;
    return rest > 0 ? -1 : (rest < 0 ? 1 : 0);
}

} // namespace

int DbCompareVariants(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool na = DbIsNull(a), nb = DbIsNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        if (IsInteger(a) && IsInteger(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (IsInteger(a) != IsInteger(b)) {
            // A whole number against a fraction, exactly: 9007199254740993 is not 9007199254740992.0.
            const int r = CompareWholeToFraction(IsInteger(a) ? a.toLongLong() : b.toLongLong(),
                                                 IsInteger(a) ? b.toDouble() : a.toDouble());
            if (r != 2)
                return IsInteger(a) ? r : -r;
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray) {
        const int r = a.toByteArray().compare(b.toByteArray());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return DbCompareStrings(a.toString(), b.toString(), caseInsensitive, false);
}
