#include "platform/ui_timer.h"

#include "platform/clock.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace mirelo {

namespace {

// Every live timer, so that a TManualTimers made later takes over the ones
// that already run. User-interface thread only. Never freed: timers held by
// process-wide objects are destroyed during static destruction, in any order.
std::vector<TTimer*>& AllTimers()
{
    static auto* timers = new std::vector<TTimer*>;
    return *timers;
}

platform::TManualTimers* gActiveManual = nullptr;

} // namespace

// The Qt timer behind a TTimer. The timeout slot reaches the TTimer through
// State, which outlives the TTimer when the TTimer is destroyed from its own
// handler (the QTimer is then deleted later, once its signal has returned).
struct TTimer::TImpl {
    struct TState {
        TTimer* Owner = nullptr;
        int InSignal = 0;
    };
    std::shared_ptr<TState> State = std::make_shared<TState>();
    QTimer* Qt = nullptr;

    void Stop()
    {
        if (Qt)
            Qt->stop();
    }
};

TTimer::TTimer(TComponent* owner)
    : TComponent(owner)
    , FImpl(new TImpl)
{
    FImpl->State->Owner = this;
    AllTimers().push_back(this);
    if (gActiveManual)
        gActiveManual->Register(this);
    Restart();
}

TTimer::~TTimer()
{
    std::erase(AllTimers(), this);
    if (gActiveManual)
        gActiveManual->Unregister(this);
    FImpl->State->Owner = nullptr;
    if (FImpl->Qt) {
        FImpl->Qt->stop();
        if (FImpl->State->InSignal > 0)
            FImpl->Qt->deleteLater();
        else
            delete FImpl->Qt;
    }
    delete FImpl;
}

void TTimer::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    Restart();
}

void TTimer::SetInterval(uint32_t ms)
{
    if (ms == FInterval)
        return;
    FInterval = ms;
    Restart();
}

void TTimer::Restart()
{
    const bool run = FEnabled && FInterval > 0;
    if (gActiveManual) {
        FImpl->Stop();
        FDueAt = run ? gActiveManual->Now() + int64_t(FInterval) : 0;
        return;
    }
    if (!run) {
        FImpl->Stop();
        return;
    }
    if (!FImpl->Qt) {
        FImpl->Qt = new QTimer;
        std::shared_ptr<TImpl::TState> state = FImpl->State;
        QObject::connect(FImpl->Qt, &QTimer::timeout, FImpl->Qt, [state] {
            if (!state->Owner)
                return;
            ++state->InSignal;
            state->Owner->Fire();
            --state->InSignal;
        });
    }
    FImpl->Qt->start(int(std::min<uint32_t>(FInterval, INT_MAX)));
}

void TTimer::Fire()
{
    if (!OnTimer)
        return;
    // A copy: the handler may destroy this timer (and its OnTimer) while it runs.
    auto handler = OnTimer;
    handler(this);
}

namespace platform {

TManualTimers::TManualTimers(int64_t start)
    : FNow(start)
{
    if (gActiveManual)
        throw std::logic_error("TManualTimers: only one may exist at a time");
    gActiveManual = this;
    SetMonotonicClockForTesting([this] { return FNow; });
    for (TTimer* timer : AllTimers()) {
        Register(timer);
        timer->Restart();
    }
}

TManualTimers::~TManualTimers()
{
    SetMonotonicClockForTesting({});
    gActiveManual = nullptr;
    // The timers that are still enabled go back to the event loop.
    const std::vector<TTimer*> timers = FTimers;
    FTimers.clear();
    for (TTimer* timer : timers)
        timer->Restart();
}

TManualTimers* TManualTimers::Active() { return gActiveManual; }

void TManualTimers::Register(TTimer* timer)
{
    if (std::find(FTimers.begin(), FTimers.end(), timer) == FTimers.end())
        FTimers.push_back(timer);
}

void TManualTimers::Unregister(TTimer* timer) { std::erase(FTimers, timer); }

void TManualTimers::Advance(int64_t ms)
{
    if (ms < 0)
        ms = 0;
    const int64_t target = FNow + ms;
    for (;;) {
        // The earliest due timer (the first registered among equals). The list
        // is searched afresh after every call, since a handler may create,
        // stop or destroy timers.
        TTimer* next = nullptr;
        for (TTimer* timer : FTimers) {
            if (!timer->FEnabled || timer->FInterval == 0 || timer->FDueAt > target)
                continue;
            if (!next || timer->FDueAt < next->FDueAt)
                next = timer;
        }
        if (!next)
            break;
        FNow = std::max(FNow, next->FDueAt);
        next->FDueAt += int64_t(next->FInterval);
        next->Fire();
    }
    FNow = std::max(FNow, target);
}

} // namespace platform
} // namespace mirelo
