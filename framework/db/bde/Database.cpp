#include "framework/db/bde/Database.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/db/sql/Params.h"
#include "framework/db/sql/SqlMessages.h"

TDatabase::TDatabase(QObject* owner) : TComponent(owner)
{
    FParams.OnChange = [this](QObject*) { Reset(); };
    Session().RegisterDatabase(this);
}

TDatabase::~TDatabase()
{
    Session().UnregisterDatabase(this);
    try {
        Close();
    } catch (...) {
        qCWarning(lcDb).noquote() << "Database not closed cleanly when destroyed:" << CurrentExceptionMessage();
    }
}

void TDatabase::Reset()
{
    if (FConnection && FConnection->IsOpen())
        Close();
    FTransaction.reset();
    FConnection.reset();
}

void TDatabase::SetDatabaseName(const QString& name)
{
    FDatabaseName = name.trimmed();
}

void TDatabase::SetAliasName(const QString& name)
{
    Reset();
    FAliasName = name.trimmed();
}

void TDatabase::SetDriverName(const QString& name)
{
    Reset();
    FDriverName = name.trimmed();
}

bool TDatabase::Connected() const
{
    return FConnection && FConnection->IsOpen();
}

void TDatabase::Open()
{
    if (Connected())
        return;
    if (!FConnection) {
        const QStringList params = FParams.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!FAliasName.isEmpty())
            FConnection = Session().CreateConnection(FAliasName, params);
        else if (!FDriverName.isEmpty())
            FConnection = TSession::CreateDriverConnection(FDriverName, params, params);
        else if (!FDatabaseName.isEmpty())
            FConnection = Session().CreateConnection(FDatabaseName, params);
        else
            throw EDatabaseError(msg::BdeNoDatabase);
    }
    FConnection->Open();
    FExplicit = false;
}

void TDatabase::Close()
{
    if (!FConnection)
        return;
    if (FTransaction && FTransaction->InTransaction()) {
        try {
            FTransaction->Rollback();
        } catch (...) {
            qCWarning(lcDb).noquote() << "Transaction not rolled back before the database closed:"
                                          << CurrentExceptionMessage();
        }
    }
    // The transaction object stays: the statements of data sets that worked on this database
    // point at it, and it starts again with their next use after the database opens again.
    FExplicit = false;
    FConnection->Close();
}

void TDatabase::Reconnect()
{
    if (!FConnection) {
        Open();
        return;
    }
    // A back end that ends the running transactions as it attaches anew leaves none explicit.
    if (!FConnection->Reconnect())
        FExplicit = false;
}

TDatabase* TDatabase::Clone(QObject* owner) const
{
    auto* db = new TDatabase(owner);
    db->FAliasName = FAliasName;
    db->FDriverName = FDriverName;
    db->FParams.SetText(FParams.Text());
    return db;
}

ISqlConnection* TDatabase::SqlConnection()
{
    Open();
    return FConnection.get();
}

ISqlTransaction* TDatabase::SqlTransaction()
{
    ISqlConnection* c = SqlConnection();
    if (!FTransaction) {
        if (c->DriverName() == QLatin1String("FIREBIRD"))
            FTransaction = c->CreateTransaction({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                 QStringLiteral("nowait"), QStringLiteral("write")});
        else
            FTransaction = c->CreateTransaction();
    }
    return FTransaction.get();
}

void TDatabase::WriteDone(bool ok)
{
    // Firebird has no auto-commit: a change outside StartTransaction is committed here, keeping
    // the cursors of open sets.
    if (!ok || FExplicit || !FConnection || FConnection->DriverName() != QLatin1String("FIREBIRD"))
        return;
    if (FTransaction && FTransaction->InTransaction())
        FTransaction->CommitRetaining();
}

bool TDatabase::InTransaction() const
{
    return FExplicit && FTransaction && FTransaction->InTransaction();
}

void TDatabase::StartTransaction()
{
    ISqlTransaction* tr = SqlTransaction();
    if (FExplicit && tr->InTransaction())
        throw EDatabaseError(msg::SqlTransactionActive);
    if (tr->InTransaction())
        tr->CommitRetaining(); // whatever ran before was auto-committed work
    else
        tr->Start();
    FExplicit = true;
}

void TDatabase::Commit()
{
    if (!InTransaction())
        throw EDatabaseError(msg::SqlTransactionNotActive);
    FExplicit = false;
    if (FConnection->DriverName() == QLatin1String("FIREBIRD"))
        FTransaction->CommitRetaining();
    else
        FTransaction->Commit();
}

void TDatabase::Rollback()
{
    if (!InTransaction())
        throw EDatabaseError(msg::SqlTransactionNotActive);
    FExplicit = false;
    if (FConnection->DriverName() == QLatin1String("FIREBIRD"))
        FTransaction->RollbackRetaining();
    else
        FTransaction->Rollback();
}

QStringList TDatabase::GetTableNames(bool systemTables)
{
    return SqlConnection()->GetTableNames(systemTables);
}

QStringList TDatabase::GetProcedureNames()
{
    return SqlConnection()->GetProcedureNames();
}

QStringList TDatabase::GetFieldNames(const QString& table)
{
    return SqlConnection()->GetFieldNames(table);
}

qint64 TDatabase::Execute(const QString& sql)
{
    TParams params;
    const TParsedSql parsed = params.ParseSQL(sql);
    auto st = SqlConnection()->CreateStatement(SqlTransaction());
    st->Prepare(parsed.Sql);
    qint64 n = -1;
    try {
        n = st->Execute(params.BindValues(parsed));
    } catch (...) {
        WriteDone(false);
        throw;
    }
    WriteDone(true);
    return n;
}
