#include "cube/CubeChart.h"

#include "cube/CubeEngineViews.h"
#include "cube/WavUtils.h"

#include <QApplication>

const TColor TCubeChart::Colors[16] = {clRed,    clGreen,  clYellow, clBlue, clWhite, clGray,   clFuchsia, clTeal,
                                       clNavy,   clMaroon, clLime,   clOlive, clPurple, clSilver, clAqua,   clBlack};

TCubeChartDataLink::TCubeChartDataLink(TCubeChart* AOwner) : TCubeDataLink(AOwner), FChart(AOwner) {}

void TCubeChartDataLink::Refresh()
{
    if (CubeEngine() && CubeEngine()->Active() && FChart->AutoUpdate())
        FChart->BuildGraph();
}

TCubeChart::TCubeChart(QWidget* AOwner) : TKvChartView(AOwner), FDataLink(std::make_unique<TCubeChartDataLink>(this))
{
    // A business chart starts with its volume shown, as the command "Объем" starts checked.
    SetView3D(true);
}

TCubeChart::~TCubeChart()
{
    FDataLink.reset();
}

void TCubeChart::SetCaseIndex(int v)
{
    if (v == FCaseIndex || !CubeEngine())
        return;
    FCaseIndex = qBound(0, v, qMax(0, CubeEngine()->CubeChartInfo().CaseCount() - 1));
    BuildGraph();
}

void TCubeChart::SetRowsAsSeries(bool v)
{
    FRowsAsSeries = v;
    if (CubeEngine())
        BuildGraph();
}

void TCubeChart::SetChartType(TCubeChartType v)
{
    FChartType = v;
    if (CubeEngine())
        BuildGraph();
}

void TCubeChart::SetTrendOrder(int v)
{
    if (v == FTrendOrder)
        return;
    FTrendOrder = v;
    if (CubeEngine() && FShowTrend)
        BuildTrend();
}

void TCubeChart::SetTrendLevel(int v)
{
    if (v == FTrendLevel)
        return;
    FTrendLevel = v;
    if (CubeEngine() && FShowTrend)
        BuildTrend();
}

void TCubeChart::SetTrendColor(TColor v)
{
    if (v == FTrendColor)
        return;
    FTrendColor = v;
    if (CubeEngine() && FShowTrend)
        BuildTrend();
}

void TCubeChart::SetShowTrend(bool v)
{
    if (v == FShowTrend)
        return;
    FShowTrend = v;
    if (CubeEngine())
        BuildTrend();
}

TColor TCubeChart::SeriesColor(int AIndex) const
{
    // The palette's colours in turn, passing over white (the plot's own ground) and the chart's
    // background colour: a series in either could not be seen.
    QList<TColor> palette;
    for (TColor c : Colors)
        if (ColorToRgbFixed(c) != ColorToRgbFixed(Color()) && ColorToRgbFixed(c) != ColorToRgbFixed(clWhite))
            palette << c;
    return palette.isEmpty() ? Colors[AIndex % 16] : palette.at(AIndex % palette.size());
}

void TCubeChart::BuildGraph()
{
    TCubeEngine* engine = CubeEngine();
    if (!engine)
        return;
    if (BeforeUpdate)
        BeforeUpdate(this);
    ClearSeries();
    const TCubeChartInfo& info = engine->CubeChartInfo();
    if (FCaseIndex >= info.CaseCount())
        FCaseIndex = qMax(0, info.CaseCount() - 1);
    SetLeftTitle(info.CaseNames(FCaseIndex));
    int s = FRowsAsSeries ? info.SeriesCount() : info.PointsCount();
    int p = FRowsAsSeries ? info.PointsCount() : info.SeriesCount();
    const int limit = FChartType == ctBars ? FMaxSeries2D : FMaxSeries3D;
    if (FChartType != ctPie) {
        if (OnLimitSeries)
            OnLimitSeries(this, s, limit);
        s = qMin(s, limit);
    }
    if (OnLimitPoints)
        OnLimitPoints(this, p, FMaxPoints);
    p = qMin(p, FMaxPoints);
    if (FChartType == ctPie)
        s = 1; // the user's 3D choice ("Объем") stays as it is
    static const TKvSeriesKind kinds[] = {skBar, skLine, skPoint, skArea, skPie};
    // The caption of the first dimension of the side that gives the series.
    QString sideCaption;
    const TCubeDimensions& side = FRowsAsSeries ? engine->Cols() : engine->Rows();
    if (side.Count() > 0 && engine->CubeSource())
        sideCaption = engine->CubeSource()->GetLabelByFieldName(side.Items(0)->FieldName());
    for (int i = 0; i < qMin(s, limit); ++i) {
        TKvChartSeries* series = AddSeries(kinds[FChartType]);
        if (FChartType != ctPie) {
            if (s == 1 && side.Count() > 0)
                series->Title = sideCaption;
            const QString name = FRowsAsSeries ? info.SeriesNames(i) : info.PointsNames(i);
            if (!name.isEmpty())
                series->Title = name;
            series->MarksVisible = false;
            series->Color = SeriesColor(i);
        }
        for (int j = 0; j < p; ++j) {
            double value;
            QString label;
            if (FRowsAsSeries) {
                value = FChartType == ctPie ? info.GetColPoint(j, FCaseIndex) : info.Points(i, j, FCaseIndex);
                label = info.PointsNames(j);
            } else {
                value = FChartType == ctPie ? info.GetRowPoint(j, FCaseIndex) : info.Points(j, i, FCaseIndex);
                label = info.SeriesNames(j);
            }
            if (FChartType == ctPie)
                series->Add(value, label, SeriesColor(j));
            else
                series->Add(value, label);
        }
    }
    if (FShowTrend)
        BuildTrend();
    else
        Redraw();
    if (AfterUpdate)
        AfterUpdate(this);
}

void TCubeChart::BuildTrend()
{
    TCubeEngine* engine = CubeEngine();
    if (!engine)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Title == CubeTexts().SaxsTrendTitle) {
            RemoveSeries(i);
            break;
        }
    const TCubeChartInfo& info = engine->CubeChartInfo();
    const int n = FRowsAsSeries ? info.PointsCount() : info.SeriesCount();
    const int m = qMin(n, FMaxPoints);
    if (m >= 1 && FShowTrend) {
        SetLeftTitleTurned(true);
        TVectorExtended signal;
        for (int j = 0; j < m; ++j)
            signal << (long double)(FRowsAsSeries ? info.GetColPoint(j, FCaseIndex) : info.GetRowPoint(j, FCaseIndex));
        TVectorExtended result(m, 0);
        Denoise(signal, FTrendOrder, FTrendLevel, result); // a failed smoothing draws the line at 0
        if (FChartType != ctPie) {
            TKvChartSeries* trend = AddSeries(skLine, CubeTexts().SaxsTrendTitle);
            trend->MarksVisible = false;
            trend->Color = FTrendColor;
            for (int j = 0; j < m; ++j)
                trend->Add(double(result.value(j)), FRowsAsSeries ? info.PointsNames(j) : info.SeriesNames(j));
        }
    }
    Redraw();
}
