#include "framework/text/FormatSettings.h"
#include "framework/text/WholeNumberFormat.h"
#include "framework/text/FormatSections.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// The profile

static TFormatSettings MakeRussianProfile()
{
    TFormatSettings s;
    s.ShortMonthNames = QStringList{QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"),
                                    QStringLiteral("апр"), QStringLiteral("май"), QStringLiteral("июн"),
                                    QStringLiteral("июл"), QStringLiteral("авг"), QStringLiteral("сен"),
                                    QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    s.LongMonthNames = QStringList{QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                                   QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
                                   QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
                                   QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    s.GenitiveMonthNames = QStringList{QStringLiteral("января"), QStringLiteral("февраля"), QStringLiteral("марта"),
                                       QStringLiteral("апреля"), QStringLiteral("мая"), QStringLiteral("июня"),
                                       QStringLiteral("июля"), QStringLiteral("августа"), QStringLiteral("сентября"),
                                       QStringLiteral("октября"), QStringLiteral("ноября"), QStringLiteral("декабря")};
    s.ShortDayNames = QStringList{QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                  QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб")};
    s.LongDayNames = QStringList{QStringLiteral("воскресенье"), QStringLiteral("понедельник"), QStringLiteral("вторник"),
                                 QStringLiteral("среда"), QStringLiteral("четверг"), QStringLiteral("пятница"),
                                 QStringLiteral("суббота")};
    return s;
}

const TFormatSettings& FormatSettings()
{
    static const TFormatSettings profile = MakeRussianProfile();
    return profile;
}

// ---------------------------------------------------------------------------------------------
// Decimal digits of a double: value = 0.D1D2D3... * 10^Exponent (as Delphi's FloatToDecimal).

namespace {

struct TDecimal {
    QString Digits; // no leading or trailing zeros; empty for zero
    int Exponent = 0;
    bool Negative = false;
};

// The significant digits of |value| (not zero, finite), correctly rounded to `significant` digits,
// without trailing zeros, into digits (room for 17): their count, and value = 0.D1D2... * 10^exponent.
int ScientificDigits(double value, int significant, char* digits, int& exponent)
{
    // "d.ddddde+XX" with correct rounding, independent of the C locale.
    char buf[64];
    std::to_chars_result r;
    const char* e = nullptr;
    // Up to 15 digits, a value whose shortest exact form is no longer than asked already has
    // those digits: half a unit of a double is below half a unit of the 15th digit. Finding the
    // shortest form is much cheaper than rounding to a precision.
    if (significant <= 15) {
        r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
        e = std::find(buf, r.ptr, 'e');
        const int shortest = int(e - buf) - (e - buf > 1 ? 1 : 0);
        if (shortest > significant)
            e = nullptr;
    }
    if (!e) {
        r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                          significant - 1);
        e = std::find(buf, r.ptr, 'e');
    }
    int count = 0;
    for (const char* p = buf; p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    while (count > 0 && digits[count - 1] == '0')
        --count;
    exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exponent);
    ++exponent;
    return count;
}

TDecimal ToDecimal(double value, int significant)
{
    TDecimal d;
    d.Negative = std::signbit(value);
    if (value == 0)
        return d;
    char digits[32];
    const int count = ScientificDigits(value, significant, digits, d.Exponent);
    d.Digits = QString::fromLatin1(digits, count);
    return d;
}

// Rounds to `decimals` digits after the point, half away from zero on the decimal digits.
void RoundDecimal(TDecimal& d, int decimals)
{
    const int keep = d.Exponent + decimals;
    if (d.Digits.size() <= keep)
        return;
    if (keep < 0) {
        d.Digits.clear();
        d.Exponent = 0;
        return;
    }
    const bool up = d.Digits.at(keep).unicode() >= '5';
    QString digits = d.Digits.left(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++d.Exponent;
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
        }
    }
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    d.Digits = digits;
    if (digits.isEmpty())
        d.Exponent = 0;
}

// Rounds to `significant` digits, half away from zero.
void RoundSignificant(TDecimal& d, int significant)
{
    if (d.Digits.isEmpty())
        return;
    RoundDecimal(d, significant - d.Exponent);
}

QString SpecialValue(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString GeneralFormat(double value, int precision)
{
    if (!std::isfinite(value))
        return SpecialValue(value);
    if (precision < 1)
        precision = 1;
    if (precision > 17)
        precision = 17;
    if (value == 0)
        return QStringLiteral("0");
    const char16_t dec = FormatSettings().DecimalSeparator.unicode();
    // Amounts with up to four decimals: when n / 10^4 gives back the value exactly, that decimal
    // is the value's shortest form and, having at most 15 digits, also its 15-digit rounding.
    if (precision == 15 && std::fabs(value) < 1E10) {
        const long long n = std::llround(value * 1E4);
        if (n != 0 && double(n) / 1E4 == value) {
            char16_t out[40];
            int len = 0;
            unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
            char tmp[24];
            int t = 0;
            while (u) {
                tmp[t++] = char('0' + u % 10);
                u /= 10;
            }
            while (t < 5)
                tmp[t++] = '0'; // at least one integer digit before the four decimals
            int frac = 0; // significant decimals: the lowest zeros are dropped
            for (int i = 0; i < 4; ++i)
                if (tmp[i] != '0') {
                    frac = 4 - i;
                    break;
                }
            if (n < 0)
                out[len++] = u'-';
            for (int i = t - 1; i >= 4; --i)
                out[len++] = char16_t(tmp[i]);
            if (frac) {
                out[len++] = dec;
                for (int i = 3; i >= 4 - frac; --i)
                    out[len++] = char16_t(tmp[i]);
            }
            return QString(reinterpret_cast<const QChar*>(out), len);
        }
    }
    char digits[32];
    int exponent = 0;
    const int count = ScientificDigits(value, precision, digits, exponent);
    if (count == 0)
        return QStringLiteral("0");
    char16_t out[64];
    int n = 0;
    if (std::signbit(value))
        out[n++] = u'-';
    if (exponent > precision || std::fabs(value) < 1E-5) {
        out[n++] = char16_t(digits[0]);
        if (count > 1) {
            out[n++] = dec;
            for (int i = 1; i < count; ++i)
                out[n++] = char16_t(digits[i]);
        }
        out[n++] = u'E';
        char expText[8];
        const auto x = std::to_chars(expText, expText + sizeof expText, exponent - 1);
        for (const char* p = expText; p < x.ptr; ++p)
            out[n++] = char16_t(*p);
    } else if (exponent <= 0) {
        out[n++] = u'0';
        out[n++] = dec;
        for (int i = 0; i < -exponent; ++i)
            out[n++] = u'0';
        for (int i = 0; i < count; ++i)
            out[n++] = char16_t(digits[i]);
    } else {
        for (int i = 0; i < std::max(count, exponent); ++i) {
            if (i == exponent)
                out[n++] = dec;
            out[n++] = i < count ? char16_t(digits[i]) : u'0';
        }
    }
    return QString(reinterpret_cast<const QChar*>(out), n);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers

QString FloatToStr(double value) { return GeneralFormat(value, 15); }

QString FloatToStrF(double value, int precision) { return GeneralFormat(value, precision); }

namespace {

// Whether text has the form of a number: blanks, a sign, digits with "." or "," as the decimal
// point (digits on at least one side of it), an exponent, blanks. Blanks are the ASCII ones (space,
// tab, line breaks); digits are ASCII digits. Read by hand: every number typed, imported or loaded
// passes here, and a pattern match costs allocations each time.
bool HasFloatForm(QStringView t)
{
    const qsizetype n = t.size();
    auto blank = [](QChar c) { return c.unicode() == ' ' || (c.unicode() >= 9 && c.unicode() <= 13); };
    auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    qsizetype i = 0;
    while (i < n && blank(t[i]))
        ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && digit(t[i]))
        ++i, ++digits;
    if (i < n && (t[i] == u'.' || t[i] == u',')) {
        ++i;
        while (i < n && digit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && digit(t[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    while (i < n && blank(t[i]))
        ++i;
    return i == n;
}

} // namespace

bool TryStrToFloat(const QString& text, double& value)
{
    if (!HasFloatForm(text))
        return false;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok); // QString::toDouble is locale-independent
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString& text)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(msg::InvalidFloat.arg(text));
    return v;
}

double StrToFloatDef(const QString& text, double def)
{
    double v = 0;
    return TryStrToFloat(text, v) ? v : def;
}

namespace {

struct TFloatSection {
    QString Text;
    int IntPlaceholders = 0;  // '0' and '#' before the point
    int MinInt = 0;           // placeholders from the first '0' before the point
    int FracPlaceholders = 0; // after the point
    int MinFrac = 0;          // up to the last '0' after the point
    bool Thousands = false;
    bool Scientific = false;
    bool HasDigits = false;
};

TFloatSection AnalyseSection(const QString& text)
{
    TFloatSection s;
    s.Text = text;
    bool afterPoint = false;
    int firstZero = -1;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < text.size()
                   && (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
            s.Scientific = true;
            break;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                s.Thousands = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            s.HasDigits = true;
            if (afterPoint) {
                ++s.FracPlaceholders;
                if (c == QLatin1Char('0'))
                    s.MinFrac = s.FracPlaceholders;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = s.IntPlaceholders;
                ++s.IntPlaceholders;
            }
        }
    }
    s.MinInt = firstZero < 0 ? 0 : s.IntPlaceholders - firstZero;
    return s;
}

// A section applied to the decimal digits of a value's magnitude.
QString ApplySection(const TFloatSection& s, TDecimal d, bool minus)
{
    const QChar dec = FormatSettings().DecimalSeparator;
    const QChar thousand = FormatSettings().ThousandSeparator;

    d.Negative = false;
    int exponent = 0;
    if (s.Scientific) {
        const int intDigits = qMax(1, s.IntPlaceholders);
        if (!d.Digits.isEmpty()) {
            RoundSignificant(d, intDigits + s.FracPlaceholders);
            exponent = d.Exponent - intDigits;
            d.Exponent = intDigits;
        }
    } else {
        RoundDecimal(d, s.FracPlaceholders);
    }

    // Integer digits (with the forced zeros) and fraction digits.
    QString intDigits = d.Exponent > 0 ? d.Digits.left(d.Exponent) : QString();
    if (d.Exponent > d.Digits.size())
        intDigits += QString(d.Exponent - d.Digits.size(), QLatin1Char('0'));
    if (intDigits.size() < s.MinInt)
        intDigits.prepend(QString(s.MinInt - intDigits.size(), QLatin1Char('0')));
    QString frac;
    if (d.Exponent < 0)
        frac = QString(-d.Exponent, QLatin1Char('0')) + d.Digits;
    else
        frac = d.Digits.mid(d.Exponent);
    frac = frac.left(s.FracPlaceholders);
    while (frac.size() < s.MinFrac)
        frac += QLatin1Char('0');
    while (frac.size() > s.MinFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    if (minus)
        out += QLatin1Char('-');
    const QString& t = s.Text;
    int intIndex = 0;  // placeholder number before the point
    int fracIndex = 0; // placeholder number after the point
    bool afterPoint = false;
    bool afterExponent = false;
    const int extra = intDigits.size() - s.IntPlaceholders; // digits beyond the placeholders
    auto emitIntDigit = [&](int pos) {                         // pos: digits to its right
        out += intDigits.at(intDigits.size() - 1 - pos);
        if (s.Thousands && pos > 0 && pos % 3 == 0)
            out += thousand;
    };
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = t.indexOf(c, i + 1);
            const int stop = end < 0 ? t.size() : end;
            out += t.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (s.Scientific && !afterExponent && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < t.size()
            && (t.at(i + 1) == QLatin1Char('+') || t.at(i + 1) == QLatin1Char('-'))) {
            const bool plus = t.at(i + 1) == QLatin1Char('+');
            int zeros = 0;
            int j = i + 2;
            while (j < t.size() && t.at(j) == QLatin1Char('0') && zeros < 4) {
                ++zeros;
                ++j;
            }
            out += c;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (plus)
                out += QLatin1Char('+');
            out += QStringLiteral("%1").arg(std::abs(exponent), qMax(zeros, 1), 10, QLatin1Char('0'));
            i = j - 1;
            afterExponent = true;
            continue;
        }
        if (c == QLatin1Char('.')) {
            if (!afterPoint && !afterExponent) {
                afterPoint = true;
                if (!frac.isEmpty())
                    out += dec;
            }
            continue;
        }
        if (c == QLatin1Char(','))
            continue;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterExponent)
                continue; // the exponent took its digits; more placeholders stand for nothing
            if (afterPoint) {
                if (fracIndex < frac.size())
                    out += frac.at(fracIndex);
                ++fracIndex;
            } else {
                // The first placeholder takes every digit beyond the placeholders.
                const int pos = s.IntPlaceholders - 1 - intIndex; // digits to its right
                if (intIndex == 0 && extra > 0) {
                    for (int p = pos + extra; p >= pos; --p)
                        emitIntDigit(p);
                } else if (pos < intDigits.size()) {
                    emitIntDigit(pos);
                }
                ++intIndex;
            }
            continue;
        }
        out += c;
    }
    return out;
}

bool RoundsToZero(const TFloatSection& s, TDecimal d)
{
    if (s.Scientific)
        return d.Digits.isEmpty();
    RoundDecimal(d, s.FracPlaceholders);
    return d.Digits.isEmpty();
}

// The section a value takes: the third for a value that shows as zero, the second (written without a
// minus) for a negative one, else the first with a minus for a negative value that does not show as zero.
QString FormatMagnitude(const QString& format, const TDecimal& magnitude, bool negative)
{
    const QStringList texts = KvFormatSections(format);
    const TFloatSection first = AnalyseSection(texts.at(0));
    if (texts.size() >= 3 && !texts.at(2).isEmpty()) {
        const TFloatSection& s = (negative && !texts.at(1).isEmpty()) ? AnalyseSection(texts.at(1)) : first;
        if (RoundsToZero(s, magnitude))
            return ApplySection(AnalyseSection(texts.at(2)), TDecimal(), false);
    }
    if (negative && texts.size() >= 2 && !texts.at(1).isEmpty())
        return ApplySection(AnalyseSection(texts.at(1)), magnitude, false);
    return ApplySection(first, magnitude, negative && !RoundsToZero(first, magnitude));
}

// The digits of a whole number's magnitude, every one of them (a double keeps 15 to 17).
TDecimal WholeDecimal(qint64 value)
{
    TDecimal d;
    d.Negative = value < 0;
    QString digits = QString::number(value < 0 ? 0 - quint64(value) : quint64(value));
    if (digits == QLatin1String("0"))
        return d;
    d.Exponent = int(digits.size());
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    d.Digits = digits;
    return d;
}

} // namespace

QString FormatInt64(const QString& format, qint64 value)
{
    if (format.isEmpty())
        return QString::number(value);
    return FormatMagnitude(format, WholeDecimal(value), value < 0);
}

QString FormatFloat(const QString& format, double value)
{
    if (!std::isfinite(value))
        return SpecialValue(value);
    if (format.isEmpty())
        return FloatToStr(value);
    return FormatMagnitude(format, ToDecimal(std::fabs(value), 15), value < 0);
}

QString IntToStr(qint64 value) { return QString::number(value); }

static bool TryParseInt64(const QString& text, qint64& value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return false;
    }
    bool ok = false;
    const quint64 u = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (negative) {
        if (u > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        value = qint64(0 - u);
    } else {
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return false;
        value = qint64(u);
    }
    return true;
}

qint64 StrToInt64(const QString& text)
{
    qint64 v = 0;
    if (!TryParseInt64(text, v))
        throw EConvertError(msg::InvalidInteger.arg(text));
    return v;
}

bool TryStrToInt(const QString& text, int& value)
{
    qint64 v = 0;
    if (!TryParseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(msg::InvalidInteger.arg(text));
    return v;
}

int StrToIntDef(const QString& text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

double RoundTo(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    TDecimal d = ToDecimal(value, 15);
    RoundDecimal(d, -digits);
    if (d.Digits.isEmpty())
        return 0.0;
    const QString text = (d.Negative ? QStringLiteral("-0.") : QStringLiteral("0.")) + d.Digits
                         + QLatin1Char('e') + QString::number(d.Exponent);
    return text.toDouble();
}

qint64 Round(double value)
{
    // The default floating-point environment rounds halves to even.
    return qint64(std::nearbyint(value));
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {

const qint64 kMsPerDay = 86400000;

qint64 BaseJulianDay()
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return base;
}

// Day number and milliseconds of the day; the fraction of a negative value is its absolute value.
void SplitDateTime(TDateTime value, qint64& day, int& ms)
{
    if (!std::isfinite(value)) {
        day = 0;
        ms = 0;
        return;
    }
    day = qint64(std::trunc(value));
    qint64 m = qint64(std::llround(std::fabs(value - double(day)) * kMsPerDay));
    if (m >= kMsPerDay) {
        m = 0;
        day += value < 0 ? -1 : 1;
    }
    ms = int(m);
}

TDateTime Combine(qint64 day, int ms)
{
    const double t = double(ms) / kMsPerDay;
    return day < 0 ? double(day) - t : double(day) + t;
}

QDate DayToDate(qint64 day) { return QDate::fromJulianDay(BaseJulianDay() + day); }

} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - BaseJulianDay());
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(msg::InvalidDateParts.arg(year).arg(month).arg(day));
    return r;
}

static bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    result = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError(msg::InvalidTimeParts.arg(hour).arg(min).arg(sec).arg(msec));
    return r;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    qint64 d = 0;
    int ms = 0;
    SplitDateTime(value, d, ms);
    // Days to the proleptic Gregorian calendar in integers (days since 1970-01-01 shifted to an
    // era starting 0000-03-01); the calendar has a year 0, so years before 1 go through QDate.
    const qint64 z = d - 25569 + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    if (y >= 1 && y <= 9999) {
        year = int(y);
        month = m;
        day = int(doy - (153 * mp + 2) / 5 + 1);
        return;
    }
    DayToDate(d).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    qint64 d = 0;
    int ms = 0;
    SplitDateTime(value, d, ms);
    hour = ms / 3600000;
    min = ms / 60000 % 60;
    sec = ms / 1000 % 60;
    msec = ms % 1000;
}

int DayOfWeek(TDateTime value)
{
    qint64 d = 0;
    int ms = 0;
    SplitDateTime(value, d, ms);
    return DayToDate(d).dayOfWeek() % 7 + 1;
}

TDateTime IncMonth(TDateTime value, int months)
{
    qint64 d = 0;
    int ms = 0;
    SplitDateTime(value, d, ms);
    int y, m, day;
    DayToDate(d).getDate(&y, &m, &day);
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    day = qMin(day, DaysInMonth(y, m));
    TDateTime date = 0;
    if (!TryEncodeDate(y, m, day, date))
        throw EConvertError(msg::InvalidDateParts.arg(y).arg(m).arg(day));
    return Combine(qint64(date), ms);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 d = 0;
    int ms = 0;
    SplitDateTime(value, d, ms);
    return QDateTime(DayToDate(d), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

TDateTime QDateToDateTime(const QDate& value)
{
    if (!value.isValid())
        return 0;
    return double(value.toJulianDay() - BaseJulianDay());
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    return Combine(value.date().toJulianDay() - BaseJulianDay(), value.time().msecsSinceStartOfDay());
}

QString DateToStr(TDateTime value)
{
    // Grids show a date per row: the profile's "dd.MM.yyyy" is written directly.
    static const bool plain = FormatSettings().ShortDateFormat == QLatin1String("dd.MM.yyyy")
                              && FormatSettings().DateSeparator == QLatin1Char('.');
    int year = 0, month = 0, day = 0;
    if (plain) {
        DecodeDate(value, year, month, day);
        if (year >= 1 && year <= 9999) {
            QChar buf[10];
            buf[0] = QChar(u'0' + day / 10);
            buf[1] = QChar(u'0' + day % 10);
            buf[2] = buf[5] = QLatin1Char('.');
            buf[3] = QChar(u'0' + month / 10);
            buf[4] = QChar(u'0' + month % 10);
            buf[6] = QChar(u'0' + year / 1000);
            buf[7] = QChar(u'0' + year / 100 % 10);
            buf[8] = QChar(u'0' + year / 10 % 10);
            buf[9] = QChar(u'0' + year % 10);
            return QString(buf, 10);
        }
    }
    return FormatDateTime(QStringLiteral("ddddd"), value);
}

QString TimeToStr(TDateTime value) { return FormatDateTime(QStringLiteral("tt"), value); }

QString DateTimeToStr(TDateTime value) { return FormatDateTime(QStringLiteral("c"), value); }

namespace {

int ExpandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    const int window = FormatSettings().TwoDigitYearCenturyWindow;
    return year < window ? 2000 + year : 1900 + year;
}

bool ParseTimePart(const QString& t, int& ms)
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?$)"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    int msec = 0;
    if (m.capturedLength(4) > 0) {
        QString z = m.captured(4);
        while (z.size() < 3)
            z += QLatin1Char('0');
        msec = z.toInt();
    }
    TDateTime v = 0;
    if (!TryEncodeTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), msec, v))
        return false;
    ms = int(std::llround(v * kMsPerDay));
    return true;
}

bool ParseDatePart(const QString& t, TDateTime& date)
{
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    static const QRegularExpression ru(QStringLiteral(R"(^(\d{1,2})[./](\d{1,2})(?:[./](\d{1,4}))?$)"));
    auto m = iso.match(t);
    if (m.hasMatch())
        return TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date);
    m = ru.match(t);
    if (!m.hasMatch())
        return false;
    int year = 0;
    if (m.capturedLength(3) == 0) {
        int y, mo, d;
        DecodeDate(Date(), y, mo, d);
        year = y;
    } else {
        year = ExpandYear(m.captured(3).toInt(), m.capturedLength(3));
    }
    return TryEncodeDate(year, m.captured(2).toInt(), m.captured(1).toInt(), date);
}

} // namespace

bool TryStrToDate(const QString& text, TDateTime& value)
{
    return ParseDatePart(text.trimmed(), value);
}

TDateTime StrToDate(const QString& text)
{
    TDateTime v = 0;
    if (!TryStrToDate(text, v))
        throw EConvertError(msg::InvalidDate.arg(text));
    return v;
}

TDateTime StrToTime(const QString& text)
{
    int ms = 0;
    if (!ParseTimePart(text.trimmed(), ms))
        throw EConvertError(msg::InvalidTime.arg(text));
    return double(ms) / kMsPerDay;
}

bool TryStrToDateTime(const QString& text, TDateTime& value)
{
    const QString t = text.trimmed();
    int ms = 0;
    if (ParseTimePart(t, ms)) {
        value = double(ms) / kMsPerDay;
        return true;
    }
    static const QRegularExpression split(QStringLiteral(R"(^(\S+?)(?:(?:\s+|T)(\S+))?$)"));
    const auto m = split.match(t);
    if (!m.hasMatch())
        return false;
    TDateTime date = 0;
    if (!ParseDatePart(m.captured(1), date))
        return false;
    ms = 0;
    if (m.capturedLength(2) > 0) {
        QString time = m.captured(2);
        if (time.endsWith(QLatin1Char('Z')))
            time.chop(1);
        if (!ParseTimePart(time, ms))
            return false;
    }
    value = Combine(qint64(date), ms);
    return true;
}

TDateTime StrToDateTime(const QString& text)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(text, v))
        throw EConvertError(msg::InvalidDate.arg(text));
    return v;
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

struct TDateParts {
    int Year, Month, Day, Hour, Min, Sec, MSec, DayOfWeek;
};

void FormatInto(QString& out, const QString& format, const TDateParts& p, TDateTime value, int depth,
                const TFormatSettings& fs);

bool HasAmPm(const QString& f)
{
    QChar quote;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
                 || f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0
                 || f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void FormatInto(QString& out, const QString& f, const TDateParts& p, TDateTime value, int depth,
                const TFormatSettings& fs)
{
    if (depth > 2)
        return;
    const bool twelve = HasAmPm(f);
    QChar lastLetter; // the last date or time letter, for "m after h is minutes"
    bool dayBefore = false;
    int i = 0;
    auto count = [&](QChar c) {
        int n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    auto num = [](int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
    while (i < f.size()) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? f.size() : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            const bool pm = p.Hour >= 12;
            if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                QString s = pm ? QStringLiteral("pm") : QStringLiteral("am");
                out += c.isUpper() ? s.toUpper() : s;
                i += 5;
                continue;
            }
            if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                QString s = pm ? QStringLiteral("p") : QStringLiteral("a");
                out += c.isUpper() ? s.toUpper() : s;
                i += 3;
                continue;
            }
            if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        const int n = count(lc);
        if (lc == QLatin1Char('c')) {
            FormatInto(out, fs.ShortDateFormat, p, value, depth + 1, fs);
            if (p.Hour != 0 || p.Min != 0 || p.Sec != 0) {
                out += QLatin1Char(' ');
                FormatInto(out, fs.LongTimeFormat, p, value, depth + 1, fs);
            }
            i += 1;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            out += n <= 2 ? num(p.Year % 100, 2) : num(p.Year, 4);
            lastLetter = lc;
        } else if (lc == QLatin1Char('m')) {
            if (n <= 2 && lastLetter == QLatin1Char('h')) {
                out += num(p.Min, n);
            } else if (n <= 2) {
                out += num(p.Month, n);
            } else if (n == 3) {
                out += fs.ShortMonthNames.value(p.Month - 1);
            } else {
                out += dayBefore ? fs.GenitiveMonthNames.value(p.Month - 1) : fs.LongMonthNames.value(p.Month - 1);
            }
            lastLetter = lc;
        } else if (lc == QLatin1Char('d')) {
            switch (n) {
            case 1:
            case 2:
                out += num(p.Day, n);
                dayBefore = true;
                break;
            case 3: out += fs.ShortDayNames.value(p.DayOfWeek - 1); break;
            case 4: out += fs.LongDayNames.value(p.DayOfWeek - 1); break;
            case 5: FormatInto(out, fs.ShortDateFormat, p, value, depth + 1, fs); break;
            default: FormatInto(out, fs.LongDateFormat, p, value, depth + 1, fs); break;
            }
            lastLetter = lc;
        } else if (lc == QLatin1Char('h')) {
            int h = p.Hour;
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += num(h, qMin(n, 2));
            lastLetter = lc;
        } else if (lc == QLatin1Char('n')) {
            out += num(p.Min, qMin(n, 2));
            lastLetter = lc;
        } else if (lc == QLatin1Char('s')) {
            out += num(p.Sec, qMin(n, 2));
            lastLetter = lc;
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? num(p.MSec, 3) : QString::number(p.MSec);
            lastLetter = lc;
        } else if (lc == QLatin1Char('t')) {
            FormatInto(out, n >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, p, value, depth + 1, fs);
            lastLetter = QLatin1Char('t');
        } else {
            out += QString(n > 0 ? n : 1, c);
            i += n > 0 ? n : 1;
            continue;
        }
        i += n;
    }
}

} // namespace

QString FormatDateTime(const QString& format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    TDateParts p{};
    DecodeDate(value, p.Year, p.Month, p.Day);
    DecodeTime(value, p.Hour, p.Min, p.Sec, p.MSec);
    p.DayOfWeek = DayOfWeek(value);
    QString out;
    FormatInto(out, format.isEmpty() ? QStringLiteral("c") : format, p, value, 0, settings);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Clock

namespace {

class TSystemClock : public TClock {
public:
    TSystemClock() { FTimer.start(); }
    TDateTime Now() const override { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
    quint64 TickCount() const override { return quint64(FTimer.elapsed()); }

private:
    QElapsedTimer FTimer;
};

TClock* gClock = nullptr;

} // namespace

TClock& Clock()
{
    static TSystemClock system;
    return gClock ? *gClock : system;
}

void SetClock(TClock* clock) { gClock = clock; }

TDateTime Now() { return Clock().Now(); }

TDateTime Date() { return std::trunc(Clock().Now()); }

TDateTime Time()
{
    const TDateTime n = Clock().Now();
    return std::fabs(n - std::trunc(n));
}

quint64 GetTickCount() { return Clock().TickCount(); }

QStringList KvFormatSections(const QString& AFormat)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : AFormat) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}
