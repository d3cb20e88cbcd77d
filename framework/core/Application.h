#pragma once
// The application service and the routing of exceptions out of slots and event handlers.
#include "framework/core/Events.h"
#include "framework/core/Exception.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

class TApplication : public QObject {
    Q_OBJECT
public:
    // Caption of message boxes (MessageCaption); the application name until set.
    QString Title() const;
    void SetTitle(const QString& title);
    QString ExeName() const;
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Hands an error to OnException, or shows the error window when none is set. EAbort is
    // silent. From another thread the call is queued to the main thread.
    void HandleException(const std::exception& e, QObject* sender = nullptr);
    void HandleUnknownException(QObject* sender = nullptr);
    // The default handling: the error window through Dialogs().
    void ShowException(const std::exception& e);

    TExceptionEvent OnException;

    // The last net of the event loop (TKvApplication::notify): an exception that escaped a
    // slot is a bug; it is logged and then handled as any other.
    void ReportEscapedException(const std::exception* e, QObject* receiver);

private:
    friend TApplication* Application();
    TApplication() = default;
    bool FTerminated = false;
};

TApplication* Application();

// Runs f; EAbort is swallowed, any other exception goes to Application()->HandleException.
// True when f finished without an exception.
template <typename F>
bool KvGuard(F&& f, QObject* sender = nullptr) noexcept
{
    try {
        f();
        return true;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        try {
            Application()->HandleException(e, sender);
        } catch (...) {
            // The error handler itself failed: nothing may escape into Qt's event loop.
        }
    } catch (...) {
        try {
            Application()->HandleUnknownException(sender);
        } catch (...) {
            // As above: the handler failed, and this function is noexcept.
        }
    }
    return false;
}

// QObject::connect for a functor, wrapped in KvGuard so nothing escapes into Qt.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection KvConnect(const Sender* sender, Signal signal, const QObject* context, F f,
                                  Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(sender, signal, context, [f](auto&&... args) mutable {
        KvGuard([&] { f(std::forward<decltype(args)>(args)...); });
    }, type);
}

// Calls fn in the main thread and waits; an exception thrown there is raised again here.
void RunInMainThread(const std::function<void()>& fn);
bool IsMainThread();
