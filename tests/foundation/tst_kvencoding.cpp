// The password scrambler, the password comparison and the salted password hash.
#include "foundation/KvEncoding.h"
#include "foundation/KvPasswordHash.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/text/StringList.h"

#include <QRegularExpression>
#include <QtTest>

class TstKvEncoding : public QObject {
    Q_OBJECT

private slots:
    void everyCharacterRoundTrips()
    {
        const QRegularExpression form(QStringLiteral("^[0-9A-Za-z][0-9]+(-[0-9A-Za-z][0-9]+)*$"));
        for (int b = 0; b < 256; ++b) {
            const QString one(TCp1251::DecodeByte(static_cast<unsigned char>(b)));
            const QString enc = KvEncoding::Encode(one);
            QVERIFY2(form.match(enc).hasMatch(), qPrintable(QStringLiteral("byte %1: %2").arg(b).arg(enc)));
            QVERIFY2(!enc.contains(QLatin1Char('-')), "one character gives one block");
            QCOMPARE(KvEncoding::Decode(enc), one);
        }
        QString all;
        for (int b = 255; b >= 0; --b)
            all += TCp1251::DecodeByte(static_cast<unsigned char>(b));
        QCOMPARE(KvEncoding::Decode(KvEncoding::Encode(all)), all);
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("latin") << "masterkey";
        QTest::newRow("cyrillic") << "Пароль-2024!";
        QTest::newRow("blanks kept") << " a b ";
        QTest::newRow("quotes and separators") << "a'b\"c=d;e|f-g";
        QTest::newRow("long") << QString(300, QLatin1Char('z'));
    }
    void roundTrips()
    {
        QFETCH(QString, password);
        const QString enc = KvEncoding::Encode(password);
        QVERIFY(!enc.isEmpty());
        QVERIFY(!enc.contains(QLatin1Char(' ')));
        QCOMPARE(KvEncoding::Decode(enc), password);
    }

    void emptyAndMalformed()
    {
        QCOMPARE(KvEncoding::Encode(QString()), QString());
        QCOMPARE(KvEncoding::Decode(QString()), QString());
        const QString good = KvEncoding::Encode(QStringLiteral("abc"));
        QCOMPARE(KvEncoding::Decode(good + QStringLiteral("-Mx")), QString());     // number part not a number
        QCOMPARE(KvEncoding::Decode(QStringLiteral("!12")), QString());           // not in the alphabet
        QCOMPARE(KvEncoding::Decode(good + QStringLiteral("--")), QString());     // empty block
        QCOMPARE(KvEncoding::Decode(QStringLiteral("M99999999")), QString());     // beyond five digits
        KV_EXPECT_THROW(KvEncoding::Encode(QStringLiteral("ok☺")), EEncodingError, QStringLiteral("пароль"));
    }

    void tables()
    {
        TStringList alphabet, chars;
        KvEncoding::GetCharsLists(&alphabet, &chars);
        QCOMPARE(alphabet.Count(), 62);
        QCOMPARE(chars.Count(), 256);
        QVERIFY(alphabet.CaseSensitive() && chars.CaseSensitive());
        QSet<QString> codes;
        for (int i = 0; i < chars.Count(); ++i) {
            const QString code = chars.Strings(i).mid(2);
            QVERIFY(!code.isEmpty() && !code.contains(QLatin1Char('0')));
            codes.insert(code);
        }
        QCOMPARE(codes.size(), 256);
        KvEncoding::GetCharsLists(nullptr, &chars); // nothing happens
        QCOMPARE(chars.Count(), 256);
    }

    void comparePassword_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("strong");
        QTest::addColumn<bool>("expected");
        QTest::newRow("strong equal trimmed") << "Secret" << " Secret " << true << true;
        QTest::newRow("strong case") << "Secret" << "secret" << true << false;
        QTest::newRow("weak case") << "Secret" << "sECRET" << false << true;
        QTest::newRow("weak russian layout") << "gfhjkm" << "пароль" << false << true;
        QTest::newRow("weak latin typed for russian") << "ПАРОЛЬ" << "GFHJKM" << false << true;
        QTest::newRow("weak wrong") << "secret" << "secreT1" << false << false;
        QTest::newRow("empty model, empty typed") << "" << "  " << false << true;
        // A user without a password is let in whatever is typed.
        QTest::newRow("empty model, any typed") << "" << "x" << false << true;
        QTest::newRow("empty model, strong") << "" << "x" << true << false;
    }
    void comparePassword()
    {
        QFETCH(QString, model);
        QFETCH(QString, typed);
        QFETCH(bool, strong);
        QFETCH(bool, expected);
        QCOMPARE(KVComparePassword(model, typed, strong), expected);
    }

    void hashVerifiesWithLoginRules()
    {
        const QString stored = KvPasswordHash::Hash(QStringLiteral("Пароль1"), 1000);
        QVERIFY(KvPasswordHash::IsHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("Пароль")));
        QVERIFY(KvPasswordHash::Verify(stored, QStringLiteral("Пароль1")));
        QVERIFY(KvPasswordHash::Verify(stored, QStringLiteral(" пАРОЛЬ1 ")));
        QVERIFY(KvPasswordHash::Verify(stored, QStringLiteral("gfhjkm1")));  // typed with the Latin layout
        QVERIFY(!KvPasswordHash::Verify(stored, QStringLiteral("Пароль2")));
        QVERIFY(!KvPasswordHash::Verify(stored, QString()));
        // Salted: the same password hashes differently each time.
        QVERIFY(KvPasswordHash::Hash(QStringLiteral("x"), 10) != KvPasswordHash::Hash(QStringLiteral("x"), 10));
        // Damaged hashes let nobody in.
        QVERIFY(!KvPasswordHash::Verify(stored.left(stored.size() - 2), QStringLiteral("Пароль1")));
        QVERIFY(!KvPasswordHash::Verify(QStringLiteral("pbkdf2-sha256$x$00$00"), QStringLiteral("x")));
    }

    // A hash stored by an earlier version (computed here with another PBKDF2 implementation) still
    // verifies: the derivation is standard PBKDF2-HMAC-SHA256 of the normalised password.
    void storedHashesKeepVerifying()
    {
        const QString stored = QStringLiteral("pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
                                              "8ceaa7919acbebd615e9e3c57f2a0fee5cc6f43a7174fe851edd42a40e132f4b");
        QVERIFY(KvPasswordHash::Verify(stored, QStringLiteral("manager")));
        QVERIFY(!KvPasswordHash::Verify(stored, QStringLiteral("managers")));
    }

    void hashOfEmptyAndLegacyValues()
    {
        QCOMPARE(KvPasswordHash::Hash(QStringLiteral("  ")), QString());
        QVERIFY(KvPasswordHash::Verify(QString(), QString()));
        QVERIFY(KvPasswordHash::Verify(QString(), QStringLiteral("anything")));
        const QString legacy = KvEncoding::Encode(QStringLiteral("Secret"));
        QVERIFY(!KvPasswordHash::IsHash(legacy));
        QVERIFY(KvPasswordHash::Verify(legacy, QStringLiteral("SECRET")));
        QVERIFY(!KvPasswordHash::Verify(legacy, QStringLiteral("other")));
        QVERIFY(!KvPasswordHash::Verify(QStringLiteral("!!garbage"), QString()));
    }

    void defaultIterationsHashOnce()
    {
        const QString stored = KvPasswordHash::Hash(QStringLiteral("masterkey"));
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
        QVERIFY(KvPasswordHash::Verify(stored, QStringLiteral("MASTERKEY")));
    }
};

QTEST_GUILESS_MAIN(TstKvEncoding)
#include "tst_kvencoding.moc"
