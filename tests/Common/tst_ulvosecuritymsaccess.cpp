// The MS Access store of users and roles, an SQLite "roles.mdb": the storage contract, and what is
// its own (the file, its connection, read connections, damaged files).
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "SecurityAdapterContract.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "fixtures/AccessFixtures.h"
#include "foundation/KvEncoding.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class TSqliteStoreFixture : public TSecurityStoreFixture {
public:
    TSqliteStoreFixture()
    {
        FFile = FDir.filePath(QStringLiteral("roles.mdb"));
        TMSAccessSecurityAdapter::CreateDatabase(FFile);
        FAdapter.SetRemotePath(FDir.path() + QLatin1Char('/'));
        FAdapter.Prepare();
    }
    TKvUlvoSecurityAdapter* Adapter() override { return &FAdapter; }
    bool SetUserRoleEnable(int AUser, int ARole, int AEnable) override
    {
        Exec(QStringLiteral("UPDATE MATCH_USERS SET ENABLE = %1 WHERE CODE_USERS_DICT = %2 AND CODE_ROLES_DICT = %3")
                 .arg(AEnable)
                 .arg(AUser)
                 .arg(ARole));
        return true;
    }
    void SetStoredPassword(int AUser, const QString& AValue) override
    {
        QString v = AValue;
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        Exec(QStringLiteral("UPDATE USERS_DICT SET PASSWORD = '%1' WHERE CODE = %2").arg(v).arg(AUser));
    }
    void FailWindowGrant(int AWindowId, int ARole) override
    {
        Exec(QStringLiteral("CREATE TRIGGER FAIL_GRANT BEFORE INSERT ON MATCH_ITEMS WHEN NEW.ITEM_CODE = %1 AND "
                            "NEW.CODE_ROLES_DICT = %2 BEGIN SELECT RAISE(ABORT, 'grant refused'); END")
                 .arg(AWindowId)
                 .arg(ARole));
    }
    void AddUserRow(const QString& AName, const QString& APasswordHash) override
    {
        // A store converted from MS Access has no keys on the names.
        Exec(QStringLiteral("DROP TRIGGER USERS_DICT_NAME_INSERT"));
        Exec(QStringLiteral("DROP INDEX USERS_DICT_NAME"));
        Exec(QStringLiteral("INSERT INTO USERS_DICT (NAME, ENABLE, PASSWORD) VALUES ('%1', 1, '%2')").arg(AName, APasswordHash));
    }
    void Exec(const QString& sql)
    {
        TQtSqlConnection db(TQtSqlConnection::skSQLite, FFile);
        db.Open();
        db.ExecDirect(sql);
        db.Close();
    }
    QString File() const { return FFile; }

private:
    QTemporaryDir FDir;
    QString FFile;
    TMSAccessSecurityAdapter FAdapter;
};

} // namespace

class TestUlvoSecurityMSAccess : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    QString Folder() const { return FDir.path() + QLatin1Char('/'); }

private slots:
    void init()
    {
        for (const QString& name : QDir(FDir.path()).entryList(QDir::Files))
            QFile::remove(FDir.filePath(name));
    }

    void enabledWhenTheFileExistsInAnyCase()
    {
        TMSAccessSecurityAdapter a;
        a.SetRemotePath(Folder());
        QVERIFY(!a.Enabled());
        QVERIFY(a.IsNeedLockWrite());
        TMSAccessSecurityAdapter::CreateDatabase(FDir.filePath(QStringLiteral("Roles.MDB")));
        QVERIFY(a.Enabled());
        a.Connect(false);
        a.Disconnect();
    }

    // A name another user (role) has, letter case aside in any alphabet, or a blank one is refused
    // with the name that has it, and nothing is added: the login could not tell two such accounts
    // apart. A rename to its own name in other letters goes.
    void takenNamesAreRefused()
    {
        TSqliteStoreFixture f;
        TKvUlvoSecurityAdapter* a = f.Adapter();
        a->Connect(true);
        const int anna = a->AddUser(QStringLiteral("anna"), true, QString());
        const int ivan = a->AddUser(QStringLiteral("Иванов"), true, QString());
        KV_EXPECT_THROW(a->AddUser(QStringLiteral("anna"), false, QString()), EKvException,
                        QStringLiteral("Пользователь 'anna' уже есть"));
        KV_EXPECT_THROW(a->AddUser(QStringLiteral(" ANNA "), false, QString()), EKvException,
                        QStringLiteral("Пользователь 'anna' уже есть"));
        KV_EXPECT_THROW(a->AddUser(QStringLiteral("ИВАНОВ"), false, QString()), EKvException,
                        QStringLiteral("Пользователь 'Иванов' уже есть"));
        KV_EXPECT_THROW(a->AddUser(QStringLiteral("  "), false, QString()), EKvException,
                        QStringLiteral("Пользователь: пустое имя"));
        KV_EXPECT_THROW(a->RenameUser(ivan, QStringLiteral("Anna")), EKvException,
                        QStringLiteral("Пользователь 'anna' уже есть"));
        a->RenameUser(anna, QStringLiteral("Anna"));
        QCOMPARE(KvColumnStrings(a->GetAllUsers(), QStringLiteral("NAME")), (QStringList{QStringLiteral("Anna"), QStringLiteral("Иванов")}));
        const int role = a->AddRole(QStringLiteral("r"));
        const int other = a->AddRole(QStringLiteral("Склад"));
        KV_EXPECT_THROW(a->AddRole(QStringLiteral("R")), EKvException, QStringLiteral("Роль 'r' уже есть"));
        KV_EXPECT_THROW(a->AddRole(QString()), EKvException, QStringLiteral("Роль: пустое имя"));
        KV_EXPECT_THROW(a->RenameRole(other, QStringLiteral("r")), EKvException, QStringLiteral("Роль 'r' уже есть"));
        QCOMPARE(KvColumnStrings(a->GetAllRoles(), QStringLiteral("NAME")).size(), 2);
        // Copies do not look at what the destination holds.
        a->GrantRoleToUser(role, anna);
        a->CopyRolesForUser(anna, anna, false);
        QCOMPARE(KvColumnInts(a->GetRolesForUser(anna), QStringLiteral("CODE")), (QList<int>{role, role}));
        a->Disconnect();
    }

    void createRefusesAnExistingFile()
    {
        TMSAccessSecurityAdapter::CreateDatabase(FDir.filePath(QStringLiteral("roles.mdb")));
        KV_EXPECT_THROW(TMSAccessSecurityAdapter::CreateDatabase(FDir.filePath(QStringLiteral("roles.mdb"))),
                        EKvException, QStringLiteral("уже существует"));
    }

    void readConnectionRefusesChanges()
    {
        TSqliteStoreFixture f;
        TKvUlvoSecurityAdapter* a = f.Adapter();
        a->Connect(false);
        bool refused = false;
        try {
            a->AddRole(QStringLiteral("r"));
        } catch (const EDatabaseError&) {
            refused = true;
        }
        a->Disconnect();
        QVERIFY(refused);
        // This store has no transactions of its own: a change on a write connection without
        // StartTransaction takes effect as it runs, and Disconnect keeps it.
        a->Connect(true);
        QVERIFY(a->AddRole(QStringLiteral("r")) > 0);
        a->Disconnect();
        a->Connect(false);
        QCOMPARE(KvColumnStrings(a->GetAllRoles(), QStringLiteral("NAME")), QStringList{QStringLiteral("r")});
        a->Disconnect();
    }

    void connectionStringNamesTheFileAndThePasswordSetting()
    {
        TMSAccessSecurityAdapter a;
        QCOMPARE(a.DatabasePassword(), KvDefaultRolesDbPassword);
        a.SetDatabasePassword(QStringLiteral("other"));
        QCOMPARE(a.RolesConnectionString(QStringLiteral("/c/roles.mdb")),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=True;Jet OLEDB:Database "
                                "Password=other;Data Source=\"/c/roles.mdb\""));
    }

    void theFileIsFixedAtTheFirstConnect()
    {
        TSqliteStoreFixture f;
        QTemporaryDir other;
        TMSAccessSecurityAdapter::CreateDatabase(other.filePath(QStringLiteral("roles.mdb")));
        TKvUlvoSecurityAdapter* a = f.Adapter();
        a->Connect(true);
        a->AddRole(QStringLiteral("first"));
        a->Disconnect();
        a->SetRemotePath(other.path() + QLatin1Char('/'));
        a->Connect(false);
        QCOMPARE(KvColumnStrings(a->GetAllRoles(), QStringLiteral("NAME")), QStringList{QStringLiteral("first")});
        a->Disconnect();
    }

    void emptyRolesOfAnotherFileAndOfAMissingOne()
    {
        TSqliteStoreFixture f;
        f.Adapter()->Connect(true);
        f.Adapter()->AddRole(QStringLiteral("kept"));
        f.Adapter()->Disconnect();
        const QString other = FDir.filePath(QStringLiteral("copy.mdb"));
        QVERIFY(QFile::copy(f.File(), other));
        f.Adapter()->EmptyRoles(FDir.filePath(QStringLiteral("missing.mdb"))); // nothing happens
        f.Adapter()->EmptyRoles(other);
        f.Adapter()->Connect(false);
        QCOMPARE(KvColumnStrings(f.Adapter()->GetAllRoles(), QStringLiteral("NAME")), QStringList{QStringLiteral("kept")});
        f.Adapter()->Disconnect();
        TMSAccessSecurityAdapter b;
        b.SetRemotePath(FDir.path() + QStringLiteral("/"));
        b.EmptyRoles(other);
    }

    // A "roles.mdb" brought from Windows is an MS Access file: the store converts it by the same
    // path when it first connects, keeps the original beside it, and logs in a user whose
    // password is still in the old scrambled form (the Access store never held hashes).
    void accessFileOpensByTheSamePath()
    {
        KV_NEED_ACCESS_FIXTURES();
        const QString file = FDir.filePath(QStringLiteral("roles.mdb"));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), file));
        const QByteArray original = KvFileHash(file);
        TMSAccessSecurityAdapter a;
        a.SetRemotePath(Folder());
        QVERIFY(a.Enabled());
        a.Connect(true);
        a.Disconnect();
        QCOMPARE(KvFileHash(file + QStringLiteral(".access")), original);
        QVERIFY(!TAccessConverter::IsAccessFile(file));
        {
            // The tables of the Windows store as the conversion writes Access columns: CODE an
            // AutoNumber, NAME and PASSWORD Text, ENABLE Long Integer.
            TQtSqlConnection db(TQtSqlConnection::skSQLite, file);
            db.Open();
            QCOMPARE(db.GetTableNames(), QStringList{QStringLiteral("DateTest")}); // what the file held stays
            db.ExecDirect(QStringLiteral("CREATE TABLE USERS_DICT (CODE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(50), "
                                         "ENABLE INTEGER, PASSWORD VARCHAR(50))"));
            db.ExecDirect(QStringLiteral("CREATE TABLE ROLES_DICT (CODE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(50))"));
            db.ExecDirect(QStringLiteral("CREATE TABLE MATCH_USERS (CODE_USERS_DICT INTEGER, CODE_ROLES_DICT INTEGER, ENABLE INTEGER)"));
            db.ExecDirect(QStringLiteral("CREATE TABLE MATCH_ITEMS (CODE_ROLES_DICT INTEGER, ITEM_CODE INTEGER, ENABLE INTEGER)"));
            db.ExecDirect(QStringLiteral("CREATE TABLE MATCH_BUTTONS (CODE_ROLES_DICT INTEGER, ITEM_CODE INTEGER, "
                                         "BUTTON_CODE INTEGER, ENABLE INTEGER)"));
            QString scrambled = KvEncoding::Encode(QStringLiteral("Tiger"));
            scrambled.replace(QLatin1Char('\''), QLatin1String("''"));
            db.ExecDirect(QStringLiteral("INSERT INTO USERS_DICT (NAME, ENABLE, PASSWORD) VALUES ('ivan', 1, '%1')").arg(scrambled));
            db.Close();
        }
        // A second connect finds SQLite and leaves both files alone.
        TKvUlvoSecurity security;
        security.SetRemotePath(Folder());
        QVERIFY(security.AuthUser(QStringLiteral("ivan"), QStringLiteral("tiger")));
        KV_EXPECT_THROW(security.AuthUser(QStringLiteral("ivan"), QStringLiteral("lion")), EKvException,
                        QStringLiteral("Неправильно указан пароль"));
        QCOMPARE(KvFileHash(file + QStringLiteral(".access")), original);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".access-2")));
    }

    void damagedStores_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a database") << QByteArray(4096, 'x') << QStringLiteral("");
        QTest::newRow("still MS Access") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0')
                                         << QStringLiteral("база данных MS Access");
        QTest::newRow("no tables") << QByteArray() << QStringLiteral("");
    }

    void damagedStores()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        {
            QFile file(FDir.filePath(QStringLiteral("roles.mdb")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TKvUlvoSecurity security;
        security.SetRemotePath(Folder());
        KV_EXPECT_THROW(security.LoadRoles(), EDatabaseError, error);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TSecurityAdapterContract contract([] { return std::make_unique<TSqliteStoreFixture>(); });
        status |= QTest::qExec(&contract, argc, argv);
    }
    {
        TestUlvoSecurityMSAccess own;
        status |= QTest::qExec(&own, argc, argv);
    }
    return status;
}

#include "tst_ulvosecuritymsaccess.moc"
