#include "rurad/RuradProgram.h"

#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoLogin.h"
#include "data/KvAliasConnectionList.h"
#include "framework/core/Application.h"
#include "rurad/UlvoConfiguration.h"

#include <QGuiApplication>
#include <QScreen>

TKvLoginStep& KvRuradLogin()
{
    static TKvLoginStep step = [](TKvUlvoApplication* AApp) { return KvLoginApp(*AApp, true); };
    return step;
}

TfrmUlvoConfiguration* KvStartRurad()
{
    if (Application())
        Application()->SetTitle(QStringLiteral("Настройка"));
    KvInstallAliasListLoader();
    KvSetProgramIcon(QStringLiteral("preferences-system"));
    if (!KvPrepareApplication(QStringLiteral("ULVO Rurad 2.153"), KvRuradLogin(),
                              [](TKvUlvoApplication* AApp) { AApp->NeedLoadRoles = false; }))
        return nullptr;
    auto* form = new TfrmUlvoConfiguration();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    return form;
}

int KvRuradMain(int argc, char** argv)
{
    TKvProgramBlock block;
    block.FontSubstitutes = true;
    block.Start = [] { return KvStartRurad(); };
    block.End = [](QWidget* AForm) {
        if (auto* form = qobject_cast<TfrmUlvoConfiguration*>(AForm))
            form->CloseWithoutSaving();
    };
    return KvRunProgram(argc, argv, block);
}
