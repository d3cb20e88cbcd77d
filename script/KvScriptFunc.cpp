// The built-in functions of the script language and the registration table of the whole library.
#include "script/KvScriptFunc.h"

#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"

#include <QHash>

#include <cfloat>
#include <cstdarg>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace {

using Args = TVarList;

locale_t cLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

QString q(const std::string& s) { return TCp1251::Decode(s.data(), qsizetype(s.size())); }

std::string b(const QString& s)
{
    std::string r;
    r.reserve(size_t(s.size()));
    for (QChar c : s) {
        int x = TCp1251::EncodeChar(c);
        r += x < 0 ? '?' : char(x);
    }
    return r;
}

[[noreturn]] void fail(const QString& message) { throw Exception(message); }

bool kinds(const Args& a, const char* pattern)
{
    size_t n = std::strlen(pattern);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i].Numeric != (pattern[i] == 'n'))
            return false;
    return true;
}

void num(TVar& r, long double x)
{
    if (!(std::fabs(x) <= LDBL_MAX))
        throw EScriptMathError(std::isnan(x) ? QStringLiteral("Invalid floating point operation")
                                             : QStringLiteral("Floating point overflow"));
    r.Numeric = true;
    r.Num = x;
}

void str(TVar& r, std::string s)
{
    r.Numeric = false;
    r.Str = std::move(s);
}

int64_t trunc64(long double x)
{
    if (!KvScriptNumeric::FitsInt64(x))
        throw EScriptMathError(QStringLiteral("Invalid floating point operation"));
    return int64_t(std::trunc(x));
}

int truncInt(long double x)
{
    int64_t v = trunc64(x);
    if (v < INT32_MIN || v > INT32_MAX)
        throw EScriptMathError(QStringLiteral("Invalid floating point operation"));
    return int(v);
}

std::string printfC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printfC(const char* format, ...)
{
    locale_t old = uselocale(cLocale());
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    std::string r(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        std::vsnprintf(&r[0], size_t(n) + 1, format, ap2);
    va_end(ap2);
    va_end(ap);
    uselocale(old);
    return r;
}

bool isSpace(char c) { return (unsigned char)c <= ' '; }

// ---------------------------------------------------------------------------------------------
// Strings.

bool fnVal(TKvScriptCalc&, Args& a, TVar&)
{
    if (a.size() != 3 || a[0].Numeric)
        return false;
    const std::string& s = a[0].Str;
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    size_t start = i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && std::isdigit((unsigned char)s[i]))
        ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit((unsigned char)s[i]))
            ++i, ++digits;
    }
    if (digits && i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t ed = 0;
        while (j < n && std::isdigit((unsigned char)s[j]))
            ++j, ++ed;
        if (ed)
            i = j;
    }
    long double v = 0;
    size_t code = 0;
    if (!digits)
        code = (i < n ? i : n) + 1;
    else if (i < n)
        code = i + 1;
    else {
        v = strtold_l(s.substr(start, i - start).c_str(), nullptr, cLocale());
        if (!std::isfinite(v))
            code = 1, v = 0;
    }
    a[1].Numeric = true;
    a[1].Num = v;
    a[2].Numeric = true;
    a[2].Num = (long double)code;
    return true;
}

bool fnIntToStr(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n"))
        return false;
    std::string s = ScriptFloatToStr(a[0].Num);
    size_t dot = s.find('.');
    if (dot != std::string::npos)
        s.resize(dot);
    str(r, s);
    return true;
}

bool fnStrToInt(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    const std::string& s = a[0].Str;
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    int base = 10;
    if (i < n && s[i] == '$')
        base = 16, ++i;
    else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'))
        base = 16, i += 2;
    int64_t v = 0;
    size_t digits = 0;
    bool ok = true;
    for (; i < n; ++i, ++digits) {
        int d;
        char c = s[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else {
            ok = false;
            break;
        }
        v = v * base + d;
        if (v > 4294967296LL)
            ok = false;
    }
    if (neg)
        v = -v;
    if (base == 16 && ok && digits && v > INT32_MAX && v <= 0xFFFFFFFFLL)
        v = int64_t(int32_t(uint32_t(v)));
    if (!ok || !digits || v < INT32_MIN || v > INT32_MAX)
        fail(QStringLiteral("'%1' is not a valid integer value").arg(q(s)));
    num(r, (long double)v);
    return true;
}

bool fnFloatToStr(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n"))
        return false;
    str(r, ScriptFloatToStr(a[0].Num));
    return true;
}

bool fnStrToFloat(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    std::string s = a[0].Str;
    size_t b0 = 0, e0 = s.size();
    while (b0 < e0 && isSpace(s[b0]))
        ++b0;
    while (e0 > b0 && isSpace(s[e0 - 1]))
        --e0;
    s = s.substr(b0, e0 - b0);
    size_t i = 0, n = s.size(), digits = 0;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    while (i < n && std::isdigit((unsigned char)s[i]))
        ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit((unsigned char)s[i]))
            ++i, ++digits;
    }
    if (!digits)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t ed = 0;
        while (i < n && std::isdigit((unsigned char)s[i]))
            ++i, ++ed;
        if (!ed)
            return false;
    }
    if (i != n)
        return false;
    long double v = strtold_l(s.c_str(), nullptr, cLocale());
    if (!std::isfinite(v))
        return false;
    num(r, v);
    return true;
}

bool fnCopy(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "snn"))
        return false;
    const std::string& s = a[0].Str;
    int64_t index = trunc64(a[1].Num), count = trunc64(a[2].Num);
    if (index < 1)
        index = 1;
    if (uint64_t(index) > s.size() || count <= 0) {
        str(r, std::string());
        return true;
    }
    str(r, s.substr(size_t(index - 1), size_t(std::min<int64_t>(count, int64_t(s.size()) - index + 1))));
    return true;
}

bool fnPos(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "ss"))
        return false;
    size_t p = a[0].Str.empty() ? std::string::npos
               : KvScriptHasValueMarks(a[0].Str) || KvScriptHasValueMarks(a[1].Str)
                   ? KvScriptWithoutValueMarks(a[1].Str).find(KvScriptWithoutValueMarks(a[0].Str))
                   : a[1].Str.find(a[0].Str);
    num(r, p == std::string::npos ? 0 : (long double)(p + 1));
    return true;
}

bool fnLength(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    num(r, (long double)a[0].Str.size());
    return true;
}

bool fnInsert(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "ssn"))
        return false;
    std::string s = a[1].Str;
    int64_t index = trunc64(a[2].Num);
    size_t at = index < 1 ? 0 : uint64_t(index) > s.size() ? s.size() : size_t(index - 1);
    s.insert(at, a[0].Str);
    a[1].Str = s;
    str(r, s);
    return true;
}

bool fnDelete(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "snn"))
        return false;
    std::string s = a[0].Str;
    int64_t index = trunc64(a[1].Num), count = trunc64(a[2].Num);
    if (index >= 1 && uint64_t(index) <= s.size() && count > 0)
        s.erase(size_t(index - 1), size_t(std::min<int64_t>(count, int64_t(s.size()) - index + 1)));
    a[0].Str = s;
    str(r, s);
    return true;
}

bool trimImpl(Args& a, TVar& r, bool left, bool right)
{
    if (!kinds(a, "s"))
        return false;
    const std::string& s = a[0].Str;
    size_t b0 = 0, e0 = s.size();
    if (left)
        while (b0 < e0 && isSpace(s[b0]))
            ++b0;
    if (right)
        while (e0 > b0 && isSpace(s[e0 - 1]))
            --e0;
    str(r, s.substr(b0, e0 - b0));
    return true;
}
bool fnTrim(TKvScriptCalc&, Args& a, TVar& r) { return trimImpl(a, r, true, true); }
bool fnTrimLeft(TKvScriptCalc&, Args& a, TVar& r) { return trimImpl(a, r, true, false); }
bool fnTrimRight(TKvScriptCalc&, Args& a, TVar& r) { return trimImpl(a, r, false, true); }

bool fnUpperCase(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    str(r, TKvScriptCalc::StUpCaseR(a[0].Str));
    return true;
}

bool fnLowerCase(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    str(r, TKvScriptCalc::StLowCaseR(a[0].Str));
    return true;
}

// Format: one specifier "%[index:][-][width][.prec]type" with one argument.
struct Spec {
    bool literal = false; // "%%..." writes its text without the first "%"
    bool left = false;
    int width = -1;
    int prec = -1;
    char type = 0;
    bool ok = false;
};

Spec parseSpec(const std::string& spec)
{
    Spec sp;
    size_t i = 1, n = spec.size();
    if (i < n && spec[i] == '%') {
        sp.literal = true;
        sp.ok = true;
        return sp;
    }
    auto number = [&](int& out) {
        size_t st = i;
        int v = 0;
        while (i < n && std::isdigit((unsigned char)spec[i])) {
            v = std::min(v * 10 + (spec[i] - '0'), 100000);
            ++i;
        }
        if (i > st)
            out = v;
        return i > st;
    };
    int first = -1;
    size_t save = i;
    if (number(first) && i < n && spec[i] == ':')
        ++i; // an argument index: arguments are taken in order anyway
    else
        i = save;
    if (i < n && spec[i] == '-')
        sp.left = true, ++i;
    number(sp.width);
    if (i < n && spec[i] == '.') {
        ++i;
        sp.prec = 0;
        number(sp.prec);
    }
    if (i != n - 1)
        return sp;
    sp.type = char(std::tolower((unsigned char)spec[n - 1]));
    sp.ok = true;
    return sp;
}

std::string pad(const Spec& sp, std::string s)
{
    if (sp.width > 0 && s.size() < size_t(sp.width)) {
        std::string fill(size_t(sp.width) - s.size(), ' ');
        s = sp.left ? s + fill : fill + s;
    }
    return s;
}

std::string fixExponent(std::string s)
{
    // "1.5e+03" becomes "1.5E+003" (at least three exponent digits, as the library writes them)
    size_t e = s.find_first_of("eE");
    if (e == std::string::npos)
        return s;
    std::string mant = s.substr(0, e);
    char sign = '+';
    size_t i = e + 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        sign = s[i++];
    std::string digits = s.substr(i);
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return mant + "E" + sign + digits;
}

std::string thousands(const std::string& fixed)
{
    size_t start = fixed[0] == '-' ? 1 : 0;
    size_t dot = fixed.find('.');
    size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string intPart = fixed.substr(start, intEnd - start), grouped;
    for (size_t k = 0; k < intPart.size(); ++k) {
        if (k && (intPart.size() - k) % 3 == 0)
            grouped += ',';
        grouped += intPart[k];
    }
    return fixed.substr(0, start) + grouped + fixed.substr(intEnd);
}

bool formatFloat(const Spec& sp, long double x, std::string& out)
{
    switch (sp.type) {
    case 'f':
        out = printfC("%.*Lf", sp.prec < 0 ? 2 : std::min(sp.prec, 18), x);
        break;
    case 'n':
    case 'm':
        out = thousands(printfC("%.*Lf", sp.prec < 0 ? 2 : std::min(sp.prec, 18), x));
        break;
    case 'e': {
        int p = sp.prec < 0 ? 15 : std::max(1, std::min(sp.prec, 18));
        out = fixExponent(printfC("%.*Le", p - 1, x));
        break;
    }
    case 'g': {
        int p = sp.prec < 0 ? 15 : std::max(1, std::min(sp.prec, 18));
        std::string s = printfC("%.*Lg", p, x);
        size_t e = s.find('e');
        if (e != std::string::npos) {
            std::string mant = s.substr(0, e), ex = s.substr(e + 1);
            char sign = ex[0];
            ex = ex.substr(1);
            while (ex.size() > 1 && ex[0] == '0')
                ex.erase(0, 1);
            s = mant + "E" + (sign == '-' ? "-" : "") + ex;
        }
        out = s;
        break;
    }
    default:
        return false;
    }
    out = pad(sp, out);
    return true;
}

bool formatInt(const Spec& sp, int64_t v, std::string& out)
{
    // At least one digit: printf's precision 0 would print nothing for a zero.
    int p = sp.prec < 1 ? 1 : std::min(sp.prec, 64);
    switch (sp.type) {
    case 'd':
        out = printfC("%.*lld", p, (long long)v);
        break;
    case 'u':
        out = printfC("%.*llu", p, (unsigned long long)v);
        break;
    case 'x':
        out = printfC("%.*llX", p, (unsigned long long)v);
        break;
    default:
        return false;
    }
    out = pad(sp, out);
    return true;
}

bool fnFormat(TKvScriptCalc&, Args& a, TVar& r)
{
    if (a.size() < 2 || a[0].Numeric)
        return false;
    const std::string& fmt = a[0].Str;
    std::string out;
    size_t argi = 1, i = 0, n = fmt.size();
    while (i < n) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && !std::isalpha((unsigned char)fmt[j]))
            ++j;
        if (j >= n) {
            out += fmt.substr(i);
            break;
        }
        std::string spec = fmt.substr(i, j - i + 1);
        i = j + 1;
        if (argi >= a.size())
            continue;
        const TVar& arg = a[argi++];
        Spec sp = parseSpec(spec);
        auto bad = [&] { fail(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(q(spec))); };
        if (!sp.ok)
            bad();
        if (sp.literal) {
            out += spec.substr(1);
            continue;
        }
        std::string piece;
        if (arg.Numeric) {
            if (!formatFloat(sp, arg.Num, piece) && !formatInt(sp, trunc64(arg.Num), piece))
                bad();
        } else {
            if (sp.type != 's')
                bad();
            piece = sp.prec >= 0 && size_t(sp.prec) < arg.Str.size() ? arg.Str.substr(0, size_t(sp.prec)) : arg.Str;
            piece = pad(sp, piece);
        }
        out += piece;
    }
    str(r, out);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dates and times.

bool fnNow(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!a.empty())
        return false;
    num(r, Now());
    return true;
}

bool fnDate(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!a.empty())
        return false;
    num(r, Date());
    return true;
}

bool fnTime(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!a.empty())
        return false;
    num(r, Time());
    return true;
}

bool fnDateToStr(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n"))
        return false;
    str(r, b(DateToStr(double(a[0].Num))));
    return true;
}

bool fnTimeToStr(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n"))
        return false;
    str(r, b(TimeToStr(double(a[0].Num))));
    return true;
}

bool fnStrToDate(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    TDateTime v;
    if (!TryStrToDate(q(a[0].Str), v))
        fail(QStringLiteral("'%1' is not a valid date").arg(q(a[0].Str)));
    num(r, v);
    return true;
}

bool fnStrToTime(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "s"))
        return false;
    TDateTime v = 0;
    try {
        v = StrToTime(q(a[0].Str));
    } catch (const Exception&) {
        fail(QStringLiteral("'%1' is not a valid time").arg(q(a[0].Str)));
    }
    num(r, v);
    return true;
}

bool fnFormatDateTime(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "sn"))
        return false;
    str(r, b(FormatDateTime(q(a[0].Str), double(a[1].Num))));
    return true;
}

bool fnDayOfWeek(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n"))
        return false;
    num(r, DayOfWeek(double(a[0].Num)));
    return true;
}

bool fnIncMonth(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "nn"))
        return false;
    num(r, IncMonth(double(a[0].Num), truncInt(a[1].Num)));
    return true;
}

bool fnDecodeDate(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "nnnn"))
        return false;
    int y, m, d;
    DecodeDate(double(a[0].Num), y, m, d);
    a[1].Num = y;
    a[2].Num = m;
    a[3].Num = d;
    num(r, a[0].Num);
    return true;
}

bool fnDecodeTime(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "nnnnn"))
        return false;
    int h, m, s, ms;
    DecodeTime(double(a[0].Num), h, m, s, ms);
    a[1].Num = h;
    a[2].Num = m;
    a[3].Num = s;
    a[4].Num = ms;
    num(r, a[0].Num);
    return true;
}

bool fnEncodeDate(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "nnn"))
        return false;
    TDateTime v;
    int64_t y = trunc64(a[0].Num), m = trunc64(a[1].Num), d = trunc64(a[2].Num);
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || !TryEncodeDate(int(y), int(m), int(d), v))
        fail(QStringLiteral("Invalid argument to date encode"));
    num(r, v);
    return true;
}

bool fnEncodeTime(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "nnnn"))
        return false;
    int64_t h = trunc64(a[0].Num), m = trunc64(a[1].Num), s = trunc64(a[2].Num), ms = trunc64(a[3].Num);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        fail(QStringLiteral("Invalid argument to time encode"));
    // The time as the framework encodes it, so that it equals the times of StrToTime, Time and
    // the data sets' fields.
    num(r, EncodeTime(int(h), int(m), int(s), int(ms)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Arithmetic.

template <long double (*F)(long double)>
bool unaryFn(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n"))
        return false;
    num(r, F(a[0].Num));
    return true;
}

long double absF(long double x) { return std::fabs(x); }
long double intF(long double x) { return std::trunc(x); }
long double fracF(long double x) { return x - std::trunc(x); }
long double roundF(long double x)
{
    long double v = std::nearbyint(x);
    if (!(std::fabs(v) < KvScriptNumeric::kInt64Bound))
        throw EScriptMathError(QStringLiteral("Invalid floating point operation"));
    return v + 0.0L; // an integer has no -0: Round(-0.4) is 0
}
long double truncF(long double x) { return (long double)trunc64(x); }
long double ceilF(long double x) { return (long double)truncInt(std::ceil(x)); }
long double floorF(long double x) { return (long double)truncInt(std::floor(x)); }
long double sinF(long double x) { return std::sin(x); }
long double cosF(long double x) { return std::cos(x); }
long double tanF(long double x) { return std::tan(x); }
long double atanF(long double x) { return std::atan(x); }
long double expF(long double x) { return std::exp(x); }
long double sqrF(long double x) { return x * x; }

bool fnArcSin(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n") || std::fabs(a[0].Num) > 1)
        return false;
    num(r, std::asin(a[0].Num));
    return true;
}

bool fnArcCos(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n") || std::fabs(a[0].Num) > 1)
        return false;
    num(r, std::acos(a[0].Num));
    return true;
}

bool fnLn(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n") || a[0].Num <= 0)
        return false;
    num(r, std::log(a[0].Num));
    return true;
}

bool fnSqrt(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "n") || a[0].Num < 0)
        return false;
    num(r, std::sqrt(a[0].Num));
    return true;
}

bool fnIntPower(TKvScriptCalc&, Args& a, TVar& r)
{
    if (!kinds(a, "nn"))
        return false;
    long double base = a[0].Num;
    int64_t e = trunc64(a[1].Num);
    uint64_t n = e < 0 ? uint64_t(-(e + 1)) + 1 : uint64_t(e);
    long double result = 1;
    while (n) {
        if (n & 1)
            num(r, result *= base);
        n >>= 1;
        if (n)
            num(r, base *= base);
    }
    if (e < 0) {
        if (result == 0)
            throw EScriptMathError(QStringLiteral("Floating point division by zero"));
        result = 1 / result;
    }
    num(r, result);
    return true;
}

bool incDec(Args& a, TVar& r, long double sign)
{
    if (a.empty() || a.size() > 2)
        return false;
    for (const TVar& v : a)
        if (!v.Numeric)
            return false;
    long double step = a.size() == 2 ? a[1].Num : 1;
    if (a[0].Name == "VAR") {
        long double x = a[0].Num + sign * step;
        if (!(std::fabs(x) <= LDBL_MAX))
            throw EScriptMathError(QStringLiteral("Floating point overflow"));
        a[0].Num = x;
    }
    r.Numeric = true;
    return true;
}
bool fnInc(TKvScriptCalc&, Args& a, TVar& r) { return incDec(a, r, 1); }
bool fnDec(TKvScriptCalc&, Args& a, TVar& r) { return incDec(a, r, -1); }

bool minMax(Args& a, TVar& r, bool wantMax)
{
    if (a.empty())
        return false;
    bool numeric = a[0].Numeric;
    size_t best = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Numeric != numeric)
            return false;
        if (i == 0)
            continue;
        int c = numeric ? (a[i].Num < a[best].Num ? -1 : a[i].Num > a[best].Num ? 1 : 0) : a[i].Str.compare(a[best].Str);
        if (wantMax ? c > 0 : c < 0)
            best = i;
    }
    r.Numeric = numeric;
    r.Num = a[best].Num;
    r.Str = numeric ? std::string() : a[best].Str;
    return true;
}
bool fnMin(TKvScriptCalc&, Args& a, TVar& r) { return minMax(a, r, false); }
bool fnMax(TKvScriptCalc&, Args& a, TVar& r) { return minMax(a, r, true); }

const auto fnAbs = unaryFn<absF>;
const auto fnInt = unaryFn<intF>;
const auto fnFrac = unaryFn<fracF>;
const auto fnRound = unaryFn<roundF>;
const auto fnCeil = unaryFn<ceilF>;
const auto fnFloor = unaryFn<floorF>;
const auto fnTrunc = unaryFn<truncF>;
const auto fnSin = unaryFn<sinF>;
const auto fnCos = unaryFn<cosF>;
const auto fnTan = unaryFn<tanF>;
const auto fnArcTan = unaryFn<atanF>;
const auto fnExp = unaryFn<expF>;
const auto fnSqr = unaryFn<sqrF>;

// ---------------------------------------------------------------------------------------------
// The table.

using Routine = bool (*)(TKvScriptCalc&, Args&, TVar&);

struct Row {
    const char* name;
    const char* group;
    const char* descr;
    Routine routine; // nullptr: a host function
};

const Row kRows[] = {
#include "KvScriptFuncTable.inc"
};

QHash<QString, PFunction>& hostRoutines()
{
    static QHash<QString, PFunction> h;
    return h;
}

} // namespace

std::string ScriptFloatToStr(long double x)
{
    std::string s = printfC("%.15Lf", x);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

void SetFunctions(TKvScriptCalc* PC)
{
    if (!PC)
        return;
    const auto& host = hostRoutines();
    for (const Row& row : kRows) {
        QString name = QString::fromUtf8(row.name);
        PFunction f;
        if (row.routine)
            f = row.routine;
        else {
            auto it = host.find(name);
            if (it == host.end())
                continue;
            f = it.value();
        }
        PC->SetFunction(name, f, QString::fromUtf8(row.group), QString::fromUtf8(row.descr));
    }
}

bool SetScriptHostFunction(const QString& name, const PFunction& routine)
{
    for (const Row& row : kRows) {
        if (row.routine || QString::fromUtf8(row.name) != name)
            continue;
        if (routine)
            hostRoutines().insert(name, routine);
        else
            hostRoutines().remove(name);
        return true;
    }
    return false;
}

QList<TKvScriptFuncInfo> ScriptFunctionTable()
{
    QList<TKvScriptFuncInfo> r;
    for (const Row& row : kRows)
        r.append({QString::fromUtf8(row.name), QString::fromUtf8(row.group), QString::fromUtf8(row.descr), !row.routine});
    return r;
}
