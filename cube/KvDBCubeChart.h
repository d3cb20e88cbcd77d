#pragma once
// TKvDBCubeChart: the command container that shows a cube's chart: a TCubeChart bound to the
// engine of a cube component (the component's chart command gives it the engine), with commands
// that switch orientation, 3D view, axes, label angle, background, chart type, marks, legend and
// the fact shown.
#include "cube/CubeChart.h"
#include "foundation/controls/KvContainer.h"

#include <QPointer>

class TKvDBCubeChart : public TKvContainer {
    Q_OBJECT
public:
    explicit TKvDBCubeChart(QWidget* AOwner = nullptr);
    ~TKvDBCubeChart() override;

    TCubeChart* CubeChart() const { return FCubeChart; }
    // The engine whose chart this is; set before the commands are formed.
    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }
    TColor LastColor() const { return FLastColor; }

    void Prepare() override;
    void FormButtons() override;

    void RunTranspose(QObject* Sender);
    void RunChange3D(QObject* Sender);
    void RunGraphType(QObject* Sender);
    void RunChangeAxisVisible(QObject* Sender);
    void RunMarkType(QObject* Sender);
    void RunLegend(QObject* Sender);
    void RunAngel(QObject* Sender);
    void RunWhite(QObject* Sender);
    void RunSwitchCase(QObject* Sender);

private:
    TCubeChart* FCubeChart;
    QPointer<TCubeEngine> FCubeEngine;
    TColor FLastColor;
};
