#include "framework/ui/KvApplication.h"

#include "framework/core/Application.h"
#include "framework/core/Graphics.h"
#include "framework/core/LongOperation.h"
#include "framework/ui/QtDialogService.h"
#include "framework/ui/WindowTitle.h"

#include <QCursor>
#include <QFileInfo>
#include <QStandardPaths>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own dialogs, never the desktop's: the dialog service builds on them (the font dialog's
    // colour box, the Russian texts, the keys), and they behave alike on every desktop.
    setAttribute(Qt::AA_DontUseNativeDialogs);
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
    InstallTitleFitting();
    TLongOperation::BusyCursorHook() = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    };
}

namespace {

// Qt's Russian translation keeps the standard buttons' "OK" in Latin letters and the file dialogs'
// kinds of entries ("Folder") in English: the programs show them in Russian; every other text
// comes from Qt's translation.
class TKvQtTextsRussian : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* AContext, const char* ASource, const char*, int) const override
    {
        if (qstrcmp(AContext, "QPlatformTheme") == 0 && (qstrcmp(ASource, "OK") == 0 || qstrcmp(ASource, "&OK") == 0))
            return QStringLiteral("ОК");
        // The kinds of the file dialogs' entries, which Qt's translation leaves in English.
        if (qstrcmp(AContext, "QAbstractFileIconProvider") == 0) {
            static const struct {
                const char* Source;
                const char* Text;
            } kinds[] = {{"Folder", "Папка"}, {"File Folder", "Папка"}, {"Drive", "Диск"},
                         {"File", "Файл"},     {"Shortcut", "Ярлык"},     {"Alias", "Ярлык"},
                         {"%1 File", "Файл %1"}};
            for (const auto& k : kinds)
                if (qstrcmp(ASource, k.Source) == 0)
                    return QString::fromUtf8(k.Text);
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool InstallQtTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (app->property("kvQtTranslations").toBool())
        return true;
    // Qt's own widgets (calendars, spin boxes, the texts of standard dialogs) follow the Russian
    // locale whatever the desktop's.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* translator = new QTranslator(app);
    // The programs speak Russian whatever the desktop's language.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    QCoreApplication::installTranslator(new TKvQtTextsRussian(app));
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
