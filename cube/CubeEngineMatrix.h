#pragma once
// The cube's cells: a sparse matrix addressed by column and row node numbers (the nodes of the two
// headers). Only cells that received a record exist. Each cell aggregates every fact of its records
// (sum, minimum, maximum, count); the aggregates of all cells live in one pooled array, so adding a
// record to a cell allocates nothing. The matrix also maps the visible column and row numbers of
// the grid onto node numbers when empty columns and rows are hidden.
//
// Cells are found through a dense index when the matrix is small enough (a few million cells) and
// through a hash of the (column, row) pair otherwise; both are independent of the order in which
// cells appear.
#include "cube/CubeCache.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class TCubeEngineMatrix;

// One cube cell.
class TCubeEngineMatrixElement {
public:
    // The column and row node of the cell; Position is the row, its key within its column.
    qint64 Col() const { return FCol; }
    qint64 Row() const { return FRow; }
    qint64 Position() const { return FRow; }
    // The number of records added.
    qint64 Count() const { return FCount; }
    int CaseCount() const;
    // Each fails with "Не указано ни одного факта" for a fact number outside the facts.
    double Sum(int CaseNo) const;
    double Min(int CaseNo) const;
    double Max(int CaseNo) const;
    // Sum / count; 0 without records.
    double Avg(int CaseNo) const;
    // The aggregate of a fact by an aggregation type (atCount: the record count).
    double Value(int CaseNo, TAggregationType type) const;
    // Adds a record: its fact values are read from the matrix's fact columns.
    void Add(qint64 RecNo);
    // The records (cache record numbers) that fell into the cell, ascending.
    std::vector<int> Records() const;

private:
    friend class TCubeEngineMatrix;
    const double* Agg() const;
    void CheckCase(int CaseNo) const;

    TCubeEngineMatrix* FMatrix = nullptr;
    qint64 FCol = 0;
    qint64 FRow = 0;
    qint64 FCount = 0;
    qint64 FIndex = 0; // position in the matrix's pools
};

using TCubeFltCols = std::vector<TCubeCacheFltCol*>;

class TCubeEngineMatrix {
public:
    TCubeEngineMatrix();
    ~TCubeEngineMatrix();
    TCubeEngineMatrix(const TCubeEngineMatrix&) = delete;
    TCubeEngineMatrix& operator=(const TCubeEngineMatrix&) = delete;

    // Writing a dimension clears the matrix.
    qint64 XDimension() const { return FXDimension; }
    void SetXDimension(qint64 v);
    qint64 YDimension() const { return FYDimension; }
    void SetYDimension(qint64 v);

    TCubeCacheBase* Cache() const { return FCache; }
    void SetCache(TCubeCacheBase* v) { FCache = v; }
    int CaseCount() const { return FCaseCount; }
    void SetCaseCount(int v);
    // One fact column per fact, by the facts' field names ("Неверное имя поля %s" for a name the
    // cache does not hold); CaseCount becomes the number of facts.
    void InitCacheCols(const TCubeCases& Cases);
    const TCubeFltCols& CacheCols() const { return FCacheCols; }

    bool HideEmptyRows() const { return FHideEmptyRows; }
    void SetHideEmptyRows(bool v) { FHideEmptyRows = v; }
    bool HideEmptyCols() const { return FHideEmptyCols; }
    void SetHideEmptyCols(bool v) { FHideEmptyCols = v; }

    // The cell, created when missing (the column and the row then count as used); a node outside
    // the dimensions fails with "Индекс %d вне диапазона".
    TCubeEngineMatrixElement* GetElement(qint64 ACol, qint64 ARow);
    // The cell or nullptr; creates nothing.
    TCubeEngineMatrixElement* FindElement(qint64 ACol, qint64 ARow) const;
    // Adds a record whose fact values are known (the engine's inner loop).
    void AddValues(TCubeEngineMatrixElement* e, const double* values);
    // Frees every cell.
    void Clear();
    // The number of cells.
    qint64 ElementCount() const { return FElementCount; }

    // Turns the sets of used columns and rows into the ascending visible-number maps.
    void CalculateNotEmptyCells();
    qint64 ActualColCount() const;
    qint64 ActualRowCount() const;
    qint64 GetColNo(qint64 ColNo) const;
    qint64 GetRowNo(qint64 RowNo) const;
    bool IsEmptyCol(qint64 Index) const { return !FUsedCols.contains(Index); }
    bool IsEmptyRow(qint64 Index) const { return !FUsedRows.contains(Index); }
    // The used columns and rows, ascending (after CalculateNotEmptyCells).
    const std::vector<qint64>& NonEmptyCols() const { return FNonEmptyCols; }
    const std::vector<qint64>& NonEmptyRows() const { return FNonEmptyRows; }
    // Visits the used columns (or rows) in ascending order with a running number from 0.
    void TraverseCols(const std::function<void(qint64 No, qint64 Position)>& visit) const;
    void TraverseRows(const std::function<void(qint64 No, qint64 Position)>& visit) const;

    // Computes the records of a cell on demand (the engine installs it: the records are found
    // again from the cache instead of being kept per cell).
    std::function<std::vector<int>(qint64 ACol, qint64 ARow)> RecordsProvider;

private:
    friend class TCubeEngineMatrixElement;
    static constexpr int kChunkBits = 12;
    static constexpr qint64 kDenseLimit = qint64(1) << 22;

    TCubeEngineMatrixElement* ElementAt(qint64 index) const
    {
        return &FChunks[size_t(index >> kChunkBits)][size_t(index & ((1 << kChunkBits) - 1))];
    }
    qint64 Lookup(qint64 ACol, qint64 ARow) const;
    void CheckNode(qint64 ACol, qint64 ARow) const;

    qint64 FXDimension = 0;
    qint64 FYDimension = 0;
    TCubeCacheBase* FCache = nullptr;
    int FCaseCount = 0;
    TCubeFltCols FCacheCols;
    bool FHideEmptyRows = false;
    bool FHideEmptyCols = false;

    std::vector<std::unique_ptr<TCubeEngineMatrixElement[]>> FChunks;
    qint64 FElementCount = 0;
    std::vector<double> FAgg;     // per cell: sums, minimums, maximums of every fact
    std::vector<qint32> FDense;   // column * YDimension + row -> cell, -1 none (small matrices)
    QHash<qint64, qint64> FHash;  // the same for large matrices
    QSet<qint64> FUsedCols;
    QSet<qint64> FUsedRows;
    std::vector<qint64> FNonEmptyCols;
    std::vector<qint64> FNonEmptyRows;
};
