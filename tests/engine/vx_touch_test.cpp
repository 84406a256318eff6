/*
 * Tests how TVXTouchManager turns a list of touch points and one action into per-slot down, move
 * and up callbacks, and how TVXTouchItem::HasTouch matches a point. TTouchLog hooks all three
 * callbacks and records which slot sent each one. Points builds the input lists. Each check starts
 * from a new manager, because slots keep their touched state between calls.
 */
#include "engine/vx_touch.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace mirelo {

namespace {

// Records "slot:down", "slot:move", "slot:up" in order.
struct TTouchLog {
    std::vector<QString> Events;

    void Attach(TVXTouchManager& manager)
    {
        // The outer lambda fixes the event name and returns the real callback. The sender is found
        // by comparing its address with each Item(i), so a sender that is not one of the slots
        // logs nothing.
        auto handler = [this, &manager](const char* what) {
            return [this, &manager, what](TObject* sender) {
                for (int32_t i = 0; i < TVXTouchManager::SlotCount; ++i)
                    if (&manager.Item(i) == sender)
                        Events.push_back(QString::number(i) + u':' + QLatin1String(what));
            };
        };
        manager.SetOnItemDown(handler("down"));
        manager.SetOnItemMove(handler("move"));
        manager.SetOnItemUp(handler("up"));
    }
};

// Point i gets id i at (10 * i + offset, 5). For example, Points(2, 3) gives (3, 5) and (13, 5).
std::vector<TTouchPoint> Points(int count, float offset = 0)
{
    std::vector<TTouchPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({ i, TPointF { 10.0f * float(i) + offset, 5 } });
    return points;
}

using Log = std::vector<QString>;

} // namespace

TEST(TouchManager, OnlySlotZeroIsTheFirstFinger)
{
    TVXTouchManager manager;
    EXPECT_TRUE(manager.Item(0).FirstFinger);
    for (int i = 1; i < TVXTouchManager::SlotCount; ++i)
        EXPECT_FALSE(manager.Item(i).FirstFinger);
}

TEST(TouchManager, EventSequencesGiveDownMoveUpPerFinger)
{
    struct TStep {
        int Count;
        TTouchAction Action;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        Log Expected;
    };
    // The cases pin the rules: a new point count releases the touched slots before pressing again,
    // a move on an untouched slot reports a down, and only five slots are filled from six points.
    const TCase cases[] = {
        { "one finger", { { 1, TTouchAction::Down }, { 1, TTouchAction::Move }, { 1, TTouchAction::Up } },
          { "0:down", "0:move", "0:up" } },
        // The count changed: the first finger is released, then both press.
        { "second finger", { { 1, TTouchAction::Down }, { 2, TTouchAction::Down } },
          { "0:down", "0:up", "0:down", "1:down" } },
        { "move of an untouched slot is a down", { { 1, TTouchAction::Move }, { 1, TTouchAction::Move } },
          { "0:down", "0:move" } },
        { "six points: five slots", { { 6, TTouchAction::Down }, { 6, TTouchAction::Move } },
          { "0:down", "1:down", "2:down", "3:down", "4:down", "0:move", "1:move", "2:move", "3:move", "4:move" } },
        // After an up action every slot is released (no second up event).
        { "up releases every slot", { { 2, TTouchAction::Down }, { 2, TTouchAction::Up }, { 2, TTouchAction::Move } },
          { "0:down", "1:down", "0:up", "1:up", "0:down", "1:down" } },
        { "cancel does nothing", { { 1, TTouchAction::Down }, { 1, TTouchAction::Cancel } },
          { "0:down" } },
        { "a second down on a touched slot is ignored", { { 1, TTouchAction::Down }, { 1, TTouchAction::Down } },
          { "0:down" } },
    };
    // Each case gets a new manager and log, so touched slots from one case cannot turn the next
    // case's downs into ignored repeats.
    for (const TCase& c : cases) {
        TVXTouchManager manager;
        TTouchLog log;
        log.Attach(manager);
        for (const TStep& step : c.Steps)
            manager.TouchEvent(Points(step.Count), step.Action);
        EXPECT_EQ(log.Events, c.Expected) << c.Name;
    }
}

TEST(TouchManager, UpKeepsTheLastReportedLocation)
{
    TVXTouchManager manager;
    TPointF seen { -1, -1 };
    manager.SetOnItemUp([&](TObject* sender) { seen = static_cast<TVXTouchItem*>(sender)->Location; });
    manager.TouchEvent(Points(1, 3), TTouchAction::Down);
    manager.TouchEvent(Points(1, 7), TTouchAction::Move);
    // The up points sit at x = 50, but the callback must still see (7, 5) from the move: Up
    // reports the last location and ignores the points it is given.
    manager.TouchEvent(Points(1, 50), TTouchAction::Up);
    EXPECT_EQ(seen, (TPointF { 7, 5 }));
    EXPECT_FALSE(manager.Item(0).Touched);
    EXPECT_EQ(manager.TouchCount(), 0);
}

TEST(TouchManager, DisableTouchesReleasesSilently)
{
    TVXTouchManager manager;
    TTouchLog log;
    log.Attach(manager);
    manager.TouchEvent(Points(3), TTouchAction::Down);
    // DisableTouches clears every slot without callbacks, so the log still holds only the three
    // downs.
    manager.DisableTouches();
    EXPECT_EQ(log.Events.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(manager.Item(i).Touched);
    EXPECT_EQ(manager.TouchCount(), 0);
}

TEST(TouchItem, HasTouchComparesRoundedLocations)
{
    TVXTouchItem item;
    item.Location = { 10.4f, 20.6f };
    // Both sides are rounded before they are compared. 10.4 and 9.6 both give 10, and 20.6 and
    // 21.4 both give 21, so this matches. (11, 21) differs in x, and an empty list never matches.
    EXPECT_TRUE(item.HasTouch({ { 0, { 9.6f, 21.4f } } }));
    EXPECT_FALSE(item.HasTouch({ { 0, { 11.0f, 21.0f } } }));
    EXPECT_FALSE(item.HasTouch({}));
}

} // namespace mirelo
