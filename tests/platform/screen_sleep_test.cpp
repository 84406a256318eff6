// Holding the display awake, and the application's life-cycle events.

#include "platform/app_events.h"
#include "platform/screen_sleep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mirelo::platform {
namespace {

// Records each backend call by name, so the test can count how often the display was inhibited and
// released.
class TCountingBackend final : public IScreenSleepBackend {
public:
    explicit TCountingBackend(std::vector<std::string>& log)
        : FLog(log)
    {
    }
    void Inhibit() override { FLog.push_back("inhibit"); }
    void Release() override { FLog.push_back("release"); }

private:
    std::vector<std::string>& FLog;
};

TEST(ScreenSleep, TheDisplayIsHeldOnceAndReleasedOnce)
{
    std::vector<std::string> log;
    // The recording backend is installed before any hold, so every inhibit and release made below
    // lands in log. The nullptr at the end takes it out again.
    SetScreenSleepBackendForTesting(std::make_unique<TCountingBackend>(log));
    AllowScreenSleep(false);
    EXPECT_TRUE(DisplayHeld());
    // A second hold while already held, and the repeated AllowScreenSleep(false), must not inhibit
    // again. The expected log has one inhibit only.
    KeepDisplayAwake();
    AllowScreenSleep(false);
    AllowScreenSleep(true);
    EXPECT_FALSE(DisplayHeld());
    // The display was already let go by AllowScreenSleep(true), so this must not add a second
    // release.
    ReleaseDisplay();
    EXPECT_EQ(log, (std::vector<std::string> { "inhibit", "release" }));
    SetScreenSleepBackendForTesting(nullptr);
}

TEST(AppEvents, HandlersHearEventsInOrderAndMayLeaveWhileHearing)
{
    ASSERT_TRUE(ApplicationEventServiceAvailable());
    std::vector<std::string> heard;
    int32_t second = 0;
    // The first handler unsubscribes the second during its own call, so the second is never heard,
    // not even on the first delivery. The expected list pins the two event values as 3 and 1.
    const int32_t first = SubscribeApplicationEvents([&](TApplicationEvent e) {
        heard.push_back("first " + std::to_string(int(e)));
        UnsubscribeApplicationEvents(second);
        return true;
    });
    second = SubscribeApplicationEvents([&](TApplicationEvent e) {
        heard.push_back("second " + std::to_string(int(e)));
        return true;
    });
    DeliverApplicationEvent(TApplicationEvent::EnteredBackground);
    DeliverApplicationEvent(TApplicationEvent::BecameActive);
    // With both handlers gone, the last delivery adds nothing to heard.
    UnsubscribeApplicationEvents(first);
    DeliverApplicationEvent(TApplicationEvent::BecameActive);
    EXPECT_EQ(heard, (std::vector<std::string> { "first 3", "first 1" }));
}

} // namespace
} // namespace mirelo::platform
