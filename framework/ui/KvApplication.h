#pragma once
// The QApplication of the programs: installs the Qt dialog service and the busy-cursor hook, and
// is the last net of the event loop (an exception escaping a handler is logged as a bug and shown).
#include <QApplication>

class TKvApplication : public QApplication {
    Q_OBJECT
public:
    TKvApplication(int& argc, char** argv);
    ~TKvApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The user-interface hooks of TLongOperation (busy cursor); TKvApplication installs them.
void InstallUiHooks();

// Qt's own texts (standard buttons, its dialogs, context menus of edits) in Russian, from Qt's
// translations (qt6-translations-l10n); TKvApplication installs them, once per application.
// False when the translations are not there.
bool InstallQtTranslations();

// The pictures of the programs' commands come from the icon theme: the desktop's own, else
// Breeze (breeze-icon-theme), which also stands in for names the desktop's theme lacks.
void InstallIconTheme();
