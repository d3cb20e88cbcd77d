#include "Platform/CubeForm.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/core/Logging.h"

#include "Common/UlvoApplication.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "cube/KvDBCube.h"
#include "data/KvExtraLink.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Published.h"
#include "framework/db/DataSet.h"

#include <QSplitter>

#include <QDir>
#include <QFile>
#include <QFileInfo>

KV_PUBLISH(TCubeForm, LoadDefaultLocal);
KV_PUBLISH(TCubeForm, SaveDefaultLocal);
KV_PUBLISH(TCubeForm, ReloadWindow);
static const bool kvPublished_TCubeForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TCubeForm>(
    QStringLiteral("ReloadWindowSafe"), static_cast<void (TCubeForm::*)(QObject*)>(&TCubeForm::ReloadWindowSafe));

namespace {

const QString kComponent = QStringLiteral("COMPONENT");

} // namespace

TCubeForm::TCubeForm(QObject* AOwner, const TKvWndowDescription& ADescription)
    : TKvContainerWindow(AOwner, ADescription, true)
{
    setObjectName(QStringLiteral("CubeForm"));
    resize(800, 600);
    Component = new TKvDBCube(this);
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(false);
    Component->SetMetaSource(DataSource);
    PlaceComponent(Component, true);
    if (gUlvoApp)
        DefaultLocalDir = gUlvoApp->DefaultLocalDir();
}

TCubeForm::~TCubeForm()
{
    // The cube goes before the data source it reads.
    delete Component;
    Component = nullptr;
}

TKvContainer* TCubeForm::Container() const { return Component; }

QString TCubeForm::DefaultCopyFile() const { return DefaultCopyFileOf(DefaultLocalDir, IniFilePath()); }

void TCubeForm::AfterInitWindow() { Component->SetExportFileName(Caption()); }

void TCubeForm::LoadParameters()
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
    // A copy with the input dialog's values alone holds no layout of the user's.
    FHasUserCopy = CopyHoldsSection(user, kComponent);
    if (!TalkWindowLink(KvExtraLink, DataSource))
        return;
    try {
        if (LaunchType() != ltDesign) {
            PrepareSource(KvExtraLink);
        }
    } catch (const std::exception& e) {
        TellDataFailure(e);
    }
    if (LaunchType() != ltDesign) {
        // A cube that cannot be built over its data (a dimension the source lacks) is told about
        // once; the window opens with its buttons.
        try {
            Component->Build();
            if (AdminRight() || !FHasUserCopy)
                LoadDefaultLocal(nullptr);
            else
                LoadCurrentCube();
        } catch (const std::exception& e) {
            TellDataFailure(e);
        }
        // The component prepares (and builds) once its buttons are there (BuildButtons).
    }
    TKvIniFile ini(IniFilePath());
    ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
}

void TCubeForm::SaveParameters()
{
    if (!SaveWindowFile())
        return;
    SaveInputValues();
    // A cube that was never built (cancelled, or opened for design) loaded no layout: writing it
    // would replace the saved layouts with an empty one.
    if (Cancel() || !Component->Active())
        return;
    if (AdminRight())
        SaveDefaultLocal(nullptr);
    else
        SaveCurrentCube();
}

void TCubeForm::BuildButtons()
{
    // The saved-layout button lists the saved layouts and a save entry, the first entry ticked.
    BuildContainerButtons([this](const QString& AProcName, QString& AItems, TNotifyEvent&) {
        if (AProcName != QLatin1String("Component.RunPrefer"))
            return false;
        AItems = Component->KnowPreferItems() + QStringLiteral(";-;Сохранить...");
        return true;
    });
}

void TCubeForm::RefreshAfterProcedure()
{
    RefreshAfterLibraryProcedure([this] { Component->RunRefresh(nullptr); });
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
    KvMakeUserFolder(QFileInfo(user).absolutePath());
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

void TCubeForm::BeforeReload() { SaveCurrentCube(); }

void TCubeForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    ShowAdminTools();
    if (!TakeNewParameters())
        return;
    PrepareQueryAgain();
    // Every reload passes the layout through the user's copy.
    SaveCurrentCube();
    Component->Build();
    LoadCurrentCube();
    Component->Tune();
    FOldDataParameters = FDataParameters;
}

bool KvRegisterCubeWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("CubeWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* { return new TCubeForm(owner, d); };
    // The caption names the link's values, and the cube's exports carry it as their title. The
    // opener hands no data source back: a cube is no window to pick a record from.
    kind.AfterInit = [](IKvDataWindowHost*, TKvDataWindow* w) {
        auto* cube = qobject_cast<TCubeForm*>(w);
        if (!cube)
            return;
        cube->SetCaption(cube->InitialCaption() + (cube->KvExtraLink ? cube->KvExtraLink->GetCaptionString() : QString()));
        cube->Component->SetTitle(cube->Caption());
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvCubeWindowRegistered [[maybe_unused]] = KvRegisterCubeWindow();
