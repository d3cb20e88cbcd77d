#include "framework/db/ado/AdoDataSets.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"

TADOConnection* AdoDetail::Check(TADOConnection* c)
{
    if (!c)
        throw EDatabaseError(msg::SqlNotConnected);
    return c;
}

void TADOStoredProc::ExecProc()
{
    TADOConnection* c = AdoDetail::Check(FConnection);
    ExecProcedure(c->SqlConnection(), c->SqlTransaction(), FProcName, Params());
}

void TADOCommand::SetCommandText(const QString& text)
{
    FText = text;
    FParsed = FParamCheck ? FParams.ParseSQL(text) : TParsedSql{text, {}, false};
}

qint64 TADOCommand::Execute()
{
    TADOConnection* c = AdoDetail::Check(FConnection);
    auto st = c->SqlConnection()->CreateStatement(c->SqlTransaction());
    st->Prepare(FParsed.Sql);
    return st->Execute(FParamCheck ? FParams.BindValues(FParsed) : QVariantList());
}
