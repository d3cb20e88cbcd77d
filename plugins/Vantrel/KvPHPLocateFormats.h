#pragma once
// TFormats: the number, date and time formats with which the exchange engine writes values into
// packets and reads values from answers, whatever the workstation's own formats are. Format
// strings use the Delphi letters ("yyyy", "yy", "mm" month or minutes after "hh", "dd", "hh",
// "nn", "ss"); "/" stands for the date separator and ":" for the time separator.
#include "framework/text/FormatSettings.h"

#include <QChar>
#include <QString>
#include <QStringList>

class TFormats {
public:
    QString PCurrencyString = QStringLiteral("руб.");
    int PCurrencyFormat = 0;
    int PNegCurrFormat = 1;
    QChar PThousandSeparator;
    QChar PDecimalSeparator = QLatin1Char('.');
    int PCurrencyDecimals = 2;
    QChar PDateSeparator = QLatin1Char('-');
    QString PShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString PLongDateFormat;
    QChar PTimeSeparator = QLatin1Char('.');
    QString PTimeAMString = QStringLiteral("AM");
    QString PTimePMString = QStringLiteral("PM");
    QString PShortTimeFormat = QStringLiteral("hh.mm.ss");
    QString PLongTimeFormat;
    int PTwoDigitYearCenturyWindow = 50;
    QChar PListSeparator;

    // The names joined by ";" (empty names left out); writing takes exactly 12 (months) or 7
    // (days) items, anything else shows an error box and changes nothing.
    QString PShortMonthNames() const { return Joined(FShortMonthNames); }
    QString PLongMonthNames() const { return Joined(FLongMonthNames); }
    QString PShortDayNames() const { return Joined(FShortDayNames); }
    QString PLongDayNames() const { return Joined(FLongDayNames); }
    void SetPShortMonthNames(const QString& AText);
    void SetPLongMonthNames(const QString& AText);
    void SetPShortDayNames(const QString& AText);
    void SetPLongDayNames(const QString& AText);

    // The framework's format set with this set's values in place: separators, date and time
    // formats, AM/PM strings, currency string, the two-digit-year window, and the month and day
    // names when this set holds all of them (else the framework's own).
    TFormatSettings Settings() const;

    // Values written in this set's formats: dates in the short date format, times in the long
    // time format (the short one when that is empty).
    QString FormatDate(TDateTime AValue) const;
    QString FormatTime(TDateTime AValue) const;
    QString Format(const QString& AFormat, TDateTime AValue) const;
    // Values read in this set's formats; EConvertError on text that does not fit.
    TDateTime ParseDate(const QString& AText) const;
    TDateTime ParseTime(const QString& AText) const;
    TDateTime ParseDateTime(const QString& AText) const;
    double ParseFloat(const QString& AText) const;
    qint64 ParseInteger(const QString& AText) const;

private:
    static QString Joined(const QStringList& ANames);
    static bool SetNames(QStringList& ANames, const QString& AText, int ACount, const QString& AError);

    QStringList FShortMonthNames = QStringList(12, QString());
    QStringList FLongMonthNames = QStringList(12, QString());
    QStringList FShortDayNames = QStringList(7, QString());
    QStringList FLongDayNames = QStringList(7, QString());
};
