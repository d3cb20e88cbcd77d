// The Firebird store of users and roles: the storage contract on a fresh database per case, and
// what is its own (binding to the alias, sequences, grants that never double).
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityFirebird.h"
#include "FbStoreScripts.h"
#include "SecurityAdapterContract.h"
#include "data/KvAliasConnectionList.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// One database for the whole run (creating one takes seconds): each fixture empties it.
const TFbTestDatabase& SharedDb()
{
    static std::unique_ptr<TFbTestDatabase> db;
    if (!db) {
        db = std::make_unique<TFbTestDatabase>();
        KvRunFbScript(*db, QStringLiteral("firebird-security.sql"));
    }
    return *db;
}

class TFbStoreFixture : public TSecurityStoreFixture {
public:
    TFbStoreFixture()
    {
        Db().Exec(QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM ULVO_MATCH_BUTTONS; DELETE FROM ULVO_MATCH_ITEMS; "
                                 "DELETE FROM ULVO_MATCH_USERS; DELETE FROM ULVO_ROLES_DICT; DELETE FROM ULVO_USERS_DICT; END"));
        KvWriteFbAlias(Folder(), QStringLiteral("SECURITY"), Db());
        FAdapter.SetRemotePath(Folder());
        FAdapter.SetConnectionAlias(QStringLiteral("security"));
        FAdapter.Prepare();
    }
    ~TFbStoreFixture() override
    {
        FAdapter.Disconnect();
        if (FTrigger) {
            Db().Exec(QStringLiteral("DROP TRIGGER FAIL_GRANT"));
            Db().Exec(QStringLiteral("DROP EXCEPTION GRANT_REFUSED"));
        }
    }
    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    TKvUlvoSecurityAdapter* Adapter() override { return &FAdapter; }
    TFirebirdSecurityAdapter* Fb() { return &FAdapter; }
    bool SetUserRoleEnable(int, int, int) override { return false; }
    void SetStoredPassword(int AUser, const QString& AValue) override
    {
        QString v = AValue;
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        Db().Exec(QStringLiteral("UPDATE ULVO_USERS_DICT SET PASSWORD = '%1' WHERE CODE = %2").arg(v).arg(AUser));
    }
    void FailWindowGrant(int AWindowId, int ARole) override
    {
        Db().Exec(QStringLiteral("CREATE EXCEPTION GRANT_REFUSED 'grant refused'"));
        Db().Exec(QStringLiteral("CREATE TRIGGER FAIL_GRANT FOR ULVO_MATCH_ITEMS BEFORE INSERT AS BEGIN "
                                 "IF (NEW.ITEM_CODE = %1 AND NEW.CODE_ROLES_DICT = %2) THEN EXCEPTION GRANT_REFUSED; END")
                      .arg(AWindowId)
                      .arg(ARole));
        FTrigger = true;
    }
    void AddUserRow(const QString& AName, const QString& APasswordHash) override
    {
        Db().Exec(QStringLiteral("INSERT INTO ULVO_USERS_DICT (CODE, NAME, ENABLE, PASSWORD) VALUES "
                                 "(NEXT VALUE FOR SEQ_ULVO_USERS_DICT, '%1', 1, '%2')")
                      .arg(AName, APasswordHash));
    }
    const TFbTestDatabase& Db() const { return SharedDb(); }

private:
    QTemporaryDir FDir;
    TFirebirdSecurityAdapter FAdapter;
    bool FTrigger = false;
};

} // namespace

class TestUlvoSecurityFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KvInstallAliasListLoader();
        KV_REQUIRE_FB_SERVER();
    }

    void bindingToTheAlias_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("error");
        QTest::newRow("found without case") << "IBX" << "Security" << "";
        QTest::newRow("unknown alias") << "IBX" << "other" << "Соединение с именем other не найдено";
        QTest::newRow("empty alias") << "IBX" << "" << "Соединение с именем  не найдено";
        QTest::newRow("not IBX") << "ADO" << "SECURITY"
                                 << "Тип соединения с именем SECURITY не подходит для плагина безопасности Firebird";
    }
    void bindingToTheAlias()
    {
        QFETCH(QString, type);
        QFETCH(QString, alias);
        QFETCH(QString, error);
        QTemporaryDir dir;
        KvWriteFbAlias(dir.path() + QLatin1Char('/'), QStringLiteral("SECURITY"), SharedDb(), type);
        TFirebirdSecurityAdapter a;
        a.SetRemotePath(dir.path() + QLatin1Char('/'));
        a.SetConnectionAlias(alias);
        QCOMPARE(a.Enabled(), !alias.isEmpty());
        QVERIFY(!a.IsNeedLockWrite());
        if (!error.isEmpty()) {
            KV_EXPECT_THROW(a.Prepare(), EKvException, error);
            return;
        }
        a.Prepare();
        a.Connect(false);
        a.Disconnect();
    }

    // Codes come from the sequences; grants by code and copies never double a row; granting all
    // roles keeps the user's own.
    void sequencesAndMerges()
    {
        TFbStoreFixture f;
        TFirebirdSecurityAdapter* a = f.Fb();
        a->Connect(true);
        a->StartTransaction();
        const int u = a->AddUser(QStringLiteral("u"), true, QString());
        QCOMPARE(a->NextUserId(), u + 1);
        const int r = a->AddRole(QStringLiteral("r"));
        QCOMPARE(a->NextRoleId(), r + 1);
        const int r2 = a->AddRole(QStringLiteral("r2"));
        a->GrantRoleToUser(r, u);
        a->GrantRoleToUser(r, u);
        a->GrantRoleToUserByNames(QStringLiteral("r"), QStringLiteral("u"));
        a->GrantAllRolesToUser(u);
        a->GrantAllRolesToUser(u);
        a->CopyRolesForUser(u, u, false);
        a->GrantButtonUsageToRole(1, 2, r);
        a->GrantButtonUsageToRole(1, 2, r);
        a->CopyButtonsForRole(r, r, false);
        a->CopyWindowsForRole(r, r2, false);
        a->Commit();
        a->Disconnect();
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT CODE_ROLES_DICT FROM ULVO_MATCH_USERS ORDER BY 1")),
                 (QStringList{QString::number(r), QString::number(r2)}));
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT COUNT(*) FROM ULVO_MATCH_BUTTONS")), QStringList{QStringLiteral("1")});
    }

    // The write transaction is started by the caller once; reads of the session see its changes,
    // other sessions only after the commit.
    void transactions()
    {
        TFbStoreFixture f;
        TFirebirdSecurityAdapter* a = f.Fb();
        a->Connect(true);
        a->StartTransaction();
        bool refused = false;
        try {
            a->StartTransaction();
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
        a->AddRole(QStringLiteral("pending"));
        QCOMPARE(KvColumnStrings(a->GetAllRoles(), QStringLiteral("NAME")), QStringList{QStringLiteral("pending")});
        QVERIFY(f.Db().Rows(QStringLiteral("SELECT NAME FROM ULVO_ROLES_DICT")).isEmpty());
        a->Commit();
        a->Commit(); // nothing active: nothing happens
        a->Rollback();
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT NAME FROM ULVO_ROLES_DICT")), QStringList{QStringLiteral("pending")});
        QCOMPARE(KvColumnStrings(a->GetAllRoles(), QStringLiteral("NAME")), QStringList{QStringLiteral("pending")});
        a->Disconnect();
    }

    // After a commit the reads run in the read transaction, also those whose statements a write
    // prepared: a log-in check of a name no one has leaves the write transaction idle, so the next
    // one starts, and emptying the store empties it for good.
    void readsAfterACommitLeaveTheWriteTransaction()
    {
        TFbStoreFixture f;
        TFirebirdSecurityAdapter* a = f.Fb();
        a->Connect(true);
        a->StartTransaction();
        a->AddUser(QStringLiteral("anna"), true, QString());
        a->Commit();
        KV_EXPECT_THROW(a->AuthUser(QStringLiteral("ghost"), QStringLiteral("x")), EKvException,
                        QStringLiteral("Пользователь ghost не найден в системе"));
        a->StartTransaction();
        a->AddRole(QStringLiteral("Склад"));
        a->Commit();
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT NAME FROM ULVO_ROLES_DICT")), QStringList{QStringLiteral("Склад")});
        a->EmptyRoles(QString());
        a->Disconnect();
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT COUNT(*) FROM ULVO_USERS_DICT")), QStringList{QStringLiteral("0")});
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT COUNT(*) FROM ULVO_ROLES_DICT")), QStringList{QStringLiteral("0")});
    }

    // Sequences of the store's own calls, each step checked as it runs and the tables read back
    // after Disconnect. A step is "call" or "call arg"; "call! error" runs the call (an addition
    // adds the role "X") and expects the error. "hand" takes the unopened role list, "open NAMES"
    // opens the list handed out last and checks its names, "read NAMES" reads the roles now,
    // "idle" checks that no write transaction runs; NAMES are joined by ",".
    void operationSequences_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored");
        const QStringList none;
        const QString active = QStringLiteral("Транзакция уже активна");
        const QString refused = KvFirebirdSecurityNoTransactionText;
        QTest::newRow("list opened after the commit")
            << none << QStringList{"start", "add A", "hand", "commit", "open A", "idle", "start", "add B", "commit"}
            << QStringList{"A", "B"};
        QTest::newRow("list opened after a rollback")
            << none << QStringList{"start", "add A", "hand", "rollback", "open ", "idle", "start", "add B", "commit"}
            << QStringList{"B"};
        QTest::newRow("list handed out before, opened inside, again after")
            << QStringList{"Old"}
            << QStringList{"hand", "start", "add A", "open A,Old", "commit", "open A,Old", "idle", "start", "commit"}
            << QStringList{"A", "Old"};
        QTest::newRow("change outside the transaction")
            << QStringList{"Old"} << QStringList{"add! " + refused, "idle", "read Old", "disconnect", "connect", "read Old"}
            << QStringList{"Old"};
        QTest::newRow("change after the commit")
            << none << QStringList{"start", "add A", "commit", "add! " + refused, "idle", "start", "add B", "commit"}
            << QStringList{"A", "B"};
        QTest::newRow("reads before, inside and after")
            << QStringList{"Old"} << QStringList{"read Old", "start", "add A", "read A,Old", "commit", "read A,Old", "idle"}
            << QStringList{"A", "Old"};
        QTest::newRow("second start refused, the first goes on")
            << none << QStringList{"start", "add A", "start! " + active, "add B", "commit", "idle"}
            << QStringList{"A", "B"};
        QTest::newRow("emptying after a late list")
            << QStringList{"Old"} << QStringList{"start", "add A", "hand", "commit", "open A,Old", "empty", "idle", "read "}
            << none;
        QTest::newRow("emptying in the caller's transaction, rolled back")
            << QStringList{"Old"} << QStringList{"start", "empty", "read ", "rollback", "read Old"} << QStringList{"Old"};
        QTest::newRow("emptying in the caller's transaction, then a change")
            << QStringList{"Old"} << QStringList{"start", "empty", "add A", "commit", "idle"} << QStringList{"A"};
        QTest::newRow("disconnect with an open transaction rolls it back")
            << QStringList{"Old"} << QStringList{"start", "add A", "disconnect", "connect", "idle", "read Old"}
            << QStringList{"Old"};
        QTest::newRow("a new connection needs its own start")
            << none << QStringList{"start", "add A", "commit", "disconnect", "connect", "add! " + refused, "start", "add B", "commit"}
            << QStringList{"A", "B"};
    }
    void operationSequences()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        TFbStoreFixture f;
        for (const QString& name : before)
            f.Db().Exec(QStringLiteral("INSERT INTO ULVO_ROLES_DICT (CODE, NAME) VALUES (NEXT VALUE FOR SEQ_ULVO_ROLES_DICT, '%1')")
                            .arg(name));
        TFirebirdSecurityAdapter* a = f.Fb();
        const auto names = [](const QString& AText) {
            return AText.isEmpty() ? QStringList() : AText.split(QLatin1Char(','));
        };
        TDataSet* handed = nullptr;
        a->Connect(true);
        for (const QString& step : steps) {
            const QString call = step.section(QLatin1Char(' '), 0, 0);
            const bool fails = call.endsWith(QLatin1Char('!'));
            const QString arg = fails ? QStringLiteral("X") : step.section(QLatin1Char(' '), 1);
            const auto run = [&](const QString& AName) {
                if (AName == QLatin1String("start"))
                    a->StartTransaction();
                else if (AName == QLatin1String("commit"))
                    a->Commit();
                else if (AName == QLatin1String("rollback"))
                    a->Rollback();
                else if (AName == QLatin1String("connect"))
                    a->Connect(true);
                else if (AName == QLatin1String("disconnect"))
                    a->Disconnect();
                else if (AName == QLatin1String("add"))
                    a->AddRole(arg);
                else if (AName == QLatin1String("empty"))
                    a->EmptyRoles(QString());
                else if (AName == QLatin1String("hand"))
                    handed = a->GetAllRoles();
                else if (AName == QLatin1String("open"))
                    QCOMPARE(KvColumnStrings(handed, QStringLiteral("NAME")), names(arg));
                else if (AName == QLatin1String("read"))
                    QCOMPARE(KvColumnStrings(a->GetAllRoles(), QStringLiteral("NAME")), names(arg));
                else if (AName == QLatin1String("idle"))
                    QVERIFY(!a->WriteTransaction()->InTransaction());
                else
                    QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            };
            if (fails) {
                const QString error = step.section(QLatin1Char(' '), 1);
                QString raised;
                try {
                    run(call.chopped(1));
                } catch (const std::exception& e) {
                    raised = EKvException::CreateFromException(e).Message();
                }
                QVERIFY2(raised.contains(error), qPrintable(step + QStringLiteral(": ") + raised));
            } else {
                try {
                    run(call);
                } catch (const std::exception& e) {
                    QFAIL(qPrintable(step + QStringLiteral(": ") + EKvException::CreateFromException(e).Message()));
                }
            }
            if (QTest::currentTestFailed())
                return;
        }
        a->Disconnect();
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT NAME FROM ULVO_ROLES_DICT ORDER BY NAME")), stored);
    }

    // Every kind of change is refused while the write transaction is idle, before it writes or
    // draws a code, and the refusal starts nothing.
    void changesOutsideTheTransactionAreRefused()
    {
        TFbStoreFixture f;
        f.Db().Exec(QStringLiteral("INSERT INTO ULVO_USERS_DICT (CODE, NAME, ENABLE, PASSWORD) VALUES (1, 'anna', 1, '')"));
        f.Db().Exec(QStringLiteral("INSERT INTO ULVO_ROLES_DICT (CODE, NAME) VALUES (1, 'r')"));
        f.Db().Exec(QStringLiteral("INSERT INTO ULVO_MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE) VALUES (1, 5)"));
        const auto tables = [&f] {
            return f.Db().Rows(QStringLiteral(
                "SELECT (SELECT LIST(NAME || ':' || ENABLE) FROM ULVO_USERS_DICT) || '|' || (SELECT LIST(NAME) FROM "
                "ULVO_ROLES_DICT) || '|' || (SELECT COUNT(*) FROM ULVO_MATCH_USERS) || '|' || (SELECT LIST(ITEM_CODE) FROM "
                "ULVO_MATCH_ITEMS) || '|' || (SELECT COUNT(*) FROM ULVO_MATCH_BUTTONS) || '|' || GEN_ID(SEQ_ULVO_USERS_DICT, "
                "0) || '|' || GEN_ID(SEQ_ULVO_ROLES_DICT, 0) FROM RDB$DATABASE"));
        };
        const QStringList was = tables();
        TFirebirdSecurityAdapter* a = f.Fb();
        const QList<std::pair<const char*, std::function<void()>>> changes{
            {"AddUser", [a] { a->AddUser(QStringLiteral("boris"), true, QString()); }},
            {"RenameUser", [a] { a->RenameUser(1, QStringLiteral("anya")); }},
            {"SetEnableUser", [a] { a->SetEnableUser(1, false); }},
            {"ChangeUserPassword", [a] { a->ChangeUserPassword(1, QString()); }},
            {"DeleteUser", [a] { a->DeleteUser(1); }},
            {"AddRole", [a] { a->AddRole(QStringLiteral("r2")); }},
            {"RenameRole", [a] { a->RenameRole(1, QStringLiteral("r3")); }},
            {"DeleteRole", [a] { a->DeleteRole(1); }},
            {"GrantRoleToUser", [a] { a->GrantRoleToUser(1, 1); }},
            {"GrantRoleToUserByNames", [a] { a->GrantRoleToUserByNames(QStringLiteral("r"), QStringLiteral("anna")); }},
            {"GrantAllRolesToUser", [a] { a->GrantAllRolesToUser(1); }},
            {"GrantWindowUsageToRole", [a] { a->GrantWindowUsageToRole(6, 1); }},
            {"RevokeAllWindowsUsageForRole", [a] { a->RevokeAllWindowsUsageForRole(1); }},
            {"GrantButtonUsageToRole", [a] { a->GrantButtonUsageToRole(5, 2, 1); }},
            {"CopyWindowsForRole", [a] { a->CopyWindowsForRole(1, 2, true); }},
            {"RevokeUsageWindowFromAllRoles", [a] { a->RevokeUsageWindowFromAllRoles(5); }},
            {"GrantWindowUsageToRoleByName", [a] { a->GrantWindowUsageToRoleByName(7, QStringLiteral("r")); }},
            {"NextUserId", [a] { a->NextUserId(); }},
        };
        a->Connect(true);
        for (const auto& [name, change] : changes) {
            KV_EXPECT_THROW(change(), EKvException, KvFirebirdSecurityNoTransactionText);
            QVERIFY2(!a->WriteTransaction()->InTransaction(), name);
        }
        a->Disconnect();
        QCOMPARE(tables(), was);
    }

    // The security object of a configuration naming the Firebird store logs a user in through it.
    void securityObjectUsesTheStore()
    {
        TFbStoreFixture f;
        {
            TFirebirdSecurityAdapter* a = f.Fb();
            a->Connect(true);
            a->StartTransaction();
            const int u = a->AddUser(QStringLiteral("anna"), true, QString());
            const int r = a->AddRole(QStringLiteral("Склад"));
            a->GrantRoleToUser(r, u);
            a->GrantWindowUsageToRole(12, r);
            a->GrantButtonUsageToRole(12, 3, r);
            a->Commit();
            a->Disconnect();
        }
        TKvUlvoSecurity security;
        security.SetRemotePath(f.Folder());
        security.SetSecurityType(estFirebird);
        security.SetConnectionAlias(QStringLiteral("SECURITY"));
        QVERIFY(qobject_cast<TFirebirdSecurityAdapter*>(security.SecurityAdapter()));
        security.LoadRoles();
        QCOMPARE(security.UserList(), QStringList{QStringLiteral("anna")});
        QVERIFY(security.AuthUser(QStringLiteral("anna"), QString()));
        QCOMPARE(security.RolesAvailable(), QStringList{QStringLiteral("Склад")});
        QVERIFY(security.IsWindowAllowed(12));
        QVERIFY(security.IsButtonAllowed(12, 3));
        QVERIFY(!security.IsButtonAllowed(12, 4));

        // The admin window's role choices go through the security object, each in its own write
        // transaction, committed.
        security.DefineRolesForWindow({QStringLiteral("Склад")}, 13, QString());
        security.DefineRolesForButton({QStringLiteral("Склад"), QStringLiteral("нет такой")}, 13, 5, QString());
        security.DefineRolesForWindow({}, 12, QString());
        QStringList roles;
        security.FillRolesForButton(roles, 13, 5);
        QCOMPARE(roles, QStringList{QStringLiteral("Склад")});
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT ITEM_CODE FROM ULVO_MATCH_ITEMS")), QStringList{QStringLiteral("13")});
        QCOMPARE(f.Db().Rows(QStringLiteral("SELECT ITEM_CODE || ':' || BUTTON_CODE FROM ULVO_MATCH_BUTTONS")),
                 QStringList{QStringLiteral("13:5")});
        QVERIFY(!qobject_cast<TFirebirdSecurityAdapter*>(security.SecurityAdapter())->WriteTransaction()->InTransaction());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KvInstallAliasListLoader();
    int status = 0;
    {
        QString why;
        if (!TFbTestDatabase::ServerAvailable(&why)) {
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {
                qCritical("Firebird test server missing: %s", qPrintable(why));
                return 1;
            }
            qWarning("Firebird test server missing, store tests skipped: %s", qPrintable(why));
        } else {
            TSecurityAdapterContract suite([] { return std::make_unique<TFbStoreFixture>(); });
            status |= QTest::qExec(&suite, argc, argv);
        }
    }
    TestUlvoSecurityFirebird own;
    status |= QTest::qExec(&own, argc, argv);
    return status;
}

#include "tst_ulvosecurityfirebird.moc"
