#include "data/KvCDSDataTechnology.h"

#include "data/KvCDSSession.h"
#include "data/KvCDSTable.h"
#include "framework/core/Exception.h"
#include "framework/text/StringList.h"

TKvCDSDataTechnology::TKvCDSDataTechnology(QObject* AOwner) : TKvDataTechnology(AOwner), FCDSSession(::CDSSession())
{
    FBehaviour.MakesDataSets = true;
    FBehaviour.RowsInMemory = true;
}

TKvCDSDataTechnology::~TKvCDSDataTechnology() = default;

TKvCDSSession* TKvCDSDataTechnology::CDSSession() const { return FCDSSession ? FCDSSession.data() : ::CDSSession(); }

void TKvCDSDataTechnology::SetCDSSession(TKvCDSSession* AValue) { FCDSSession = AValue; }

TDataSet* TKvCDSDataTechnology::CreateTable(const QString& ADatabaseName, const QString& ATableName)
{
    auto* table = new TKvCDSTable(Owner());
    try {
        table->SetCurrentCDSSession(CDSSession());
        table->SetTableName(ATableName);
        table->SetDatabaseName(ADatabaseName);
        table->CreateTable();
    } catch (...) {
        delete table;
        throw;
    }
    return table;
}

TDataSet* TKvCDSDataTechnology::CreateQuery(const QString& ASqlText)
{
    auto* query = new TKvCDSQuery(Owner());
    query->SetSQL(ASqlText.split(QLatin1String("\r\n")));
    query->SetCDSSession(CDSSession());
    query->SetDatabaseName(Meta()->TechnologyDataBaseName());
    return query;
}

TDataSet* TKvCDSDataTechnology::CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet*)
{
    return CreateQuery(ASqlText);
}

void TKvCDSDataTechnology::SetTableIndex(const QString& AIndexField, TDataSet* ADataSet)
{
    if (auto* table = qobject_cast<TKvCDSTable*>(ADataSet))
        table->SetIndexFieldNames(AIndexField);
}

void TKvCDSDataTechnology::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    if (TKvCDSDatabase* db = CDSSession()->GetDatabaseByName(Meta()->TechnologyDataBaseName()))
        db->GetFieldNames(ATableName, AList);
}

void TKvCDSDataTechnology::GetTableNames(TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    if (TKvCDSDatabase* db = CDSSession()->GetDatabaseByName(Meta()->TechnologyDataBaseName()))
        db->GetTableNames(AList);
}

qint64 TKvCDSDataTechnology::GetNextSeqValue(TDataSet*, const QString&)
{
    throw EKvException(KvCDSMsg::NoSequence);
}

QString TKvCDSDataTechnology::GetQuerySQL(TDataSet* ADataSet)
{
    if (auto* query = qobject_cast<TKvCDSQuery*>(ADataSet))
        return query->SQL().join(QLatin1String("\r\n"));
    return QString();
}

bool TKvCDSDataTechnology::SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText)
{
    if (auto* query = qobject_cast<TKvCDSQuery*>(ADataSet)) {
        query->Close();
        query->SetSQL(ASqlText.split(QLatin1String("\r\n")));
    }
    return false;
}
