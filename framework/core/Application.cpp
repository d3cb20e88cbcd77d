#include "framework/core/Application.h"

#include "framework/core/DialogService.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

TApplication* Application()
{
    static TApplication* app = new TApplication; // lives as long as the process
    return app;
}

QString TApplication::Title() const
{
    if (!FTitle.isEmpty())
        return FTitle;
    return QCoreApplication::applicationName();
}

QString TApplication::ExeName() const { return QCoreApplication::applicationFilePath(); }

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TApplication::Terminate()
{
    FTerminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

bool IsMainThread()
{
    auto app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void TApplication::HandleException(const std::exception& e, QObject* sender)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (!IsMainThread()) {
        // Exceptions cannot cross threads by reference: pass a copy.
        EKvException copy = EKvException::CreateFromException(e);
        QPointer<QObject> guard(sender);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, copy, guard] {
            HandleException(copy, guard.data());
        }, Qt::QueuedConnection);
        return;
    }
    if (OnException) {
        try {
            OnException(sender, e);
        } catch (const std::exception& again) {
            qCCritical(lcKvCore).noquote() << "OnException raised:" << QString::fromUtf8(again.what());
        } catch (...) {
            qCCritical(lcKvCore) << "OnException raised an unknown exception";
        }
        return;
    }
    ShowException(e);
}

void TApplication::HandleUnknownException(QObject* sender)
{
    HandleException(EKvException(msg::UnknownException), sender);
}

void TApplication::ShowException(const std::exception& e)
{
    const EKvException kv = EKvException::CreateFromException(e);
    qCWarning(lcKvCore).noquote() << "error:" << kv.Message() << kv.InfoContext();
    Dialogs().ShowError(Title(), kv.Message(), kv.InfoContext());
}

void TApplication::ReportEscapedException(const std::exception* e, QObject* receiver)
{
    const QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ')
                                         + receiver->objectName()
                                   : QString();
    qCCritical(lcKvCore).noquote() << "bug: an exception escaped into the event loop at" << where << ":"
                                   << (e ? QString::fromUtf8(e->what()) : QStringLiteral("unknown"));
    if (e)
        HandleException(*e, receiver);
    else
        HandleUnknownException(receiver);
}

void RunInMainThread(const std::function<void()>& fn)
{
    if (IsMainThread()) {
        fn();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
        }
    }, Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

// The dialog service's plain message, captioned with the application's title: defined here, so
// that the dialog service's unit does not include the application that uses it.
void TDialogService::ShowMessage(const QString& text)
{
    MessageBox(Application()->Title(), text, mbOK, mtInformation);
}
