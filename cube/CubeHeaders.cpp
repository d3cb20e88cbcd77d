#include "cube/CubeHeaders.h"

#include <limits>

void TCubeHeader::Clear()
{
    FDimensions.clear();
    FCellPerDimension.clear();
    FValueCount.clear();
    FColumns.clear();
    FMaxCellNo = 0;
    FDimensionCount = 0;
}

void TCubeHeader::Init()
{
    const int d = FDimensions.size();
    FCellPerDimension.assign(size_t(d), 0);
    FValueCount.assign(size_t(d), 0);
    FColumns.assign(size_t(d), nullptr);
    qint64 running = 1;
    bool tooMany = false;
    for (int i = d - 1; i >= 0; --i) {
        TCubeCacheStrCol* col = FCache ? FCache->FindDimension(FDimensions.at(i)) : nullptr;
        if (!col)
            CubeInvalidFieldName(FDimensions.at(i));
        FColumns[size_t(i)] = col;
        FValueCount[size_t(i)] = col->UniqueCount();
        FCellPerDimension[size_t(i)] = running;
        // Stop growing once past the limit: the product could leave the Int64 range.
        if (running > std::numeric_limits<qint32>::max()) {
            tooMany = true;
            continue;
        }
        running *= FValueCount[size_t(i)];
        if (i > 0)
            ++running;
    }
    FMaxCellNo = running;
    FDimensionCount = d;
    if (tooMany || FMaxCellNo < 0 || FMaxCellNo > std::numeric_limits<qint32>::max())
        throw ECubeError(CubeTexts().SerrTooManyDimensions);
}

void TCubeHeader::Assign(const TCubeHeader& Source)
{
    FCache = Source.FCache;
    FDimensions = Source.FDimensions;
    FDimensionCount = Source.FDimensionCount;
    FCellPerDimension = Source.FCellPerDimension;
    FValueCount = Source.FValueCount;
    FColumns = Source.FColumns;
    FMaxCellNo = Source.FMaxCellNo;
}

std::vector<qint64> TCubeHeader::CalcNodeNumbers(const std::vector<qint64>& Values) const
{
    std::vector<qint64> results(FCellPerDimension.size() + 1, 0);
    std::vector<qint64> values(Values);
    values.resize(FCellPerDimension.size(), 0);
    CalcNodeNumbers(values.data(), results.data());
    return results;
}

void TCubeHeader::CheckIndex(qint64 Index) const
{
    if (Index < 0 || Index > FMaxCellNo)
        CubeIndexError(Index);
}

void TCubeHeader::GetNodeContents(qint64 Index, std::vector<TCubeHeaderInfo>& Results) const
{
    CheckIndex(Index);
    const size_t d = FCellPerDimension.size();
    Results.assign(d, TCubeHeaderInfo());
    for (auto& r : Results)
        r.BegPos = r.EndPos = Index;
    if (Index == FMaxCellNo) {
        if (d > 0)
            Results[0].HeaderText = CubeTexts().ScllResult;
        return;
    }
    qint64 rest = Index;
    for (size_t i = 0; i < d; ++i) {
        const qint64 span = FCellPerDimension[i];
        const qint64 q = rest / span;
        rest %= span;
        if (q == FValueCount[i]) {
            Results[i].HeaderText = CubeTexts().ScllResult;
            return;
        }
        Results[i].HeaderText = FColumns[i]->UniqueText(int(q)).left(255);
        if (i + 1 < d) {
            Results[i].BegPos = q * span;
            Results[i].EndPos = (q + 1) * span - 1;
        }
    }
}

std::vector<TCubeHeaderInfo> TCubeHeader::NodeContents(qint64 Index) const
{
    std::vector<TCubeHeaderInfo> r;
    GetNodeContents(Index, r);
    return r;
}

bool TCubeHeader::IsResult(qint64 Index) const
{
    CheckIndex(Index);
    if (Index == FMaxCellNo)
        return true;
    qint64 rest = Index;
    for (size_t i = 0; i < FCellPerDimension.size(); ++i) {
        const qint64 span = FCellPerDimension[i];
        if (rest / span == FValueCount[i])
            return true;
        rest %= span;
    }
    return false;
}
