#include "Platform/ChartForm.h"
#include "framework/core/Logging.h"

#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvSession.h"
#include "cube/KvDBChart.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaLink.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Published.h"
#include "framework/db/DataSet.h"

#include <QSplitter>
#include "script/meta/KvMetaScript.h"

#include <QFile>
#include <QPointer>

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
            qCWarning(lcKvRuntime, "Chart filter not removed: %s", e.what());
        }
    }
    TChartFilterGuard(const TChartFilterGuard&) = delete;
    TChartFilterGuard& operator=(const TChartFilterGuard&) = delete;

private:
    TKvDBChart* FChart;
    void (TKvDBChart::*FUnset)();
};

} // namespace

TChartForm::TChartForm(QObject* AOwner, const TKvWndowDescription& ADescription)
    : TKvContainerWindow(AOwner, ADescription, true)
{
    setObjectName(QStringLiteral("ChartForm"));
    resize(800, 600);
    Component = new TKvDBChart(this);
    Component->setObjectName(QStringLiteral("Component"));
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(true);
    Component->SetMetaSource(DataSource);
    PlaceComponent(Component, true);
}

TChartForm::~TChartForm()
{
    // The chart goes before the data source it reads.
    delete Component;
    Component = nullptr;
}

TKvContainer* TChartForm::Container() const { return Component; }

void TChartForm::RefreshAfterProcedure()
{
    RefreshAfterLibraryProcedure([this] { Component->RunRefresh(nullptr); });
}

void TChartForm::LoadParameters()
{
    StartLoading();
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
    if (!TalkWindowLink(KvExtraLink, DataSource))
        return;
    try {
        if (LaunchType() != ltDesign) {
            PrepareSource(KvExtraLink);
        }
    } catch (const std::exception& e) {
        TellDataFailure(e);
    }
    {
        TKvIniFile ini(IniFilePath());
        ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
    }
    // The user's view first, then the window file's settings: its chart type and marks win.
    try {
        // A user without a copy of his own gets the view's defaults (3D, axes, vertical labels,
        // no legend).
        Component->LoadUserTuneFromFile(user, kComponent);
        Component->LoadFromFile(IniFilePath(), kComponent);
        FLoadedComponent = SettingsText([this](TKvIniFile& ini) { Component->SaveToIni(&ini, kComponent); });
        Component->DBChart()->SetTitle(KvExtraLink->GetCaptionString());
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Chart window %d: chart settings not read: %s", Tag(), e.what());
    }
}

void TChartForm::SaveParameters()
{
    if (!SaveWindowFile())
        return;
    SaveInputValues();
    // The chart's settings go into the window file only when they changed.
    if (!IniFilePath().isEmpty() && QFile::exists(IniFilePath()) &&
        SettingsText([this](TKvIniFile& ini) { Component->SaveToIni(&ini, kComponent); }) != FLoadedComponent)
        Component->SaveToFile(IniFilePath(), kComponent);
    const QString user = UserCopyFile();
    if (!user.isEmpty())
        Component->SaveUserTuneToFile(user, kComponent);
}

void TChartForm::BuildButtons()
{
    QPointer<TKvDBChart> chart(Component);
    // The type and mark lists change the chart directly, without the press of an ordinary button.
    BuildContainerButtons([chart](const QString& AProcName, QString& AItems, TNotifyEvent& AProcedure) {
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
    });
}

QString TChartForm::DrillDownParameters(const QString& AButtonID)
{
    TDataSet* ds = DataSet();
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
    return KvMetaLink1->GetParametersText();
}

void TChartForm::RunLoadedStoredProc()
{
    TChartFilterGuard point(Component, &TKvDBChart::FilterForPoint, &TKvDBChart::UnFilterForPoint);
    KvStoredProc1->RunStoredProc();
}

void TChartForm::DataSourceBeforeExecuteScript(QObject*)
{
    IKvDataWindowHost* host = DataHost();
    if (TKvMetaScript* scripts = host ? host->Session()->MetaScript() : nullptr) {
        scripts->SetExtraLink(KvExtraLink);
        scripts->SetMetaSource(DataSource);
    }
}

void TChartForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    ShowAdminTools();
    // The configured scripts work on this window's data and link while it is active.
    DataSourceBeforeExecuteScript(this);
    DataSource->OnBeforeExecuteScript = [self = QPointer<TChartForm>(this)](QObject* Sender) {
        if (self)
            self->DataSourceBeforeExecuteScript(Sender);
    };
    if (!TakeNewParameters())
        return;
    PrepareQueryAgain();
    Component->BuildGraph();
    FOldDataParameters = FDataParameters;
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
