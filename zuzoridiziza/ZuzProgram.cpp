#include "zuzoridiziza/ZuzProgram.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "foundation/ErrorWindow.h"
#include "framework/core/Application.h"
#include "framework/platform/Library.h"
#include "framework/ui/KvApplication.h"
#include "zuzoridiziza/MetaDataTree.h"

TKvZuzLoginStep& KvZuzLogin()
{
    static TKvZuzLoginStep step = [](TKvUlvoApplication* AApp) { return AApp->LoginApp(false); };
    return step;
}

TfrmMetaDataTree* KvStartZuzoridiziza()
{
    if (!gUlvoApp)
        gUlvoApp = new TKvUlvoApplication(Application());
    gUlvoApp->Prepare();
    gUlvoApp->SetProgrammName(QString::fromUtf8(KvZuzProgramName));
    if (!KvZuzLogin() || !KvZuzLogin()(gUlvoApp))
        return nullptr;
    Application()->SetTitle(QStringLiteral("Документация по системе"));
    auto* form = new TfrmMetaDataTree();
    form->showMaximized();
    return form;
}

int KvZuzoridizizaMain(int argc, char** argv)
{
    TKvApplication app(argc, argv);
    TLibrary::SetLibraryFolder(ApplicationPath() + QStringLiteral("dll/"));
    Application()->OnException = [](QObject*, const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
    };
    TfrmMetaDataTree* form = nullptr;
    try {
        form = KvStartZuzoridiziza();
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
    gUlvoApp = nullptr;
    return code;
}
