#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"

class TestCp1251 : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = TCp1251::Decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(TCp1251::Encode(text), all);
    }

    void knownLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cyrillic") << QStringLiteral("Привет") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2");
        QTest::newRow("yo") << QStringLiteral("Ёё") << QByteArray("\xA8\xB8");
        QTest::newRow("euro and dash") << QStringLiteral("€–") << QByteArray("\x88\x96");
        QTest::newRow("unassigned 0x98") << QString(QChar(0x98)) << QByteArray("\x98");
        QTest::newRow("nbsp and numero") << QStringLiteral("\u00A0№") << QByteArray("\xA0\xB9");
    }
    void knownLetters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TCp1251::Encode(text), bytes);
        QCOMPARE(TCp1251::Decode(bytes), text);
    }

    void unsupportedCharacterIsAnError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("chinese") << QStringLiteral("ab中");
        QTest::newRow("emoji") << QStringLiteral("x\U0001F600");
        QTest::newRow("greek") << QStringLiteral("α");
    }
    void unsupportedCharacterIsAnError()
    {
        QFETCH(QString, text);
        qsizetype pos = -1;
        QVERIFY(!TCp1251::CanEncode(text, &pos));
        QVERIFY(pos >= 0);
        KV_EXPECT_THROW(TCp1251::Encode(text, QStringLiteral("menu.ini")), EEncodingError,
                        QStringLiteral("не представим в кодировке windows-1251"));
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
