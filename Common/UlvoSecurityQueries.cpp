#include "Common/UlvoSecurityQueries.h"

#include "framework/db/Field.h"
#include "framework/db/sql/CustomSQLDataSet.h"

void KvSecurityBind(TParams& AParams, TKvSecurityBinds ABinds)
{
    for (const auto& b : ABinds) {
        TParam& p = AParams.ParamByName(QLatin1String(b.first));
        if (b.second.typeId() == QMetaType::Int)
            p.SetAsInteger(b.second.toInt());
        else
            p.SetAsString(b.second.toString());
    }
}

void KvSecurityOpen(TCustomSQLDataSet* AQuery, TKvSecurityBinds ABinds)
{
    if (AQuery->Active())
        AQuery->Close();
    AQuery->Prepare();
    KvSecurityBind(AQuery->Params(), ABinds);
    AQuery->Open();
}

void KvSecurityExec(TCustomSQLDataSet* AQuery, TKvSecurityBinds ABinds)
{
    AQuery->Prepare();
    KvSecurityBind(AQuery->Params(), ABinds);
    AQuery->ExecSQL();
}

bool KvSecurityEnableIsOne(TDataSet* AList)
{
    bool result = false;
    if (!AList->Eof()) {
        TField* f = AList->FieldByName(QStringLiteral("ENABLE"));
        result = !f->IsNull() && f->AsInteger() == 1;
    }
    AList->Close();
    return result;
}

void KvSecurityCodeNameLabels(TDataSet* AList)
{
    AList->FieldByName(QStringLiteral("CODE"))->SetDisplayLabel(QStringLiteral("Код"));
    AList->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Наименование"));
}
