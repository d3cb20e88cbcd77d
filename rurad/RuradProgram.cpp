#include "rurad/RuradProgram.h"

#include "Common/UlvoApplication.h"
#include "data/KvAliasConnectionList.h"
#include "foundation/ErrorWindow.h"
#include "framework/core/Application.h"
#include "framework/core/Graphics.h"
#include "framework/ui/KvApplication.h"
#include "rurad/UlvoConfiguration.h"

#include <QGuiApplication>
#include <QScreen>

TRuradLoginStep& KvRuradLogin()
{
    static TRuradLoginStep step = [](TKvUlvoApplication* AApp) { return AApp->LoginApp(true); };
    return step;
}

TfrmUlvoConfiguration* KvStartRurad()
{
    if (Application())
        Application()->SetTitle(QStringLiteral("Настройка"));
    KvInstallAliasListLoader();
    if (!gUlvoApp)
        gUlvoApp = new TKvUlvoApplication(Application());
    gUlvoApp->NeedLoadRoles = false;
    gUlvoApp->Prepare();
    gUlvoApp->SetProgrammName(QStringLiteral("ULVO Rurad 2.153"));
    if (!KvRuradLogin() || !KvRuradLogin()(gUlvoApp))
        return nullptr;
    auto* form = new TfrmUlvoConfiguration();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    return form;
}

int KvRuradMain(int argc, char** argv)
{
    TKvApplication app(argc, argv);
    InstallFontSubstitutes();
    Application()->OnException = [](QObject*, const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
    };
    TfrmUlvoConfiguration* form = nullptr;
    try {
        form = KvStartRurad();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
        return 1;
    }
    if (!form)
        return 0;
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    const int code = app.exec();
    delete form;
    delete gUlvoApp;
    return code;
}
