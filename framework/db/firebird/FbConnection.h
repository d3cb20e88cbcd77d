#pragma once
// Firebird 3 through libfbclient's object API: one attachment, any number of transactions with
// their own parameters, statements prepared once and run many times, cursors, blobs, and a
// reconnect that replaces a lost attachment. Calls on one attachment are serialised.
#include "framework/db/sql/SqlDriver.h"

#include <QRecursiveMutex>
#include <QSet>

namespace Firebird {
class IAttachment;
class ITransaction;
class FbException;
}

struct TFbConnectParams {
    QString Database;      // "host[/port]:path" as written
    QString User;
    QString Password;
    QString Charset = QStringLiteral("WIN1251"); // lc_ctype: WIN1251, NONE or UTF8
    QString Role;
};

class TFbTransaction;
class TFbStatement;

class TFbConnection : public ISqlConnection {
public:
    explicit TFbConnection(const TFbConnectParams& params);
    ~TFbConnection() override;

    const TFbConnectParams& Params() const { return FParams; }
    QString DriverName() const override { return QStringLiteral("FIREBIRD"); }
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return FAttachment != nullptr; }
    // Creates the database (with the given default character set) and stays attached.
    void CreateDatabase(const QString& defaultCharset, int pageSize = 8192);
    void DropDatabase();
    // Attaches anew; active transactions start again with their parameters (true); statements
    // prepare again on their next use.
    bool Reconnect() override;
    bool IsConnectionLost() const { return FLost; }
    // A connection known to be lost attaches anew before its next use (Reconnect); while the
    // server does not answer, the use fails with a lost-connection error.
    void Revive(const QString& sql);

    std::unique_ptr<ISqlTransaction> CreateTransaction(const QStringList& params = {}) override;
    // read_committed, rec_version, nowait, write; started by the first statement that needs it.
    ISqlTransaction* DefaultTransaction() override;
    std::unique_ptr<ISqlStatement> CreateStatement(ISqlTransaction* transaction = nullptr) override;
    QStringList GetTableNames(bool systemTables = false) override;
    QStringList GetProcedureNames() override;
    TSqlColumns TableColumns(const QString& table) override;
    QStringList PrimaryKey(const QString& table) override;
    QStringList IndexedFields(const QString& table) override;
    QStringList ReadOnlyColumns(const QString& table) override;

    // The transaction parameter words turned into a TPB (EDatabaseError on an unknown word).
    static QByteArray BuildTpb(const QStringList& params);

    // Internal to the Firebird driver.
    Firebird::IAttachment* Attachment() const { return FAttachment; }
    int Generation() const { return FGeneration; }
    QRecursiveMutex& Mutex() { return FMutex; }
    [[noreturn]] void Raise(const Firebird::FbException& e, const QString& sql);
    void CheckOpen(const QString& sql = QString()) const;
    int CharsetId() const { return FCharsetId; }
    QByteArray Encode(const QString& text) const;
    QString Decode(const char* data, int size, unsigned charsetId) const;
    void Attach(TFbTransaction* t) { FTransactions.insert(t); }
    void Detach(TFbTransaction* t) { FTransactions.remove(t); }
    void Attach(TFbStatement* s) { FStatements.insert(s); }
    void Detach(TFbStatement* s) { FStatements.remove(s); }

private:
    QByteArray BuildDpb(bool create, const QString& dbCharset, int pageSize) const;
    void DropHandles(bool serverAlive);
    QStringList QueryNames(const QString& sql, const QString& arg);

    TFbConnectParams FParams;
    int FCharsetId = 52;
    Firebird::IAttachment* FAttachment = nullptr;
    int FGeneration = 0;
    bool FLost = false;
    QRecursiveMutex FMutex;
    QSet<TFbTransaction*> FTransactions;
    QSet<TFbStatement*> FStatements;
    std::unique_ptr<TFbTransaction> FDefaultTransaction;
};

class TFbTransaction : public ISqlTransaction {
public:
    TFbTransaction(TFbConnection* connection, const QStringList& params);
    ~TFbTransaction() override;

    const QStringList& Params() const { return FParams; }
    void Start() override;
    // True also while a lost attachment waits for Reconnect, which starts it again.
    bool InTransaction() const override { return FHandle != nullptr || FPending; }
    void Commit() override;
    void Rollback() override;
    void CommitRetaining() override;
    void RollbackRetaining() override;

    // Internal: the handle, started on demand unless auto start is off (then an idle transaction
    // raises "Транзакция не активна").
    Firebird::ITransaction* Handle();
    void SetAutoStart(bool v) { FAutoStart = v; }
    // The attachment is replaced: drop the handle, start again in Resume; when it was lost, its
    // cursors fail at their next fetch.
    void Suspend(bool lost = false);
    void Resume();
    void Drop();    // the attachment closes: the transaction ends
    void ConnectionGone() { FConnection = nullptr; FHandle = nullptr; }
    // Cursors opened in this transaction end with a hard commit or rollback.
    void AddCursor(class TFbCursor* c) { FCursors.insert(c); }
    void RemoveCursor(class TFbCursor* c) { FCursors.remove(c); }

private:
    void End(bool commit, bool retaining);

    TFbConnection* FConnection;
    QStringList FParams;
    QByteArray FTpb;
    Firebird::ITransaction* FHandle = nullptr;
    bool FPending = false;
    bool FAutoStart = true;
    QSet<class TFbCursor*> FCursors;
};
