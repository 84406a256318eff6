// The host area: the pointer event sequence it sends to the scene's host, its
// answers with and without a handler, its property text, clone and round trip
// through a saved scene.

#include "objects/vx_external.h"

#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

// One handler call as recorded: task, ID, object and sender. The defaulted equality lets a whole
// event be compared at once.
struct TEvent {
    TMouseTask Task;
    int16_t ID;
    TVXObjBase* Obj;
    TObject* Sender;
    friend bool operator==(const TEvent&, const TEvent&) = default;
};

// A scene holding one host area of 20 x 20 at (10, 10) with name ID 7; events collects the
// handler's calls in order.
class HostAreaTest : public ::testing::Test {
protected:
    TVXScene scene;
    TVXObjExternal* area = nullptr;
    std::vector<TEvent> events;
    // The handler takes (sets Processed for) the tasks listed here.
    std::vector<TMouseTask> taken;

    void SetUp() override
    {
        // Kinds are registered before the area is made and added to the scene.
        RegisterObjectKinds();
        auto obj = std::make_unique<TVXObjExternal>();
        obj->FName = QStringLiteral("Host");
        obj->SetNameID(7);
        obj->SetSize(20, 20);
        obj->Fx = 10;
        obj->Fy = 10;
        // The scene takes ownership, and area points at the added object for as long as the
        // fixture's scene lives.
        area = static_cast<TVXObjExternal*>(scene.AddObject(std::move(obj)));
    }

    void Listen()
    {
        // Each call first checks that Processed comes in false, then logs the event and answers
        // true only for tasks listed in taken. Calling Listen again replaces the handler.
        scene.OnMouseEvent = [this](TObject* sender, TMouseTask task, int16_t id, TVXObjBase* obj, bool& processed) {
            EXPECT_FALSE(processed) << "Processed starts false";
            events.push_back({task, id, obj, sender});
            processed = std::find(taken.begin(), taken.end(), task) != taken.end();
        };
    }

    std::vector<TMouseTask> Tasks() const
    {
        std::vector<TMouseTask> tasks;
        for (const TEvent& e : events)
            tasks.push_back(e.Task);
        return tasks;
    }
};

using enum TMouseTask;

TEST_F(HostAreaTest, MovesSendOverOnceMoveEachTimeLeaveOnce)
{
    // The event sequence must be the same whether clicks are ignored or taken.
    for (bool ignoreClick : {true, false}) {
        SCOPED_TRACE(ignoreClick);
        events.clear();
        // Reset so each pass starts with the pointer outside.
        area->FMouseIn = false;
        area->SetIgnoreClick(ignoreClick);
        Listen();
        const struct {
            float X, Y;
        } path[] = {{0, 0}, {5, 5}, {15, 15}, {16, 16}, {29, 29}, {30, 15}, {40, 40}, {50, 50}, {10, 10}};
        for (const auto& p : path)
            area->MouseMove(p.X, p.Y);
        EXPECT_EQ(Tasks(), (std::vector<TMouseTask> {mtOver, mtMove, mtMove, mtLeave, mtOver}));
        ASSERT_FALSE(events.empty());
        // The sender is the scene, and the ID is the name ID 7.
        EXPECT_EQ(events[0], (TEvent {mtOver, 7, area, &scene}));
        EXPECT_TRUE(area->FMouseIn);
    }
}

TEST_F(HostAreaTest, AnswersAreWhatTheHandlerSets)
{
    Listen();
    // With nothing in taken, every answer is false although events are still sent.
    EXPECT_FALSE(area->MouseMove(15, 15));
    EXPECT_FALSE(area->MouseMove(16, 15));
    taken = {mtOver, mtMove, mtLeave, mtDown, mtUp};
    EXPECT_TRUE(area->MouseMove(17, 15));
    // (40, 15) is outside, so Leave is sent and taken; (41, 15) sends nothing at all.
    EXPECT_TRUE(area->MouseMove(40, 15));
    EXPECT_FALSE(area->MouseMove(41, 15)) << "outside: no event, false";

    TMouseGestureInfo gesture;
    events.clear();
    // Presses inside send Down, while the presses at (30, 15) and (5, 5) send no event, so only
    // Down and Up are logged.
    EXPECT_TRUE(area->MouseDown(10, 10));
    EXPECT_FALSE(area->MouseDown(30, 15)) << "the right edge is outside";
    EXPECT_FALSE(area->MouseDown(5, 5));
    EXPECT_TRUE(area->MouseUp(100, 100, gesture)) << "releases report wherever they are";
    EXPECT_EQ(Tasks(), (std::vector<TMouseTask> {mtDown, mtUp}));
    taken.clear();
    EXPECT_FALSE(area->MouseDown(12, 12));
    EXPECT_FALSE(area->MouseUp(12, 12, gesture));
}

TEST_F(HostAreaTest, HiddenOrInactiveAreasAnswerFalseWithoutEvents)
{
    Listen();
    taken = {mtOver, mtMove, mtLeave, mtDown, mtUp};
    TMouseGestureInfo gesture;
    for (int i = 0; i < 2; ++i) {
        // Pass 0 hides the area and pass 1 makes it inactive; neither sends any event.
        area->FEnabled = i != 0;
        area->FActive = i == 0;
        EXPECT_FALSE(area->MouseMove(15, 15));
        EXPECT_FALSE(area->MouseDown(15, 15));
        EXPECT_FALSE(area->MouseUp(15, 15, gesture));
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(HostAreaTest, WithoutHandlerTheBaseAnswersAndTheFlagStays)
{
    TMouseGestureInfo gesture;
    // Without a handler the move is not answered, and FMouseIn stays false.
    EXPECT_FALSE(area->MouseMove(15, 15));
    EXPECT_FALSE(area->FMouseIn);
    EXPECT_FALSE(area->MouseDown(15, 15));
    EXPECT_FALSE(area->MouseUp(15, 15, gesture));
    // With clicks taken, the base hit test answers the move.
    area->SetIgnoreClick(false);
    EXPECT_TRUE(area->MouseMove(15, 15));
    EXPECT_FALSE(area->MouseDown(15, 15)) << "a press answers false without a handler";
}

TEST_F(HostAreaTest, HitTestsAreTheWholeRectangle)
{
    EXPECT_EQ(area->ID(), -1);
    EXPECT_TRUE(area->PtInObject(10, 10));
    EXPECT_TRUE(area->PtInObject(29, 29));
    EXPECT_FALSE(area->PtInObject(30.6f, 15));
    // IsSolidAt takes points local to the area: (0, 0) is its corner, and x 20 is past its width.
    EXPECT_TRUE(area->IsSolidAt(0, 0));
    EXPECT_FALSE(area->IsSolidAt(20, 0));
    // The area also exposes the host interface, which reports the same name ID.
    auto* host = dynamic_cast<IVXExternalKind*>(static_cast<TVXObjBase*>(area));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->NameID(), 7);
}

TEST_F(HostAreaTest, PropertyTextCloneAndSavedScene)
{
    area->SetNameID(-3);
    EXPECT_TRUE(area->PropertiesToText().endsWith(QStringLiteral("\rNameID:-3\r")));

    TVXObjExternal read;
    read.SetPropertyFromText(QStringLiteral("NameID"), QStringLiteral("-3"));
    EXPECT_EQ(read.NameID(), -3);
    // Text that is not a number sets 0, and a key in the wrong case is ignored, so "5" leaves 0.
    read.SetPropertyFromText(QStringLiteral("NameID"), QStringLiteral("north"));
    EXPECT_EQ(read.NameID(), 0);
    read.SetPropertyFromText(QStringLiteral("nameid"), QStringLiteral("5"));
    EXPECT_EQ(read.NameID(), 0);

    auto copy = scene.CreateNewFrom(area);
    auto* clone = dynamic_cast<TVXObjExternal*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->NameID(), -3);
    EXPECT_EQ(clone->Style(), 255);

    platform::TTempFolder folder;
    const QString path = folder.FilePath(QStringLiteral("host.gmf"));
    // Text captured before saving, for comparison with the loaded area's text.
    const QString text = area->PropertiesToText();
    ASSERT_TRUE(scene.SaveToFile(path));
    TVXScene back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // Looked up by name in the loaded scene; the name ID, the ID -1 and the whole property text
    // survive the save and load.
    auto* loaded = dynamic_cast<TVXObjExternal*>(back.GetObjectName(QStringLiteral("Host")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->NameID(), -3);
    EXPECT_EQ(loaded->ID(), -1);
    EXPECT_EQ(loaded->PropertiesToText(), text);
}

} // namespace
} // namespace mirelo
