#include "framework/testsupport/ManualClock.h"

TManualClock::TManualClock(TDateTime now, quint64 ticks) : FNow(now), FTicks(ticks) { SetClock(this); }

TManualClock::~TManualClock()
{
    if (&Clock() == this)
        SetClock(nullptr);
}

void TManualClock::Advance(quint64 ms)
{
    FTicks += ms;
    FNow += double(ms) / 86400000.0;
}
