#pragma once
// TPlanForm: the planning window. A data window whose component is the plan grid component: it
// loads its buttons, data source, link, planning settings and button timer from the window file,
// opens the plan records, builds its configured buttons over the component, runs their
// procedures, shows the component's progress in the main window's status bar and writes its
// settings back when it goes.
#include "Platform/KvDataWindow.h"

#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QSplitter;
class TDataSet;
class TKvButtonsConfig;
class TKvButtonsTimer;
class TKvContainer;
class TKvDBPlanGrid;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvIniClientDataSet;
class TKvMetaLink;
class TKvStoredProc;
class TKvWindowMetaSource;
class TMainForm;

class TPlanForm : public TKvDataWindow {
    Q_OBJECT
public:
    TPlanForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TPlanForm() override;

    TKvDBPlanGrid* Component = nullptr;
    TKvButtonsConfig* KvButtonsConfig1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TKvWindowMetaSource* DataSource = nullptr;
    TKvMetaLink* KvMetaLink1 = nullptr;
    TKvStoredProc* KvStoredProc1 = nullptr;
    TKvButtonsTimer* ButtonsTimer = nullptr;
    TKvIniClientDataSet* ButtonsParams = nullptr;
    TKvExtraLink* KvExtraLink = nullptr;
    TKvDataInputDlg* KvDataInputDlg1 = nullptr;

    void InitWindow() override;
    TKvMetaSource* MetaSource() const override;
    void LoadParameters();
    void SaveParameters();
    void BuildButtons();
    void RefreshMenuDataSet();
    void OnComponentButtonClick(QObject* Sender);
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    void RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID);
    bool RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                               const QString& AMethodName, int AButtonID);
    void ReloadWindow(QObject* Sender);
    void ReloadWindowSafe(QObject* Sender);
    void ReloadWindowSafe() override;

    void ComponentStartProgress(QObject* Sender);
    void ComponentEndProgress(QObject* Sender);
    void ComponentProcess(QObject* Sender, int ACurrent, int AMax, const QString& AMessage);
    void AfterInsertPlan(TDataSet* ADataSet);
    QString KvExtraLinkVariableEvent(const QString& AVarName) const;
    QString DataSourceSQLTextEvent(QObject* Sender, const QString& AText) const;

    TDataSet* DataSet() const;
    QString UserCopyFile() const;
    bool AdminRight() const;
    // Test hooks, as in the other data windows.
    QString UserLocalDir;
    std::optional<bool> AdminRightOverride;
    std::function<void(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                       const QString& AButtonID)>
        OnRunProcByName;

protected:
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TMainForm* MainForm() const;
    bool ReadLink();
    void LoadPlanSettings();
    QString SourceParametersText() const;

    QAction* FAction = nullptr;
    int FCurrentRecord = 0;
    bool FEnableAutoIncr = true;
    bool FSaved = false;
};

// The plan window's kind for the main window's openers.
bool KvRegisterPlanWindow();
