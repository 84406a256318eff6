/*
 * Tracks one process-wide display hold in lazily created state and passes only real changes of the
 * hold to the backend, so repeated keep or release calls reach it once. The D-Bus backend is made
 * on first use unless a test has put one in place.
 */
#include "platform/screen_sleep.h"

namespace mirelo::platform {

namespace {

struct TScreenSleepState {
    std::unique_ptr<IScreenSleepBackend> Backend;
    bool Held = false;
};

TScreenSleepState& State()
{
    static TScreenSleepState state;
    return state;
}

IScreenSleepBackend& Backend()
{
    TScreenSleepState& s = State();
    // Made on the first hold or release rather than at start-up; a backend a test set earlier is
    // kept.
    if (!s.Backend)
        s.Backend = MakeDBusScreenSleepBackend();
    return *s.Backend;
}

} // namespace

void AllowScreenSleep(bool allow)
{
    if (allow)
        ReleaseDisplay();
    else
        KeepDisplayAwake();
}

void KeepDisplayAwake()
{
    if (State().Held)
        return;
    State().Held = true;
    Backend().Inhibit();
}

void ReleaseDisplay()
{
    if (!State().Held)
        return;
    State().Held = false;
    Backend().Release();
}

bool DisplayHeld() { return State().Held; }

void SetScreenSleepBackendForTesting(std::unique_ptr<IScreenSleepBackend> backend)
{
    // A null backend leaves Backend empty, so the next Backend() call makes a fresh D-Bus one.
    State().Backend = std::move(backend);
    State().Held = false;
}

} // namespace mirelo::platform
