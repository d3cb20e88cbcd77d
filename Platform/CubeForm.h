#pragma once
// TCubeForm: the OLAP cube window. A data window whose component is the cube component: it loads
// its buttons, data source, link and button timer from the window file, builds the cube over the
// data source, lays it out from the user's saved layout (or the configuration's default copy for
// new users and administrators), runs its configured buttons, answers the data source's named
// query parameters from its link, and saves its settings and layout when it goes.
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
class TKvDBCube;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvIniClientDataSet;
class TKvMetaLink;
class TKvStoredProc;
class TKvWindowMetaSource;
class TMainForm;

class TCubeForm : public TKvDataWindow {
    Q_OBJECT
public:
    TCubeForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TCubeForm() override;

    TKvDBCube* Component = nullptr;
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

    // The layout in the user's copy, section "COMPONENT".
    void LoadCurrentCube();
    void SaveCurrentCube();
    // The layout in the configuration's default copy (administrators write it).
    void LoadDefaultLocal(QObject* Sender);
    void SaveDefaultLocal(QObject* Sender);
    bool DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                    bool& ANullIfEmpty) const;
    void ReloadWindow(QObject* Sender);
    void ReloadWindowSafe(QObject* Sender);
    void ReloadWindowSafe() override;

    QString KvExtraLinkVariableEvent(const QString& AVarName) const;
    QString DataSourceSQLTextEvent(QObject* Sender, const QString& AText) const;

    TDataSet* DataSet() const;
    QString UserCopyFile() const;
    QString DefaultCopyFile() const;
    bool AdminRight() const;
    // Test hooks, as in the grid window.
    QString UserLocalDir;
    QString DefaultLocalDir;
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
    QString SourceParametersText() const;

    QAction* FAction = nullptr;
    int FCurrentRecord = 0;
    bool FEnableAutoIncr = true;
    bool FSaved = false;
    bool FHasUserCopy = false;
};

// The cube window's kind for the main window's openers.
bool KvRegisterCubeWindow();
