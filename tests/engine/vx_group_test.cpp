// The group object: its bounding rectangle, moves with their events, hiding,
// pointer input from the top member down, what a hidden group skips, its
// record (members inline, nested groups, an unknown member kind), copies and
// the membership operations.

#include "engine/testing/recording_runner.h"
#include "engine/kind_services.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {

using testing::RecordOf;
using testing::TRecordingRunner;
using testing::TTestKind;

namespace {

// A member that counts what the group asks of it and takes every press.
class TProbe : public TTestKind {
public:
    // Each counter records how often the group passed that call on to this member.
    int32_t Actions = 0;
    int32_t Draws = 0;
    int32_t Releases = 0;
    int32_t Downs = 0;
    int32_t Ups = 0;
    // What the pointer handlers return; clearing it makes the member refuse, so the group looks at
    // the next member down.
    bool Takes = true;

    void Action(TVXDibContext&) override { ++Actions; }
    void Draw(TVXDibContext&) override { ++Draws; }
    void ReleaseResource() override { ++Releases; }
    bool MouseDown(float, float) override
    {
        ++Downs;
        return Takes;
    }
    bool MouseUp(float, float, TMouseGestureInfo&) override
    {
        ++Ups;
        return Takes;
    }
    bool MouseMove(float, float) override { return Takes; }
    // Always reports a hit, so the group's IntersectWith result shows which member it asked first.
    TVXObjBase* IntersectWith(TVXObjBase*, const TRect&) override { return this; }
};

class Group : public ::testing::Test {
protected:
    // Members of kinds 1 and 2 stand for picture objects: they show a scene picture.
    testing::TScopedKind pictures = testing::TScopedKind::Of(kind::Draw, {.PictureKind = true, .DrawingObject = true});
    // Declared before runner and scene, these scoped kinds are registered before SetUp and are
    // destroyed only after the scene, so kind facts stay available for the scene's whole life.
    testing::TScopedKind floats = testing::TScopedKind::Of(kind::Float, {.PictureKind = true, .DrawingObject = true});
    TRecordingRunner runner;
    TVXScene scene;

    void SetUp() override
    {
        // The engine's own kinds, the group among them, must be registered before ReadAnObject can
        // rebuild groups from records.
        RegisterEngineKinds();
        VXKinds::Register(VXKinds::KindOf<TTestKind>(TTestKind::KindCode, QStringLiteral("TTestKind")));
        // Scripts go to the recording runner, which keeps each run's text, event style, object and
        // values for the assertions.
        scene.SetScriptRunner(&runner);
    }

    TVXObjGroup* AddGroup(const QString& name)
    {
        auto group = std::make_unique<TVXObjGroup>();
        group->FName = name;
        return static_cast<TVXObjGroup*>(scene.AddObject(std::move(group)));
    }
    template<typename T = TTestKind>
    static T* Member(TVXObjGroup* group, const QString& name, TRectF r = {}, uint8_t kindCode = TTestKind::KindCode)
    {
        auto obj = std::make_unique<T>();
        obj->FName = name;
        obj->FStyle = kindCode;
        // The parent is set before adding so the member belongs to the group's scene;
        // UpdateLocalRect then derives the local rect from the new position and size.
        obj->FParent = group->Parent();
        obj->Fx = r.Left;
        obj->Fy = r.Top;
        obj->FWidth = int32_t(r.Width());
        obj->FHeight = int32_t(r.Height());
        obj->UpdateLocalRect();
        return static_cast<T*>(group->AddObject(std::move(obj)));
    }
    static TVXObjGroup* NestedGroup(TVXObjGroup* group, const QString& name)
    {
        auto inner = std::make_unique<TVXObjGroup>();
        inner->FName = name;
        // As in Member, the nested group gets the outer group's scene so its own members are
        // placed and named there.
        inner->FParent = group->Parent();
        return static_cast<TVXObjGroup*>(group->AddObject(std::move(inner)));
    }
    static void Script(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        // Replaces any macro already in that slot; the slot number is the enum value.
        obj->SetEventMacro(int32_t(slot), std::make_unique<TMacroList>(text));
    }
    std::vector<QString> SceneNames() const
    {
        std::vector<QString> names;
        for (const auto& obj : scene.Objects())
            names.push_back(obj->ObjName());
        return names;
    }
};

} // namespace

TEST_F(Group, BoundingRectCountsOnlyDrawingKinds)
{
    struct TCase {
        const char* name;
        std::vector<std::pair<TRectF, uint8_t>> members;
        TRectF expected;
    };
    // Only members whose kind has DrawingObject set widen the rect, and with none the result is
    // the empty rect at 0,0; in "label ignored" the 200 by 200 label is dropped and the float
    // alone gives the bounds.
    const std::vector<TCase> cases = {
        {"two pictures", {{{10, 10, 30, 30}, kind::Draw}, {{50, 20, 60, 40}, kind::Draw}}, {10, 10, 60, 40}},
        {"labels only", {{{10, 10, 30, 30}, kind::Label}, {{50, 20, 60, 40}, kind::Label}}, {0, 0, 0, 0}},
        {"label ignored", {{{0, 0, 200, 200}, kind::Label}, {{5, 6, 7, 8}, kind::Float}}, {5, 6, 7, 8}},
        {"no members", {}, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVXObjGroup group;
        for (const auto& [r, code] : c.members)
            Member(&group, QStringLiteral("m"), r, code);
        EXPECT_EQ(group.GetBoundingRect(), c.expected);
        // ObjRect reports the same bounds as GetBoundingRect.
        EXPECT_EQ(group.ObjRect(), c.expected);
    }

    // A nested group is no drawing kind: its members do not count.
    TVXObjGroup* outer = AddGroup(QStringLiteral("outer"));
    Member(outer, QStringLiteral("a"), {10, 10, 30, 30}, kind::Draw);
    Member(NestedGroup(outer, QStringLiteral("inner")), QStringLiteral("b"), {90, 90, 99, 99}, kind::Draw);
    // The inner member at 90,90 would widen the rect to 99,99 if counted.
    EXPECT_EQ(outer->GetBoundingRect(), (TRectF {10, 10, 30, 30}));
}

TEST_F(Group, BeforePlayPlacesTheGroupOnItsBoundsAndNumbersMembers)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TTestKind* a = Member(group, QStringLiteral("a"), {10, 10, 30, 30}, kind::Draw);
    TTestKind* b = Member(group, QStringLiteral("b"), {50, 20, 60, 40}, kind::Draw);
    // BeforePlay sets the group to its bounds {10, 10, 60, 40}: position 10,10, width 60 - 10 =
    // 50, height 40 - 10 = 30; members are numbered from 1 in list order and keep their start
    // position in FOrgPos.
    group->BeforePlay();
    EXPECT_FLOAT_EQ(group->XPos(), 10);
    EXPECT_FLOAT_EQ(group->YPos(), 10);
    EXPECT_EQ(group->Width(), 50);
    EXPECT_EQ(group->Height(), 30);
    EXPECT_EQ(a->FIndex, 1);
    EXPECT_EQ(b->FIndex, 2);
    EXPECT_EQ(a->FOrgPos, (TPointF {10, 10}));
}

TEST_F(Group, MovingMovesEveryMemberAndRunsTheMoveEvents)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TTestKind* a = Member(group, QStringLiteral("a"), {10, 10, 30, 30}, kind::Draw);
    TTestKind* b = Member(group, QStringLiteral("b"), {50, 20, 60, 40}, kind::Draw);
    b->FDragRegion = {0, 0, 100, 100};
    Script(a, TVXEventSlot::Move, QStringLiteral("a moved"));
    Script(b, TVXEventSlot::Move, QStringLiteral("b moved"));
    Script(group, TVXEventSlot::Move, QStringLiteral("g moved"));

    // Moving by +5 on x shifts every member by the same amount, then runs each member's move
    // script in list order and the group's last.
    group->SetXPos(group->XPos() + 5);

    EXPECT_EQ(a->ObjRect(), (TRectF {15, 10, 35, 30}));
    EXPECT_EQ(b->ObjRect(), (TRectF {55, 20, 65, 40}));
    EXPECT_EQ(a->LocalRect(), a->ObjRect());
    // The drag region moves with the member, so it keeps the same area relative to the group.
    EXPECT_EQ(b->FDragRegion, (TRectF {5, 0, 105, 100}));
    ASSERT_EQ(runner.RunTexts(), (std::vector<QString> {"a moved", "b moved", "g moved"}));
    for (const auto& run : runner.Runs) {
        EXPECT_EQ(run.Style, ecMove);
        // EventValue1 carries the x shift; the other two values stay 0 for a move along x.
        EXPECT_EQ(run.EventValue1, 5);
        EXPECT_EQ(run.EventValue2, 0);
        EXPECT_EQ(run.EventValue3, 0);
    }
    EXPECT_EQ(runner.Runs[2].Obj, group);

    // OffsetObjects moves the members but not the group itself.
    const float gx = group->XPos();
    // Only members shift: a goes from 10 to 8 on y while the group keeps its x.
    group->OffsetObjects(0, -2);
    EXPECT_FLOAT_EQ(group->XPos(), gx);
    EXPECT_FLOAT_EQ(a->YPos(), 8);
    // A zero offset leaves every position as it is.
    group->OffsetObjects(0, 0);
    EXPECT_FLOAT_EQ(a->YPos(), 8);
}

TEST_F(Group, MemberTakenOutByAMoveScriptEndsTheWalkSafely)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TTestKind* a = Member(group, QStringLiteral("a"), {0, 0, 10, 10}, kind::Draw);
    TTestKind* b = Member(group, QStringLiteral("b"), {0, 0, 10, 10}, kind::Draw);
    Script(a, TVXEventSlot::Move, QStringLiteral("a moved"));
    // While a's move script runs it takes b out of the group and hands it to the scene; the member
    // walk must stop there instead of reaching b.
    runner.OnRun = [&](TVXScene& s, const TRecordingRunner::TRun& run) {
        if (run.Text == u"a moved")
            s.AddObject(group->TakeMember(b));
    };
    group->SetXPos(3);
    EXPECT_FLOAT_EQ(a->XPos(), 3);
    // b was taken out before its turn, so it kept x = 0 and has no group.
    EXPECT_FLOAT_EQ(b->XPos(), 0);
    EXPECT_EQ(b->Group(), nullptr);
    EXPECT_EQ(group->Members().size(), 1u);
}

TEST_F(Group, HidingKeepsMembersVisibleButHidesThemThroughTheGroup)
{
    TVXObjGroup* outer = AddGroup(QStringLiteral("outer"));
    TVXObjGroup* inner = NestedGroup(outer, QStringLiteral("inner"));
    TTestKind* a = Member(inner, QStringLiteral("a"), {0, 0, 10, 10}, kind::Draw);
    TTestKind* dialog = Member(outer, QStringLiteral("talk"), {}, kind::Dialog);
    scene.SetFocus(a);

    // Hiding sets only the group's flag: members keep their own Visible, but GetObjectVisible
    // checks the enclosing groups and reports false; it also deactivates a dialog member and
    // clears focus held by a member inside.
    outer->SetVisible(false);
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(inner->Visible());
    EXPECT_FALSE(a->GetObjectVisible());
    EXPECT_FALSE(dialog->Active());
    EXPECT_EQ(scene.FocusedObj(), nullptr);

    outer->SetVisible(true);
    EXPECT_TRUE(a->GetObjectVisible());
}

TEST_F(Group, PointerGoesToTheUpperVisibleMember)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TProbe* lower = Member<TProbe>(group, QStringLiteral("lower"), {0, 0, 10, 10}, kind::Draw);
    // Added last, upper lies on top and is asked first.
    TProbe* upper = Member<TProbe>(group, QStringLiteral("upper"), {0, 0, 10, 10}, kind::Draw);
    EXPECT_TRUE(group->MouseDown(5, 5));
    EXPECT_EQ(upper->Downs, 1);
    EXPECT_EQ(lower->Downs, 0);

    // An inactive member gets no press but still its release.
    upper->FActive = false;
    // With upper inactive the press goes on to lower, yet the release below still reaches upper.
    EXPECT_TRUE(group->MouseDown(5, 5));
    EXPECT_EQ(lower->Downs, 1);
    TMouseGestureInfo gesture;
    EXPECT_TRUE(group->MouseUp(5, 5, gesture));
    EXPECT_EQ(upper->Ups, 1);

    // A hidden member is skipped; with nobody taking it the press is not handled.
    upper->FEnabled = false;
    // With upper disabled it is skipped and lower refuses, so no member takes the press and
    // MouseDown reports false.
    lower->Takes = false;
    EXPECT_FALSE(group->MouseDown(5, 5));

    // A sensitive member that answers a move becomes the hot object.
    upper->FEnabled = true;
    upper->FActive = true;
    upper->FSensitive = true;
    // upper is sensitive and answers the move, so the group marks it as the scene's hot object.
    EXPECT_TRUE(group->MouseMove(5, 5));
    EXPECT_EQ(scene.HotObject.Get(), upper);
}

TEST_F(Group, HiddenGroupIsNotDrawnSteppedOrHit)
{
    // The scene's view is empty here: a picture member lies outside it, while a
    // scroll-box member is drawn wherever it is.
    const auto boxes = testing::TScopedKind::Of(kind::Scrollbox, {.GroupLike = true});
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    // A GroupLike kind is drawn whatever the view, so this member is drawn even though the view is
    // empty.
    TProbe* a = Member<TProbe>(group, QStringLiteral("a"), {0, 0, 10, 10}, kind::Scrollbox);
    TProbe* off = Member<TProbe>(group, QStringLiteral("off"), {500, 500, 510, 510}, kind::Draw);
    Script(a, TVXEventSlot::Action, QStringLiteral("a action"));
    Script(a, TVXEventSlot::BeforeDraw, QStringLiteral("a before"));
    Script(a, TVXEventSlot::Draw, QStringLiteral("a draw"));
    TVXDibContext context(8, 8);

    // Both walks visit the members: a's scripts run as action, before-draw, draw; off lies outside
    // the empty view, so it is not drawn and ReleaseResource is called on it instead.
    group->Action(context);
    group->Draw(context);
    EXPECT_EQ(a->Actions, 1);
    EXPECT_EQ(a->Draws, 1);
    EXPECT_EQ(off->Draws, 0);
    EXPECT_EQ(off->Releases, 1); // a picture object out of view lets its picture go
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> {"a action", "a before", "a draw"}));
    // IntersectWith asks the upper member first and TProbe always answers, so off, added last,
    // comes back.
    EXPECT_EQ(group->IntersectWith(nullptr, TRect {}), off);

    group->SetVisible(false);
    // Earlier runs are cleared so any script the hidden group still ran would show.
    runner.Runs.clear();
    group->Action(context);
    group->Draw(context);
    EXPECT_EQ(a->Actions, 1);
    EXPECT_EQ(a->Draws, 1);
    EXPECT_TRUE(runner.Runs.empty());
    // A hidden group skips actions, drawing and their scripts, gives no hit and reports no use of
    // a picture index.
    EXPECT_EQ(group->IntersectWith(nullptr, TRect {}), nullptr);
    EXPECT_FALSE(group->UsedDibID(-1, nullptr));
}

TEST_F(Group, RecordRoundTripsWithNestedGroups)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TTestKind* a = Member(group, QStringLiteral("a"), {1, 2, 11, 12});
    a->FExtra = QStringLiteral("first");
    Script(a, TVXEventSlot::Click, QStringLiteral("a click"));
    TVXObjGroup* inner = NestedGroup(group, QStringLiteral("inner"));
    Member(inner, QStringLiteral("deep"), {5, 5, 6, 6})->FExtra = QStringLiteral("second");
    Script(group, TVXEventSlot::Move, QStringLiteral("g move"));
    // RecordOf writes the group with its members inline, the nested group carrying its own member.
    const QByteArray bytes = RecordOf(*group);

    TMemoryStream stream(bytes);
    // ReadAnObject must rebuild the whole tree and stop exactly at the end of the bytes.
    std::unique_ptr<TVXObjBase> read = scene.ReadAnObject(stream, 0x00090000);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    auto* copy = dynamic_cast<TVXObjGroup*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Style(), 36);
    EXPECT_EQ(copy->ID(), -1);
    ASSERT_EQ(copy->Members().size(), 2u);
    auto* readA = dynamic_cast<TTestKind*>(copy->Members()[0].get());
    ASSERT_NE(readA, nullptr);
    EXPECT_EQ(readA->FExtra, u"first");
    // Each read member points back to the group that read it, at every level.
    EXPECT_EQ(readA->Group(), copy);
    auto* readInner = dynamic_cast<TVXObjGroup*>(copy->Members()[1].get());
    ASSERT_NE(readInner, nullptr);
    ASSERT_EQ(readInner->Members().size(), 1u);
    EXPECT_EQ(readInner->Members()[0]->Group(), readInner);
    // ObjOfName ignores case and searches nested groups.
    EXPECT_EQ(copy->ObjOfName(QStringLiteral("DEEP")), readInner->Members()[0].get());
    // Writing the read copy again gives the same bytes, so nothing is lost on the way through.
    EXPECT_EQ(RecordOf(*copy), bytes);
}

TEST_F(Group, RecordWithoutMembersAndWithAnUnknownMemberKind)
{
    TVXObjGroup empty;
    empty.FName = QStringLiteral("empty");
    QByteArray bytes = RecordOf(empty);
    ASSERT_EQ(bytes.right(2), QByteArray(2, '\0')); // M = 0
    {
        TMemoryStream stream(bytes);
        auto read = scene.ReadAnObject(stream, 0x00090000);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->GetObjectList()->empty());
        EXPECT_EQ(stream.Position(), stream.Size());
    }

    // One member whose kind byte (after its i16 picture index) names no kind:
    // the rest of the record cannot be found, so the read fails.
    TVXObjGroup group;
    group.FName = QStringLiteral("g");
    Member(&group, QStringLiteral("a"));
    Member(&group, QStringLiteral("b"));
    bytes = RecordOf(group);
    TVXObjGroup bare;
    bare.FName = QStringLiteral("g");
    // A group with the same name and no members writes exactly the bytes before the first member,
    // so its size is where that member starts; +2 skips the member's picture index to its kind
    // byte.
    const qsizetype firstMember = RecordOf(bare).size();
    ASSERT_EQ(uint8_t(bytes[firstMember + 2]), TTestKind::KindCode);
    // Code 3 is not registered in this fixture, so the member's length cannot be known and the
    // read throws EReadError.
    bytes[firstMember + 2] = char(3);
    TMemoryStream stream(bytes);
    EXPECT_THROW(scene.ReadAnObject(stream, 0x00090000), EReadError);

    // A cut-short member list fails too.
    QByteArray cut = RecordOf(group);
    // Dropping the last three bytes leaves the second member incomplete.
    cut.chop(3);
    TMemoryStream cutStream(cut);
    EXPECT_THROW(scene.ReadAnObject(cutStream, 0x00090000), EReadError);

    // Groups nested deeper than the reader allows are refused, not recursed.
    QByteArray nested;
    // Each block is a group claiming one member, the next block; a group with no members closes
    // the chain after MaxNesting + 5 levels, and the reader must throw once the depth passes
    // MaxNesting.
    for (int i = 0; i < SceneFile::MaxNesting + 5; ++i)
        nested.append("\xff\xff\x24" "\x00\x00" "\x00\x00" "\x01\x00", 9); // group, no lists, no text, M = 1
    nested.append("\xff\xff\x24" "\x00\x00" "\x00\x00" "\x00\x00", 9);
    TMemoryStream deep(nested);
    EXPECT_THROW(scene.ReadAnObject(deep, 0x00090000), EReadError);

    // A group outside a scene cannot read members.
    TMemoryStream orphan(RecordOf(group));
    // Position 3 skips the picture index and kind byte so ReadFromStream starts at the group's own
    // data; a group with no scene cannot create members and throws.
    orphan.SetPosition(3);
    TVXObjGroup reader;
    EXPECT_THROW(reader.ReadFromStream(orphan, 0x00090000), EReadError);
}

TEST_F(Group, CopyClonesMembersUnderFreeNames)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    Member(group, QStringLiteral("Ball_01"))->FExtra = QStringLiteral("x");
    Member(group, QStringLiteral("Ball_02"));
    TVXObjGroup* inner = NestedGroup(group, QStringLiteral("Box"));
    Member(inner, QStringLiteral("Ball_03"));

    // Cloning a group clones each member into the copy and names the copy g_copy.
    std::unique_ptr<TVXObjBase> made = scene.CreateNewFrom(group);
    auto* copy = dynamic_cast<TVXObjGroup*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ObjName(), u"g_copy");
    ASSERT_EQ(copy->Members().size(), 3u);
    // The scene's free name, made unique among the copy's own clones as well.
    EXPECT_EQ(copy->Members()[0]->ObjName(), u"Ball_04");
    EXPECT_EQ(copy->Members()[1]->ObjName(), u"Ball_05");
    EXPECT_EQ(copy->Members()[2]->ObjName(), u"Box_01");
    EXPECT_EQ(dynamic_cast<TTestKind*>(copy->Members()[0].get())->FExtra, u"x");
    // Each clone points to the copy as its group and to the scene as its parent.
    for (const auto& m : copy->Members()) {
        EXPECT_EQ(m->Group(), copy);
        EXPECT_EQ(m->Parent(), &scene);
    }
    auto* innerCopy = dynamic_cast<TVXObjGroup*>(copy->Members()[2].get());
    ASSERT_NE(innerCopy, nullptr);
    ASSERT_EQ(innerCopy->Members().size(), 1u);
    EXPECT_EQ(innerCopy->Members()[0]->Group(), innerCopy);

    // Without a scene nothing is cloned.
    TVXObjGroup loose;
    Member(&loose, QStringLiteral("m"));
    TVXObjGroup looseCopy;
    // CopyFrom clones members only through a scene; loose has none, so the copy stays empty.
    looseCopy.CopyFrom(loose);
    EXPECT_TRUE(looseCopy.Members().empty());
}

TEST_F(Group, UnGroupPutsMembersJustBeforeTheGroupInOrder)
{
    scene.AddObject(std::make_unique<TTestKind>())->FName = QStringLiteral("x");
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TTestKind* a = Member(group, QStringLiteral("a"));
    Member(group, QStringLiteral("b"));
    scene.AddObject(std::make_unique<TTestKind>())->FName = QStringLiteral("y");
    // UnGroup moves the members, in order, into the list holding the group just before the group's
    // place; the group itself stays, now empty.
    group->UnGroup();
    EXPECT_EQ(SceneNames(), (std::vector<QString> {"x", "a", "b", "g", "y"}));
    EXPECT_EQ(a->Group(), nullptr);
    EXPECT_TRUE(group->Members().empty());

    // Inside another group the members go into that group's list.
    TVXObjGroup* outer = AddGroup(QStringLiteral("outer"));
    TVXObjGroup* inner = NestedGroup(outer, QStringLiteral("inner"));
    TTestKind* c = Member(inner, QStringLiteral("c"));
    // c takes inner's place in outer's list, ahead of inner.
    inner->UnGroup();
    ASSERT_EQ(outer->Members().size(), 2u);
    EXPECT_EQ(outer->Members()[0].get(), c);
    EXPECT_EQ(c->Group(), outer);
}

TEST_F(Group, AddToGroupTakesObjectsButNeverAnEnclosingGroup)
{
    TVXObjGroup* outer = AddGroup(QStringLiteral("outer"));
    TVXObjGroup* inner = NestedGroup(outer, QStringLiteral("inner"));
    TVXObjBase* loose = scene.AddObject(std::make_unique<TTestKind>());
    loose->FName = QStringLiteral("loose");

    // AddToGroup removes the object from the scene list and appends it to inner.
    inner->AddToGroup(loose);
    EXPECT_EQ(SceneNames(), (std::vector<QString> {"outer"}));
    EXPECT_EQ(loose->Group(), inner);
    ASSERT_EQ(inner->Members().size(), 1u);

    // The target's enclosing group and the target itself are refused, so no group ends up inside
    // itself.
    inner->AddToGroup(outer);
    inner->AddToGroup(inner);
    EXPECT_EQ(SceneNames(), (std::vector<QString> {"outer"}));
    EXPECT_EQ(inner->Members().size(), 1u);

    // Back out into the other group's list, found through its group.
    outer->AddToGroup(loose);
    // loose's group pointer leads AddToGroup to inner's list, from which it was removed before
    // being appended to outer.
    EXPECT_EQ(inner->Members().size(), 0u);
    EXPECT_EQ(outer->Members().back().get(), loose);
}

TEST_F(Group, MembershipAndNameOperations)
{
    TVXObjGroup* group = AddGroup(QStringLiteral("g"));
    TTestKind* a = Member(group, QStringLiteral("BallA"), {2, 4, 12, 14});
    TTestKind* b = Member(group, QStringLiteral("ballB"));
    TVXObjGroup* inner = NestedGroup(group, QStringLiteral("BallBox"));
    TTestKind* deep = Member(inner, QStringLiteral("ball_deep"), {10, 10, 20, 20});
    Script(a, TVXEventSlot::Click, QStringLiteral("hide BallA"));

    auto extra = std::make_unique<TTestKind>();
    extra->FName = QStringLiteral("mid");
    TVXObjBase* mid = extra.get();
    // InsertObjectAt puts the new member right after a and renumbers, so counted from 1 b moves
    // from 2 to 3.
    group->InsertObjectAt(a, std::move(extra));
    ASSERT_EQ(group->Members().size(), 4u);
    EXPECT_EQ(group->Members()[1].get(), mid);
    EXPECT_EQ(mid->Group(), group);
    EXPECT_EQ(b->FIndex, 3);

    // "ball" is replaced regardless of case in names at every level and in script text, so "hide
    // BallA" becomes "hide DiscA".
    group->RenameObjects(QStringLiteral("ball"), QStringLiteral("Disc"), true);
    EXPECT_EQ(a->ObjName(), u"DiscA");
    EXPECT_EQ(b->ObjName(), u"DiscB");
    EXPECT_EQ(inner->ObjName(), u"DiscBox");
    EXPECT_EQ(deep->ObjName(), u"Disc_deep");
    EXPECT_EQ(a->EventMacro(int32_t(TVXEventSlot::Click))->Decode(), u"hide DiscA");

    // Scaling by 2 multiplies every coordinate from the origin: a's {2, 4, 12, 14} becomes {4, 8,
    // 24, 28}, and the nested member scales the same way.
    group->ScaleObject(2);
    EXPECT_EQ(a->ObjRect(), (TRectF {4, 8, 24, 28}));
    EXPECT_EQ(deep->ObjRect(), (TRectF {20, 20, 40, 40}));

    // The group answers to its name even when marked for deletion.
    group->FWillDeleted = true;
    // Lookup ignores case at every level and gives null for a name found nowhere.
    EXPECT_EQ(group->ObjOfName(QStringLiteral("G")), group);
    EXPECT_EQ(group->ObjOfName(QStringLiteral("disc_DEEP")), deep);
    EXPECT_EQ(group->ObjOfName(QStringLiteral("none")), nullptr);
}

} // namespace mirelo
