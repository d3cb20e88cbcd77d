#include "Platform/KvContainerWindow.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoApplication.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvGridWindowParts.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/MainForm.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaLink.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Published.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

TKvContainerWindow::TKvContainerWindow(QObject* AOwner, const TKvWndowDescription& ADescription, bool ANamedParams)
    : TKvDataWindow(AOwner, ADescription)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<TKvContainerWindow> self(this);

    DataSource = new TKvWindowMetaSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));

    ButtonsParams = KvCreateButtonTable(this, QStringLiteral("ButtonsParams"), true);
    KvNumberNewButtons(ButtonsParams, FCurrentRecord, FEnableAutoIncr);

    KvDataInputDlg1 = new TKvDataInputDlg(this);
    KvExtraLink = new TKvExtraLink(this);
    KvExtraLink->SetMetaSource(DataSource);
    KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
    KvExtraLink->OnVariableEvent = [self](const QString& AName) {
        return self ? self->KvExtraLinkVariableEvent(AName) : QString();
    };
    KvBindWindowSource(this, DataSource, KvExtraLink, ANamedParams);
    KvMetaLink1 = new TKvMetaLink(this);
    KvMetaLink1->SetMetaSource(DataSource);
    KvStoredProc1 = new TKvStoredProc(this);
    KvStoredProc1->SetDataSource(DataSource);
    if (gUlvoApp)
        UserLocalDir = gUlvoApp->AppLocalDir();
}

TKvContainerWindow::~TKvContainerWindow() = default;

void TKvContainerWindow::PlaceComponent(TKvContainer* AComponent, bool ATimerPresses)
{
    QPointer<TKvContainerWindow> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    Splitter1 = KvPlaceButtonsEditor(
        qobject_cast<QBoxLayout*>(layout()), AComponent, KvButtonsConfig1, {400, 200},
        QStringLiteral("Настройка кнопок компонента"), click,
        [self](TKvContainer* c, const QString& comp, const QString& method, int code) {
            return self && self->RunRequestedProcedure(c, comp, method, code);
        });
    ButtonsTimer = KvCreateButtonsTimer(this, QStringLiteral("ButtonsTimer"), AComponent, 5000,
                                        ATimerPresses ? click : TNotifyEvent());
}

TMainForm* TKvContainerWindow::MainForm() const { return KvOwnerMainForm(this); }

void TKvContainerWindow::SaveParametersOnClose()
{
    try {
        SaveParameters();
    } catch (const std::exception& e) {
        qWarning("%s %d: saving its settings failed: %s", KindName(), Tag(), e.what());
    }
}

TKvMetaSource* TKvContainerWindow::MetaSource() const { return DataSource; }

TDataSet* TKvContainerWindow::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

bool TKvContainerWindow::AdminRight() const
{
    if (AdminRightOverride)
        return *AdminRightOverride;
    return KvUserMayAdminister();
}

QString TKvContainerWindow::UserCopyFile() const { return KvUserCopyFile(UserLocalDir, IniFilePath()); }

QString TKvContainerWindow::SourceParametersText() const
{
    return KvExtraLink ? KvExtraLink->GetAllParametersText() : FDataParameters;
}

void TKvContainerWindow::InitWindow()
{
    TKvDataWindow::InitWindow();
    if (AdminRight())
        KvBindButtonsEditor(KvButtonsConfig1, this, MainForm(), gUlvoApp ? gUlvoApp->RemotePath() : QString());
    if (BitmapBin())
        Container()->SetBitmapsBin(BitmapBin());
    try {
        FilterButtons(ButtonsParams);
    } catch (...) {
    }
    KvBindSourceReconnect(this, DataSource);
    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qWarning("%s %d: loading its settings failed: %s", KindName(), Tag(), e.what());
    }
    if (Cancel()) {
        Close();
        return;
    }
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qWarning("%s %d: building its buttons failed: %s", KindName(), Tag(), e.what());
    }
    if (AdminRight())
        KvActivateButtonsEditor(KvButtonsConfig1, MainForm());
    FInitedWindow = true;
    if (FAction)
        OnComponentButtonClick(FAction);
    AfterInitWindow();
    AddEventOpenWindow();
}

void TKvContainerWindow::StartLoading()
{
    if (TMainForm* main = MainForm()) {
        QPointer<TMainForm> form(main);
        KvDataInputDlg1->OnCallWindow = [form](const TAskWindowRec& AWindow) {
            return form ? form->CallModal(AWindow) : AWindow;
        };
    }
    Container()->setToolTip(Caption());
    FOldDataParameters = FDataParameters;
    FEnableAutoIncr = false;
    FCurrentRecord = KvLoadButtonTable(ButtonsParams, IniFilePath());
    FEnableAutoIncr = true;
}

bool TKvContainerWindow::SaveWindowFile()
{
    if (FSaved)
        return false;
    FSaved = true;
    if (KvMayWriteWindowFile(this)) {
        // A table limited by the user's roles holds only part of the buttons: it never replaces
        // the whole set in the file.
        const bool partial = ButtonsParams->Filtered();
        if (!partial)
            RefreshMenuDataSet();
        KvSaveWindowFile(IniFilePath(), ButtonsParams, !partial, DataSource, ButtonsTimer);
    }
    return true;
}

void TKvContainerWindow::SaveInputValues()
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    QDir().mkpath(QFileInfo(user).absolutePath());
    KvDataInputDlg1->SaveValuesToFile(user, QStringLiteral("DATA_INPUTDIALOG"));
}

void TKvContainerWindow::BuildContainerButtons(const TKvDropDownRow& ADropDown)
{
    QPointer<TKvContainerWindow> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    FAction = KvBuildContainerButtons(Container(), ButtonsParams, this, click, ADropDown, Tag());
    if (LaunchType() != ltDesign)
        Container()->Prepare();
    KvOfferStandardButtons(MainForm(), ButtonsParams, KvButtonsConfig1);
}

void TKvContainerWindow::RefreshMenuDataSet()
{
    TKvAutoIncrPause pause(FEnableAutoIncr);
    FCurrentRecord = KvRefreshContainerTable(Container(), ButtonsParams);
}

void TKvContainerWindow::OnComponentButtonClick(QObject* Sender)
{
    QString cls, method, buttonId;
    if (!KvTakeButtonPress(this, Container(), Sender, cls, method, buttonId))
        return;
    QPointer<TKvContainerWindow> self(this);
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

void TKvContainerWindow::RunExternalMethod(const QString& AClassName, const QString& AMethodName,
                                           const QString& AButtonID)
{
    QStringList parameters{QStringLiteral("FileName=") + IniFilePath(), QStringLiteral("SecsionName=") + AButtonID};
    bool called = false;
    KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters, &called);
    if (called)
        RefreshAfterProcedure();
}

QString TKvContainerWindow::DrillDownParameters(const QString& AButtonID)
{
    return KvMetaLink1->DrillDownText(IniFilePath(), AButtonID, SourceParametersText(), QString(), QString());
}

void TKvContainerWindow::RunLoadedStoredProc()
{
    KvStoredProc1->RunStoredProc();
}

void TKvContainerWindow::RunInternalMethod(const QString& AClassName, const QString& AMethodName,
                                           const QString& AButtonID, QObject* Sender)
{
    if (AClassName == QLatin1String("Component")) {
        KvRunButtonMethod(Container(), AMethodName, Sender);
        return;
    }
    if (AClassName != QLatin1String("Inner"))
        return;
    if (KvDrillDownKinds().contains(AMethodName)) {
        KvRunDrillDown(this, DataSet(), OnRunProcByName, AMethodName, AButtonID,
                       [this, &AButtonID] { return DrillDownParameters(AButtonID); });
        return;
    }
    if (AMethodName == QLatin1String("ReloadWindow"))
        ReloadWindow(Sender);
    else if (AMethodName == QLatin1String("RunManyButtons"))
        RunManyButtons(ButtonsParams, AButtonID, rmInternal);
    else if (AMethodName == QLatin1String("RunStoredProc")) {
        try {
            KvStoredProc1->LoadFromFile(IniFilePath(), AButtonID);
            RunLoadedStoredProc();
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        }
    }
}

bool TKvContainerWindow::RunRequestedProcedure(TKvContainer*, const QString& AComponentName,
                                               const QString& AMethodName, int AButtonID)
{
    return KvRunWindowRequest(this, Container(), DataSource, KvExtraLink, ButtonsTimer, IniFilePath(),
                              AComponentName, AMethodName, AButtonID);
}

bool TKvContainerWindow::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                                    bool& ANullIfEmpty) const
{
    return KvLinkNamedParam(KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

QString TKvContainerWindow::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    TMainForm* main = MainForm();
    return main ? main->EnvironmentVariable(AVarName) : QString();
}

QString TKvContainerWindow::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return KvExtraLink ? KvExtraLink->ReplaceTextInSql(AText) : AText;
}

void TKvContainerWindow::ReloadWindow(QObject* Sender)
{
    if (KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TKvContainerWindow::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FDoReload};
    BeforeReload();
    FormActivate();
}

void TKvContainerWindow::ReloadWindowSafe()
{
    try {
        KvExtraLink->ReadOutside();
        ReloadWindowSafe(nullptr);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
}

bool TKvContainerWindow::TakeNewParameters()
{
    if (DataSource->DataTechnology() == dtClient)
        return false;
    if (!FDoReload && (!FInitedWindow || FDataParameters.isEmpty() || FDataParameters == FOldDataParameters))
        return false;
    if (!FDataParameters.trimmed().isEmpty())
        KvExtraLink->OutParameters().SetParametersText(FDataParameters);
    KvExtraLink->ActivateParameters();
    return true;
}

void TKvContainerWindow::PrepareQueryAgain()
{
    const TDataType type = DataSource->DataType();
    if (LaunchType() != ltDesign && (type == dtQueryTable || type == dtQuery))
        DataSource->Prepare(SourceParametersText());
}

void TKvContainerWindow::FormClose(TCloseAction& Action)
{
    if (!KvAskSaveButtons(KvButtonsConfig1, Caption())) {
        Action = caNone;
        return;
    }
    Action = caFree;
    TKvDataWindow::FormClose(Action);
}
