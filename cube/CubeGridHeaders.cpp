#include "cube/CubeGridHeaders.h"

#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "framework/core/Graphics.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

TCubeGridHeaderModel::TCubeGridHeaderModel(TCubeGridHeader* AOwner) : QAbstractTableModel(AOwner), FOwner(AOwner) {}

int TCubeGridHeaderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TCubeGridHeaderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCols; }

void TCubeGridHeaderModel::SetSize(int cols, int rows)
{
    beginResetModel();
    FCols = cols;
    FRows = rows;
    endResetModel();
}

QVariant TCubeGridHeaderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return FOwner->CellText(index.column(), index.row());
    case CubeIconRole:
        return FOwner->CellIcon(index.column(), index.row());
    case Qt::BackgroundRole:
        return ColorToQColor(clBtnFace, FOwner->palette());
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::ToolTipRole:
        return FOwner->AutoHint() ? QVariant(FOwner->HintAt(index.column(), index.row())) : QVariant();
    default:
        return QVariant();
    }
}

TCubeGridHeader::TCubeGridHeader(QWidget* AParent) : QTableView(AParent), FModel(new TCubeGridHeaderModel(this))
{
    setModel(FModel);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    SetDefaultRowHeight(20);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (OnColWidthChanged)
            OnColWidthChanged(this);
    });
}

bool TCubeGridHeader::Active() const { return FEngine && FEngine->Active(); }

void TCubeGridHeader::SetDefaultRowHeight(int v)
{
    FDefaultRowHeight = v;
    verticalHeader()->setDefaultSectionSize(v);
}

void TCubeGridHeader::SetTopRow(int v)
{
    if (v != TopRow())
        verticalScrollBar()->setValue(v);
}

void TCubeGridHeader::SetLeftCol(int v)
{
    if (v != LeftCol())
        horizontalScrollBar()->setValue(v);
}

void TCubeGridHeader::Refresh()
{
    if (!FModyfyMode)
        viewport()->update();
}

void TCubeGridHeader::Refresh1()
{
    FModyfyMode = true;
    if (!Active()) {
        FInfoRows = 0;
        FModel->SetSize(1, 1);
        FModyfyMode = false;
        return;
    }
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    const TCubeGridHeaderInfo info = FLayot == chlVertical ? headers.RowInfo() : headers.ColInfo();
    FInfoRows = info.RowCount;
    if (FLayot == chlVertical) {
        FModel->SetSize(info.ColCount, info.RowCount);
        const QFontMetrics fm(font());
        const int w = fm.horizontalAdvance(QStringLiteral("W"));
        const int total = fm.horizontalAdvance(CubeTexts().ScllResult + QStringLiteral("WW"));
        int sum = 0;
        for (int i = 0; i < info.ColCount; ++i) {
            const int width = i < headers.ColCount() ? qMax(qMin(headers.ColWidth(i) * w, w * 20), total) : total;
            setColumnWidth(i, width);
            sum += width;
        }
        setFixedWidth(sum + 2);
    } else {
        setFixedHeight(info.RowCount * FDefaultRowHeight);
        FModel->SetSize(info.ColCount, info.RowCount + 1);
        for (int r = 0; r < info.RowCount; ++r)
            setRowHeight(r, FDefaultRowHeight);
        setRowHeight(info.RowCount, 1);
    }
    FModyfyMode = false;
}

QString TCubeGridHeader::CellText(int ACol, int ARow) const
{
    if (!Active())
        return QString();
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    if (FLayot == chlVertical) {
        if (ARow >= FInfoRows)
            return QString();
        const TCubeGridHeaderCell cell = headers.RowCell(ACol, ARow);
        return (cell.Borders & chbTop) || ARow == TopRow() ? cell.HeaderString : QString();
    }
    if (ARow >= FInfoRows)
        return QString();
    const TCubeGridHeaderCell cell = headers.ColCell(ACol, ARow);
    return (cell.Borders & chbLeft) || ACol == LeftCol() ? cell.HeaderString : QString();
}

int TCubeGridHeader::CellIcon(int ACol, int ARow) const
{
    if (!Active() || ARow >= FInfoRows)
        return -1;
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    if (FLayot == chlVertical) {
        const TCubeGridHeaderCell cell = headers.RowCell(ACol, ARow);
        if (ARow == TopRow() && !(cell.Borders & chbTop))
            return 6;
        return cell.IconIndex;
    }
    const TCubeGridHeaderCell cell = headers.ColCell(ACol, ARow);
    if (ACol == LeftCol() && !(cell.Borders & chbLeft) && cell.IconIndex < 0)
        return 5;
    return cell.IconIndex;
}

QString TCubeGridHeader::HintAt(int ACol, int ARow) const
{
    if (!Active() || ARow >= FInfoRows || ACol < 0 || ARow < 0 || ACol >= ColCount())
        return QString();
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    return FLayot == chlVertical ? headers.RowCell(ACol, ARow).HeaderString : headers.ColCell(ACol, ARow).HeaderString;
}

void TCubeGridHeader::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (!FModyfyMode)
        viewport()->update();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCubeGridHeader::mouseMoveEvent(QMouseEvent* e)
{
    QTableView::mouseMoveEvent(e);
    if (FAutoHint && parentWidget()) {
        const QModelIndex i = indexAt(e->position().toPoint());
        parentWidget()->setToolTip(i.isValid() ? HintAt(i.column(), i.row()) : QString());
    }
}
