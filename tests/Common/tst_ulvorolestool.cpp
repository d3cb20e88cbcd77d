// The tool that creates and fills a roles store from a script.
#include "Common/UlvoRolesTool.h"
#include "Common/UlvoSecurity.h"

#include <QTemporaryDir>
#include <QtTest>

class TestUlvoRolesTool : public QObject {
    Q_OBJECT

    static int Run(const QStringList& args, QString* out = nullptr)
    {
        QString text;
        const int status = KvRolesTool(args, text);
        if (out)
            *out = text;
        return status;
    }

private slots:
    void buildsAStoreTheLoginAccepts()
    {
        QTemporaryDir dir;
        const QString f = dir.path();
        QCOMPARE(Run({f, "create"}), 0);
        QCOMPARE(Run({f, "admin-password", "Root"}), 0);
        QCOMPARE(Run({f, "add-user", "manager", "m-pass"}), 0);
        QCOMPARE(Run({f, "add-user", "viewer"}), 0);
        QCOMPARE(Run({f, "add-user", "gone", "x", "--disabled"}), 0);
        QCOMPARE(Run({f, "add-role", QStringLiteral("Менеджер")}), 0);
        QCOMPARE(Run({f, "grant-role", QStringLiteral("Менеджер"), "manager"}), 0);
        QCOMPARE(Run({f, "grant-role", QStringLiteral("Менеджер"), "manager"}), 0); // once only
        QCOMPARE(Run({f, "grant-window", QStringLiteral("Менеджер"), "12"}), 0);
        QCOMPARE(Run({f, "grant-button", QStringLiteral("Менеджер"), "12", "3"}), 0);
        QString out;
        QCOMPARE(Run({f, "list"}, &out), 0);
        QCOMPARE(out, QStringLiteral("user gone (disabled): \nuser manager: Менеджер\nuser viewer: \n"
                                     "role Менеджер: window 12\nrole Менеджер: window 12 button 3\n"));

        TKvUlvoSecurity security;
        security.SetRemotePath(f + QLatin1Char('/'));
        security.LoadRoles();
        QCOMPARE(security.UserList(), (QStringList{"manager", "viewer"}));
        QVERIFY(security.AuthUser("manager", "M-PASS"));
        QVERIFY(security.IsButtonAllowed(12, 3));
        QVERIFY(security.AuthUser("administrator", "root"));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("no command") << QStringList{"x"} << 2 << "usage";
        QTest::newRow("unknown command") << QStringList{"@", "frobnicate"} << 2 << "usage";
        QTest::newRow("no store") << QStringList{"@missing", "add-role", "r"} << 1 << "не найден";
        QTest::newRow("unknown role") << QStringList{"@", "grant-window", "nobody", "1"} << 1 << "Роль 'nobody' не найден";
        QTest::newRow("not a number") << QStringList{"@", "grant-window", "r", "one"} << 1 << "не целое число";
        QTest::newRow("created twice") << QStringList{"@", "create"} << 1 << "уже существует";
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QCOMPARE(Run({dir.path(), "create"}), 0);
        QCOMPARE(Run({dir.path(), "add-role", "r"}), 0);
        if (args.value(0).startsWith(QLatin1Char('@')))
            args[0] = dir.path() + QLatin1Char('/') + args.at(0).mid(1);
        QString out;
        QCOMPARE(Run(args, &out), status);
        QVERIFY2(out.contains(text), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestUlvoRolesTool)
#include "tst_ulvorolestool.moc"
