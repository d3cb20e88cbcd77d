#pragma once
// TCubeChart: a cube drawn as a business chart. The first-level values of one side of the cube
// become the series, those of the other side the points, and one chosen fact gives the values. An
// optional trend line shows the totals per point smoothed by a Daubechies wavelet approximation.
// Bound to an engine through a data link, it redraws after every build.
#include "cube/CubeCommon.h"
#include "cube/CubeEngine.h"
#include "cube/KvChartView.h"
#include "framework/core/Events.h"

#include <memory>

class TCubeChart;

class TCubeChartDataLink : public TCubeDataLink {
public:
    explicit TCubeChartDataLink(TCubeChart* AOwner);
    void Refresh() override;

private:
    TCubeChart* FChart;
};

using TCubeChartLimitEvent = std::function<void(QObject* Sender, int Count, int Limit)>;

class TCubeChart : public TKvChartView {
    Q_OBJECT
public:
    // The series colours by series index mod 16.
    static const TColor Colors[16];
    // The colour of series (or pie slice) AIndex: the palette in turn without white and the background.
    TColor SeriesColor(int AIndex) const;

    explicit TCubeChart(QWidget* AOwner = nullptr);
    ~TCubeChart() override;

    TCubeEngine* CubeEngine() const { return FDataLink->CubeEngine(); }
    void SetCubeEngine(TCubeEngine* v) { FDataLink->SetCubeEngine(v); }

    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool v) { FAutoUpdate = v; }
    int MaxPoints() const { return FMaxPoints; }
    void SetMaxPoints(int v) { FMaxPoints = v; }
    int MaxSeries2D() const { return FMaxSeries2D; }
    void SetMaxSeries2D(int v) { FMaxSeries2D = v; }
    int MaxSeries3D() const { return FMaxSeries3D; }
    void SetMaxSeries3D(int v) { FMaxSeries3D = v; }
    int CaseIndex() const { return FCaseIndex; }
    void SetCaseIndex(int v);
    bool RowsAsSeries() const { return FRowsAsSeries; }
    void SetRowsAsSeries(bool v);
    TCubeChartType ChartType() const { return FChartType; }
    void SetChartType(TCubeChartType v);
    int TrendOrder() const { return FTrendOrder; }
    void SetTrendOrder(int v);
    int TrendLevel() const { return FTrendLevel; }
    void SetTrendLevel(int v);
    bool ShowTrend() const { return FShowTrend; }
    void SetShowTrend(bool v);
    TColor TrendColor() const { return FTrendColor; }
    void SetTrendColor(TColor v);

    TCubeChartLimitEvent OnLimitSeries;
    TCubeChartLimitEvent OnLimitPoints;
    TNotifyEvent AfterUpdate;
    TNotifyEvent BeforeUpdate;

    void BuildGraph();
    void BuildTrend();

private:
    bool FAutoUpdate = true;
    int FMaxPoints = 100;
    int FMaxSeries2D = 50;
    int FMaxSeries3D = 15;
    int FCaseIndex = 0;
    bool FRowsAsSeries = false;
    TCubeChartType FChartType = ctBars;
    int FTrendOrder = 0;
    int FTrendLevel = 0;
    bool FShowTrend = false;
    TColor FTrendColor = clBlack;
    std::unique_ptr<TCubeChartDataLink> FDataLink;
};
