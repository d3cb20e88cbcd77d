#include "data/KvMetaFilterSource.h"

#include "data/KvMetaSource.h"
#include "data/KvMetaSourceViews.h"
#include "data/KvMetaSourceSQL.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

TKvMetaFilterSource::TKvMetaFilterSource(TKvMetaSource* ASource, QObject* AOwner)
    : TComponent(AOwner), FSource(ASource)
{
}

QString TKvMetaFilterSource::FilterDataType() const
{
    return FSource ? KvDataTypeToString(FSource->DataType()) : QString();
}

TDataSet* TKvMetaFilterSource::FilterMainDataSet() const
{
    return FSource ? FSource->DataSet() : nullptr;
}

TDataSet* TKvMetaFilterSource::FilterEditDataSet() const
{
    return FSource ? FSource->EditDataSet() : nullptr;
}

bool TKvMetaFilterSource::FilterMetaField(const QString& ASolidName, QString& AMetaName, QString& ASwitches) const
{
    if (!FSource)
        return false;
    const TKvMetaField* mf = FSource->MetaFields().FindMetaField(ASolidName);
    if (!mf)
        return false;
    AMetaName = mf->FieldName.trimmed();
    ASwitches = mf->FieldSwitch;
    return true;
}

void TKvMetaFilterSource::SetFilterUserFilter(const QString& AFilter)
{
    if (FSource)
        FSource->SetUserFilter(AFilter);
}

bool TKvMetaFilterSource::GetFilterSQL(QString& AText) const
{
    if (!FSource || !FSource->DataSet())
        return false;
    const TDataTechnology t = FSource->DataTechnology();
    if (t != dtBDE && t != dtADO && t != dtIBX)
        return false;
    AText = FSource->SQLPart().GetQuerySQL(FSource->DataSet());
    return true;
}

void TKvMetaFilterSource::SetFilterSQL(const QString& AText, const TKvBoundValues& AValues)
{
    if (!FSource || !FSource->DataSet())
        return;
    FSource->GetInternalDataTechnology()->SetQuerySQL(FSource->DataSet(), AText);
    FSource->SetUserFilterValues(AValues);
}

TKvFilterRelation TKvMetaFilterSource::FilterRelation(const QString& AAlias) const
{
    TKvFilterRelation result;
    if (!FSource)
        return result;
    const TKvMetaTableRelation* rel = FSource->MetaTableRelations().RelationByTableName(AAlias.trimmed());
    result.FromField = rel->FieldName_From.trimmed();
    result.ToField = rel->FieldName_To.trimmed();
    const TKvMetaTables& tables = FSource->MetaTables();
    result.FromMainTable = tables.Count() > 0
                           && rel->TableName_From.trimmed().compare(
                                  tables.GetMetaTable(tables.Count() - 1)->GetTableAliasName().trimmed(),
                                  Qt::CaseInsensitive) == 0;
    return result;
}

bool TKvMetaFilterSource::ChooseFilterReference(const QString& ASolidName, const QVariant& ACurrentCode,
                                                QVariant& ACode, QVariant& AValue)
{
    if (!FSource)
        return false;
    const TKvMetaField* mf = FSource->MetaFields().MetaFieldByName(ASolidName);
    const QString alias = mf->ExtractTableName().trimmed();
    const TKvFilterRelation rel = FilterRelation(alias);
    TDataSet* ref = FSource->TableDataSet(FSource->MetaTables().TableByAlias(alias));
    if (!ref)
        return false;
    const QString savedFilter = ref->Filter();
    const bool savedFiltered = ref->Filtered();
    const bool savedActive = ref->Active();
    auto restore = [&]() {
        ref->SetFilter(savedFilter);
        ref->SetFiltered(savedFiltered);
        if (!savedActive)
            ref->Close();
    };
    bool chosen = false;
    try {
        ref->SetFiltered(false);
        ref->SetFilter(QString());
        if (!ref->Active())
            ref->Open();
        if (ACurrentCode.isValid() && !ACurrentCode.isNull())
            ref->Locate(rel.ToField, ACurrentCode);
        chosen = TKvMetaSourceViews(*FSource).ChooseDataSet(ref);
        if (chosen) {
            ACode = ref->FieldByName(rel.ToField)->Value();
            AValue = ref->FieldByName(mf->ExtractFieldName().trimmed())->Value();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return chosen;
}
