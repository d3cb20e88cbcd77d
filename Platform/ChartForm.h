#pragma once
// TChartForm: the chart window. A data window whose component is the chart component: it loads
// its buttons, data source, link and button timer from the window file, asks the user for the
// link's parameters, opens its data and draws the chart (the user's view from his copy of the
// window file, then the window file's chart type and marks), runs its configured buttons
// (drill-downs with the parameters of the picked point or of the visible range, stored
// procedures, reload, button chains, the chart's commands, plug-in procedures) and saves its
// settings when it goes.
#include "Platform/KvContainerWindow.h"

class TKvDBChart;

class TChartForm : public TKvContainerWindow {
    Q_OBJECT
public:
    TChartForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TChartForm() override;

    TKvDBChart* Component = nullptr;

    TKvContainer* Container() const override;
    void LoadParameters() override;
    void SaveParameters() override;
    void BuildButtons() override;

    void DataSourceBeforeExecuteScript(QObject* Sender);

private:
    // The chart's settings as read from the window file.
    QString FLoadedComponent;
public:

protected:
    void FormActivate() override;
    const char* KindName() const override { return "Chart window"; }
    // The parameters of the picked point (or the current record) and of the visible range.
    QString DrillDownParameters(const QString& AButtonID) override;
    // The procedure runs for the picked point (or the current record).
    void RunLoadedStoredProc() override;
    // A library procedure's rows show at once: the chart reads its data again.
    void RefreshAfterProcedure() override;
};

// The chart window's kind for the main window's openers.
bool KvRegisterChartWindow();
