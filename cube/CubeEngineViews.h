#pragma once
// The views through which presentations read a built engine, every cell computed on demand:
// TCubeGridCells (the value cells of the grid), TCubeGridHeaders (column and row header cells),
// TCubeEngineCells (the whole table with its headers as one rectangle, for export and search) and
// TCubeChartInfo (series and points of the chart).
//
// Grid layout: every visible column node is shown as one column per visible fact (value column
// ACol shows visible column ACol div f and visible fact ACol mod f); one value row per visible row
// node; the column header has one row per column dimension plus a row of fact captions when more
// than one fact is visible; the row header one column per row dimension.
#include "cube/CubeCommon.h"

#include <QString>
#include <vector>

class TCubeEngine;
class TCubeEngineMatrixElement;

struct TCubeCell {
    TCubeEngineMatrixElement* Element = nullptr; // nil when the cell has no records
    double Value = 0;
    QString ValueStr; // at most 255 characters
    QString Format;   // the fact's display format, at most 32 characters
    TCellType CellType;
    TAlignment Aligment = taLeftJustify;
    TCubeHeaderBorder Border;
    QString DisplayLabel;
};

struct TCubeGridHeaderCell {
    int IconIndex = -1; // a fact caption: the ordinal of its aggregation type
    QString HeaderString;
    TCellType CellType;
    TCubeHeaderBorder Borders;
};

struct TCubeGridHeaderInfo {
    int RowCount = 0;
    int ColCount = 0;
};

class TCubeGridCells {
public:
    explicit TCubeGridCells(TCubeEngine* AOwner) : FOwner(AOwner) {}
    int CaseCount() const;
    qint64 ColCount() const;
    qint64 RowCount() const;
    TCubeCell Cells(qint64 ACol, qint64 ARow) const;

private:
    TCubeEngine* FOwner;
};

class TCubeGridHeaders {
public:
    explicit TCubeGridHeaders(TCubeEngine* AOwner) : FOwner(AOwner) {}
    qint64 ColCount() const;
    qint64 RowCount() const;
    TCubeGridHeaderInfo ColInfo() const;
    TCubeGridHeaderInfo RowInfo() const;
    // The width in characters of the row dimension shown in row-header column ACol; 0 outside.
    int ColWidth(int ACol) const;
    TCubeGridHeaderCell ColCell(qint64 ACol, int ARow) const;
    // ACol: the row dimension's level; ARow: the visible row.
    TCubeGridHeaderCell RowCell(int ACol, qint64 ARow) const;

private:
    QString ColText(qint64 ACol, int level) const;
    QString RowText(qint64 ARow, int level) const;
    TCubeEngine* FOwner;
};

class TCubeEngineCells {
public:
    explicit TCubeEngineCells(TCubeEngine* AOwner) : FOwner(AOwner), FEngine(AOwner) {}
    qint64 ColCount() const;
    qint64 RowCount() const;
    // "Индекс %d вне диапазона" outside the table.
    TCubeCell Cells(qint64 ACol, qint64 ARow) const;

private:
    TCubeEngine* FOwner;
    TCubeEngine* FEngine;
};

class TCubeChartInfo {
public:
    explicit TCubeChartInfo(TCubeEngine* AOwner) : FOwner(AOwner), FEngine(AOwner) {}
    // Series: one per value of the outermost row dimension (its subtotal row; the grand-total row
    // without row dimensions); points the same on the columns. Empty rows and columns are skipped
    // while the engine hides them.
    void Init();
    int SeriesCount() const { return FSeriesCount; }
    int PointsCount() const { return FPointsCount; }
    int CaseCount() const;
    // The caption of visible fact CaseNo (a number past the last is the last); empty without facts.
    QString CaseNames(int CaseNo) const;
    QString SeriesNames(int Index) const;
    QString PointsNames(int Index) const;
    double Points(int SeriesNum, int PointNum, int CaseIndex) const;
    // The point's column over all rows; the series' row over all columns.
    double GetColPoint(int PointNum, int CaseIndex) const;
    double GetRowPoint(int PointNum, int CaseIndex) const;

private:
    double CellValue(qint64 col, qint64 row, int CaseIndex) const;
    int ClampCase(int CaseIndex) const;

    TCubeEngine* FOwner;
    TCubeEngine* FEngine;
    int FSeriesCount = 0;
    int FPointsCount = 0;
    std::vector<qint64> FSeriesRows;
    std::vector<qint64> FPointsCol;
};
