#include "SqlTestBackends.h"

#include "FbTestDatabase.h"
#include "PgTestDatabase.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/qtsql/QtSqlConnection.h"

#include <QFile>
#include <QFileInfo>

TOdbcTestEnv::TOdbcTestEnv()
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    QString lib = driver;
    if (!QFileInfo::exists(lib))
        lib = QStringLiteral("libsqlite3odbc.so");
    QFile inst(FDir.filePath(QStringLiteral("odbcinst.ini")));
    if (!inst.open(QIODevice::WriteOnly))
        return;
    inst.write(QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nSetup=%1\n").arg(lib).toUtf8());
    const QString pg = TPgServer::DriverLibrary();
    if (!pg.isEmpty())
        inst.write(QStringLiteral("\n[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode)\nDriver=%1\n").arg(pg).toUtf8());
    inst.close();
    QFile ini(FDir.filePath(QStringLiteral("odbc.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return;
    ini.close();
    qputenv("ODBCSYSINI", FDir.path().toUtf8());
    qputenv("ODBCINSTINI", QByteArray("odbcinst.ini"));
    qputenv("ODBCINI", FDir.filePath(QStringLiteral("odbc.ini")).toUtf8());
    FValid = QFileInfo::exists(lib) || QFileInfo::exists(driver);
}

QString TOdbcTestEnv::ConnectionString(const QString& databaseFile) const
{
    return QStringLiteral("Driver=SQLite3;Database=%1").arg(databaseFile);
}

namespace {

class TSqliteBackend : public TSqlTestBackend {
public:
    QString Name() const override { return QStringLiteral("SQLite"); }
    bool Setup(QString& why) override
    {
        if (!FDir.isValid()) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        FFile = FDir.filePath(QStringLiteral("contract.sqlite"));
        TQtSqlConnection c(TQtSqlConnection::skSQLite, FFile, true);
        c.Open();
        return true;
    }
    std::unique_ptr<ISqlConnection> Connect() override
    {
        auto c = std::make_unique<TQtSqlConnection>(TQtSqlConnection::skSQLite, FFile);
        c->Open();
        return c;
    }
    TDatabase& Db()
    {
        if (!FDatabase) {
            FDatabase = std::make_unique<TDatabase>();
            FDatabase->SetDriverName(QStringLiteral("STANDARD"));
            FDatabase->Params().Add(QStringLiteral("PATH=") + FFile);
        }
        return *FDatabase;
    }
    TCustomSQLTable* NewTable(QObject* owner) override
    {
        auto* t = new TTable(owner);
        t->SetDatabase(&Db());
        return t;
    }
    TCustomSQLDataSet* NewQuery(QObject* owner) override
    {
        auto* q = new TQuery(owner);
        q->SetDatabase(&Db());
        return q;
    }
    ITransactionControl& Transactions() override { return Db(); }
    void DropDataSetConnection() override { FDatabase.reset(); }

private:
    QTemporaryDir FDir;
    QString FFile;
    std::unique_ptr<TDatabase> FDatabase;
};

// A database reached through unixODBC: the contract's connections by the ODBC connection string,
// the data sets as ADO's over MSDASQL.
class TAdoBackend : public TSqlTestBackend {
public:
    virtual QString OdbcConnectionString() const = 0;
    std::unique_ptr<ISqlConnection> Connect() override
    {
        auto c = std::make_unique<TQtSqlConnection>(TQtSqlConnection::skODBC, OdbcConnectionString());
        c->Open();
        return c;
    }
    TADOConnection& Conn()
    {
        if (!FAdo) {
            FAdo = std::make_unique<TADOConnection>();
            FAdo->SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"%1\"")
                                          .arg(OdbcConnectionString()));
        }
        return *FAdo;
    }
    TCustomSQLTable* NewTable(QObject* owner) override
    {
        auto* t = new TADOTable(owner);
        t->SetConnection(&Conn());
        return t;
    }
    TCustomSQLDataSet* NewQuery(QObject* owner) override
    {
        auto* q = new TADOQuery(owner);
        q->SetConnection(&Conn());
        return q;
    }
    ITransactionControl& Transactions() override { return Conn(); }
    void DropDataSetConnection() override { FAdo.reset(); }

protected:
    std::unique_ptr<TADOConnection> FAdo;
};

class TOdbcBackend : public TAdoBackend {
public:
    QString Name() const override { return QStringLiteral("ODBC"); }
    bool Setup(QString& why) override
    {
        if (!FEnv.IsValid()) {
            why = QStringLiteral("libsqliteodbc is not installed");
            return false;
        }
        FFile = FEnv.Folder() + QStringLiteral("/contract_odbc.sqlite");
        TQtSqlConnection c(TQtSqlConnection::skSQLite, FFile, true);
        c.Open();
        return true;
    }
    QString OdbcConnectionString() const override { return FEnv.ConnectionString(FFile); }
    ~TOdbcBackend() override { FAdo.reset(); } // before its folder goes

private:
    TOdbcTestEnv FEnv;
    QString FFile;
};

// PostgreSQL through unixODBC and psqlODBC: the connections of the contract and the ADO data
// sets (MSDASQL) on a fresh database of the private test server.
class TPostgresOdbcBackend : public TAdoBackend {
public:
    explicit TPostgresOdbcBackend(bool privateServer = false) : FPrivateServer(privateServer) {}
    QString Name() const override { return QStringLiteral("PostgreSQL ODBC"); }
    bool NeedsServer() const override { return true; }
    bool Setup(QString& why) override
    {
        if (!FEnv.IsValid()) {
            why = QStringLiteral("no ODBC set-up");
            return false;
        }
        if (FPrivateServer) {
            FOwnServer = TPgServer::StartPrivate(&why);
            if (!FOwnServer)
                return false;
            FServer = *FOwnServer;
        } else if (!TPgServer::Shared(FServer, &why)) {
            return false;
        }
        FDb = std::make_unique<TPgTestDatabase>(FServer);
        why = FDb->Error();
        return FDb->IsValid();
    }
    QString OdbcConnectionString() const override { return FDb->ConnectionString(); }
    std::unique_ptr<TSqlTestBackend> WithPrivateServer() override
    {
        return std::make_unique<TPostgresOdbcBackend>(true);
    }
    bool KillServer() override { return FOwnServer && FOwnServer->Kill(); }
    bool ResumeServer() override { return FOwnServer && FOwnServer->Resume(); }
    ~TPostgresOdbcBackend() override
    {
        FAdo.reset();
        FDb.reset();
        FOwnServer.reset();
    }

private:
    bool FPrivateServer;
    TOdbcTestEnv FEnv;
    TPgServer FServer;
    std::unique_ptr<TPgServer, void (*)(TPgServer*)> FOwnServer{nullptr, [](TPgServer* s) { delete s; }};
    std::unique_ptr<TPgTestDatabase> FDb;
};

class TFirebirdBackend : public TSqlTestBackend {
public:
    explicit TFirebirdBackend(const QString& charset) : FCharset(charset) {}
    QString Name() const override { return QStringLiteral("Firebird ") + FCharset; }
    bool NeedsServer() const override { return true; }
    bool Win1251Only() const override { return FCharset == QLatin1String("WIN1251"); }
    bool Setup(QString& why) override
    {
        if (!TFbTestDatabase::ServerAvailable(&why))
            return false;
        FDb = std::make_unique<TFbTestDatabase>(FCharset);
        return true;
    }
    std::unique_ptr<ISqlConnection> Connect() override { return FDb->Connect(); }
    void Ensure()
    {
        if (FIb)
            return;
        FIb = std::make_unique<TIBDatabase>();
        FIb->SetDatabaseName(FDb->DatabaseName());
        const TFbConnectParams p = FDb->Params();
        FIb->Params().Add(QStringLiteral("user_name=") + p.User);
        FIb->Params().Add(QStringLiteral("password=") + p.Password);
        FIb->Params().Add(QStringLiteral("lc_ctype=") + p.Charset);
        FTr = std::make_unique<TIBTransaction>();
        FTr->Params().SetText(QStringLiteral("read_committed\nrec_version\nnowait"));
        FTr->SetDefaultDatabase(FIb.get());
    }
    TCustomSQLTable* NewTable(QObject* owner) override
    {
        Ensure();
        auto* t = new TIBTable(owner);
        t->SetDatabase(FIb.get());
        return t;
    }
    TCustomSQLDataSet* NewQuery(QObject* owner) override
    {
        Ensure();
        auto* q = new TIBQuery(owner);
        q->SetDatabase(FIb.get());
        return q;
    }
    ITransactionControl& Transactions() override
    {
        Ensure();
        return *FTr;
    }
    void DropDataSetConnection() override
    {
        FTr.reset();
        FIb.reset();
    }
    ~TFirebirdBackend() override { DropDataSetConnection(); }

private:
    QString FCharset;
    std::unique_ptr<TFbTestDatabase> FDb;
    std::unique_ptr<TIBDatabase> FIb;
    std::unique_ptr<TIBTransaction> FTr;
};

} // namespace

std::unique_ptr<TSqlTestBackend> MakeSqliteBackend() { return std::make_unique<TSqliteBackend>(); }
std::unique_ptr<TSqlTestBackend> MakeOdbcBackend() { return std::make_unique<TOdbcBackend>(); }
std::unique_ptr<TSqlTestBackend> MakePostgresOdbcBackend() { return std::make_unique<TPostgresOdbcBackend>(); }
std::unique_ptr<TSqlTestBackend> MakeFirebirdBackend(const QString& charset)
{
    return std::make_unique<TFirebirdBackend>(charset);
}
