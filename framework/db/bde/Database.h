#pragma once
// TDatabase: a BDE-style connection by alias (or by driver name and Params), registered in
// Session() under its DatabaseName so that queries and tables find it by that name.
// Without an explicit transaction every change is committed at once.
#include "framework/core/Component.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/db/sql/TransactionGuard.h"
#include "framework/text/StringList.h"

#include <memory>

class TDatabase : public TComponent, public ITransactionControl {
    Q_OBJECT
public:
    explicit TDatabase(QObject* owner = nullptr);
    ~TDatabase() override;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);
    const QString& AliasName() const { return FAliasName; }
    void SetAliasName(const QString& name);
    // "STANDARD", "INTRBASE", "ODBC" when no alias is used; alias keys then come from Params.
    const QString& DriverName() const { return FDriverName; }
    void SetDriverName(const QString& name);
    // "USER NAME=", "PASSWORD=", "LC_CTYPE=" (and alias keys with DriverName).
    TStringList& Params() { return FParams; }
    bool LoginPrompt() const { return false; }
    void SetLoginPrompt(bool) {}
    bool KeepConnection() const { return true; }
    void SetKeepConnection(bool) {}

    bool Connected() const;
    void SetConnected(bool v) { v ? Open() : Close(); }
    void Open();
    void Close();
    // Connects anew after a lost connection (Firebird keeps its transactions).
    void Reconnect();
    // A new database on the same alias and params (for another thread), not yet connected.
    TDatabase* Clone(QObject* owner = nullptr) const;

    bool InTransaction() const override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    QStringList GetTableNames(bool systemTables = false);
    QStringList GetFieldNames(const QString& table);
    // The stored procedures of the database (none on SQLite).
    QStringList GetProcedureNames();
    // Runs SQL without rows (parameters ":name" from params); gives the rows affected.
    qint64 Execute(const QString& sql);

    // For the data sets.
    ISqlConnection* SqlConnection();
    ISqlTransaction* SqlTransaction();
    void WriteDone(bool ok);

private:
    void Reset();

    QString FDatabaseName;
    QString FAliasName;
    QString FDriverName;
    TStringList FParams;
    std::unique_ptr<ISqlConnection> FConnection;
    std::unique_ptr<ISqlTransaction> FTransaction;
    bool FExplicit = false;
};
