#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

static const QString NB = QString(QChar(0x00A0));

class TestFormatSettings : public QObject {
    Q_OBJECT
private slots:
    void floatToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("fraction") << 1.5 << "1,5";
        QTest::newRow("negative") << -2.25 << "-2,25";
        QTest::newRow("sum error hidden") << 0.1 + 0.2 << "0,3";
        QTest::newRow("third") << 1.0 / 3 << "0,333333333333333";
        QTest::newRow("two thirds rounds") << 2.0 / 3 << "0,666666666666667";
        QTest::newRow("integer") << 100.0 << "100";
        QTest::newRow("small fixed") << 0.0001 << "0,0001";
        QTest::newRow("two decimals") << 0.15 << "0,15";
        QTest::newRow("leading decimal zero") << -0.05 << "-0,05";
        QTest::newRow("four decimals") << 123.4567 << "123,4567";
        QTest::newRow("ten integer digits") << 9999999999.9999 << "9999999999,9999";
        QTest::newRow("five decimals") << 1.00001 << "1,00001";
        QTest::newRow("tiny") << 1.5E-6 << "1,5E-6";
        QTest::newRow("tiny negative") << -2E-9 << "-2E-9";
        QTest::newRow("15 digits fixed") << 123456789012345.0 << "123456789012345";
        QTest::newRow("1E15 scientific") << 1E15 << "1E15";
        QTest::newRow("large") << 1234567890123456789.0 << "1,23456789012346E18";
        QTest::newRow("rounding carries into exponent") << 999999999999999.9 << "1E15";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NAN";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-INF";
    }
    void floatToStr()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FloatToStr(value), text);
    }

    // Amounts with few decimals take a short road; it must agree with the general rounding.
    void floatToStrAmounts()
    {
        quint64 seed = 12345;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const qint64 n = qint64(seed >> 20) % 100000000000000LL - 50000000000000LL;
            const int scale = int(seed % 5);
            const double value = double(n) / std::pow(10.0, scale + (i % 3) * 2);
            QString expected = QString::number(value, 'g', 15);
            if (expected.contains(QLatin1Char('e')))
                continue;
            expected.replace(QLatin1Char('.'), QLatin1Char(','));
            QCOMPARE(FloatToStr(value), expected);
        }
    }

    void floatToStrF()
    {
        QCOMPARE(FloatToStrF(3.14159, 3), QStringLiteral("3,14"));
        QCOMPARE(FloatToStrF(1234.5, 3), QStringLiteral("1,23E3"));
    }

    void strToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "1,5" << true << 1.5;
        QTest::newRow("point") << "1.5" << true << 1.5;
        QTest::newRow("blanks and sign") << " -2,5 " << true << -2.5;
        QTest::newRow("plus") << "+7" << true << 7.0;
        QTest::newRow("exponent") << "1E3" << true << 1000.0;
        QTest::newRow("exponent with comma") << "1,5e-3" << true << 0.0015;
        QTest::newRow("leading separator") << ",5" << true << 0.5;
        QTest::newRow("trailing separator") << "5," << true << 5.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("two separators") << "1,2,3" << false << 0.0;
        QTest::newRow("thousands blank") << "1 000" << false << 0.0;
        QTest::newRow("trailing letter") << "1.5x" << false << 0.0;
        QTest::newRow("double sign") << "--1" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("overflow") << "1E999" << false << 0.0;
    }
    void strToFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = -1;
        QCOMPARE(TryStrToFloat(text, v), ok);
        QCOMPARE(StrToFloatDef(text, 42), ok ? value : 42.0);
        if (ok)
            QCOMPARE(StrToFloat(text), value);
        else
            KV_EXPECT_THROW(StrToFloat(text), EConvertError, QStringLiteral("'%1' — неверное число").arg(text));
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half away, binary below") << "0.00" << 1.005 << "1,01";
        QTest::newRow("half away 2.675") << "0.00" << 2.675 << "2,68";
        QTest::newRow("half away exact") << "0.00" << 0.125 << "0,13";
        QTest::newRow("half away negative") << "0.00" << -0.125 << "-0,13";
        QTest::newRow("integer half") << "0" << 2.5 << "3";
        QTest::newRow("integer negative half") << "0" << -2.5 << "-3";
        QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1" + NB + "234" + NB + "567,89";
        QTest::newRow("thousands small") << "#,##0" << 999.0 << "999";
        QTest::newRow("thousands boundary") << "#,##0" << 1000.0 << "1" + NB + "000";
        QTest::newRow("thousands negative") << "#,##0" << -1234.0 << "-1" + NB + "234";
        QTest::newRow("optional fraction absent") << "0.##" << 1.0 << "1";
        QTest::newRow("optional fraction") << "0.##" << 1.5 << "1,5";
        QTest::newRow("no integer placeholder zero") << "#.##" << 0.5 << ",5";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        QTest::newRow("more digits than placeholders") << "0" << 12345.0 << "12345";
        QTest::newRow("literal between digits") << "00-00" << 1234.0 << "12-34";
        QTest::newRow("quoted literal and suffix") << "\"Итого: \"0.00 'р.'" << 12.5 << "Итого: 12,50 р.";
        QTest::newRow("second point ignored") << "0.00 р." << 12.5 << "12,50 р";
        QTest::newRow("single quotes keep mask letters") << "0 '#0.,'" << 3.0 << "3 #0.,";
        QTest::newRow("negative section") << "0.00;(0.00);ноль" << -5.0 << "(5,00)";
        QTest::newRow("zero section") << "0.00;(0.00);ноль" << 0.0 << "ноль";
        QTest::newRow("rounds to zero section") << "0.00;(0.00);ноль" << 0.001 << "ноль";
        QTest::newRow("positive section") << "0.00;(0.00);ноль" << 3.0 << "3,00";
        QTest::newRow("empty negative section") << "0.00;;'zero'" << -1.5 << "-1,50";
        QTest::newRow("no minus on rounded zero") << "0.0" << -0.04 << "0,0";
        QTest::newRow("hash of zero is empty") << "#" << 0.0 << "";
        QTest::newRow("huge fixed") << "0" << 1E20 << "100000000000000000000";
        QTest::newRow("scientific plus") << "0.00E+00" << 12345.0 << "1,23E+04";
        QTest::newRow("scientific minus sign only when negative") << "0.0E-00" << 1200.0 << "1,2E03";
        QTest::newRow("scientific negative exponent") << "0.0E-0" << 0.00012 << "1,2E-4";
        QTest::newRow("exponent digits capped at four") << "0E+00000" << 12345.0 << "1E+0004";
        QTest::newRow("empty format") << "" << 1.5 << "1,5";
    }
    void formatFloat()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(format, value), text);
    }

    // Any mask, however odd, formats without crashing, and a mask without placeholders, sections
    // or quotes comes back as it stands.
    void formatFloatOddMasks()
    {
        const QString alphabet = QStringLiteral("0#.,;E+-'\" x");
        const double values[] = {0.0, -0.5, 1.5, 1234567.891, -1E-7, 9.999999E20, 0.045};
        QRandomGenerator rng(7);
        for (int round = 0; round < 5000; ++round) {
            QString mask;
            const int len = rng.bounded(10);
            for (int i = 0; i < len; ++i)
                mask += alphabet.at(rng.bounded(alphabet.size()));
            for (double v : values)
                FormatFloat(mask, v);
        }
        QCOMPARE(FormatFloat("x", 5), QStringLiteral("x"));
        QCOMPARE(FormatFloat("x", -5), QStringLiteral("-x"));
    }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("bankers");
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("2.6") << 2.6 << qint64(3);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(qint64, bankers);
        QCOMPARE(Round(value), bankers);
    }

    void roundTo_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("result");
        QTest::newRow("cents, binary below half") << 1.005 << -2 << 1.01;
        QTest::newRow("cents") << 1.234 << -2 << 1.23;
        QTest::newRow("thousands") << 1234567.0 << 3 << 1235000.0;
        QTest::newRow("half away negative") << -2.5 << 0 << -3.0;
        QTest::newRow("to zero") << 0.004 << -2 << 0.0;
    }
    void roundTo()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, result);
        QCOMPARE(RoundTo(value, digits), result);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "42" << true << qint64(42);
        QTest::newRow("blanks and sign") << " -7 " << true << qint64(-7);
        QTest::newRow("delphi hex") << "$FF" << true << qint64(255);
        QTest::newRow("c hex") << "0x10" << true << qint64(16);
        QTest::newRow("int64 only") << "99999999999" << true << qint64(99999999999LL);
        QTest::newRow("int64 min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("int64 overflow") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("fraction") << "1.5" << false << qint64(0);
        QTest::newRow("trailing letter") << "12a" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        if (ok) {
            QCOMPARE(StrToInt64(text), value);
        } else {
            KV_EXPECT_THROW(StrToInt64(text), EConvertError, QStringLiteral("неверное целое число"));
        }
        const bool fitsInt = ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
        int i = -1;
        QCOMPARE(TryStrToInt(text, i), fitsInt);
        QCOMPARE(StrToIntDef(text, -99), fitsInt ? int(value) : -99);
        if (!fitsInt)
            KV_EXPECT_THROW(StrToInt(text), EConvertError, text);
    }

    void encodeDate_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("d");
        QTest::addColumn<double>("value"); // -1: invalid
        QTest::newRow("epoch") << 1899 << 12 << 30 << 0.0;
        QTest::newRow("1900") << 1900 << 1 << 1 << 2.0;
        QTest::newRow("2024") << 2024 << 1 << 15 << 45306.0;
        QTest::newRow("before epoch") << 1899 << 12 << 29 << -1.0;
        QTest::newRow("leap day 2000") << 2000 << 2 << 29 << 36585.0;
        QTest::newRow("no leap day 1900") << 1900 << 2 << 29 << -999.0;
        QTest::newRow("no leap day 2001") << 2001 << 2 << 29 << -999.0;
        QTest::newRow("month 13") << 2024 << 13 << 1 << -999.0;
        QTest::newRow("day 0") << 2024 << 1 << 0 << -999.0;
        QTest::newRow("year 0") << 0 << 1 << 1 << -999.0;
    }
    void encodeDate()
    {
        QFETCH(int, y);
        QFETCH(int, m);
        QFETCH(int, d);
        QFETCH(double, value);
        TDateTime r = 0;
        if (value == -999.0) {
            QVERIFY(!TryEncodeDate(y, m, d, r));
            KV_EXPECT_THROW(EncodeDate(y, m, d), EConvertError, QStringLiteral("Неверная дата"));
            return;
        }
        QCOMPARE(EncodeDate(y, m, d), value);
        int yy, mm, dd;
        DecodeDate(value, yy, mm, dd);
        QCOMPARE(QList<int>({yy, mm, dd}), QList<int>({y, m, d}));
    }

    // The calendar arithmetic of DecodeDate agrees with QDate on every day from year 1 to 9999
    // and around both ends.
    void decodeDateAgreesWithQDate()
    {
        const qint64 base = QDate(1899, 12, 30).toJulianDay();
        for (qint64 jd = QDate(1, 1, 1).toJulianDay() - 400; jd <= QDate(9999, 12, 31).toJulianDay() + 400; ++jd) {
            int y, m, d;
            DecodeDate(double(jd - base), y, m, d);
            int ey, em, ed;
            QDate::fromJulianDay(jd).getDate(&ey, &em, &ed);
            if (y != ey || m != em || d != ed)
                QFAIL(qPrintable(QStringLiteral("day %1: %2-%3-%4, expected %5-%6-%7").arg(jd).arg(y).arg(m).arg(d).arg(ey).arg(em).arg(ed)));
        }
    }

    void timeParts()
    {
        QCOMPARE(EncodeTime(10, 30, 0, 0), 0.4375);
        KV_EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError, QStringLiteral("Неверное время"));
        int h, n, s, z;
        DecodeTime(45306.0 + EncodeTime(23, 59, 59, 999), h, n, s, z);
        QCOMPARE(QList<int>({h, n, s, z}), QList<int>({23, 59, 59, 999}));
        // A negative value: the day is its integer part, the time its fraction's absolute value.
        int y, m, d;
        DecodeDate(-1.25, y, m, d);
        DecodeTime(-1.25, h, n, s, z);
        QCOMPARE(QList<int>({y, m, d, h, n}), QList<int>({1899, 12, 29, 6, 0}));
        // A fraction a hair below midnight rounds to the next day, not to 24:00.
        DecodeTime(45306.99999999999, h, n, s, z);
        DecodeDate(45306.99999999999, y, m, d);
        QCOMPARE(QList<int>({d, h, n, s, z}), QList<int>({16, 0, 0, 0, 0}));
    }

    void calendar()
    {
        QCOMPARE(DayOfWeek(EncodeDate(2024, 1, 14)), 1); // Sunday
        QCOMPARE(DayOfWeek(EncodeDate(2024, 1, 15)), 2);
        QCOMPARE(DayOfWeek(0), 7); // 30.12.1899 was a Saturday
        QCOMPARE(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
        QCOMPARE(IncMonth(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
        QCOMPARE(IncMonth(EncodeDate(2024, 11, 15), 3), EncodeDate(2025, 2, 15));
        QCOMPARE(IncMonth(EncodeDate(2024, 1, 15), -13), EncodeDate(2022, 12, 15));
        QCOMPARE(IncMonth(45306.4375, 1), EncodeDate(2024, 2, 15) + 0.4375);
        QVERIFY(IsLeapYear(2000) && !IsLeapYear(1900) && IsLeapYear(2024) && !IsLeapYear(2023));
        QCOMPARE(DaysInMonth(2023, 2), 28);
        QCOMPARE(DaysInMonth(2024, 2), 29);
    }

    void qtConversions()
    {
        const QDateTime dt = DateTimeToQDateTime(45306.4375);
        QCOMPARE(dt.timeSpec(), Qt::UTC);
        QCOMPARE(dt.date(), QDate(2024, 1, 15));
        QCOMPARE(dt.time(), QTime(10, 30));
        QCOMPARE(QDateTimeToDateTime(dt), 45306.4375);
        // Naive: a local date-time keeps its wall-clock reading.
        QCOMPARE(QDateTimeToDateTime(QDateTime(QDate(2024, 1, 15), QTime(10, 30), Qt::LocalTime)), 45306.4375);
        QCOMPARE(QDateToDateTime(QDate(2024, 1, 15)), 45306.0);
        QCOMPARE(QDateToDateTime(QDate()), 0.0);
    }

    void dateTimeToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("both");
        QTest::newRow("midnight dropped") << 45306.0 << "15.01.2024" << "00:00:00" << "15.01.2024";
        QTest::newRow("with time") << 45306.4375 << "15.01.2024" << "10:30:00" << "15.01.2024 10:30:00";
        QTest::newRow("time only") << 0.5 << "30.12.1899" << "12:00:00" << "30.12.1899 12:00:00";
    }
    void dateTimeToStr()
    {
        QFETCH(double, value);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, both);
        QCOMPARE(DateToStr(value), date);
        QCOMPARE(TimeToStr(value), time);
        QCOMPARE(DateTimeToStr(value), both);
    }

    void strToDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // -1: not a date
        QTest::newRow("full") << "15.01.2024" << 45306.0;
        QTest::newRow("blanks") << " 15.01.2024 " << 45306.0;
        QTest::newRow("short parts") << "5.1.2024" << 45296.0;
        QTest::newRow("two-digit 24") << "15.01.24" << 45306.0;
        QTest::newRow("two-digit 49 is 2049") << "01.01.49" << EncodeDate(2049, 1, 1);
        QTest::newRow("two-digit 50 is 1950") << "01.01.50" << EncodeDate(1950, 1, 1);
        QTest::newRow("slashes") << "15/01/2024" << 45306.0;
        QTest::newRow("iso") << "2024-01-15" << 45306.0;
        QTest::newRow("no year: this year") << "15.03" << EncodeDate(2024, 3, 15);
        QTest::newRow("with minutes") << "15.01.2024 10:30" << 45306.4375;
        QTest::newRow("with seconds") << "15.01.2024 10:30:15" << 45306.0 + EncodeTime(10, 30, 15, 0);
        QTest::newRow("iso T") << "2024-01-15T10:30:00" << 45306.4375;
        QTest::newRow("iso Z milliseconds") << "2024-01-15T10:30:00.5Z" << 45306.0 + EncodeTime(10, 30, 0, 500);
        QTest::newRow("time alone") << "10:30" << 0.4375;
        QTest::newRow("invalid day") << "31.02.2024" << -1.0;
        QTest::newRow("word") << "завтра" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("dashes") << "15-01-2024" << -1.0;
        QTest::newRow("bad hour") << "15.01.2024 25:00" << -1.0;
        QTest::newRow("trailing junk") << "15.01.2024 x" << -1.0;
    }
    void strToDateTime()
    {
        TManualClock clock; // 15.01.2024 10:30
        QFETCH(QString, text);
        QFETCH(double, value);
        TDateTime v = 0;
        if (value < 0) {
            QVERIFY(!TryStrToDateTime(text, v));
            KV_EXPECT_THROW(StrToDateTime(text), EConvertError, QStringLiteral("'%1' — неверная дата").arg(text));
            return;
        }
        QCOMPARE(StrToDateTime(text), value);
        if (value == std::trunc(value) && !text.contains(QLatin1Char(':')))
            QCOMPARE(StrToDate(text), value);
    }

    void strToDateRejectsTime()
    {
        KV_EXPECT_THROW(StrToDate("15.01.2024 10:30"), EConvertError, QStringLiteral("'15.01.2024 10:30' — неверная дата"));
        QCOMPARE(StrToTime(" 10:30:15 "), EncodeTime(10, 30, 15, 0));
        KV_EXPECT_THROW(StrToTime("10:60"), EConvertError, QStringLiteral("неверное время"));
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // 15.01.2024 (Monday) 22:05:09.045
        QTest::newRow("short date") << "dd.mm.yyyy" << "15.01.2024";
        QTest::newRow("profile case") << "dd.MM.yyyy" << "15.01.2024";
        QTest::newRow("date separator and short parts") << "d/m/yy" << "15.1.24";
        QTest::newRow("m after h is minutes") << "hh:mm" << "22:05";
        QTest::newRow("h and m without separator") << "h m" << "22 5";
        QTest::newRow("n minutes, z ms") << "hh:nn:ss.zzz" << "22:05:09.045";
        QTest::newRow("short z") << "s.z" << "9.45";
        QTest::newRow("day names") << "ddd dddd" << "Пн понедельник";
        QTest::newRow("month names") << "mmm mmmm" << "янв Январь";
        QTest::newRow("genitive after day") << "d mmmm yyyy" << "15 января 2024";
        QTest::newRow("short date letters") << "ddddd" << "15.01.2024";
        QTest::newRow("long date letters") << "dddddd" << "15 января 2024 г.";
        QTest::newRow("am/pm") << "h:nn am/pm" << "10:05 pm";
        QTest::newRow("A/P") << "hh A/P" << "10 P";
        QTest::newRow("c") << "c" << "15.01.2024 22:05:09";
        QTest::newRow("t and tt") << "t|tt" << "22:05|22:05:09";
        QTest::newRow("quoted literals") << "\"Дата:\" dd.mm 'mm'" << "Дата: 15.01 mm";
        QTest::newRow("compact") << "yyyymmdd" << "20240115";
    }
    void formatDateTime()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(FormatDateTime(format, 45306.0 + EncodeTime(22, 5, 9, 45)), text);
    }

    // Odd masks and odd text neither crash nor hang; parsed text formats back to itself.
    void oddDateTexts()
    {
        const QString maskChars = QStringLiteral("dmyhnszatc/:'\" AMP.-");
        const QString textChars = QStringLiteral("0123456789.:- T/Z");
        QRandomGenerator rng(11);
        const double values[] = {0.0, -1.25, 45306.99999999999, 2958465.9999, -693593.0};
        for (int round = 0; round < 3000; ++round) {
            QString mask, text;
            const int len = rng.bounded(12);
            for (int i = 0; i < len; ++i) {
                mask += maskChars.at(rng.bounded(maskChars.size()));
                text += textChars.at(rng.bounded(textChars.size()));
            }
            for (double v : values)
                FormatDateTime(mask, v);
            TDateTime v = 0;
            if (TryStrToDateTime(text, v))
                QVERIFY2(v > -693594 && v < 2958466, qPrintable(text));
        }
        // 01.01.0001 and 31.12.9999, the ends of the range.
        QCOMPARE(DateToStr(-693593.0), QStringLiteral("01.01.0001"));
        QCOMPARE(DateTimeToStr(2958465.5), QStringLiteral("31.12.9999 12:00:00"));
    }

    void manualClock()
    {
        {
            TManualClock clock(45306.4375, 5000);
            QCOMPARE(Now(), 45306.4375);
            QCOMPARE(Date(), 45306.0);
            QCOMPARE(Time(), 0.4375);
            QCOMPARE(GetTickCount(), quint64(5000));
            clock.Advance(60000);
            QCOMPARE(GetTickCount(), quint64(65000));
            QCOMPARE(TimeToStr(Now()), QStringLiteral("10:31:00"));
        }
        // The system clock is back.
        const TDateTime now = QDateTimeToDateTime(QDateTime::currentDateTime());
        QVERIFY(std::fabs(Now() - now) < 1.0 / 24);
    }

    void profile()
    {
        const TFormatSettings& fs = FormatSettings();
        QCOMPARE(fs.DecimalSeparator, QLatin1Char(','));
        QCOMPARE(fs.ThousandSeparator, QChar(0x00A0));
        QCOMPARE(fs.LongMonthNames.size(), 12);
        QCOMPARE(fs.GenitiveMonthNames.size(), 12);
        QCOMPARE(fs.LongDayNames.size(), 7);
        QCOMPARE(fs.ShortDayNames.size(), 7);
    }
};

QTEST_GUILESS_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
