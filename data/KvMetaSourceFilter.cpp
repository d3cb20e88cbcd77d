#include "data/KvMetaSourceFilter.h"

#include "data/KvMetaSource.h"
#include "framework/db/DataSet.h"

QString TKvMetaSourceFilter::FilterDataType() const
{
    return FSource ? KvDataTypeToString(FSource->DataType()) : QString();
}

TDataSet* TKvMetaSourceFilter::FilterMainDataSet() const
{
    return FSource ? FSource->DataSet() : nullptr;
}

TDataSet* TKvMetaSourceFilter::FilterEditDataSet() const
{
    return FSource ? FSource->EditDataSet() : nullptr;
}

bool TKvMetaSourceFilter::FilterMetaField(const QString& ASolidName, QString& AMetaName, QString& ASwitches) const
{
    if (!FSource)
        return false;
    const QString name = ASolidName.trimmed();
    for (int i = 0; i < FSource->MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource->MetaFields().GetMetaField(i);
        if (mf->FieldNameSolid().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            AMetaName = mf->FieldName.trimmed();
            ASwitches = mf->FieldSwitch;
            return true;
        }
    }
    return false;
}

void TKvMetaSourceFilter::SetFilterUserFilter(const QString& AFilter)
{
    if (FSource)
        FSource->SetUserFilter(AFilter);
}

bool TKvMetaSourceFilter::IsQuery() const
{
    return FSource && FSource->DataSet() &&
           (FSource->DataType() == dtQuery || FSource->DataType() == dtQueryTable) &&
           (FSource->DataTechnology() == dtBDE || FSource->DataTechnology() == dtADO ||
            FSource->DataTechnology() == dtIBX);
}

bool TKvMetaSourceFilter::GetFilterSQL(QString& AText) const
{
    if (!IsQuery())
        return false;
    AText = FSource->GetQuerySQL(FSource->DataSet());
    return true;
}

void TKvMetaSourceFilter::SetFilterSQL(const QString& AText)
{
    if (!IsQuery())
        return;
    // The query closes with its new text; the window reopens it.
    FSource->GetInternalDataTechnology()->SetQuerySQL(FSource->DataSet(), AText);
    FSource->InternalFillQueryParamNames();
}

TKvFilterRelation TKvMetaSourceFilter::FilterRelation(const QString& AAlias) const
{
    TKvFilterRelation r;
    if (!FSource)
        return r;
    // Raises "Не найдена связь для таблицы: " when the alias has no relation.
    const TKvMetaTableRelation* rel = FSource->MetaTableRelations().RelationByTableName(AAlias);
    r.FromField = rel->FieldName_From.trimmed();
    r.ToField = rel->FieldName_To.trimmed();
    const TKvMetaTable* main = FSource->MainTable();
    r.FromMainTable = !main || main->GetTableAliasName().trimmed().compare(rel->TableName_From.trimmed(),
                                                                           Qt::CaseInsensitive) == 0;
    return r;
}
