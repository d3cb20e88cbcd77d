#include "cube/KvChartView.h"

#include "framework/text/FormatSettings.h"

#include <QApplication>
#include <QAreaSeries>
#include <QContextMenuEvent>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr double kMsPerDay = 86400000.0;
constexpr double kUnixEpochDays = 25569.0; // 01.01.1970 counted from 30.12.1899

double ToChartX(const TKvChartSeries& s, double x) { return s.XDateTime ? (x - kUnixEpochDays) * kMsPerDay : x; }

// The chart writes its title, its axis titles and labels, its legend and its pie labels as rich
// text: a text from the data or the configuration goes to it escaped, so that "<b>", "<br>" and
// "&amp;" show as they are typed (its line breaks and runs of blanks too).
QString ChartText(const QString& APlain)
{
    QString html = APlain.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
    if (html.startsWith(QLatin1Char(' ')))
        html.replace(0, 1, QStringLiteral("&nbsp;"));
    return html;
}

// A name laid out in at most AMaxLines lines no wider than AWidth: the words joined by blanks
// while they fit, each further word on a line of its own. A line with no room for all it holds (a
// word longer than ARoom, the room there is, or the words beyond the last line) ends in "…": a
// name is shortened at its end, never cut at its start. Written as the axis takes it, rich text
// with its lines escaped; a name that fits is written as it is.
QString FitLabel(const QString& ALabel, const QFontMetricsF& AMetrics, qreal AWidth, int AMaxLines, qreal ARoom = -1)
{
    if (ARoom < AWidth)
        ARoom = AWidth;
    QString text = ALabel;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    bool fits = paragraphs.size() <= AMaxLines;
    for (const QString& p : paragraphs)
        fits = fits && AMetrics.horizontalAdvance(p) <= AWidth;
    if (fits)
        return ChartText(ALabel);
    QStringList lines;
    for (const QString& p : paragraphs) {
        if (AMetrics.horizontalAdvance(p) <= AWidth) {
            lines << p;
            continue;
        }
        QString line;
        for (const QString& word : p.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || AMetrics.horizontalAdvance(longer) <= AWidth)
                line = longer;
            else {
                lines << line;
                line = word;
            }
        }
        lines << line;
    }
    const int most = qMax(1, AMaxLines);
    if (lines.size() > most) {
        const QString rest = lines.mid(most - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, most - 1);
        // What is left out shows as "…" even where the words kept would fit the line.
        const QString kept = AMetrics.elidedText(rest, Qt::ElideRight, ARoom);
        lines << (kept == rest ? rest + QChar(0x2026) : kept);
    }
    QStringList written;
    for (const QString& line : std::as_const(lines)) {
        if (AMetrics.horizontalAdvance(line) <= ARoom) {
            written << ChartText(line);
            continue;
        }
        // A line shortened is the name's last: what follows it is left out with it.
        QString shown = AMetrics.elidedText(line, Qt::ElideRight, qMax<qreal>(0, ARoom));
        if (shown.isEmpty())
            shown = QString(QChar(0x2026));
        written << ChartText(shown);
        break;
    }
    return written.join(QStringLiteral("<br>"));
}
// The faces of the 3D view, under the series: painted from the chart as it stands at each paint,
// so that they follow every change of the plot area and of the axes.
class TDepthLayer : public QGraphicsItem {
public:
    TDepthLayer(QChart* AChart, std::function<QList<TKvChartView::TDepthFace>()> AFaces)
        : QGraphicsItem(AChart), FChart(AChart), FFaces(std::move(AFaces))
    {
    }
    QRectF boundingRect() const override { return FChart->boundingRect(); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        APainter->save();
        APainter->setRenderHint(QPainter::Antialiasing);
        for (const TKvChartView::TDepthFace& f : FFaces()) {
            APainter->setPen(QPen(f.Color.darker(125), 1));
            APainter->setBrush(f.Color);
            APainter->drawPolygon(f.Polygon);
        }
        APainter->restore();
    }

private:
    QChart* FChart;
    std::function<QList<TKvChartView::TDepthFace>()> FFaces;
};

// The smallest convex polygon around the points (the sweep of a pie's piece down its rim).
QPolygonF ConvexHull(QList<QPointF> APoints)
{
    std::sort(APoints.begin(), APoints.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    if (APoints.size() < 3)
        return QPolygonF(APoints);
    const auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QList<QPointF> hull(2 * APoints.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < APoints.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], APoints[i]) <= 0)
            --k;
        hull[k++] = APoints[i];
    }
    for (qsizetype i = APoints.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], APoints[i - 1]) <= 0)
            --k;
        hull[k++] = APoints[i - 1];
    }
    hull.resize(k - 1);
    return QPolygonF(hull);
}

} // namespace

void TKvChartSeries::Add(double y, const QString& label, TColor color)
{
    Y << y;
    Labels << label;
    PointColors << color;
}

void TKvChartSeries::AddXY(double x, double y, const QString& label, TColor color)
{
    X << x;
    Add(y, label, color);
}

void TKvChartSeries::Clear()
{
    X.clear();
    Y.clear();
    XEnd.clear();
    Labels.clear();
    PointColors.clear();
}

TColor TKvChartSeries::PointColor(int i) const
{
    const TColor c = PointColors.value(i, clDefault);
    return c == clDefault ? Color : c;
}

QString TKvChartSeries::MarkText(int i) const
{
    const QString valueFormat = QStringLiteral("#,##0.###");
    switch (MarksStyle) {
    case msValue:
        return FormatFloat(valueFormat, Y.value(i));
    case msPercent: {
        double total = 0;
        for (double v : Y)
            total += std::fabs(v);
        return FormatFloat(QStringLiteral("0.##"), total == 0 ? 0 : Y.value(i) / total * 100) + QLatin1Char('%');
    }
    case msLabel:
    default:
        return Labels.value(i).isEmpty() ? FormatFloat(valueFormat, Y.value(i)) : Labels.value(i);
    }
}

TKvChartView::TKvChartView(QWidget* AParent) : QChartView(AParent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setVisible(false);
    SetColor(FColor);
}

TKvChartView::~TKvChartView() = default;

int TKvChartView::IndexOf(const TKvChartSeries* s) const
{
    for (size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].get() == s)
            return int(i);
    return -1;
}

TKvChartSeries* TKvChartView::AddSeries(TKvSeriesKind kind, const QString& title)
{
    FSeries.push_back(std::make_unique<TKvChartSeries>());
    FSeries.back()->Kind = kind;
    FSeries.back()->Title = title;
    return FSeries.back().get();
}

void TKvChartView::RemoveSeries(int i) { FSeries.erase(FSeries.begin() + i); }

std::unique_ptr<TKvChartSeries> TKvChartView::ExtractSeries(int i)
{
    auto s = std::move(FSeries.at(size_t(i)));
    FSeries.erase(FSeries.begin() + i);
    return s;
}

void TKvChartView::MoveSeries(int from, int to)
{
    auto s = ExtractSeries(from);
    FSeries.insert(FSeries.begin() + to, std::move(s));
}

void TKvChartView::ClearSeries()
{
    chart()->removeAllSeries();
    FSeries.clear();
}

void TKvChartView::SetTitle(const QString& v)
{
    FTitle = v;
    FreePlotArea();
    chart()->setTitle(ChartText(v));
}

void TKvChartView::SetBottomTitle(const QString& v)
{
    FBottomTitle = v;
    FreePlotArea();
    if (FAxisX)
        FAxisX->setTitleText(ChartText(v));
}

void TKvChartView::SetLeftTitle(const QString& v)
{
    FLeftTitle = v;
    FreePlotArea();
    if (FAxisY)
        FAxisY->setTitleText(ChartText(v));
}

void TKvChartView::SetBottomLabelsAngle(int v)
{
    FBottomLabelsAngle = v;
    if (FAxisX)
        FAxisX->setLabelsAngle(-v);
    FitAlongLabels();
}

void TKvChartView::SetAxisVisible(bool v)
{
    FAxisVisible = v;
    FreePlotArea();
    for (QAbstractAxis* a : chart()->axes())
        a->setVisible(v);
}

void TKvChartView::SetView3D(bool v)
{
    FView3D = v;
    // A drawing made is made again in the view asked for.
    if (FAxisX || !FSeries.empty())
        Redraw();
    else
        chart()->setDropShadowEnabled(v);
}

void TKvChartView::SetLegendVisible(bool v)
{
    FLegendVisible = v;
    FreePlotArea();
    chart()->legend()->setVisible(v);
}

void TKvChartView::SetLegendAlignment(Qt::Alignment v)
{
    FLegendAlignment = v;
    FreePlotArea();
    chart()->legend()->setAlignment(v);
}

void TKvChartView::SetColor(TColor v)
{
    FColor = v;
    const QColor c = ColorToQColor(v, palette());
    chart()->setBackgroundBrush(c);
    setBackgroundBrush(c);
}

void TKvChartView::SetBottomRange(double min, double max)
{
    FAutomatic = false;
    FBottomMin = min;
    FBottomMax = max;
    if (auto* a = qobject_cast<QValueAxis*>(FAxisX))
        a->setRange(min, max);
}

void TKvChartView::SetLeftRange(double min, double max)
{
    FAutomatic = false;
    FLeftMin = min;
    FLeftMax = max;
    if (auto* a = qobject_cast<QValueAxis*>(FAxisY))
        a->setRange(min, max);
}

void TKvChartView::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    QChartView::mouseDoubleClickEvent(AEvent);
    if (OnDblClick && AEvent->button() == Qt::LeftButton)
        OnDblClick();
}

void TKvChartView::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::RightButton) {
        FRightDown = true;
        FPanned = false;
        FPanFrom = AEvent->position().toPoint();
    }
    QChartView::mousePressEvent(AEvent);
}

void TKvChartView::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (FRightDown && (AEvent->buttons() & Qt::RightButton)) {
        const QPoint at = AEvent->position().toPoint();
        QPoint delta = at - FPanFrom;
        // A hand's tremble on a click is no drag.
        if (!FPanned && delta.manhattanLength() < QApplication::startDragDistance()) {
            QChartView::mouseMoveEvent(AEvent);
            return;
        }
        FPanned = true;
        FPanFrom = at;
        if (FAllowPanning != pnBoth && FAllowPanning != pnHorizontal)
            delta.setX(0);
        if (FAllowPanning != pnBoth && FAllowPanning != pnVertical)
            delta.setY(0);
        bool axes = false;
        for (const QAbstractSeries* s : chart()->series())
            axes = axes || s->type() != QAbstractSeries::SeriesTypePie;
        if (axes && !delta.isNull()) {
            // The drawing follows the mouse: the visible range moves against it.
            chart()->scroll(-delta.x(), delta.y());
            FAutomatic = false;
            MeasureAxes();
        }
        AEvent->accept();
        return;
    }
    QChartView::mouseMoveEvent(AEvent);
}

void TKvChartView::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QChartView::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::RightButton || !FRightDown)
        return;
    FRightDown = false;
    if (!FPanned && contextMenuPolicy() == Qt::CustomContextMenu)
        emit customContextMenuRequested(viewport()->mapTo(this, AEvent->position().toPoint()));
    FPanned = false;
}

bool TKvChartView::viewportEvent(QEvent* AEvent)
{
    // The menu of a right click comes with the release (above), once it is known that the mouse
    // did not drag the chart.
    if (AEvent->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(AEvent)->reason() == QContextMenuEvent::Mouse
        && contextMenuPolicy() == Qt::CustomContextMenu) {
        AEvent->accept();
        return true;
    }
    return QChartView::viewportEvent(AEvent);
}

void TKvChartView::PointClicked(TKvChartSeries* s, int index)
{
    if (OnClickSeries && IndexOf(s) >= 0)
        OnClickSeries(s, index);
}

// What one drawing knows of all its series together: the direction of the bars, what the axis
// along the points counts, and the names of its positions.
struct TKvChartView::TPlan {
    bool horizontal = false;
    bool categories = true;
    bool dates = false;
    int points = 0;
    QStringList labels;
};

// The series a drawing has added, all on the one value axis.
struct TKvChartView::TAdded {
    QAbstractBarSeries* bars = nullptr;
    QList<QAbstractSeries*> left;
    // What each series was drawn as, and for a bar series its place in the bar group.
    using TDrawn = TDrawnSeries;
    std::vector<TDrawn> drawn;
    int barCount = 0;
};

void TKvChartView::Redraw()
{
    QChart* c = StartChart();
    if (DrawPie(c)) {
        AddDepth(c);
        FollowAxes(c);
        MeasureAxes();
        return;
    }
    TPlan plan = PlanPositions();
    TAdded added;
    for (size_t k = 0; k < FSeries.size(); ++k) {
        TKvChartSeries* s = FSeries[k].get();
        switch (s->Kind) {
        case skBar:
        case skHorizBar:
            AddBarSeries(s, plan, added);
            break;
        case skGantt:
            AddGanttSeries(s, added);
            break;
        default: {
            QAbstractSeries* drawn = MakePointSeries(s);
            added.left << drawn;
            added.drawn.push_back({s, drawn, -1});
            break;
        }
        }
    }
    ShowSeries(c, added);
    AttachAxes(c, plan, added);
    FDrawn = added.drawn;
    FBarCount = added.barCount;
    AddMarks(c, added);
    AddDepth(c);
    FollowAxes(c);
    c->legend()->setVisible(LegendVisible());
    c->setDropShadowEnabled(FView3D);
    MeasureAxes();
}

QChart* TKvChartView::StartChart()
{
    // Each drawing starts on a chart of its own: axes taken off a chart leave their grid lines
    // and labels in the scene where the layout of that moment put them, a second frame of axes
    // over the new one once the chart's size has changed. The old chart goes when control returns
    // (a click on one of its series may be what asked for this drawing).
    QChart* old = chart();
    old->disconnect(this);
    FMarks.clear();
    auto* c = new QChart;
    c->setBackgroundBrush(old->backgroundBrush());
    setChart(c);
    old->deleteLater();
    FAxisX = nullptr;
    FAxisY = nullptr;
    FMarksAxis = nullptr;
    FBars = false;
    FHorizontal = false;
    FDrawn.clear();
    FBarCount = 0;
    FDepthLayers.clear();
    FPlotFixed = false;
    // In depth the chart reaches back up and to the right: room for it there.
    if (FView3D)
        c->setMargins(c->margins() + QMargins(0, int(kDepth), int(kDepth), 0));
    c->setTitle(ChartText(FTitle));
    // Numbers on the axes and marks read as everywhere else in the program: "16 470,0".
    c->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    c->setLocalizeNumbers(true);
    c->legend()->setVisible(LegendVisible());
    c->legend()->setAlignment(FLegendAlignment);
    return c;
}

bool TKvChartView::DrawPie(QChart* c)
{
    // A pie shows alone: the first pie series.
    for (const auto& sp : FSeries) {
        TKvChartSeries* s = sp.get();
        if (s->Kind != skPie)
            continue;
        auto* pie = new QPieSeries;
        pie->setName(ChartText(s->Title));
        for (int i = 0; i < s->Count(); ++i) {
            QPieSlice* slice = pie->append(ChartText(s->Labels.value(i)), std::fabs(s->Y[i]));
            slice->setLabel(ChartText(s->MarkText(i)));
            slice->setLabelVisible(s->MarksVisible);
            if (s->PointColors.value(i, clDefault) != clDefault)
                slice->setBrush(ColorToQColor(s->PointColor(i)));
            connect(slice, &QPieSlice::clicked, this, [this, s, i] { PointClicked(s, i); });
        }
        c->addSeries(pie);
        FDrawn.push_back({s, pie, -1});
        return true;
    }
    return false;
}

TKvChartView::TPlan TKvChartView::PlanPositions()
{
    TPlan plan;
    bool anyBars = false;
    for (const auto& sp : FSeries) {
        plan.horizontal = plan.horizontal || sp->Kind == skHorizBar;
        anyBars = anyBars || sp->Kind == skBar || sp->Kind == skHorizBar;
        if (sp->Kind != skGantt && !sp->X.isEmpty())
            plan.categories = false;
        if (sp->Kind == skGantt)
            plan.categories = false;
        plan.dates = plan.dates || sp->XDateTime;
        if (sp->Count() > plan.points) {
            plan.points = sp->Count();
            plan.labels = sp->Labels;
        }
    }
    // Bars stand at their positions 0, 1, 2 ... whatever their X values: the axis along them
    // counts positions, never dates.
    FBars = anyBars;
    FHorizontal = plan.horizontal;
    if (FBars)
        plan.dates = false;
    // Bars with X values are named along their axis by those values (a date as a date); other
    // points by their labels, or by their positions.
    const TKvChartSeries* longest = nullptr;
    for (const auto& sp : FSeries)
        if (sp->Count() == plan.points && sp->Kind != skGantt && (!longest || (longest->X.isEmpty() && !sp->X.isEmpty())))
            longest = sp.get();
    const bool byX = FBars && longest && !longest->X.isEmpty();
    QStringList& labels = plan.labels;
    labels = labels.mid(0, plan.points);
    while (labels.size() < plan.points)
        labels << QString();
    for (int i = 0; i < plan.points; ++i) {
        if (byX)
            labels[i] = longest->XDateTime ? DateToStr(longest->X.value(i)) : FloatToStr(longest->X.value(i));
        else if (labels.at(i).isEmpty())
            labels[i] = QString::number(i);
    }
    return plan;
}

void TKvChartView::AddBarSeries(TKvChartSeries* s, const TPlan& plan, TAdded& added)
{
    // The bar series stand side by side in one bar group.
    if (!added.bars) {
        added.bars = plan.horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                     : static_cast<QAbstractBarSeries*>(new QBarSeries);
        added.bars->setBarWidth(0.8);
    }
    const QColor colour = ColorToQColor(s->Color);
    auto* set = new QBarSet(ChartText(s->Title));
    set->setColor(colour);
    set->setBorderColor(s->BarOutline == clDefault ? colour.darker() : ColorToQColor(s->BarOutline));
    for (int i = 0; i < s->Count(); ++i) {
        set->append(s->Y[i]);
        if (s->PointColors.value(i, clDefault) != clDefault) {
            set->setSelectedColor(ColorToQColor(s->PointColor(i)));
            set->selectBar(i);
        }
    }
    added.drawn.push_back({s, added.bars, added.barCount++});
    connect(set, &QBarSet::clicked, this, [this, s](int i) { PointClicked(s, i); });
    added.bars->append(set);
}

void TKvChartView::AddGanttSeries(TKvChartSeries* s, TAdded& added)
{
    // Each Gantt bar is a thick segment from its start to its end.
    for (int i = 0; i < s->Count(); ++i) {
        auto* seg = new QLineSeries;
        seg->setName(ChartText(s->Labels.value(i)));
        QPen pen(ColorToQColor(s->PointColor(i)));
        pen.setWidth(10);
        seg->setPen(pen);
        seg->append(ToChartX(*s, s->X.value(i)), s->Y[i]);
        seg->append(ToChartX(*s, s->XEnd.value(i)), s->Y[i]);
        connect(seg, &QXYSeries::clicked, this, [this, s, i] { PointClicked(s, i); });
        added.left << seg;
        added.drawn.push_back({s, seg, -1, i});
    }
}

QAbstractSeries* TKvChartView::MakePointSeries(TKvChartSeries* s)
{
    const QColor colour = ColorToQColor(s->Color);
    QXYSeries* xy = s->Kind == skPoint ? static_cast<QXYSeries*>(new QScatterSeries)
                                       : static_cast<QXYSeries*>(new QLineSeries);
    xy->setName(ChartText(s->Title));
    for (int i = 0; i < s->Count(); ++i)
        xy->append(s->X.isEmpty() ? double(i) : ToChartX(*s, s->X[i]), s->Y[i]);
    if (auto* scatter = qobject_cast<QScatterSeries*>(xy)) {
        scatter->setColor(colour);
        scatter->setMarkerSize(s->PointerSize);
        // In depth each point is the front of a small cube, unless the series draws circles of its own.
        const bool cube = FView3D && s->PointerOutline == clDefault;
        scatter->setMarkerShape(s->PointerCircle && !cube ? QScatterSeries::MarkerShapeCircle
                                                          : QScatterSeries::MarkerShapeRectangle);
        if (s->PointerOutline != clDefault)
            scatter->setBorderColor(ColorToQColor(s->PointerOutline));
        else if (cube)
            scatter->setBorderColor(colour.darker(125));
    } else {
        QPen pen(colour);
        pen.setWidth(s->LineWidth);
        xy->setPen(pen);
    }
    for (int i = 0; i < s->Count(); ++i)
        if (s->PointColors.value(i, clDefault) != clDefault)
            xy->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, ColorToQColor(s->PointColor(i)));
    // A click reports the point nearest to it.
    connect(xy, &QXYSeries::clicked, this, [this, s, xy](const QPointF& p) {
        int best = -1;
        double dist = 0;
        const QList<QPointF> pts = xy->points();
        for (int i = 0; i < pts.size(); ++i) {
            const double d = std::hypot(pts[i].x() - p.x(), pts[i].y() - p.y());
            if (best < 0 || d < dist) {
                best = i;
                dist = d;
            }
        }
        if (best >= 0)
            PointClicked(s, best);
    });
    if (s->Kind != skArea)
        return xy;
    auto* area = new QAreaSeries(static_cast<QLineSeries*>(xy));
    area->setName(ChartText(s->Title));
    area->setColor(colour);
    area->setBorderColor(colour.darker());
    return area;
}

void TKvChartView::ShowSeries(QChart* c, TAdded& added)
{
    if (added.bars)
        added.left.prepend(added.bars);
    for (QAbstractSeries* s : std::as_const(added.left))
        c->addSeries(s);
}

QStringList TKvChartView::UniqueLabels(const TPlan& plan)
{
    QStringList used;
    for (int i = 0; i < plan.points; ++i) {
        QString label = plan.labels.at(i);
        while (used.contains(label))
            label += QChar(0x200B); // the axis keeps one label per text
        used << label;
    }
    return used;
}

QAbstractAxis* TKvChartView::AxisAlong(const TPlan& plan) const
{
    if (plan.categories || FBars) {
        // Bars, and points without X values, stand at positions 0, 1, 2 ...: the axis names each
        // position by its point's label. It counts the positions, so that it can be spread evenly
        // and scrolled ("Равномерно по X / Y") like any other axis.
        auto* axis = new QCategoryAxis;
        axis->setStartValue(-0.5);
        const QStringList labels = UniqueLabels(plan);
        for (int i = 0; i < labels.size(); ++i)
            axis->append(ChartText(labels.at(i)), i + 0.5);
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        // A name is never cut short with "...": it takes the lines and the room it needs.
        axis->setTruncateLabels(false);
        axis->setRange(-0.5, qMax(0, plan.points - 1) + 0.5);
        return axis;
    }
    if (plan.dates) {
        auto* axis = new QDateTimeAxis;
        axis->setFormat(QStringLiteral("dd.MM.yyyy"));
        return axis;
    }
    return new QValueAxis;
}

void TKvChartView::AttachAxes(QChart* c, const TPlan& plan, const TAdded& added)
{
    QAbstractAxis* along = AxisAlong(plan);
    auto* values = new QValueAxis;
    FAxisX = plan.horizontal ? static_cast<QAbstractAxis*>(values) : along;
    FAxisY = plan.horizontal ? along : static_cast<QAbstractAxis*>(values);
    c->addAxis(FAxisX, Qt::AlignBottom);
    c->addAxis(FAxisY, Qt::AlignLeft);
    for (QAbstractSeries* s : added.left) {
        s->attachAxis(FAxisX);
        s->attachAxis(FAxisY);
    }
    SpanAllSeries(plan, values, along);
    FAxisX->setTitleText(ChartText(FBottomTitle));
    FAxisY->setTitleText(ChartText(FLeftTitle));
    FAxisX->setLabelsAngle(-FBottomLabelsAngle);
    // Point names along their axis take several lines, or are shortened, where they have no room
    // for one: again once the layout that moved the plot is done.
    FAlongLabels.clear();
    if (qobject_cast<QBarCategoryAxis*>(along) || qobject_cast<QCategoryAxis*>(along)) {
        FAlongLabels = UniqueLabels(plan);
        connect(c, &QChart::plotAreaChanged, this, [this] {
            if (FFittingLabels || FFitAsked)
                return;
            FFitAsked = true;
            QMetaObject::invokeMethod(this, [this] {
                FFitAsked = false;
                FitAlongLabels();
            }, Qt::QueuedConnection);
        });
    }
    FAxisX->setVisible(FAxisVisible);
    FAxisY->setVisible(FAxisVisible);
    // The marks over the highest point (and under the lowest bar) need room inside the plot: the
    // value axis reaches past the values by the marks' height.
    FMarksAxis = nullptr;
    bool marks = false;
    for (const auto& sp : FSeries)
        marks = marks || (sp->MarksVisible && sp->Kind != skPie && sp->Count() > 0);
    if (FAutomatic && marks && values->min() < values->max()) {
        FMarksAxis = values;
        FValuesLo = values->min();
        FValuesHi = values->max();
        FMarksLo = FValuesLo;
        FMarksHi = FValuesHi;
    }
    if (!FAutomatic) {
        if (auto* a = qobject_cast<QValueAxis*>(FAxisX))
            a->setRange(FBottomMin, FBottomMax);
        if (auto* a = qobject_cast<QValueAxis*>(FAxisY))
            a->setRange(FLeftMin, FLeftMax);
    }
}

void TKvChartView::SpanAllSeries(const TPlan& plan, QValueAxis* values, QAbstractAxis* along) const
{
    // Axes shared by several series take the range of the series attached first: each axis is
    // given the span of the values of every series, so that none lies outside the plot.
    bool anyValue = false, anyPlace = false;
    double lo = 0, hi = 0, from = 0, to = 0;
    const auto value = [&](double v) {
        lo = anyValue ? qMin(lo, v) : v;
        hi = anyValue ? qMax(hi, v) : v;
        anyValue = true;
    };
    const auto place = [&](double v) {
        from = anyPlace ? qMin(from, v) : v;
        to = anyPlace ? qMax(to, v) : v;
        anyPlace = true;
    };
    for (const auto& sp : FSeries) {
        const TKvChartSeries& s = *sp;
        if (s.Kind == skPie)
            continue;
        const bool bar = s.Kind == skBar || s.Kind == skHorizBar;
        if (bar && s.Count() > 0)
            value(0); // bars stand on the zero line
        for (int i = 0; i < s.Count(); ++i) {
            value(s.Y[i]);
            if (bar)
                continue;
            place(s.X.isEmpty() ? double(i) : ToChartX(s, s.X[i]));
            if (s.Kind == skGantt)
                place(ToChartX(s, s.XEnd.value(i)));
        }
    }
    if (anyValue && lo < hi)
        values->setRange(lo, hi);
    if (!anyPlace || from >= to || plan.categories || FBars)
        return;
    if (auto* a = qobject_cast<QValueAxis*>(along))
        a->setRange(from, to);
    else if (auto* d = qobject_cast<QDateTimeAxis*>(along))
        d->setRange(QDateTime::fromMSecsSinceEpoch(qint64(from)),
                    QDateTime::fromMSecsSinceEpoch(qint64(to)));
}

void TKvChartView::AddMarks(QChart* c, const TAdded& added)
{
    // The bars of a place stand side by side in 0.8 of it, one set per bar series.
    const int places = added.barCount;
    const double share = places > 0 ? 0.8 / places : 0;
    for (const TAdded::TDrawn& d : added.drawn) {
        TKvChartSeries* s = d.Series;
        if (!s->MarksVisible || d.Point >= 0)
            continue;
        for (int i = 0; i < s->Count(); ++i) {
            TMark mark;
            mark.Drawn = d.Drawn;
            if (d.Bar >= 0) {
                const double along = i - 0.4 + share * (d.Bar + 0.5);
                mark.At = FHorizontal ? QPointF(s->Y[i], along) : QPointF(along, s->Y[i]);
                mark.Below = s->Y[i] < 0;
            } else {
                mark.At = QPointF(s->X.isEmpty() ? double(i) : ToChartX(*s, s->X[i]), s->Y[i]);
            }
            auto* box = new QGraphicsRectItem(c);
            auto* text = new QGraphicsSimpleTextItem(s->MarkText(i), box);
            text->setBrush(Qt::black);
            const QRectF r = text->boundingRect();
            text->setPos(2, 1);
            box->setRect(0, 0, r.width() + 4, r.height() + 2);
            box->setBrush(ColorToQColor(s->MarksBackColor));
            box->setPen(QPen(QColor(0x80, 0x80, 0x80)));
            box->setZValue(100);
            mark.Box = box;
            FMarks.push_back(mark);
        }
    }
    PlaceMarks();
}

void TKvChartView::AddDepth(QChart* c)
{
    if (!FView3D)
        return;
    // The chart stacks its ground (-1), plot area (0), shades (1), grid (2), axes (3), series (4)
    // and legend (5). The floor and the wall lie under the grid; the faces of the series over the
    // grid and the axes, under the series: the front of each bar, line and pie covers the faces
    // behind it.
    auto* walls = new TDepthLayer(c, [this] { return DepthFaces(true); });
    walls->setZValue(1.5);
    auto* faces = new TDepthLayer(c, [this] { return DepthFaces(false); });
    faces->setZValue(3.5);
    FDepthLayers = {walls, faces};
}

void TKvChartView::FollowAxes(QChart* c)
{
    connect(c, &QChart::plotAreaChanged, this, [this] { AxesMoved(); });
    for (QAbstractAxis* axis : {FAxisX, FAxisY}) {
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            connect(v, &QValueAxis::rangeChanged, this, [this] { AxesMoved(); });
        else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            connect(d, &QDateTimeAxis::rangeChanged, this, [this] { AxesMoved(); });
        else if (auto* b = qobject_cast<QBarCategoryAxis*>(axis))
            connect(b, &QBarCategoryAxis::rangeChanged, this, [this] { AxesMoved(); });
    }
}

void TKvChartView::MakeRoomForMarks()
{
    QValueAxis* axis = FMarksAxis;
    QChart* c = chart();
    if (!axis || FMakingRoom || !c->axes().contains(axis) || FMarks.empty())
        return;
    // Only the range the chart chose itself: a range the user set or scrolled stays as it is.
    if (axis->min() != FMarksLo || axis->max() != FMarksHi)
        return;
    const QRectF plot = c->plotArea();
    const qreal length = FHorizontal ? plot.width() : plot.height();
    qreal need = 0; // the marks' reach beyond their points, in pixels
    for (const TMark& m : FMarks) {
        const QRectF r = m.Box->boundingRect();
        need = qMax(need, (FHorizontal ? r.width() : r.height()) + 6);
    }
    if (FView3D)
        need += kDepth;
    if (length <= 2 * need)
        return;
    const double perPixel = (FValuesHi - FValuesLo) / (length - (FValuesHi > 0 ? need : 0) - (FValuesLo < 0 ? need : 0));
    const double lo = FValuesLo < 0 ? FValuesLo - need * perPixel : FValuesLo;
    const double hi = FValuesHi > 0 ? FValuesHi + need * perPixel : FValuesHi;
    // Enough room already (the values' span rounded up to round numbers often leaves it).
    if ((FValuesHi <= 0 || FMarksHi >= hi) && (FValuesLo >= 0 || FMarksLo <= lo))
        return;
    FMakingRoom = true;
    axis->setRange(lo, hi);
    // Round numbers along the axis, as the chart writes them elsewhere.
    axis->applyNiceNumbers();
    FMarksLo = axis->min();
    FMarksHi = axis->max();
    FMakingRoom = false;
    MeasureAxes();
}

void TKvChartView::AxesMoved()
{
    MakeRoomForMarks();
    PlaceMarks();
    for (QGraphicsItem* layer : std::as_const(FDepthLayers))
        layer->update();
}

QList<TKvChartView::TDepthFace> TKvChartView::DepthFaces(bool AWalls) const
{
    QList<TDepthFace> faces;
    QChart* c = chart();
    const QRectF plot = c->plotArea();
    if (!FView3D || plot.isEmpty())
        return faces;
    const QPointF back(kDepth, -kDepth);
    // The face an edge from a to b sweeps as it goes back.
    const auto sweep = [&](const QPointF& a, const QPointF& b, const QColor& colour) {
        faces << TDepthFace{QPolygonF({a, b, b + back, a + back}), colour};
    };
    // The top and the right side of a box whose front is r, its own colour shaded.
    const auto box = [&](const QRectF& r, const QColor& colour) {
        sweep(r.topLeft(), r.topRight(), colour.darker(115));
        sweep(r.topRight(), r.bottomRight(), colour.darker(150));
    };
    bool pie = false;
    for (const TDrawnSeries& d : FDrawn)
        pie = pie || d.Series->Kind == skPie;
    if (AWalls) {
        // The floor under the points and the wall at the left.
        if (!pie && FAxisVisible) {
            sweep(plot.bottomLeft(), plot.bottomRight(), QColor(0xD4, 0xD4, 0xD4));
            sweep(plot.bottomLeft(), plot.topLeft(), QColor(0xE4, 0xE4, 0xE4));
        }
        return faces;
    }
    // Bars from the back of the row to its front (left to right, or bottom to top when they lie):
    // a bar's top hides the side of the bar before it.
    struct TBox {
        QRectF Front;
        QColor Colour;
    };
    QList<TBox> boxes;
    const double share = FBarCount > 0 ? 0.8 / FBarCount : 0;
    for (const TDrawnSeries& d : FDrawn) {
        const TKvChartSeries* s = d.Series;
        if (!d.Drawn->chart())
            continue;
        const auto at = [&](double x, double y) { return c->mapToPosition(QPointF(x, y), d.Drawn); };
        if (d.Bar >= 0) {
            for (int i = 0; i < s->Count(); ++i) {
                const double from = i - 0.4 + share * d.Bar;
                const QRectF front = (FHorizontal ? QRectF(at(0, from), at(s->Y[i], from + share))
                                                  : QRectF(at(from, 0), at(from + share, s->Y[i])))
                                         .normalized()
                                         .intersected(plot);
                if (front.width() > 0 || front.height() > 0)
                    boxes << TBox{front, ColorToQColor(s->PointColor(i))};
            }
            continue;
        }
        const QColor colour = ColorToQColor(s->Color);
        switch (s->Kind) {
        case skPie: {
            auto* series = qobject_cast<QPieSeries*>(d.Drawn);
            if (!series)
                break;
            // The rim under the pie: each slice swept down by the depth, in pieces of at most a
            // quarter so that each sweep is convex.
            const double radius = series->pieSize() * qMin(plot.width(), plot.height()) / 2;
            const QPointF centre(plot.left() + plot.width() * series->horizontalPosition(),
                                 plot.top() + plot.height() * series->verticalPosition());
            const QPointF down(0, kDepth);
            for (QPieSlice* slice : series->slices()) {
                const double start = slice->startAngle();
                const double span = slice->angleSpan();
                for (double a = start; a < start + span - 1e-9; a += 90) {
                    const double b = qMin(a + 90, start + span);
                    QList<QPointF> pts{centre, centre + down};
                    for (int k = 0; k <= 12; ++k) {
                        const double t = qDegreesToRadians(a + (b - a) * k / 12);
                        const QPointF p = centre + QPointF(radius * std::sin(t), -radius * std::cos(t));
                        pts << p << p + down;
                    }
                    faces << TDepthFace{ConvexHull(pts), slice->brush().color().darker(150)};
                }
            }
            break;
        }
        case skGantt: {
            const int i = d.Point;
            if (i < 0 || i >= s->Count())
                break;
            const QPointF a = at(ToChartX(*s, s->X.value(i)), s->Y[i]);
            const QPointF b = at(ToChartX(*s, s->XEnd.value(i)), s->Y[i]);
            boxes << TBox{QRectF(QPointF(qMin(a.x(), b.x()), a.y() - 5), QPointF(qMax(a.x(), b.x()), a.y() + 5)),
                          ColorToQColor(s->PointColor(i))};
            break;
        }
        case skPoint: {
            const double half = s->PointerSize / 2.0;
            for (int i = 0; i < s->Count(); ++i) {
                const QPointF p = at(s->X.isEmpty() ? double(i) : ToChartX(*s, s->X[i]), s->Y[i]);
                if (plot.contains(p))
                    box(QRectF(p - QPointF(half, half), p + QPointF(half, half)), ColorToQColor(s->PointColor(i)));
            }
            break;
        }
        default: {
            // A line or an area is a ribbon going back from its points; an area shows its end too.
            QList<QPointF> pts;
            for (int i = 0; i < s->Count(); ++i)
                pts << at(s->X.isEmpty() ? double(i) : ToChartX(*s, s->X[i]), s->Y[i]);
            for (int i = 0; i + 1 < pts.size(); ++i)
                sweep(pts[i], pts[i + 1], colour.lighter(130));
            if (s->Kind == skArea && !pts.isEmpty())
                sweep(pts.last(), QPointF(pts.last().x(), plot.bottom()), colour.darker(150));
            break;
        }
        }
    }
    std::stable_sort(boxes.begin(), boxes.end(), [this](const TBox& a, const TBox& b) {
        return FHorizontal ? a.Front.bottom() > b.Front.bottom() : a.Front.left() < b.Front.left();
    });
    for (const TBox& b : boxes)
        box(b.Front, b.Colour);
    return faces;
}

QStringList TKvChartView::AxisLabels(QAbstractAxis* AAxis)
{
    if (auto* bars = qobject_cast<QBarCategoryAxis*>(AAxis))
        return bars->categories();
    if (auto* places = qobject_cast<QCategoryAxis*>(AAxis))
        return places->categoriesLabels();
    return {};
}

void TKvChartView::SetAxisLabels(QAbstractAxis* AAxis, const QStringList& ATexts)
{
    const QStringList shown = AxisLabels(AAxis);
    for (int i = 0; i < ATexts.size() && i < shown.size(); ++i) {
        if (ATexts.at(i) == shown.at(i))
            continue;
        if (auto* bars = qobject_cast<QBarCategoryAxis*>(AAxis))
            bars->replace(shown.at(i), ATexts.at(i));
        else if (auto* places = qobject_cast<QCategoryAxis*>(AAxis))
            places->replaceLabel(shown.at(i), ATexts.at(i));
    }
}

void TKvChartView::FitAlongLabels()
{
    QAbstractAxis* axis = FHorizontal ? FAxisY : FAxisX;
    if (FFittingLabels || !axis || FAlongLabels.isEmpty() || !chart()->axes().contains(axis) ||
        AxisLabels(axis).size() != FAlongLabels.size())
        return;
    const QScopedValueRollback<bool> fitting(FFittingLabels, true);
    FreePlotArea();
    QGraphicsLayout* layout = chart()->layout();
    const bool bottom = !FHorizontal;
    const bool turned = bottom && FBottomLabelsAngle != 0;
    const QFontMetricsF metrics(axis->labelsFont());
    // Flat along the bottom, a name's lines are no wider than its mark's share of the axis (the
    // marks are one more than the names) less the margins around the text.
    const qreal flatWidth = chart()->plotArea().width() / (FAlongLabels.size() + 1) - 20;
    // The names whole first (flat ones in their lines): the room the chart's layout gives the axis
    // then is the most it gives (it never gives the axes more than a part of the chart).
    QStringList texts;
    for (const QString& label : std::as_const(FAlongLabels))
        texts << (bottom && !turned && flatWidth > 0 ? FitLabel(label, metrics, flatWidth, INT_MAX, INT_MAX) : ChartText(label));
    SetAxisLabels(axis, texts);
    if (layout)
        layout->activate();
    QRectF plot = chart()->plotArea();
    if (plot.isEmpty() || !isVisible())
        return;
    // The room across the axis: from the axis line to the edge of what the chart's widget shows,
    // less the chart's margins, a legend on that side and the axis title.
    const QRectF seen = chart()->mapFromScene(mapToScene(viewport()->rect())).boundingRect() & chart()->rect();
    qreal left = 0, top = 0, right = 0, under = 0;
    if (layout)
        layout->getContentsMargins(&left, &top, &right, &under);
    const QMargins margins = chart()->margins();
    QLegend* legend = chart()->legend();
    const bool legendHere = legend->isVisible() && legend->isAttachedToChart() &&
                            legend->alignment() == (bottom ? Qt::AlignBottom : Qt::AlignLeft);
    qreal title = 0;
    if (axis->isTitleVisible() && !axis->titleText().isEmpty()) {
        QTextDocument doc;
        doc.setDefaultFont(axis->titleFont());
        doc.setHtml(axis->titleText());
        title = doc.size().height() + kTitlePadding * 2;
    }
    const qreal across = bottom ? seen.bottom() - under - margins.bottom() - (legendHere ? legend->geometry().height() : 0) -
                                      plot.bottom()
                                : plot.left() - seen.left() - left - margins.left() - (legendHere ? legend->geometry().width() : 0);
    qreal textAcross = across - title - kLabelPadding - 2 * kTextMargin;
    // The room along the axis: each name has its place's share of the plot.
    const qreal textAlong = (bottom ? plot.width() : plot.height()) / FAlongLabels.size() - 2 * kTextMargin - kLabelPadding;
    // The lines of a label as the axis lays them out: the height of one and of each further one.
    const auto height = [&](const QString& AHtml) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(axis->labelsFont());
        doc.setHtml(AHtml);
        return doc.size().height();
    };
    const qreal first = height(QStringLiteral("Xy")), line = height(QStringLiteral("Xy<br>Xy")) - first;
    const auto linesIn = [&](qreal ARoom) { return line > 0 ? qMax(1, 1 + int(std::floor((ARoom - first) / line + 0.01))) : 1; };
    const int linesAlong = linesIn(textAlong);
    // What the names need across the axis to be whole: flat ones the height of their lines;
    // turned ones, and those beside lying bars, at least their longest word's length (in as many
    // lines as their place allows). Where the chart's layout gives the axis less, the plot leaves
    // them that room, down to a third of its size.
    const bool flat = bottom && !turned;
    const qreal width = flatWidth > 0 ? flatWidth : textAlong;
    qreal need = 0;
    for (const QString& label : std::as_const(FAlongLabels)) {
        if (flat) {
            const int lines = FitLabel(label, metrics, width, INT_MAX, INT_MAX).count(QStringLiteral("<br>")) + 1;
            need = qMax(need, first + (lines - 1) * line);
            continue;
        }
        const QStringList words = QString(label).replace(QLatin1Char('\n'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qreal longest = metrics.horizontalAdvance(label);
        if (words.size() <= linesAlong) {
            longest = 0;
            for (const QString& w : words)
                longest = qMax(longest, metrics.horizontalAdvance(w));
        }
        need = qMax(need, qMin(metrics.horizontalAdvance(label), longest));
    }
    const qreal size = bottom ? plot.height() : plot.width();
    const qreal extra = qMin(need - textAcross, size * 2 / 3);
    if (extra > 0) {
        plot = bottom ? plot.adjusted(0, 0, 0, -extra) : plot.adjusted(extra, 0, 0, 0);
        chart()->setPlotArea(plot);
        FPlotFixed = true;
        textAcross += extra;
    }
    texts.clear();
    for (const QString& label : std::as_const(FAlongLabels))
        texts << (flat ? FitLabel(label, metrics, width, linesIn(textAcross), textAlong)
                       : FitLabel(label, metrics, textAcross, linesAlong));
    const QStringList fitted = texts;
    texts.clear();
    for (QString text : fitted) {
        // The axis keeps one label per text: two names shortened alike take invisible marks.
        while (texts.contains(text))
            text += QChar(0x200B);
        texts << text;
    }
    SetAxisLabels(axis, texts);
    if (layout)
        layout->activate();
}

void TKvChartView::FreePlotArea()
{
    // The plot set by hand for the names is laid out again by the chart at any change of the chart's
    // size or parts; the names are fitted again after it.
    if (!FPlotFixed)
        return;
    FPlotFixed = false;
    chart()->setPlotArea(QRectF());
}

void TKvChartView::resizeEvent(QResizeEvent* AEvent)
{
    FreePlotArea();
    QChartView::resizeEvent(AEvent);
}

void TKvChartView::PlaceMarks()
{
    for (const TMark& m : FMarks) {
        QChart* c = m.Drawn->chart();
        if (!c)
            continue;
        const QPointF p = c->mapToPosition(m.At, m.Drawn);
        const QRectF r = m.Box->boundingRect();
        const QRectF plot = c->plotArea();
        // A point scrolled or panned out of view takes its mark with it: along the points, and
        // along the values where nothing of it is left in view (a bar reaching past the plot's
        // edge keeps its mark there).
        const bool alongX = !(FBars && FHorizontal);
        const double along = alongX ? p.x() : p.y();
        bool inView = plot.isEmpty() || (alongX ? along >= plot.left() - 0.5 && along <= plot.right() + 0.5
                                               : along >= plot.top() - 0.5 && along <= plot.bottom() + 0.5);
        if (inView && !plot.isEmpty()) {
            const QAbstractSeries::SeriesType type = m.Drawn->type();
            const bool bar = type == QAbstractSeries::SeriesTypeBar || type == QAbstractSeries::SeriesTypeHorizontalBar;
            const QPointF base = c->mapToPosition(alongX ? QPointF(m.At.x(), 0) : QPointF(0, m.At.y()), m.Drawn);
            const double value = alongX ? p.y() : p.x();
            const double from = bar ? qMin(value, alongX ? base.y() : base.x()) : value;
            const double to = bar ? qMax(value, alongX ? base.y() : base.x()) : value;
            inView = alongX ? to >= plot.top() - 0.5 && from <= plot.bottom() + 0.5
                            : to >= plot.left() - 0.5 && from <= plot.right() + 0.5;
        }
        m.Box->setVisible(inView);
        if (!inView)
            continue;
        // Over the point (a horizontal bar's mark beside its end), kept inside the plot area.
        double x = p.x() - r.width() / 2;
        double y = m.Below ? p.y() + 4 : p.y() - r.height() - 4;
        const bool lying = FBars && FHorizontal && m.Drawn->type() == QAbstractSeries::SeriesTypeHorizontalBar;
        if (lying) {
            x = m.Below ? p.x() - r.width() - 4 : p.x() + 4;
            y = p.y() - r.height() / 2;
        }
        // In depth the mark stands over the middle of the face going back from its point: clear of
        // a standing bar's top, beyond a lying bar's side.
        // A negative standing bar's mark hangs under the bar's end, clear of the faces going back
        // up from it.
        if (FView3D) {
            const bool bar = m.Drawn->type() == QAbstractSeries::SeriesTypeBar || lying;
            x += kDepth / 2 + (lying && !m.Below ? kDepth / 2 : 0);
            if (!(bar && !lying && m.Below))
                y -= kDepth / 2 + (bar && !lying && !m.Below ? kDepth / 2 : 0);
        }
        if (!plot.isEmpty()) {
            x = qBound(plot.left(), x, qMax(plot.left(), plot.right() - r.width()));
            y = qBound(plot.top(), y, qMax(plot.top(), plot.bottom() - r.height()));
        }
        m.Box->setPos(x, y);
    }
}

void TKvChartView::MeasureAxes()
{
    auto range = [](QAbstractAxis* a, double& lo, double& hi) {
        if (auto* v = qobject_cast<QValueAxis*>(a)) {
            lo = v->min();
            hi = v->max();
        } else if (auto* d = qobject_cast<QDateTimeAxis*>(a)) {
            lo = d->min().toMSecsSinceEpoch() / kMsPerDay + kUnixEpochDays;
            hi = d->max().toMSecsSinceEpoch() / kMsPerDay + kUnixEpochDays;
        } else if (auto* b = qobject_cast<QBarCategoryAxis*>(a)) {
            lo = 0;
            hi = qMax(0, int(b->count()) - 1);
        } else {
            lo = hi = 0;
        }
    };
    range(FAxisX, FBottomMin, FBottomMax);
    range(FAxisY, FLeftMin, FLeftMax);
}

void TKvChartView::XValuesInView(double& AMin, double& AMax) const
{
    AMin = FBottomMin;
    AMax = FBottomMax;
    if (!FBars)
        return;
    const double from = FHorizontal ? FLeftMin : FBottomMin;
    const double to = FHorizontal ? FLeftMax : FBottomMax;
    bool inView = false;
    bool any = false;
    double top = 0;
    for (const auto& sp : FSeries) {
        if ((sp->Kind != skBar && sp->Kind != skHorizBar) || sp->X.isEmpty())
            continue;
        for (int i = 0; i < sp->Count(); ++i) {
            const double x = sp->X.value(i);
            top = any ? qMax(top, x) : x;
            any = true;
            if (i < from || i > to)
                continue;
            AMin = inView ? qMin(AMin, x) : x;
            AMax = inView ? qMax(AMax, x) : x;
            inView = true;
        }
    }
    if (any && !inView) {
        AMin = top + 1;
        AMax = top;
    }
}

void TKvChartView::YValuesInView(double& AMin, double& AMax) const
{
    AMin = FBars && FHorizontal ? FBottomMin : FLeftMin;
    AMax = FBars && FHorizontal ? FBottomMax : FLeftMax;
}

QPixmap TKvChartView::Picture() { return grab(); }
