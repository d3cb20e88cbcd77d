#include "Platform/PlatformProgram.h"

#include "Common/KvAuditRecorder.h"
#include "Common/KvSpyLog.h"
#include "Common/UlvoUserProfile.h"
#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvGridRecordEditor.h"
#include "Platform/KvWindowMetaSource.h"
#include "data/KvDBEditDlg.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "Platform/MainForm.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QDir>
#include <QFileInfo>

TKvLoginStep& KvPlatformLogin()
{
    static TKvLoginStep step = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
    return step;
}

void KvInstallGridWindowFactories()
{
    TKvGridWindowFactories factories;
    // The window's meta source reaches its connection, environment and SQL dictionary through the
    // main window.
    factories.Source = [](QObject* AOwner) -> IKvWindowSource* {
        auto* source = new TKvWindowMetaSource(AOwner);
        source->OnDBConnect = [source](QObject*, const QString& ADatabaseName) {
            if (!MainForm)
                return;
            MainForm->OrganizeConnection(source, ADatabaseName);
            if (TKvConnectionList* list = MainForm->Connector())
                if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(ADatabaseName))
                    if (d->Dictionary())
                        source->SetSQLDictionary(d->Dictionary());
        };
        if (gUlvoApp && gUlvoApp->RestoreConnections)
            source->OnDBReconnect = [](QObject* ASender, const QString& ADatabaseName) {
                if (MainForm)
                    MainForm->OrganizeReconnection(ASender, ADatabaseName);
            };
        if (MainForm)
            source->SetEnvironment(MainForm->Environment());
        return source;
    };
    // The record edit dialog over that source, with the main window's modal calls and menu.
    factories.Editor = [](IKvWindowSource* ASource) -> std::unique_ptr<IKvRecordEditor> {
        TKvMetaSource* meta = ASource ? ASource->MetaSource() : nullptr;
        if (!meta)
            return nullptr;
        auto editor = std::make_unique<TKvGridRecordEditor>(meta, meta->parent());
        if (TKvDBEditDlg* dialog = editor->Dialog()) {
            dialog->OnCallModal = [](const TAskWindowRec& AWindow) {
                return MainForm ? MainForm->CallModal(AWindow) : AWindow;
            };
            dialog->OnCallMenu = [](const TAskWindowRec& AWindow) {
                return MainForm ? MainForm->CallMenu(AWindow) : AWindow;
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
    // The error window records into the audit log; each data window owns a recorder.
    KvInstallAuditRecorder(gUlvoApp);
    KvSetAuditRecorderFactory([](TKvDataWindow* AWindow) -> IKvAuditSink* {
        const bool local = MainForm && MainForm->Profile() && MainForm->Profile()->WriteLoglocal;
        return KvCreateWindowSpyLog(AWindow, gUlvoApp, AWindow->LogFilePath(), local);
    });
    KvInstallGridWindowFactories();
    auto* form = new TMainForm();
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    form->Init();
    form->showMaximized();
    form->PrepareUserMessages(true);
    return form;
}

int KvPlatformMain(int argc, char** argv)
{
    TKvProgramBlock block;
    block.FontSubstitutes = true;
    block.LibraryFolder = true;
    block.Start = [] { return KvStartPlatform(); };
    block.StartFailed = [] { delete MainForm; };
    return KvRunProgram(argc, argv, block);
}
