#include "plugins/Vantrel/KvPHPLocateFormats.h"

#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/text/StringList.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString Quoted(QChar c) { return c.isNull() ? QString() : QStringLiteral("\"") + c + QStringLiteral("\""); }

// The digit groups of a text.
QList<int> Numbers(const QString& AText, bool& ok)
{
    QList<int> out;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto it = digits.globalMatch(AText);
    ok = true;
    while (it.hasNext())
        out << it.next().captured().toInt();
    // Nothing but digits, separators and blanks.
    static const QRegularExpression letters(QStringLiteral("[A-Za-z\\x{0400}-\\x{04FF}]"));
    const QString rest = QString(AText).remove(QRegularExpression(QStringLiteral("(?i)am|pm")));
    if (letters.match(rest).hasMatch())
        ok = false;
    return out;
}

EConvertError BadDate(const QString& AText) { return EConvertError(QStringLiteral("'%1' — неверная дата").arg(AText)); }
EConvertError BadTime(const QString& AText) { return EConvertError(QStringLiteral("'%1' — неверное время").arg(AText)); }

} // namespace

QString TFormats::Joined(const QStringList& ANames)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    for (const QString& n : ANames)
        if (!n.isEmpty())
            list.Add(n);
    return list.DelimitedText();
}

bool TFormats::SetNames(QStringList& ANames, const QString& AText, int ACount, const QString& AError)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetDelimitedText(AText);
    if (list.Count() != ACount) {
        Dialogs().MessageBox(QString(), AError, mbOK, mtError);
        return false;
    }
    ANames = list.ToStringList();
    return true;
}

void TFormats::SetPShortMonthNames(const QString& AText)
{
    SetNames(FShortMonthNames, AText, 12,
             QStringLiteral("Данное свойство должно содержать краткие названия месяцев,\rразделенных точкой с запятой.\r"
                            "Например: янв;фев;мар;апр;...;дек (всего - 12)"));
}

void TFormats::SetPLongMonthNames(const QString& AText)
{
    SetNames(FLongMonthNames, AText, 12,
             QStringLiteral("Данное свойство должно содержать полные названия месяцев,\rразделенных точкой с запятой.\r"
                            "Например: январь;февраль;март;апрель;...;декабрь (всего - 12)"));
}

void TFormats::SetPShortDayNames(const QString& AText)
{
    SetNames(FShortDayNames, AText, 7,
             QStringLiteral("Данное свойство должно содержать краткие названия дней недели,\r"
                            "разделенных точкой с запятой.\rНапример: вс;вт;...;сб (всего - 7)"));
}

void TFormats::SetPLongDayNames(const QString& AText)
{
    SetNames(FLongDayNames, AText, 7,
             QStringLiteral("Данное свойство должно содержать полные названия дней недели,\r"
                            "разделенных точкой с запятой.\rНапример: воскресенье;вторник;...;суббота (всего - 7)"));
}

TFormatSettings TFormats::Settings() const
{
    TFormatSettings s = FormatSettings();
    if (!PDecimalSeparator.isNull())
        s.DecimalSeparator = PDecimalSeparator;
    s.ThousandSeparator = PThousandSeparator;
    if (!PDateSeparator.isNull())
        s.DateSeparator = PDateSeparator;
    if (!PTimeSeparator.isNull())
        s.TimeSeparator = PTimeSeparator;
    s.ShortDateFormat = PShortDateFormat;
    s.LongDateFormat = PLongDateFormat;
    s.ShortTimeFormat = PShortTimeFormat;
    s.LongTimeFormat = PLongTimeFormat;
    s.TimeAMString = PTimeAMString;
    s.TimePMString = PTimePMString;
    s.CurrencyString = PCurrencyString;
    s.TwoDigitYearCenturyWindow = PTwoDigitYearCenturyWindow;
    // A list of names takes the set's only when all of them are there.
    auto full = [](const QStringList& ANames) {
        return std::none_of(ANames.begin(), ANames.end(), [](const QString& n) { return n.isEmpty(); });
    };
    if (full(FShortMonthNames))
        s.ShortMonthNames = FShortMonthNames;
    if (full(FLongMonthNames))
        s.LongMonthNames = s.GenitiveMonthNames = FLongMonthNames;
    if (full(FShortDayNames))
        s.ShortDayNames = FShortDayNames;
    if (full(FLongDayNames))
        s.LongDayNames = FLongDayNames;
    return s;
}

QString TFormats::Format(const QString& AFormat, TDateTime AValue) const
{
    // The separators of this set go in as quoted literals in place of "/" and ":".
    QString format;
    bool inQuote = false;
    QChar quote;
    for (const QChar c : AFormat) {
        if (inQuote) {
            format += c;
            if (c == quote)
                inQuote = false;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            inQuote = true;
            quote = c;
            format += c;
        } else if (c == QLatin1Char('/')) {
            format += Quoted(PDateSeparator);
        } else if (c == QLatin1Char(':')) {
            format += Quoted(PTimeSeparator);
        } else {
            format += c;
        }
    }
    return FormatDateTime(format, AValue, Settings());
}

QString TFormats::FormatDate(TDateTime AValue) const { return Format(PShortDateFormat, AValue); }

QString TFormats::FormatTime(TDateTime AValue) const
{
    return Format(PLongTimeFormat.isEmpty() ? PShortTimeFormat : PLongTimeFormat, AValue);
}

TDateTime TFormats::ParseDate(const QString& AText) const
{
    bool ok = false;
    const QList<int> n = Numbers(AText, ok);
    if (!ok || n.size() != 3)
        throw BadDate(AText);
    // The order of year, month and day as the short date format gives it.
    const QString f = PShortDateFormat.toLower();
    QList<QPair<int, QChar>> order{{int(f.indexOf(QLatin1Char('y'))), QLatin1Char('y')},
                                   {int(f.indexOf(QLatin1Char('m'))), QLatin1Char('m')},
                                   {int(f.indexOf(QLatin1Char('d'))), QLatin1Char('d')}};
    for (const auto& o : order)
        if (o.first < 0)
            throw BadDate(AText);
    std::sort(order.begin(), order.end());
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar part = order[i].second;
        (part == QLatin1Char('y') ? y : part == QLatin1Char('m') ? m : d) = n[i];
    }
    if (y < 100)
        y += (y < PTwoDigitYearCenturyWindow) ? 2000 : 1900;
    TDateTime result = 0;
    if (!TryEncodeDate(y, m, d, result))
        throw BadDate(AText);
    return result;
}

TDateTime TFormats::ParseTime(const QString& AText) const
{
    bool ok = false;
    const QList<int> n = Numbers(AText, ok);
    if (!ok || n.size() < 2 || n.size() > 4 || n[0] > 23 || n[1] > 59 || (n.size() > 2 && n[2] > 59))
        throw BadTime(AText);
    int hour = n[0];
    const QString upper = AText.toUpper();
    if (upper.contains(PTimePMString.toUpper()) && !PTimePMString.isEmpty() && hour < 12)
        hour += 12;
    return EncodeTime(hour, n[1], n.size() > 2 ? n[2] : 0, n.size() > 3 ? n[3] : 0);
}

TDateTime TFormats::ParseDateTime(const QString& AText) const
{
    const QString text = AText.trimmed();
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return ParseDate(text);
    const TDateTime date = ParseDate(text.left(blank));
    const TDateTime time = ParseTime(text.mid(blank + 1).trimmed());
    return date + time;
}

double TFormats::ParseFloat(const QString& AText) const
{
    QString text = AText.trimmed();
    if (!PThousandSeparator.isNull())
        text.remove(PThousandSeparator);
    if (!PDecimalSeparator.isNull() && PDecimalSeparator != QLatin1Char('.'))
        text.replace(PDecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' — неверное число").arg(AText));
    return v;
}

qint64 TFormats::ParseInteger(const QString& AText) const { return StrToInt64(AText.trimmed()); }
