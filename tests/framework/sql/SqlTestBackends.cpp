#include "SqlTestBackends.h"

#include "FbTestDatabase.h"
#include "framework/db/firebird/FbConnection.h"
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

private:
    QTemporaryDir FDir;
    QString FFile;
};

class TOdbcBackend : public TSqlTestBackend {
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
    std::unique_ptr<ISqlConnection> Connect() override
    {
        auto c = std::make_unique<TQtSqlConnection>(TQtSqlConnection::skODBC, FEnv.ConnectionString(FFile));
        c->Open();
        return c;
    }

private:
    TOdbcTestEnv FEnv;
    QString FFile;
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

private:
    QString FCharset;
    std::unique_ptr<TFbTestDatabase> FDb;
};

} // namespace

std::unique_ptr<TSqlTestBackend> MakeSqliteBackend() { return std::make_unique<TSqliteBackend>(); }
std::unique_ptr<TSqlTestBackend> MakeOdbcBackend() { return std::make_unique<TOdbcBackend>(); }
std::unique_ptr<TSqlTestBackend> MakeFirebirdBackend(const QString& charset)
{
    return std::make_unique<TFirebirdBackend>(charset);
}
