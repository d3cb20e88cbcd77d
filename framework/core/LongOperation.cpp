#include "framework/core/LongOperation.h"
#include "framework/core/LongOperationsAll.h"

#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/text/FormatSettings.h"

#include <QHash>
#include <QList>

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
