#include "cube/CubeGrid.h"

#include "cube/CubeDimensions.h"
#include "cube/CubeEngineMatrix.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeGridCases.h"
#include "cube/CubeGridHeaders.h"
#include "framework/db/ClientDataSet.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

TCubeGridDataLink::TCubeGridDataLink(TCubeGrid* AOwner) : TCubeDataLink(AOwner), FGrid(AOwner) {}

void TCubeGridDataLink::Refresh()
{
    if (FGrid)
        FGrid->Refresh();
}

namespace {

constexpr int kBarHeight = 20;

// A 16 x 16 drop-down arrow; filtered buttons are filled, hovered ones framed.
QPixmap ButtonPicture(bool filtered, bool hover)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        p.setPen(Qt::white);
        p.drawRect(0, 0, 15, 15);
    }
    const QColor c = filtered ? QColor(Qt::yellow) : QColor(Qt::white);
    p.setPen(c);
    p.setBrush(c);
    const QPointF tri[3] = {QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)};
    p.drawPolygon(tri, 3);
    return pm;
}

QWidget* Frame(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

} // namespace

const QList<QPixmap>& TCubeGrid::FilterButtonImages()
{
    static const QList<QPixmap> images = {ButtonPicture(false, false), ButtonPicture(false, true),
                                          ButtonPicture(true, false), ButtonPicture(true, true)};
    return images;
}

TCubeGrid::TCubeGrid(QWidget* AParent) : QWidget(AParent), FDataLink(std::make_unique<TCubeGridDataLink>(this))
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    FAvailableDimensions = new TCubeDimensionBar(this);
    FAvailableDimensions->setObjectName(QStringLiteral("AvailableDimensions"));
    FAvailableDimensions->SetDimensionType(cdtUnused);
    FAvailableDimensions->SetAutoScale(true);
    FAvailableDimensions->setFixedHeight(20);
    main->addWidget(FAvailableDimensions);

    FpnlTopFrame = Frame(this);
    auto* top = new QHBoxLayout(FpnlTopFrame);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    main->addWidget(FpnlTopFrame);

    FRowHeaders = new TCubeGridHeader(this);
    FRowHeaders->setObjectName(QStringLiteral("RowHeaders"));
    FRowHeaders->SetLayot(chlVertical);
    FRowHeaders->SetAutoRefresh(false);

    FpnlLeftTopFrame = Frame(FpnlTopFrame);
    FpnlLeftTopFrame->setAcceptDrops(true);
    FpnlLeftTopFrame->installEventFilter(this);
    auto* corner = new QVBoxLayout(FpnlLeftTopFrame);
    corner->setContentsMargins(0, 0, 0, 0);
    corner->setSpacing(0);
    corner->addStretch(1);
    top->addWidget(FpnlLeftTopFrame);

    FRowDimensions = new TCubeDimensionBar(FpnlLeftTopFrame);
    FRowDimensions->setObjectName(QStringLiteral("RowDimensions"));
    FRowDimensions->SetDimensionType(cdtRows);
    FRowDimensions->setFixedHeight(20);
    FRowDimensions->OnSectionResize = [this](QObject*) { RowHeaderWidths(); };
    corner->addWidget(FRowDimensions);

    FpnlCols = Frame(FpnlTopFrame);
    auto* cols = new QVBoxLayout(FpnlCols);
    cols->setContentsMargins(0, 0, 0, 0);
    cols->setSpacing(0);
    top->addWidget(FpnlCols, 1);

    FColDimensions = new TCubeDimensionBar(FpnlCols);
    FColDimensions->setObjectName(QStringLiteral("ColDimensions"));
    FColDimensions->SetDimensionType(cdtCols);
    FColDimensions->SetAutoScale(true);
    FColDimensions->setFixedHeight(20);
    cols->addWidget(FColDimensions);

    FColHeaders = new TCubeGridHeader(FpnlCols);
    FColHeaders->setObjectName(QStringLiteral("ColHeaders"));
    FColHeaders->SetLayot(chlHorizontal);
    FColHeaders->SetAutoRefresh(false);
    FColHeaders->setAcceptDrops(true);
    FColHeaders->viewport()->setAcceptDrops(true);
    FColHeaders->viewport()->installEventFilter(this);
    cols->addWidget(FColHeaders, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(FRowHeaders);
    FCases = new TCubeGridCases(this);
    FCases->setObjectName(QStringLiteral("Cases"));
    bottom->addWidget(FCases, 1);
    main->addLayout(bottom, 1);

    // Scrolling and column widths follow the value grid.
    FCases->OnTopLeftChanged = [this](QObject*) {
        FRowHeaders->SetTopRow(FCases->TopRow());
        FColHeaders->SetLeftCol(FCases->LeftCol());
    };
    FRowHeaders->OnTopLeftChanged = [this](QObject*) { FCases->SetTopRow(FRowHeaders->TopRow()); };
    FColHeaders->OnTopLeftChanged = [this](QObject*) { FCases->SetLeftCol(FColHeaders->LeftCol()); };
    FColHeaders->OnColWidthChanged = [this](QObject*) {
        for (int i = 0; i < FColHeaders->ColCount() && i < FCases->ColCount(); ++i)
            if (FCases->columnWidth(i) != FColHeaders->columnWidth(i))
                FCases->setColumnWidth(i, FColHeaders->columnWidth(i));
        // A border the user dragged: the widths now shown are the ones kept.
        if (!FSpreading) {
            FColumnWidths.clear();
            for (int i = 0; i < FCases->ColCount(); ++i)
                FColumnWidths.push_back(FCases->columnWidth(i));
        }
    };
    for (TCubeDimensionBar* bar : {FAvailableDimensions, FRowDimensions, FColDimensions}) {
        bar->SetEnableFilter(true);
        bar->SetIconImages(&FilterButtonImages());
        bar->installEventFilter(this);
    }
    FRowHeaders->installEventFilter(this);
    FColHeaders->installEventFilter(this);
    FCases->installEventFilter(this);
    FCases->viewport()->installEventFilter(this);

    SetColor(clBtnFace);
    SetDimensionColor(clBlue);
    QFont f = font();
    f.setBold(true);
    SetDimensionFont(f);
    SetDefaultRowHeight(20);
    SetDefaultColWidth(60);
    FCellDetail = std::make_unique<TClientDataSet>();
    FCellDetail->setObjectName(QStringLiteral("Cell_Detail"));
    RowHeaderWidths();
}

TCubeGrid::~TCubeGrid()
{
    FDataLink->SetCubeEngine(nullptr);
}

TCubeEngine* TCubeGrid::CubeEngine() const { return FDataLink->CubeEngine(); }

void TCubeGrid::SetCubeEngine(TCubeEngine* v)
{
    FCases->SetCubeEngine(v);
    FAvailableDimensions->SetCubeEngine(v);
    FColDimensions->SetCubeEngine(v);
    FRowDimensions->SetCubeEngine(v);
    FRowHeaders->SetCubeEngine(v);
    FColHeaders->SetCubeEngine(v);
    FDataLink->SetCubeEngine(v);
    if (v && !v->Loading())
        Refresh();
}

void TCubeGrid::Refresh()
{
    if (FRefreshing)
        return;
    FRefreshing = true;
    if (BeforeUpdate)
        BeforeUpdate(this);
    setUpdatesEnabled(false);
    FRowHeaders->SetModyfyMode(true);
    FColHeaders->SetModyfyMode(true);
    FCases->SetModyfyMode(true);
    FRowDimensions->Refresh1();
    FRowHeaders->Refresh1();
    FColHeaders->Refresh1();
    FColDimensions->Refresh1();
    FAvailableDimensions->Refresh1();
    const bool active = CubeEngine() && CubeEngine()->Active();
    FAvailableDimensions->setFixedHeight(active && FAvailableDimensions->FieldCount() > 0 ? FDefaultRowHeight : 0);
    RowHeaderWidths();
    int topHeight = (FColHeaders->RowCount() - 1) * FColHeaders->DefaultRowHeight();
    // An empty column bar takes no room: it would squeeze the fact captions out of the frame
    // (a dimension dropped on the column headers still reaches it).
    const bool colFields = active && FColDimensions->FieldCount() > 0;
    FColDimensions->setFixedHeight(colFields ? kBarHeight : 0);
    if (colFields)
        topHeight += kBarHeight;
    FpnlTopFrame->setFixedHeight(qMax(0, topHeight));
    FRowHeaders->SetModyfyMode(false);
    FColHeaders->SetModyfyMode(false);
    FCases->SetModyfyMode(false);
    FCases->Refresh1();
    for (int i = 0; i < FColHeaders->ColCount() && i < FCases->ColCount(); ++i)
        FCases->setColumnWidth(i, FColHeaders->columnWidth(i));
    if (active)
        FitColumnWidths();
    setUpdatesEnabled(true);
    if (AfterUpdate)
        AfterUpdate(this);
    DoResize();
    FRefreshing = false;
}

void TCubeGrid::RowHeaderWidths()
{
    int sum = 0;
    const int n = qMin(int(FRowDimensions->Sections().size()), FRowHeaders->ColCount());
    for (int i = 0; i < n; ++i) {
        const int w = FRowDimensions->Sections().at(i).Width;
        FRowHeaders->setColumnWidth(i, w);
        sum += w;
    }
    if (n == 0)
        sum = FRowHeaders->width();
    FRowHeaders->setFixedWidth(sum);
    FpnlLeftTopFrame->setFixedWidth(sum);
    FRowDimensions->setFixedWidth(sum);
}

void TCubeGrid::FitColumnWidths()
{
    // The values of the first rows (fewer for very wide cubes) and the totals row stand for the
    // column. A header's text follows its icon; a group title (a value of an outer column
    // dimension) spans the columns of its group, which share what it needs.
    const QFontMetrics values(FCases->font());
    const QFontMetrics captions(FColHeaders->font());
    const TCubeGridCasesModel* model = FCases->Model();
    const int rows = model->rowCount();
    const int cols = qMin(FCases->ColCount(), FColHeaders->ColCount());
    const int kSampleRows = qBound(2, 50000 / qMax(1, cols), 100);
    std::vector<int> widths(size_t(qMax(0, cols)), FDefaultColWidth);
    for (int c = 0; c < cols; ++c) {
        int need = FDefaultColWidth;
        for (int r = 0; r < rows; ++r) {
            if (r == kSampleRows && r < rows - 1)
                r = rows - 1;
            need = qMax(need, values.horizontalAdvance(model->CellText(c, r)) + 8);
        }
        widths[size_t(c)] = need;
    }
    const TCubeGridHeaders& headers = CubeEngine()->CubeGridHeaders();
    for (int r = 0; r + 1 < FColHeaders->RowCount(); ++r) {
        for (int c = 0; c < cols;) {
            const QString text = headers.ColCell(c, r).HeaderString;
            int end = c + 1; // the group runs to the next column that starts one
            while (end < cols && !(headers.ColCell(end, r).Borders & chbLeft))
                ++end;
            const int need = text.isEmpty() ? 0 : captions.horizontalAdvance(text) + 16 + 6;
            int have = 0;
            for (int i = c; i < end; ++i)
                have += widths[size_t(i)];
            for (int i = c; i < end && have < need; ++i) {
                const int more = (need - have + (end - i) - 1) / (end - i);
                widths[size_t(i)] += more;
                have += more;
            }
            c = end;
        }
    }
    FColumnWidths = widths;
    SpreadColumnWidths();
}

void TCubeGrid::SpreadColumnWidths()
{
    const int cols = qMin(FCases->ColCount(), FColHeaders->ColCount());
    if (!CubeEngine() || !CubeEngine()->Active() || cols <= 0 || int(FColumnWidths.size()) != cols)
        return;
    std::vector<int> widths = FColumnWidths;
    int total = 0;
    for (int w : widths)
        total += w;
    const int spare = FCases->viewport()->width() - total;
    if (spare > 0)
        for (int c = 0; c < cols; ++c)
            widths[size_t(c)] += spare / cols + (c < spare % cols ? 1 : 0);
    FSpreading = true;
    for (int c = 0; c < cols; ++c) {
        if (FColHeaders->columnWidth(c) != widths[size_t(c)])
            FColHeaders->setColumnWidth(c, widths[size_t(c)]);
        if (FCases->columnWidth(c) != widths[size_t(c)])
            FCases->setColumnWidth(c, widths[size_t(c)]);
    }
    FSpreading = false;
}

void TCubeGrid::DoResize()
{
    FColDimensions->ScaleSections();
    FAvailableDimensions->ScaleSections();
}

void TCubeGrid::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DoResize();
}

void TCubeGrid::SetCaseShowAs(TCubeGridCasesShowMethod v)
{
    FCaseShowAs = v;
    FCases->SetShowCase(v);
    Refresh();
}

int TCubeGrid::Row() const { return FCases->Row(); }

void TCubeGrid::SetRow(int v) { FCases->SetRow(v); }

void TCubeGrid::SetColor(TColor v)
{
    FColor = v;
    for (TCubeGridHeader* h : {FRowHeaders, FColHeaders}) {
        QPalette p = h->palette();
        p.setColor(QPalette::Base, ColorToQColor(v, palette()));
        h->setPalette(p);
    }
}

void TCubeGrid::SetDefaultRowHeight(int v)
{
    FDefaultRowHeight = v;
    FRowHeaders->SetDefaultRowHeight(v);
    FColHeaders->SetDefaultRowHeight(v);
    FCases->SetDefaultRowHeight(v);
}

void TCubeGrid::SetDefaultColWidth(int v)
{
    FDefaultColWidth = v;
    FColHeaders->SetDefaultColWidth(v);
    FCases->SetDefaultColWidth(v);
}

void TCubeGrid::SetDimensionColor(TColor v)
{
    FDimensionColor = v;
    for (TCubeDimensionBar* bar : {FAvailableDimensions, FRowDimensions, FColDimensions})
        bar->SetSectionColor(ColorToQColor(v, palette()));
}

void TCubeGrid::SetDimensionFont(const QFont& v)
{
    FDimensionFont = v;
    for (TCubeDimensionBar* bar : {FAvailableDimensions, FRowDimensions, FColDimensions})
        bar->SetDimensionFont(v);
}

TColor TCubeGrid::AvailableDimensionColor() const { return QColorToColor(FAvailableDimensions->SectionColor()); }

void TCubeGrid::SetAvailableDimensionColor(TColor v) { FAvailableDimensions->SetSectionColor(ColorToQColor(v, palette())); }

TColor TCubeGrid::ColDimensionColor() const { return QColorToColor(FColDimensions->SectionColor()); }

void TCubeGrid::SetColDimensionColor(TColor v) { FColDimensions->SetSectionColor(ColorToQColor(v, palette())); }

TColor TCubeGrid::RowDimensionColor() const { return QColorToColor(FRowDimensions->SectionColor()); }

void TCubeGrid::SetRowDimensionColor(TColor v) { FRowDimensions->SetSectionColor(ColorToQColor(v, palette())); }

void TCubeGrid::SetAutoHint(bool v)
{
    FAutoHint = v;
    FRowHeaders->SetAutoHint(v);
    FColHeaders->SetAutoHint(v);
    FCases->SetAutoHint(v);
}

void TCubeGrid::SetOnDblClick(const TNotifyEvent& v) { FCases->OnDblClick = v; }

bool TCubeGrid::CornerDragOver(QObject* Source)
{
    FAvailableDimensions->SetDragSource(Source);
    auto* bar = qobject_cast<TCubeDimensionBar*>(Source);
    if (bar)
        bar->SetDragCursor(crDragDefault);
    return bar != nullptr;
}

void TCubeGrid::CornerDragDrop(QObject* Source) { FAvailableDimensions->DragDrop(Source, 0, 0); }

bool TCubeGrid::ColHeadersDragOver(QObject* Source)
{
    TCubeEngine* e = CubeEngine();
    return qobject_cast<TCubeDimensionBar*>(Source) && e && (e->Cols().Count() == 0 || e->Rows().Count() == 0);
}

void TCubeGrid::ColHeadersDragDrop(QObject* Source)
{
    TCubeEngine* e = CubeEngine();
    if (!e || !qobject_cast<TCubeDimensionBar*>(Source))
        return;
    if (e->Cols().Count() == 0)
        FColDimensions->DragDrop(Source, 0, 0);
    else if (e->Rows().Count() == 0)
        FRowDimensions->DragDrop(Source, 0, 0);
}

bool TCubeGrid::eventFilter(QObject* o, QEvent* e)
{
    if (!FCases)
        return QWidget::eventFilter(o, e);
    // The view's room changes with the grid's size and with its scroll bars.
    if (o == FCases->viewport() && e->type() == QEvent::Resize)
        SpreadColumnWidths();
    const bool corner = o == FpnlLeftTopFrame;
    const bool headers = o == FColHeaders->viewport();
    if (corner || headers) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            const bool ok = d->mimeData()->hasFormat(CubeDimensionMimeType())
                            && (corner ? CornerDragOver(d->source()) : ColHeadersDragOver(d->source()));
            if (ok)
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            d->acceptProposedAction();
            if (corner)
                CornerDragDrop(d->source());
            else
                ColHeadersDragDrop(d->source());
            return true;
        }
        default:
            break;
        }
    }
    if (e->type() == QEvent::KeyPress && FOnKeyDown)
        FOnKeyDown(static_cast<QKeyEvent*>(e));
    return QWidget::eventFilter(o, e);
}

void TCubeGrid::ClearDetail()
{
    if (FCellDetail->Active())
        FCellDetail->EmptyDataSet();
}

void TCubeGrid::DoCellDetail()
{
    TCubeEngine* engine = CubeEngine();
    if (!engine || !engine->Active() || !engine->CubeSource())
        return;
    if (BeforeCellDetail)
        BeforeCellDetail(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (FCellDetail->Active()) {
        FCellDetail->EmptyDataSet();
        FCellDetail->Close();
    }
    FCellDetail->FieldDefs().Clear();
    TCubeCacheBase* cache = engine->CubeSource()->Cache();
    for (int i = 0; i < cache->DimensionCount(); ++i)
        FCellDetail->FieldDefs().Add(cache->DimensionNames().at(i), ftString,
                                     qMax(1, cache->DimensionCol(i)->MaxValueLenght()));
    for (int i = 0; i < cache->CaseCount(); ++i)
        FCellDetail->FieldDefs().Add(cache->CaseNames().at(i), ftFloat);
    FCellDetail->CreateDataSet();
    for (int i = 0; i < cache->DimensionCount(); ++i)
        FCellDetail->FieldByName(cache->DimensionNames().at(i))->SetDisplayLabel(cache->DimensionCol(i)->Caption());
    for (int i = 0; i < cache->CaseCount(); ++i)
        FCellDetail->FieldByName(cache->CaseNames().at(i))->SetDisplayLabel(cache->CaseCol(i)->Caption());

    const TCubeCell cell = engine->CubeGridCells().Cells(FCases->Col(), FCases->Row());
    if (cell.Element) {
        const std::vector<int> records = cell.Element->Records();
        const int n = int(records.size());
        int last = -1;
        for (int k = 0; k < n; ++k) {
            const int rec = records[size_t(k)];
            FCellDetail->Append();
            for (int i = 0; i < cache->DimensionCount(); ++i)
                FCellDetail->FieldByName(cache->DimensionNames().at(i))->SetAsString(cache->DimensionCol(i)->Value(rec));
            for (int i = 0; i < cache->CaseCount(); ++i)
                FCellDetail->FieldByName(cache->CaseNames().at(i))->SetAsFloat(cache->CaseCol(i)->Value(rec));
            FCellDetail->Post();
            if (OnPercentCellDetail) {
                const int p = int(std::nearbyint(double(k) / n * 100));
                if (p != last) {
                    last = p;
                    OnPercentCellDetail(this, p, CubeTexts().SinfCellDetail);
                }
            }
        }
    }
    FCellDetail->First();
    if (AfterCellDetail)
        AfterCellDetail(this);
}
