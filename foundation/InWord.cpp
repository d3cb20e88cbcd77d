#include "foundation/InWord.h"

#include "framework/text/FormatSettings.h"

#include <cmath>

namespace {

const char16_t* const kUnits[10] = {u"", u"один ", u"два ", u"три ", u"четыре ", u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
const char16_t* const kTens[10] = {u"", u"десять ", u"двадцать ", u"тридцать ", u"сорок ", u"пятьдесят ", u"шестьдесят ",
                                   u"семьдесят ", u"восемьдесят ", u"девяносто "};
const char16_t* const kHundreds[10] = {u"", u"сто ", u"двести ", u"триста ", u"четыреста ", u"пятьсот ", u"шестьсот ",
                                       u"семьсот ", u"восемьсот ", u"девятьсот "};
const char16_t* const kTeens[10] = {u"", u"одиннадцать ", u"двенадцать ", u"тринадцать ", u"четырнадцать ", u"пятнадцать ",
                                    u"шестнадцать ", u"семнадцать ", u"восемнадцать ", u"девятнадцать "};

struct TGroup {
    double value;
    const char16_t* names[3];
    bool feminine;
};
const TGroup kGroups[4] = {
    {1e12, {u"триллионов ", u"триллион ", u"триллиона "}, false},
    {1e9, {u"миллиардов ", u"миллиард ", u"миллиарда "}, false},
    {1e6, {u"миллионов ", u"миллион ", u"миллиона "}, false},
    {1e3, {u"тысяч ", u"тысяча ", u"тысячи "}, true},
};

// Ordinals: [index][gender 0 m, 1 f, 2 n].
const char16_t* const kOrdUnits[10][3] = {
    {u"", u"", u""},
    {u"первый ", u"первая ", u"первое "}, {u"второй ", u"вторая ", u"второе "}, {u"третий ", u"третья ", u"третье "},
    {u"четвёртый ", u"четвёртая ", u"четвёртое "}, {u"пятый ", u"пятая ", u"пятое "}, {u"шестой ", u"шестая ", u"шестое "},
    {u"седьмой ", u"седьмая ", u"седьмое "}, {u"восьмой ", u"восьмая ", u"восьмое "}, {u"девятый ", u"девятая ", u"девятое "}};
const char16_t* const kOrdTeens[10][3] = {
    {u"", u"", u""},
    {u"одиннадцатый ", u"одиннадцатая ", u"одиннадцатое "}, {u"двенадцатый ", u"двенадцатая ", u"двенадцатое "},
    {u"тринадцатый ", u"тринадцатая ", u"тринадцатое "}, {u"четырнадцатый ", u"четырнадцатая ", u"четырнадцатое "},
    {u"пятнадцатый ", u"пятнадцатая ", u"пятнадцатое "}, {u"шестнадцатый ", u"шестнадцатая ", u"шестнадцатое "},
    {u"семнадцатый ", u"семнадцатая ", u"семнадцатое "}, {u"восемнадцатый ", u"восемнадцатая ", u"восемнадцатое "},
    {u"девятнадцатый ", u"девятнадцатая ", u"девятнадцатое "}};
const char16_t* const kOrdTens[10][3] = {
    {u"", u"", u""},
    {u"десятый ", u"десятая ", u"десятое "}, {u"двадцатый ", u"двадцатая ", u"двадцатое "},
    {u"тридцатый ", u"тридцатая ", u"тридцатое "}, {u"сороковой ", u"сороковая ", u"сороковое "},
    {u"пятидесятый ", u"пятидесятая ", u"пятидесятое "}, {u"шестидесятый ", u"шестидесятая ", u"шестидесятое "},
    {u"семидесятый ", u"семидесятая ", u"семидесятое "}, {u"восьмидесятый ", u"восьмидесятая ", u"восьмидесятое "},
    {u"девяностый ", u"девяностая ", u"девяностое "}};
const char16_t* const kOrdHundreds[10][3] = {
    {u"", u"", u""},
    {u"сотый ", u"сотая ", u"сотое "}, {u"двухсотый ", u"двухсотая ", u"двухсотое "},
    {u"трёхсотый ", u"трёхсотая ", u"трёхсотое "}, {u"четырёхсотый ", u"четырёхсотая ", u"четырёхсотое "},
    {u"пятисотый ", u"пятисотая ", u"пятисотое "}, {u"шестисотый ", u"шестисотая ", u"шестисотое "},
    {u"семисотый ", u"семисотая ", u"семисотое "}, {u"восьмисотый ", u"восьмисотая ", u"восьмисотое "},
    {u"девятисотый ", u"девятисотая ", u"девятисотое "}};
const char16_t* const kThousandsPlain[10] = {u"", u"одна тысяча ", u"две тысячи ", u"три тысячи ", u"четыре тысячи ",
                                             u"пять тысяч ", u"шесть тысяч ", u"семь тысяч ", u"восемь тысяч ",
                                             u"девять тысяч "};
const char16_t* const kOrdThousands[10][3] = {
    {u"", u"", u""},
    {u"тысячный ", u"тысячная ", u"тысячное "}, {u"двухтысячный ", u"двухтысячная ", u"двухтысячное "},
    {u"трёхтысячный ", u"трёхтысячная ", u"трёхтысячное "}, {u"четырёхтысячный ", u"четырёхтысячная ", u"четырёхтысячное "},
    {u"пятитысячный ", u"пятитысячная ", u"пятитысячное "}, {u"шеститысячный ", u"шеститысячная ", u"шеститысячное "},
    {u"семитысячный ", u"семитысячная ", u"семитысячное "}, {u"восьмитысячный ", u"восьмитысячная ", u"восьмитысячное "},
    {u"девятитысячный ", u"девятитысячная ", u"девятитысячное "}};

const char16_t* const kMonthsGenitive[12] = {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня", u"июля",
                                             u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
const char* const kMonthsEn[12] = {"January", "February", "March", "April", "May", "June", "July", "August",
                                   "September", "October", "November", "December"};

QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString UpFirst(const QString& s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// Whole amounts in the smallest unit, rounded once so that a fraction never reaches a whole unit
// ("1,999" gives two roubles, not one rouble and a hundred kopecks); halves go to the even one.
qint64 RoundHalfEven(double v)
{
    const double f = std::floor(v);
    const double diff = v - f;
    double r;
    if (std::fabs(diff - 0.5) < 1e-7)
        r = std::fmod(f, 2.0) == 0 ? f : f + 1;
    else
        r = std::floor(v + 0.5);
    return static_cast<qint64>(r);
}

bool Usable(double n)
{
    return std::isfinite(n) && std::fabs(n) < 1e18;
}

QString Money(double n, const QString major[3], const QString minor[3], bool minorFeminine)
{
    if (!Usable(n) || n < 0)
        return QString();
    const qint64 total = RoundHalfEven(n * 100);
    const double whole = static_cast<double>(total / 100);
    const int cents = static_cast<int>(total % 100);
    const QString words = DigitGroup(whole, false, major);
    if (words.isEmpty() && cents <= 0)
        return QString();
    return (words + QLatin1Char(' ') + DigitGroup(cents, minorFeminine, minor)).trimmed();
}

QString Weight(double aWeight, bool feminine, const QString& major, const QString& minor)
{
    if (!Usable(aWeight) || aWeight < 0)
        return QString();
    const qint64 total = static_cast<qint64>(std::floor(aWeight * 1000 + 0.5));
    const qint64 whole = total / 1000;
    const qint64 small = total % 1000;
    QString r = UpFirst(DigitInWord(static_cast<double>(whole), feminine)) + major;
    if (small > 0)
        r += QString::number(small) + minor;
    return r;
}

} // namespace

QString DigitGroup(double n, bool lStrange, const QString aName[3])
{
    if (!Usable(n) || n < 0)
        return QString();
    n = std::trunc(n);
    QString r;
    for (const TGroup& g : kGroups) {
        const double i = std::trunc(n / g.value);
        if (i > 0) {
            const QString names[3] = {S(g.names[0]), S(g.names[1]), S(g.names[2])};
            r += DigitGroup(i, g.feminine, names);
            n -= i * g.value;
        }
    }
    int rest = static_cast<int>(n);
    const int h = rest / 100;
    if (h > 0) {
        r += S(kHundreds[h]);
        rest -= h * 100;
    }
    const int t = rest / 10;
    int u = rest % 10;
    if (t > 0) {
        if (t == 1 && u > 0) {
            r += S(kTeens[u]);
            u = 0;
        } else {
            r += S(kTens[t]);
        }
    }
    if (u == 1) {
        r += lStrange ? QStringLiteral("одна ") : S(kUnits[1]);
        r += aName[1];
    } else if (u == 2) {
        r += lStrange ? QStringLiteral("две ") : S(kUnits[2]);
        r += aName[2];
    } else if (u == 3 || u == 4) {
        r += S(kUnits[u]) + aName[2];
    } else if (u >= 5) {
        r += S(kUnits[u]) + aName[0];
    } else if (!r.isEmpty()) {
        r += aName[0];
    }
    return r;
}

QString IntToNumeral(int N, TGenusEnum AGenus)
{
    if (N <= 0)
        return QString();
    const int g = AGenus == geFeminine ? 1 : (AGenus == geNeuter ? 2 : 0);
    const int th = N / 1000, h = (N % 1000) / 100, t = (N % 100) / 10, u = N % 10;
    QString r;
    if (th > 0) {
        if (th <= 9) {
            r += (h == 0 && t == 0 && u == 0) ? S(kOrdThousands[th][g]) : S(kThousandsPlain[th]);
        } else {
            const QString names[3] = {QStringLiteral("тысяч "), QStringLiteral("тысяча "), QStringLiteral("тысячи ")};
            r += DigitGroup(th, true, names);
        }
    }
    if (h > 0)
        r += (t == 0 && u == 0) ? S(kOrdHundreds[h][g]) : S(kHundreds[h]);
    if (t >= 2 && u > 0)
        r += S(kTens[t]) + S(kOrdUnits[u][g]);
    else if (t > 0 && u == 0)
        r += S(kOrdTens[t][g]);
    else if (t == 1 && u > 0)
        r += S(kOrdTeens[u][g]);
    else if (t == 0 && u > 0)
        r += S(kOrdUnits[u][g]);
    return r.trimmed();
}

QString DigitInWord(double n, bool aStrange)
{
    const QString none[3];
    return DigitGroup(n, aStrange, none);
}

QString RublesInWord(double n)
{
    const QString rub[3] = {QStringLiteral("рублей"), QStringLiteral("рубль"), QStringLiteral("рубля")};
    const QString kop[3] = {QStringLiteral("копеек"), QStringLiteral("копейка"), QStringLiteral("копейки")};
    return Money(n, rub, kop, true);
}

QString DollarInWord(double n)
{
    // The cents are written as the kopecks are, with "одна" and "две" (одна цент, две цента): the
    // system's documents have always read so.
    const QString usd[3] = {QStringLiteral("долларов"), QStringLiteral("доллар"), QStringLiteral("доллара")};
    const QString cent[3] = {QStringLiteral("центов"), QStringLiteral("цент"), QStringLiteral("цента")};
    return Money(n, usd, cent, true);
}

QString UpRublesInWord(double n)
{
    return UpFirst(RublesInWord(n));
}

QString BankRuble(double aSum)
{
    if (!Usable(aSum))
        return QString();
    const qint64 total = RoundHalfEven(std::fabs(aSum) * 100);
    const int k = static_cast<int>(total % 100);
    const int d = k % 10;
    QString word;
    if (k > 10 && k < 20)
        word = QStringLiteral("копеек");
    else if (d == 1)
        word = QStringLiteral("копейка");
    else if (d >= 2 && d <= 4)
        word = QStringLiteral("копейки");
    else
        word = QStringLiteral("копеек");
    const QString roubles = aSum < 0 ? QString() : UpRublesInWord(static_cast<double>(total / 100));
    return roubles + QLatin1Char(' ') + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + word;
}

QString WeightInWord(double aWeight)
{
    return Weight(aWeight, false, QStringLiteral(" кг. "), QStringLiteral(" гр."));
}

QString TonInWord(double aWeight)
{
    return Weight(aWeight, true, QStringLiteral(" т. "), QStringLiteral(" кг."));
}

QString DateMonthInWord(double aDate)
{
    int y = 0, m = 0, d = 0;
    if (!std::isfinite(aDate))
        return QString();
    DecodeDate(aDate, y, m, d);
    if (m < 1 || m > 12)
        return QString();
    return QString::number(d) + QLatin1Char(' ') + S(kMonthsGenitive[m - 1]) + QLatin1Char(' ') + QString::number(y);
}

QString DateMonthInWordEn(double aDate)
{
    int y = 0, m = 0, d = 0;
    if (!std::isfinite(aDate))
        return QString();
    DecodeDate(aDate, y, m, d);
    if (m < 1 || m > 12)
        return QString();
    return QString::number(d) + QLatin1Char(' ') + QString::fromLatin1(kMonthsEn[m - 1]) + QLatin1Char(' ')
           + QString::number(y);
}

QString DateInWord(double aDate)
{
    int y = 0, m = 0, d = 0;
    if (!std::isfinite(aDate))
        return QString();
    DecodeDate(aDate, y, m, d);
    if (m < 1 || m > 12)
        return QString();
    return IntToNumeral(d, geNeuter) + QLatin1Char(' ') + S(kMonthsGenitive[m - 1]) + QLatin1Char(' ')
           + IntToNumeral(y, geMasculine) + QStringLiteral(" год");
}
