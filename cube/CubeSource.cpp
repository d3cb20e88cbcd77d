#include "cube/CubeSource.h"

#include "framework/db/DataSet.h"

#include <algorithm>

void TCubeSourceField::SetFieldName(const QString& v)
{
    if (FFieldLabel.trimmed() == FFieldName.trimmed())
        FFieldLabel = v;
    FFieldName = v;
}

TCubeSourceField* TCubeSourceFields::AddField(const QString& name, TCubeFieldType type, const QString& label)
{
    TCubeSourceField* f = Add();
    f->SetFieldName(name);
    f->SetFieldType(type);
    if (!label.isEmpty())
        f->SetDisplayLabel(label);
    return f;
}

int TCubeSourceFields::FieldIndexByLabel(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DisplayLabel() == name)
            return i;
    return -1;
}

TCubeSourceDataLink::~TCubeSourceDataLink()
{
    if (FCubeSource)
        FCubeSource->RemoveEngine(this);
}

void TCubeSourceDataLink::SetCubeSource(TCubeSource* v)
{
    if (v == FCubeSource)
        return;
    if (FCubeSource)
        FCubeSource->RemoveEngine(this);
    FCubeSource = v;
    if (v)
        v->AddEngine(this);
}

TCubeSource::TCubeSource(QObject* AOwner) : TComponent(AOwner), FCache(std::make_unique<TCubeCacheBase>()) {}

TCubeSource::~TCubeSource()
{
    // The engines' cells and headers point into the cache: they go inactive, then forget the source.
    DeactivateEngines();
    const auto links = FEngineList;
    for (TCubeSourceDataLink* link : links)
        link->FCubeSource = nullptr;
    FEngineList.clear();
}

void TCubeSource::SetActive(bool v)
{
    if (FLoading) {
        FActive = v;
        return;
    }
    // Also before a reload: the engines' cells and headers point into the cache being replaced.
    DeactivateEngines();
    FActive = v;
    ClearCache();
    if (v) {
        try {
            LoadCache();
        } catch (...) {
            FActive = false;
            throw;
        }
    }
}

void TCubeSource::DeactivateEngines()
{
    const auto links = FEngineList;
    for (TCubeSourceDataLink* link : links)
        link->Deactivate();
}

void TCubeSource::Loaded()
{
    FLoading = false;
    if (!FActive)
        return;
    try {
        SetActive(true);
    } catch (...) {
        FActive = false; // a source read with a bad setting stays off
    }
}

void TCubeSource::LoadCache()
{
    FActive = false;
    if (!FDataSet)
        throw ECubeError(CubeTexts().SerrDataSetNotAssigned);
    QStringList dims, dimCaptions, dates, dateCaptions, cases, caseCaptions;
    std::vector<PDateSplit> splits;
    for (int i = 0; i < FFields.Count(); ++i) {
        const TCubeSourceField* f = FFields.Items(i);
        FDataSet->FieldByName(f->FieldName()); // the data set's error for a field it does not hold
        switch (f->FieldType()) {
        case cftDimension:
            dims << f->FieldName();
            dimCaptions << f->DisplayLabel();
            break;
        case cftDate:
            dates << f->FieldName();
            dateCaptions << f->DisplayLabel();
            splits.push_back(&f->DateSplit());
            break;
        case cftCase:
            cases << f->FieldName();
            caseCaptions << f->DisplayLabel();
            break;
        }
    }
    {
        TCubeProgress progress(ProgressWindow, this, OnProgress, QStringLiteral("Загрузка данных куба"));
        FCache->LoadFromDataSet(FDataSet, dims, dates, cases, dimCaptions, dateCaptions, caseCaptions, splits, &progress);
    }
    for (int i = 0; i < FCache->DimensionCount(); ++i) {
        TCubeCacheStrCol* col = FCache->DimensionCol(i);
        if (const auto kept = FUserWidths.constFind(col->FieldName().toUpper()); kept != FUserWidths.constEnd())
            col->SetUserWidth(kept.value());
    }
    for (int i = 0; i < FFields.Count(); ++i) {
        TCubeSourceField* f = FFields.Items(i);
        f->SetCasheCol(FCache->FindDimension(f->FieldName()));
    }
    FReloaded = true;
    FActive = true;
    FFieldDefs.Clear();
    for (int i = 0; i < FCache->DimensionCount(); ++i) {
        TCubeCacheStrCol* col = FCache->DimensionCol(i);
        TFieldDef& def = FFieldDefs.AddFieldDef();
        def.SetName(col->Caption());
        def.SetDataType(ftString);
        def.SetSize(qMax(col->MaxValueLenght(), 1));
    }
    for (int i = 0; i < FCache->CaseCount(); ++i) {
        TFieldDef& def = FFieldDefs.AddFieldDef();
        def.SetName(FCache->CaseCol(i)->Caption());
        def.SetDataType(ftFloat);
    }
}

void TCubeSource::ClearCache()
{
    if (FCache->RecordCount() > 0 || FCache->DimensionCount() > 0)
        DeactivateEngines();
    for (int i = 0; i < FFields.Count(); ++i)
        FFields.Items(i)->SetCasheCol(nullptr);
    for (int i = 0; i < FCache->DimensionCount(); ++i)
        if (const TCubeCacheStrCol* col = FCache->DimensionCol(i); col->UserWidth())
            FUserWidths.insert(col->FieldName().toUpper(), col->Width());
    FCache->Clear();
}

QString TCubeSource::GetLabelByFieldName(const QString& FieldName) const
{
    if (TCubeCacheStrCol* col = FCache->FindDimension(FieldName))
        return col->Caption();
    if (TCubeCacheFltCol* col = FCache->FindCase(FieldName))
        return col->Caption();
    return {};
}

void TCubeSource::AddEngine(TCubeSourceDataLink* Link)
{
    FEngineList.push_back(Link);
    Link->Refresh();
}

void TCubeSource::RemoveEngine(TCubeSourceDataLink* Link)
{
    FEngineList.erase(std::remove(FEngineList.begin(), FEngineList.end(), Link), FEngineList.end());
}
