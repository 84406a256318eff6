#pragma once

// TTimer: a repeating timer of the user-interface thread. While enabled with a
// positive interval it calls OnTimer every Interval milliseconds, from the
// event loop. Tests drive every timer by hand with platform::TManualTimers.

#include "platform/component.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo {

namespace platform {
class TManualTimers;
}

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    // Enabling (re)starts the interval from now; disabling stops it.
    void SetEnabled(bool enabled);
    uint32_t Interval() const { return FInterval; }
    // Milliseconds between calls; 0 stops the timer from firing while keeping it
    // enabled. A change restarts the interval.
    void SetInterval(uint32_t ms);

    // Free for the owner's use (a tick counter, say).
    intptr_t Tag = 0;
    // Called with the timer as Sender. The handler may disable, re-enable or
    // destroy the timer.
    std::function<void(TObject* Sender)> OnTimer;

private:
    friend class platform::TManualTimers;
    void Restart();
    void Fire();

    struct TImpl;
    TImpl* FImpl = nullptr; // the Qt timer behind it, made on first start
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    int64_t FDueAt = 0; // under TManualTimers: the monotonic time of the next call
};

namespace platform {

// While one exists, no timer runs from the event loop: time stands still until
// Advance moves it, and MonotonicMilliseconds reads the manual time. Only one
// may exist at a time.
class TManualTimers {
public:
    explicit TManualTimers(int64_t start = 0);
    ~TManualTimers();
    TManualTimers(const TManualTimers&) = delete;
    TManualTimers& operator=(const TManualTimers&) = delete;

    int64_t Now() const { return FNow; }
    // Moves time forward by ms. Every timer that falls due on the way fires at
    // its due time (the clock reads that time while it runs), in time order, as
    // often as its interval fits.
    void Advance(int64_t ms);

    // The active instance, or null.
    static TManualTimers* Active();

private:
    friend class mirelo::TTimer;
    void Register(TTimer* timer);
    void Unregister(TTimer* timer);

    int64_t FNow;
    std::vector<TTimer*> FTimers;
};

} // namespace platform
} // namespace mirelo
