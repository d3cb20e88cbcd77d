#include "framework/db/firebird/IBDatabase.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"

TIBDatabase::TIBDatabase(QObject* owner) : TComponent(owner)
{
    FParams.OnChange = [this](QObject*) {
        if (FConnection && !FConnection->IsOpen())
            FConnection.reset();
    };
}

TIBDatabase::~TIBDatabase()
{
    try {
        Close();
    } catch (...) {
        qCWarning(lcFirebird).noquote() << "Database not closed cleanly when destroyed:" << CurrentExceptionMessage();
    }
}

void TIBDatabase::SetDatabaseName(const QString& name)
{
    Close();
    FConnection.reset();
    FDatabaseName = name.trimmed();
}

TFbConnectParams TIBDatabase::MakeParams() const
{
    TFbConnectParams p;
    p.Database = FDatabaseName;
    p.User = FParams.Values(QStringLiteral("user_name"));
    p.Password = FParams.Values(QStringLiteral("password"));
    p.Role = FParams.Values(QStringLiteral("sql_role_name"));
    const QString lc = FParams.Values(QStringLiteral("lc_ctype"));
    if (!lc.isEmpty())
        p.Charset = lc;
    return p;
}

bool TIBDatabase::Connected() const
{
    return FConnection && FConnection->IsOpen();
}

void TIBDatabase::Open()
{
    if (Connected())
        return;
    if (FDatabaseName.isEmpty())
        throw EDatabaseError(msg::BdeNoDatabase);
    if (!FConnection)
        FConnection = std::make_unique<TFbConnection>(MakeParams());
    FConnection->Open();
}

void TIBDatabase::Close()
{
    if (FConnection)
        FConnection->Close();
}

void TIBDatabase::Reconnect()
{
    if (!FConnection)
        Open();
    else
        FConnection->Reconnect();
}

bool TIBDatabase::IsConnectionLost() const
{
    return FConnection && FConnection->IsConnectionLost();
}

TIBDatabase* TIBDatabase::Clone(QObject* owner) const
{
    auto* db = new TIBDatabase(owner);
    db->FDatabaseName = FDatabaseName;
    db->FParams.SetText(FParams.Text());
    return db;
}

QStringList TIBDatabase::GetTableNames(bool systemTables)
{
    return Connection()->GetTableNames(systemTables);
}

QStringList TIBDatabase::GetFieldNames(const QString& table)
{
    return Connection()->GetFieldNames(table);
}

TFbConnection* TIBDatabase::Connection()
{
    Open();
    return FConnection.get();
}

// ---------------------------------------------------------------------------------------------

TIBTransaction::TIBTransaction(QObject* owner) : TComponent(owner)
{
    FParams.OnChange = [this](QObject*) {
        if (FHandle && !FHandle->InTransaction())
            FHandle.reset();
    };
}

TIBTransaction::~TIBTransaction()
{
    if (FHandle && FHandle->InTransaction()) {
        try {
            if (FDefaultAction == taCommit || FDefaultAction == taCommitRetaining)
                FHandle->Commit();
            else
                FHandle->Rollback();
        } catch (...) {
            qCWarning(lcFirebird).noquote() << "Transaction not ended by its default action when destroyed:"
                                          << CurrentExceptionMessage();
        }
    }
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* db)
{
    // The database it already has: a running transaction goes on (the sources of a report share
    // one, and each names its database as it connects).
    if (db == FDatabase) {
        if (db && !db->DefaultTransaction())
            db->SetDefaultTransaction(this);
        return;
    }
    if (InTransaction())
        throw EDatabaseError(msg::SqlTransactionActive);
    FHandle.reset();
    FDatabase = db;
    if (db && !db->DefaultTransaction())
        db->SetDefaultTransaction(this);
}

TFbTransaction* TIBTransaction::Handle()
{
    if (!FDatabase)
        throw EDatabaseError(msg::SqlNotConnected);
    TFbConnection* c = FDatabase->Connection();
    if (!FHandle || FConnectionSerial != c->Serial()) {
        QStringList words;
        for (int i = 0; i < FParams.Count(); ++i)
            if (!FParams[i].trimmed().isEmpty())
                words.append(FParams[i].trimmed());
        if (words.isEmpty())
            words = {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
        FHandle.reset(static_cast<TFbTransaction*>(c->CreateTransaction(words).release()));
        FHandle->SetAutoStart(FAutoStart);
        FConnectionSerial = c->Serial();
    }
    return FHandle.get();
}

bool TIBTransaction::InTransaction() const
{
    return FHandle && FHandle->InTransaction();
}

void TIBTransaction::SetActive(bool v)
{
    if (v == InTransaction())
        return;
    v ? StartTransaction() : Rollback();
}

void TIBTransaction::SetAutoStart(bool v)
{
    FAutoStart = v;
    if (FHandle)
        FHandle->SetAutoStart(v);
}

void TIBTransaction::StartTransaction()
{
    Handle()->Start();
}

void TIBTransaction::CloseDataSets()
{
    const auto sets = FDataSets;
    for (const auto& ds : sets)
        if (ds)
            ds->Close();
}

void TIBTransaction::Commit()
{
    if (!InTransaction())
        throw EDatabaseError(msg::SqlTransactionNotActive);
    CloseDataSets();
    FHandle->Commit();
}

void TIBTransaction::Rollback()
{
    if (!InTransaction())
        throw EDatabaseError(msg::SqlTransactionNotActive);
    CloseDataSets();
    FHandle->Rollback();
}

void TIBTransaction::CommitRetaining()
{
    if (!InTransaction())
        throw EDatabaseError(msg::SqlTransactionNotActive);
    FHandle->CommitRetaining();
}

void TIBTransaction::RollbackRetaining()
{
    if (!InTransaction())
        throw EDatabaseError(msg::SqlTransactionNotActive);
    FHandle->RollbackRetaining();
}

void TIBTransaction::AddDataSet(TDataSet* ds)
{
    if (!FDataSets.contains(ds))
        FDataSets.append(ds);
}

void TIBTransaction::RemoveDataSet(TDataSet* ds)
{
    FDataSets.removeAll(ds);
}
