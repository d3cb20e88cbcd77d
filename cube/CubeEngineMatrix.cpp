#include "cube/CubeEngineMatrix.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TCubeEngineMatrixElement

int TCubeEngineMatrixElement::CaseCount() const { return FMatrix->FCaseCount; }

const double* TCubeEngineMatrixElement::Agg() const
{
    return FMatrix->FAgg.data() + size_t(FIndex) * 3 * size_t(FMatrix->FCaseCount);
}

void TCubeEngineMatrixElement::CheckCase(int CaseNo) const
{
    if (CaseNo < 0 || CaseNo >= FMatrix->FCaseCount)
        throw ECubeError(CubeTexts().SerrInvalidCaseCount);
}

double TCubeEngineMatrixElement::Sum(int CaseNo) const
{
    CheckCase(CaseNo);
    return Agg()[CaseNo];
}

double TCubeEngineMatrixElement::Min(int CaseNo) const
{
    CheckCase(CaseNo);
    return Agg()[FMatrix->FCaseCount + CaseNo];
}

double TCubeEngineMatrixElement::Max(int CaseNo) const
{
    CheckCase(CaseNo);
    return Agg()[2 * FMatrix->FCaseCount + CaseNo];
}

double TCubeEngineMatrixElement::Avg(int CaseNo) const
{
    CheckCase(CaseNo);
    return FCount > 0 ? Agg()[CaseNo] / double(FCount) : 0.0;
}

double TCubeEngineMatrixElement::Value(int CaseNo, TAggregationType type) const
{
    switch (type) {
    case atSum:
        return Sum(CaseNo);
    case atMin:
        return Min(CaseNo);
    case atMax:
        return Max(CaseNo);
    case atAvg:
        return Avg(CaseNo);
    case atCount:
        CheckCase(CaseNo);
        return double(FCount);
    }
    return 0;
}

void TCubeEngineMatrixElement::Add(qint64 RecNo)
{
    const int n = FMatrix->FCaseCount;
    std::vector<double> values(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        TCubeCacheFltCol* col = size_t(i) < FMatrix->FCacheCols.size() ? FMatrix->FCacheCols[size_t(i)] : nullptr;
        values[size_t(i)] = col ? col->Value(int(RecNo)) : 0.0;
    }
    FMatrix->AddValues(this, values.data());
}

std::vector<int> TCubeEngineMatrixElement::Records() const
{
    if (FMatrix->RecordsProvider)
        return FMatrix->RecordsProvider(FCol, FRow);
    return {};
}

// ---------------------------------------------------------------------------------------------
// TCubeEngineMatrix

TCubeEngineMatrix::TCubeEngineMatrix() = default;
TCubeEngineMatrix::~TCubeEngineMatrix() = default;

void TCubeEngineMatrix::SetXDimension(qint64 v)
{
    Clear();
    FXDimension = v;
}

void TCubeEngineMatrix::SetYDimension(qint64 v)
{
    Clear();
    FYDimension = v;
}

void TCubeEngineMatrix::SetCaseCount(int v)
{
    // The pooled aggregates are laid out by the fact count: cells made before do not survive.
    if (v != FCaseCount)
        Clear();
    FCaseCount = qMax(v, 0);
}

void TCubeEngineMatrix::InitCacheCols(const TCubeCases& Cases)
{
    TCubeFltCols cols;
    for (int i = 0; i < Cases.Count(); ++i) {
        const QString& name = Cases.Items(i)->FieldName();
        TCubeCacheFltCol* col = FCache ? FCache->FindCase(name) : nullptr;
        if (!col)
            CubeInvalidFieldName(name);
        cols.push_back(col);
    }
    FCacheCols = cols;
    SetCaseCount(Cases.Count());
}

void TCubeEngineMatrix::Clear()
{
    FChunks.clear();
    FElementCount = 0;
    FAgg.clear();
    FAgg.shrink_to_fit();
    FDense.clear();
    FDense.shrink_to_fit();
    FHash.clear();
    FUsedCols.clear();
    FUsedRows.clear();
    FNonEmptyCols.clear();
    FNonEmptyRows.clear();
}

void TCubeEngineMatrix::CheckNode(qint64 ACol, qint64 ARow) const
{
    if (ACol < 0 || ACol >= FXDimension)
        CubeIndexError(ACol);
    if (ARow < 0 || ARow >= FYDimension)
        CubeIndexError(ARow);
}

qint64 TCubeEngineMatrix::Lookup(qint64 ACol, qint64 ARow) const
{
    const qint64 key = ACol * FYDimension + ARow;
    if (!FDense.empty())
        return FDense[size_t(key)];
    return FHash.value(key, -1);
}

TCubeEngineMatrixElement* TCubeEngineMatrix::FindElement(qint64 ACol, qint64 ARow) const
{
    if (ACol < 0 || ACol >= FXDimension || ARow < 0 || ARow >= FYDimension || FElementCount == 0)
        return nullptr;
    const qint64 i = Lookup(ACol, ARow);
    return i < 0 ? nullptr : ElementAt(i);
}

TCubeEngineMatrixElement* TCubeEngineMatrix::GetElement(qint64 ACol, qint64 ARow)
{
    CheckNode(ACol, ARow);
    const qint64 key = ACol * FYDimension + ARow;
    const qint64 cells = FXDimension * FYDimension;
    if (FElementCount == 0 && FDense.empty() && cells <= kDenseLimit)
        FDense.assign(size_t(cells), -1);
    qint64 index = FDense.empty() ? FHash.value(key, -1) : FDense[size_t(key)];
    if (index >= 0)
        return ElementAt(index);

    index = FElementCount++;
    if ((index >> kChunkBits) >= qint64(FChunks.size()))
        FChunks.push_back(std::make_unique<TCubeEngineMatrixElement[]>(size_t(1) << kChunkBits));
    if (FDense.empty())
        FHash.insert(key, index);
    else
        FDense[size_t(key)] = qint32(index);
    TCubeEngineMatrixElement* e = ElementAt(index);
    e->FMatrix = this;
    e->FCol = ACol;
    e->FRow = ARow;
    e->FCount = 0;
    e->FIndex = index;
    const size_t need = size_t(FElementCount) * 3 * size_t(FCaseCount);
    if (FAgg.size() < need) {
        if (FAgg.capacity() < need)
            FAgg.reserve(std::max(need, FAgg.capacity() * 2));
        FAgg.resize(need, 0.0);
    }
    FUsedCols.insert(ACol);
    FUsedRows.insert(ARow);
    return e;
}

void TCubeEngineMatrix::AddValues(TCubeEngineMatrixElement* e, const double* values)
{
    const int n = FCaseCount;
    double* agg = FAgg.data() + size_t(e->FIndex) * 3 * size_t(n);
    double* mins = agg + n;
    double* maxs = agg + 2 * n;
    if (e->FCount == 0) {
        for (int i = 0; i < n; ++i)
            agg[i] = mins[i] = maxs[i] = values[i];
    } else {
        for (int i = 0; i < n; ++i) {
            const double v = values[i];
            agg[i] += v;
            if (v < mins[i])
                mins[i] = v;
            if (v > maxs[i])
                maxs[i] = v;
        }
    }
    ++e->FCount;
}

void TCubeEngineMatrix::CalculateNotEmptyCells()
{
    FNonEmptyCols.assign(FUsedCols.cbegin(), FUsedCols.cend());
    std::sort(FNonEmptyCols.begin(), FNonEmptyCols.end());
    FNonEmptyRows.assign(FUsedRows.cbegin(), FUsedRows.cend());
    std::sort(FNonEmptyRows.begin(), FNonEmptyRows.end());
}

qint64 TCubeEngineMatrix::ActualColCount() const { return FHideEmptyCols ? FUsedCols.size() : FXDimension; }

qint64 TCubeEngineMatrix::ActualRowCount() const { return FHideEmptyRows ? FUsedRows.size() : FYDimension; }

qint64 TCubeEngineMatrix::GetColNo(qint64 ColNo) const
{
    if (!FHideEmptyCols || ColNo < 0 || ColNo >= qint64(FNonEmptyCols.size()))
        return ColNo;
    return FNonEmptyCols[size_t(ColNo)];
}

qint64 TCubeEngineMatrix::GetRowNo(qint64 RowNo) const
{
    if (!FHideEmptyRows || RowNo < 0 || RowNo >= qint64(FNonEmptyRows.size()))
        return RowNo;
    return FNonEmptyRows[size_t(RowNo)];
}

void TCubeEngineMatrix::TraverseCols(const std::function<void(qint64, qint64)>& visit) const
{
    std::vector<qint64> cols(FUsedCols.cbegin(), FUsedCols.cend());
    std::sort(cols.begin(), cols.end());
    for (size_t i = 0; i < cols.size(); ++i)
        visit(qint64(i), cols[i]);
}

void TCubeEngineMatrix::TraverseRows(const std::function<void(qint64, qint64)>& visit) const
{
    std::vector<qint64> rows(FUsedRows.cbegin(), FUsedRows.cend());
    std::sort(rows.begin(), rows.end());
    for (size_t i = 0; i < rows.size(); ++i)
        visit(qint64(i), rows[i]);
}
