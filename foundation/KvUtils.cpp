#include "foundation/KvUtils.h"
#include "framework/ui/KeyboardLayout.h"

#include "framework/core/DialogService.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/core/Exception.h"
#include "framework/core/Published.h"
#include "framework/db/bde/Session.h"
#include "framework/platform/FileReplace.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/SystemInfo.h"
#include "framework/text/Cp1251.h"

#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

namespace {

const QChar kSmallYo(0x0451);

int Pos(const QString& sub, const QString& s, int from = 1)
{
    if (sub.isEmpty())
        return 0;
    return static_cast<int>(s.indexOf(sub, qMax(0, from - 1))) + 1;
}

bool IsSeparatorChar(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The folder and name parts of a path that may use either separator.
qsizetype LastSeparator(const QString& path)
{
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A date as days since 1899-12-30 with the time as fraction.
bool ToDateNumber(const QVariant& v, double& out)
{
    static const QDate base(1899, 12, 30);
    if (v.typeId() == QMetaType::QDate) {
        if (!v.toDate().isValid())
            return false;
        out = static_cast<double>(base.daysTo(v.toDate()));
        return true;
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return false;
        out = static_cast<double>(base.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    if (IsNumeric(v)) {
        out = v.toDouble();
        return true;
    }
    const QString s = KvTrim(v.toString());
    for (const char* f : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy", "d.M.yy", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss",
                          "yyyy-MM-dd HH:mm:ss"}) {
        const QString fmt = QString::fromLatin1(f);
        if (fmt.contains(QLatin1Char('H'))) {
            const QDateTime dt = QDateTime::fromString(s, fmt);
            if (dt.isValid())
                return ToDateNumber(dt, out);
        } else {
            QDate d = QDate::fromString(s, fmt);
            if (d.isValid()) {
                if (fmt.endsWith(QLatin1String(".yy")) && d.year() < 1950)
                    d = d.addYears(100); // 00-49 are 20xx, 50-99 19xx
                if (fmt.endsWith(QLatin1String(".yy")) && d.year() >= 2050)
                    d = d.addYears(-100);
                return ToDateNumber(d, out);
            }
        }
    }
    return false;
}

bool ToNumber(const QVariant& v, double& out)
{
    if (IsNumeric(v)) {
        out = v.toDouble();
        return true;
    }
    QString s = KvTrim(v.toString());
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

std::atomic<int> gLanguage{laRus};

} // namespace

// ---------------------------------------------------------------------------------------------
// Case and blanks

namespace {

QChar KvUpperChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return u >= 'a' && u <= 'z' ? QChar(u - 32) : c;
    return c == kSmallYo ? c : c.toUpper();
}

} // namespace

QString KvUpperCase(const QString& AString)
{
    // A text that is upper case already (most names are) is answered as it is, without a copy.
    const qsizetype n = AString.size();
    const QChar* s = AString.constData();
    qsizetype i = 0;
    while (i < n && KvUpperChar(s[i]) == s[i])
        ++i;
    if (i == n)
        return AString;
    QString result(AString);
    QChar* p = result.data();
    for (; i < n; ++i)
        p[i] = KvUpperChar(p[i]);
    return result;
}

QString KvTrim(const QString& AString)
{
    qsizetype b = 0, e = AString.size();
    while (b < e && AString.at(b).unicode() <= 32)
        ++b;
    while (e > b && AString.at(e - 1).unicode() <= 32)
        --e;
    if (b == 0 && e == AString.size())
        return AString;
    return AString.mid(b, e - b);
}

QString KvTrimLeft(const QString& AString)
{
    qsizetype b = 0;
    while (b < AString.size() && AString.at(b).unicode() <= 32)
        ++b;
    return b == 0 ? AString : AString.mid(b);
}

QString KvTrimRight(const QString& AString)
{
    qsizetype e = AString.size();
    while (e > 0 && AString.at(e - 1).unicode() <= 32)
        --e;
    return e == AString.size() ? AString : AString.left(e);
}

bool KvSameText(const QString& A, const QString& B)
{
    // Compared in place: nothing is copied.
    const qsizetype n = A.size();
    if (n != B.size())
        return false;
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i] && KvUpperChar(a[i]) != KvUpperChar(b[i]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Words and delimited text

QString KvCutWord(QString& ASource, QChar Border)
{
    const qsizetype p = ASource.indexOf(Border);
    if (p < 0) {
        const QString r = KvTrim(ASource);
        ASource.clear();
        return r;
    }
    const QString r = KvTrim(ASource.left(p));
    ASource.remove(0, p + 1);
    return r;
}

QString KvCutWord(QString& ASource, const QString& Border)
{
    const qsizetype p = Border.isEmpty() ? -1 : ASource.indexOf(Border);
    if (p < 0) {
        const QString r = KvTrim(ASource);
        ASource.clear();
        return r;
    }
    const QString r = KvTrim(ASource.left(p));
    ASource.remove(0, p + 1);
    return r;
}

QString KvFindWord(const QString& ASource, QChar ABorder, int& AStartPosition)
{
    const int start = qMax(1, AStartPosition);
    if (start > ASource.size()) {
        AStartPosition = static_cast<int>(ASource.size()) + 1;
        return QString();
    }
    const qsizetype p = ASource.indexOf(ABorder, start - 1);
    if (p < 0) {
        AStartPosition = static_cast<int>(ASource.size()) + 1;
        return KvTrim(ASource.mid(start - 1));
    }
    AStartPosition = static_cast<int>(p) + 2;
    return KvTrim(ASource.mid(start - 1, p - (start - 1)));
}

QString KvChangeWord(const QString& ASource, const QString& OldWord, const QString& NewWord)
{
    const int p = Pos(OldWord, ASource);
    if (p == 0)
        return ASource;
    QString r = ASource;
    r.replace(p - 1, OldWord.size(), NewWord);
    return r;
}

QString KvChangeWordN(const QString& ASource, const QString& OldWord, const QString& NewWord)
{
    const int p = KvPosN(OldWord, ASource);
    if (p == 0)
        return ASource;
    QString r = ASource;
    r.replace(p - 1, OldWord.size(), NewWord);
    return r;
}

QString KvChangeWords(const QString& ASource, const QString& OldWord, const QString& NewWord)
{
    if (OldWord.isEmpty())
        return ASource;
    QString r = ASource;
    r.replace(OldWord, NewWord, Qt::CaseSensitive);
    return r;
}

int KvPosN(const QString& APart, const QString& AString)
{
    return Pos(KvUpperCase(APart), KvUpperCase(AString));
}

int PosEx(const QString& SubStr, const QString& S, int Offset)
{
    if (SubStr.isEmpty())
        return 0;
    const int from = Offset <= 1 ? 1 : Offset;
    if (from > S.size() - SubStr.size() + 1)
        return 0;
    return Pos(SubStr, S, from);
}

QString KvNoBracket(const QString& AString)
{
    QString r = AString;
    qsizetype p = r.indexOf(QLatin1Char('['));
    if (p >= 0)
        r.remove(p, 1);
    p = r.indexOf(QLatin1Char(']'));
    if (p >= 0)
        r.remove(p, 1);
    return r;
}

QString KvDropQuotes(const QString& AString)
{
    const QString t = KvTrim(AString);
    if (t.size() >= 2) {
        const QChar f = t.front(), l = t.back();
        if ((f == QLatin1Char('\'') && l == QLatin1Char('\'')) || (f == QLatin1Char('"') && l == QLatin1Char('"')))
            return t.mid(1, t.size() - 2);
    }
    return AString;
}

bool KvIsAlpha(QChar Value)
{
    const char16_t u = Value.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    return TCp1251::EncodeChar(Value) > 191;
}

bool KvTryStrToInt(const QString& AText, int& AValue)
{
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n && AText.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (AText.at(i) == QLatin1Char('-') || AText.at(i) == QLatin1Char('+'))) {
        negative = AText.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && AText.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && AText.at(i) == QLatin1Char('0')
               && (AText.at(i + 1) == QLatin1Char('x') || AText.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = AText.at(i).unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + d;
        if (hex ? v > 0xFFFFFFFFull : v > 0x80000000ull)
            return false;
    }
    if (hex) {
        const qint32 r = static_cast<qint32>(static_cast<quint32>(v));
        AValue = negative ? static_cast<int>(-static_cast<qint64>(r)) : r;
        return true;
    }
    if (!negative && v > 0x7FFFFFFFull)
        return false;
    AValue = negative ? static_cast<int>(-static_cast<qint64>(v)) : static_cast<int>(v);
    return true;
}

int KvInteger(const QString& AStr, int ADefault)
{
    int v = 0;
    return KvTryStrToInt(AStr, v) ? v : ADefault;
}

QString KvFormatFloatToString(double AValue, int ANumber)
{
    if (!std::isfinite(AValue))
        return QStringLiteral("%1").arg(QString::number(AValue), 15);
    const int decimals = qBound(0, ANumber, 18);
    // The digits without a locale (the largest double has 309 before the point).
    char digits[400];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, std::fabs(AValue), std::chars_format::fixed, decimals);
    const char* begin = digits;
    const char* end = written.ec == std::errc() ? written.ptr : begin;
    const char* dot = std::find(begin, end, '.');
    const qsizetype whole = dot - begin;
    const bool zero = std::all_of(begin, end, [](char c) { return c == '0' || c == '.'; });
    QString r;
    r.reserve(qMax<qsizetype>(15, whole + whole / 3 + (end - dot) + 1));
    if (AValue < 0 && !zero)
        r += QLatin1Char('-');
    for (qsizetype i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0)
            r += QChar(0x00A0);
        r += QLatin1Char(digits[i]);
    }
    if (dot != end) {
        r += QLatin1Char(',');
        r += QLatin1String(dot + 1, end);
    }
    if (r.size() < 15)
        r.prepend(QString(15 - r.size(), QLatin1Char(' ')));
    return r;
}

int ExtractYear(double ADate)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(ADate))).year();
}

int DaysPerMonth(int AYear, int AMonth)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMonth < 1 || AMonth > 12)
        return 0;
    const bool leap = (AYear % 4 == 0) && (AYear % 100 != 0 || AYear % 400 == 0);
    return days[AMonth - 1] + (AMonth == 2 && leap ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Switch strings

bool KvSwitchOn(const QString& AString, const QString& ASwitch)
{
    const QString sw = KvUpperCase(KvTrim(ASwitch));
    if (sw.isEmpty())
        return false;
    return KvUpperCase(KvTrim(AString)).contains(sw);
}

QString KvSwitchParam(const QString& AString, const QString& ASwitch, int AParamNo, const QString& ASeparator)
{
    // The value text is cut AParamNo + 1 times: a negative piece number cuts nothing.
    if (AParamNo < 0 || !KvSwitchOn(AString, ASwitch))
        return QString();
    // Positions are taken in the trimmed text, so the value is cut from that same text.
    const QString text = KvTrim(AString);
    const QString sw = KvUpperCase(KvTrim(ASwitch));
    const qsizetype p = KvUpperCase(text).indexOf(sw);
    QString value = text.mid(p + sw.size());
    const qsizetype semi = value.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        value.truncate(semi);
    value = KvTrim(value);
    QString piece;
    for (int i = 0; i <= AParamNo; ++i)
        piece = KvCutWord(value, ASeparator);
    return piece;
}

QString KvSwitchBlockByIndex(const QString& AString, const QString& ASwitch, int AIndex, const QString& ASeparator)
{
    const QString sw = KvUpperCase(KvTrim(ASwitch));
    if (sw.isEmpty() || AIndex < 0)
        return QString();
    qsizetype from = 0;
    for (int k = 0;; ++k) {
        const qsizetype p = AString.indexOf(sw, from);
        if (p < 0)
            return QString();
        const qsizetype start = p + sw.size();
        if (k == AIndex) {
            const qsizetype end = ASeparator.isEmpty() ? -1 : AString.indexOf(ASeparator, start);
            return end < 0 ? AString.mid(start) : AString.mid(start, end - start);
        }
        from = start;
    }
}

// ---------------------------------------------------------------------------------------------
// Tags

QString KvGetStringByTags(const QString& AString, const QString& ATagFrom, const QString& ATagTo)
{
    if (ATagFrom.isEmpty() || ATagTo.isEmpty())
        return QString();
    const qsizetype b = AString.indexOf(ATagFrom);
    if (b < 0)
        return QString();
    const qsizetype start = b + ATagFrom.size();
    const qsizetype e = AString.indexOf(ATagTo, start);
    if (e < 0)
        return QString();
    return AString.mid(start, e - start);
}

QString KvReplaceStringByTags(const QString& AString, const QString& ANewVale, const QString& ATagFrom,
                              const QString& ATagTo)
{
    const qsizetype b = ATagFrom.isEmpty() ? -1 : AString.indexOf(ATagFrom);
    const qsizetype e = (b < 0 || ATagTo.isEmpty()) ? -1 : AString.indexOf(ATagTo, b + ATagFrom.size());
    if (b < 0 || e < 0)
        throw EKvException(QStringLiteral("Не найдены теги для вставки %1 %2").arg(ATagFrom, ATagTo));
    const QString middle = ANewVale.isEmpty() ? ATagFrom + QLatin1Char(' ') + ATagTo
                                              : ATagFrom + QLatin1Char(' ') + ANewVale + QLatin1Char(' ') + ATagTo;
    return AString.left(b) + middle + AString.mid(e + ATagTo.size());
}

// ---------------------------------------------------------------------------------------------
// Keyboard, letters and Latin spelling

// On an X desktop the keyboard layout is the X keyboard's group: the layouts are those the desktop
// configured ("us" is the English layout 00000409, "ru" the Russian 00000419). Without X (or
// while the desktop has neither) the program only remembers the layout it was asked for.
namespace {
int LanguageGroup(const QStringList& ALayouts, TKvLanguage ALanguage)
{
    return int(ALayouts.indexOf(ALanguage == laEng ? QStringLiteral("us") : QStringLiteral("ru")));
}
} // namespace

void KvTurnLanguage(TKvLanguage ALanguage)
{
    gLanguage = ALanguage;
    // A desktop with one layout only has no other to switch to: the keyboard stays as it is.
    const int group = LanguageGroup(KvKeyboardLayouts(), ALanguage);
    if (group >= 0)
        KvLockKeyboardGroup(group);
}

TKvLanguage KvGetLanguage()
{
    const QStringList layouts = KvKeyboardLayouts();
    const int group = KvKeyboardGroup();
    if (group >= 0 && group < layouts.size())
        return layouts.at(group) == QLatin1String("us") ? laEng : laRus;
    return static_cast<TKvLanguage>(gLanguage.load());
}

QString KvKeyboardLayoutName()
{
    const QStringList layouts = KvKeyboardLayouts();
    const int group = KvKeyboardGroup();
    if (group >= 0 && group < layouts.size())
        return layouts.at(group) == QLatin1String("us") ? QStringLiteral("EN") : layouts.at(group).toUpper();
    return KvGetLanguage() == laRus ? QStringLiteral("RU") : QStringLiteral("EN");
}

QString KvStrToLatin(const QString& AString)
{
    // The Latin character on the key of each upper-case Russian letter.
    static const QString from = QStringLiteral("ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ.");
    static const QString to = QStringLiteral("QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,//");
    QString r = AString;
    for (QChar& c : r) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return r;
}

namespace {

// One direction of the transliteration: a letter (either case) and what it becomes; the first
// pair of the table that names a letter wins.
QHash<QChar, QString> TransLiterationMap(TKvTranslitereationType AType)
{
    struct Pair {
        const char16_t* cyr;
        const char* lat;
    };
    static const Pair pairs[] = {
        {u"а", "a"}, {u"б", "b"}, {u"в", "v"}, {u"г", "g"}, {u"д", "d"}, {u"е", "e"}, {u"ё", "jo"},
        {u"ж", "zh"}, {u"з", "z"}, {u"и", "i"}, {u"й", "j"}, {u"к", "k"}, {u"л", "l"}, {u"м", "m"},
        {u"н", "n"}, {u"о", "o"}, {u"п", "p"}, {u"р", "r"}, {u"с", "s"}, {u"т", "t"}, {u"у", "u"},
        {u"ф", "f"}, {u"х", "h"}, {u"ц", "c"}, {u"ч", "ch"}, {u"ш", "sh"}, {u"щ", "shh"}, {u"ь", "\""},
        {u"ы", "y"}, {u"ъ", "'"}, {u"э", "eh"}, {u"ю", "yu"}, {u"я", "ya"}};
    QHash<QChar, QString> map;
    for (const Pair& p : pairs) {
        const QString cyr = QString::fromUtf16(p.cyr);
        const QString lat = QString::fromLatin1(p.lat);
        const QString src = AType == tltLatinic ? cyr : lat;
        const QString dst = AType == tltLatinic ? lat : cyr;
        // Only a single letter can match one character of the text.
        if (src.size() != 1)
            continue;
        if (!map.contains(src.at(0)))
            map.insert(src.at(0), dst);
        const QString upper = src.toUpper();
        if (upper.size() == 1 && !map.contains(upper.at(0)))
            map.insert(upper.at(0), dst.toUpper());
    }
    return map;
}

} // namespace

QString KvTransLiterate(const QString& AString, TKvTranslitereationType AType)
{
    static const QHash<QChar, QString> toLatin = TransLiterationMap(tltLatinic);
    static const QHash<QChar, QString> toCyrillic = TransLiterationMap(tltCyrillic);
    const QHash<QChar, QString>& map = AType == tltLatinic ? toLatin : toCyrillic;
    QString r;
    r.reserve(AString.size() * 2);
    for (const QChar c : AString) {
        const auto it = map.constFind(c);
        if (it == map.constEnd())
            r += c;
        else
            r += it.value();
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Files, folders and the machine

void KvAddSlash(QString& AString)
{
    AString = KvTrim(AString);
    if (AString.isEmpty() || !IsSeparatorChar(AString.back()))
        AString += (AString.contains(QLatin1Char('/')) && !AString.contains(QLatin1Char('\\'))) ? QLatin1Char('/')
                                                                                               : QLatin1Char('\\');
}

QString KvAddPathSlash(const QString& APath)
{
    if (!APath.isEmpty() && IsSeparatorChar(APath.back()))
        return APath;
    // A Linux path gets its own separator; a stored path keeps the "\" form.
    const bool linux = APath.contains(QLatin1Char('/')) && !APath.contains(QLatin1Char('\\'));
    return APath + (linux ? QLatin1Char('/') : QLatin1Char('\\'));
}

QString KvAddHttpSlash(const QString& AAddress)
{
    return AAddress.endsWith(QLatin1Char('/')) ? AAddress : AAddress + QLatin1Char('/');
}

QString KvReplacePath(const QString& AFileName, const QString& APath)
{
    return APath + AFileName.mid(LastSeparator(AFileName) + 1);
}

QString KvExtractHostByPath(const QString& APath)
{
    if (APath.size() < 3 || !IsSeparatorChar(APath.at(0)) || !IsSeparatorChar(APath.at(1)))
        return QString();
    const QString rest = APath.mid(2);
    qsizetype e = 0;
    while (e < rest.size() && !IsSeparatorChar(rest.at(e)))
        ++e;
    return rest.left(e);
}

QString KvExtractFileParam(const QString& AFileString, TKvFilePart APprt)
{
    if (APprt == fpWhole)
        return AFileString;
    QString file, params;
    const QString s = AFileString;
    if (!s.isEmpty() && (s.front() == QLatin1Char('\'') || s.front() == QLatin1Char('"'))) {
        const qsizetype close = s.indexOf(s.front(), 1);
        if (close < 0) {
            file = KvTrim(s.mid(1));
        } else {
            file = KvTrim(s.mid(1, close - 1));
            params = s.mid(close + 1);
        }
    } else {
        const qsizetype sp = s.indexOf(QLatin1Char(' '));
        if (sp < 0) {
            file = KvTrim(s);
        } else {
            file = KvTrim(s.left(sp));
            params = s.mid(sp + 1);
        }
    }
    return APprt == fpFile ? file : params;
}

namespace {
QStringList MatchEntries(const QString& APath, QDir::Filters filters)
{
    const qsizetype sep = LastSeparator(APath);
    const QString folder = sep < 0 ? QStringLiteral(".") : APath.left(sep + 1);
    QString mask = APath.mid(sep + 1);
    if (mask.isEmpty())
        mask = QStringLiteral("*");
    if (mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    QDir dir(KvResolvePath(folder));
    return dir.entryList(QStringList(mask), filters | QDir::NoDotAndDotDot,
                         QDir::Name | QDir::IgnoreCase);
}
} // namespace

bool KvFindFiles(const QString& APath, QStringList& AList)
{
    const QStringList found = MatchEntries(APath, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System);
    AList.append(found);
    return !found.isEmpty();
}

int KvFileCount(const QString& APath, int AFileAttr)
{
    QDir::Filters f = QDir::Files;
    if (AFileAttr & 0x10)
        f |= QDir::Dirs;
    if (AFileAttr & 0x02)
        f |= QDir::Hidden;
    if (AFileAttr & 0x04)
        f |= QDir::System;
    return static_cast<int>(MatchEntries(APath, f).size());
}

bool KvDeleteFiles(const QString& ADirectoryName, const QString& AMask, QStringList* AFailed)
{
    const QString path = ADirectoryName + AMask;
    const qsizetype sep = LastSeparator(path);
    const QString folder = KvAddPathSlash(KvResolvePath(sep < 0 ? QStringLiteral("./") : path.left(sep + 1)));
    bool ok = true;
    for (const QString& name : MatchEntries(path, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString full = folder + name;
        if (!QFile::remove(full)) {
            ok = false;
            if (AFailed)
                AFailed->append(full);
            Dialogs().ShowMessage(QStringLiteral("Не могу удалить файл ") + full);
        }
    }
    return ok;
}

QString KvGetTempDir()
{
    return SpecialFolder(sfTemp);
}

QString KvGetTempPath()
{
    return KvGetTempDir();
}

QString KvGetApplicationData()
{
    return SpecialFolder(sfUserAppData);
}

QString KvGetCommonApplicationData()
{
    return SpecialFolder(sfCommonAppData);
}

QString KvGetWindowsPath(int CSIDL)
{
    QString path;
    switch (CSIDL & 0xFF) {
    case 0x1A: // CSIDL_APPDATA
    case 0x1C: // CSIDL_LOCAL_APPDATA
        path = SpecialFolder(sfUserAppData);
        break;
    case 0x23: // CSIDL_COMMON_APPDATA
        path = SpecialFolder(sfCommonAppData);
        break;
    case 0x05: // CSIDL_PERSONAL
        path = SpecialFolder(sfDocuments);
        break;
    default:
        return QString();
    }
    // The user's own data folder and documents folder, when the program makes them, are the
    // user's alone.
    const bool own = (CSIDL & 0xFF) == 0x1A || (CSIDL & 0xFF) == 0x1C || (CSIDL & 0xFF) == 0x05
                     || ((CSIDL & 0xFF) == 0x23 && path == SpecialFolder(sfUserAppData));
    if (!(own ? KvMakeUserFolder(path) : QDir().mkpath(path)))
        return QString();
    return path;
}

QString KvDocumentsFolder()
{
    return KvGetWindowsPath(0x05); // CSIDL_PERSONAL
}

qint64 KvAPIFreeSpace(const QString& AResource)
{
    try {
        return FreeDiskSpace(KvResolvePath(AResource));
    } catch (const std::exception&) {
        return -1;
    }
}

QString KvComputerName()
{
    const QString name = HostName();
    return name.isEmpty() ? QStringLiteral("Не определен") : name;
}

QString KvGetComputerNetName()
{
    return KvComputerName();
}

bool KvBDEExists()
{
    // The alias registry answers when its file (or its absence) can be read.
    try {
        Session().GetAliasNames();
        return true;
    } catch (...) {
        return false;
    }
}

bool KvChangeAliasParam(const QString& AAlias, const QString& AParamName, const QString& AValue)
{
    TSession& session = Session();
    QStringList params = session.GetAliasParams(AAlias);
    // A key of the alias file is found whatever its letter case, as the file's reader finds it.
    const QString prefix = AParamName + QLatin1Char('=');
    bool changed = false;
    for (QString& line : params)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + AValue;
            changed = true;
        }
    if (changed)
        session.ModifyAlias(AAlias, params);
    return changed;
}

void KvLoadPixFromFile(const QString& AFileName, QImage& ABitmap)
{
    const QString upper = KvUpperCase(AFileName);
    const QString path = KvResolvePath(AFileName);
    if (upper.contains(QLatin1String(".JPG")))
        ABitmap.load(path, "JPEG");
    else if (upper.contains(QLatin1String(".BMP")))
        ABitmap.load(path, "BMP");
}

QString KvShownPath(const QString& APath)
{
    if (APath.isEmpty())
        return APath;
    try {
        return KvResolvePath(APath);
    } catch (const std::exception&) {
        return APath;
    }
}

void KvSavePixToFile(const QString& AFileName, const QImage& ABitmap, int ACompression)
{
    const QString path = KvResolvePath(AFileName);
    if (AFileName.contains(QLatin1String(".bmp")))
        KvSaveImageFile(path, ABitmap, "BMP");
    else if (AFileName.contains(QLatin1String(".jpg")))
        KvSaveImageFile(path, ABitmap, "JPEG", ACompression);
}

void KvSaveImageFile(const QString& AFileName, const QImage& AImage, const char* AFormat, int AQuality)
{
    // Written whole beside the file and renamed over it: a failure leaves the old file (or none).
    // A file the user made read-only is not replaced.
    if (KvIsReadOnlyFile(AFileName))
        throw EKvException(QStringLiteral("Не удалось записать файл '%1': файл только для чтения").arg(AFileName));
    KvRemoveStaleScratch(AFileName);
    QTemporaryFile scratch(KvScratchTemplate(AFileName, QStringLiteral(".") + QString::fromLatin1(AFormat).toLower()));
    scratch.setAutoRemove(true);
    QString reason;
    if (!scratch.open())
        reason = KvWriteErrorCause(AFileName, scratch.errorString());
    else if (!AImage.save(&scratch, AFormat, AQuality) || !scratch.flush())
        reason = scratch.error() != QFileDevice::NoError ? KvSystemErrorText(scratch.errorString())
                                                         : QStringLiteral("рисунок не записан");
    if (reason.isEmpty()) {
        scratch.close();
        if (KvReplaceFile(scratch.fileName(), AFileName, &reason)) {
            scratch.setAutoRemove(false);
            return;
        }
        reason = KvSystemErrorText(reason);
    }
    throw EKvException(QStringLiteral("Не удалось записать файл '%1': %2").arg(AFileName, reason));
}

bool KvSetClipboardText(const QString& AText)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(AText);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool CompareParts(const QVariant& APartOne, const QVariant& APartTwo, TSign ASign)
{
    const bool null1 = !APartOne.isValid() || APartOne.isNull();
    const bool null2 = !APartTwo.isValid() || APartTwo.isNull();
    if (ASign == snInside || ASign == snInsideLeft || ASign == snInsideRight) {
        if (null1 || null2)
            return false;
        const QString one = APartOne.toString(), two = APartTwo.toString();
        const qsizetype p = two.isEmpty() ? -1 : one.indexOf(two);
        if (p < 0)
            return false;
        if (ASign == snInside)
            return true;
        if (ASign == snInsideLeft)
            return p == 0;
        // Ends with: the text's end, also when the value occurs earlier too ("abab" ends with "ab").
        return one.endsWith(two);
    }
    if (null1 || null2) {
        if (ASign == snEqual)
            return null1 && null2;
        if (ASign == snNotEqual)
            return null1 != null2;
        return false;
    }
    int cmp = 0;
    if (IsDate(APartOne)) {
        double a = 0, b = 0;
        if (!ToDateNumber(APartOne, a) || !ToDateNumber(APartTwo, b))
            return false;
        cmp = a < b ? -1 : (a > b ? 1 : 0);
    } else if (IsNumeric(APartOne) || IsNumeric(APartTwo)) {
        double a = 0, b = 0;
        if (!ToNumber(APartOne, a) || !ToNumber(APartTwo, b))
            return false;
        cmp = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        cmp = QString::compare(APartOne.toString(), APartTwo.toString(), Qt::CaseSensitive);
        cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    }
    switch (ASign) {
    case snEqual: return cmp == 0;
    case snGreater: return cmp > 0;
    case snLess: return cmp < 0;
    case snNotEqual: return cmp != 0;
    case snGreaterEqual: return cmp >= 0;
    case snLessEqual: return cmp <= 0;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// SQL text

namespace {
const QString kLikeBegin = QStringLiteral("/* INSERT LIKE BEGIN */");
const QString kLikeEnd = QStringLiteral("/* INSERT LIKE END */");

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

QString MakeSQLOrder(const QString& ASQLText, const QString& AFieldName)
{
    const qsizetype p = ASQLText.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    QString r = p < 0 ? ASQLText : ASQLText.left(p);
    if (!AFieldName.trimmed().isEmpty())
        r += QStringLiteral(" ORDER BY ") + AFieldName;
    return r;
}

QString MakeSQLOrderByNumber(const QString& ASQLText, int AFieldNumber)
{
    const qsizetype p = ASQLText.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    QString r = p < 0 ? ASQLText : ASQLText.left(p);
    if (AFieldNumber > 0)
        r += QStringLiteral(" ORDER BY ") + QString::number(AFieldNumber + 1);
    return r;
}

QString KvInsertBeforeOrderBy(const QString& ASQL, const QString& AString)
{
    // Clauses written in lower case are found too: appending after them would break the query.
    qsizetype p = ASQL.indexOf(QLatin1String("GROUP BY"), 0, Qt::CaseInsensitive);
    if (p < 0)
        p = ASQL.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return ASQL + AString;
    return ASQL.left(p) + AString + ASQL.mid(p);
}

QString KvReplaceSQLLike(const QString& ASQLText, const QString& ALikeExpr)
{
    QString text = ASQLText;
    if (!text.contains(kLikeBegin) || !text.contains(kLikeEnd))
        text = KvInsertBeforeOrderBy(text, QLatin1Char(' ') + kLikeBegin + QLatin1Char(' ') + kLikeEnd);
    return KvReplaceStringByTags(text, ALikeExpr.isEmpty() ? QString() : QStringLiteral("AND ") + ALikeExpr,
                                 kLikeBegin, kLikeEnd);
}

QString KvFindFieldFromSQL(const QString& AText, const QString& AFieldAlias)
{
    if (AFieldAlias.isEmpty())
        return AFieldAlias;
    // "AS alias," first, then "AS alias" ending the word; keywords and aliases without case.
    qsizetype found = AText.indexOf(QStringLiteral("AS ") + AFieldAlias + QLatin1Char(','), 0, Qt::CaseInsensitive);
    if (found < 0) {
        const QString needle = QStringLiteral("AS ") + AFieldAlias;
        qsizetype from = 0;
        while ((from = AText.indexOf(needle, from, Qt::CaseInsensitive)) >= 0) {
            const qsizetype after = from + needle.size();
            const bool wordEnd = after >= AText.size() || !IsIdentChar(AText.at(after));
            const bool wordStart = from == 0 || !IsIdentChar(AText.at(from - 1));
            if (wordEnd && wordStart) {
                found = from;
                break;
            }
            ++from;
        }
    }
    if (found < 0) {
        // A column taken from a joined table under its own name ("S.NAME") keeps its table
        // alias: the bare name may belong to more than one table of the query.
        const QRegularExpression fromWord(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch from = fromWord.match(AText);
        const QString selectList = from.hasMatch() ? AText.left(from.capturedStart()) : AText;
        const QRegularExpression qualified(
            QStringLiteral("(?:^|[\\s,])([A-Za-z_\\x{0400}-\\x{04FF}][A-Za-z0-9_$\\x{0400}-\\x{04FF}]*\\.%1)\\s*(?:,|$)")
                .arg(QRegularExpression::escape(AFieldAlias)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = qualified.match(selectList);
        return m.hasMatch() ? m.captured(1) : AFieldAlias;
    }
    const QStringList pieces = AText.left(found).split(QLatin1Char(','));
    QString last = KvTrim(pieces.isEmpty() ? QString() : pieces.last());
    if (last.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        last = last.mid(6);
    return last;
}

bool KvIsSQLFieldNotSimple(const QString& AField)
{
    const QString t = KvTrim(AField);
    return !t.contains(QLatin1Char('(')) && !t.contains(QLatin1Char(')')) && !t.contains(QLatin1Char(' '))
           && !t.contains(QLatin1Char(','));
}

QString KvReplaceQuotationMark(const QString& AString)
{
    QString r = AString;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Field types and calls by name

TFieldType StrToFieldType(const QString& AStr)
{
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
        "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
        "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
        "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd"};
    for (int i = 0; i <= static_cast<int>(ftFMTBcd); ++i)
        if (AStr == QLatin1String(names[i]))
            return static_cast<TFieldType>(i);
    return ftUnknown;
}

void KvRunNotifyEvent(QObject* AObject, const QString& AMethodName, QObject* Sender)
{
    if (!AObject)
        return;
    const QString className = QString::fromLatin1(AObject->metaObject()->className());
    const auto call = TPublished<void(QObject*)>::Find(AObject, AMethodName);
    if (!call)
        throw EKvException(QStringLiteral("Метод не найден.") + QLatin1Char('\r')
                           + QStringLiteral("Название метода: %1.%2").arg(className, AMethodName) + QLatin1Char('\r')
                           + QStringLiteral("Возможно, метод определен неверно."));
    try {
        call(Sender);
    } catch (const EAbort&) {
        throw; // a silent stop stays silent
    } catch (const Exception& e) {
        throw EKvException(QStringLiteral("Ошибка при запуске метода.") + QLatin1Char('\r')
                           + QStringLiteral("Название метода: %1.%2").arg(className, AMethodName) + QLatin1Char('\r')
                           + e.Message());
    }
}

namespace {

// The value's text inside a string constant of a script.
QString ScriptConstantBody(const QString& AValue)
{
    static const QStringList tokens{QStringLiteral("<QUOTE_0027>"), QStringLiteral("<TAB_0015>"),
                                    QStringLiteral("<RETURN_0013>")};
    QString body;
    for (int i = 0; i < AValue.size(); ++i) {
        const QChar c = AValue.at(i);
        if (c == QLatin1Char('\''))
            body += KvScriptValueQuote;
        else if (c == KvScriptValueQuote || c == KvScriptValueLess)
            body += QLatin1Char('?');
        else if (c == QLatin1Char('<')
                 && std::any_of(tokens.begin(), tokens.end(),
                                [&](const QString& t) { return QStringView(AValue).mid(i).startsWith(t); }))
            body += KvScriptValueLess;
        else if (c == QLatin1Char('\r'))
            body += QStringLiteral("' + Chr(13) + '");
        else if (c == QLatin1Char('\n'))
            body += QStringLiteral("' + Chr(10) + '");
        else
            body += c;
    }
    return body;
}

// The value outside any string constant: a number, a truth word or a string constant.
QString ScriptValueOutside(const QString& AValue)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d+)(?:[.,](\\d+))?$"));
    const QString t = AValue.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (m.hasMatch()) {
        QString n = m.captured(2);
        if (!m.captured(3).isEmpty())
            n += QLatin1Char('.') + m.captured(3);
        return m.captured(1) == QLatin1String("-") ? QStringLiteral("(-") + n + QLatin1Char(')') : n;
    }
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TRUE");
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("FALSE");
    return QLatin1Char('\'') + ScriptConstantBody(AValue) + QLatin1Char('\'');
}

} // namespace

QString KvReplaceScriptValue(const QString& AText, const QString& AMacro, const QString& AValue)
{
    if (AMacro.isEmpty())
        return AText;
    QString r;
    int pos = 0;
    for (;;) {
        const int k = AText.indexOf(AMacro, pos, Qt::CaseInsensitive);
        if (k < 0)
            break;
        // Inside a string constant when an odd number of apostrophes stands before it on its line.
        const int lineStart = k == 0 ? 0 : AText.lastIndexOf(QLatin1Char('\n'), k - 1) + 1;
        int quotes = 0;
        for (int i = lineStart; i < k; ++i)
            if (AText[i] == QLatin1Char('\''))
                ++quotes;
        r += AText.mid(pos, k - pos);
        r += quotes % 2 == 1 ? ScriptConstantBody(AValue) : ScriptValueOutside(AValue);
        pos = k + int(AMacro.size());
    }
    r += AText.mid(pos);
    return r;
}

QString KvScriptPlainText(const QString& AText)
{
    QString text = AText;
    text.replace(KvScriptValueQuote, QLatin1Char('\''));
    text.replace(KvScriptValueLess, QLatin1Char('<'));
    return text;
}

QString KvScriptSqlText(const QString& ADecodedSql)
{
    QString text = ADecodedSql;
    text.replace(KvScriptValueQuote, QStringLiteral("''"));
    text.replace(KvScriptValueLess, QLatin1Char('<'));
    return text;
}
