#include "Platform/PlanForm.h"
#include "framework/core/Logging.h"

#include "Common/UlvoApplication.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvDBPlanGrid.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/KvDataWindowHost.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaSourceEditing.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/core/Published.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSplitter>
#include <QTemporaryDir>

KV_PUBLISH(TPlanForm, ReloadWindow);
static const bool kvPublished_TPlanForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TPlanForm>(
    QStringLiteral("ReloadWindowSafe"), static_cast<void (TPlanForm::*)(QObject*)>(&TPlanForm::ReloadWindowSafe));

namespace {

const QString kComponent = QStringLiteral("COMPONENT");

// The folder of the window file in the form the configuration keeps its paths: under the
// configuration folder it starts with "%REMOTE_PATH%", which every workstation resolves, so that
// the report folder the plan stores in the shared file names no one machine's copy.
QString StoredFolder(const QString& AFile)
{
    const QString folder = ExtractFilePath(AFile);
    const QString remote = gUlvoApp ? gUlvoApp->RemotePath() : QString();
    if (remote.isEmpty() || remote == QLatin1String("/") || !folder.startsWith(remote))
        return folder;
    QString rest = folder.mid(remote.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("%REMOTE_PATH%") + rest;
}

} // namespace

// The plan's source takes no named parameters from the link.
TPlanForm::TPlanForm(QObject* AOwner, const TKvWndowDescription& ADescription)
    : TKvContainerWindow(AOwner, ADescription, false)
{
    setObjectName(QStringLiteral("PlanForm"));
    resize(696, 466);
    QPointer<TPlanForm> self(this);
    Component = new TKvDBPlanGrid(this);
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(false);
    Component->SetDataSource(DataSource);
    // The period the window's form stores, until the link's PLAN_BEGIN and PLAN_END replace it.
    Component->DateFrom = 38607;
    Component->DateTo = 38637;
    Component->OnStartProgress = [self](QObject* s) {
        if (self)
            self->ComponentStartProgress(s);
    };
    Component->OnEndProgress = [self](QObject* s) {
        if (self)
            self->ComponentEndProgress(s);
    };
    Component->OnProcess = [self](QObject* s, int ACurrent, int AMax, const QString& AMessage) {
        if (self)
            self->ComponentProcess(s, ACurrent, AMax, AMessage);
    };
    // The plan window's timer presses nothing.
    PlaceComponent(Component, false);
    Component->SetExtraLink(KvExtraLink);
}

TPlanForm::~TPlanForm()
{
    // The component goes before the data source it reads.
    delete Component;
    Component = nullptr;
}

TKvContainer* TPlanForm::Container() const { return Component; }

bool TPlanForm::ReadLink()
{
    // The link's special data set goes to the component before the link asks its questions.
    return TalkWindowLink(KvExtraLink, DataSource, [this] {
        KvExtraLink->CreateSpecialClientDataSet(this);
        Component->SetSpecialDataSet(KvExtraLink->SpecialDataSet());
    });
}

void TPlanForm::LoadParameters()
{
    StartLoading();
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
    if (!user.isEmpty() && QFile::exists(user))
        KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    if (!ReadLink())
        return;
    bool sourceReady = false;
    try {
        if (LaunchType() != ltDesign)
            PrepareSource(KvExtraLink);
        sourceReady = true;
    } catch (const std::exception& e) {
        TellDataFailure(e);
        // A first load broken off part-way leaves the source prepared with the rows read: the
        // plan's new rows take their values as after a whole load.
        sourceReady = DataSource->Prepared();
    }
    if (sourceReady)
        if (TDataSet* ds = DataSet()) {
            QPointer<TPlanForm> self(this);
            ds->AfterInsert = [self](TDataSet* d) {
                if (self)
                    self->AfterInsertPlan(d);
            };
        }
    try {
        LoadPlanSettings();
        Component->SetConfigPath(StoredFolder(IniFilePath()));
        // The settings as read, the report folder the window file's place gives included.
        if (!IniFilePath().isEmpty())
            FLoadedPlan = PlanSettingsImage();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Plan window %d: loading the planning settings failed: %s", Tag(), e.what());
    }
    TKvIniFile ini(IniFilePath());
    ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
}

void TPlanForm::SaveParameters()
{
    // The plan window keeps no ".~ini" copy of its file.
    if (!SaveWindowFile(false))
        return;
    if (MayWriteWindowFile() && (!FLoadedPlan || PlanSettingsImage() != *FLoadedPlan))
        Component->BrainTree()->SaveToFile(IniFilePath(), kComponent);
    SaveInputValues();
}

void TPlanForm::BuildButtons()
{
    BuildContainerButtons({});
}

void TPlanForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                                  QObject* Sender)
{
    if (AClassName == QLatin1String("Inner") && AMethodName == QLatin1String("ReloadWindow")) {
        // The reload reads the stored plan over the typed one: asked before the link's dialog.
        if (!Component->AskSavePlan())
            return;
        try {
            ReloadWindow(Sender);
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при запуске метода."), e);
        }
        return;
    }
    TKvContainerWindow::RunInternalMethod(AClassName, AMethodName, AButtonID, Sender);
}

bool TPlanForm::AskToKeepWork()
{
    return Component->AskSavePlan() && TKvContainerWindow::AskToKeepWork();
}

QStringList TPlanForm::DropUnsavedWork()
{
    QStringList dropped;
    if (Component->PlanChanged())
        dropped << QStringLiteral("the typed plan cells");
    return dropped + TKvContainerWindow::DropUnsavedWork();
}

void TPlanForm::FormClose(TCloseAction& Action)
{
    if (!Component->AskSavePlan()) {
        Action = caNone;
        return;
    }
    TKvContainerWindow::FormClose(Action);
}

void TPlanForm::RefreshAfterProcedure()
{
    RefreshAfterLibraryProcedure([this] { Component->RunRefresh(nullptr); });
}

void TPlanForm::LoadPlanSettings()
{
    if (IniFilePath().isEmpty())
        return;
    Component->BrainTree()->LoadFromFile(IniFilePath(), kComponent);
}

QByteArray TPlanForm::PlanSettingsImage() const
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QByteArray();
    const QString image = dir.filePath(QStringLiteral("plan.ini"));
    Component->BrainTree()->SaveToFile(image, kComponent);
    QFile file(image);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TPlanForm::AfterInsertPlan(TDataSet*)
{
    DataSource->EditingPart().InsertNewValues();
}

void TPlanForm::ComponentStartProgress(QObject*)
{
    IKvDataWindowHost* host = DataHost();
    if (!host || !host->StatusBar())
        return;
    host->StatusBar()->showMessage(QStringLiteral(" Подготовка..."));
    host->StatusBar()->StartProcess();
    QCoreApplication::processEvents();
}

void TPlanForm::ComponentProcess(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)
{
    if (IKvDataWindowHost* host = DataHost())
        if (host->StatusBar())
            host->StatusBar()->ShowProgress(Sender, ACurrent, AMax, AMessage);
}

void TPlanForm::ComponentEndProgress(QObject*)
{
    IKvDataWindowHost* host = DataHost();
    if (!host || !host->StatusBar())
        return;
    host->StatusBar()->clearMessage();
    host->StatusBar()->FinishProcess();
}

void TPlanForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    ShowAdminTools();
    if (!TakeNewParameters())
        return;
    SetCaption(InitialCaption() + KvExtraLink->GetCaptionString());
    KvExtraLink->CreateSpecialClientDataSet(this);
    Component->SetSpecialDataSet(KvExtraLink->SpecialDataSet());
    try {
        LoadPlanSettings();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Plan window %d: loading the planning settings failed: %s", Tag(), e.what());
    }
    FOldDataParameters = FDataParameters;
    // The refresh keeps the period read when the component was prepared.
    Component->RunRefresh(nullptr);
}

bool KvRegisterPlanWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("PlanWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* { return new TPlanForm(owner, d); };
    // The opener hands no data source back: a plan is no window to pick a record from.
    return KvRegisterWindowKind(kind);
}

static const bool kvPlanWindowRegistered [[maybe_unused]] = KvRegisterPlanWindow();
