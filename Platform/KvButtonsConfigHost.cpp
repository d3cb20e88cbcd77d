#include "Platform/KvButtonsConfigHost.h"
#include "framework/core/Logging.h"

#include "Common/CommonProcedures.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvDataWindow.h"
#include "Platform/KvDataWindowHost.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/DialogService.h"

#include <QFileInfo>
#include <QPointer>

void KvBindButtonsEditor(TKvButtonsConfig* AEditor, TKvDataWindow* AWindow, IKvDataWindowHost* AHost,
                         const QString& AConfigFolder)
{
    if (!AEditor || !AWindow)
        return;
    AEditor->CodeWindow = AWindow->WindowID();
    AEditor->WindowCaption = AWindow->InitialCaption();
    AEditor->SetCaption(QFileInfo(AWindow->IniFilePath()).fileName() + QStringLiteral("  Код: ") +
                        QString::number(AWindow->WindowID()));
    try {
        AEditor->LoadFromFile(AConfigFolder + QStringLiteral("standard_buttons.ini"),
                              QStringLiteral("BUTTONSCONFIG_SECTION"));
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "standard_buttons.ini: %s", e.what());
    }
    if (AHost) {
        AEditor->SetKvButtonsConfigSwitchesList(AHost->GetButtonsConfigSwitchesList());
        AEditor->SetKvButtonsConfigProceduresList(AHost->GetButtonsConfigProceduresList());
        AEditor->SetKvButtonsConfigComponentsList(AHost->GetButtonsConfigComponentsList());
        // The host is asked when a role dialog is wanted (it owns the window, and with it the editor).
        QPointer<TKvDataWindow> window(AWindow);
        AEditor->OnGrantButtonRole = [window](QObject* s, int w, int b, const QString& c) {
            IKvDataWindowHost* host = window ? window->DataHost() : nullptr;
            return host && host->GrantButtonRoles(s, w, b, c);
        };
        AEditor->OnGrantWindowRole = [window](QObject* s, int w, const QString& c) {
            IKvDataWindowHost* host = window ? window->DataHost() : nullptr;
            return host && host->GrantWindowRoles(s, w, c);
        };
    }
    AEditor->IniFile = AWindow->IniFilePath();
    AEditor->ParentForm = AWindow;
    AEditor->SetBitmapsBin(AWindow->BitmapBin());
    AEditor->SetIniFileOwneerName(KvBlockingComputer({AWindow->BlockedFileOwner(), gFileOwnerName}));
    if (AWindow->Blocked() && !AEditor->Blocked())
        AEditor->SetBlocked(true);
}

void KvActivateButtonsEditor(TKvButtonsConfig* AEditor, IKvDataWindowHost* AHost)
{
    if (!AEditor || AEditor->Active() || !AHost || !AHost->AdminMode())
        return;
    try {
        AEditor->SetActive(true);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Редактор кнопок не запущен."), e);
    }
}

void KvShowButtonsEditor(TKvButtonsConfig* AEditor, IKvDataWindowHost* AHost, bool AWindowInited)
{
    if (!AEditor)
        return;
    AEditor->setVisible(AHost && AHost->AdminMode());
    if (AWindowInited)
        KvActivateButtonsEditor(AEditor, AHost);
}

bool KvAskSaveButtons(TKvButtonsConfig* AEditor, const QString& AWindowCaption)
{
    if (!AEditor || !AEditor->HasUnappliedEdit())
        return true;
    try {
        const TModalResult answer = Dialogs().MessageBox(AWindowCaption, QStringLiteral("Сохранить настройку кнопок?"),
                                                         mbYes | mbNo | mbCancel, mtConfirmation);
        if (answer == mrCancel)
            return false;
        if (answer == mrYes)
            AEditor->ApplyButtons();
        else
            AEditor->SetChanged(false); // dropped: a close that follows does not ask again
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Button editor: %s", e.what());
    }
    return true;
}
