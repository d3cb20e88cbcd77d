#pragma once
// The numbering of one side of the cube. The side is a hierarchy of dimensions: the outermost
// dimension's values, within each of them the next dimension's values, and so on, a subtotal after
// every group and a grand total last. Every node, value or total, has one Int64 number computed by
// mixed-radix arithmetic from the value numbers of the column cache; nothing is stored per node.
//
// With d dimensions (level 0 outermost) of n(i) values, level d-1 spans 1 number per value and
// level i spans span(i+1) * n(i+1) + 1 (its inner values, then its subtotal). The side covers
// 0 .. span(0) * n(0) - 1 and the grand total is MaxCellNo = span(0) * n(0). Without dimensions
// MaxCellNo is 1.
#include "cube/CubeCache.h"

#include <QString>
#include <QStringList>
#include <vector>

// One level of a node's captions.
struct TCubeHeaderInfo {
    QString HeaderText; // at most 255 characters
    qint64 BegPos = 0;  // first node of the group this caption heads, from the enclosing group's start
    qint64 EndPos = 0;  // its last node, counted the same way
};

class TCubeHeader {
public:
    TCubeCacheBase* Cache() const { return FCache; }
    void SetCache(TCubeCacheBase* Value) { FCache = Value; }
    // The side's dimension column names, outermost first.
    QStringList& Dimensions() { return FDimensions; }
    const QStringList& Dimensions() const { return FDimensions; }
    qint64 MaxCellNo() const { return FMaxCellNo; }
    qint64 DimensionCount() const { return FDimensionCount; }
    // The span of a level and its number of distinct values.
    qint64 Span(int level) const { return FCellPerDimension.at(size_t(level)); }
    qint64 ValueCount(int level) const { return FValueCount.at(size_t(level)); }
    // The cache column of a level (after Init).
    TCubeCacheStrCol* Column(int level) const { return FColumns.at(size_t(level)); }

    // Clears the names and the spans.
    void Clear();
    // Computes the spans and MaxCellNo: "Неверное имя поля %s" for a name the cache does not
    // hold, "Слишком много открытых измерений" when the side passes 2147483647 nodes.
    void Init();
    void Assign(const TCubeHeader& Source);

    // For one record's value numbers (outermost first), the d + 1 nodes: [0] the grand total,
    // [k] the subtotal of the first k values, [d] the innermost node.
    void CalcNodeNumbers(const qint64* Values, qint64* Results) const
    {
        const size_t d = FCellPerDimension.size();
        qint64 sum = 0;
        for (size_t i = 0; i < d; ++i) {
            const qint64 span = FCellPerDimension[i];
            sum += Values[i] * span;
            Results[i + 1] = i + 1 < d ? sum + span - 1 : sum;
        }
        Results[0] = FMaxCellNo;
    }
    std::vector<qint64> CalcNodeNumbers(const std::vector<qint64>& Values) const;
    // One entry per dimension: the node's caption at each level ("Итого" for a total; deeper
    // levels of a subtotal stay empty); "Индекс %d вне диапазона" outside 0 .. MaxCellNo.
    void GetNodeContents(qint64 Index, std::vector<TCubeHeaderInfo>& Results) const;
    std::vector<TCubeHeaderInfo> NodeContents(qint64 Index) const;
    // True for the grand total and the subtotals.
    bool IsResult(qint64 Index) const;

private:
    void CheckIndex(qint64 Index) const;

    TCubeCacheBase* FCache = nullptr;
    QStringList FDimensions;
    qint64 FMaxCellNo = 0;
    qint64 FDimensionCount = 0;
    std::vector<qint64> FCellPerDimension;
    std::vector<qint64> FValueCount;
    std::vector<TCubeCacheStrCol*> FColumns;
};
