#include "framework/ui/KvApplication.h"

#include "framework/core/Application.h"
#include "framework/core/Graphics.h"
#include "framework/core/LongOperation.h"
#include "framework/ui/QtDialogService.h"

#include <QCursor>
#include <QFileInfo>
#include <QStandardPaths>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallQtDialogService();
    InstallUiHooks();
    InstallFontSubstitutes();
    InstallQtTranslations();
    InstallIconTheme();
}

TKvApplication::~TKvApplication() = default;

bool TKvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        Application()->ReportEscapedException(&e, receiver);
    } catch (...) {
        Application()->ReportEscapedException(nullptr, receiver);
    }
    return false;
}

void InstallUiHooks()
{
    TLongOperation::BusyCursorHook() = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    };
}

bool InstallQtTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (app->property("kvQtTranslations").toBool())
        return true;
    auto* translator = new QTranslator(app);
    // The programs speak Russian whatever the desktop's language.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    app->setProperty("kvQtTranslations", true);
    return true;
}

void InstallIconTheme()
{
    // Platforms without a desktop theme (offscreen) search Qt's resources only.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}
