#pragma once
// TADOConnection: an ADO connection string translated to SQLite or ODBC (see
// TAdoConnectionString); transactions by BeginTrans/CommitTrans/RollbackTrans.
#include "framework/core/Component.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/db/sql/TransactionGuard.h"

#include <memory>

class TADOConnection : public TComponent, public ITransactionControl {
    Q_OBJECT
public:
    explicit TADOConnection(QObject* owner = nullptr);
    ~TADOConnection() override;

    const QString& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& text);
    bool LoginPrompt() const { return false; }
    void SetLoginPrompt(bool) {}

    bool Connected() const;
    void SetConnected(bool v) { v ? Open() : Close(); }
    void Open();
    void Close();
    void Reconnect();

    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const override;
    void StartTransaction() override { BeginTrans(); }
    void Commit() override { CommitTrans(); }
    void Rollback() override { RollbackTrans(); }

    QStringList GetTableNames(bool systemTables = false);
    QStringList GetFieldNames(const QString& table);
    // The stored procedures the provider's database keeps (none on Jet, which SQLite stands for).
    QStringList GetProcedureNames();
    // Runs SQL without rows; gives the rows affected.
    qint64 Execute(const QString& sql);

    ISqlConnection* SqlConnection();
    ISqlTransaction* SqlTransaction();

private:
    QString FConnectionString;
    std::unique_ptr<ISqlConnection> FConnection;
};
