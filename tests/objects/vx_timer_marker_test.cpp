// Timers and markers on simulated frames: when a timer fires, AutoDie, what
// restarts its count, clones; when a scroll carries a marker across the view's
// edge, and its one-shot collision trigger. Both round-trip through records.

#include "objects/vx_marker.h"
#include "objects/vx_timer.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "object_scene.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

using testing::GetProp;
using testing::SetProp;



// Each test owns one world, and every timer MakeTimer adds stays in it. A case therefore
// deactivates its timer before the next is made, or old ticks would show up in later counts.
class Timer : public ::testing::Test {
protected:
    testing::TObjectScene world;

    // Names the timer T plus its interval, e.g. "T30". A fresh timer is inactive (see
    // PropertiesAndRecord), so callers must set pcActive themselves.
    TVXObjTimer* MakeTimer(int interval, bool autoDie)
    {
        auto obj = std::make_unique<TVXObjTimer>();
        obj->FInterval = int16_t(interval);
        obj->FAutoDie = autoDie;
        TVXObjTimer* raw = world.Add(std::move(obj), QStringLiteral("T%1").arg(interval));
        // This logged "tick" is the only thing Firings counts.
        testing::TObjectScene::SetEvent(raw, TVXEventSlot::User, QStringLiteral("Log \"tick\""));
        return raw;
    }

    // The frames (from 1) in which the timers fired, over count frames.
    std::vector<int> Firings(int count)
    {
        std::vector<int> frames;
        for (int f = 1; f <= count; ++f) {
            world.Frame();
            // Adds one entry for each line said in the frame, so two firings in frame 4 give {4,
            // 4}.
            for (qsizetype n = world.TakeSaid().size(); n > 0; --n)
                frames.push_back(f);
        }
        return frames;
    }
};

TEST_F(Timer, FiresEveryIntervalFramesOrOnceWithAutoDie)
{
    ASSERT_TRUE(world.Loaded);
    const struct {
        int Interval;
        bool AutoDie;
        int Frames;
        std::vector<int> Expected;
    } cases[] = {
        {1, false, 4, {1, 2, 3, 4}},
        {30, false, 95, {30, 60, 90}},
        {3, true, 12, {3}},
        {0, false, 3, {1, 2, 3}},  // from the text: every frame
        {-4, false, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Interval);
        TVXObjTimer* t = MakeTimer(c.Interval, c.AutoDie);
        SetProp(t, pcActive, 1);
        // Interval 30 over 95 frames fires at 30, 60 and 90, and the next firing would be 120.
        // Intervals 0 and -4 both fire in every frame.
        EXPECT_EQ(Firings(c.Frames), c.Expected);
        // AutoDie leaves the timer inactive after its single firing. The other timers stay active.
        EXPECT_EQ(t->Active(), !c.AutoDie);
        SetProp(t, pcActive, 0);
    }
}

TEST_F(Timer, ActivatingAgainKeepsTheCountAndAClonedActiveTimerFiresAtOnce)
{
    TVXObjTimer* t = MakeTimer(5, false);
    SetProp(t, pcActive, 1);
    EXPECT_TRUE(Firings(3).empty());
    // Three frames of five have passed, so this call's second frame is the fifth overall.
    SetProp(t, pcActive, 1); // already active: the count goes on
    EXPECT_EQ(Firings(2), std::vector<int> {2});
    // Hidden timers do not count.
    t->SetVisible(false);
    // Ten frames while hidden produce no tick, and the count resumes once the timer is visible
    // again.
    EXPECT_TRUE(Firings(10).empty());
    t->SetVisible(true);
    auto* copy = dynamic_cast<TVXObjTimer*>(world.scene.NewFrom(t));
    ASSERT_NE(copy, nullptr);
    // The clone of an active timer starts active with Countdown 0, which is why it fires in its
    // very first frame.
    EXPECT_TRUE(copy->Active());
    EXPECT_EQ(copy->Countdown(), 0);
    // The original is switched off so that only the clone logs.
    SetProp(t, pcActive, 0);
    world.scene.SetPlaying(true);
    // The clone fires in its first frame, then every five.
    EXPECT_EQ(Firings(6), (std::vector<int> {1, 6}));
}

TEST_F(Timer, PropertiesAndRecord)
{
    TVXObjTimer t;
    EXPECT_FALSE(t.Active());
    // A fresh timer counts down from 100.
    EXPECT_EQ(t.Countdown(), 100);
    SetProp(&t, pcInterval, 0);
    // An interval of 0 reads back as 1, and 7.5 rounds to 8.
    EXPECT_EQ(GetProp(&t, pcInterval), 1);
    SetProp(&t, pcInterval, 7.5);
    EXPECT_EQ(GetProp(&t, pcInterval), 8);
    SetProp(&t, pcAutoDie, 0);
    EXPECT_EQ(GetProp(&t, pcAutoDie), 0);
    t.SetPropertyFromText(QStringLiteral("Interval"), QStringLiteral("many"));
    // Text that does not convert leaves FInterval at 10.
    EXPECT_EQ(t.FInterval, 10);
    t.SetPropertyFromText(QStringLiteral("Active"), QStringLiteral("1"));
    const QString text = t.PropertiesToText();
    // Interval and AutoDie come last in the text, each line ended by a carriage return.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\rInterval:10\rAutoDie:0\r")));
    TDataStringList listed;
    t.GetPropsToList(listed);
    // The code list ends with the same two properties in the same order.
    EXPECT_EQ(listed.GetData(listed.Count() - 2), pcInterval);
    EXPECT_EQ(listed.GetData(listed.Count() - 1), pcAutoDie);

    // Loaded inactive, whatever the text said.
    TMemoryStream stream(testing::RecordOf(t));
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjTimer*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Active());
    // The source is made inactive too, so the two records can be compared byte for byte.
    t.FActive = false;
    EXPECT_EQ(testing::RecordOf(*back), testing::RecordOf(t));
}

class Marker : public ::testing::Test {
protected:
    // The view is 640 by 400. The "whole view or more" cases move 720 in x and 510 in y, which
    // exceed these sizes.
    testing::TObjectScene world {{}, 640, 400};

    TVXObjMarker* MakeMarker(float x, float y)
    {
        TVXObjMarker* m = world.Add(std::make_unique<TVXObjMarker>(), QStringLiteral("M"));
        m->Fx = x;
        m->Fy = y;
        // OnInView is the marker's user event (see macroUserName), so this log line marks each
        // firing.
        testing::TObjectScene::SetEvent(m, TVXEventSlot::User, QStringLiteral("Log \"in view\""));
        return m;
    }
};

TEST_F(Marker, ScrollingAcrossTheViewsEdgeRunsOnInView)
{
    ASSERT_TRUE(world.Loaded);
    const struct {
        TPointF From;
        TPointF To;
        bool Fires;
        const char* What;
    } cases[] = {
        {{10, 100}, {-5, 100}, true, "x crosses 0"},
        {{-5, 100}, {10, 100}, true, "x crosses back"},
        {{0, 100}, {-5, 100}, false, "x starts on 0"},
        {{700, 100}, {-20, 100}, false, "a whole view or more"},
        {{700, 10}, {-20, -10}, false, "the vertical test is skipped after a far x crossing"},
        {{100, 10}, {100, -10}, true, "y crosses 0"},
        {{100, 500}, {100, -10}, false, "y: a whole view or more"},
        {{100, 10}, {90, 5}, false, "no crossing"},
    };
    for (const auto& c : cases) {
        TVXObjMarker* m = MakeMarker(c.From.X, c.From.Y);
        m->ChangePosition({c.To.X - c.From.X, c.To.Y - c.From.Y});
        // Any logged line counts as a firing.
        EXPECT_EQ(!world.TakeSaid().isEmpty(), c.Fires) << c.What;
        // Each case's marker is deleted before the next one is made, so at most one marker can
        // log.
        world.scene.DeleteThis(m);
        world.Frame();
    }
    // Locked, hidden or inactive markers do not fire.
    TVXObjMarker* m = MakeMarker(10, 100);
    m->FLocked = true;
    // While locked, the move from 10 to -5 crosses x 0 but logs nothing.
    m->ChangePosition({-15, 0});
    m->FLocked = false;
    m->FActive = false;
    m->ChangePosition({-15, 0});
    m->FActive = true;
    m->FEnabled = false;
    // While disabled, the move from -20 to 10 crosses back over 0 and still logs nothing.
    m->ChangePosition({30, 0});
    EXPECT_TRUE(world.TakeSaid().isEmpty());
}

TEST_F(Marker, TheTriggerRunsOnCollideOnceUntilRearmed)
{
    TVXObjMarker* m = MakeMarker(100, 100);
    m->SetSize(20, 20);
    testing::TObjectScene::SetEvent(m, TVXEventSlot::Collide, QStringLiteral("Log \"hit\""));
    TVXObjMarker* other = world.Add(std::make_unique<TVXObjMarker>(), QStringLiteral("Other"));
    other->Fx = 200;
    other->Fy = 100;
    other->SetSize(20, 20);
    m->FWillCollideObj = other;
    // The two 20-by-20 markers start 100 apart, with the trigger armed toward the other.
    m->FCollide = true;
    world.Frame(3);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    // The other marker now spans x 110..130 and overlaps this one's 100..120.
    other->Fx = 110;
    world.Frame(3);
    // Three overlapping frames log a single "hit", because the firing clears FCollide.
    EXPECT_EQ(world.TakeSaid(), QStringList {"hit"});
    EXPECT_FALSE(m->FCollide);
    m->FCollide = true;
    world.Frame();
    // Re-arming fires again on the very next overlapping frame.
    EXPECT_EQ(world.TakeSaid(), QStringList {"hit"});
}

TEST_F(Marker, PropertyTextRecordAndClone)
{
    TVXObjMarker m;
    // A fresh marker is 20 by 50 and answers OnInView as its user event.
    EXPECT_EQ(m.Width(), 20);
    EXPECT_EQ(m.Height(), 50);
    EXPECT_EQ(m.macroUserName, QStringLiteral("OnInView"));
    m.SetPropertyFromText(QStringLiteral("NameID"), QStringLiteral("12"));
    EXPECT_TRUE(m.PropertiesToText().endsWith(QStringLiteral("\rNameID:12\r")));
    m.SetPropertyFromText(QStringLiteral("NameID"), QStringLiteral("x"));
    // NameID text that does not convert reads back as identifier 0.
    EXPECT_EQ(m.Identifier(), 0);
    m.FNameID = 7;
    const QByteArray record = testing::RecordOf(m);
    TMemoryStream stream(record);
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjMarker*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Identifier(), 7);
    EXPECT_EQ(testing::RecordOf(*back), record);
    TVXObjMarker* placed = world.Add(std::make_unique<TVXObjMarker>(), QStringLiteral("M"));
    placed->FNameID = 4;
    auto* copy = dynamic_cast<TVXObjMarker*>(world.scene.NewFrom(placed));
    ASSERT_NE(copy, nullptr);
    // The clone does not take the source's identifier 4; it gets 0 and keeps the OnInView name.
    EXPECT_EQ(copy->Identifier(), 0);
    EXPECT_EQ(copy->macroUserName, QStringLiteral("OnInView"));
}

} // namespace
} // namespace mirelo
