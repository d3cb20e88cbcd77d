// Passwords are blanked out of every text that is shown, logged or kept as an audit remark, in each
// form a driver, a connection string or a command line writes them; the rest of the text stays.
#include "framework/core/Exception.h"
#include "framework/db/DatabaseError.h"

#include "Growth.h"

#include <QtTest>

class TestMaskSecrets : public QObject {
    Q_OBJECT
private slots:
    void masks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("key=value") << "DSN=x;PWD=secret;UID=u" << "DSN=x;PWD=*****;UID=u";
        QTest::newRow("spaces and case") << "Password = secret" << "Password = *****";
        QTest::newRow("double quoted") << R"(password="se;cret";x=1)" << R"(password=*****;x=1)";
        QTest::newRow("single quoted") << "pwd='se;cret';x=1" << "pwd=*****;x=1";
        QTest::newRow("braced ODBC") << "DSN=x;PWD={se;cr}}et};UID=u" << "DSN=x;PWD=*****;UID=u";
        QTest::newRow("unclosed brace") << "PWD={secret;UID=u" << "PWD=*****";
        QTest::newRow("numbered") << "USER_NAME=a\nPASSWORD_1=secret\nPASSWORD_2=other" << "USER_NAME=a\nPASSWORD_1=*****\nPASSWORD_2=*****";
        QTest::newRow("isc_password") << "ISC_USER=SYSDBA ISC_PASSWORD=masterkey" << "ISC_USER=SYSDBA ISC_PASSWORD=*****";
        QTest::newRow("user_password") << "user_password=secret" << "user_password=*****";
        QTest::newRow("passwd") << "passwd=secret" << "passwd=*****";
        QTest::newRow("russian") << "Пароль=секрет" << "Пароль=*****";
        QTest::newRow("colon") << "login failed, password: secret for user x" << "login failed, password: ***** for user x";
        QTest::newRow("colon quoted") << "password: \"two words\" end" << "password: ***** end";
        QTest::newRow("option") << "gbak -user SYSDBA -password secret -b db" << "gbak -user SYSDBA -password ***** -b db";
        QTest::newRow("long option") << "tool --pwd secret" << "tool --pwd *****";
        QTest::newRow("option=") << "tool -password=secret" << "tool -password=*****";
        QTest::newRow("user:pass@host") << "SYSDBA:masterkey@localhost:/db.fdb" << "SYSDBA:*****@localhost:/db.fdb";
        QTest::newRow("url") << "connect to ftp://user:secret@files.example/x failed" << "connect to ftp://user:*****@files.example/x failed";
        QTest::newRow("all in one line") << "PWD={a;b} user:pw@host -password p2 password: p3"
                                         << "PWD=***** user:*****@host -password ***** password: *****";
    }
    void masks()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(MaskSecrets(text), masked);
        // Whatever reaches an error (and so the error window and the audit remark) is masked.
        EDatabaseError e(text, QString(), text);
        QCOMPARE(e.Message(), masked);
    }

    void leavesOrdinaryTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("time") << "Начало в 10:30, конец в 11:45";
        QTest::newRow("mail") << "mailto:clerk@example.org";
        QTest::newRow("path") << "C:\\data\\db.fdb";
        QTest::newRow("url without password") << "http://example.org:8080/a@b";
        QTest::newRow("field named like a password") << "SetPassword(x)";
    }
    void leavesOrdinaryTexts()
    {
        QFETCH(QString, text);
        QCOMPARE(MaskSecrets(text), text);
    }

    // Every database error's text passes here: a long driver or server text must not freeze the
    // program: masking is linear in the text, whatever the text holds.
    void longTextsAreMasked_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("tail");
        QTest::newRow("brackets") << "(" << "";
        QTest::newRow("brackets then a password") << "(" << "u:p@h";
        QTest::newRow("colons") << "a:" << "";
        QTest::newRow("user:pass pairs without a host") << " u:p" << "";
        QTest::newRow("user names and colons, no host") << "=a:" << "";
        QTest::newRow("equals") << "=" << "";
        QTest::newRow("keys without values") << "pwd " << "";
        QTest::newRow("keys and colons") << "password:" << "";
        QTest::newRow("options") << " -pwd" << "";
        QTest::newRow("blanks") << " " << "password";
        QTest::newRow("open braces") << "pwd={" << "";
    }
    void longTextsAreMasked()
    {
        QFETCH(QString, unit);
        QFETCH(QString, tail);
        const auto text = [&](int n) { return unit.repeated(n / unit.size()) + tail; };
        const QString masked = MaskSecrets(text(256 * 1024));
        QVERIFY(!masked.isEmpty());
        if (tail == QLatin1String("u:p@h"))
            QVERIFY(masked.endsWith(QLatin1String("u:*****@h")));
        // Twice the text costs about twice the work; a pattern that tries every bracket or colon
        // again for each one costs four times. (The processor time of this thread, the least of
        // several runs of each size, so the machine's load counts alike for both.)
        QString kept;
        const auto work = [&](int n) {
            for (int k = 0; k < 4; ++k)
                kept = MaskSecrets(text(n));
        };
        // A busy machine can slow one size now and then: the least of three growths counts.
        double growth = KvCpuGrowth(work, 32 * 1024);
        for (int again = 0; again < 2 && growth >= 3.0; ++again)
            growth = std::min(growth, KvCpuGrowth(work, 32 * 1024));
        QVERIFY2(growth < 3.0, qPrintable(KvGrowthText(growth)));
    }
};

QTEST_MAIN(TestMaskSecrets)
#include "tst_masksecrets.moc"
