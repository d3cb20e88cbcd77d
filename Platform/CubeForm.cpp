#include "Platform/CubeForm.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvContainerWindowParts.h"
#include "Platform/KvGridWindowParts.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/MainForm.h"
#include "cube/KvDBCube.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaLink.h"
#include "data/KvStoredProc.h"
#include "foundation/ErrorWindow.h"
#include "foundation/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

KV_PUBLISH(TCubeForm, LoadDefaultLocal);
KV_PUBLISH(TCubeForm, SaveDefaultLocal);
KV_PUBLISH(TCubeForm, ReloadWindow);
static const bool kvPublished_TCubeForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TCubeForm>(
    QStringLiteral("ReloadWindowSafe"), static_cast<void (TCubeForm::*)(QObject*)>(&TCubeForm::ReloadWindowSafe));

namespace {

const QString kComponent = QStringLiteral("COMPONENT");

} // namespace

TCubeForm::TCubeForm(QObject* AOwner, const TKvWndowDescription& ADescription) : TKvDataWindow(AOwner, ADescription)
{
    setObjectName(QStringLiteral("CubeForm"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    DataSource = new TKvWindowMetaSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));
    QPointer<TCubeForm> self(this);

    Component = new TKvDBCube(this);
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(false);
    Component->SetMetaSource(DataSource);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);
    Splitter1->addWidget(Component);
    KvButtonsConfig1 = new TKvButtonsConfig(Splitter1);
    KvButtonsConfig1->SetParent(Splitter1);
    KvButtonsConfig1->setToolTip(QStringLiteral("Настройка кнопок компонента"));
    Splitter1->addWidget(KvButtonsConfig1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({400, 200});
    KvButtonsConfig1->hide();
    KvButtonsConfig1->SetKvComponent(Component);
    KvButtonsConfig1->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    KvButtonsConfig1->ParentRunMethod = [self](TKvContainer* c, const QString& comp, const QString& method, int code) {
        return self && self->RunRequestedProcedure(c, comp, method, code);
    };

    ButtonsTimer = new TKvButtonsTimer(this);
    ButtonsTimer->setObjectName(QStringLiteral("ButtonsTimer"));
    ButtonsTimer->SetKvComponent(Component);
    ButtonsTimer->SetInterval(5000);
    ButtonsTimer->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };

    ButtonsParams = KvCreateButtonTable(this, QStringLiteral("ButtonsParams"), true);
    ButtonsParams->BeforeInsert = [this](TDataSet*) { ++FCurrentRecord; };
    ButtonsParams->BeforeCancel = [this](TDataSet*) { --FCurrentRecord; };
    ButtonsParams->BeforePost = [this](TDataSet* ds) {
        if (FEnableAutoIncr && ds->State() == dsInsert)
            ds->FieldByName(QStringLiteral("Code"))->SetAsInteger(FCurrentRecord);
    };

    KvDataInputDlg1 = new TKvDataInputDlg(this);
    KvExtraLink = new TKvExtraLink(this);
    KvExtraLink->SetMetaSource(DataSource);
    KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
    KvExtraLink->OnVariableEvent = [self](const QString& AName) {
        return self ? self->KvExtraLinkVariableEvent(AName) : QString();
    };
    KvBindWindowSource(this, DataSource, KvExtraLink);
    KvMetaLink1 = new TKvMetaLink(this);
    KvMetaLink1->SetMetaSource(DataSource);
    KvStoredProc1 = new TKvStoredProc(this);
    KvStoredProc1->SetDataSource(DataSource);
    if (gUlvoApp) {
        UserLocalDir = gUlvoApp->AppLocalDir();
        DefaultLocalDir = gUlvoApp->DefaultLocalDir();
    }
}

TCubeForm::~TCubeForm()
{
    try {
        SaveParameters();
    } catch (const std::exception& e) {
        qWarning("Cube window %d: saving its settings failed: %s", Tag(), e.what());
    }
    // The cube goes before the data source it reads.
    delete Component;
    Component = nullptr;
}

TMainForm* TCubeForm::MainForm() const { return KvOwnerMainForm(this); }

TKvMetaSource* TCubeForm::MetaSource() const { return DataSource; }

TDataSet* TCubeForm::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

bool TCubeForm::AdminRight() const
{
    if (AdminRightOverride)
        return *AdminRightOverride;
    return KvUserMayAdminister();
}

QString TCubeForm::UserCopyFile() const { return KvUserCopyFile(UserLocalDir, IniFilePath()); }

QString TCubeForm::DefaultCopyFile() const { return KvDefaultCopyFile(DefaultLocalDir, IniFilePath()); }

QString TCubeForm::SourceParametersText() const
{
    return KvExtraLink ? KvExtraLink->GetAllParametersText() : FDataParameters;
}

void TCubeForm::InitWindow()
{
    TKvDataWindow::InitWindow();
    if (AdminRight())
        KvBindButtonsEditor(KvButtonsConfig1, this, MainForm(), gUlvoApp ? gUlvoApp->RemotePath() : QString());
    if (BitmapBin())
        Component->SetBitmapsBin(BitmapBin());
    try {
        FilterButtons(ButtonsParams);
    } catch (...) {
    }
    KvBindSourceReconnect(this, DataSource);
    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qWarning("Cube window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel()) {
        Close();
        return;
    }
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qWarning("Cube window %d: building its buttons failed: %s", Tag(), e.what());
    }
    if (AdminRight())
        KvActivateButtonsEditor(KvButtonsConfig1, MainForm());
    FInitedWindow = true;
    if (FAction)
        OnComponentButtonClick(FAction);
    Component->SetExportFileName(Caption());
    AddEventOpenWindow();
}

void TCubeForm::LoadParameters()
{
    if (TMainForm* main = MainForm()) {
        QPointer<TMainForm> form(main);
        KvDataInputDlg1->OnCallWindow = [form](const TAskWindowRec& AWindow) {
            return form ? form->CallModal(AWindow) : AWindow;
        };
    }
    Component->setToolTip(Caption());
    FOldDataParameters = FDataParameters;
    FEnableAutoIncr = false;
    FCurrentRecord = KvLoadButtonTable(ButtonsParams, IniFilePath());
    FEnableAutoIncr = true;
    {
        TKvIniFile ini(IniFilePath());
        DataSource->LoadFromIni(&ini, QStringLiteral("DATASOURCE"));
        try {
            KvExtraLink->LoadFromIni(&ini, QStringLiteral("EXTRA_LINK"));
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
        }
    }
    const QString user = UserCopyFile();
    FHasUserCopy = !user.isEmpty() && QFile::exists(user);
    if (FHasUserCopy)
        KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    if (!KvTalkWindowLink(this, KvExtraLink, DataSource))
        return;
    try {
        if (LaunchType() != ltDesign) {
            DataSource->Prepare(SourceParametersText());
            KvExtraLink->ActivateParameters();
        }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
    if (LaunchType() != ltDesign) {
        Component->Build();
        if (AdminRight() || !FHasUserCopy)
            LoadDefaultLocal(nullptr);
        else
            LoadCurrentCube();
        // The component prepares (and builds) once its buttons are there (BuildButtons).
    }
    TKvIniFile ini(IniFilePath());
    ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
}

void TCubeForm::SaveParameters()
{
    if (FSaved)
        return;
    FSaved = true;
    TMainForm* main = MainForm();
    if (main && main->SaveChanges() && !Cancel() && !IniFilePath().isEmpty()) {
        const bool partial = ButtonsParams->Filtered();
        if (!partial)
            RefreshMenuDataSet();
        KvSaveWindowFile(IniFilePath(), ButtonsParams, !partial, DataSource, ButtonsTimer);
    }
    const QString user = UserCopyFile();
    if (!user.isEmpty()) {
        QDir().mkpath(QFileInfo(user).absolutePath());
        KvDataInputDlg1->SaveValuesToFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    }
    if (Cancel() || !Component->Active())
        return;
    if (AdminRight())
        SaveDefaultLocal(nullptr);
    else
        SaveCurrentCube();
}

void TCubeForm::BuildButtons()
{
    QPointer<TCubeForm> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    // The saved-layout button lists the saved layouts and a save entry.
    FAction = KvBuildContainerButtons(
        Component, ButtonsParams, this, click,
        [this](const QString& AProcName, QString& AItems, TNotifyEvent&) {
            if (AProcName != QLatin1String("Component.RunPrefer"))
                return false;
            AItems = Component->KnowPreferItems() + QStringLiteral(";-;Сохранить...");
            return true;
        },
        Tag());
    if (LaunchType() != ltDesign)
        Component->Prepare();
    TMainForm* main = MainForm();
    if (ButtonsParams->IsEmpty() && main && main->AdminMode() &&
        YesNo(QStringLiteral("Загрузить стандартный набор кнопок?"))) {
        try {
            KvButtonsConfig1->BuildStandardButtons();
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Стандартный набор кнопок не построен."), e);
        }
    }
}

void TCubeForm::RefreshMenuDataSet()
{
    FEnableAutoIncr = false;
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = true; }
    } restore{FEnableAutoIncr};
    FCurrentRecord = KvRefreshContainerTable(Component, ButtonsParams);
}

void TCubeForm::OnComponentButtonClick(QObject* Sender)
{
    QString cls, method, buttonId;
    if (!KvTakeButtonPress(this, Component, Sender, cls, method, buttonId))
        return;
    QPointer<TCubeForm> self(this);
    if (cls != QLatin1String("Inner") && cls != QLatin1String("Component"))
        RunExternalMethod(cls, method, buttonId);
    else
        RunInternalMethod(cls, method, buttonId, Sender);
    if (self && DataSource->DataTechnology() == dtClient) {
        try {
            DataSource->BuildCaptions();
        } catch (...) {
        }
    }
}

void TCubeForm::RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)
{
    QStringList parameters{QStringLiteral("FileName=") + IniFilePath(), QStringLiteral("SecsionName=") + AButtonID};
    KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters);
    try {
        Component->RunRefresh(nullptr);
    } catch (...) {
    }
}

void TCubeForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                                  QObject* Sender)
{
    if (AClassName == QLatin1String("Component")) {
        try {
            KvRunNotifyEvent(Component, AMethodName, Sender);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при запуске метода."), e);
        }
        return;
    }
    if (AClassName != QLatin1String("Inner"))
        return;
    if (KvDrillDownKinds().contains(AMethodName)) {
        TDataSet* ds = DataSet();
        if (!ds || !ds->Active() || ds->IsEmpty()) {
            ShowError(QStringLiteral("Данные отсутствуют."), QString());
            return;
        }
        const QString parameters =
            KvMetaLink1->DrillDownText(IniFilePath(), AButtonID, SourceParametersText(), QString(), QString());
        if (OnRunProcByName)
            OnRunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
        else if (TMainForm* main = MainForm())
            main->RunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
        return;
    }
    if (AMethodName == QLatin1String("ReloadWindow"))
        ReloadWindow(Sender);
    else if (AMethodName == QLatin1String("RunManyButtons"))
        RunManyButtons(ButtonsParams, AButtonID, rmInternal);
    else if (AMethodName == QLatin1String("RunStoredProc")) {
        try {
            KvStoredProc1->LoadFromFile(IniFilePath(), AButtonID);
            KvStoredProc1->RunStoredProc();
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        }
    }
}

bool TCubeForm::RunRequestedProcedure(TKvContainer*, const QString& AComponentName, const QString& AMethodName,
                                      int AButtonID)
{
    return KvRunWindowRequest(this, Component, DataSource, KvExtraLink, ButtonsTimer, IniFilePath(), AComponentName,
                              AMethodName, AButtonID);
}

void TCubeForm::LoadCurrentCube()
{
    const QString user = UserCopyFile();
    if (!user.isEmpty() && QFile::exists(user))
        Component->LoadFromFile(user, kComponent);
}

void TCubeForm::SaveCurrentCube()
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    QDir().mkpath(QFileInfo(user).absolutePath());
    Component->SaveToFile(user, kComponent);
}

void TCubeForm::LoadDefaultLocal(QObject*)
{
    const QString file = DefaultCopyFile();
    if (!file.isEmpty() && QFile::exists(file))
        Component->LoadFromFile(file, kComponent);
}

void TCubeForm::SaveDefaultLocal(QObject*)
{
    TDataSet* ds = DataSet();
    const QString file = DefaultCopyFile();
    // The default copy is shared by every user of the configuration: administrators only.
    if (!ds || !ds->Active() || file.isEmpty() || !AdminRight())
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    Component->SaveToFile(file, kComponent);
}

bool TCubeForm::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                           bool& ANullIfEmpty) const
{
    return KvLinkNamedParam(KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

QString TCubeForm::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    TMainForm* main = MainForm();
    return main ? main->EnvironmentVariable(AVarName) : QString();
}

QString TCubeForm::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return KvExtraLink ? KvExtraLink->ReplaceTextInSql(AText) : AText;
}

void TCubeForm::ReloadWindow(QObject* Sender)
{
    if (KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TCubeForm::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FDoReload};
    SaveCurrentCube();
    FormActivate();
}

void TCubeForm::ReloadWindowSafe()
{
    try {
        KvExtraLink->ReadOutside();
        ReloadWindowSafe(nullptr);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
}

void TCubeForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    KvShowButtonsEditor(KvButtonsConfig1, Splitter1, MainForm(), FInitedWindow && AdminRight());
    if (DataSource->DataTechnology() == dtClient)
        return;
    if (!FDoReload && (!FInitedWindow || FDataParameters.isEmpty() || FDataParameters == FOldDataParameters))
        return;
    if (!FDataParameters.trimmed().isEmpty())
        KvExtraLink->OutParameters().SetParametersText(FDataParameters);
    KvExtraLink->ActivateParameters();
    const TDataType type = DataSource->DataType();
    if (LaunchType() != ltDesign && (type == dtQueryTable || type == dtQuery))
        DataSource->Prepare(SourceParametersText());
    // Every reload passes the layout through the user's copy.
    SaveCurrentCube();
    Component->Build();
    LoadCurrentCube();
    Component->Tune();
    FOldDataParameters = FDataParameters;
}

void TCubeForm::FormClose(TCloseAction& Action)
{
    if (!KvAskSaveButtons(KvButtonsConfig1, Caption())) {
        Action = caNone;
        return;
    }
    Action = caFree;
    TKvDataWindow::FormClose(Action);
}

bool KvRegisterCubeWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("CubeWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* { return new TCubeForm(owner, d); };
    kind.Result = [](TKvDataWindow* w) -> QObject* {
        auto* cube = qobject_cast<TCubeForm*>(w);
        return cube ? cube->DataSource : nullptr;
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvCubeWindowRegistered [[maybe_unused]] = KvRegisterCubeWindow();
