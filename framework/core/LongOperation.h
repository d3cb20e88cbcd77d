#pragma once
// TLongOperation wraps every load, export, template fill or script run (RAII): busy cursor, the
// application's disable hook (actions off, stop button on), one operation per window at a time,
// progress with a throttled pump, and a stop request that ends the work with EOperationInterrupted.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TLongOperation {
public:
    // window: the form the operation belongs to (nullptr: the application). Raises EKvException
    // "Операция уже выполняется" when that window already runs one.
    explicit TLongOperation(QObject* window = nullptr, const QString& text = QString());
    ~TLongOperation();
    TLongOperation(const TLongOperation&) = delete;
    TLongOperation& operator=(const TLongOperation&) = delete;

    // Shows progress and pumps at most every PumpInterval ms of Clock(); raises
    // EOperationInterrupted once Interrupt() was called.
    void Step(qint64 current, qint64 max, const QString& text = QString());
    // Pumps events now; raises EOperationInterrupted after Interrupt().
    void Pump();
    // Asks the operation to stop (the stop button, a close request).
    void Interrupt() { FInterrupted = true; }
    bool Interrupted() const { return FInterrupted; }
    QObject* Window() const { return FWindow; }

    // The running operation of a window, or nullptr.
    static TLongOperation* Running(QObject* window);
    static bool IsRunning(QObject* window) { return Running(window) != nullptr; }
    // A window asked to close while its operation runs asks the operation to stop instead and
    // refuses the close: true when there was one to stop.
    static bool RequestStop(QObject* window);

    static constexpr quint64 PumpInterval = 50;

    // Hooks the user interface installs (framework/ui sets the busy cursor and the progress bar).
    static std::function<void(bool busy)>& BusyCursorHook();
    static std::function<void(QObject* window, bool running)>& DisableHook();
    static std::function<void(QObject* window, qint64 current, qint64 max, const QString& text)>& ProgressHook();

private:
    QObject* FWindow;
    QPointer<QObject> FWindowGuard;
    bool FInterrupted = false;
    quint64 FLastPump = 0;
};

// A statement that waits on the interface thread for what another program holds (an SQLite
// store's lock) waits in steps: each step pumps the events (throttled) with the wait shown as a
// long operation of the application, its text on the status bar and its stop button on. While a
// step pumps, the user's input reaches only the controls that stop long operations (the object
// property "kvStopsLongOperation") and the timers wait, so that no command runs under the
// waiting statement. False
// once the user stopped the wait, and at once for a wait that starts while a step pumps. Off the
// interface thread a step pumps nothing and is true.
bool KvWaitStep(const QString& AText);
// The wait is over (its statement got what it waited for, or gave up): the operation a step
// started to show it ends.
void KvWaitEnd();
