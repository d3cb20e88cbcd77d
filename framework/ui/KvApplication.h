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
