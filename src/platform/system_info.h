#pragma once

// What the platform tells about the screen and input devices, and the program's
// own version. These need the application object: call them after it exists.

#include <QString>

namespace mirelo::platform {

// True once the application object exists (and until it is gone).
bool ApplicationExists();

// The device pixel ratio of the primary screen; 1 when there is no screen.
float ScreenPixelRatio();
// True when a touch screen is attached.
bool HasTouchScreen();

// Major and minor version of the program, fixed at build time.
int AppVersionMajor();
int AppVersionMinor();

} // namespace mirelo::platform
