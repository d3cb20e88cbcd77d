#include "data/KvADODataTechnology.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/text/StringList.h"

TKvADODataTechnology::TKvADODataTechnology(QObject* AOwner) : TKvDataTechnology(AOwner)
{
    FBehaviour.MakesDataSets = true;
    FBehaviour.SqlQueries = true;
}

TKvADODataTechnology::~TKvADODataTechnology() = default;

TADOConnection* TKvADODataTechnology::ADOConnection() const
{
    return FADOConnection;
}

void TKvADODataTechnology::SetADOConnection(TADOConnection* AValue)
{
    FADOConnection = AValue;
}

void TKvADODataTechnology::ReleaseOwnConnection(QObject* AOwner, bool AAlways)
{
    TADOConnection* own = FADOConnection;
    if (!own || !(AAlways || own->parent() == AOwner))
        return;
    FADOConnection = nullptr;
    delete own;
}

void TKvADODataTechnology::EnsureOwnConnection(QObject* AOwner, const std::function<QString()>& AConnectionString)
{
    if (FADOConnection)
        return;
    auto* connection = new TADOConnection(AOwner);
    connection->SetConnectionString(AConnectionString());
    FADOConnection = connection;
}

TDataSet* TKvADODataTechnology::CreateTable(const QString&, const QString& ATableName)
{
    auto* table = new TADOTable(DataSetOwner());
    table->SetConnection(FADOConnection);
    table->SetTableName(ATableName);
    return table;
}

TDataSet* TKvADODataTechnology::CreateQuery(const QString& ASqlText)
{
    auto* query = new TADOQuery(DataSetOwner());
    query->SetSQL(ASqlText);
    query->SetConnection(FADOConnection);
    return query;
}

TDataSet* TKvADODataTechnology::CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet*)
{
    return CreateQuery(ASqlText);
}

void TKvADODataTechnology::SetTableIndex(const QString& AIndexField, TDataSet* ADataSet)
{
    if (auto* table = qobject_cast<TADOTable*>(ADataSet))
        table->SetIndexFieldNames(AIndexField);
}

void TKvADODataTechnology::SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue)
{
    DoSetParamValue(qobject_cast<TADOQuery*>(ADataSet), AParamIndex, AValue);
}

void TKvADODataTechnology::SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue)
{
    DoSetParamByNameValue(qobject_cast<TADOQuery*>(ADataSet), AParamName, AValue);
}

QString TKvADODataTechnology::GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName)
{
    return DoGetParamByNameValueAsString(qobject_cast<TADOQuery*>(ADataSet), AParamName);
}

void TKvADODataTechnology::SetParamByNameString(TDataSet* ADataSet, const QString& AParamName,
                                                const QString& AParamValue, bool ANullIfEmpty)
{
    DoSetParamByNameString(qobject_cast<TADOQuery*>(ADataSet), AParamName, AParamValue, ANullIfEmpty);
}

int TKvADODataTechnology::GetParamCount(TDataSet* ADataSet)
{
    return DoGetParamCount(qobject_cast<TADOQuery*>(ADataSet));
}

void TKvADODataTechnology::FillParamNames(TDataSet* ADataSet, TStringList* AParamNames)
{
    DoFillParamNames(qobject_cast<TADOQuery*>(ADataSet), AParamNames, false);
}

template <typename F>
void TKvADODataTechnology::WithCatalogConnection(F&& f)
{
    const QString text = MetaData() ? MetaData()->TechnologyConnectionString() : QString();
    if (text.trimmed().isEmpty()) {
        if (!FADOConnection)
            throw EDatabaseError(msg::SqlNotConnected);
        f(FADOConnection.data());
        return;
    }
    TADOConnection connection;
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(text);
    connection.Open();
    f(&connection);
}

void TKvADODataTechnology::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    WithCatalogConnection([&](TADOConnection* c) { AList->AddStrings(c->GetFieldNames(ATableName)); });
}

void TKvADODataTechnology::GetTableNames(TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    WithCatalogConnection([&](TADOConnection* c) { AList->AddStrings(c->GetTableNames(false)); });
}

qint64 TKvADODataTechnology::GetNextSeqValue(TDataSet*, const QString&)
{
    throw EDatabaseError(KvTechnologyMsg::AdoNoNextSeq);
}

QString TKvADODataTechnology::GetQuerySQL(TDataSet* ADataSet)
{
    auto* query = qobject_cast<TADOQuery*>(ADataSet);
    return query ? query->SQL().Text() : QString();
}

bool TKvADODataTechnology::SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText)
{
    return DoSetQuerySQL(qobject_cast<TADOQuery*>(ADataSet), ASqlText);
}

void TKvADODataTechnology::SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly)
{
    if (auto* table = qobject_cast<TADOTable*>(ADataSet))
        table->SetReadOnly(AReadOnly);
}
