#pragma once
// SQLite and ODBC connections over Qt SQL (QSQLITE, QODBC). Each connection owns one
// QSqlDatabase under a unique name and finishes its statements before removing it. Statements
// of an SQLite connection run on the sqlite3 library (TSqliteStatement, SqliteStatement.h); ODBC
// statements on Qt SQL.
#include "framework/db/sql/SqlDriver.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>

// What a connection tells the statements it gave out.
class IQtSqlStatementLink {
public:
    virtual ~IQtSqlStatementLink() = default;
    // The connection closes: statements let go of their handles first.
    virtual void Release() = 0;
    // The connection object goes away.
    virtual void ConnectionGone() = 0;
};

class TQtSqlConnection : public ISqlConnection {
public:
    enum TKind { skSQLite, skODBC };

    // SQLite: database is the file path; a missing file is an error unless create is true.
    // ODBC: database is the whole ODBC connection string ("DSN=...;UID=...;PWD=...").
    TQtSqlConnection(TKind kind, const QString& database, bool create = false);
    ~TQtSqlConnection() override;

    TKind Kind() const { return FKind; }
    const QString& Database() const { return FDatabase; }
    QString DriverName() const override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::unique_ptr<ISqlTransaction> CreateTransaction(const QStringList& params = {}) override;
    ISqlTransaction* DefaultTransaction() override;
    std::unique_ptr<ISqlStatement> CreateStatement(ISqlTransaction* transaction = nullptr) override;
    QStringList GetTableNames(bool systemTables = false) override;
    QStringList GetProcedureNames() override;
    TSqlColumns TableColumns(const QString& table) override;
    QStringList PrimaryKey(const QString& table) override;
    QStringList IndexedFields(const QString& table) override;
    QStringList ReadOnlyColumns(const QString& table) override;

    // The Qt connection (open only between Open and Close).
    QSqlDatabase& Db() { return FDb; }
    // The sqlite3* handle of an open SQLite connection.
    void* SqliteHandle() const;

    // Maps a declared SQLite column type to a field type, size and precision.
    static TSqlColumn MapDeclaredType(const QString& declared);

    // Runs SQL without parameters (DDL, PRAGMA).
    void ExecDirect(const QString& sql);

    // Used by statements and transactions.
    void Attach(IQtSqlStatementLink* statement);
    void Detach(IQtSqlStatementLink* statement);
    // A schema statement ran: table columns and keys are read anew.
    void ForgetSchema();
    quint64 SchemaVersion() const override { return FSchemaVersion; }
    bool InTransaction() const { return FInTransaction; }
    void SetInTransaction(bool active) { FInTransaction = active; }
    [[noreturn]] void Fail(const QString& what, const QString& sql, const QString& driverText) const;
    // The same for an error of the Qt driver; a broken link to the server (SQLSTATE class 08, or
    // the driver's words for it) is marked as a lost connection.
    [[noreturn]] void Fail(const QString& what, const QString& sql, const QSqlError& error);
    static bool IsConnectionLost(const QSqlError& error);
    // Why a connection could not be made, in the user's words (empty: nothing a user can act on).
    static QString ConnectFailureReason(const QSqlError& error);
    // A connection that lost its server connects anew before its next use (and starts the
    // transaction that was running again); while the server does not answer, the use fails
    // with a lost-connection error.
    void Revive(const QString& sql);
    bool IsLost() const { return FLost; }
    void ForgetTransaction() { FInTransaction = false; FResumeTransaction = false; }

    // SQLite: a statement that meets another program's lock waits for it up to the busy timeout
    // in steps that keep the program live and let the user stop the wait (KvWaitStep). False
    // ends the wait: the statement then fails as the store being locked.
    bool WaitForLock(int ACount);
    // True while the connection waits for a lock: a statement started meanwhile is refused.
    bool WaitingForLock() const { return FWaitingForLock; }
    // A statement's step is over: a wait it went through ends.
    void LockWaitDone();

private:
    void RegisterSqliteFunctions();

    TKind FKind;
    QString FDatabase;
    bool FCreate;
    QString FConnectionName;
    QSqlDatabase FDb;
    QSet<IQtSqlStatementLink*> FStatements;
    bool FInTransaction = false;
    bool FLost = false;
    bool FResumeTransaction = false;
    std::unique_ptr<ISqlTransaction> FDefaultTransaction;
    QHash<QString, TSqlColumns> FColumnCache;
    quint64 FSchemaVersion = 0;
    QHash<QString, QStringList> FKeyCache;
    QElapsedTimer FLockWait;
    bool FWaitingForLock = false;
    bool FWaited = false;
};

// A new statement of an open SQLite connection (TSqliteStatement). Defined with the statement, in
// SqliteStatement.cpp: the connection's unit does not include the statement that includes it.
std::unique_ptr<ISqlStatement> CreateSqliteStatement(TQtSqlConnection* AConnection);
