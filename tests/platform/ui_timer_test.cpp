/*
 * Tests for TTimer, run under TManualTimers, a driver that takes the place of the system clock and
 * the event loop while it exists. Advance moves the clock forward and fires each due timer, and
 * MonotonicMilliseconds reads that timer's due time while its handler runs. MakeTimer gives each
 * timer a handler that appends its name and the clock to a shared TFireLog, and each test compares
 * the log with the order it expects. The last tests check the clock hook on its own and a timer on
 * the real Qt event loop.
 */
#include "platform/ui_timer.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mirelo {
namespace {

using platform::MonotonicMilliseconds;
using platform::TManualTimers;

// (timer name, clock when it fired)
using TFireLog = std::vector<std::pair<std::string, int64_t>>;

// The handler holds the log by reference and the name by copy, so the log must outlive every
// firing of the timer.
std::unique_ptr<TTimer> MakeTimer(uint32_t interval, const std::string& name, TFireLog& log)
{
    auto t = std::make_unique<TTimer>();
    t->SetInterval(interval);
    t->OnTimer = [&log, name](TObject*) { log.emplace_back(name, MonotonicMilliseconds()); };
    return t;
}

TEST(ManualTimers, DueTimersFireInTimeOrderWithTheClockAtTheirDueTime)
{
    TManualTimers manual(1000);
    TFireLog log;
    auto a = MakeTimer(30, "a", log);
    auto b = MakeTimer(50, "b", log);
    EXPECT_EQ(MonotonicMilliseconds(), 1000);
    manual.Advance(100);
    // From 1000, a (every 30) falls due at 1030, 1060 and 1090, and b (every 50) at 1050 and 1100;
    // the driver merges them by due time.
    EXPECT_EQ(log, (TFireLog { { "a", 1030 }, { "b", 1050 }, { "a", 1060 }, { "a", 1090 }, { "b", 1100 } }));
    EXPECT_EQ(manual.Now(), 1100);
    EXPECT_EQ(MonotonicMilliseconds(), 1100);
    log.clear();
    manual.Advance(29); // a is due at 1120: fires; b at 1150: not yet
    EXPECT_EQ(log, (TFireLog { { "a", 1120 } }));
}

TEST(ManualTimers, TimersDueAtTheSameTimeFireInTheOrderTheyWereMade)
{
    TManualTimers manual;
    TFireLog log;
    auto first = MakeTimer(10, "first", log);
    auto second = MakeTimer(10, "second", log);
    manual.Advance(10);
    EXPECT_EQ(log, (TFireLog { { "first", 10 }, { "second", 10 } }));
}

TEST(ManualTimers, StoppedTimersDoNotFireAndEnablingRestartsTheInterval)
{
    struct Case {
        const char* What;
        // Acts on a timer of interval 100 made at time 0.
        std::function<void(TTimer&, TManualTimers&)> Act;
        TFireLog Expected; // until time 400
    };
    const std::vector<Case> cases = {
        { "disabled", [](TTimer& t, TManualTimers&) { t.SetEnabled(false); }, {} },
        { "interval 0", [](TTimer& t, TManualTimers&) { t.SetInterval(0); }, {} },
        { "enabled again at 40",
            [](TTimer& t, TManualTimers& m) {
                m.Advance(40);
                // Enabling a timer that is already running restarts its interval from 40, so it
                // fires at 140, 240 and 340, and 440 lies past the end.
                t.SetEnabled(true);
            },
            { { "t", 140 }, { "t", 240 }, { "t", 340 } } },
        { "interval changed at 60",
            [](TTimer& t, TManualTimers& m) {
                m.Advance(60);
                // The new interval counts from 60: 110, 160 and so on to 360.
                t.SetInterval(50);
            },
            { { "t", 110 }, { "t", 160 }, { "t", 210 }, { "t", 260 }, { "t", 310 }, { "t", 360 } } },
        { "disabled, then enabled at 150",
            [](TTimer& t, TManualTimers& m) {
                t.SetEnabled(false);
                m.Advance(150);
                t.SetEnabled(true);
            },
            { { "t", 250 }, { "t", 350 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A new driver for each case starts the clock at 0, so each timer is made at time 0.
        TManualTimers manual;
        TFireLog log;
        auto t = MakeTimer(100, "t", log);
        c.Act(*t, manual);
        // An Act may already have moved the clock, so each case advances only what is left up to
        // 400.
        manual.Advance(400 - manual.Now());
        EXPECT_EQ(log, c.Expected);
    }
}

TEST(ManualTimers, HandlersMayStopOrDestroyTimersWhileTimeAdvances)
{
    TManualTimers manual;
    TFireLog log;
    auto once = MakeTimer(10, "once", log);
    once->OnTimer = [&](TObject* sender) {
        log.emplace_back("once", MonotonicMilliseconds());
        // Disabling the timer from inside its own handler keeps once from firing again at 20, 30
        // and later.
        static_cast<TTimer*>(sender)->SetEnabled(false);
    };
    auto victim = MakeTimer(20, "victim", log);
    std::unique_ptr<TTimer> self = MakeTimer(15, "self", log);
    // At 15 this destroys its own timer and victim, whose first due time was 20, so neither fires
    // again and the driver has to skip both.
    self->OnTimer = [&](TObject*) {
        log.emplace_back("self", MonotonicMilliseconds());
        self.reset(); // destroys the timer whose handler runs
        victim.reset(); // and another one that was due later
    };
    manual.Advance(100);
    EXPECT_EQ(log, (TFireLog { { "once", 10 }, { "self", 15 } }));
    EXPECT_EQ(self, nullptr);
}

TEST(ManualTimers, TimersMadeBeforeTheManualDriverAreTakenOverAndGivenBack)
{
    TFireLog log;
    auto t = MakeTimer(100, "t", log);
    {
        // The driver starts its clock at 5000 and counts t's interval from there, so t fires at
        // 5100, between late's 5070 and 5140.
        TManualTimers manual(5000);
        auto late = MakeTimer(70, "late", log);
        manual.Advance(150);
        EXPECT_EQ(log, (TFireLog { { "late", 5070 }, { "t", 5100 }, { "late", 5140 } }));
    }
    // Without the driver the clock is the system's again, and never goes back.
    const int64_t a = MonotonicMilliseconds();
    const int64_t b = MonotonicMilliseconds();
    EXPECT_LE(a, b);
    EXPECT_THROW(
        {
            TManualTimers one;
            TManualTimers two;
        },
        std::logic_error);
    // A second driver made while one is active throws; once the first is destroyed too, no driver
    // is active.
    EXPECT_EQ(TManualTimers::Active(), nullptr);
}

TEST(MonotonicClock, AnInstalledClockIsReadUntilItIsRemoved)
{
    platform::SetMonotonicClockForTesting([] { return int64_t(42); });
    EXPECT_EQ(MonotonicMilliseconds(), 42);
    // An empty function removes the installed clock, so the system clock is read again.
    platform::SetMonotonicClockForTesting({});
    EXPECT_GE(MonotonicMilliseconds(), 0);
}

// The real event loop: a timer fires from it, and may destroy itself from its
// handler (the Qt timer behind it is freed once its signal has returned).
TEST(Timer, FiresFromTheEventLoopAndMayDestroyItselfThere)
{
    int fired = 0;
    auto t = std::make_unique<TTimer>();
    t->SetInterval(5);
    t->OnTimer = [&](TObject*) {
        ++fired;
        t.reset();
    };
    QElapsedTimer clock;
    clock.start();
    while (t && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(t, nullptr);
    QCoreApplication::processEvents(); // the deferred delete of the Qt timer
    // Runs the posted deferred deletions now, so the Qt timer is freed within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace mirelo
