#include "framework/core/LongOperation.h"
#include "framework/core/LongOperationsAll.h"

#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/text/FormatSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QScopeGuard>

#include <memory>

namespace {

QHash<QObject*, TLongOperation*>& RunningOps()
{
    static QHash<QObject*, TLongOperation*> ops;
    return ops;
}

QList<TKvStoppableRun*>& StoppableRuns()
{
    static QList<TKvStoppableRun*> runs;
    return runs;
}

int gBusyCount = 0;

// The operation that shows a wait for a lock when no operation of the application runs to show it.
std::unique_ptr<TLongOperation>& WaitOperation()
{
    static std::unique_ptr<TLongOperation> op;
    return op;
}

bool gWaitPumping = false;

} // namespace

std::function<void(bool)>& TLongOperation::BusyCursorHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

std::function<void(QObject*, bool)>& TLongOperation::DisableHook()
{
    static std::function<void(QObject*, bool)> hook;
    return hook;
}

std::function<void(QObject*, qint64, qint64, const QString&)>& TLongOperation::ProgressHook()
{
    static std::function<void(QObject*, qint64, qint64, const QString&)> hook;
    return hook;
}

TLongOperation::TLongOperation(QObject* window, const QString& text) : FWindow(window), FWindowGuard(window)
{
    // The display of a wait that is over (its statement went on without a step since) gives way.
    if (!window && !gWaitPumping && WaitOperation() && WaitOperation().get() != this)
        WaitOperation().reset();
    if (RunningOps().contains(window))
        throw EKvException(msg::OperationRunning);
    RunningOps().insert(window, this);
    FLastPump = GetTickCount();
    if (gBusyCount++ == 0 && BusyCursorHook())
        BusyCursorHook()(true);
    if (DisableHook())
        DisableHook()(window, true);
    if (!text.isEmpty() && ProgressHook())
        ProgressHook()(window, 0, 0, text);
}

TLongOperation::~TLongOperation()
{
    RunningOps().remove(FWindow);
    // Hooks must not throw out of a destructor.
    try {
        // A window that is gone has nothing to enable again.
        if (DisableHook() && (!FWindow || FWindowGuard))
            DisableHook()(FWindow, false);
        if (--gBusyCount == 0 && BusyCursorHook())
            BusyCursorHook()(false);
    } catch (...) {
        qCWarning(lcKvUi).noquote() << "Window not enabled again after a long operation:" << CurrentExceptionMessage();
    }
}

TLongOperation* TLongOperation::Running(QObject* window) { return RunningOps().value(window, nullptr); }

bool KvAnyLongOperationRunning() { return !RunningOps().isEmpty() || !StoppableRuns().isEmpty(); }

void KvInterruptLongOperations()
{
    for (TLongOperation* op : std::as_const(RunningOps()))
        op->Interrupt();
    const QList<TKvStoppableRun*> runs = StoppableRuns();
    for (TKvStoppableRun* run : runs)
        if (StoppableRuns().contains(run))
            run->Stop();
}

TKvStoppableRun::TKvStoppableRun(std::function<void()> AStop) : FStop(std::move(AStop)) { StoppableRuns().append(this); }

TKvStoppableRun::~TKvStoppableRun() { StoppableRuns().removeOne(this); }

void TKvStoppableRun::Stop()
{
    if (FStop)
        FStop();
}

bool TLongOperation::RequestStop(QObject* window)
{
    TLongOperation* op = Running(window);
    if (!op)
        return false;
    op->Interrupt();
    return true;
}

void TLongOperation::Step(qint64 current, qint64 max, const QString& text)
{
    if (FInterrupted)
        throw EOperationInterrupted();
    const quint64 now = GetTickCount();
    if (now - FLastPump < PumpInterval)
        return;
    if (ProgressHook())
        ProgressHook()(FWindowGuard.data(), current, max, text);
    Pump();
}

void TLongOperation::Pump()
{
    FLastPump = GetTickCount();
    Application()->ProcessMessages();
    if (FInterrupted)
        throw EOperationInterrupted();
}

namespace {

// While a wait pumps, the user's input goes only to what stops long operations, and the timers
// wait: a timer whose event is held back fires at its next interval (a single shot one too, as it
// stops only when its event arrives), after the wait.
class TWaitInputFilter : public QObject {
public:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::Timer:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return !AWatched->property("kvStopsLongOperation").toBool();
        default:
            return false;
        }
    }
};

} // namespace

bool KvWaitStep(const QString& AText)
{
    if (gWaitPumping)
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !IsMainThread())
        return true;
    // Held back before anything pumps (the status bar's progress pumps as it shows).
    gWaitPumping = true;
    TWaitInputFilter filter;
    app->installEventFilter(&filter);
    const auto done = qScopeGuard([app, &filter] {
        app->removeEventFilter(&filter);
        gWaitPumping = false;
    });
    try {
        TLongOperation* op = TLongOperation::Running(nullptr);
        if (!op) {
            WaitOperation() = std::make_unique<TLongOperation>(nullptr, AText);
            op = WaitOperation().get();
        }
        op->Step(0, 0, AText);
    } catch (const EOperationInterrupted&) {
        return false;
    }
    return true;
}

void KvWaitEnd()
{
    if (!gWaitPumping)
        WaitOperation().reset();
}
