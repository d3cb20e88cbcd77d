#pragma once
// The IBX classes over libfbclient: TIBDatabase (one attachment) and TIBTransaction (any number
// per attachment, each with its own parameters).
#include "framework/core/Component.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/db/sql/TransactionGuard.h"
#include "framework/text/StringList.h"

#include <QPointer>
#include <memory>

class TIBTransaction;
class TDataSet;

class TIBDatabase : public TComponent {
    Q_OBJECT
public:
    explicit TIBDatabase(QObject* owner = nullptr);
    ~TIBDatabase() override;

    // "host[/port]:path" as written.
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);
    // "user_name=", "password=", "lc_ctype=" (default WIN1251), "sql_role_name=".
    TStringList& Params() { return FParams; }
    int SQLDialect() const { return 3; }
    void SetSQLDialect(int) {}
    bool LoginPrompt() const { return false; }
    void SetLoginPrompt(bool) {}
    TIBTransaction* DefaultTransaction() const { return FDefaultTransaction; }
    void SetDefaultTransaction(TIBTransaction* t) { FDefaultTransaction = t; }

    bool Connected() const;
    void SetConnected(bool v) { v ? Open() : Close(); }
    void Open();
    void Close();
    // Attaches anew after a lost connection; active transactions start again, statements
    // prepare again on their next use.
    void Reconnect();
    bool IsConnectionLost() const;
    // A new database with the same name and params, not yet connected.
    TIBDatabase* Clone(QObject* owner = nullptr) const;

    QStringList GetTableNames(bool systemTables = false);
    QStringList GetFieldNames(const QString& table);

    TFbConnection* Connection(); // connects on demand

private:
    TFbConnectParams MakeParams() const;

    QString FDatabaseName;
    TStringList FParams;
    std::unique_ptr<TFbConnection> FConnection;
    QPointer<TIBTransaction> FDefaultTransaction;
};

enum TTransactionAction { taRollback, taCommit, taRollbackRetaining, taCommitRetaining };

class TIBTransaction : public TComponent, public ITransactionControl {
    Q_OBJECT
public:
    explicit TIBTransaction(QObject* owner = nullptr);
    ~TIBTransaction() override;

    TIBDatabase* DefaultDatabase() const { return FDatabase; }
    void SetDefaultDatabase(TIBDatabase* db);
    // read_committed, rec_version, no_rec_version, nowait, wait, read, write, concurrency,
    // consistency; anything else: "Неизвестный параметр транзакции '%1'".
    TStringList& Params() { return FParams; }
    TTransactionAction DefaultAction() const { return FDefaultAction; }
    void SetDefaultAction(TTransactionAction a) { FDefaultAction = a; }
    // Whether a set or statement that needs the transaction starts it when idle (the default).
    // Off, only StartTransaction starts it: a statement run while it is idle raises "Транзакция
    // не активна" and starts nothing.
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool v);

    bool InTransaction() const override;
    bool Active() const { return InTransaction(); }
    void SetActive(bool v);
    void StartTransaction() override;
    // A hard commit or rollback closes the data sets bound to this transaction.
    void Commit() override;
    void Rollback() override;
    void CommitRetaining();
    void RollbackRetaining();

    // For the data sets and statements.
    TFbTransaction* Handle();
    void AddDataSet(TDataSet* ds);
    void RemoveDataSet(TDataSet* ds);

private:
    void CloseDataSets();

    QPointer<TIBDatabase> FDatabase;
    TStringList FParams;
    TTransactionAction FDefaultAction = taRollback;
    bool FAutoStart = true;
    std::unique_ptr<TFbTransaction> FHandle;
    quint64 FConnectionSerial = 0;
    QList<QPointer<TDataSet>> FDataSets;
};
