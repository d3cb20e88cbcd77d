#include "Platform/AdminWindow.h"
#include "Platform/KvPlatformSecurity.h"

#include "Common/CommonProcedures.h"
#include "Common/KvEnvironment.h"
#include "Common/KvSpyLog.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/KvAdminHost.h"
#include "Platform/KvEnvironmentPanel.h"
#include "Platform/KvMenuConfig.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/Paths.h"
#include "script/meta/KvMetaScript.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A file of the configuration folder, its name found without regard to case.
QString ConfigFile(const QString& AName)
{
    const QString path = (gUlvoApp ? gUlvoApp->RemotePath() : QString()) + AName;
    try {
        return KvResolvePath(path);
    } catch (const std::exception&) {
        return path;
    }
}

QString UserCaption()
{
    return gUlvoApp && gUlvoApp->Security() ? gUlvoApp->Security()->UserCaption() : QString();
}

} // namespace

TAdminForm::TAdminForm(QObject* AOwner, int AId) : TKvWindow(AOwner, AId)
{
    setObjectName(QStringLiteral("AdminForm"));
    resize(781, 486);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    KvMenuConfig1 = new TKvMenuConfig();
    KvMenuConfig1->setObjectName(QStringLiteral("KvMenuConfig1"));
    KvMenuConfig1->SetParent(this);
    layout->addWidget(KvMenuConfig1);
    KvMenuConfig1->StartFormMenu = [this](QObject* Sender) { KvMenuConfig1StartFormMenu(Sender); };
    KvMenuConfig1->EndFormMenu = [this](QObject* Sender) { KvMenuConfig1EndFormMenu(Sender); };

    KvSpyLog = new TKvSpyLog(this);
    KvSpyLog->SetCompressionQuality(50);
    KvSpyLog->SetForceWrite(true);
    KvSpyLog->SetKeepImage(true);
    KvSpyLog->SetAddCaption(true);
    KvSpyLog->SetMaxEventsCount(30);
    KvSpyLog->SetErrorFileName(QStringLiteral("ErrorLog.txt"));
    KvSpyLog->SetErrorShow(false);
    KvSpyLog->SetWriteLogLocal(false);
    if (gUlvoApp) {
        KvSpyLog->SetComputer(gUlvoApp->Host());
        KvSpyLog->SetLogFilePathLocal(gUlvoApp->AppLocalDir() + QStringLiteral("log/"));
    }
}

TAdminForm::~TAdminForm()
{
    // Freed while hidden (never shown): the close steps run here, without a picture of the form.
    FormDestroy(false);
    // A window that closed before is deleted later, maybe after a new admin window opened.
    if (IKvAdminHost* main = MainWindow(); main && main->AdminAction() && !main->AdminMode())
        main->AdminAction()->setChecked(false);
}

void TAdminForm::FormDestroy(bool AImage)
{
    // Freed without having closed (the admin command or the main window frees it): the close
    // steps still save what was edited. Nothing may leave here.
    IKvAdminHost* main = MainWindow();
    if (FClosed || !main || !main->AdminMode())
        return;
    TCloseAction action = caFree;
    try {
        CloseSteps(action, AImage);
    } catch (const std::exception& e) {
        ShowException(KvAdminWindowCaption, e);
    } catch (...) {
        qCWarning(lcKvRuntime).noquote() << "Admin window not closed cleanly:" << CurrentExceptionMessage();
    }
    FClosed = true;
    main->SetAdminMode(false);
}

void TAdminForm::WindowHidden()
{
    TKvWindow::WindowHidden();
    // Free() hides the frame before it deletes it: the window is still whole here.
    FormDestroy(true);
}

IKvAdminHost* TAdminForm::MainWindow() const
{
    return dynamic_cast<IKvAdminHost*>(Owner());
}

void TAdminForm::WindowShown()
{
    TKvWindow::WindowShown();
    if (FShown)
        return;
    FShown = true;
    // Shown from the frame's show event: an editor that cannot start is reported here.
    try {
        FormShow();
    } catch (const std::exception& e) {
        ShowException(KvAdminWindowCaption, e);
    }
}

void TAdminForm::FormShow()
{
    IKvAdminHost* main = MainWindow();
    if (!main)
        return;
    main->AdminAction()->setCheckable(true);
    main->AdminAction()->setChecked(true);
    main->SetAdminMode(true);
    main->SetSaveChanges(true);

    TKvMenuConfig* editor = KvMenuConfig1;
    if (!editor->MenuDataSet())
        editor->SetMenuDataSet(main->MainMenu());
    // The editor may outlive its host: the host is looked up again at each choice.
    QPointer<QObject> owner(Owner());
    editor->OnChooseMenuItem = [owner](QObject* Sender, int& ACode, const QString& AMethod) {
        auto* host = dynamic_cast<IKvAdminHost*>(owner.data());
        return host ? host->ChooseWindowCode(Sender, ACode, AMethod) : false;
    };
    editor->LoadSplitter();
    editor->SetEnvironment(main->Environment());
    editor->SetMetaScript(main->MetaScript());
    editor->SetBitmapsBin(gUlvoApp ? gUlvoApp->BitmapsBin() : nullptr);
    editor->SetKvMenuConfigSwitchesList(main->GetButtonsConfigSwitchesList());
    editor->SetKvMenuConfigProceduresList(main->GetButtonsConfigProceduresList());

    editor->SetIniFileOwneerName(KvBlockingComputer({gFileOwnerName}));
    const bool admin = gUlvoApp && gUlvoApp->Security() && gUlvoApp->Security()->IsAdminUser();
    if (!gFileOwnerName.isEmpty() || !admin)
        editor->SetBlocked(true);
    editor->SetWindowParametersPath((gUlvoApp ? gUlvoApp->RemotePath() : QString()) + QStringLiteral("parameters/"));
    editor->SetActive(true);

    KvSpyLog->SetLogFilePath(gUlvoApp ? gUlvoApp->LogFilePath() : QString());
}

void TAdminForm::FormClose(TCloseAction& Action)
{
    TKvWindow::FormClose(Action);
    Action = caFree;
    try {
        CloseSteps(Action, true);
    } catch (const std::exception& e) {
        // The menu could not be written: the error is the framework's own, and the window stays
        // open in admin mode with the edits, so that the administrator can try again.
        Action = caNone;
        Application()->HandleException(e, this);
    }
}

void TAdminForm::CloseSteps(TCloseAction& Action, bool AImage)
{
    IKvAdminHost* main = MainWindow();
    RecordCloseAttempt(AImage);
    Action = caFree;
    TKvMenuConfig* editor = KvMenuConfig1;
    if (editor->EnvironmentChanged() && editor->Environment()) {
        editor->Environment()->SaveToFile(ConfigFile(QStringLiteral("envvar.ini")), QStringLiteral("ENVIRONMENT"));
        editor->SetEnvironmentChanged(false);
    }
    if (editor->MetaScriptChanged() && editor->MetaScript()) {
        editor->MetaScript()->SaveToFile(ConfigFile(QStringLiteral("metascript.ini")), QStringLiteral("METASCRIPT"));
        editor->SetMetaScriptChanged(false);
    }
    TKvEnvironmentPanel* panel = main ? main->EnvPanel() : nullptr;
    if (panel && panel->PanelChanged()) {
        panel->SaveToFile(ConfigFile(QStringLiteral("remote.ini")), QStringLiteral("ENVIRONMENT_PANEL"));
        panel->SetPanelChanged(false);
    }
    // The info panel leaves admin mode (and its bar hides) whatever is answered below.
    if (main)
        main->SetInfoPanelAdminMode(false);
    bool endAdmin = true;
    // The environment and the scripts are saved above: the question is about the menu only.
    if (editor->MenuChanged() && !FMenuDropped) {
        const TModalResult answer =
            Dialogs().MessageBox(KvAdminWindowCaption, QStringLiteral("Сохранить изменения в меню?"),
                                 mbYes | mbNo | mbCancel, mtConfirmation);
        if (answer == mrYes) {
            editor->SaveChanges();
        } else if (answer != mrNo) {
            Action = caNone;
            endAdmin = false;
        }
    }
    if (endAdmin) {
        FClosed = true;
        if (main)
            main->SetAdminMode(false);
    }
}

void TAdminForm::RecordCloseAttempt(bool AImage)
{
    try {
        KvSpyLog->AddEvent(UserCaption(), QStringLiteral("Сохранить настройки меню"), QStringLiteral("Menu.Save"),
                           AImage ? this : nullptr,
                           -1, Caption(), QString(), QString());
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Журнал действий"), e);
    }
}

bool TAdminForm::AskToKeepWork()
{
    TKvMenuConfig* editor = KvMenuConfig1;
    IKvAdminHost* main = MainWindow();
    if (FClosed || !editor || !editor->MenuChanged() || FMenuDropped || (main && !main->AdminMode()))
        return true;
    const TModalResult answer = Dialogs().MessageBox(KvAdminWindowCaption, QStringLiteral("Сохранить изменения в меню?"),
                                                     mbYes | mbNo | mbCancel, mtConfirmation);
    if (answer == mrYes) {
        editor->SaveChanges();
        return true;
    }
    if (answer == mrNo) {
        FMenuDropped = true;
        return true;
    }
    // The end cancelled here is a close attempt of this window, recorded as its close records
    // each one; an end that goes on records it as the window is freed.
    RecordCloseAttempt(true);
    return false;
}

QStringList TAdminForm::DropUnsavedWork()
{
    TKvMenuConfig* editor = KvMenuConfig1;
    if (FClosed || !editor || !editor->MenuChanged() || FMenuDropped)
        return {};
    FMenuDropped = true;
    return {QStringLiteral("the menu edits")};
}

void TAdminForm::KvMenuConfig1StartFormMenu(QObject*)
{
    IKvAdminHost* main = MainWindow();
    if (!main)
        return;
    if (QLabel* panel = main->StatusPanel(1))
        panel->setText(QStringLiteral(" Сохранение меню..."));
    main->StatusBar()->StartProcess();
    // The save's own caption from its first frame on (the bar shows the last load's until then).
    main->StatusBar()->ShowProgress(nullptr, 0, 1, QStringLiteral("Сохраннеие меню"));
    QCoreApplication::processEvents();
}

void TAdminForm::KvMenuConfig1EndFormMenu(QObject*)
{
    IKvAdminHost* main = MainWindow();
    if (!main)
        return;
    if (QLabel* panel = main->StatusPanel(1))
        panel->clear();
    main->StatusBar()->FinishProcess();
}
