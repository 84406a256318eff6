// The button: state animations (back and forth, round again, downwards, one
// frame), the pointer's states, toggles and radio groups across groups and
// scroll boxes, the custom script OnStateChanged with $State, copies, setters
// and their limits, drawing and hit tests.

#include "objects/vx_button.h"

#include "engine/testing/test_kind.h"
#include "engine/vx_group.h"
#include "kind_fixture.h"
#include "script/macro_runner.h"

namespace mirelo {
namespace {

using testing::FrameColor;
using testing::StripPicture;

// Tests of the plain button, driven through the scene's pointer events and per-frame stepping.
class ButtonTest : public testing::KindScene {
protected:
    // A button of an 8-frame strip (cells 10 x 8).
    TVXObjButton* Button(float x, float y, const QString& name = QString())
    {
        // A name is optional, and tests that look for runs by text pass one.
        auto* b = Place<TVXObjButton>(StripPicture(8, 10, 8), x, y, name);
        b->SetFrames(8);
        b->SetDibObject(b->FDib); // the cell size for 8 frames
        // Refreshes the local rect so the hit tests use the 10 x 8 cell, not the whole strip.
        b->UpdateLocalRect();
        return b;
    }

    // Runs n single frames and records the frame shown after each one, so the animation can be
    // compared as a list.
    std::vector<int32_t> Steps(TVXObjButton& b, int32_t n)
    {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < n; ++i) {
            Frames(b);
            shown.push_back(b.FCurrentFrame);
        }
        return shown;
    }

    // Pointer events through the scene, as the viewer sends them.
    void MoveTo(float x, float y) { scene.MouseMove(x, y); }
    // The release can be at another point than the press, which tests a release off the button.
    void Click(float x, float y, float upX, float upY)
    {
        scene.MouseDown(x, y);
        scene.MouseUp(upX, upY, nullptr);
    }
};

TEST_F(ButtonTest, StateAnimations)
{
    struct TCase {
        const char* Name;
        int32_t From, To;
        bool Recycled;
        std::vector<int32_t> Expected; // the first frame, then one per step
    };
    // Each list starts with the frame set by BeforePlay. Back and forth shows each end twice (6, 6
    // and 3, 3), round again jumps from 6 back to 3, and one frame never changes.
    const TCase cases[] = {
        {"back and forth, the ends twice", 3, 6, false, {3, 4, 5, 6, 6, 5, 4, 3, 3, 4}},
        {"round again", 3, 6, true, {3, 4, 5, 6, 3, 4}},
        {"downwards", 6, 3, false, {6, 5, 4, 3, 3, 4}},
        {"one frame", 2, 2, false, {2, 2, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXObjButton* b = Button(0, 0);
        b->FNStart = int16_t(c.From);
        b->FNEnd = int16_t(c.To);
        b->FRecycled = c.Recycled;
        On(*b, ecUser);
        runner.Runs.clear();
        b->BeforePlay();
        std::vector<int32_t> shown {b->FCurrentFrame};
        for (int32_t f : Steps(*b, int32_t(c.Expected.size()) - 1))
            shown.push_back(f);
        EXPECT_EQ(shown, c.Expected);
        // The frame-change event runs only when the number changes.
        size_t changes = 1; // the first frame, from 0
        for (size_t i = 1; i < shown.size(); ++i)
            changes += shown[i] != shown[i - 1];
        EXPECT_EQ(RunsOf(rsFrameChange).size(), changes);
        // The first run reports the old frame, which is 0 before BeforePlay sets the start.
        EXPECT_EQ(RunsOf(rsFrameChange)[0].EventValue1, 0);
    }
}

TEST_F(ButtonTest, PaceAndASpeedBelowOneFromTheText)
{
    TVXObjButton* b = Button(0, 0);
    b->FNStart = 1;
    b->FNEnd = 4;
    // At FSpeed 2 the frame moves on only every second step, which gives 1, 2, 2, 3.
    b->FSpeed = 2;
    b->BeforePlay();
    EXPECT_EQ(Steps(*b, 4), (std::vector<int32_t> {1, 2, 2, 3}));
    TVXObjButton* still = Button(0, 0);
    still->FNStart = 1;
    still->FNEnd = 4;
    // A speed of 0 read from text leaves the animation on its first frame for all five steps.
    still->SetPropertyFromText(QStringLiteral("Speed"), QStringLiteral("0"));
    still->BeforePlay();
    EXPECT_EQ(Steps(*still, 5), (std::vector<int32_t> {1, 1, 1, 1, 1}));
}

TEST_F(ButtonTest, ThePointerMovesTheHotLookFromButtonToButton)
{
    TVXObjButton* a = Button(10, 10, QStringLiteral("A"));
    TVXObjButton* b = Button(30, 10, QStringLiteral("B"));
    for (TVXObjButton* x : {a, b}) {
        x->FNStart = 1;
        x->FNEnd = 1;
        // Each button has normal frame 1 and hot frame 2, so GetState shows which look is up.
        x->FHStart = 2;
        x->FHEnd = 2;
        On(*x, ecMouseOver, x->FName + QStringLiteral(" over"));
        On(*x, ecMouseLeave, x->FName + QStringLiteral(" leave"));
        x->BeforePlay();
    }
    // The point (15, 14) falls inside A's cell, 10..20 by 10..18, and outside B's.
    MoveTo(15, 14);
    EXPECT_EQ(a->GetState(), 2);
    EXPECT_TRUE(a->FMouseIn);
    EXPECT_EQ(b->GetState(), 1);
    runner.Runs.clear();
    // Moving straight from A to B gives B the hot look and puts A back to normal.
    MoveTo(35, 14);
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_FALSE(a->FMouseIn);
    EXPECT_EQ(b->GetState(), 2);
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> {QStringLiteral("B over")})) << "A leaves without MouseLeave";
    // A point outside both buttons puts B back to normal.
    MoveTo(100, 100);
    EXPECT_EQ(b->GetState(), 1);
}

TEST_F(ButtonTest, PressAndReleaseOfAPlainButton)
{
    TVXObjButton* b = Button(10, 10);
    // Normal is frame 1, hot is frame 2 and pressed is frame 3.
    b->SetStates(1, 1, 2, 2, 3, 3);
    On(*b, ecClick, QStringLiteral("click"));
    b->BeforePlay();
    scene.MouseDown(15, 14);
    EXPECT_EQ(b->GetState(), 3);
    EXPECT_TRUE(b->FMousePressed);
    EXPECT_EQ(Get(*b, pcMousePressed), 1);
    MoveTo(100, 100);
    EXPECT_EQ(b->GetState(), 3) << "dragged off, the pressed look stays";
    scene.MouseUp(15, 14, nullptr);
    // Released over the button, it shows the hot look and runs Click once.
    EXPECT_EQ(b->GetState(), 2);
    EXPECT_EQ(RunsOf(ecClick).size(), 1u);
    // The second press is released at (100, 100), off the button, so the count of Click runs stays
    // at 1.
    Click(15, 14, 100, 100);
    EXPECT_EQ(b->GetState(), 1) << "released off the button";
    EXPECT_EQ(RunsOf(ecClick).size(), 1u);
    EXPECT_FALSE(b->FMousePressed);
}

TEST_F(ButtonTest, AToggleFlipsOnEachClick)
{
    TVXObjButton* b = Button(10, 10);
    b->SetStates(1, 1, 2, 2, 3, 3);
    // A toggle button stays down after the release, and the next click brings it up.
    b->FUpDownButton = true;
    b->BeforePlay();
    Click(15, 14, 15, 14);
    EXPECT_TRUE(b->FDownState);
    EXPECT_EQ(b->GetState(), 3) << "down: the pressed look, the pointer still over it";
    Click(15, 14, 15, 14);
    EXPECT_FALSE(b->FDownState);
    EXPECT_EQ(b->GetState(), 1);
}

TEST_F(ButtonTest, RadioGroups)
{
    TVXObjButton* a = Button(10, 10, QStringLiteral("A"));
    TVXObjButton* b = Button(30, 10, QStringLiteral("B"));
    for (TVXObjButton* x : {a, b}) {
        x->SetStates(1, 1, 2, 2, 3, 3);
        x->FUpDownButton = true;
        x->FGroupID = 1;
        On(*x, ecClick, x->FName + QStringLiteral(" click"));
        On(*x, ecMouseDown, x->FName + QStringLiteral(" down"));
        On(*x, ecMouseUp, x->FName + QStringLiteral(" up"));
        x->BeforePlay();
    }
    // Starts with A down, so clicking B must release A.
    a->SetDowned(true);
    // B goes down and shows the pressed look, and A drops to normal in the same click.
    Click(35, 14, 35, 14);
    EXPECT_TRUE(b->FDownState);
    EXPECT_FALSE(a->FDownState);
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(b->GetState(), 3);
    runner.Runs.clear();
    // A down member ignores its release: no Click, no MouseUp, still down.
    Click(35, 14, 35, 14);
    // Only MouseDown runs for the second click, because B is already down.
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> {QStringLiteral("B down")}));
    EXPECT_TRUE(b->FDownState);
    EXPECT_EQ(b->GetState(), 3);
}

TEST_F(ButtonTest, DownedReleasesTheGroupInsideGroupsAndScrollBoxes)
{
    // A scroll box is a group-like kind of its own code.
    testing::TScopedKind scrollBox = testing::TScopedKind::Of<TVXObjGroup>(kind::Scrollbox, {.GroupLike = true});
    TVXObjButton* top = Button(0, 0, QStringLiteral("Top"));
    auto group = std::make_unique<TVXObjGroup>();
    group->FStyle = kind::Group;
    auto inner = std::make_unique<TVXObjGroup>();
    inner->FStyle = kind::Group;
    auto box = std::make_unique<TVXObjGroup>();
    box->FStyle = kind::Scrollbox;
    // One downed toggle of group 4 sits in each container: the top group, a group nested in it,
    // and the scroll box.
    std::vector<TVXObjButton*> members;
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_unique<TVXObjButton>();
        b->FUpDownButton = true;
        b->FGroupID = 4;
        b->FDownState = true;
        members.push_back(b.get());
        (i == 0 ? group : i == 1 ? inner : box)->AddObject(std::move(b));
    }
    group->AddObject(std::move(inner));
    scene.AddObject(std::move(group));
    scene.AddObject(std::move(box));
    // A downed toggle of group 5 must not be touched by group 4's radio behaviour.
    auto other = std::make_unique<TVXObjButton>();
    other->FUpDownButton = true;
    other->FGroupID = 5;
    other->FDownState = true;
    TVXObjButton* otherGroup = static_cast<TVXObjButton*>(scene.AddObject(std::move(other)));
    top->FUpDownButton = true;
    // The group ID is set before the Downed property, so the release reaches group 4.
    top->SetGroupID(4);
    Set(*top, pcDowned, 1);
    EXPECT_TRUE(top->FDownState);
    for (TVXObjButton* m : members)
        EXPECT_FALSE(m->FDownState);
    EXPECT_TRUE(otherGroup->FDownState) << "another group keeps its toggle";
}

TEST_F(ButtonTest, OnStateChangedGetsTheNewState)
{
    scene.SetScriptRunner(&DefaultMacroRunner());
    scene.EnableExecuteCode = true; // scripts run outside play too
    TVXObjButton* b = Button(10, 10, QStringLiteral("Knob"));
    b->SetStates(1, 1, 2, 2, 3, 3);
    // Each run moves TagFloat one decimal place to the left and adds the new state. From 0 this
    // gives 2, 21, 213, 2132 and 21321, so the digits spell the state changes in order.
    ASSERT_TRUE(b->SetCustomMacro(1, b->CompileMacroText(QStringLiteral("Knob.TagFloat := Knob.TagFloat * 10 + $State"))));
    EXPECT_EQ(b->GetCustomMacroName(1), QStringLiteral("OnStateChanged"));
    EXPECT_EQ(b->GetCustomMacroPrototype(1), QStringLiteral("OnStateChanged($State)"));
    // Slot 2 refuses a script, so the call returns false.
    EXPECT_FALSE(b->SetCustomMacro(2, nullptr));
    b->BeforePlay();
    MoveTo(15, 14);
    scene.MouseDown(15, 14);
    scene.MouseUp(15, 14, nullptr);
    MoveTo(100, 100);
    // Hot; the press resets every button (normal) and presses this one; hot
    // again on the release; normal off the button.
    EXPECT_EQ(b->FTagFloat, 21321);
    // The script is stored under event code 101 and read back.
    ExpectRecordRoundTrip(*b);
    // Reads the record back through the scene's own reader, then decodes the stored script to
    // compare its text.
    TMemoryStream stream(testing::RecordOf(*b));
    std::unique_ptr<TVXObjBase> back = scene.ReadAnObject(stream, SceneFile::Version);
    ASSERT_TRUE(back && back->GetCustomMacroIndex(1));
    EXPECT_EQ(back->GetCustomMacroIndex(1)->Decode(), QStringLiteral("Knob.TagFloat := Knob.TagFloat * 10 + $State"));
}

TEST_F(ButtonTest, ACopyShowsItsNormalStartAndStandsStill)
{
    TVXObjButton* b = Button(10, 10);
    b->FNStart = 2;
    b->FNEnd = 5;
    b->FAngle = 30;
    // The copy is made by the scene from the button.
    auto* copy = dynamic_cast<TVXObjButton*>(scene.NewFrom(b));
    ASSERT_NE(copy, nullptr);
    // The copy starts on its normal start frame, 2, and keeps the angle.
    EXPECT_EQ(copy->FCurrentFrame, 2);
    EXPECT_EQ(copy->GetState(), 1);
    EXPECT_FLOAT_EQ(copy->FAngle, 30);
    // Four steps leave the copy on frame 2, although its range runs to 5.
    EXPECT_EQ(Steps(*copy, 4), (std::vector<int32_t> {2, 2, 2, 2}));
}

TEST_F(ButtonTest, SettersAndTheirLimits)
{
    TVXObjButton* b = Button(10, 10);
    struct TCase {
        int32_t Code;
        double Value;
        double Expected;
    };
    // Bounds are held to 1..8, the frames of the strip: 0 becomes 1, 12 becomes 8 and -2 becomes
    // 1. Speed is at least 1, GroupID at least 0, and scales stay within 0.05..5. MaxFrames comes
    // last so the earlier bounds are checked against 8 frames.
    const TCase cases[] = {
        {pcNormalStart, 0, 1}, {pcNormalEnd, 12, 8}, {pcHotStart, 3, 3}, {pcHotEnd, -2, 1},
        {pcPressedStart, 9, 8}, {pcPressedEnd, 4, 4}, {pcSpeed, -1, 1}, {pcGroupID, -5, 0},
        {pcScaleX, 0.01, 0.05}, {pcScaleY, 6, 5}, {pcClickable, 0, 0}, {pcClickable, 1, 1},
        {pcUpDownStyle, 1, 1}, {pcRecycled, 1, 1}, {pcFrame, 42, 42}, {pcMaxFrames, 0, 1},
    };
    for (const TCase& c : cases) {
        Set(*b, c.Code, c.Value);
        EXPECT_NEAR(Get(*b, c.Code), c.Expected, 1e-6) << PropertyName(c.Code).toStdString();
    }
    EXPECT_EQ(Get(*b, pcStatus), b->GetState());
    // Frames down to 1 brings every range bound down to it.
    EXPECT_EQ(b->FPStart, 1);
    EXPECT_EQ(b->FNEnd, 1);
    Set(*b, pcClickable, 0);
    EXPECT_TRUE(b->FIgnoreClick);
}

TEST_F(ButtonTest, DrawsItsFrameAndHitTestsIt)
{
    TVXObjButton* b = Button(20, 30);
    // Frame 3 draws with FrameColor(2), so the colour index counts from 0.
    b->FCurrentFrame = 3;
    Render(*b);
    EXPECT_EQ(Pixel(20, 30), FrameColor(2));
    EXPECT_EQ(Pixel(29, 37), FrameColor(2));
    // The cell covers x 20..29 and y 30..37, so x 30 is already outside.
    EXPECT_EQ(Pixel(30, 30), 0u);
    b->FCurrentFrame = 0;
    Render(*b);
    EXPECT_EQ(b->FCurrentFrame, 1) << "brought into 1..Frames";
    EXPECT_EQ(Pixel(25, 33), FrameColor(0));
    EXPECT_TRUE(b->PtInObject(25, 33));
    // The hit test uses the 10-wide cell at 20..30, so x 31 misses.
    EXPECT_FALSE(b->PtInObject(31, 33));

    auto* t = Place<TVXObjButton>(testing::FramePicture(4, 10, 8), 100, 100);
    // A frame picture sets FFrames from its own cells, without SetFrames.
    EXPECT_EQ(t->FFrames, 4);
    t->FCurrentFrame = 4;
    t->SetScaleX(2);
    Render(*t);
    // Doubling the width about the centre 105 spans x 95..115, so 96 is inside and 93 is outside.
    EXPECT_EQ(Pixel(96, 104), FrameColor(3)) << "scaled about the centre";
    EXPECT_EQ(Pixel(93, 104), 0u);
}

} // namespace
} // namespace mirelo
