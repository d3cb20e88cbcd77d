#pragma once
// The long operations of the whole program at once, for its end: whether any runs, and a stop
// request to every one (TLongOperation keeps the register, TKvStoppableRun the runs that are not
// long operations: script runs).
#include <functional>

// True while any long operation runs.
bool KvAnyLongOperationRunning();
// Asks every running long operation to stop.
void KvInterruptLongOperations();

// A run the program's end has to stop and wait for, though it is no long operation of a window (a
// script run, which pumps the window messages between its statements): registered while it lives,
// it counts as running and KvInterruptLongOperations calls its stop.
class TKvStoppableRun {
public:
    explicit TKvStoppableRun(std::function<void()> AStop);
    ~TKvStoppableRun();
    TKvStoppableRun(const TKvStoppableRun&) = delete;
    TKvStoppableRun& operator=(const TKvStoppableRun&) = delete;
    void Stop();

private:
    std::function<void()> FStop;
};
