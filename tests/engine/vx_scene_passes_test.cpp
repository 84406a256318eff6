// The action and draw passes: the fixed points of the queued deletions,
// additions, z-order moves and sounds; visibility and activity; culling and
// drawing order; host areas; the caret; the fade overlay; the zoom rectangle.

#include "engine/kind_services.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/vx_group.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_context.h"
#include "platform/canvas.h"
#include "scene_probe.h"

#include <gtest/gtest.h>

namespace mirelo {

using testing::TProbeKind;
using testing::TReadyScene;

namespace {

// Drives a loaded scene through its action and draw passes and checks what each pass steps, frees,
// adds, reorders, plays and draws, by reading the probe log and a recording canvas. The fixture
// owns a ready scene and a 640x400 DIB context; SetUp swaps in a recording canvas and keeps a raw
// pointer to it only for reading its records. Take drains the probe log, so each check sees only
// what happened since the previous call. Overlay does the same for the canvas fill records,
// turning each opacity into whole percent. Tests call DoAction or DoDraw first, then Take or
// Overlay.
class Passes : public ::testing::Test {
protected:
    TReadyScene ready;
    TVXScene& scene = ready.scene;
    TVXDibContext context {640, 400};
    // Observes the canvas that the context owns after SetUp, so it stays valid only while the
    // context keeps that canvas.
    TRecordingCanvas* canvas = nullptr;

    void SetUp() override
    {
        // A fatal failure here stops the test before its body runs, so no test reads a canvas that
        // was never installed.
        ASSERT_TRUE(ready.Loaded);
        auto recording = std::make_unique<TRecordingCanvas>(640, 400);
        canvas = recording.get();
        // Ownership moves to the context here, which is why the pointer was taken from the
        // unique_ptr first.
        context.SetCanvas(std::move(recording));
    }
    QStringList Take()
    {
        // Copying and then clearing makes successive calls return separate slices of the log.
        QStringList log = ready.log;
        ready.log.clear();
        return log;
    }
    // The opacities of the overlay fills of one draw pass, in percent.
    std::vector<int> Overlay()
    {
        std::vector<int> opacities;
        // Only FillRect records count, and every other recorded operation is ignored; lround
        // absorbs float error, so an opacity of 0.6999 reads as 70.
        for (const auto& r : canvas->Records())
            if (r.Op == TRecordingCanvas::TOp::FillRect)
                opacities.push_back(int(std::lround(r.Opacity * 100)));
        // Clearing means the next call reports only the passes that follow.
        canvas->ClearRecords();
        return opacities;
    }
};

} // namespace

TEST_F(Passes, DeletionWaitsForTheNextPassAndNestedPassesFreeNothing)
{
    TProbeKind* a = ready.Add(QStringLiteral("A"));
    TProbeKind* b = ready.Add(QStringLiteral("B"));
    ready.Add(QStringLiteral("C"));
    scene.SetPlaying(true);
    TVXObjRef watch(b);
    int frame = 0;
    bool nested = false;
    // Deletes B from inside A's action and then runs a whole nested pass, which must not free B
    // while the outer pass is still walking the list.
    a->OnActionHook = [&](TProbeKind&) {
        // Fires once only, in frame 1, so the nested DoAction does not recurse into itself.
        if (frame != 1 || nested)
            return;
        nested = true;
        scene.DeleteThis(b);
        // A script running a whole frame from inside this pass.
        scene.DoAction(&context);
    };
    frame = 1;
    scene.DoAction(&context);
    // The reference still resolves because B is only marked; freeing waits for a pass that starts
    // outside any run.
    EXPECT_TRUE(watch);
    EXPECT_TRUE(b->FWillDeleted);
    // B was still stepped, in the nested pass and in the outer one.
    EXPECT_EQ(Take().count(QStringLiteral("action:B")), 2);
    EXPECT_EQ(ready.Names(), (QStringList {"A", "B", "C"}));
    frame = 2;
    scene.DoAction(&context);
    // Frame 2 frees B before stepping, so B is gone from both the reference and the log.
    EXPECT_FALSE(watch);
    // The flag stays set for one pass after freeing and is cleared by the following pass, which
    // frees nothing.
    EXPECT_TRUE(scene.HasDeletedObjects);
    EXPECT_EQ(Take(), (QStringList {"action:A", "action:C"}));
    scene.DoAction(&context);
    EXPECT_FALSE(scene.HasDeletedObjects);
}

TEST_F(Passes, AdditionsEnterAtTheStartOfTheNextPass)
{
    TProbeKind* a = ready.Add(QStringLiteral("A"));
    TProbeKind* b = ready.Add(QStringLiteral("B"));
    scene.SetPlaying(true);
    bool once = true;
    a->OnActionHook = [&](TProbeKind&) {
        if (!once)
            return;
        once = false;
        auto top = std::make_unique<TProbeKind>(&ready.log);
        top->FName = QStringLiteral("Top");
        scene.AddObject(std::move(top));
        auto above = std::make_unique<TProbeKind>(&ready.log);
        above->FName = QStringLiteral("AboveA");
        scene.InsertObjectAbove(a, std::move(above));
        // An anchor in no list: nothing is added.
        TProbeKind stray(&ready.log);
        auto lost = std::make_unique<TProbeKind>(&ready.log);
        lost->FName = QStringLiteral("Lost");
        scene.InsertObjectAbove(&stray, std::move(lost));
        (void)b;
    };
    scene.DoAction(&context);
    // The first pass does not step the objects it queued, and the list is unchanged until the next
    // pass begins.
    EXPECT_EQ(Take(), (QStringList {"action:A", "action:B"}));
    EXPECT_EQ(ready.Names(), (QStringList {"A", "B"}));
    scene.DoAction(&context);
    // AddObject places Top at the end, which is the front, while InsertObjectAbove puts AboveA
    // directly above its anchor.
    EXPECT_EQ(ready.Names(), (QStringList {"A", "AboveA", "B", "Top"}));
    EXPECT_EQ(Take(), (QStringList {"action:A", "action:AboveA", "action:B", "action:Top"}));
}

TEST_F(Passes, MovesAfterTheLoopAndTheLoopVisitsPositions)
{
    TProbeKind* a = ready.Add(QStringLiteral("A"));
    TProbeKind* b = ready.Add(QStringLiteral("B"));
    ready.Add(QStringLiteral("C"));
    scene.SetPlaying(true);
    // A queued move is performed after the loop, so the pass still meets A, B and C in their old
    // order.
    a->OnActionHook = [&](TProbeKind&) { scene.PrepareMove(TObjMoveInfo::SendToBack, b, nullptr); };
    scene.DoAction(&context);
    EXPECT_EQ(Take(), (QStringList {"action:A", "action:B", "action:C"}));
    EXPECT_EQ(ready.Names(), (QStringList {"B", "A", "C"}));

    // An object that reorders the list at once: the pass walks positions, so
    // A is met again at the top and the object pushed down is not met.
    a->OnActionHook = [&](TProbeKind&) { scene.BringToFront(a); };
    scene.DoAction(&context);
    // Starting from B,A,C: position 0 runs B; position 1 runs A, which moves itself to the end,
    // giving B,C,A; position 2 now holds A again, so C is skipped.
    EXPECT_EQ(Take(), (QStringList {"action:B", "action:A", "action:A"}));
    EXPECT_EQ(ready.Names(), (QStringList {"B", "C", "A"}));
}

TEST_F(Passes, VisibilityAndActivityDecideWhatRuns)
{
    struct TCase {
        const char* Name;
        bool Visible;
        bool Active;
        bool Action;
        bool Macro;
    };
    // Visible but inactive objects still step and draw and skip only their action macro; invisible
    // objects do neither.
    const TCase cases[] = {
        {"visible active", true, true, true, true},
        {"visible inactive", true, false, true, false},
        {"invisible", false, true, false, false},
    };
    for (const TCase& c : cases) {
        // Each case builds its own scene, so neither the log nor the runner's recorded runs carry
        // over between cases.
        TReadyScene s;
        ASSERT_TRUE(s.Loaded);
        TProbeKind* obj = s.Add(QStringLiteral("O"));
        obj->FEnabled = c.Visible;
        obj->FActive = c.Active;
        TReadyScene::SetEvent(obj, TVXEventSlot::Action, QStringLiteral("on action"));
        s.scene.FEventValue1 = 5;
        s.scene.DoAction(&context);
        s.scene.DoDraw(&context);
        EXPECT_EQ(s.log.contains(QStringLiteral("action:O")), c.Action) << c.Name;
        EXPECT_EQ(s.log.contains(QStringLiteral("draw:O")), c.Visible) << c.Name;
        ASSERT_EQ(s.runner.Runs.size(), c.Macro ? 1u : 0u) << c.Name;
        if (c.Macro) {
            EXPECT_EQ(s.runner.Runs[0].Style, 7);
            // The run records 0 and not the 5 set before the pass, so the pass resets the event
            // value before running the action event.
            EXPECT_EQ(s.runner.Runs[0].EventValue1, 0);
        }
    }
}

TEST_F(Passes, NothingRunsWhenNotReadyWorkingOrPaused)
{
    ready.Add(QStringLiteral("A"));
    scene.FWorking = true;
    scene.DoAction(&context);
    scene.FWorking = false;
    scene.SetPaused(true);
    scene.DoAction(&context);
    scene.DoDraw(&context);
    scene.SetPaused(false);
    // This scene holds an object but was never loaded, so its pass must do nothing.
    TVXScene fresh;
    auto obj = std::make_unique<TProbeKind>(&ready.log);
    fresh.AddObject(std::move(obj));
    fresh.DoAction(&context);
    EXPECT_TRUE(Take().isEmpty());
    // Without a context only the queues are served.
    scene.DoAction(nullptr);
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(Passes, QueuedSoundsStartAtTheEndOfThePass)
{
    auto manager = std::make_unique<testing::TRecordingSoundManager>();
    auto* sounds = manager.get();
    scene.SetSoundManager(std::move(manager));
    auto entry = std::make_unique<TSoundEntry>();
    entry->SoundName = QStringLiteral("Ding");
    entry->SetBuffer(QByteArray("RIFF-bytes"));
    scene.AppendSoundEntry(std::move(entry));
    TProbeKind* a = ready.Add(QStringLiteral("A"));
    // This starting value shows whether the hook ran, since the hook always overwrites it.
    size_t playsDuringLoop = 99;
    a->OnActionHook = [&](TProbeKind&) {
        // Only queues the sound; the count taken straight afterwards must still show no Play call.
        scene.PlaySoundItem(0, a, 3);
        playsDuringLoop = 0;
        for (const auto& call : sounds->Calls)
            playsDuringLoop += call.Kind == testing::TRecordingSoundManager::TCallKind::Play ? 1 : 0;
    };
    scene.DoAction(&context);
    size_t plays = 0;
    bool checked = false;
    for (const auto& call : sounds->Calls) {
        plays += call.Kind == testing::TRecordingSoundManager::TCallKind::Play ? 1 : 0;
        checked = checked || call.Kind == testing::TRecordingSoundManager::TCallKind::Check;
    }
    EXPECT_EQ(playsDuringLoop, 0u);
    // Exactly one Play, plus a Check call, is recorded once the pass ends.
    EXPECT_EQ(plays, 1u);
    EXPECT_TRUE(checked);
}

// A host area as the engine sees one: a kind that answers its NameID.
class THostProbe : public TProbeKind, public IVXExternalKind {
public:
    using TProbeKind::TProbeKind;
    // Returns FNameID, which the tests set independently of FID.
    int16_t NameID() const override { return FNameID; }
    int16_t FNameID = 0;
};

TEST_F(Passes, DrawCullsReleasesAndHandsHostAreasToTheHost)
{
    // Held for the whole test, so both kinds count as group-like while the draw runs.
    const auto groups = testing::TScopedKind::Of(kind::Group, {.GroupLike = true});
    const auto boxes = testing::TScopedKind::Of(kind::Scrollbox, {.GroupLike = true});
    TProbeKind* inView = ready.Add(QStringLiteral("In"), 10, 10);
    TProbeKind* picOut = ready.Add(QStringLiteral("PicOut"), 700, 10);
    // A Draw-kind object outside the view is released instead of drawn; Out is neither drawn nor
    // released because it is not this kind.
    picOut->FStyle = kind::Draw;
    TProbeKind* picIn = ready.Add(QStringLiteral("PicIn"), 630, 390);
    picIn->FStyle = kind::Draw;
    ready.Add(QStringLiteral("Out"), -50, 0, 40, 40);
    // Group-like objects are drawn even when placed far outside the view, as Group and Box are
    // here.
    TProbeKind* group = ready.Add(QStringLiteral("Group"), 900, 900);
    group->FStyle = kind::Group;
    TProbeKind* box = ready.Add(QStringLiteral("Box"), -900, 0);
    box->FStyle = kind::Scrollbox;
    TProbeKind* hidden = ready.Add(QStringLiteral("HiddenPic"), 0, 0);
    hidden->FStyle = kind::Draw;
    hidden->FEnabled = false;
    // The host tells its areas apart by NameID, which is not the picture id.
    auto* host = ready.Add<THostProbe>(QStringLiteral("Host"), 20, 20);
    host->FStyle = kind::External;
    host->FID = -1;
    host->FNameID = 42;
    // Outside the view, this host area produces no task, so only one id reaches OnTask.
    TProbeKind* hostOut = ready.Add<THostProbe>(QStringLiteral("HostOut"), 2000, 20);
    hostOut->FStyle = kind::External;
    (void)inView;

    std::vector<int16_t> tasks;
    scene.OnTask = [&](TObject* sender, TAnimatorTask task, int16_t id, TVXObjBase* obj) {
        EXPECT_EQ(sender, &scene);
        EXPECT_EQ(task, TAnimatorTask::atDraw);
        EXPECT_EQ(obj, host);
        tasks.push_back(id);
    };
    scene.DoDraw(&context);
    // The host area never logs a draw; it is drawn only through the OnTask call.
    EXPECT_EQ(Take(), (QStringList {"draw:In", "release:PicOut", "draw:PicIn", "draw:Group", "draw:Box",
                           "release:HiddenPic"}));
    EXPECT_EQ(tasks, (std::vector<int16_t> {42}));

    // Scrolled back into view, the picture object is drawn again.
    picOut->Place(100, 10, 10, 10);
    scene.OnTask = nullptr;
    scene.DoDraw(&context);
    EXPECT_TRUE(Take().contains(QStringLiteral("draw:PicOut")));
}

// Members are drawn by the same loop: a host area inside a group reaches the
// host with the group as sender and its own NameID; the focused member that
// owns the caret draws it; a group draws no hot frame.
TEST_F(Passes, AGroupDrawsItsMembersAsTheSceneDrawsItsList)
{
    const auto groups = testing::TScopedKind::Of<TVXObjGroup>(kind::Group, {.GroupLike = true});
    auto owned = std::make_unique<TVXObjGroup>();
    TVXObjGroup* group = owned.get();
    scene.AddObject(std::move(owned));
    auto hostOwned = std::make_unique<THostProbe>(&ready.log);
    hostOwned->FName = QStringLiteral("Host");
    hostOwned->FStyle = kind::External;
    hostOwned->FID = 3;
    hostOwned->FNameID = 9;
    hostOwned->Place(5, 5, 10, 10);
    // The group returns the member's pointer; the scene sees only the group in its own list.
    auto* host = static_cast<THostProbe*>(group->AddObject(std::move(hostOwned)));
    auto memberOwned = std::make_unique<TProbeKind>(&ready.log);
    memberOwned->FName = QStringLiteral("Member");
    memberOwned->Place(30, 5, 10, 10);
    auto* member = static_cast<TProbeKind*>(group->AddObject(std::move(memberOwned)));

    std::vector<std::pair<TObject*, int16_t>> tasks;
    scene.OnTask = [&](TObject* sender, TAnimatorTask, int16_t id, TVXObjBase* obj) {
        EXPECT_EQ(obj, host);
        tasks.emplace_back(sender, id);
    };
    int carets = 0;
    scene.OnDrawCaret = [&](TVXScene*, TVXDibContext&) { ++carets; };
    scene.SetFocus(member);
    // Focus together with caret ownership is what lets the member draw the caret.
    scene.SetCaretOwner(member, 10);
    scene.DoDraw(&context);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].first, group);
    EXPECT_EQ(tasks[0].second, 9);
    EXPECT_EQ(carets, 1);
    // Only the probe member logs; the group is not a probe, and the host area is handed to OnTask
    // instead.
    EXPECT_EQ(Take(), QStringList {"draw:Member"});
}

TEST_F(Passes, DrawMacrosAndCaretInOrder)
{
    TProbeKind* a = ready.Add(QStringLiteral("A"));
    TProbeKind* b = ready.Add(QStringLiteral("B"));
    TReadyScene::SetEvent(a, TVXEventSlot::BeforeDraw, QStringLiteral("before A"));
    TReadyScene::SetEvent(a, TVXEventSlot::Draw, QStringLiteral("after A"));
    int carets = 0;
    scene.OnDrawCaret = [&](TVXScene*, TVXDibContext&) {
        ++carets;
        ready.log << QStringLiteral("caret");
    };
    // Logging each macro's text lets the expected list show where the macros fall between the
    // draws.
    ready.runner.OnRun = [&](const testing::TLogRunner::TRun& run) { ready.log << run.Text; };
    scene.SetFocus(b);
    scene.DoDraw(&context);
    // The before-draw macro, the object, and then the draw macro run for each object in turn, and
    // the caret is drawn once after every object.
    EXPECT_EQ(Take(), (QStringList {"before A", "draw:A", "after A", "draw:B", "caret"}));
    EXPECT_EQ(ready.runner.Runs[0].Style, 23);
    EXPECT_EQ(ready.runner.Runs[1].Style, 14);
    // Focused but not the caret's owner: no caret.
    scene.SetCaretOwner(a, 10);
    scene.DoDraw(&context);
    // With no caret owner set, focus alone was enough; once A owns the caret, the focused B draws
    // none.
    EXPECT_EQ(carets, 1);
}

TEST_F(Passes, FadeTables)
{
    ready.SetMacro(SceneMacro::OnFadeOut, QStringLiteral("faded"));
    // The first argument is a negative step here, and the overlay climbs in tens from 0 to 100.
    scene.FadeOut(-10, 0);
    std::vector<int> seen;
    std::vector<size_t> macroRuns;
    for (int frame = 0; frame < 12; ++frame) {
        scene.DoDraw(&context);
        std::vector<int> o = Overlay();
        ASSERT_EQ(o.size(), 1u) << frame;
        seen.push_back(o[0]);
        macroRuns.push_back(ready.runner.Runs.size());
    }
    EXPECT_EQ(seen, (std::vector<int> {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    // The macro first runs in the pass that draws 90 and then once in each later pass while the
    // overlay stays at 100.
    EXPECT_EQ(macroRuns, (std::vector<size_t> {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(ready.runner.Runs[0].Style, SceneMacro::OnFadeOut);

    // The second argument is the overlay colour, which does not affect the opacities checked.
    scene.FadeIn(30, 0x0000FF);
    seen.clear();
    for (int frame = 0; frame < 6; ++frame) {
        // Drains any records left from earlier passes, so only this pass's fill is read.
        std::vector<int> o = Overlay();
        scene.DoDraw(&context);
        o = Overlay();
        seen.push_back(o.empty() ? -1 : o[0]);
    }
    // Fading in falls by 30 from 100 down to 10; after that the pass makes no fill at all, shown
    // as -1.
    EXPECT_EQ(seen, (std::vector<int> {100, 70, 40, 10, -1, -1}));
    EXPECT_EQ(scene.FadeLevel(), 100);
    // Starting a fade again starts from its own end.
    scene.FadeIn(50, 0);
    scene.DoDraw(&context);
    // The new fade draws from 100, the end of the previous one, in its first pass.
    EXPECT_EQ(Overlay(), (std::vector<int> {100}));
}

TEST_F(Passes, ZoomRectangle)
{
    struct TCase {
        float Zoom;
        TPointF Center;
        TRectF Rect;
    };
    const TCase cases[] = {
        {1, {300, 200}, {0, 0, 640, 400}},
        {0.5f, {300, 200}, {0, 0, 640, 400}},
        {2, {0, 0}, {0, 0, 1280, 800}},
        {2, {640, 400}, {-640, -400, 640, 400}},
        {2, {320, 200}, {-320, -200, 960, 600}},
        // A centre outside the view is pulled back so that the view is covered.
        {2, {-100, -100}, {0, 0, 1280, 800}},
        {2, {1000, 900}, {-640, -400, 640, 400}},
    };
    for (const TCase& c : cases) {
        scene.SetZoom(c.Zoom);
        scene.SetZoomCenter(c.Center);
        const TRectF r = scene.CalculateDrawRect();
        EXPECT_EQ(r, c.Rect) << c.Zoom << " " << c.Center.X;
        EXPECT_EQ(scene.ZoomOrigin(), (TPointF {c.Rect.Left, c.Rect.Top}));
    }
    EXPECT_EQ(scene.Zoom(), 2.0f);
    scene.SetZoom(0.25f);
    // A zoom below 1 is stored as 1, which is also why the 0.5 case gives the plain view
    // rectangle.
    EXPECT_EQ(scene.Zoom(), 1.0f);
}

} // namespace mirelo
