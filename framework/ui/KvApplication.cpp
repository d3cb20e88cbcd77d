#include "framework/ui/KvApplication.h"

#include "framework/core/Application.h"
#include "framework/core/Graphics.h"
#include "framework/core/LongOperation.h"
#include "framework/ui/QtDialogService.h"

#include <QCursor>

TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallQtDialogService();
    InstallUiHooks();
    InstallFontSubstitutes();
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
