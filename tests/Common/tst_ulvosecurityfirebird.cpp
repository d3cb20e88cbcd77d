// The Firebird store of users and roles: the storage contract on a fresh database per case, and
// what is its own (binding to the alias, sequences, grants that never double).
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityFirebird.h"
#include "FbStoreScripts.h"
#include "SecurityAdapterContract.h"
#include "data/KvAliasConnectionList.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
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
