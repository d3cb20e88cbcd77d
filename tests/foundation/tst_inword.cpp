// Numbers, money, weights and dates in Russian words.
#include "foundation/InWord.h"
#include "framework/text/FormatSettings.h"

#include <QtTest>

class TstInWord : public QObject {
    Q_OBJECT

private slots:
    void money_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1234.56") << "rub" << 1234.56 << "одна тысяча двести тридцать четыре рубля пятьдесят шесть копеек";
        QTest::newRow("21") << "rub" << 21.0 << "двадцать один рубль";
        QTest::newRow("5000") << "rub" << 5000.0 << "пять тысяч рублей";
        QTest::newRow("0.5") << "rub" << 0.5 << "пятьдесят копеек";
        QTest::newRow("0") << "rub" << 0.0 << "";
        QTest::newRow("negative") << "rub" << -3.0 << "";
        QTest::newRow("million") << "rub" << 1000000.0 << "один миллион рублей";
        QTest::newRow("two million") << "rub" << 2000000.0 << "два миллиона рублей";
        QTest::newRow("teens") << "rub" << 112.02 << "сто двенадцать рублей две копейки";
        QTest::newRow("billions") << "rub" << 3004000001.0 << "три миллиарда четыре миллиона один рубль";
        QTest::newRow("thousand thousands") << "rub" << 1e15 << "одна тысяча триллионов рублей";
        // Rounded once: a fraction never becomes a hundred kopecks.
        QTest::newRow("1.999") << "rub" << 1.999 << "два рубля";
        QTest::newRow("up 2") << "up" << 2.0 << "Два рубля";
        // The cents are written with "одна" and "две", as the kopecks are.
        QTest::newRow("dollar 1.01") << "usd" << 1.01 << "один доллар одна цент";
        QTest::newRow("dollar 2.22") << "usd" << 2.22 << "два доллара двадцать две цента";
        QTest::newRow("bank 1234.05") << "bank" << 1234.05 << "Одна тысяча двести тридцать четыре рубля 05 копеек";
        QTest::newRow("bank 3.11") << "bank" << 3.11 << "Три рубля 11 копеек";
        QTest::newRow("bank 3.22") << "bank" << 3.22 << "Три рубля 22 копейки";
        QTest::newRow("bank 0.21") << "bank" << 0.21 << " 21 копейка";
        QTest::newRow("bank 7") << "bank" << 7.0 << "Семь рублей 00 копеек";
        QTest::newRow("bank 0.29 rounding") << "bank" << 0.29 << " 29 копеек";
    }
    void money()
    {
        QFETCH(QString, routine);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const QString r = routine == QLatin1String("rub")  ? RublesInWord(amount)
                          : routine == QLatin1String("up") ? UpRublesInWord(amount)
                          : routine == QLatin1String("usd") ? DollarInWord(amount)
                                                            : BankRuble(amount);
        QCOMPARE(r, expected);
    }

    void weights()
    {
        QCOMPARE(WeightInWord(12.5), QStringLiteral("Двенадцать  кг. 500 гр."));
        QCOMPARE(WeightInWord(12), QStringLiteral("Двенадцать  кг. "));
        QCOMPARE(WeightInWord(0.9999), QStringLiteral("Один  кг. "));
        QCOMPARE(WeightInWord(0), QStringLiteral(" кг. "));
        QCOMPARE(TonInWord(2.25), QStringLiteral("Две  т. 250 кг."));
        QCOMPARE(TonInWord(1.001), QStringLiteral("Одна  т. 1 кг."));
    }

    void digits()
    {
        QCOMPARE(DigitInWord(2), QStringLiteral("два "));
        QCOMPARE(DigitInWord(2, true), QStringLiteral("две "));
        QCOMPARE(DigitInWord(0), QString());
        QCOMPARE(DigitInWord(-1), QString());
        QCOMPARE(DigitInWord(11.9), QStringLiteral("одиннадцать "));
        QCOMPARE(DigitInWord(std::nan("")), QString());
    }

    void ordinals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("genus");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 n") << 1 << int(geNeuter) << "первое";
        QTest::newRow("40 m") << 40 << int(geMasculine) << "сороковой";
        QTest::newRow("13 f") << 13 << int(geFeminine) << "тринадцатая";
        QTest::newRow("21 n") << 21 << int(geNeuter) << "двадцать первое";
        QTest::newRow("100 m") << 100 << int(geMasculine) << "сотый";
        QTest::newRow("300 f") << 300 << int(geFeminine) << "трёхсотая";
        QTest::newRow("2000 m") << 2000 << int(geMasculine) << "двухтысячный";
        QTest::newRow("2024 m") << 2024 << int(geMasculine) << "две тысячи двадцать четвёртый";
        QTest::newRow("1990 m") << 1990 << int(geMasculine) << "одна тысяча девятьсот девяностый";
        QTest::newRow("1905 none") << 1905 << int(geNone) << "одна тысяча девятьсот пятый";
        QTest::newRow("12000 m") << 12000 << int(geMasculine) << "двенадцать тысяч";
        QTest::newRow("0") << 0 << int(geMasculine) << "";
    }
    void ordinals()
    {
        QFETCH(int, n);
        QFETCH(int, genus);
        QFETCH(QString, expected);
        QCOMPARE(IntToNumeral(n, static_cast<TGenusEnum>(genus)), expected);
    }

    void dates()
    {
        QCOMPARE(DateInWord(EncodeDate(2024, 3, 15)), QStringLiteral("пятнадцатое марта две тысячи двадцать четвёртый год"));
        QCOMPARE(DateInWord(EncodeDate(2000, 1, 1)), QStringLiteral("первое января двухтысячный год"));
        QCOMPARE(DateInWord(EncodeDate(1990, 5, 20)), QStringLiteral("двадцатое мая одна тысяча девятьсот девяностый год"));
        QCOMPARE(DateMonthInWord(EncodeDate(2024, 3, 5)), QStringLiteral("5 марта 2024"));
        QCOMPARE(DateMonthInWordEn(EncodeDate(2024, 3, 5)), QStringLiteral("5 March 2024"));
        QCOMPARE(DateMonthInWord(EncodeDate(2024, 12, 31) + 0.75), QStringLiteral("31 декабря 2024"));
    }
};

QTEST_GUILESS_MAIN(TstInWord)
#include "tst_inword.moc"
