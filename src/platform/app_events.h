#pragma once

// The application's life-cycle events: the whole program became active, is
// about to become inactive, went to the background, is about to end. On a
// desktop they follow the state Qt reports for the application (active,
// inactive, hidden or suspended) and its end; the mobile-only ones (low memory,
// time change, open URL, finished launching) never arrive here.
//
// User-interface thread only.

#include <cstdint>
#include <functional>

namespace mirelo::platform {

enum class TApplicationEvent {
    FinishedLaunching,
    BecameActive,
    WillBecomeInactive,
    EnteredBackground,
    WillBecomeForeground,
    WillTerminate,
    LowMemory,
    TimeChange,
    OpenURL,
};

// The handler answers whether it handled the event.
using TApplicationEventHandler = std::function<bool(TApplicationEvent)>;

// True when the platform reports application events (an application object
// exists).
bool ApplicationEventServiceAvailable();
// Registers a handler; the answer identifies it (never 0).
int32_t SubscribeApplicationEvents(TApplicationEventHandler handler);
void UnsubscribeApplicationEvents(int32_t id);
// Hands an event to every handler, in the order they registered (the Qt
// backend calls it; tests too).
void DeliverApplicationEvent(TApplicationEvent event);

} // namespace mirelo::platform
