#pragma once
// TKvChartView: the business chart the cube chart and the chart component draw on. It keeps its
// series as plain data (TKvChartSeries: kind, title, colour, values, labels, marks) and renders
// them with Qt Charts: bar kinds side by side in one group, lines, points, areas, one pie, and
// Gantt bars as thick segments. A click on a point reports the series and the point's index.
#include "framework/core/Graphics.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QAbstractAxis;
class QAbstractBarSeries;
class QAbstractSeries;
class QValueAxis;
class QChart;
class QGraphicsItem;

enum TKvSeriesKind { skLine, skPie, skArea, skBar, skHorizBar, skPoint, skFastLine, skGantt };
enum TKvMarksStyle { msLabel, msValue, msPercent };
// The directions the user may pan the chart in by dragging it with the right mouse button.
enum TKvPanning { pnNone, pnHorizontal, pnVertical, pnBoth };

class TKvChartSeries {
public:
    TKvSeriesKind Kind = skBar;
    QString Title;
    TColor Color = clBlue;
    QVector<double> X;          // empty: the points stand at their positions 0, 1, 2 ...
    QVector<double> Y;
    QVector<double> XEnd;       // the ends of Gantt bars
    QStringList Labels;
    QVector<TColor> PointColors; // clDefault: the series colour
    bool XDateTime = false;      // X values are dates (days since 30.12.1899)
    bool MarksVisible = false;
    TKvMarksStyle MarksStyle = msLabel;
    TColor MarksBackColor = clInfoBk; // the ground of the marks' boxes
    int LineWidth = 2;
    // Points: the markers' size in pixels, circles or squares, and their outline (clDefault: the
    // drawing's own).
    int PointerSize = 8;
    bool PointerCircle = true;
    TColor PointerOutline = clDefault;
    // Bars: their outline (clDefault: a shade darker than the bar).
    TColor BarOutline = clDefault;
    int Tag = -1;                // the chart component keeps the picked point here
    // What the values were read from (the chart component's filters use them).
    QString XSource;
    QString YSource;
    QString EndSource;
    QString LabelSource;
    QString ColorSource;

    int Count() const { return int(Y.size()); }
    void Add(double y, const QString& label = QString(), TColor color = clDefault);
    void AddXY(double x, double y, const QString& label = QString(), TColor color = clDefault);
    void Clear();
    TColor PointColor(int i) const;
    // The mark text of point i by the marks style; values are written as the axes write them,
    // in groups of thousands ("7 219 299,5").
    QString MarkText(int i) const;
};

class TKvChartView : public QChartView {
    Q_OBJECT
public:
    explicit TKvChartView(QWidget* AParent = nullptr);
    ~TKvChartView() override;

    int SeriesCount() const { return int(FSeries.size()); }
    TKvChartSeries* Series(int i) const { return FSeries.at(size_t(i)).get(); }
    int IndexOf(const TKvChartSeries* s) const;
    TKvChartSeries* AddSeries(TKvSeriesKind kind, const QString& title = QString());
    void RemoveSeries(int i);
    // Takes the series out without freeing it.
    std::unique_ptr<TKvChartSeries> ExtractSeries(int i);
    void MoveSeries(int from, int to);
    void ClearSeries();

    QString Title() const { return FTitle; }
    void SetTitle(const QString& v);
    QString BottomTitle() const { return FBottomTitle; }
    void SetBottomTitle(const QString& v);
    QString LeftTitle() const { return FLeftTitle; }
    void SetLeftTitle(const QString& v);
    // The left axis title turned by 90 degrees.
    bool LeftTitleTurned() const { return FLeftTitleTurned; }
    void SetLeftTitleTurned(bool v) { FLeftTitleTurned = v; }
    int BottomLabelsAngle() const { return FBottomLabelsAngle; }
    void SetBottomLabelsAngle(int v);
    bool AxisVisible() const { return FAxisVisible; }
    void SetAxisVisible(bool v);
    bool View3D() const { return FView3D; }
    void SetView3D(bool v);
    bool LegendVisible() const { return FLegendVisible; }
    void SetLegendVisible(bool v);
    Qt::Alignment LegendAlignment() const { return FLegendAlignment; }
    void SetLegendAlignment(Qt::Alignment v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    // The visible range of the bottom and left axes after the last redraw.
    double BottomMin() const { return FBottomMin; }
    double BottomMax() const { return FBottomMax; }
    double LeftMin() const { return FLeftMin; }
    double LeftMax() const { return FLeftMax; }
    // The values in view, for the range filter. X: the bottom axis range, except where bars
    // with X values stand at their positions along an axis (the bottom one, or the left one for
    // horizontal bars): there the smallest and largest X value of the bars in view, or an empty
    // range (minimum above maximum) when no bar is. Y: the value axis range (the left one, or the
    // bottom one for horizontal bars).
    void XValuesInView(double& AMin, double& AMax) const;
    void YValuesInView(double& AMin, double& AMax) const;
    // Sets the bottom (or left) axis range by hand until the next Redraw with automatic axes.
    void SetBottomRange(double min, double max);
    void SetLeftRange(double min, double max);
    bool AutomaticAxes() const { return FAutomatic; }
    // Panning: a drag with the right button moves the axes along with the mouse in the allowed
    // directions; a right click that does not move opens the context menu when the button is
    // released (a drag never opens it, so no entry runs by a release over it).
    TKvPanning AllowPanning() const { return FAllowPanning; }
    void SetAllowPanning(TKvPanning v) { FAllowPanning = v; }
    void SetAutomaticAxes(bool v) { FAutomatic = v; }

    // How far the chart reaches back in its 3D view, in pixels: the depth of the walls and of each
    // bar, ribbon and pie.
    static constexpr double kDepth = 12;
    // The faces that give the drawing its depth in the 3D view ("Объем"), from the series as they
    // stand now on the chart: the floor and the left wall (AWalls), or the top and side of each
    // bar, the ribbon behind each line and area, the sides of each point and the rim of the pie.
    // Empty in the flat view.
    struct TDepthFace {
        QPolygonF Polygon;
        QColor Color;
    };
    QList<TDepthFace> DepthFaces(bool AWalls) const;

    // Renders the series.
    void Redraw();
    // The picture of the chart as shown.
    QPixmap Picture();

    std::function<void(TKvChartSeries* series, int index)> OnClickSeries;
    // A double click anywhere on the chart (after the click on a point has picked it).
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    struct TPlan;
    struct TAdded;
    // The steps of a drawing, in their order.
    QChart* StartChart();
    bool DrawPie(QChart* c);
    TPlan PlanPositions();
    void AddBarSeries(TKvChartSeries* s, const TPlan& plan, TAdded& added);
    void AddGanttSeries(TKvChartSeries* s, TAdded& added);
    QAbstractSeries* MakePointSeries(TKvChartSeries* s);
    void ShowSeries(QChart* c, TAdded& added);
    QAbstractAxis* AxisAlong(const TPlan& plan) const;
    // The names of the places along the axis, one text each (a repeated name takes invisible marks).
    static QStringList UniqueLabels(const TPlan& plan);
    void AttachAxes(QChart* c, const TPlan& plan, const TAdded& added);
    void SpanAllSeries(const TPlan& plan, QValueAxis* values, QAbstractAxis* along) const;
    void PointClicked(TKvChartSeries* s, int index);
    void MeasureAxes();
    // The marks of the series that show them: the point's mark text in a box over each point.
    void AddMarks(QChart* c, const TAdded& added);
    // Puts each mark over its point; again whenever the plot area or an axis range changes. A mark
    // whose point lies outside the axis range along the points is hidden.
    void PlaceMarks();
    // The layers of the 3D faces (the walls under the grid, the rest over it and under the
    // series), painted from DepthFaces.
    void AddDepth(QChart* c);
    // Marks, faces and labels follow the axes: whenever the plot area or an axis range changes.
    void FollowAxes(QChart* c);
    void AxesMoved();
    // The value axis the chart spans itself reaches past the values by the marks' size, so that
    // the mark of the highest point stands over it, inside the plot.
    void MakeRoomForMarks();
    // The point names along their axis (the bottom one, the left one beside lying bars) fitted to
    // the room the chart gives them: in lines where one line has no room, shortened at their end
    // with "…" where even the lines have none; again whenever the plot area changes.
    void FitAlongLabels();
    static QStringList AxisLabels(QAbstractAxis* AAxis);
    static void SetAxisLabels(QAbstractAxis* AAxis, const QStringList& ATexts);
    // Gives the plot back to the chart's layout where FitAlongLabels set it by hand.
    void FreePlotArea();
    // The room the axes keep around their texts (Qt Charts' own): between the axis line and its
    // labels, around the axis title, and the margin of each text around its lines.
    static constexpr double kLabelPadding = 6;
    static constexpr double kTitlePadding = 3;
    static constexpr double kTextMargin = 1;

    // A mark drawn on the chart: its box (a child of the chart, which frees it), the drawn series
    // of its point and the point in that series' values.
    struct TMark {
        QGraphicsItem* Box = nullptr;
        QAbstractSeries* Drawn = nullptr;
        QPointF At;
        bool Below = false; // a negative bar's mark hangs under the bar's end
    };
    std::vector<TMark> FMarks;
    // What each series of the current drawing was drawn as (for the 3D faces), and the number of
    // bar series side by side in one place.
    struct TDrawnSeries {
        TKvChartSeries* Series;
        QAbstractSeries* Drawn;
        int Bar;        // the place in the bar group, -1 for other kinds
        int Point = -1; // a Gantt bar: the one point this drawn segment shows
    };
    std::vector<TDrawnSeries> FDrawn;
    int FBarCount = 0;
    QList<QGraphicsItem*> FDepthLayers;

    std::vector<std::unique_ptr<TKvChartSeries>> FSeries;
    QString FTitle;
    QString FBottomTitle;
    QString FLeftTitle;
    bool FLeftTitleTurned = false;
    int FBottomLabelsAngle = 0;
    bool FAxisVisible = true;
    bool FView3D = false;
    bool FLegendVisible = false;
    Qt::Alignment FLegendAlignment = Qt::AlignRight;
    TColor FColor = clBtnFace;
    double FBottomMin = 0, FBottomMax = 0, FLeftMin = 0, FLeftMax = 0;
    bool FAutomatic = true;
    TKvPanning FAllowPanning = pnBoth;
    // A press of the right button: where the mouse was last, and whether it has moved the chart.
    bool FRightDown = false;
    bool FPanned = false;
    QPoint FPanFrom;
    bool FBars = false;       // bars stand at their positions along the bottom (or left) axis
    bool FHorizontal = false; // ... along the left axis
    QAbstractAxis* FAxisX = nullptr;
    QAbstractAxis* FAxisY = nullptr;
    // The names of the points along the bottom axis, as given (before any wrapping).
    QStringList FAlongLabels;
    // The value axis that makes room for the marks, the values' span and the range given it.
    QValueAxis* FMarksAxis = nullptr;
    double FValuesLo = 0, FValuesHi = 0, FMarksLo = 0, FMarksHi = 0;
    bool FMakingRoom = false;
    // Fitting the names now, or asked to once the layout is done.
    bool FFittingLabels = false;
    bool FFitAsked = false;
    bool FPlotFixed = false; // the plot set by hand, to leave the names their room
};
