#include "framework/db/ado/AdoConnection.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/db/ado/AdoConnectionString.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/sql/Params.h"
#include "framework/db/sql/SqlMessages.h"

TADOConnection::TADOConnection(QObject* owner) : TComponent(owner) {}

TADOConnection::~TADOConnection()
{
    try {
        Close();
    } catch (...) {
        qCWarning(lcQtSql).noquote() << "ADO connection not closed cleanly when destroyed:"
                                      << CurrentExceptionMessage();
    }
}

void TADOConnection::SetConnectionString(const QString& text)
{
    Close();
    FConnection.reset();
    FConnectionString = text;
}

bool TADOConnection::Connected() const
{
    return FConnection && FConnection->IsOpen();
}

void TADOConnection::Open()
{
    if (Connected())
        return;
    if (!FConnection) {
        const auto r = TAdoConnectionString::Translate(FConnectionString);
        // An MS Access file becomes an SQLite database under the same name, once; the original
        // is kept beside it (or, in a program that leaves the configuration as it is, a private
        // converted copy is opened).
        const QString database = r.AccessFile ? TAccessConverter::PrepareForOpen(r.Database) : r.Database;
        FConnection = std::make_unique<TQtSqlConnection>(
            r.Target == TAdoConnectionString::atSQLite ? TQtSqlConnection::skSQLite : TQtSqlConnection::skODBC,
            database);
    }
    FConnection->Open();
}

void TADOConnection::Close()
{
    if (FConnection)
        FConnection->Close();
}

void TADOConnection::Reconnect()
{
    Close();
    Open();
}

int TADOConnection::BeginTrans()
{
    SqlConnection()->DefaultTransaction()->Start();
    return 1;
}

void TADOConnection::CommitTrans()
{
    SqlConnection()->DefaultTransaction()->Commit();
}

void TADOConnection::RollbackTrans()
{
    SqlConnection()->DefaultTransaction()->Rollback();
}

bool TADOConnection::InTransaction() const
{
    return FConnection && FConnection->IsOpen() && FConnection->DefaultTransaction()->InTransaction();
}

QStringList TADOConnection::GetTableNames(bool systemTables)
{
    return SqlConnection()->GetTableNames(systemTables);
}

QStringList TADOConnection::GetProcedureNames()
{
    return SqlConnection()->GetProcedureNames();
}

QStringList TADOConnection::GetFieldNames(const QString& table)
{
    return SqlConnection()->GetFieldNames(table);
}

qint64 TADOConnection::Execute(const QString& sql)
{
    TParams params;
    const TParsedSql parsed = params.ParseSQL(sql);
    auto st = SqlConnection()->CreateStatement(nullptr);
    st->Prepare(parsed.Sql);
    return st->Execute(params.BindValues(parsed));
}

ISqlConnection* TADOConnection::SqlConnection()
{
    Open();
    return FConnection.get();
}

ISqlTransaction* TADOConnection::SqlTransaction()
{
    return SqlConnection()->DefaultTransaction();
}
