#include "data/KvDataTechnology.h"

#include "foundation/KvUtils.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/sql/CustomSQLDataSet.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/text/StringList.h"

#include <QRegularExpression>

TKvTableFieldInfo* TKvTableFieldInfoList::Add()
{
    FItems.push_back(std::make_unique<TKvTableFieldInfo>());
    return FItems.back().get();
}

TKvDataTechnology::TKvDataTechnology(QObject* AOwner) : TComponent(AOwner) {}

TKvDataTechnology::~TKvDataTechnology() = default;

QObject* TKvDataTechnology::DataSetOwner() const
{
    return FDataSetOwner ? FDataSetOwner.data() : const_cast<TKvDataTechnology*>(this);
}

IKvTechnologyMetaData* TKvDataTechnology::Meta() const
{
    if (!FMetaData)
        throw EKvException(QStringLiteral("Не задано описание источника данных"));
    return FMetaData;
}

QString TKvDataTechnology::CheckIdentifier(const QString& AName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    static const QRegularExpression quoted(QStringLiteral("^\"[^\"]+\"$"));
    const QString name = AName.trimmed();
    if (!plain.match(name).hasMatch() && !quoted.match(name).hasMatch())
        throw EDatabaseError(msg::SqlBadIdentifier.arg(AName));
    return name;
}

void TKvDataTechnology::SetTableIndex(const QString&, TDataSet*) {}
void TKvDataTechnology::SetParamValue(TDataSet*, int, const QVariant&) {}
void TKvDataTechnology::SetParamByNameValue(TDataSet*, const QString&, const QVariant&) {}
QString TKvDataTechnology::GetParamByNameValueAsString(TDataSet*, const QString&) { return QString(); }
void TKvDataTechnology::SetParamByNameString(TDataSet*, const QString&, const QString&, bool) {}
int TKvDataTechnology::GetParamCount(TDataSet*) { return 0; }
void TKvDataTechnology::FillParamNames(TDataSet*, TStringList*) {}
void TKvDataTechnology::GetFieldNames(const QString&, TStringList*) {}
void TKvDataTechnology::GetTableNames(TStringList*) {}

void TKvDataTechnology::FillFieldInfoList(const QString& ATableName, TKvTableFieldInfoList* AFieldInfoList)
{
    if (!AFieldInfoList)
        return;
    AFieldInfoList->Clear();
    TStringList names;
    GetFieldNames(ATableName, &names);
    for (int i = 0; i < names.Count(); ++i) {
        TKvTableFieldInfo* info = AFieldInfoList->Add();
        info->RelationName = ATableName;
        info->FieldName = names.Strings(i);
        info->Position = i;
    }
}

qint64 TKvDataTechnology::GetNextSeqValue(TDataSet*, const QString&) { return 0; }
QString TKvDataTechnology::GetQuerySQL(TDataSet*) { return QString(); }
bool TKvDataTechnology::SetQuerySQL(TDataSet*, const QString&) { return false; }
void TKvDataTechnology::SetReadonlyDataSet(TDataSet*, bool) {}
void TKvDataTechnology::SetTableFieldProperties(TDataSet* ADataSet)
{
    // A column the catalogue keeps from writing (computed, generated) keeps the server's value:
    // its field takes no typing, whatever the window's switches say.
    auto* table = qobject_cast<TCustomSQLTable*>(ADataSet);
    if (!table)
        return;
    for (const QString& name : table->ReadOnlyColumns())
        if (TField* field = table->FindField(name))
            field->SetReadOnly(true);
}
void TKvDataTechnology::SetDefaultTableFields(TDataSet*) {}
void TKvDataTechnology::StartTransactionForDataSet(TDataSet*) {}
void TKvDataTechnology::RollbackForDataSet(TDataSet*) {}
void TKvDataTechnology::BindConnection(QObject*) {}
void TKvDataTechnology::ReleaseOwnConnection(QObject*, bool) {}
void TKvDataTechnology::EnsureOwnConnection(QObject*, const std::function<QString()>&) {}
void TKvDataTechnology::FetchAllRows(TDataSet*) {}
void TKvDataTechnology::FinishPrepare(TDataSet*) {}
void TKvDataTechnology::SetEditSQLTexts(TDataSet*, const TKvEditSQLTexts&) {}

ISqlConnection* TKvDataTechnology::ScriptConnection(QObject*, const QString&)
{
    return nullptr;
}
void TKvDataTechnology::RestartTransactionForDataSet(TDataSet*) {}
void TKvDataTechnology::StartTransaction() {}
void TKvDataTechnology::Commit() {}
void TKvDataTechnology::Rollback() {}

TKvQueryBuilder* TKvDataTechnology::CreateQueryBuilder()
{
    return new TKvQueryBuilder(this, stSQL89);
}

QString TKvDataTechnology::CollectSQL()
{
    std::unique_ptr<TKvQueryBuilder> builder(CreateQueryBuilder());
    const QList<TKvTechnologyTable> tables = Meta()->TechnologyTables();
    if (tables.isEmpty())
        throw EKvException(KvTechnologyMsg::NoTables);
    auto aliasOf = [](const TKvTechnologyTable& t) { return t.TableAlias.isEmpty() ? t.TableName : t.TableAlias; };
    auto tableByAlias = [&](const QString& alias) -> const TKvTechnologyTable& {
        for (const TKvTechnologyTable& t : tables)
            if (KvSameText(aliasOf(t), alias))
                return t;
        throw EKvException(KvTechnologyMsg::TableNotFound.arg(alias));
    };
    auto id = [&](const QString& name) { return builder->MakeIdentifier(name); };

    const TKvTechnologyTable& main = tables.last();
    const QString mainAlias = aliasOf(main);
    builder->SetMainTable(main.TableName);
    builder->SetMainTableAlias(mainAlias);

    if (!main.IndexName.isEmpty()) {
        QString rest = main.IndexName;
        while (!rest.isEmpty()) {
            const QString name = KvCutWord(rest, QLatin1Char(';'));
            if (!name.isEmpty())
                builder->AddOrderBy(id(mainAlias) + QLatin1Char('.') + id(name));
        }
    }

    for (const QString& field : Meta()->TechnologyFieldNames()) {
        const int dot = field.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            QString solid = field;
            solid.remove(dot, 1);
            builder->AddSelectField(id(field.left(dot)) + QLatin1Char('.') + id(field.mid(dot + 1)), solid);
        } else {
            builder->AddSelectField(id(mainAlias) + QLatin1Char('.') + id(field), field);
        }
    }

    struct TRelation {
        QString FromTable, FromField, ToTable, ToField;
    };
    QList<TRelation> relations;
    for (int i = tables.size() - 1; i >= 0; --i) {
        const QString from = aliasOf(tables.at(i));
        QString rest = tables.at(i).Relation;
        while (!KvTrim(rest).isEmpty()) {
            QString item = KvCutWord(rest, QLatin1Char(';'));
            if (item.isEmpty())
                continue;
            const int dash = item.indexOf(QLatin1Char('-'));
            const QString fromField = (dash < 0 ? item : item.left(dash)).trimmed();
            const QString toAlias = dash < 0 ? QString() : item.mid(dash + 1).trimmed();
            const TKvTechnologyTable& to = tableByAlias(toAlias);
            relations.append({from, fromField, toAlias, to.IndexName.trimmed()});
        }
    }

    for (int i = tables.size() - 1; i >= 0; --i) {
        const TKvTechnologyTable& t = tables.at(i);
        const QString alias = aliasOf(t);
        QStringList conditions;
        for (const TRelation& r : relations)
            if (KvSameText(r.ToTable, alias))
                conditions << id(r.ToTable) + QLatin1Char('.') + id(r.ToField) + QStringLiteral(" = ") + id(r.FromTable)
                                  + QLatin1Char('.') + id(r.FromField);
        if (!conditions.isEmpty())
            builder->InnerJoin(t.TableName, alias, conditions.join(QStringLiteral(" AND ")));
    }
    return builder->MakeSelectSQL();
}

// ---- Parameters of the SQL libraries ----------------------------------------------------------

void TKvDataTechnology::PrepareIfNeeded(TCustomSQLDataSet* AQuery)
{
    if (AQuery && !AQuery->Prepared())
        AQuery->Prepare();
}

void TKvDataTechnology::DoSetParamValue(TCustomSQLDataSet* AQuery, int AParamIndex, const QVariant& AValue)
{
    if (!AQuery)
        return;
    PrepareIfNeeded(AQuery);
    if (AParamIndex < 0 || AParamIndex >= AQuery->Params().Count())
        throw EDatabaseError(msg::SqlParamCount.arg(AParamIndex + 1).arg(AQuery->Params().Count()));
    AQuery->Params().Items(AParamIndex).SetValue(AValue);
}

void TKvDataTechnology::DoSetParamByNameValue(TCustomSQLDataSet* AQuery, const QString& AParamName,
                                              const QVariant& AValue)
{
    if (!AQuery)
        return;
    PrepareIfNeeded(AQuery);
    AQuery->ParamByName(AParamName).SetValue(AValue);
}

QString TKvDataTechnology::DoGetParamByNameValueAsString(TCustomSQLDataSet* AQuery, const QString& AParamName)
{
    if (!AQuery)
        return QString();
    PrepareIfNeeded(AQuery);
    TParam* p = AQuery->Params().FindParam(AParamName);
    if (!p)
        throw EDatabaseError(KvTechnologyMsg::ParamNotFound.arg(AParamName));
    return p->IsNull() ? QString() : p->AsString();
}

void TKvDataTechnology::DoSetParamByNameString(TCustomSQLDataSet* AQuery, const QString& AParamName,
                                               const QString& AParamValue, bool ANullIfEmpty)
{
    if (!AQuery)
        return;
    PrepareIfNeeded(AQuery);
    TParam* p = AQuery->Params().FindParam(AParamName);
    if (!p)
        return;
    if (ANullIfEmpty && AParamValue.trimmed().isEmpty())
        p->Clear();
    else
        p->SetAsString(AParamValue);
}

int TKvDataTechnology::DoGetParamCount(TCustomSQLDataSet* AQuery)
{
    if (!AQuery)
        return 0;
    PrepareIfNeeded(AQuery);
    return AQuery->Params().Count();
}

void TKvDataTechnology::DoFillParamNames(TCustomSQLDataSet* AQuery, TStringList* AParamNames, bool AClearValues)
{
    if (AParamNames)
        AParamNames->Clear();
    if (!AQuery)
        return;
    PrepareIfNeeded(AQuery);
    for (int i = 0; i < AQuery->Params().Count(); ++i) {
        TParam& p = AQuery->Params().Items(i);
        if (AClearValues)
            p.Clear();
        if (AParamNames)
            AParamNames->Add(p.Name());
    }
}

bool TKvDataTechnology::DoSetQuerySQL(TCustomSQLDataSet* AQuery, const QString& ASqlText)
{
    if (!AQuery)
        return false;
    if (AQuery->Active())
        AQuery->Close();
    TStringList wanted;
    wanted.SetText(ASqlText);
    if (wanted.Text() == AQuery->SQL().Text())
        return false;
    AQuery->Unprepare();
    AQuery->SQL().SetText(ASqlText);
    AQuery->Prepare();
    return true;
}
