// The main window: the settings report, the information views, the profiles and the documents.
#include "zuzoridiziza/MetaDataTree.h"

#include "Common/UlvoApplication.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/search/KvTextEditor.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/LongOperation.h"
#include "zuzoridiziza/Info.h"
#include "zuzoridiziza/ProfileListEdit.h"

void TfrmMetaDataTree::actTuneReportExecute()
{
    if (!gUlvoApp)
        return;
    TfrmTextEditor editor(this);
    editor.setObjectName(QStringLiteral("frmTuneReport"));
    editor.setWindowTitle(QStringLiteral("Отчет о настройках"));
    // Wide enough for the report's folder paths.
    editor.resize(960, 600);
    editor.SetReadOnly(true);
    QStringList lines;
    gUlvoApp->FillTuneReport(lines);
    QString text = lines.join(QStringLiteral("\r\n"));
    editor.InputText(text);
}

void TfrmMetaDataTree::RunDocument(const std::function<void()>& ARun)
{
    gInterrupted = false;
    TLongOperation operation(this);
    FUi.KvStatus->StartProcess();
    FUi.KvStatus->TuneStatus(this);
    try {
        ARun();
    } catch (const EAbort&) {
        // Stopped: nothing is saved and nothing is shown.
    } catch (...) {
        FUi.KvStatus->FinishProcess();
        throw;
    }
    FUi.KvStatus->FinishProcess();
}

void TfrmMetaDataTree::actDocTuneExecute()
{
    TProfileList list;
    TfrmProfileListEdit editor(this);
    editor.SetProfileList(&list);
    list.LoadFromFile(FProfileFileName, QStringLiteral("PROFILES"), editor.SystemNodeCount(), editor.RolesNodeCount());
    // The save runs from the editor's OK, so that a profile the file cannot take keeps the editor open.
    editor.SaveProfiles = [&](TKvIniFile& AIni) { list.SaveToIni(AIni, QStringLiteral("PROFILES")); };
    if (editor.EditProfiles() == QDialog::Accepted && !editor.Saved())
        list.SaveToFile(FProfileFileName, QStringLiteral("PROFILES")); // a dialog service that answered for it
    if (editor.SystemDocumentAsked())
        RunDocument([&] { editor.PrintSystemDoc(); });
    if (editor.RolesDocumentAsked())
        RunDocument([&] { editor.PrintRolesDoc(); });
}

void TfrmMetaDataTree::PrintDocument(int AKind)
{
    TProfileList list;
    TfrmProfileListEdit editor(this);
    editor.SetProfileList(&list);
    list.LoadFromFile(FProfileFileName, QStringLiteral("PROFILES"), editor.SystemNodeCount(), editor.RolesNodeCount());
    RunDocument([&] { editor.SelectProfileAndPrint(AKind); });
}

void TfrmMetaDataTree::ShowInfo(int AView)
{
    TfrmInfo info(this);
    switch (AView) {
    case 0: info.ShowStandardButtons(); break;
    case 1: info.ShowButtonProcedures(); break;
    case 2: info.ShowMenuProcedures(); break;
    case 3: info.ShowEnvironmentActions(); break;
    case 4: info.ShowRolesAndUsers(); break;
    default: break;
    }
}
