#include "cube/CubeGridCases.h"

#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "framework/core/Graphics.h"
#include "framework/text/FormatSettings.h"

#include "framework/ui/PlainText.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Draws the values as the value grid writes them: never shortened with "…" nor wrapped; a value
// too wide for its cell starts at the cell's left edge and is clipped at its right one, so that
// its first digits stay readable whatever its alignment.
class TCubeGridCasesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each cell is framed in black: a line along its top and its left edge, and along the right
    // edge of the last column and the bottom edge of the last row, so that the lines of
    // neighbouring cells meet in one black grid.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem option(AOption);
        option.rect = AOption.rect.adjusted(1, 1, -1, -1);
        APainter->fillRect(AOption.rect, AIndex.data(Qt::BackgroundRole).value<QColor>());
        QStyledItemDelegate::paint(APainter, option, AIndex);
        const QRect r = AOption.rect;
        APainter->save();
        APainter->setPen(Qt::black);
        APainter->drawLine(r.topLeft(), r.topRight());
        APainter->drawLine(r.topLeft(), r.bottomLeft());
        const QAbstractItemModel* model = AIndex.model();
        if (AIndex.column() == model->columnCount() - 1)
            APainter->drawLine(r.topRight(), r.bottomRight());
        if (AIndex.row() == model->rowCount() - 1)
            APainter->drawLine(r.bottomLeft(), r.bottomRight());
        APainter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideNone;
        option->features &= ~QStyleOptionViewItem::WrapText;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
        if (option->fontMetrics.horizontalAdvance(option->text) > option->rect.width() - 2 * margin)
            option->displayAlignment = (option->displayAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    }
};

// Puts the view's offsets at the start of the column and the row its scroll bars give; true when
// one of them moved (the viewport is then repainted).
bool WholeFirstCells(QTableView* AView)
{
    bool moved = false;
    const auto align = [&moved](QHeaderView* AHeader, const QScrollBar* ABar) {
        const int first = ABar->value();
        if (first < 0 || first >= AHeader->count())
            return;
        const int at = AHeader->sectionPosition(AHeader->logicalIndex(first));
        if (AHeader->offset() != at) {
            AHeader->setOffset(at);
            moved = true;
        }
    };
    align(AView->horizontalHeader(), AView->horizontalScrollBar());
    align(AView->verticalHeader(), AView->verticalScrollBar());
    if (moved)
        AView->viewport()->update();
    return moved;
}

} // namespace

TCubeGridCasesModel::TCubeGridCasesModel(TCubeGridCases* AOwner) : QAbstractTableModel(AOwner), FOwner(AOwner) {}

int TCubeGridCasesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TCubeGridCasesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCols; }

void TCubeGridCasesModel::Reload()
{
    beginResetModel();
    if (FOwner->Active()) {
        const TCubeGridCells& cells = FOwner->CubeEngine()->CubeGridCells();
        FRows = int(qMin<qint64>(cells.RowCount(), INT_MAX));
        FCols = int(qMin<qint64>(cells.ColCount(), INT_MAX));
    } else {
        FRows = 1;
        FCols = 1;
    }
    endResetModel();
}

QString TCubeGridCasesModel::CellText(int ACol, int ARow) const
{
    if (!FOwner->Active())
        return QString();
    const TCubeCell cell = FOwner->CubeEngine()->CubeGridCells().Cells(ACol, ARow);
    if (cell.CellType & ctEmpty)
        return QString();
    const double value = FOwner->CellByType(ACol, ARow, FOwner->ShowCase());
    return FormatFloat(FOwner->ShowCase() == csmValues ? cell.Format : QStringLiteral("##0.##%"), value);
}

QVariant TCubeGridCasesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !FOwner->Active())
        return QVariant();
    const int c = index.column();
    const int r = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(c, r);
    case Qt::ForegroundRole:
        return ColorToQColor(TColor(FOwner->CellByType(c, r, FOwner->ShowCase()) >= 0 ? COLOR_POSITIV : COLOR_NEGATIV));
    case Qt::BackgroundRole: {
        const TCubeCell cell = FOwner->CubeEngine()->CubeGridCells().Cells(c, r);
        return ColorToQColor((cell.CellType & ctResult) ? clInfoBk : clWindow, FOwner->palette());
    }
    case Qt::TextAlignmentRole: {
        const TCubeCell cell = FOwner->CubeEngine()->CubeGridCells().Cells(c, r);
        const Qt::Alignment h = cell.Aligment == taLeftJustify    ? Qt::AlignLeft
                                : cell.Aligment == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignHCenter;
        return int(h | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole:
        return FOwner->AutoHint() ? KvPlainToolTip(FOwner->HintAt(c, r)) : QVariant();
    default:
        return QVariant();
    }
}

TCubeGridCases::TCubeGridCases(QWidget* AParent) : QTableView(AParent), FModel(new TCubeGridCasesModel(this))
{
    setModel(FModel);
    setItemDelegate(new TCubeGridCasesDelegate(this));
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    // The cells draw their own black frames (the delegate).
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column sizing is the grid's only option: Tab leaves the grid, it does not step between cells.
    setTabKeyNavigation(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Scrolled a whole column or row at a time, as the header grids are: they stay in step.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    SetDefaultRowHeight(20);
    SetDefaultColWidth(60);
}

bool TCubeGridCases::Active() const { return FEngine && FEngine->Active(); }

void TCubeGridCases::SetCubeEngine(TCubeEngine* v)
{
    FEngine = v;
    Refresh1();
}

void TCubeGridCases::SetShowCase(TCubeGridCasesShowMethod v)
{
    FShowCase = v;
    viewport()->update();
}

void TCubeGridCases::SetDefaultRowHeight(int v) { verticalHeader()->setDefaultSectionSize(v); }

void TCubeGridCases::SetDefaultColWidth(int v) { horizontalHeader()->setDefaultSectionSize(v); }

int TCubeGridCases::Row() const { return currentIndex().isValid() ? currentIndex().row() : 0; }

int TCubeGridCases::Col() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void TCubeGridCases::SetRow(int v)
{
    v = qBound(0, v, RowCount() - 1);
    setCurrentIndex(FModel->index(v, Col()));
}

void TCubeGridCases::SetCol(int v)
{
    v = qBound(0, v, ColCount() - 1);
    setCurrentIndex(FModel->index(Row(), v));
}

int TCubeGridCases::TopRow() const { return qMax(0, rowAt(0)); }

int TCubeGridCases::LeftCol() const { return qMax(0, columnAt(0)); }

void TCubeGridCases::SetTopRow(int v)
{
    if (v != TopRow())
        verticalScrollBar()->setValue(v);
}

void TCubeGridCases::SetLeftCol(int v)
{
    if (v != LeftCol())
        horizontalScrollBar()->setValue(v);
}

void TCubeGridCases::Refresh1()
{
    const int row = Row();
    const int col = Col();
    FVisibleCaseCount = 0;
    if (Active())
        for (int i = 0; i < FEngine->Cases().Count(); ++i)
            if (FEngine->Cases().Items(i)->Visible())
                ++FVisibleCaseCount;
    FModel->Reload();
    setCurrentIndex(FModel->index(qBound(0, row, RowCount() - 1), qBound(0, col, ColCount() - 1)));
    viewport()->update();
}

double TCubeGridCases::CellByType(int ACol, int ARow, TCubeGridCasesShowMethod ACasesShowMethod) const
{
    if (!Active())
        return 0;
    const TCubeGridCells& cells = FEngine->CubeGridCells();
    const TCubeCell cell = cells.Cells(ACol, ARow);
    if (ACasesShowMethod == csmValues)
        return cell.Value;
    TCubeCell total;
    if (ACasesShowMethod == csmPercentByCol)
        total = cells.Cells(ACol, RowCount() - 1);
    else {
        if (FVisibleCaseCount <= 0)
            return 0;
        total = cells.Cells(ColCount() - FVisibleCaseCount + ACol % FVisibleCaseCount, ARow);
    }
    return total.Value == 0 ? 0 : cell.Value / total.Value * 100;
}

QString TCubeGridCases::HintAt(int ACol, int ARow) const
{
    if (!Active() || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return QString();
    const TCubeCell cell = FEngine->CubeGridCells().Cells(ACol, ARow);
    if (cell.ValueStr.isEmpty())
        return QString();
    return CubeFormat(QStringLiteral("%s = %s"), {cell.DisplayLabel, cell.ValueStr});
}

int TCubeGridCases::SizingColumnAt(int x) const
{
    return TCubeColumnSizer::BorderAt(this, ColCount(), x);
}

// A column is sized by dragging its right border anywhere down the grid: the only option the
// grid gives the mouse besides choosing a cell.
void TCubeGridCases::mousePressEvent(QMouseEvent* e)
{
    const int x = e->position().toPoint().x();
    const int col = e->button() == Qt::LeftButton && Active() ? SizingColumnAt(x) : -1;
    if (col >= 0) {
        FSizer.Start(this, col, x);
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void TCubeGridCases::mouseReleaseEvent(QMouseEvent* e)
{
    if (FSizer.Active()) {
        FSizer.Stop();
        if (SizingColumnAt(e->position().toPoint().x()) < 0)
            viewport()->unsetCursor();
        e->accept();
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

bool TCubeGridCases::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Leave && !FSizer.Active())
        viewport()->unsetCursor();
    return QTableView::viewportEvent(e);
}

void TCubeGridCases::mouseMoveEvent(QMouseEvent* e)
{
    const int x = e->position().toPoint().x();
    if (FSizer.Active()) {
        if (e->buttons() & Qt::LeftButton) {
            const int col = FSizer.Column();
            const int width = FSizer.WidthAt(this, x);
            if (width != columnWidth(col)) {
                setColumnWidth(col, width);
                if (OnColumnSized)
                    OnColumnSized(col, width);
            }
            e->accept();
            return;
        }
        FSizer.Stop();
    }
    if (Active() && SizingColumnAt(x) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    if (FAutoHint) {
        const QModelIndex i = indexAt(e->position().toPoint());
        FHint = i.isValid() ? HintAt(i.column(), i.row()) : QString();
        if (parentWidget())
            parentWidget()->setToolTip(KvPlainToolTip(FHint));
    }
    QTableView::mouseMoveEvent(e);
}

void TCubeGridCases::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (OnDblClick)
        OnDblClick(this);
}

// The grid scrolls a whole column or row at a time, and its first column and row in view are
// always whole: at the end of its range it shows its last columns with room after them, never the
// first one cut at the left edge (the header grids write a group's title and its "continued"
// picture there). A view scrolled per item would align its last column with the right edge instead,
// and keep that offset through a later change of its size.
void TCubeGridCases::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    WholeFirstCells(this);
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCubeGridCases::updateGeometries()
{
    QTableView::updateGeometries();
    // A new size keeps the first column and row whole; the headers follow the offsets it leaves.
    WholeFirstCells(this);
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}
