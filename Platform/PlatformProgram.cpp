#include "Platform/PlatformProgram.h"

#include "Common/KvAuditRecorder.h"
#include "Common/KvSpyLog.h"
#include "Common/UlvoUserProfile.h"
#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvAdminHost.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvGridRecordEditor.h"
#include "Platform/KvSession.h"
#include "Platform/KvWindowMetaSource.h"
#include "data/KvDBEditDlg.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "Platform/MainForm.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

TKvLoginStep& KvPlatformLogin()
{
    static TKvLoginStep step = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
    return step;
}

namespace {

// The host of the data window AWindow, asked at each use (nullptr once the window is gone).
IKvDataWindowHost* HostOf(QObject* AWindow)
{
    auto* window = qobject_cast<TKvDataWindow*>(AWindow);
    return window ? window->DataHost() : nullptr;
}

// The main window the program started; confined to the start and its clean-up.
QPointer<TMainForm>& StartedMainForm()
{
    static QPointer<TMainForm> form;
    return form;
}

} // namespace

void KvInstallGridWindowFactories()
{
    TKvGridWindowFactories factories;
    // The window's meta source reaches its connection, environment and SQL dictionary through the
    // window's host.
    factories.Source = [](QObject* AOwner) -> IKvWindowSource* {
        auto* source = new TKvWindowMetaSource(AOwner);
        QPointer<QObject> window(AOwner);
        // The handler goes with every copy of the source (the source editor's, a filter's test,
        // a report's): it connects the source that asks, not the window's own.
        source->OnDBConnect = [source, window](QObject* Sender, const QString& ADatabaseName) {
            IKvDataWindowHost* host = HostOf(window);
            if (!host)
                return;
            TKvMetaSource* asking = qobject_cast<TKvMetaSource*>(Sender);
            if (!asking)
                asking = source;
            host->Session()->OrganizeConnection(asking, ADatabaseName);
            if (TKvConnectionList* list = host->Session()->Connector())
                if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(ADatabaseName))
                    if (d->Dictionary())
                        asking->SetSQLDictionary(d->Dictionary());
        };
        if (gUlvoApp && gUlvoApp->RestoreConnections)
            source->OnDBReconnect = [window](QObject*, const QString& ADatabaseName) {
                if (IKvDataWindowHost* host = HostOf(window))
                    host->Session()->OrganizeReconnection(ADatabaseName);
            };
        if (IKvDataWindowHost* host = HostOf(AOwner))
            source->SetEnvironment(host->Session()->Environment());
        // The source editor's switch WINDOW takes the code of a menu item the main window offers.
        source->OnChooseMenuItem = [window](QObject* Sender, int& ACode, const QString& AMethod) {
            auto* host = dynamic_cast<IKvAdminHost*>(HostOf(window));
            return host && host->ChooseWindowCode(Sender, ACode, AMethod);
        };
        return source;
    };
    // The record edit dialog over that source, with the host's modal calls and menu.
    factories.Editor = [](IKvWindowSource* ASource) -> std::unique_ptr<IKvRecordEditor> {
        TKvMetaSource* meta = ASource ? ASource->MetaSource() : nullptr;
        if (!meta)
            return nullptr;
        auto editor = std::make_unique<TKvGridRecordEditor>(meta, meta->parent());
        if (TKvDBEditDlg* dialog = editor->Dialog()) {
            QPointer<QObject> window(meta->parent());
            dialog->OnCallModal = [window](const TAskWindowRec& AWindow) {
                IKvDataWindowHost* host = HostOf(window);
                return host ? host->CallModal(AWindow) : AWindow;
            };
            dialog->OnCallMenu = [window](const TAskWindowRec& AWindow) {
                IKvDataWindowHost* host = HostOf(window);
                return host ? host->CallMenu(AWindow) : AWindow;
            };
        }
        return editor;
    };
    KvSetGridWindowFactories(factories);
}

TMainForm* KvStartPlatform()
{
    KvSetProgramIcon(QStringLiteral("server-database"));
    if (!KvPrepareApplication(KvUlvoProgramName, KvPlatformLogin()))
        return nullptr;
    const QString logPath = gUlvoApp->LogFilePath();
    if (logPath.isEmpty() || !QFileInfo(logPath).isDir()) {
        Dialogs().ShowMessage(QStringLiteral("Путь к лог-файлам указан неправильно."));
        return nullptr;
    }
    // Each data window owns a recorder.
    KvSetAuditRecorderFactory([](TKvDataWindow* AWindow) -> IKvAuditSink* {
        IKvDataWindowHost* host = AWindow->DataHost();
        const bool local = host && host->Profile() && host->Profile()->WriteLoglocal;
        return KvCreateWindowSpyLog(AWindow, gUlvoApp, AWindow->LogFilePath(), local);
    });
    KvInstallGridWindowFactories();
    auto* form = new TMainForm();
    StartedMainForm() = form;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    // What fails during the start is told once, in one window, as the start ends.
    form->BeginStartFailures();
    try {
        form->Init();
        form->showMaximized();
        form->PrepareUserMessages(true);
    } catch (...) {
        form->TellStartFailures();
        throw;
    }
    form->TellStartFailures();
    return form;
}

void KvPlatformStartFailed()
{
    delete StartedMainForm().data();
}

TKvProgramBlock KvPlatformBlock()
{
    TKvProgramBlock block;
    block.FontSubstitutes = true;
    block.LibraryFolder = true;
    block.Start = [] { return KvStartPlatform(); };
    block.StartFailed = [] { KvPlatformStartFailed(); };
    block.End = [](QWidget* AForm) {
        if (auto* form = qobject_cast<TMainForm*>(AForm))
            form->CloseWithoutQuestion();
    };
    return block;
}

int KvPlatformMain(int argc, char** argv)
{
    return KvRunProgram(argc, argv, KvPlatformBlock());
}
