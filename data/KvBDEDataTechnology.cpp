#include "data/KvBDEDataTechnology.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/text/StringList.h"

TKvBDEDataTechnology::TKvBDEDataTechnology(QObject* AOwner) : TKvDataTechnology(AOwner), FBDESession(&Session())
{
    FBehaviour.MakesDataSets = true;
    FBehaviour.SqlQueries = true;
    FBehaviour.NextNumber = true;
    FBehaviour.NextCodeByQuery = true;
}

ISqlConnection* TKvBDEDataTechnology::ScriptConnection(QObject*, const QString& AAlias)
{
    return Session().OpenDatabase(AAlias)->SqlConnection();
}

void TKvBDEDataTechnology::SetBDESession(TSession* AValue)
{
    FBDESession = AValue ? AValue : &Session();
}

TDataSet* TKvBDEDataTechnology::CreateTable(const QString& ADatabaseName, const QString& ATableName)
{
    auto* table = new TTable(DataSetOwner());
    table->SetDatabaseName(ADatabaseName);
    table->SetTableName(ATableName);
    return table;
}

TDataSet* TKvBDEDataTechnology::CreateQuery(const QString& ASqlText)
{
    auto* query = new TQuery(DataSetOwner());
    query->SetSQL(ASqlText);
    query->SetDatabaseName(Meta()->TechnologyDataBaseName());
    return query;
}

TDataSet* TKvBDEDataTechnology::CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet*)
{
    return CreateQuery(ASqlText);
}

void TKvBDEDataTechnology::SetTableIndex(const QString& AIndexField, TDataSet* ADataSet)
{
    if (auto* table = qobject_cast<TTable*>(ADataSet))
        table->SetIndexFieldNames(AIndexField);
}

void TKvBDEDataTechnology::SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue)
{
    DoSetParamValue(qobject_cast<TQuery*>(ADataSet), AParamIndex, AValue);
}

void TKvBDEDataTechnology::SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue)
{
    DoSetParamByNameValue(qobject_cast<TQuery*>(ADataSet), AParamName, AValue);
}

QString TKvBDEDataTechnology::GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName)
{
    return DoGetParamByNameValueAsString(qobject_cast<TQuery*>(ADataSet), AParamName);
}

void TKvBDEDataTechnology::SetParamByNameString(TDataSet* ADataSet, const QString& AParamName,
                                                const QString& AParamValue, bool ANullIfEmpty)
{
    DoSetParamByNameString(qobject_cast<TQuery*>(ADataSet), AParamName, AParamValue, ANullIfEmpty);
}

int TKvBDEDataTechnology::GetParamCount(TDataSet* ADataSet)
{
    return DoGetParamCount(qobject_cast<TQuery*>(ADataSet));
}

void TKvBDEDataTechnology::FillParamNames(TDataSet* ADataSet, TStringList* AParamNames)
{
    DoFillParamNames(qobject_cast<TQuery*>(ADataSet), AParamNames, false);
}

void TKvBDEDataTechnology::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    TDatabase* db = FBDESession->OpenDatabase(Meta()->TechnologyDataBaseName());
    AList->AddStrings(db->GetFieldNames(ATableName));
}

void TKvBDEDataTechnology::GetTableNames(TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    TDatabase* db = FBDESession->OpenDatabase(Meta()->TechnologyDataBaseName());
    AList->AddStrings(db->GetTableNames(false));
}

qint64 TKvBDEDataTechnology::GetNextSeqValue(TDataSet*, const QString& ASequenceName)
{
    const QString alias = Meta()->TechnologyDataBaseName();
    const QString driver = FBDESession->GetAliasDriverName(alias);
    if (driver.compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(KvTechnologyMsg::BdeNoNextSeq.arg(driver));
    const QString name = CheckIdentifier(ASequenceName);
    TQuery query;
    query.SetDatabaseName(alias);
    query.SetSQL(QStringLiteral("SELECT NEXT VALUE FOR ") + name + QStringLiteral(" FROM RDB$DATABASE"));
    query.Prepare();
    query.Open();
    // Firebird sequences are 64-bit: read as a 32-bit number, a value past 2147483647 would come
    // back cut (4294967297 as 1), so the whole value is read, as the IBX technology does.
    const qint64 value = query.Fields(0)->AsLargeInt();
    query.Close();
    return value;
}

QString TKvBDEDataTechnology::GetQuerySQL(TDataSet* ADataSet)
{
    auto* query = qobject_cast<TQuery*>(ADataSet);
    return query ? query->SQL().Text() : QString();
}

bool TKvBDEDataTechnology::SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText)
{
    return DoSetQuerySQL(qobject_cast<TQuery*>(ADataSet), ASqlText);
}

void TKvBDEDataTechnology::SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly)
{
    if (auto* table = qobject_cast<TTable*>(ADataSet))
        table->SetReadOnly(AReadOnly);
}
