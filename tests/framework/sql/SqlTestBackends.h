#pragma once
// The back ends the query contract runs on: SQLite, ODBC (libsqliteodbc's "SQLite3" driver with
// a temporary ODBCINI), PostgreSQL through ODBC (psqlODBC) and Firebird with WIN1251 and UTF8
// databases on the test servers.
#include "framework/db/sql/CustomSQLDataSet.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/db/sql/TransactionGuard.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

class TFbTestDatabase;

class TSqlTestBackend {
public:
    virtual ~TSqlTestBackend() = default;
    virtual QString Name() const = 0;
    // Makes the empty database; false with a reason when the back end is missing.
    virtual bool Setup(QString& why) = 0;
    // A new open connection to that database.
    virtual std::unique_ptr<ISqlConnection> Connect() = 0;
    // Firebird tests skip or fail without a server; others always run.
    virtual bool NeedsServer() const { return false; }
    // The database keeps code page 1251 text only.
    virtual bool Win1251Only() const { return false; }

    // The data-set classes of the back end's technology (BDE over SQLite, ADO over ODBC, IBX
    // over Firebird), owned by owner, on one connection made at the first call.
    virtual TCustomSQLTable* NewTable(QObject* owner) = 0;
    virtual TCustomSQLDataSet* NewQuery(QObject* owner) = 0;
    // Its transaction control (TDatabase, TADOConnection, TIBTransaction).
    virtual ITransactionControl& Transactions() = 0;
    // Ends the data-set connection (before the database goes away).
    virtual void DropDataSetConnection() = 0;

    // The same back end on a server of its own that the test may stop at once and start again
    // (lost connections); nullptr when the back end has no server.
    virtual std::unique_ptr<TSqlTestBackend> WithPrivateServer() { return nullptr; }
    virtual bool KillServer() { return false; }
    virtual bool ResumeServer() { return false; }
};

std::unique_ptr<TSqlTestBackend> MakeSqliteBackend();
std::unique_ptr<TSqlTestBackend> MakeOdbcBackend();
std::unique_ptr<TSqlTestBackend> MakePostgresOdbcBackend();
std::unique_ptr<TSqlTestBackend> MakeFirebirdBackend(const QString& charset);

// A temporary ODBC set-up: odbcinst.ini naming libsqliteodbc's "SQLite3" driver and psqlODBC's
// "PostgreSQL Unicode" and an empty odbc.ini, installed through ODBCSYSINI/ODBCINI for this process.
class TOdbcTestEnv {
public:
    TOdbcTestEnv();
    bool IsValid() const { return FValid; }
    // "Driver=SQLite3;Database=<file>"
    QString ConnectionString(const QString& databaseFile) const;
    QString Folder() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    bool FValid = false;
};
