#pragma once
// The long operations of the whole program at once, for its end: whether any runs, and a stop
// request to every one (TLongOperation keeps the register).

// True while any long operation runs.
bool KvAnyLongOperationRunning();
// Asks every running long operation to stop.
void KvInterruptLongOperations();
