#pragma once

// Keeping the display awake while a lesson plays. The desktop's screen saver
// is asked through the freedesktop.org screen-saver service on the session
// D-Bus (Inhibit / UnInhibit); where there is no such service (no session bus,
// a bare X server, tests) nothing happens.
//
// User-interface thread only.

#include <memory>

namespace mirelo::platform {

// How the display is held; the program's is the D-Bus one.
class IScreenSleepBackend {
public:
    virtual ~IScreenSleepBackend() = default;
    // Holds the display awake until Release.
    virtual void Inhibit() = 0;
    virtual void Release() = 0;
};

// true: ReleaseDisplay; false: KeepDisplayAwake.
void AllowScreenSleep(bool allow);
// Holds the display awake (once: a second call while held does nothing).
void KeepDisplayAwake();
// Lets the display sleep again (nothing when it is not held).
void ReleaseDisplay();
// The display is held now.
bool DisplayHeld();

// Puts a backend in place (tests); null restores the D-Bus one. The hold is
// forgotten, not released.
void SetScreenSleepBackendForTesting(std::unique_ptr<IScreenSleepBackend> backend);

// The D-Bus backend.
std::unique_ptr<IScreenSleepBackend> MakeDBusScreenSleepBackend();

} // namespace mirelo::platform
