#include "Common/KvProgramStart.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Graphics.h"
#include "framework/db/FieldValueError.h"
#include "framework/platform/Library.h"
#include "framework/ui/KvApplication.h"

#include <QGuiApplication>
#include <QIcon>

#include <QWidget>

bool KvPrepareApplication(const QString& AProgramName, const TKvLoginStep& ALogin,
                          const std::function<void(TKvUlvoApplication*)>& ASetUp)
{
    if (!gUlvoApp)
        gUlvoApp = new TKvUlvoApplication(Application());
    if (ASetUp)
        ASetUp(gUlvoApp);
    gUlvoApp->Prepare();
    gUlvoApp->SetProgrammName(AProgramName);
    return ALogin && ALogin(gUlvoApp);
}

void KvSetProgramIcon(const QString& AThemeName)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(QIcon::fromTheme(AThemeName));
}

void KvInstallErrorWindow()
{
    Application()->OnException = [](QObject*, const std::exception& e) {
        // A value typed that its field cannot take is a message about that value; the user mends
        // it where it was typed.
        if (const auto* value = dynamic_cast<const EFieldValueError*>(&e)) {
            Dialogs().ShowMessage(value->Message());
            return;
        }
        ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
    };
}

int KvRunProgram(int argc, char** argv, const TKvProgramBlock& ABlock)
{
    TKvApplication app(argc, argv);
    if (ABlock.FontSubstitutes)
        InstallFontSubstitutes();
    if (ABlock.LibraryFolder)
        TLibrary::SetLibraryFolder(ApplicationPath() + QStringLiteral("dll/"));
    KvInstallErrorWindow();
    QWidget* form = nullptr;
    try {
        form = ABlock.Start();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
        if (ABlock.StartFailed)
            ABlock.StartFailed();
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
