#include "cube/CubeEngine.h"

#include "cube/CubeEngineViews.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TCubeDataLink

TCubeDataLink::~TCubeDataLink()
{
    if (FCubeEngine)
        FCubeEngine->RemovePresentation(this);
}

void TCubeDataLink::SetCubeEngine(TCubeEngine* v)
{
    if (v == FCubeEngine)
        return;
    if (FCubeEngine)
        FCubeEngine->RemovePresentation(this);
    FCubeEngine = v;
    if (v)
        v->AddPresentation(this);
}

// ---------------------------------------------------------------------------------------------
// TCubeFields

void TCubeFields::Clear()
{
    FRowFields.Clear();
    FColFields.Clear();
    FFields.Clear();
}

void TCubeFields::Init()
{
    Clear();
    TCubeSource* source = FOwner->CubeSource();
    if (!source)
        return;
    TCubeCacheBase* cache = source->Cache();
    QStringList rest = cache->DimensionNames();
    const auto addTo = [&](TCubeSourceFields& list, const QString& name) {
        TCubeSourceField* f = list.Add();
        f->SetFieldName(name);
        if (TCubeCacheStrCol* col = cache->FindDimension(name)) {
            f->SetDisplayLabel(col->Caption());
            f->SetCasheCol(col);
        }
    };
    const auto takeSide = [&](const TCubeDimensions& side, TCubeSourceFields& list) {
        for (int i = 0; i < side.Count(); ++i) {
            const QString& name = side.Items(i)->FieldName();
            addTo(list, name);
            for (int k = 0; k < rest.size(); ++k)
                if (rest.at(k).compare(name, Qt::CaseInsensitive) == 0) {
                    rest.removeAt(k);
                    break;
                }
        }
    };
    takeSide(FOwner->FCols, FColFields);
    takeSide(FOwner->FRows, FRowFields);
    for (const QString& name : rest)
        addTo(FFields, name);
}

// ---------------------------------------------------------------------------------------------
// TCubeEngine

TCubeEngine::TCubeEngine(QObject* AOwner)
    : TComponent(AOwner), FCubeSourceLink(std::make_unique<TCubeSourceDataLink>(this)), FCubeFields(this),
      FCubeGridCells(std::make_unique<TCubeGridCells>(this)),
      FCubeGridHeaders(std::make_unique<TCubeGridHeaders>(this)),
      FCubeEngineCells(std::make_unique<TCubeEngineCells>(this)),
      FCubeChartInfo(std::make_unique<TCubeChartInfo>(this))
{
    FMatrix.SetHideEmptyCols(true);
    FMatrix.SetHideEmptyRows(true);
    FMatrix.RecordsProvider = [this](qint64 col, qint64 row) { return CellRecords(col, row); };
}

TCubeEngine::~TCubeEngine()
{
    for (TCubeDataLink* link : FPresentationList)
        link->FCubeEngine = nullptr;
    FPresentationList.clear();
    FCubeSourceLink->SetCubeSource(nullptr);
}

void TCubeEngine::SetActive(bool v)
{
    if (FLoading) {
        FActive = v;
        return;
    }
    FActive = false;
    if (v) {
        try {
            Build();
        } catch (...) {
            RefreshPresentation();
            throw;
        }
    } else {
        Clear();
    }
    FActive = v;
}

void TCubeEngine::SetHideEmptyRows(bool v)
{
    FHideEmptyRows = v;
    FMatrix.SetHideEmptyRows(v);
}

void TCubeEngine::SetHideEmptyCols(bool v)
{
    FHideEmptyCols = v;
    FMatrix.SetHideEmptyCols(v);
}

void TCubeEngine::Loaded()
{
    FLoading = false;
    try {
        SetActive(FActive);
    } catch (...) {
        FActive = false; // an engine read with a bad layout stays inactive
    }
    RefreshPresentation();
}

void TCubeEngine::AddPresentation(TCubeDataLink* Link)
{
    FPresentationList.push_back(Link);
    if (!FLoading)
        Link->Refresh();
}

void TCubeEngine::RemovePresentation(TCubeDataLink* Link)
{
    FPresentationList.erase(std::remove(FPresentationList.begin(), FPresentationList.end(), Link),
                            FPresentationList.end());
}

void TCubeEngine::RefreshPresentation()
{
    if (FLoading)
        return;
    const auto links = FPresentationList;
    for (TCubeDataLink* link : links)
        link->Refresh();
    if (OnRefreshPresentation)
        OnRefreshPresentation(this);
}

void TCubeEngine::ResetCells()
{
    // The headers and cells point into the source's cache: nothing of them outlives a build.
    FCubeFields.Clear();
    FMatrix.Clear();
    FMatrix.SetXDimension(0);
    FMatrix.SetYDimension(0);
    FColHeaders.Clear();
    FRowHeaders.Clear();
    FColsDimensions.clear();
    FRowsDimensions.clear();
    FRecordCount = 0;
    FCubeChartInfo->Init();
}

void TCubeEngine::Clear()
{
    ResetCells();
    FActive = false;
    RefreshPresentation();
}

void TCubeEngine::InitCases()
{
    FUsedCases.clear();
    for (int i = 0; i < FCases.Count(); ++i)
        if (FCases.Items(i)->Visible())
            FUsedCases.push_back(i);
}

void TCubeEngine::BuildCases()
{
    InitCases();
    RefreshPresentation();
}

void TCubeEngine::SetLimitByDimension(const QString& FieldName, const QStringList& AcceptValues)
{
    const int i = FDimensionFilters.ItemIndex(FieldName);
    TCubeDimensionFilter* f = i >= 0 ? FDimensionFilters.Items(i) : FDimensionFilters.Add();
    f->SetFieldName(FieldName);
    f->SetAcceptValues(AcceptValues);
}

void TCubeEngine::DropLimits()
{
    FDimensionFilters.Clear();
    FCaseFilter.SetDimensionName(QString());
    FCaseFilter.SetCaseName(QString());
}

void TCubeEngine::Transpose()
{
    const int rowCount = FRows.Count();
    while (FCols.Count() > 0)
        FRows.Append(FCols.Extract(0));
    for (int i = 0; i < rowCount; ++i)
        FCols.Append(FRows.Extract(0));
    Build();
}

void TCubeEngine::Build()
{
    if (BeforeBuild)
        BeforeBuild(this);
    FActive = false;
    try {
        TCubeSource* source = CubeSource();
        if (!source)
            throw ECubeError(CubeTexts().SerrCubeSourceNotAssigned);
        if (!source->Active())
            source->SetActive(true);
        TCubeProgress progress(ProgressWindow, this, OnProgress, QStringLiteral("Построение куба"));
        InitBuild();
        Limits(progress);
        Load(progress);
        InitCases();
        FCubeFields.Init();
        FCubeChartInfo->Init();
    } catch (...) {
        // Nothing half-built stays visible.
        ResetCells();
        FActive = false;
        throw;
    }
    FActive = true;
    if (AfterBuild)
        AfterBuild(this);
    RefreshPresentation();
}

void TCubeEngine::InitBuild()
{
    TCubeCacheBase* cache = CubeSource()->Cache();
    FColHeaders.Clear();
    FRowHeaders.Clear();
    FColHeaders.SetCache(cache);
    FRowHeaders.SetCache(cache);
    FColsDimensions.clear();
    FRowsDimensions.clear();
    const auto side = [&](const TCubeDimensions& dims, std::vector<TCubeCacheStrCol*>& cols, TCubeHeader& header) {
        for (int i = 0; i < dims.Count(); ++i) {
            const QString& name = dims.Items(i)->FieldName();
            TCubeCacheStrCol* col = cache->FindDimension(name);
            if (!col)
                CubeInvalidFieldName(name);
            cols.push_back(col);
            header.Dimensions().append(name);
        }
    };
    side(FCols, FColsDimensions, FColHeaders);
    side(FRows, FRowsDimensions, FRowHeaders);
    FColHeaders.Init();
    FRowHeaders.Init();
    FMatrix.Clear();
    FMatrix.SetCache(cache);
    FMatrix.InitCacheCols(FCases);
    FMatrix.SetXDimension(FColHeaders.MaxCellNo() + 1);
    FMatrix.SetYDimension(FRowHeaders.MaxCellNo() + 1);
    FMatrix.SetHideEmptyCols(FHideEmptyCols);
    FMatrix.SetHideEmptyRows(FHideEmptyRows);
    FRecordTable.assign(size_t(cache->RecordCount()), 0);
    FRecordCount = 0;
}

void TCubeEngine::Limits(TCubeProgress& progress)
{
    TCubeCacheBase* cache = CubeSource()->Cache();
    const int records = cache->RecordCount();
    FRecordCount = 0;

    // One acceptance flag per distinct value of every dimension column.
    std::vector<std::vector<char>> accept(size_t(cache->DimensionCount()));
    for (int i = 0; i < FDimensionFilters.Count(); ++i)
        FDimensionFilters.Items(i)->SetFieldNo(-1);
    for (int d = 0; d < cache->DimensionCount(); ++d) {
        TCubeCacheStrCol* col = cache->DimensionCol(d);
        accept[size_t(d)].assign(size_t(col->UniqueCount()), 1);
        const int fi = FDimensionFilters.ItemIndex(cache->DimensionNames().at(d));
        if (fi < 0)
            continue;
        TCubeDimensionFilter* filter = FDimensionFilters.Items(fi);
        filter->SetFieldNo(d);
        for (int v = 0; v < col->UniqueCount(); ++v)
            accept[size_t(d)][size_t(v)] = filter->Accepts(col->UniqueText(v)) ? 1 : 0;
    }

    // The fact filter's dimension and fact (plain errors for names the cache does not hold).
    int caseDim = -1;
    const double* caseValues = nullptr;
    if (FCaseFilter.Active()) {
        caseDim = cache->DimensionIndex(FCaseFilter.DimensionName());
        if (caseDim < 0)
            throw EKvException(CubeFormat(CubeTexts().SerrInvalidFieldName, {FCaseFilter.DimensionName()}));
        const int caseNo = cache->CaseIndex(FCaseFilter.CaseName());
        if (caseNo < 0)
            throw EKvException(CubeFormat(CubeTexts().SerrInvalidFieldName, {FCaseFilter.CaseName()}));
        caseValues = cache->CaseCol(caseNo)->Data();
    }

    // The tests a record must pass: (its value numbers, the acceptance flags).
    struct TTest {
        const qint32* values;
        const std::vector<char>* accept;
    };
    std::vector<TTest> tests;
    if (FFiltered) {
        for (int i = 0; i < FDimensionFilters.Count(); ++i) {
            const int d = FDimensionFilters.Items(i)->FieldNo();
            if (d >= 0)
                tests.push_back({cache->DimensionCol(d)->ValueNumbers(), &accept[size_t(d)]});
        }
        if (caseDim >= 0)
            tests.push_back({cache->DimensionCol(caseDim)->ValueNumbers(), &accept[size_t(caseDim)]});
    }
    const auto passes = [&](int rec) {
        for (const TTest& t : tests)
            if (!(*t.accept)[size_t(t.values[rec])])
                return false;
        return true;
    };

    const bool caseFilterOn = FFiltered && caseDim >= 0;
    const qint32* caseDimValues = caseFilterOn ? cache->DimensionCol(caseDim)->ValueNumbers() : nullptr;
    const size_t caseDimCount = caseFilterOn ? accept[size_t(caseDim)].size() : 0;
    std::vector<double> acc(caseDimCount, 0.0);
    std::vector<qint64> counted(caseDimCount, 0);
    const TAggregationType aggregation = FCaseFilter.AggregationType();
    for (int rec = 0; rec < records; ++rec) {
        progress.Step(rec, records);
        if (!passes(rec))
            continue;
        FRecordTable[size_t(FRecordCount++)] = rec;
        if (!caseFilterOn)
            continue;
        const size_t v = size_t(caseDimValues[rec]);
        const double x = caseValues[rec];
        switch (aggregation) {
        case atSum:
            acc[v] += x;
            break;
        case atMin:
            if (counted[v] == 0 || x < acc[v])
                acc[v] = x;
            break;
        case atMax:
            if (counted[v] == 0 || x > acc[v])
                acc[v] = x;
            break;
        case atAvg:
            acc[v] += x;
            break;
        case atCount:
            acc[v] += 1;
            break;
        }
        ++counted[v];
    }
    if (!caseFilterOn)
        return;
    std::vector<char>& caseAccept = accept[size_t(caseDim)];
    for (size_t v = 0; v < caseDimCount; ++v) {
        const double f = aggregation == atAvg ? (counted[v] > 0 ? acc[v] / double(counted[v]) : 0.0) : acc[v];
        if (!FCaseFilter.Passes(f))
            caseAccept[v] = 0;
    }
    FRecordCount = 0;
    for (int rec = 0; rec < records; ++rec)
        if (passes(rec))
            FRecordTable[size_t(FRecordCount++)] = rec;
}

void TCubeEngine::Load(TCubeProgress& progress)
{
    const size_t c = FColsDimensions.size();
    const size_t r = FRowsDimensions.size();
    const int n = FMatrix.CaseCount();
    std::vector<const qint32*> colValues, rowValues;
    for (TCubeCacheStrCol* col : FColsDimensions)
        colValues.push_back(col->ValueNumbers());
    for (TCubeCacheStrCol* col : FRowsDimensions)
        rowValues.push_back(col->ValueNumbers());
    std::vector<const double*> facts;
    for (TCubeCacheFltCol* col : FMatrix.CacheCols())
        facts.push_back(col->Data());
    // Work arrays made once: the inner loop allocates nothing.
    std::vector<qint64> colVals(c + 1), rowVals(r + 1), colNodes(c + 1), rowNodes(r + 1);
    std::vector<double> values(size_t(n) + 1);
    for (int i = 0; i < FRecordCount; ++i) {
        progress.Step(i, FRecordCount);
        const int rec = FRecordTable[size_t(i)];
        for (size_t k = 0; k < c; ++k)
            colVals[k] = colValues[k][rec];
        for (size_t k = 0; k < r; ++k)
            rowVals[k] = rowValues[k][rec];
        FColHeaders.CalcNodeNumbers(colVals.data(), colNodes.data());
        FRowHeaders.CalcNodeNumbers(rowVals.data(), rowNodes.data());
        for (int k = 0; k < n; ++k)
            values[size_t(k)] = facts[size_t(k)][rec];
        for (size_t a = 0; a <= c; ++a)
            for (size_t b = 0; b <= r; ++b)
                FMatrix.AddValues(FMatrix.GetElement(colNodes[a], rowNodes[b]), values.data());
    }
    FMatrix.CalculateNotEmptyCells();
}

std::vector<int> TCubeEngine::CellRecords(qint64 ACol, qint64 ARow) const
{
    std::vector<int> result;
    const size_t c = FColsDimensions.size();
    const size_t r = FRowsDimensions.size();
    if (FColHeaders.DimensionCount() != qint64(c) || FRowHeaders.DimensionCount() != qint64(r))
        return result;
    std::vector<qint64> colVals(c + 1), rowVals(r + 1), colNodes(c + 1), rowNodes(r + 1);
    for (int i = 0; i < FRecordCount; ++i) {
        const int rec = FRecordTable[size_t(i)];
        for (size_t k = 0; k < c; ++k)
            colVals[k] = FColsDimensions[k]->ValueNo(rec);
        for (size_t k = 0; k < r; ++k)
            rowVals[k] = FRowsDimensions[k]->ValueNo(rec);
        FColHeaders.CalcNodeNumbers(colVals.data(), colNodes.data());
        FRowHeaders.CalcNodeNumbers(rowVals.data(), rowNodes.data());
        if (std::find(colNodes.begin(), colNodes.end(), ACol) != colNodes.end()
            && std::find(rowNodes.begin(), rowNodes.end(), ARow) != rowNodes.end())
            result.push_back(rec);
    }
    return result;
}

// The source switches its engines off; defined here, where the engine is a whole type, so that the
// source's unit does not include the engine that includes it.
void TCubeSource::DeactivateEngines()
{
    const auto links = FEngineList;
    for (TCubeSourceDataLink* link : links)
        if (link->Owner() && link->Owner()->Active())
            link->Owner()->SetActive(false);
}
