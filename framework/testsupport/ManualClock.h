#pragma once
// A clock the test moves by hand; installs itself for its lifetime.
#include "framework/text/FormatSettings.h"

class TManualClock : public TClock {
public:
    // 15.01.2024 10:30:00 unless told otherwise.
    explicit TManualClock(TDateTime now = 45306.4375, quint64 ticks = 1000);
    ~TManualClock() override;
    TManualClock(const TManualClock&) = delete;
    TManualClock& operator=(const TManualClock&) = delete;

    TDateTime Now() const override { return FNow; }
    quint64 TickCount() const override { return FTicks; }

    void SetNow(TDateTime now) { FNow = now; }
    // Moves both the date-time and the tick count.
    void Advance(quint64 ms);

private:
    TDateTime FNow;
    quint64 FTicks;
};
