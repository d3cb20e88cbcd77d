#pragma once
// The fixed Russian format profile and the Delphi-style conversions of numbers and dates.
// Independent of the machine's locale: decimal ",", thousands U+00A0, dates "dd.MM.yyyy".
#include <QChar>
#include <QString>
#include <QStringList>

using TDateTime = double; // days since 1899-12-30; the fraction is the time of day

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString LongDateFormat = QStringLiteral("d MMMM yyyy 'г.'");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QString CurrencyString = QStringLiteral("р.");
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    QStringList GenitiveMonthNames; // "mmmm" after a day: "13 декабря"
    QStringList ShortDayNames; // Sunday first, as in Delphi
    QStringList LongDayNames;
    int TwoDigitYearCenturyWindow = 50; // 00-49 -> 20xx, 50-99 -> 19xx
    QString TimeAMString = QStringLiteral("AM"); // "ampm" before noon
    QString TimePMString = QStringLiteral("PM"); // "ampm" from noon
};

// The one profile of the process.
const TFormatSettings& FormatSettings();

// Numbers.
QString FloatToStr(double value);                 // 15 significant digits, "1,5E-6" below 1E-5 or from 1E15
QString FloatToStrF(double value, int precision); // general format with the given precision
double StrToFloat(const QString& text);           // takes "," or "."; EConvertError on bad text
bool TryStrToFloat(const QString& text, double& value);
double StrToFloatDef(const QString& text, double def);
QString FormatFloat(const QString& format, double value); // Delphi format masks, half away from zero
QString IntToStr(qint64 value);
qint64 StrToInt64(const QString& text);           // EConvertError on bad text
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int def);
bool TryStrToInt(const QString& text, int& value);
double RoundTo(double value, int digits);         // rounds to 10^digits, half away from zero
qint64 Round(double value);                       // banker's rounding, as Delphi's Round

// Dates. TDateTime values are naive: no time zone anywhere.
TDateTime EncodeDate(int year, int month, int day);  // EConvertError on an invalid date
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime value);                      // Sunday = 1
TDateTime IncMonth(TDateTime value, int months = 1);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
class QDateTime;
class QDate;
QDateTime DateTimeToQDateTime(TDateTime value);      // built in Qt::UTC
TDateTime QDateTimeToDateTime(const QDateTime& value);
TDateTime QDateToDateTime(const QDate& value);

QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);              // a midnight time is left out
TDateTime StrToDate(const QString& text);            // d.M.yy[yy] and ISO; EConvertError "'%1' — неверная дата"
TDateTime StrToTime(const QString& text);
TDateTime StrToDateTime(const QString& text);
bool TryStrToDate(const QString& text, TDateTime& value);
bool TryStrToDateTime(const QString& text, TDateTime& value);
QString FormatDateTime(const QString& format, TDateTime value); // Delphi format letters
// The same under a format set of the caller's: its separators, formats, names and AM/PM strings.
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);

// The clock every date and tick read goes through; tests install a manual one.
class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() const = 0;
    virtual quint64 TickCount() const = 0; // milliseconds
};
TClock& Clock();
void SetClock(TClock* clock); // nullptr restores the system clock; the caller keeps ownership
TDateTime Now();
TDateTime Date();
TDateTime Time();
quint64 GetTickCount();
