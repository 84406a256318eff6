// Dragging and dropping (containers, pairing numbers, home positions, drag
// regions, the hot frame) and the default pointer handling of scene objects
// (press, move, release, click, swipe, wheel, double click).

#include "engine/testing/recording_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "pixel_objects.h"
#include "platform/arith.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mirelo {

using testing::TPictureShelf;
using testing::TProbe;
using testing::TRecordingRunner;

namespace {

// The shared fixture records every script run in runner.Runs. Objects are made from solid pictures
// through shelf.
class DragBase : public ::testing::Test {
protected:
    TPictureShelf shelf;
    TRecordingRunner runner;
    TVXScene scene;

    void SetUp() override { scene.SetScriptRunner(&runner); }

    // FIgnoreClick is turned off because an ignoring object takes no press, move or release at
    // all.
    TProbe* Solid(const QString& name, float x, float y, int32_t w, int32_t h)
    {
        TProbe* obj = shelf.Place(scene, name, x, y, shelf.Keep(testing::SolidPicture(w, h)));
        obj->FIgnoreClick = false;
        return obj;
    }
    // A 40 x 40 container that handles drops itself. floatId is the pairing number; 0 accepts any
    // dragged object.
    TProbe* Container(const QString& name, float x, float y, int32_t floatId = 0)
    {
        TProbe* c = Solid(name, x, y, 40, 40);
        c->FContainer = true;
        c->FAutoDragDrop = true;
        c->FFloatID = floatId;
        return c;
    }
    // A draggable 20 x 20 object whose home is (0, 0).
    TProbe* Draggable(const QString& name, float x, float y, int32_t floatId = 0)
    {
        // BeforePlay runs while the object stands at (0, 0), so that is where it is sent home;
        // SetPosition afterwards moves it without changing that.
        TProbe* d = Solid(name, 0, 0, 20, 20);
        d->FFloatWhenClick = true;
        d->FAutoDragDrop = true;
        d->FFloatID = floatId;
        d->BeforePlay();
        d->SetPosition(x, y);
        return d;
    }
    static void Script(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        // The macro text becomes run.Text in the recording runner, which lets tests tell scripts
        // apart.
        obj->SetEventMacro(int32_t(slot), std::make_unique<TMacroList>(text));
    }
    // The event styles of all recorded runs, in the order they ran.
    std::vector<int32_t> Styles() const
    {
        std::vector<int32_t> styles;
        for (const auto& run : runner.Runs)
            styles.push_back(run.Style);
        return styles;
    }
    static TPointF Pos(const TVXObjBase* obj) { return {obj->XPos(), obj->YPos()}; }
};

class Drag : public DragBase {};
class Pointer : public DragBase {};

} // namespace

// A container numbered 3 refuses a dragged object numbered 2, while 0 and 2 accept it. Either way
// exactly one Drop event runs, naming the box.
TEST_F(Drag, ContainerPairingTable)
{
    struct TCase {
        int32_t containerId;
        bool accepted;
    };
    // The dragged object carries pairing number 2.
    const TCase cases[] = {{3, false}, {0, true}, {2, true}};
    for (const TCase& c : cases) {
        TVXScene s;
        TRecordingRunner r;
        s.SetScriptRunner(&r);
        TProbe* box = shelf.Place(s, "box", 100, 100, shelf.Keep(testing::SolidPicture(40, 40)));
        box->FContainer = true;
        box->FAutoDragDrop = true;
        box->FFloatID = c.containerId;
        TProbe* former = shelf.Place(s, "former", 300, 300, shelf.Keep(testing::SolidPicture(20, 20)));
        // BeforePlay at (300, 300) makes that the former occupant's home. It is then moved into
        // the box and linked to it by name both ways.
        former->BeforePlay();
        former->SetPosition(110, 110);
        box->FDragDropName = "former";
        former->FDragDropName = "box";
        TProbe* dragged = shelf.Place(s, "dragged", 0, 0, shelf.Keep(testing::SolidPicture(20, 20)));
        dragged->FFloatWhenClick = true;
        dragged->FAutoDragDrop = true;
        dragged->FFloatID = 2;
        dragged->BeforePlay();
        // This overlaps the 40 x 40 box at (100, 100), so the box is the drop target.
        dragged->SetPosition(105, 103);
        Script(dragged, TVXEventSlot::Drop, "drop");

        dragged->DoDrop();

        if (c.accepted) {
            // Centred: box at 100 plus half its 40, less half the dragged object's 20, gives 110
            // on each axis.
            EXPECT_EQ(Pos(dragged), (TPointF{110, 110})) << c.containerId << ": centred";
            EXPECT_EQ(box->FDragDropName, "dragged") << c.containerId;
            EXPECT_EQ(dragged->FDragDropName, "box") << c.containerId;
            EXPECT_EQ(Pos(former), (TPointF{300, 300})) << c.containerId << ": the former occupant went home";
            EXPECT_EQ(former->FDragDropName, "") << c.containerId;
        } else {
            EXPECT_EQ(Pos(dragged), (TPointF{0, 0})) << c.containerId << ": sent home";
            EXPECT_EQ(dragged->FDragDropName, "") << c.containerId;
            EXPECT_EQ(box->FDragDropName, "former") << c.containerId;
            EXPECT_EQ(Pos(former), (TPointF{110, 110})) << c.containerId;
        }
        ASSERT_EQ(r.Runs.size(), 1u);
        EXPECT_EQ(r.Runs[0].Style, ecDrop);
        EXPECT_EQ(r.Runs[0].EventObject, box) << "the Drop event names the target either way";
    }
}

// Dropping where no container lies clears both names. Only an automatic drag is then sent home; a
// manual one stays at (500, 400). The Drop event names no object.
TEST_F(Drag, DropOverNothingLeavesTheContainer)
{
    for (const bool automatic : {true, false}) {
        TVXScene s;
        TRecordingRunner r;
        s.SetScriptRunner(&r);
        TProbe* box = shelf.Place(s, "box", 100, 100, shelf.Keep(testing::SolidPicture(40, 40)));
        box->FContainer = true;
        box->FAutoDragDrop = true;
        TProbe* dragged = shelf.Place(s, "dragged", 0, 0, shelf.Keep(testing::SolidPicture(20, 20)));
        dragged->FFloatWhenClick = true;
        dragged->FAutoDragDrop = automatic;
        dragged->BeforePlay();
        box->FDragDropName = "dragged";
        dragged->FDragDropName = "box";
        dragged->SetPosition(500, 400);
        Script(dragged, TVXEventSlot::Drop, "drop");

        dragged->DoDrop();

        EXPECT_EQ(box->FDragDropName, "") << automatic;
        EXPECT_EQ(dragged->FDragDropName, "") << automatic;
        EXPECT_EQ(Pos(dragged), automatic ? (TPointF{0, 0}) : (TPointF{500, 400})) << automatic;
        ASSERT_EQ(r.Runs.size(), 1u);
        EXPECT_EQ(r.Runs[0].EventObject, nullptr);
    }
}

// A target that does not handle drops itself receives no automatic placing or linking. The host's
// OnDrop runs before the Drop script, whose event object is still the box.
TEST_F(Drag, TargetWithoutAutoDragDropChangesNothing)
{
    TProbe* box = Container("box", 100, 100);
    box->FAutoDragDrop = false;
    TProbe* dragged = Draggable("dragged", 105, 105);
    std::vector<QString> order;
    scene.OnDrop = [&](TObject*, TVXObjBase* obj) {
        EXPECT_EQ(obj, dragged);
        order.push_back("host");
    };
    Script(dragged, TVXEventSlot::Drop, "drop");
    runner.OnRun = [&](TVXScene&, const TRecordingRunner::TRun& run) { order.push_back(run.Text); };

    dragged->DoDrop();

    EXPECT_EQ(Pos(dragged), (TPointF{105, 105}));
    EXPECT_EQ(box->FDragDropName, "");
    EXPECT_EQ(dragged->FDragDropName, "");
    EXPECT_EQ(order, (std::vector<QString>{"host", "drop"}));
    EXPECT_EQ(runner.Runs.back().EventObject, box);
}

// At (30, 30) the object overlaps the box by 10 x 10, half its size each way, and is accepted. At
// (31, 31) the overlap is 9 x 9 and it is refused, while 9 x 20 at (31, 0) is accepted. At (36, 0)
// it overlaps only transparent pixels, and at (40, 0) its edge merely touches the box.
TEST_F(Drag, DropTargetTestTable)
{
    // The container stands at (0, 0), 40 x 40, solid except a transparent
    // right-hand column band 36..39; the dragged object is 20 x 20.
    struct TCase {
        const char* name;
        float x, y;
        bool container, visible;
        bool accepted;
    };
    const TCase cases[] = {
        {"half each way", 30, 30, true, true, true},
        {"less than half both ways", 31, 31, true, true, false},
        {"narrow but tall", 31, 0, true, true, true},
        {"not a container", 5, 5, false, true, false},
        {"hidden", 5, 5, true, false, false},
        {"only the transparent band", 36, 0, true, true, false},
        {"touching", 40, 0, true, true, false},
    };
    for (const TCase& c : cases) {
        TVXScene s;
        TProbe* box = shelf.Place(s, "box", 0, 0,
            shelf.Keep(testing::MakePicture(40, 40, [](int32_t x, int32_t) { return x < 36; })));
        box->FContainer = c.container;
        // FEnabled false is the hidden case here.
        box->FEnabled = c.visible;
        TProbe* dragged = shelf.Place(s, "dragged", c.x, c.y, shelf.Keep(testing::SolidPicture(20, 20)));
        const TRectF r = dragged->ObjRect();
        // The float rectangle is truncated to integers before IntersectWith; SearchObjBelow must
        // reach the same answer without it.
        const TRect rect {int32_t(r.Left), int32_t(r.Top), int32_t(r.Right), int32_t(r.Bottom)};
        EXPECT_EQ(box->IntersectWith(dragged, rect), c.accepted ? box : nullptr) << c.name;
        EXPECT_EQ(s.SearchObjBelow(dragged), c.accepted ? box : nullptr) << c.name;
    }
}

// The drop search also reaches containers held inside a group. The box at (100, 100) centres the
// dragged object at (110, 110).
TEST_F(Drag, DropIntoAContainerInsideAGroup)
{
    auto group = std::make_unique<TVXObjGroup>();
    TVXObjGroup* g = static_cast<TVXObjGroup*>(scene.AddObject(std::move(group)));
    auto box = std::make_unique<TProbe>();
    box->FName = "box";
    box->SetParent(&scene);
    box->SetExternalDib(shelf.Keep(testing::SolidPicture(40, 40)));
    box->SetPosition(100, 100);
    box->UpdateLocalRect();
    box->FContainer = true;
    box->FAutoDragDrop = true;
    TProbe* inGroup = static_cast<TProbe*>(g->AddObject(std::move(box)));
    TProbe* dragged = Draggable("dragged", 110, 112);

    dragged->DoDrop();

    EXPECT_EQ(Pos(dragged), (TPointF{110, 110}));
    EXPECT_EQ(inGroup->FDragDropName, "dragged");
    EXPECT_EQ(dragged->FDragDropName, "box");
}

// Unless locked, an object's home shifts with the scroll: (5, 6) + (-30, -40) = (-25, -34). A
// locked object keeps (5, 6), and GoHome moves each to its own home.
TEST_F(Drag, HomePositionFollowsScrollingUnlessLocked)
{
    TProbe* obj = Solid("obj", 5, 6, 10, 10);
    TProbe* locked = Solid("locked", 5, 6, 10, 10);
    locked->FLocked = true;
    obj->BeforePlay();
    locked->BeforePlay();
    // The scene scrolls by (-30, -40).
    scene.PositionX = -30;
    scene.PositionY = -40;
    obj->ChangePosition({-30, -40});
    locked->ChangePosition({-30, -40});
    EXPECT_EQ(obj->HomePosition(), (TPointF{-25, -34}));
    EXPECT_EQ(locked->HomePosition(), (TPointF{5, 6}));
    obj->SetPosition(200, 200);
    locked->SetPosition(200, 200);
    obj->GoHome();
    locked->GoHome();
    EXPECT_EQ(Pos(obj), (TPointF{-25, -34}));
    EXPECT_EQ(Pos(locked), (TPointF{5, 6}));
}

// DragTo keeps the object inside the region. With a 10-wide object in 10..30 the left edge stays
// in 10..20, so (25, 29) becomes (20, 20). An object larger than the region aligns its right and
// bottom edges with the region: 30 - 50 = -20. A zero-width region does not limit the drag.
TEST_F(Drag, DragRegionTable)
{
    struct TCase {
        const char* name;
        TRectF region;
        int32_t size;
        double x, y;
        TPointF expected;
    };
    const TCase cases[] = {
        {"inside", {10, 10, 30, 30}, 10, 15, 15, {15, 15}},
        {"left and top", {10, 10, 30, 30}, 10, 0, -5, {10, 10}},
        {"right and bottom", {10, 10, 30, 30}, 10, 25, 29, {20, 20}},
        {"larger object from the left", {10, 10, 30, 30}, 50, 0, 0, {-20, -20}},
        {"larger object from the right", {10, 10, 30, 30}, 50, 100, 12, {-20, -20}},
        {"no region", {0, 0, 0, 0}, 10, -5, 7, {-5, 7}},
        {"empty width", {10, 10, 10, 30}, 10, -5, 7, {-5, 7}},
    };
    for (const TCase& c : cases) {
        TProbe* obj = Solid(c.name, 50, 50, c.size, c.size);
        obj->FDragRegion = c.region;
        obj->DragTo(c.x, c.y);
        EXPECT_EQ(Pos(obj), c.expected) << c.name;
        // This checks the alignment for the two 50-wide cases.
        if (c.size > 20 && c.region.Right > c.region.Left) {
            EXPECT_EQ(obj->XPos() + float(c.size), c.region.Right) << c.name;
            EXPECT_EQ(obj->YPos() + float(c.size), c.region.Bottom) << c.name;
        }
    }
}

// SetDropName finds "a" from "A", puts it at the box's centre (110, 110) and keeps the name as
// given. An empty name sends the occupant to FOrgPos. An unknown name is ignored.
TEST_F(Drag, SetDropNameAndSendOccupantHome)
{
    TProbe* box = Container("box", 100, 100);
    TProbe* a = Draggable("a", 0, 0);
    a->FOrgPos = {7, 8};
    box->SetDropName("A");
    EXPECT_EQ(Pos(a), (TPointF{110, 110}));
    EXPECT_EQ(a->FDragDropName, "box");
    EXPECT_EQ(box->FDragDropName, "A");
    box->SetDropName("nobody");
    EXPECT_EQ(box->FDragDropName, "A") << "an unknown name changes nothing";
    box->SetDropName("");
    EXPECT_EQ(Pos(a), (TPointF{7, 8}));
    EXPECT_EQ(a->FDragDropName, "");
    EXPECT_EQ(box->FDragDropName, "");
    // Moving from one container to another frees the first.
    TProbe* other = Container("other", 300, 300);
    // Naming the same object in a second container clears the first container's link.
    box->SetDropName("a");
    other->SetDropName("a");
    EXPECT_EQ(box->FDragDropName, "");
    EXPECT_EQ(other->FDragDropName, "a");
    EXPECT_EQ(Pos(a), (TPointF{310, 310}));
}

// Each DrawHotFrame call draws one outline. Its opacity rises by 0.05 from 0.10 to 0.85, then
// falls to 0.05; 32 calls cover one rise and one fall.
TEST_F(Drag, HotFramePulses)
{
    TProbe* box = Container("box", 3, 4);
    box->FHottrackColor = 0x000000FF;
    TVXDibContext context(64, 64);
    auto canvas = std::make_unique<TRecordingCanvas>(64, 64);
    TRecordingCanvas* recorder = canvas.get();
    context.SetCanvas(std::move(canvas));
    std::vector<int32_t> drawn;
    for (int i = 0; i < 32; ++i) {
        recorder->ClearRecords();
        box->DrawHotFrame(context);
        ASSERT_EQ(recorder->Records().size(), 1u);
        // Opacities are compared as whole percents, so float steps of 0.05 compare exactly.
        drawn.push_back(Round(recorder->Records()[0].Opacity * 100));
    }
    std::vector<int32_t> expected;
    for (int v = 10; v <= 85; v += 5)
        expected.push_back(v);
    for (int v = 80; v >= 5; v -= 5)
        expected.push_back(v);
    expected.push_back(10);
    expected.push_back(15);
    ASSERT_EQ(expected.size(), 34u);
    expected.resize(32);
    EXPECT_EQ(drawn, expected);
    const auto& rec = recorder->Records()[0];
    EXPECT_EQ(rec.Op, TRecordingCanvas::TOp::DrawRect);
    // The box at (3, 4) is 40 wide, so its outer pixel centres are 3.5 and 42.5 across and 4.5 and
    // 43.5 down.
    EXPECT_EQ(rec.Dst, (TRectF{3.5f, 4.5f, 42.5f, 43.5f})) << "one outline on the pixels just inside";
    // FHottrackColor holds red in its low byte. It is drawn as an opaque alpha colour with red in
    // the third byte.
    EXPECT_EQ(rec.Color, 0xFFFF0000u) << "red as an alpha colour";
}

// The press at (5, 6) grabs the object there and captures the pointer. Moving to (110, 110) keeps
// that grab offset, putting the object at (105, 104) over the box. The release then drops it.
TEST_F(Pointer, PressMoveReleaseDragsIntoContainer)
{
    TProbe* box = Container("box", 100, 100);
    TProbe* dragged = Draggable("dragged", 0, 0);
    for (auto slot : {TVXEventSlot::MouseDown, TVXEventSlot::MouseUp, TVXEventSlot::Drop})
        Script(dragged, slot, QString::number(int(slot)));

    EXPECT_TRUE(dragged->MouseDown(5, 6));
    EXPECT_EQ(scene.CaptureMouseObj.Get(), dragged);
    EXPECT_TRUE(dragged->FLeftDown);
    ASSERT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(runner.Runs[0].EventValue1, 5);
    EXPECT_EQ(runner.Runs[0].EventValue2, 6);

    EXPECT_TRUE(dragged->MouseMove(110, 110));
    EXPECT_EQ(Pos(dragged), (TPointF{105, 104})) << "the grab point stays under the pointer";
    EXPECT_EQ(scene.HotContainer.Get(), box);
    EXPECT_TRUE(dragged->FMouseIn);

    TMouseGestureInfo gesture;
    EXPECT_FALSE(dragged->MouseUp(110, 110, gesture)) << "no Click script: not handled, though MouseUp and Drop ran";
    EXPECT_TRUE(scene.HotContainer.IsEmpty());
    EXPECT_FALSE(dragged->FLeftDown);
    EXPECT_EQ(Styles(), (std::vector<int32_t>{ecMouseDown, ecMouseUp, ecDrop}));
    // MouseUp reports the release in object coordinates: (110, 110) less the position (105, 104)
    // gives (5, 6).
    EXPECT_EQ(runner.Runs[1].EventValue1, 5);
    EXPECT_EQ(runner.Runs[1].EventValue2, 6);
    EXPECT_EQ(runner.Runs[2].EventObject, box);
    EXPECT_EQ(Pos(dragged), (TPointF{110, 110}));
    EXPECT_EQ(box->FDragDropName, "dragged");
}

// Click runs before MouseUp only when the object was pressed, has a Click script, has
// EnableClickEvent set and the release falls inside it. Every release ends the press.
TEST_F(Pointer, ReleaseTable)
{
    struct TCase {
        const char* name;
        bool pressed;
        bool clickScript;
        bool clickGate;
        float upX, upY;
        bool handled;
        std::vector<int32_t> styles;
    };
    const std::vector<TCase> cases = {
        {"click", true, true, true, 15, 15, true, {ecClick, ecMouseUp}},
        {"released outside", true, true, true, 50, 15, false, {ecMouseUp}},
        {"gate closed", true, true, false, 15, 15, false, {ecMouseUp}},
        {"no click script", true, false, true, 15, 15, false, {ecMouseUp}},
        {"not pressed", false, true, true, 15, 15, false, {}},
    };
    for (const TCase& c : cases) {
        TProbe* obj = Solid(c.name, 10, 10, 20, 20);
        if (c.clickScript)
            Script(obj, TVXEventSlot::Click, "click");
        Script(obj, TVXEventSlot::MouseUp, "up");
        obj->EnableClickEvent = c.clickGate;
        if (c.pressed)
            obj->FLeftDown = true;
        runner.Runs.clear();
        TMouseGestureInfo gesture;
        EXPECT_EQ(obj->MouseUp(c.upX, c.upY, gesture), c.handled) << c.name;
        EXPECT_EQ(Styles(), c.styles) << c.name;
        EXPECT_FALSE(obj->FLeftDown);
        obj->SetVisible(false);
    }
}

// The Swipe script reports whether it handled the gesture through FEventValue1. A non-zero value
// clears both swiping flags, and zero leaves them set.
TEST_F(Pointer, SwipeScriptThatHandlesItClearsTheGestureFlags)
{
    for (const double handled : {0.0, 1.0}) {
        TProbe* obj = Solid("swiper", 10, 10, 20, 20);
        Script(obj, TVXEventSlot::Swipe, "swipe");
        runner.Runs.clear();
        runner.OnRun = [handled](TVXScene& s, const TRecordingRunner::TRun& run) {
            if (run.Style == ecSwipe)
                s.FEventValue1 = handled; // what the script left in "$Handled"
        };
        ASSERT_TRUE(obj->MouseDown(12, 13));
        TMouseGestureInfo gesture;
        gesture.SwipingX = true;
        gesture.SwipingY = true;
        gesture.VelocityX = 900;
        obj->MouseUp(25, 14, gesture);
        ASSERT_EQ(runner.Runs.size(), 1u);
        // Scene coordinates: in object terms the release would be (15, 4).
        EXPECT_EQ(runner.Runs[0].EventValue1, 25) << "scene coordinates";
        EXPECT_EQ(runner.Runs[0].EventValue2, 14);
        EXPECT_EQ(gesture.SwipingX, handled == 0);
        EXPECT_EQ(gesture.SwipingY, handled == 0);
        obj->SetVisible(false);
    }
    // A release that is no swipe runs no Swipe script.
    TProbe* obj = Solid("still", 10, 10, 20, 20);
    Script(obj, TVXEventSlot::Swipe, "swipe");
    runner.Runs.clear();
    // No MouseDown or MouseUp script is set, so any run here would have to be a Swipe.
    obj->MouseDown(12, 13);
    TMouseGestureInfo tap;
    obj->MouseUp(12, 13, tap);
    EXPECT_TRUE(runner.Runs.empty());
}

// With FIgnoreClick set, press, move and release all return false and leave the object's state as
// it was. A hidden object (FEnabled false) refuses moves without resetting FMouseIn.
TEST_F(Pointer, IgnoreClickAndHiddenObjectsTakeNoPointer)
{
    TProbe* obj = Solid("obj", 0, 0, 20, 20);
    Script(obj, TVXEventSlot::MouseOver, "over");
    obj->FIgnoreClick = true;
    TMouseGestureInfo gesture;
    EXPECT_FALSE(obj->MouseDown(5, 5));
    EXPECT_FALSE(obj->FLeftDown);
    EXPECT_FALSE(obj->MouseMove(5, 5));
    EXPECT_FALSE(obj->FMouseIn) << "the pointer-in state is untouched";
    obj->FLeftDown = true;
    EXPECT_FALSE(obj->MouseUp(5, 5, gesture));
    EXPECT_TRUE(obj->FLeftDown) << "an ignoring object does not even end its press";
    EXPECT_TRUE(runner.Runs.empty());

    obj->FIgnoreClick = false;
    obj->FLeftDown = false;
    EXPECT_TRUE(obj->MouseMove(5, 5));
    EXPECT_TRUE(obj->FMouseIn);
    EXPECT_EQ(Styles(), (std::vector<int32_t>{ecMouseOver}));
    obj->FEnabled = false;
    EXPECT_FALSE(obj->MouseMove(50, 50));
    EXPECT_TRUE(obj->FMouseIn) << "a hidden object keeps its pointer-in state";
}

// MouseOver runs only on entering; the second move inside returns true with no new event. Leaving
// returns false and runs MouseLeave.
TEST_F(Pointer, MoveTracksPointerInAndOut)
{
    TProbe* obj = Solid("obj", 10, 10, 20, 20);
    Script(obj, TVXEventSlot::MouseOver, "over");
    Script(obj, TVXEventSlot::MouseLeave, "leave");
    EXPECT_TRUE(obj->MouseMove(15, 15));
    EXPECT_TRUE(obj->MouseMove(16, 15));
    EXPECT_FALSE(obj->MouseMove(35, 15));
    EXPECT_EQ(Styles(), (std::vector<int32_t>{ecMouseOver, ecMouseLeave}));
}

TEST_F(Pointer, WheelAndDoubleClickTable)
{
    TProbe* obj = Solid("obj", 10, 10, 20, 20);
    // Wheel and double click are still delivered, which is why obj handles them while bare, which
    // has no scripts, does not.
    obj->FIgnoreClick = true; // neither looks at it
    TProbe* bare = Solid("bare", 10, 10, 20, 20);
    Script(obj, TVXEventSlot::MouseWheel, "wheel");
    Script(obj, TVXEventSlot::DblClk, "dbl");
    struct TCase {
        float x, y;
        bool inside;
    };
    // The object covers 10 up to but not including 30: 29.5 is inside, 30 and 9.9 are outside.
    const TCase cases[] = {{10, 10, true}, {29.5f, 29.5f, true}, {30, 15, false}, {9.9f, 15, false}};
    for (const TCase& c : cases) {
        runner.Runs.clear();
        EXPECT_EQ(obj->MouseWheel(-120, c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(obj->DoubleClick(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_FALSE(bare->MouseWheel(-120, c.x, c.y));
        EXPECT_FALSE(bare->DoubleClick(c.x, c.y));
        if (c.inside) {
            ASSERT_EQ(runner.Runs.size(), 2u);
            EXPECT_EQ(runner.Runs[0].Style, ecMouseWheel);
            // Values are relative to the object at (10, 10), and the wheel delta arrives as text.
            EXPECT_EQ(runner.Runs[0].EventValue1, double(c.x - 10));
            EXPECT_EQ(runner.Runs[0].EventString, "-120");
            EXPECT_EQ(runner.Runs[1].Style, ecDblClk);
            EXPECT_EQ(runner.Runs[1].EventValue2, double(c.y - 10));
        } else {
            EXPECT_TRUE(runner.Runs.empty());
        }
    }
}

// Float starts a drag only on objects that float when clicked. It grabs the centre, taken in whole
// pixels: 21 x 11 gives (10, 5), so moving to (100, 100) puts the object at (90, 95).
TEST_F(Pointer, FloatStartsDraggingFromTheCentre)
{
    TProbe* still = Solid("still", 0, 0, 21, 11);
    still->Float();
    EXPECT_FALSE(still->FLeftDown) << "only objects that float when clicked";
    EXPECT_TRUE(scene.CaptureMouseObj.IsEmpty());

    TProbe* obj = Draggable("obj", 0, 0);
    obj->SetSize(21, 11);
    obj->Float();
    EXPECT_TRUE(obj->FLeftDown);
    EXPECT_EQ(scene.CaptureMouseObj.Get(), obj);
    EXPECT_TRUE(obj->MouseMove(100, 100));
    EXPECT_EQ(Pos(obj), (TPointF{90, 95}));
}

// A press on an FAutoToFront object moves it from index 0 to the top at index 1. A press at (50,
// 50) misses the 20 x 20 object, leaving its order and the pointer capture unchanged.
TEST_F(Pointer, PressBringsDraggableToFront)
{
    TProbe* obj = Draggable("obj", 0, 0);
    obj->FAutoToFront = true;
    Solid("above", 100, 100, 10, 10);
    ASSERT_EQ(scene.GetObject(0), obj);
    EXPECT_TRUE(obj->MouseDown(5, 5));
    EXPECT_EQ(scene.GetObject(1), obj);
    // A press that misses changes nothing.
    TProbe* other = Draggable("other", 0, 0);
    other->FAutoToFront = true;
    Solid("top", 100, 100, 10, 10);
    EXPECT_FALSE(other->MouseDown(50, 50));
    EXPECT_EQ(scene.GetObject(2), other);
    EXPECT_EQ(scene.CaptureMouseObj.Get(), obj);
}

} // namespace mirelo
