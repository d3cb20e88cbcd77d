#include "Platform/ChartForm.h"

#include "Common/KvBitmapsBin.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvContainerWindowParts.h"
#include "Platform/KvGridWindowParts.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/MainForm.h"
#include "Common/UlvoApplication.h"
#include "cube/KvDBChart.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaLink.h"
#include "data/KvStoredProc.h"
#include "foundation/ErrorWindow.h"
#include "foundation/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/KvUtilsUi.h"
#include "framework/core/Published.h"
#include "script/meta/KvMetaScript.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

KV_PUBLISH(TChartForm, ReloadWindow);
static const bool kvPublished_TChartForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TChartForm>(
    QStringLiteral("ReloadWindowSafe"), static_cast<void (TChartForm::*)(QObject*)>(&TChartForm::ReloadWindowSafe));

namespace {

const QString kComponent = QStringLiteral("COMPONENT");

// Sets one of the chart's filters and removes it again however the work in between ends.
class TChartFilterGuard {
public:
    TChartFilterGuard(TKvDBChart* AChart, void (TKvDBChart::*ASet)(), void (TKvDBChart::*AUnset)())
        : FChart(AChart), FUnset(AUnset)
    {
        (FChart->*ASet)();
    }
    ~TChartFilterGuard()
    {
        try {
            (FChart->*FUnset)();
        } catch (const std::exception& e) {
            qWarning("Chart filter not removed: %s", e.what());
        }
    }
    TChartFilterGuard(const TChartFilterGuard&) = delete;
    TChartFilterGuard& operator=(const TChartFilterGuard&) = delete;

private:
    TKvDBChart* FChart;
    void (TKvDBChart::*FUnset)();
};

} // namespace

TChartForm::TChartForm(QObject* AOwner, const TKvWndowDescription& ADescription) : TKvDataWindow(AOwner, ADescription)
{
    setObjectName(QStringLiteral("ChartForm"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<TChartForm> self(this);

    DataSource = new TKvWindowMetaSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));

    Component = new TKvDBChart(this);
    Component->setObjectName(QStringLiteral("Component"));
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(true);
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

    ButtonsParams = KvCreateButtonTable(this, QStringLiteral("ButtonsParams"), true);
    ButtonsParams->BeforeInsert = [this](TDataSet*) { ++FCurrentRecord; };
    ButtonsParams->BeforeCancel = [this](TDataSet*) { --FCurrentRecord; };
    ButtonsParams->BeforePost = [this](TDataSet* ds) {
        if (FEnableAutoIncr && ds->State() == dsInsert)
            ds->FieldByName(QStringLiteral("Code"))->SetAsInteger(FCurrentRecord);
    };

    KvMetaLink1 = new TKvMetaLink(this);
    KvMetaLink1->SetMetaSource(DataSource);
    KvStoredProc1 = new TKvStoredProc(this);
    KvStoredProc1->SetDataSource(DataSource);

    ButtonsTimer = new TKvButtonsTimer(this);
    ButtonsTimer->setObjectName(QStringLiteral("ButtonsTimer"));
    ButtonsTimer->SetKvComponent(Component);
    ButtonsTimer->SetInterval(5000);
    ButtonsTimer->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };

    KvDataInputDlg1 = new TKvDataInputDlg(this);
    KvExtraLink = new TKvExtraLink(this);
    KvExtraLink->SetMetaSource(DataSource);
    KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
    KvExtraLink->OnVariableEvent = [self](const QString& AName) {
        return self ? self->KvExtraLinkVariableEvent(AName) : QString();
    };
    KvBindWindowSource(this, DataSource, KvExtraLink);
    if (gUlvoApp)
        UserLocalDir = gUlvoApp->AppLocalDir();
}

TChartForm::~TChartForm()
{
    try {
        SaveParameters();
    } catch (const std::exception& e) {
        qWarning("Chart window %d: saving its settings failed: %s", Tag(), e.what());
    }
    // The chart goes before the data source it reads.
    delete Component;
    Component = nullptr;
}

TMainForm* TChartForm::MainForm() const { return KvOwnerMainForm(this); }

TKvMetaSource* TChartForm::MetaSource() const { return DataSource; }

TDataSet* TChartForm::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

bool TChartForm::AdminRight() const { return KvUserMayAdminister(); }

QString TChartForm::UserCopyFile() const { return KvUserCopyFile(UserLocalDir, IniFilePath()); }

QString TChartForm::SourceParametersText() const { return KvExtraLink->GetAllParametersText(); }

void TChartForm::InitWindow()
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
        qWarning("Chart window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel()) {
        Close();
        return;
    }
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qWarning("Chart window %d: building its buttons failed: %s", Tag(), e.what());
    }
    if (AdminRight())
        KvActivateButtonsEditor(KvButtonsConfig1, MainForm());
    FInitedWindow = true;
    if (FAction)
        OnComponentButtonClick(FAction);
    AddEventOpenWindow();
}

void TChartForm::LoadParameters()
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
    }
    const QString user = UserCopyFile();
    if (!user.isEmpty() && QFile::exists(user))
        KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    try {
        TKvIniFile ini(IniFilePath());
        KvExtraLink->LoadFromIni(&ini, QStringLiteral("EXTRA_LINK"));
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
    }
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
    {
        TKvIniFile ini(IniFilePath());
        ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
    }
    // The user's view first, then the window file's settings: its chart type and marks win.
    try {
        if (!user.isEmpty() && QFile::exists(user))
            Component->LoadUserTuneFromFile(user, kComponent);
        Component->LoadFromFile(IniFilePath(), kComponent);
        Component->DBChart()->SetTitle(KvExtraLink->GetCaptionString());
    } catch (const std::exception& e) {
        qWarning("Chart window %d: chart settings not read: %s", Tag(), e.what());
    }
}

void TChartForm::SaveParameters()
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
    if (!IniFilePath().isEmpty() && QFile::exists(IniFilePath()))
        Component->SaveToFile(IniFilePath(), kComponent);
    if (!user.isEmpty())
        Component->SaveUserTuneToFile(user, kComponent);
}

void TChartForm::BuildButtons()
{
    QPointer<TChartForm> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    QPointer<TKvDBChart> chart(Component);
    // The type and mark lists change the chart directly, without the press of an ordinary button.
    FAction = KvBuildContainerButtons(
        Component, ButtonsParams, this, click,
        [chart](const QString& AProcName, QString& AItems, TNotifyEvent& AProcedure) {
            void (TKvDBChart::*method)(QObject*) = nullptr;
            if (AProcName == QLatin1String("Component.RunGraphType")) {
                AItems = QStringLiteral("Полоса;Область;Пирог;Блок;Горизонтальный блок;Точка;Линия;Отрезки");
                method = &TKvDBChart::RunGraphType;
            } else if (AProcName == QLatin1String("Component.RunMarkType")) {
                AItems = QStringLiteral("Без меток;-;Подпись;Значение;Процент;");
                method = &TKvDBChart::RunMarkType;
            } else
                return false;
            AProcedure = [chart, method](QObject* s) {
                if (chart)
                    (chart.data()->*method)(s);
            };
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

void TChartForm::RefreshMenuDataSet()
{
    FEnableAutoIncr = false;
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = true; }
    } restore{FEnableAutoIncr};
    FCurrentRecord = KvRefreshContainerTable(Component, ButtonsParams);
}

void TChartForm::OnComponentButtonClick(QObject* Sender)
{
    QString cls, method, buttonId;
    if (!KvTakeButtonPress(this, Component, Sender, cls, method, buttonId))
        return;
    QPointer<TChartForm> self(this);
    if (cls == QLatin1String("Inner") || cls == QLatin1String("Component"))
        RunInternalMethod(cls, method, buttonId, Sender);
    else
        RunExternalMethod(cls, method, buttonId);
    if (self && DataSource->DataTechnology() == dtClient) {
        try {
            DataSource->BuildCaptions();
        } catch (...) {
        }
    }
}

void TChartForm::RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)
{
    QStringList parameters{QStringLiteral("FileName=") + IniFilePath(), QStringLiteral("SecsionName=") + AButtonID};
    KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters);
}

void TChartForm::RunDrillDown(const QString& AMethodName, const QString& AButtonID)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        ShowError(QStringLiteral("Данные отсутствуют."), QString());
        return;
    }
    {
        // The current record, or the record of the picked point while the data set shows it.
        TChartFilterGuard point(Component, &TKvDBChart::FilterForPoint, &TKvDBChart::UnFilterForPoint);
        KvMetaLink1->SetParametersText(QString());
        KvMetaLink1->LoadFromFile(IniFilePath(), AButtonID);
        KvMetaLink1->PrepareParameters();
        KvMetaLink1->AddSpecialParameters();
        KvMetaLink1->AddOverlayParameters(SourceParametersText());
    }
    if (KvMetaLink1->HasParametersWithSwitch(QStringLiteral("RANGE_BEGIN")) ||
        KvMetaLink1->HasParametersWithSwitch(QStringLiteral("RANGE_END"))) {
        TChartFilterGuard range(Component, &TKvDBChart::FilterForRange, &TKvDBChart::UnFilterForRange);
        ds->First();
        KvMetaLink1->PrepareParameters(QStringLiteral("RANGE_BEGIN"));
        ds->Last();
        KvMetaLink1->PrepareParameters(QStringLiteral("RANGE_END"));
    }
    const QString parameters = KvMetaLink1->GetParametersText();
    if (OnRunProcByName)
        OnRunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
    else if (TMainForm* main = MainForm())
        main->RunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
}

void TChartForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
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
    if (KvDrillDownKinds().contains(AMethodName))
        RunDrillDown(AMethodName, AButtonID);
    else if (AMethodName == QLatin1String("RunStoredProc")) {
        try {
            KvStoredProc1->LoadFromFile(IniFilePath(), AButtonID);
            TChartFilterGuard point(Component, &TKvDBChart::FilterForPoint, &TKvDBChart::UnFilterForPoint);
            KvStoredProc1->RunStoredProc();
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        }
    } else if (AMethodName == QLatin1String("ReloadWindow"))
        ReloadWindow(Sender);
    else if (AMethodName == QLatin1String("RunManyButtons"))
        RunManyButtons(ButtonsParams, AButtonID, rmInternal);
}

bool TChartForm::RunRequestedProcedure(TKvContainer*, const QString& AComponentName, const QString& AMethodName,
                                       int AButtonID)
{
    return KvRunWindowRequest(this, Component, DataSource, KvExtraLink, ButtonsTimer, IniFilePath(), AComponentName,
                              AMethodName, AButtonID);
}

bool TChartForm::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                            bool& ANullIfEmpty) const
{
    return KvLinkNamedParam(KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

QString TChartForm::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    TMainForm* main = MainForm();
    return main ? main->EnvironmentVariable(AVarName) : QString();
}

void TChartForm::DataSourceBeforeExecuteScript(QObject*)
{
    TMainForm* main = MainForm();
    if (TKvMetaScript* scripts = main ? main->MetaScript() : nullptr) {
        scripts->SetExtraLink(KvExtraLink);
        scripts->SetMetaSource(DataSource);
    }
}

void TChartForm::ReloadWindow(QObject* Sender)
{
    if (KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TChartForm::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FDoReload};
    FormActivate();
}

void TChartForm::ReloadWindowSafe()
{
    try {
        KvExtraLink->ReadOutside();
        ReloadWindowSafe(nullptr);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
}

void TChartForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    KvShowButtonsEditor(KvButtonsConfig1, Splitter1, MainForm(), FInitedWindow && AdminRight());
    // The configured scripts work on this window's data and link while it is active.
    DataSourceBeforeExecuteScript(this);
    DataSource->OnBeforeExecuteScript = [self = QPointer<TChartForm>(this)](QObject* Sender) {
        if (self)
            self->DataSourceBeforeExecuteScript(Sender);
    };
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
    Component->BuildGraph();
    FOldDataParameters = FDataParameters;
}

void TChartForm::FormClose(TCloseAction& Action)
{
    if (!KvAskSaveButtons(KvButtonsConfig1, Caption())) {
        Action = caNone;
        return;
    }
    Action = caFree;
    TKvDataWindow::FormClose(Action);
}

bool KvRegisterChartWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("ChartWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* {
        return new TChartForm(owner, d);
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvChartWindowRegistered [[maybe_unused]] = KvRegisterChartWindow();
