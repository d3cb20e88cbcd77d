#include "Common/KvProgramStart.h"

#include "Common/CommonProcedures.h"
#include "Common/KvAuditRecorder.h"
#include "Common/UlvoApplication.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/core/Logging.h"
#include "framework/core/LongOperationsAll.h"
#include "framework/db/DataSource.h"
#include "framework/db/FieldValueError.h"
#include "framework/db/firebird/FbSignals.h"
#include "framework/platform/Library.h"
#include "framework/ui/KvApplication.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

bool KvPrepareApplication(const QString& AProgramName, const TKvLoginStep& ALogin,
                          const std::function<void(TKvUlvoApplication*)>& ASetUp)
{
    if (!gUlvoApp)
        gUlvoApp = new TKvUlvoApplication(Application());
    // The error window records into the audit log from the start: a refused login and a failure
    // while the configuration is read are recorded too (without a user, or into the user's local
    // log folder while the configuration's is unknown).
    KvInstallAuditRecorder(gUlvoApp);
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
    // A grid that read only its first rows and fails to read more later (a scroll, a relayout
    // after a timer) tells it as a failed opening of its source does, once in the user's action.
    SetDataReadErrorHandler([](const std::exception& e) {
        if (KvToldInThisAction(e))
            return;
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    });
}

namespace {

// The signals that ask the program to end reach the interface thread through a pipe: the handler
// only writes the signal's number into it.
int gEndPipe[2] = {-1, -1};
volatile sig_atomic_t gEndAsked = 0;

extern "C" void KvEndSignalHandler(int ASignal)
{
    if (gEndAsked) {
        // Asked again while the orderly end goes on: the signal's own action.
        ::signal(ASignal, SIG_DFL);
        ::raise(ASignal);
        return;
    }
    gEndAsked = 1;
    const int saved = errno;
    const char code = char(ASignal);
    [[maybe_unused]] const ssize_t n = ::write(gEndPipe[1], &code, 1);
    errno = saved;
}

class TKvOrderlyEnd;
// The orderly end of the program KvRunProgram runs.
TKvOrderlyEnd* gOrderlyEnd = nullptr;

// The orderly end of the program: what stands in the way of its own exit (a long operation, a
// menu, a modal dialog and the message loop it runs) is taken away step by step, each step once
// the events of the one before were handled; then the program's exit runs.
class TKvOrderlyEnd : public QObject {
public:
    explicit TKvOrderlyEnd(std::function<void(QWidget*)> AEnd) : FEnd(std::move(AEnd))
    {
        gOrderlyEnd = this;
        if (gEndPipe[0] < 0 && ::pipe2(gEndPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        FNotifier = new QSocketNotifier(gEndPipe[0], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] {
            char buf[16];
            while (::read(gEndPipe[0], buf, sizeof buf) > 0) {
            }
            Request();
        });
        // Installed before any library that would take these signals for itself: the Firebird
        // client, on its first attachment, puts in a handler of its own only where the program
        // has none, and that handler leaves the process running.
        struct sigaction action = {};
        action.sa_handler = KvEndSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction old = {};
            // A signal the program was started to ignore (nohup) stays ignored.
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                continue;
            ::sigaction(sig, &action, nullptr);
        }
        // The Firebird client would close the attachments on the same signals, before the end's
        // finish scripts have reached the server.
        KvFbKeepAttachmentsOnSignals();
#if QT_CONFIG(sessionmanager)
        // The desktop session ends: the same end, without the program's questions.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Request(); });
#endif
    }

    ~TKvOrderlyEnd() override
    {
        if (gOrderlyEnd == this)
            gOrderlyEnd = nullptr;
    }

    // The program's window exists (nullptr: the start-up made none); a request that came during
    // the start-up goes on now.
    void Started(QWidget* AForm)
    {
        FForm = AForm;
        FStarted = true;
        Step();
    }
    bool Ended() const { return FEnded; }

    void Request()
    {
        FRequested = true;
        Step();
    }

private:
    void Later() { QTimer::singleShot(0, this, [this] { Step(); }); }

    // Closes the open menu or the topmost modal window; false when there is none.
    static bool DismissOne()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return true;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Nobody reads what it shows (a finish script that failed, a file that could not be
            // written): the log keeps its texts.
            QStringList texts;
            for (const QLabel* label : modal->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().trimmed().isEmpty())
                    texts << label->text().trimmed();
            qCWarning(lcKvCommon).noquote() << "The program's end closed the window" << modal->windowTitle()
                                            << "that nobody answered:" << MaskSecrets(texts.join(QLatin1Char(' ')));
            // Hidden, not rejected: a dialog that asks before it closes ends as cancelled.
            if (qobject_cast<QDialog*>(modal))
                modal->hide();
            else
                modal->close();
            return true;
        }
        return false;
    }

    void Step()
    {
        if (!FRequested || FEnded)
            return;
        KvInterruptLongOperations();
        if (DismissOne()) {
            Later();
            return;
        }
        if (!FStarted)
            return; // the start-up goes on to its end (a cancelled login ends it)
        if (KvAnyLongOperationRunning() || QThread::currentThread()->loopLevel() > 1) {
            Later();
            return;
        }
        FEnded = true;
        // A message the exit itself shows (a file that could not be written) has nobody to read
        // it: it is closed as it comes, its texts written to the log.
        QTimer dismiss;
        dismiss.setInterval(0);
        connect(&dismiss, &QTimer::timeout, this, [] { DismissOne(); });
        dismiss.start();
        if (FEnd)
            KvGuard([&] { FEnd(FForm); });
        else
            QApplication::closeAllWindows();
        dismiss.stop();
        QCoreApplication::quit();
    }

    std::function<void(QWidget*)> FEnd;
    QSocketNotifier* FNotifier = nullptr;
    QPointer<QWidget> FForm;
    bool FStarted = false;
    bool FRequested = false;
    bool FEnded = false;
};

} // namespace

int KvRunProgram(int argc, char** argv, const TKvProgramBlock& ABlock)
{
    TKvApplication app(argc, argv);
    TKvOrderlyEnd orderlyEnd(ABlock.End);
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
    orderlyEnd.Started(form);
    const int code = orderlyEnd.Ended() ? 0 : app.exec();
    delete form;
    delete gUlvoApp;
    gUlvoApp = nullptr;
    return orderlyEnd.Ended() ? 0 : code;
}

void KvRequestProgramEnd()
{
    if (gOrderlyEnd)
        gOrderlyEnd->Request();
    else
        Application()->Terminate();
}
