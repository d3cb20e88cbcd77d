// The tool that creates and fills a roles store from a script.
#include "Common/UlvoRolesTool.h"
#include "Common/UlvoSecurity.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/testsupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestUlvoRolesTool : public QObject {
    Q_OBJECT

    // A "menu.ini" with windows of the given codes.
    static void WriteMenu(const QString& folder, const QList<int>& codes)
    {
        QFile f(folder + QStringLiteral("/menu.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[MAIN_MENU]\r\nRecordCount=" + QByteArray::number(codes.size()) + "\r\n");
        for (int i = 0; i < codes.size(); ++i)
            f.write("[MAIN_MENU_" + QByteArray::number(i) + "]\r\nCode=" + QByteArray::number(codes[i]) + "\r\n");
    }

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
        WriteMenu(f, {5, 12});
        QCOMPARE(Run({f, "grant-window", QStringLiteral("Менеджер"), "12"}), 0);
        QCOMPARE(Run({f, "grant-window", QStringLiteral("Менеджер"), "12"}), 0); // once only
        QCOMPARE(Run({f, "grant-button", QStringLiteral("Менеджер"), "12", "3"}), 0);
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
        // Names the login could not tell apart, blank names, windows the configuration has not.
        QTest::newRow("same user") << QStringList{"@", "add-user", "KONTROLER"} << 1 << "Пользователь 'KONTROLER' уже есть";
        QTest::newRow("user in other case") << QStringList{"@", "add-user", "kontroler"} << 1 << "Пользователь 'KONTROLER' уже есть";
        QTest::newRow("user with blanks") << QStringList{"@", "add-user", " Kontroler "} << 1 << "уже есть";
        QTest::newRow("Cyrillic user in other case") << QStringList{"@", "add-user", QStringLiteral("ИВАНОВ")} << 1
                                                     << QStringLiteral("Пользователь 'Иванов' уже есть");
        // The administrator's name belongs to the password of "remote.ini", never to the store.
        QTest::newRow("administrator") << QStringList{"@", "add-user", "administrator", "pw"} << 1
                                       << "Пользователь 'administrator' уже есть";
        QTest::newRow("administrator in other case") << QStringList{"@", "add-user", " Administrator "} << 1
                                                     << "Пользователь 'administrator' уже есть";
        QTest::newRow("empty user") << QStringList{"@", "add-user", ""} << 1 << "Пользователь: пустое имя";
        QTest::newRow("blank user") << QStringList{"@", "add-user", "  "} << 1 << "Пользователь: пустое имя";
        // The login refuses a name or password code page 1251 lacks a letter of: no such account is made.
        QTest::newRow("user the login refuses") << QStringList{"@", "add-user", QStringLiteral("Müller")} << 1
                                                << QStringLiteral("Имя пользователя содержит символ «ü», которого нет в кодировке windows-1251");
        QTest::newRow("password the login refuses") << QStringList{"@", "add-user", "mueller", QStringLiteral("pass✓")} << 1
                                                    << QStringLiteral("Пароль содержит символ «✓»");
        QTest::newRow("same role") << QStringList{"@", "add-role", "r"} << 1 << "Роль 'r' уже есть";
        QTest::newRow("role in other case") << QStringList{"@", "add-role", "R"} << 1 << "Роль 'r' уже есть";
        QTest::newRow("empty role") << QStringList{"@", "add-role", ""} << 1 << "Роль: пустое имя";
        QTest::newRow("window not in the menu") << QStringList{"@", "grant-window", "r", "99"} << 1 << "Окна с кодом 99 нет";
        QTest::newRow("button of a window not in the menu") << QStringList{"@", "grant-button", "r", "99", "1"} << 1
                                                            << "Окна с кодом 99 нет";
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QCOMPARE(Run({dir.path(), "create"}), 0);
        QCOMPARE(Run({dir.path(), "add-role", "r"}), 0);
        QCOMPARE(Run({dir.path(), "add-user", "KONTROLER"}), 0);
        QCOMPARE(Run({dir.path(), "add-user", QStringLiteral("Иванов")}), 0);
        WriteMenu(dir.path(), {1, 2});
        if (args.value(0).startsWith(QLatin1Char('@')))
            args[0] = dir.path() + QLatin1Char('/') + args.at(0).mid(1);
        QString before, after;
        QCOMPARE(Run({dir.path(), "list"}, &before), 0);
        QString out;
        QCOMPARE(Run(args, &out), status);
        QVERIFY2(out.contains(text), qPrintable(out));
        // A refused command leaves the store as it was.
        QCOMPARE(Run({dir.path(), "list"}, &after), 0);
        QCOMPARE(after, before);
    }

    // The store keeps its names apart whatever program writes to it; a store that holds two
    // accounts of one name (letter case aside), written before, lets neither log in by it.
    void storeKeysAndAmbiguousLogin()
    {
        QTemporaryDir dir;
        QCOMPARE(Run({dir.path(), "create"}), 0);
        QCOMPARE(Run({dir.path(), "add-user", "KONTROLER", "k"}), 0);
        const QString file = dir.path() + QStringLiteral("/roles.mdb");
        {
            TQtSqlConnection db(TQtSqlConnection::skSQLite, file);
            db.Open();
            for (const QString& sql : {QStringLiteral("INSERT INTO USERS_DICT (NAME) VALUES ('kontroler')"),
                                       QStringLiteral("INSERT INTO USERS_DICT (NAME) VALUES ('  ')"),
                                       QStringLiteral("INSERT INTO ROLES_DICT (NAME) VALUES ('')")})
                QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.ExecDirect(sql));
            db.ExecDirect(QStringLiteral("INSERT INTO USERS_DICT (NAME) VALUES ('other')"));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.ExecDirect(QStringLiteral("UPDATE USERS_DICT SET NAME = 'Kontroler' WHERE NAME = 'other'")));
            // A store made before these keys.
            db.ExecDirect(QStringLiteral("DROP INDEX USERS_DICT_NAME"));
            db.ExecDirect(QStringLiteral("DROP TRIGGER USERS_DICT_NAME_INSERT"));
            db.ExecDirect(QStringLiteral("INSERT INTO USERS_DICT (NAME, PASSWORD) SELECT 'kontroler', PASSWORD FROM USERS_DICT WHERE NAME = 'KONTROLER'"));
        }
        TKvUlvoSecurity security;
        security.SetRemotePath(dir.path() + QLatin1Char('/'));
        security.LoadRoles();
        for (const QString& name : {QStringLiteral("kontroler"), QStringLiteral("KONTROLER")})
            KV_EXPECT_THROW(security.AuthUser(name, QStringLiteral("k")), EKvException, QStringLiteral("несколько учётных записей"));
        QVERIFY(security.AuthUser(QStringLiteral("other"), QString()));
    }
};

QTEST_GUILESS_MAIN(TestUlvoRolesTool)
#include "tst_ulvorolestool.moc"
