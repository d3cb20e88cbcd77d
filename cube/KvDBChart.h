#pragma once
// TKvDBChart: the component of the chart window. A command container holding a chart whose
// series are built from the meta fields of the window's meta source, chosen by switches
// ("GRAPH_Y", "GRAPH_X", "GRAPH_TYPE", "GRAPH_COLOR", "GRAPH_CAPTION", "GRAPH_TITLE",
// "GRAPH_START", "GRAPH_END", "FILENAME"). The user switches chart type, marks, 3D, axes, legend,
// label angle and background, spreads either axis evenly, picks a point with the mouse, sees all
// records or those of the picked point, opens a file the picked record names in an outside
// program, copies, saves, prints and exports the picture. For the chart window it filters the
// data set to the picked point or to the visible axis range.
#include "cube/KvChartView.h"
#include "data/KvMetaSource.h"
#include "foundation/controls/KvContainer.h"

#include <QPointer>

class QScrollBar;
class TKvFilterBuilder;
class TKvIniFile;
class TKvMetaField;

enum TGraphType { gtLine, gtPie, gtArea, gtBar, gtHorizBar, gtPoint, gtFastLine, gtGantt };
enum TMarkType { mtNone, mtLabel, mtValue, mtPercent };

// "Полоса", "Пирог", ... : the names of the types and marks in lists and settings files.
QString GraphTypeName(TGraphType AType);
QString MarkTypeName(TMarkType AType);

class TKvDBChart : public TKvContainer {
    Q_OBJECT
public:
    static constexpr int kScrollMax = 1000000;

    explicit TKvDBChart(QWidget* AOwner = nullptr);
    ~TKvDBChart() override;

    TKvChartView* DBChart() const { return FDBChart; }
    TGraphType GraphType() const { return FGraphType; }
    void SetGraphType(TGraphType AType);
    TKvMetaSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TKvMetaSource* AMetaSource) { FMetaSource = AMetaSource; }
    TMarkType MarkType() const { return FMarkType; }
    void SetMarkType(TMarkType AType);
    int ArrowLength() const { return FArrowLength; }
    TKvChartSeries* SelectedSeries() const { return FSelectedSeries; }
    const QString& APIProgram() const { return FAPIProgram; }
    void SetAPIProgram(const QString& v) { FAPIProgram = v; }
    bool Active() const { return FActive; }
    bool Angel() const;
    void SetAngel(bool v);
    bool ScalingX() const { return FScalingX; }
    bool ScalingY() const { return FScalingY; }
    QScrollBar* ScrollBarHor() const { return FScrollBarHor; }
    QScrollBar* ScrollBarVert() const { return FScrollBarVert; }
    QWidget* ScrollHorPanel() const { return FScrollHorPanel; }

    void BuildGraph();
    void ClearGraph();
    void ClearSeries();
    bool IsGuntt() const;
    void Prepare() override;
    void FormButtons() override;

    void FilterForPoint();
    void UnFilterForPoint();
    void FilterForRange();
    void UnFilterForRange();

    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void LoadUserTuneFromFile(const QString& AFileName, const QString& ASection);
    void SaveUserTuneToFile(const QString& AFileName, const QString& ASection);
    virtual void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);
    virtual void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void LoadUserTuneFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveUserTuneToIni(TKvIniFile* AIniFile, const QString& ASection);

    bool EditComponent();
    void SavePixToFile(const QString& AFileName);
    void Refresh();
    static TColor NextColor(int AIndex);
    void ReScale(QObject* Sender);
    void ExecuteDefaultAction(QObject* Sender);
    // A click on a point of a series.
    void ChartClickSeries(TKvChartSeries* ASeries, int AValueIndex);
    void SetScaleX(bool AValue);
    void TunePanning();
    void SetScaleY(bool AValue);
    void ScrollBarHorScroll(int ANewPosition);
    void ScrollBarVertScroll(int ANewPosition);

    // Commands.
    void RunChange3D(QObject* Sender);
    void RunChangeAxisVisible(QObject* Sender);
    void RunAngel(QObject* Sender);
    void RunGraphType(QObject* Sender);
    void RunBack(QObject* Sender);
    void RunLegend(QObject* Sender);
    void RunWhite(QObject* Sender);
    void RunMarkType(QObject* Sender);
    void RunPrint(QObject* Sender);
    void RunShowData(QObject* Sender);
    void RunShowPointData(QObject* Sender);
    void RunOpenFile(QObject* Sender);
    void RunCopy(QObject* Sender);
    void RunScaleX(QObject* Sender);
    void RunScaleY(QObject* Sender);
    void RunRefresh(QObject* Sender);
    void RunSaveToBitmapFile(QObject* Sender);
    void RunRTFExport(QObject* Sender);

protected:
    // The chart's own resize (the window's, or a scroll bar shown beside it) spreads again.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CommonBuild();
    void CheckTypeLists();
    void GanttBuild();
    TKvMetaField* LastFieldWith(const QString& ASwitch) const;
    QString RangeValue(const QString& AFieldName, double AValue) const;
    QImage ChartImage();

    TKvChartView* FDBChart;
    TGraphType FGraphType = gtLine;
    QPointer<TKvMetaSource> FMetaSource;
    TKvFilterBuilder* FFilterBuilder;
    TMarkType FMarkType = mtNone;
    TColor FLastColor;
    TColor FLastSelectedSeriesColor = clDefault;
    int FArrowLength = 20;
    TKvChartSeries* FSelectedSeries = nullptr;
    QString FLastDataSetFilter;
    QString FAPIProgram;
    QScrollBar* FScrollBarHor;
    QScrollBar* FScrollBarVert;
    QWidget* FScrollHorPanel;
    bool FScalingX = false;
    bool FScalingY = false;
    double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
    double FMinDeltaX = 0, FMinDeltaY = 0;
    bool FActive = false;
    int FLastHorPosition = 0;
    int FLastVertPosition = 0;
};
