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
#include <QMouseEvent>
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
    // The column headers fill what the column bar leaves of the top frame.
    FColHeaders->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    FColHeadersBox = new QHBoxLayout;
    FColHeadersBox->setContentsMargins(0, 0, 0, 0);
    FColHeadersBox->addWidget(FColHeaders, 1);
    cols->addLayout(FColHeadersBox, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    FRowHeaders->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    FRowHeadersBox = new QVBoxLayout;
    FRowHeadersBox->setContentsMargins(0, 0, 0, 0);
    FRowHeadersBox->addWidget(FRowHeaders, 1);
    bottom->addLayout(FRowHeadersBox);
    FCases = new TCubeGridCases(this);
    FCases->setObjectName(QStringLiteral("Cases"));
    bottom->addWidget(FCases, 1);
    main->addLayout(bottom, 1);

    // Scrolling follows the value grid: the header grids show what its view shows, to the pixel.
    // A header grid never scrolls on its own (its wheel turns go to the value grid); whatever moves
    // it (a new size laid out after the paint) puts it back in step.
    FCases->OnTopLeftChanged = [this](QObject*) { SyncHeaders(); };
    FRowHeaders->OnTopLeftChanged = [this](QObject*) { SyncHeaders(); };
    FColHeaders->OnTopLeftChanged = [this](QObject*) { SyncHeaders(); };
    // A row header column sized by its border sizes its section of the row bar, which gives the
    // row headers their widths.
    FRowHeaders->OnColumnSized = [this](int ACol, int AWidth) { FRowDimensions->ResizeSection(ACol, AWidth); };
    // A value column sized by its border in the value grid sizes its header column too.
    FCases->OnColumnSized = [this](int ACol, int AWidth) {
        if (ACol < FColHeaders->ColCount())
            FColHeaders->SetUserWidth(ACol, AWidth);
    };
    FColHeaders->OnColWidthChanged = [this](QObject*) {
        for (int i = 0; i < FColHeaders->ColCount() && i < FCases->ColCount(); ++i)
            if (FCases->columnWidth(i) != FColHeaders->columnWidth(i))
                FCases->setColumnWidth(i, FColHeaders->columnWidth(i));
    };
    for (TCubeDimensionBar* bar : {FAvailableDimensions, FRowDimensions, FColDimensions}) {
        bar->SetEnableFilter(true);
        bar->SetIconImages(&FilterButtonImages());
        bar->installEventFilter(this);
    }
    FpnlTopFrame->setObjectName(QStringLiteral("pnlTopFrame"));
    FpnlLeftTopFrame->setObjectName(QStringLiteral("pnlLeftTopFrame"));
    FpnlCols->setObjectName(QStringLiteral("pnlCols"));
    for (QWidget* w : {FpnlTopFrame, FpnlCols, FRowHeaders->viewport()})
        w->installEventFilter(this);
    FRowHeaders->installEventFilter(this);
    FColHeaders->installEventFilter(this);
    FCases->installEventFilter(this);
    FCases->viewport()->installEventFilter(this);
    // The keyboard focus given to the grid goes to the value grid.
    setFocusProxy(FCases);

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
    // One fact and no column dimension leave no header row; the frame still keeps the room of
    // the row bar in its corner, else the row dimensions' captions, their filter buttons and
    // their drags would be gone with it.
    if (active && FRowDimensions->FieldCount() > 0)
        topHeight = qMax(topHeight, kBarHeight);
    FpnlTopFrame->setFixedHeight(qMax(0, topHeight));
    FRowHeaders->SetModyfyMode(false);
    FColHeaders->SetModyfyMode(false);
    FCases->SetModyfyMode(false);
    FCases->Refresh1();
    FitColumnWidths();
    for (int i = 0; i < FColHeaders->ColCount() && i < FCases->ColCount(); ++i)
        FCases->setColumnWidth(i, FColHeaders->columnWidth(i));
    AlignHeadersWithValues();
    SyncHeaders();
    setUpdatesEnabled(true);
    if (AfterUpdate)
        AfterUpdate(this);
    DoResize();
    FRefreshing = false;
}

void TCubeGrid::FitColumnWidths()
{
    if (!CubeEngine() || !CubeEngine()->Active())
        return;
    // Every value column the user has not sized is as wide as its fact caption and its values
    // need, never narrower than the default: the cube opens readable. The values are measured on
    // the first rows and on the totals, the widest of a column as a rule.
    constexpr int kMeasuredRows = 200;
    const QFontMetrics fm(FCases->font());
    const TCubeGridCasesModel* model = FCases->Model();
    const int rows = FCases->RowCount();
    for (int c = 0; c < FColHeaders->ColCount() && c < FCases->ColCount(); ++c) {
        if (FColHeaders->UserSized(c))
            continue;
        int width = qMax(FDefaultColWidth, FColHeaders->CaptionWidth(c));
        for (int r = 0; r < rows; r = r + 1 < kMeasuredRows ? r + 1 : qMax(r + 1, rows - 1))
            width = qMax(width, fm.horizontalAdvance(model->CellText(c, r)) + 10);
        if (FColHeaders->columnWidth(c) != width)
            FColHeaders->setColumnWidth(c, width);
    }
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

void TCubeGrid::SyncHeaders()
{
    if (FSyncing)
        return;
    FSyncing = true;
    FRowHeaders->SetTopRow(FCases->TopRow());
    FColHeaders->SetLeftCol(FCases->LeftCol());
    // The value grid shows its first column and row whole; the headers take its offsets to the
    // pixel, whatever range their own views allow.
    if (FColHeaders->horizontalHeader()->offset() != FCases->horizontalHeader()->offset()) {
        FColHeaders->horizontalHeader()->setOffset(FCases->horizontalHeader()->offset());
        FColHeaders->viewport()->update();
    }
    if (FRowHeaders->verticalHeader()->offset() != FCases->verticalHeader()->offset()) {
        FRowHeaders->verticalHeader()->setOffset(FCases->verticalHeader()->offset());
        FRowHeaders->viewport()->update();
    }
    FSyncing = false;
}

void TCubeGrid::AlignHeadersWithValues()
{
    const int right = FCases->width() - FCases->viewport()->width();
    const int bottom = FCases->height() - FCases->viewport()->height();
    if (FColHeadersBox->contentsMargins().right() != right)
        FColHeadersBox->setContentsMargins(0, 0, right, 0);
    if (FRowHeadersBox->contentsMargins().bottom() != bottom)
        FRowHeadersBox->setContentsMargins(0, 0, 0, bottom);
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
    // The grid's own font too: the header grids and the value grid write in it.
    setFont(v);
    for (TCubeDimensionBar* bar : {FAvailableDimensions, FRowDimensions, FColDimensions})
        bar->SetDimensionFont(v);
    if (CubeEngine() && CubeEngine()->Active())
        Refresh();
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
        AlignHeadersWithValues();
    // The wheel over a header grid scrolls the values, and the headers with them.
    if (e->type() == QEvent::Wheel && (o == FRowHeaders->viewport() || o == FColHeaders->viewport())) {
        QApplication::sendEvent(FCases->viewport(), e);
        return true;
    }
    QWidget* part = PartOf(o);
    // A mouse event counts once, in the widget under the pointer (not again in the parents it is
    // handed on to, nor in a view for its viewport).
    if (part && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove)
        && static_cast<QWidget*>(o)->childAt(static_cast<QMouseEvent*>(e)->position().toPoint()))
        part = nullptr;
    if (part) {
        switch (e->type()) {
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            auto* header = qobject_cast<TCubeGridHeader*>(part);
            // The end of a border drag is no click.
            if (FOnClick && m->button() == Qt::LeftButton && !(header && header->Sizing())
                && !(part == FCases && FCases->Sizing())
                && static_cast<QWidget*>(o)->rect().contains(m->position().toPoint()))
                FOnClick(part);
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (FOnMouseMove) {
                const QPoint p = static_cast<QWidget*>(o)->mapTo(part, m->position().toPoint());
                FOnMouseMove(part, m->modifiers(), p.x(), p.y());
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (FOnKeyDown)
                FOnKeyDown(k);
            const bool frame = part == FpnlTopFrame || part == FpnlLeftTopFrame || part == FpnlCols;
            if (FOnKeyPress && !frame && !k->text().isEmpty()) {
                QChar key = k->text().at(0);
                FOnKeyPress(part, key);
                if (key.isNull())
                    return true;
            }
            return QWidget::eventFilter(o, e);
        }
        default:
            break;
        }
    }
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
    return QWidget::eventFilter(o, e);
}

QWidget* TCubeGrid::PartOf(QObject* o) const
{
    if (!o || !o->isWidgetType())
        return nullptr;
    for (TCubeGridHeader* h : {FRowHeaders, FColHeaders})
        if (o == h || o == h->viewport())
            return h;
    if (o == FCases || o == FCases->viewport())
        return FCases;
    for (QWidget* w : std::initializer_list<QWidget*>{FpnlTopFrame, FpnlLeftTopFrame, FpnlCols, FAvailableDimensions,
                                                      FRowDimensions, FColDimensions})
        if (o == w)
            return w;
    return nullptr;
}

void TCubeGrid::SetOnClick(const TNotifyEvent& v) { FOnClick = v; }

void TCubeGrid::SetOnMouseMove(const TCubeMouseMoveEvent& v)
{
    FOnMouseMove = v;
    // The frames hear the pointer without a button held too.
    for (QWidget* w : {FpnlTopFrame, FpnlLeftTopFrame, FpnlCols})
        w->setMouseTracking(bool(v));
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
    // The records show the plain values of the facts (the grid's format is for the totals).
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
