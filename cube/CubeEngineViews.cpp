#include "cube/CubeEngineViews.h"

#include "cube/CubeEngine.h"
#include "framework/text/FormatSettings.h"

namespace {

const TCubeHeaderBorder kAllBorders = TCubeHeaderBorder(chbLeft | chbRight | chbTop | chbBottom);

// The caption of a fact: its cache column's caption, else its field name.
QString FactCaption(const TCubeEngine* engine, int caseIndex)
{
    const auto& cols = engine->Matrix().CacheCols();
    if (caseIndex >= 0 && size_t(caseIndex) < cols.size() && cols[size_t(caseIndex)])
        return cols[size_t(caseIndex)]->Caption();
    return engine->Cases().Items(caseIndex)->FieldName();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCubeGridCells

int TCubeGridCells::CaseCount() const { return FOwner->UsedCaseCount(); }

qint64 TCubeGridCells::ColCount() const
{
    return FOwner->Active() ? qint64(CaseCount()) * FOwner->Matrix().ActualColCount() : 0;
}

qint64 TCubeGridCells::RowCount() const { return FOwner->Active() ? FOwner->Matrix().ActualRowCount() : 0; }

TCubeCell TCubeGridCells::Cells(qint64 ACol, qint64 ARow) const
{
    TCubeCell cell;
    cell.Border = kAllBorders;
    const int f = CaseCount();
    if (f == 0 || !FOwner->Active())
        return cell;
    const TCubeEngineMatrix& m = FOwner->Matrix();
    const qint64 visibleCol = ACol / f;
    if (ACol < 0 || visibleCol >= m.ActualColCount() || ARow < 0 || ARow >= m.ActualRowCount())
        return cell;
    const qint64 col = m.GetColNo(visibleCol);
    const qint64 row = m.GetRowNo(ARow);
    if (FOwner->ColHeaders().IsResult(col) || FOwner->RowHeaders().IsResult(row))
        cell.CellType |= ctResult;
    TCubeEngineMatrixElement* e = m.FindElement(col, row);
    if (!e) {
        cell.CellType |= ctEmpty;
        return cell;
    }
    const int used = int(ACol % f);
    const TCubeCase* fact = FOwner->UsedCase(used);
    const int caseIndex = FOwner->UsedCaseIndex(used);
    cell.Element = e;
    cell.Format = fact->DisplayFormat().left(32);
    cell.Aligment = fact->Alignment();
    cell.Value = e->Value(caseIndex, fact->AggregationType());
    cell.DisplayLabel = FactCaption(FOwner, caseIndex);
    cell.ValueStr = FormatFloat(cell.Format, cell.Value).left(255);
    return cell;
}

// ---------------------------------------------------------------------------------------------
// TCubeGridHeaders

qint64 TCubeGridHeaders::ColCount() const { return FOwner->CubeGridCells().ColCount(); }

qint64 TCubeGridHeaders::RowCount() const { return FOwner->CubeGridCells().RowCount(); }

TCubeGridHeaderInfo TCubeGridHeaders::ColInfo() const
{
    TCubeGridHeaderInfo info;
    info.ColCount = int(ColCount());
    info.RowCount = FOwner->Cols().Count() + (FOwner->UsedCaseCount() > 1 ? 1 : 0);
    return info;
}

TCubeGridHeaderInfo TCubeGridHeaders::RowInfo() const
{
    TCubeGridHeaderInfo info;
    info.ColCount = FOwner->Rows().Count();
    info.RowCount = int(RowCount());
    return info;
}

int TCubeGridHeaders::ColWidth(int ACol) const
{
    const TCubeHeader& h = FOwner->RowHeaders();
    if (!FOwner->Active() || ACol < 0 || ACol >= h.DimensionCount())
        return 0;
    return h.Column(ACol)->MaxValueLenght();
}

QString TCubeGridHeaders::ColText(qint64 ACol, int level) const
{
    const int f = FOwner->UsedCaseCount();
    const TCubeEngineMatrix& m = FOwner->Matrix();
    const qint64 node = m.GetColNo(ACol / f);
    return FOwner->ColHeaders().NodeContents(node).at(size_t(level)).HeaderText;
}

QString TCubeGridHeaders::RowText(qint64 ARow, int level) const
{
    const qint64 node = FOwner->Matrix().GetRowNo(ARow);
    return FOwner->RowHeaders().NodeContents(node).at(size_t(level)).HeaderText;
}

TCubeGridHeaderCell TCubeGridHeaders::ColCell(qint64 ACol, int ARow) const
{
    TCubeGridHeaderCell cell;
    cell.CellType = ctHeader;
    const int f = FOwner->UsedCaseCount();
    const int dims = FOwner->Cols().Count();
    const qint64 count = ColCount();
    if (f == 0 || !FOwner->Active() || ARow < 0 || ARow > dims || ACol < 0 || ACol >= count)
        return cell;
    if (ARow == dims) {
        const int used = int(ACol % f);
        cell.HeaderString = FactCaption(FOwner, FOwner->UsedCaseIndex(used)).left(255);
        cell.Borders = kAllBorders;
        cell.IconIndex = int(FOwner->UsedCase(used)->AggregationType());
        return cell;
    }
    const qint64 node = FOwner->Matrix().GetColNo(ACol / f);
    if (FOwner->ColHeaders().IsResult(node))
        cell.CellType |= ctResult;
    const QString text = ColText(ACol, ARow);
    cell.HeaderString = text;
    if (text == CubeTexts().ScllResult) {
        cell.Borders |= chbTop;
    } else if (!text.isEmpty()) {
        cell.Borders |= chbTop | chbBottom;
    } else {
        cell.CellType |= ctResult;
        if (ACol % f == 0)
            cell.Borders |= chbLeft;
        if (ACol % f == f - 1)
            cell.Borders |= chbRight;
    }
    if (ACol == 0 || ColText(ACol - 1, ARow) != text)
        cell.Borders |= chbLeft;
    // The right border follows the neighbour alone: equal texts side by side form one band.
    cell.Borders.setFlag(chbRight, ACol == count - 1 || ColText(ACol + 1, ARow) != text);
    return cell;
}

TCubeGridHeaderCell TCubeGridHeaders::RowCell(int ACol, qint64 ARow) const
{
    TCubeGridHeaderCell cell;
    cell.CellType = ctHeader;
    const qint64 count = RowCount();
    if (!FOwner->Active() || ACol < 0 || ACol >= FOwner->Rows().Count() || ARow < 0 || ARow >= count)
        return cell;
    const QString text = RowText(ARow, ACol);
    cell.HeaderString = text;
    if (text.isEmpty()) {
        cell.CellType |= ctResult;
        cell.Borders = TCubeHeaderBorder(chbTop | chbBottom);
        return cell;
    }
    if (text == CubeTexts().ScllResult) {
        cell.Borders |= chbLeft;
        cell.CellType |= ctResult;
    } else {
        cell.Borders |= chbLeft | chbRight;
    }
    if (ARow == 0 || RowText(ARow - 1, ACol) != text)
        cell.Borders |= chbTop;
    if (ARow == count - 1 || RowText(ARow + 1, ACol) != text)
        cell.Borders |= chbBottom;
    return cell;
}

// ---------------------------------------------------------------------------------------------
// TCubeEngineCells

qint64 TCubeEngineCells::ColCount() const
{
    return FEngine->Rows().Count() + FEngine->CubeGridCells().ColCount();
}

qint64 TCubeEngineCells::RowCount() const
{
    return FEngine->CubeGridHeaders().ColInfo().RowCount + FEngine->CubeGridCells().RowCount();
}

TCubeCell TCubeEngineCells::Cells(qint64 ACol, qint64 ARow) const
{
    if (ACol < 0 || ACol >= ColCount())
        CubeIndexError(ACol);
    if (ARow < 0 || ARow >= RowCount())
        CubeIndexError(ARow);
    const int r = FEngine->Rows().Count();
    const int h = FEngine->CubeGridHeaders().ColInfo().RowCount;
    TCubeCell cell;
    if (ACol == 0)
        cell.Border |= chbLeft;
    if (ARow == 0)
        cell.Border |= chbTop;
    if (ACol < r) {
        cell.CellType |= ctHeader;
        if (ACol == r - 1)
            cell.Border |= chbRight;
        if (ARow >= h) {
            const TCubeGridHeaderCell hc = FEngine->CubeGridHeaders().RowCell(int(ACol), ARow - h);
            cell.ValueStr = hc.HeaderString;
            cell.Border |= hc.Borders;
            cell.CellType |= hc.CellType;
        } else if (ARow == h - 1) {
            cell.Border |= chbBottom;
        }
        return cell;
    }
    if (ARow < h) {
        const TCubeGridHeaderCell hc = FEngine->CubeGridHeaders().ColCell(ACol - r, int(ARow));
        cell.CellType |= ctHeader | hc.CellType;
        cell.ValueStr = hc.HeaderString;
        cell.Border |= hc.Borders;
        return cell;
    }
    const TCubeCell grid = FEngine->CubeGridCells().Cells(ACol - r, ARow - h);
    cell.Element = grid.Element;
    cell.Format = grid.Format;
    cell.CellType = grid.CellType;
    cell.Value = grid.Value;
    cell.Aligment = grid.Aligment;
    cell.Border = grid.Border;
    cell.DisplayLabel = grid.DisplayLabel;
    cell.ValueStr = grid.ValueStr;
    return cell;
}

// ---------------------------------------------------------------------------------------------
// TCubeChartInfo

void TCubeChartInfo::Init()
{
    FSeriesRows.clear();
    FPointsCol.clear();
    FSeriesCount = 0;
    FPointsCount = 0;
    const TCubeEngineMatrix& m = FEngine->Matrix();
    if (m.XDimension() == 0 || m.YDimension() == 0)
        return;
    const auto side = [&](const TCubeHeader& header, bool hide, bool rows, std::vector<qint64>& nodes) {
        if (header.DimensionCount() == 0) {
            nodes.push_back(header.MaxCellNo());
            return;
        }
        const qint64 span = header.Span(0);
        for (qint64 v = 0; v < header.ValueCount(0); ++v) {
            const qint64 node = v * span + span - 1; // the value's subtotal, or itself when innermost
            if (hide && (rows ? m.IsEmptyRow(node) : m.IsEmptyCol(node)))
                continue;
            nodes.push_back(node);
        }
    };
    side(FEngine->RowHeaders(), FEngine->HideEmptyRows(), true, FSeriesRows);
    side(FEngine->ColHeaders(), FEngine->HideEmptyCols(), false, FPointsCol);
    FSeriesCount = int(FSeriesRows.size());
    FPointsCount = int(FPointsCol.size());
}

int TCubeChartInfo::CaseCount() const { return FEngine->UsedCaseCount(); }

int TCubeChartInfo::ClampCase(int CaseIndex) const
{
    const int n = CaseCount();
    if (n == 0)
        return -1;
    return qBound(0, CaseIndex, n - 1);
}

QString TCubeChartInfo::CaseNames(int CaseNo) const
{
    const int used = ClampCase(CaseNo);
    return used < 0 ? QString() : FactCaption(FEngine, FEngine->UsedCaseIndex(used));
}

QString TCubeChartInfo::SeriesNames(int Index) const
{
    if (Index < 0 || Index >= FSeriesCount || FEngine->RowHeaders().DimensionCount() == 0)
        return {};
    return FEngine->RowHeaders().NodeContents(FSeriesRows[size_t(Index)]).at(0).HeaderText;
}

QString TCubeChartInfo::PointsNames(int Index) const
{
    if (Index < 0 || Index >= FPointsCount || FEngine->ColHeaders().DimensionCount() == 0)
        return {};
    return FEngine->ColHeaders().NodeContents(FPointsCol[size_t(Index)]).at(0).HeaderText;
}

double TCubeChartInfo::CellValue(qint64 col, qint64 row, int CaseIndex) const
{
    const int used = ClampCase(CaseIndex);
    if (used < 0)
        return 0;
    const TCubeEngineMatrixElement* e = FEngine->Matrix().FindElement(col, row);
    if (!e)
        return 0;
    return e->Value(FEngine->UsedCaseIndex(used), FEngine->UsedCase(used)->AggregationType());
}

double TCubeChartInfo::Points(int SeriesNum, int PointNum, int CaseIndex) const
{
    if (SeriesNum < 0 || SeriesNum >= FSeriesCount || PointNum < 0 || PointNum >= FPointsCount)
        return 0;
    return CellValue(FPointsCol[size_t(PointNum)], FSeriesRows[size_t(SeriesNum)], CaseIndex);
}

double TCubeChartInfo::GetColPoint(int PointNum, int CaseIndex) const
{
    if (PointNum < 0 || PointNum >= FPointsCount)
        return 0;
    return CellValue(FPointsCol[size_t(PointNum)], FEngine->RowHeaders().MaxCellNo(), CaseIndex);
}

double TCubeChartInfo::GetRowPoint(int PointNum, int CaseIndex) const
{
    if (PointNum < 0 || PointNum >= FSeriesCount)
        return 0;
    return CellValue(FEngine->ColHeaders().MaxCellNo(), FSeriesRows[size_t(PointNum)], CaseIndex);
}
