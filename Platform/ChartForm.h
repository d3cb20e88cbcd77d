#pragma once
// TChartForm: the chart window. A data window whose component is the chart component: it loads
// its buttons, data source, link and button timer from the window file, asks the user for the
// link's parameters, opens its data and draws the chart (the user's view from his copy of the
// window file, then the window file's chart type and marks), runs its configured buttons
// (drill-downs with the parameters of the picked point or of the visible range, stored
// procedures, reload, button chains, the chart's commands, plug-in procedures) and saves its
// settings when it goes.
#include "Platform/KvDataWindow.h"

#include <QPointer>
#include <functional>

class QAction;
class QSplitter;
class TDataSet;
class TKvButtonsConfig;
class TKvButtonsTimer;
class TKvContainer;
class TKvDBChart;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvIniClientDataSet;
class TKvMetaLink;
class TKvStoredProc;
class TKvWindowMetaSource;
class TMainForm;

class TChartForm : public TKvDataWindow {
    Q_OBJECT
public:
    TChartForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TChartForm() override;

    TKvDBChart* Component = nullptr;
    TKvIniClientDataSet* ButtonsParams = nullptr;
    TKvWindowMetaSource* DataSource = nullptr;
    TKvMetaLink* KvMetaLink1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TKvButtonsConfig* KvButtonsConfig1 = nullptr;
    TKvStoredProc* KvStoredProc1 = nullptr;
    TKvButtonsTimer* ButtonsTimer = nullptr;
    TKvExtraLink* KvExtraLink = nullptr;
    TKvDataInputDlg* KvDataInputDlg1 = nullptr;

    void InitWindow() override;
    TKvMetaSource* MetaSource() const override;
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    void OnComponentButtonClick(QObject* Sender);
    bool RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                               const QString& AMethodName, int AButtonID);
    void RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID);
    void LoadParameters();
    void SaveParameters();
    void BuildButtons();
    void RefreshMenuDataSet();
    void ReloadWindow(QObject* Sender);
    void ReloadWindowSafe(QObject* Sender);
    void ReloadWindowSafe() override;

    QString KvExtraLinkVariableEvent(const QString& AVarName) const;
    void DataSourceBeforeExecuteScript(QObject* Sender);
    bool DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                    bool& ANullIfEmpty) const;

    TDataSet* DataSet() const;
    // The user's copy of the window file (the input values and the user's chart view).
    QString UserCopyFile() const;
    // Test hooks, as in the other data windows.
    QString UserLocalDir;
    std::function<void(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                       const QString& AButtonID)>
        OnRunProcByName;

protected:
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TMainForm* MainForm() const;
    bool AdminRight() const;
    QString SourceParametersText() const;
    void RunDrillDown(const QString& AMethodName, const QString& AButtonID);

    QAction* FAction = nullptr;
    int FCurrentRecord = 0;
    bool FEnableAutoIncr = true;
    bool FSaved = false;
};

// The chart window's kind for the main window's openers.
bool KvRegisterChartWindow();
