// The security object over a roles store in a configuration folder: the outcomes of a login, the
// users and roles it loads, the restraints that hide windows and buttons, the change of user.
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvPasswordHash.h"
#include "framework/db/DatabaseError.h"
#include "framework/testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Users, roles and grants of the tests:
//   manager (password "Secret") holds "Менеджер" and "Склад": windows 1, 2 and 3;
//   viewer (no password) holds "Просмотр": window 1 with button 10 only;
//   nobody holds no role; off is disabled.
struct TStore {
    QTemporaryDir Dir;
    QString Folder;
    int Manager = 0, Viewer = 0, Nobody = 0, Off = 0;

    TStore()
    {
        Folder = Dir.path() + QLatin1Char('/');
        TMSAccessSecurityAdapter::CreateDatabase(Folder + QStringLiteral("roles.mdb"));
        TMSAccessSecurityAdapter a;
        a.SetRemotePath(Folder);
        a.Connect(true);
        a.StartTransaction();
        Manager = a.AddUser(QStringLiteral("manager"), true, KvPasswordHash::Hash(QStringLiteral("Secret"), 10));
        Viewer = a.AddUser(QStringLiteral("viewer"), true, QString());
        Nobody = a.AddUser(QStringLiteral("nobody"), true, QString());
        Off = a.AddUser(QStringLiteral("off"), false, QString());
        const int m = a.AddRole(QStringLiteral("Менеджер"));
        const int s = a.AddRole(QStringLiteral("Склад"));
        const int v = a.AddRole(QStringLiteral("Просмотр"));
        a.GrantRoleToUser(m, Manager);
        a.GrantRoleToUser(s, Manager);
        a.GrantRoleToUser(v, Viewer);
        a.GrantWindowUsageToRole(1, m);
        a.GrantWindowUsageToRole(2, m);
        a.GrantWindowUsageToRole(3, s);
        a.GrantWindowUsageToRole(1, v);
        for (int b : {10, 11, 12})
            a.GrantButtonUsageToRole(1, b, m);
        a.GrantButtonUsageToRole(3, 30, s);
        a.GrantButtonUsageToRole(3, -1, s); // a negative code gives nothing
        a.GrantButtonUsageToRole(1, 10, v);
        a.Commit();
        a.Disconnect();
        SetAdminStored(KvPasswordHash::Hash(QStringLiteral("AdminPass"), 10));
    }
    void SetAdminStored(const QString& stored)
    {
        TKvIniFile ini(Folder + QStringLiteral("remote.ini"));
        ini.WriteString(QStringLiteral("ZENTREL_ADMIN_SECSION"), QStringLiteral("ZENTREL_ADMIN_PASSWORD"), stored);
        ini.UpdateFile();
    }
};

} // namespace

class TestUlvoSecurity : public QObject {
    Q_OBJECT
    std::unique_ptr<TStore> FStore;

    std::unique_ptr<TKvUlvoSecurity> NewSecurity(TKvUlvoSecurityType type = estMSAccess)
    {
        auto s = std::make_unique<TKvUlvoSecurity>();
        s->SetSecurityType(type);
        s->SetRemotePath(FStore->Folder);
        s->LoadRoles();
        return s;
    }

private slots:
    void init() { FStore = std::make_unique<TStore>(); }
    void cleanup() { FStore.reset(); }

    void loginOutcomes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("admin");

        const int acc = estMSAccess, none = estNone;
        QTest::newRow("administrator, empty password") << acc << "administrator" << "" << "Пустой пароль администратора" << false;
        QTest::newRow("administrator, blanks") << acc << "administrator" << "   " << "Пустой пароль администратора" << false;
        QTest::newRow("administrator, wrong password") << acc << "administrator" << "nope" << "Неправильный пароль администратора" << false;
        QTest::newRow("administrator, other case") << acc << "administrator" << "ADMINPASS" << "" << true;
        QTest::newRow("administrator in no-security mode") << none << "administrator" << "adminpass" << "" << true;
        QTest::newRow("administrator, wrong, no-security mode") << none << "administrator" << "x" << "Неправильный пароль администратора" << false;
        QTest::newRow("unknown user") << acc << "stranger" << "x" << "Пользователь stranger не найден в системе" << false;
        QTest::newRow("disabled user") << acc << "off" << "" << "Пользователь off не найден в системе" << false;
        QTest::newRow("name in other case is another user") << acc << "Manager" << "Secret" << "Пользователь Manager не найден в системе" << false;
        QTest::newRow("wrong password") << acc << "manager" << "Secre" << "Неправильно указан пароль" << false;
        QTest::newRow("no password typed") << acc << "manager" << "" << "Неправильно указан пароль" << false;
        QTest::newRow("password in other case") << acc << "manager" << "sECRET" << "" << false;
        QTest::newRow("password in russian layout") << acc << "manager" << QStringLiteral("ЫУСКУЕ") << "" << false;
        QTest::newRow("empty stored, empty typed") << acc << "viewer" << "" << "" << false;
        QTest::newRow("empty stored, something typed") << acc << "viewer" << "x" << "" << false;
        QTest::newRow("name outside cp1251") << acc << QStringLiteral("manager☺") << "Secret" << "Имя пользователя содержит символ «☺»" << false;
        QTest::newRow("password outside cp1251") << acc << "manager" << QStringLiteral("Secret€Ω") << "Пароль содержит символ «Ω»" << false;
        QTest::newRow("no-security mode, any user") << none << "кто угодно" << "что угодно" << "" << false;
        // Without a store the name still goes into the workstation's file and the audit's day
        // files, both in code page 1251; the password is kept nowhere.
        QTest::newRow("no-security mode, name outside cp1251") << none << QStringLiteral("x☺") << "" << "Имя пользователя содержит символ «☺»" << false;
        QTest::newRow("no-security mode, password outside cp1251") << none << "x" << QStringLiteral("Secret€Ω") << "" << false;
        QTest::newRow("administrator, password outside cp1251") << acc << "administrator" << QStringLiteral("adminpassΩ")
                                                                << "Неправильный пароль администратора" << false;
    }

    void loginOutcomes()
    {
        QFETCH(int, type);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(bool, admin);
        auto s = NewSecurity(TKvUlvoSecurityType(type));
        if (!error.isEmpty()) {
            KV_EXPECT_THROW(s->AuthUser(user, password), Exception, error);
            QVERIFY(s->UserCaption().isEmpty()); // nothing of the user is set
            QVERIFY(!s->Allow_AdminMode());
            return;
        }
        QVERIFY(s->AuthUser(user, password));
        QCOMPARE(s->UserCaption(), user);
        QCOMPARE(s->UserPass(), password);
        QCOMPARE(s->Allow_AdminMode(), admin);
        QCOMPARE(s->IsAdminUser(), admin);
    }

    void legacyAdministratorPasswordComparesWithoutCase()
    {
        FStore->SetAdminStored(KvEncoding::Encode(QStringLiteral("MiXeD")));
        auto s = NewSecurity();
        QVERIFY(s->CompareAdminPassword(QStringLiteral("mixed")));
        QVERIFY(!s->CompareAdminPassword(QStringLiteral("mixe")));
        TKvUlvoSecurity::SetAdminPassword(FStore->Folder, QStringLiteral("Новый"));
        TKvIniFile ini(FStore->Folder + QStringLiteral("remote.ini"));
        QVERIFY(KvPasswordHash::IsHash(ini.ReadString(QStringLiteral("ZENTREL_ADMIN_SECSION"), QStringLiteral("ZENTREL_ADMIN_PASSWORD"), QString())));
        QVERIFY(s->CompareAdminPassword(QStringLiteral("НОВЫЙ")));
    }

    // The administrator's password counts its blanks, hashed as scrambled: only letter case does
    // not matter. A hash written before keeps its own rule (blanks around it and the keyboard
    // layout aside).
    void administratorPasswordKeepsItsBlanks()
    {
        auto s = NewSecurity();
        for (const bool hashed : {true, false}) {
            if (hashed)
                TKvUlvoSecurity::SetAdminPassword(FStore->Folder, QStringLiteral("  lead"));
            else
                FStore->SetAdminStored(KvEncoding::Encode(QStringLiteral("  lead")));
            const QString kind = hashed ? QStringLiteral("hashed") : QStringLiteral("scrambled");
            QVERIFY2(s->CompareAdminPassword(QStringLiteral("  lead")), qPrintable(kind));
            QVERIFY2(s->CompareAdminPassword(QStringLiteral("  LEAD")), qPrintable(kind));
            QVERIFY2(!s->CompareAdminPassword(QStringLiteral("lead")), qPrintable(kind));
            QVERIFY2(!s->CompareAdminPassword(QStringLiteral("  lead ")), qPrintable(kind));
            QVERIFY2(!s->CompareAdminPassword(QStringLiteral("  дуфв")), qPrintable(kind)); // the same keys, Russian layout
        }
        FStore->SetAdminStored(KvPasswordHash::Hash(QStringLiteral("  old"), 10));
        QVERIFY(s->CompareAdminPassword(QStringLiteral("old")));
        QVERIFY(s->CompareAdminPassword(QStringLiteral("  OLD")));
    }

    void usersAndRolesAreLoaded()
    {
        auto s = NewSecurity();
        QCOMPARE(s->UserList(), (QStringList{QStringLiteral("manager"), QStringLiteral("nobody"), QStringLiteral("viewer")}));
        QCOMPARE(s->GetUserId(QStringLiteral("viewer")), QString::number(FStore->Viewer));
        QCOMPARE(s->RolesList(), (QStringList{QStringLiteral("Менеджер"), QStringLiteral("Просмотр"), QStringLiteral("Склад")}));
        QVERIFY(!s->GetRoleId(QStringLiteral("Склад")).isEmpty());

        auto none = NewSecurity(estNone);
        QCOMPARE(none->UserList(), QStringList{QStringLiteral("пользователь")});
        QVERIFY(none->RolesList().isEmpty());
        QVERIFY(none->AuthUser(QStringLiteral("пользователь"), QString()));
        QVERIFY(none->UserRoles().isEmpty());
        QVERIFY(none->RolesRestraint().empty());
    }

    void restraintsHideWindowsAndButtonsPerRole()
    {
        auto s = NewSecurity();
        QVERIFY(s->AuthUser(QStringLiteral("manager"), QStringLiteral("secret")));
        QCOMPARE(s->UserRoles(), QStringLiteral("Менеджер,Склад"));
        QCOMPARE(int(s->RolesRestraint().size()), 3);
        for (int w : {1, 2, 3})
            QVERIFY(s->IsWindowAllowed(w));
        QVERIFY(!s->IsWindowAllowed(4));
        QCOMPARE(s->FindRestraint(1)->Buttons(), (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
        QCOMPARE(s->FindRestraint(3)->Buttons(), QStringList{QStringLiteral("30")});
        QVERIFY(s->FindRestraint(2)->Buttons().isEmpty());
        QVERIFY(s->IsButtonAllowed(1, 12));
        QVERIFY(!s->IsButtonAllowed(2, 12));

        // Another login in the same run: nothing of the previous user survives.
        QVERIFY(s->AuthUser(QStringLiteral("viewer"), QString()));
        QCOMPARE(s->UserRoles(), QStringLiteral("Просмотр"));
        QVERIFY(s->IsWindowAllowed(1));
        QVERIFY(!s->IsWindowAllowed(2));
        QVERIFY(s->IsButtonAllowed(1, 10));
        QVERIFY(!s->IsButtonAllowed(1, 11));

        QVERIFY(s->AuthUser(QStringLiteral("nobody"), QString()));
        QVERIFY(s->RolesAvailable().isEmpty());
        QVERIFY(s->RolesRestraint().empty());
        QVERIFY(!s->IsWindowAllowed(1));

        // The administrator sees and uses everything, without restraints.
        QVERIFY(s->AuthUser(QStringLiteral("administrator"), QStringLiteral("adminpass")));
        QVERIFY(s->RolesRestraint().empty());
        QVERIFY(s->IsWindowAllowed(99) && s->IsButtonAllowed(99, 5));
    }

    void progressEveryTenthWindow()
    {
        {
            TMSAccessSecurityAdapter a;
            a.SetRemotePath(FStore->Folder);
            a.Connect(true);
            a.StartTransaction();
            const int r = a.AddRole(QStringLiteral("many"));
            a.GrantRoleToUser(r, FStore->Nobody);
            for (int w = 100; w < 125; ++w)
                a.GrantWindowUsageToRole(w, r);
            a.Commit();
            a.Disconnect();
        }
        auto s = NewSecurity();
        QList<QPair<int, int>> calls;
        s->OnLoadButton = [&](QObject* sender, int current, int max, const QString& text) {
            QCOMPARE(sender, static_cast<QObject*>(s.get()));
            QCOMPARE(text, QStringLiteral("Загрузка меню"));
            calls.append({current, max});
        };
        QVERIFY(s->AuthUser(QStringLiteral("nobody"), QString()));
        QCOMPARE(calls, (QList<QPair<int, int>>{{10, 25}, {20, 25}}));
    }

    void changeOfUserOnlyInAdminMode()
    {
        auto s = NewSecurity();
        QVERIFY(s->AuthUser(QStringLiteral("viewer"), QString()));
        KV_EXPECT_THROW(s->ChangeUser(QStringLiteral("manager")), EKvException,
                        QStringLiteral("Сменить пользователя можно только в режиме администратора"));
        QCOMPARE(s->UserCaption(), QStringLiteral("viewer"));

        QVERIFY(s->AuthUser(QStringLiteral("administrator"), QStringLiteral("AdminPass")));
        s->ChangeUser(QStringLiteral("manager"));
        QCOMPARE(s->UserCaption(), QStringLiteral("manager"));
        QCOMPARE(s->UserId(), QString::number(FStore->Manager));
        QVERIFY(s->Allow_AdminMode());
        QVERIFY(s->IsWindowAllowed(3));
        QVERIFY(!s->IsWindowAllowed(4));
        s->ChangeUser(QStringLiteral("unknown"));
        QVERIFY(s->UserId().isEmpty());
        QVERIFY(s->RolesRestraint().empty());
    }

    void securityTypeIsFixedOnceUsed()
    {
        auto s = NewSecurity();
        s->SetSecurityType(estMSAccess);
        KV_EXPECT_THROW(s->SetSecurityType(estFirebird), EKvException,
                        QStringLiteral("Невозможно сменить плагин безопасности после его использования"));
        s->ResetSecurity();
        s->SetSecurityType(estNone);
        QVERIFY(!s->SecurityAdapter());
    }

    void rolesOfWindowsAndButtonsAreDefined()
    {
        auto s = NewSecurity();
        QStringList roles;
        s->FillRolesForWindow(roles, 1);
        QCOMPARE(roles, (QStringList{QStringLiteral("Менеджер"), QStringLiteral("Просмотр")}));
        s->DefineRolesForWindow({QStringLiteral("Склад")}, 1, QString());
        s->FillRolesForWindow(roles, 1);
        QCOMPARE(roles, QStringList{QStringLiteral("Склад")});
        // The buttons of window 1 stay: a role still holds the window.
        s->FillRolesForButton(roles, 1, 10);
        QCOMPARE(roles, (QStringList{QStringLiteral("Менеджер"), QStringLiteral("Просмотр")}));
        s->DefineRolesForButton({QStringLiteral("Склад"), QStringLiteral("нет такой")}, 1, 10, QString());
        s->FillRolesForButton(roles, 1, 10);
        QCOMPARE(roles, QStringList{QStringLiteral("Склад")});
        s->DefineRolesForWindow({}, 1, QString());
        s->FillRolesForButton(roles, 1, 10);
        QVERIFY(roles.isEmpty());
    }

    void missingStore()
    {
        QFile::remove(FStore->Folder + QStringLiteral("roles.mdb"));
        auto s = NewSecurity();
        QVERIFY(s->UserList().isEmpty());
        KV_EXPECT_THROW(s->AuthUser(QStringLiteral("manager"), QStringLiteral("Secret")), EDatabaseError,
                        QStringLiteral("не найден"));
        QVERIFY(s->AuthUser(QStringLiteral("administrator"), QStringLiteral("AdminPass")));
    }
};

QTEST_GUILESS_MAIN(TestUlvoSecurity)
#include "tst_ulvosecurity.moc"
