// The operations scripts call on a scene: the pen, text, scrolling, frame
// ranges, lists and tables, sounds, the cursor, host data, the scene folder
// and procedures. Fake kinds record what the scene hands on to them.

#include "engine/kind_services.h"
#include "engine/testing/fake_kinds.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_group.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace mirelo {

using testing::TRecordingSoundManager;
using testing::TTestKind;

namespace {

using testing::TFake;
using testing::TFakeBackground;
using testing::TFakeButton;
using testing::TFakeDialog;
using testing::TFakeHolder;
using testing::TFakeLabel;
using testing::TFakeListBox;
using testing::TFakeMover;
using testing::TFakeParticle;
using testing::TFakeScrollbox;
using testing::TFakeSoundPlayer;
using testing::TFakeSprite;
using testing::TFakeSpriteEx;
using testing::TFakeStringList;
using testing::TFakeTable;
using testing::TFakeTracker;
using testing::TLog;

// Formats an event value in Qt's shortest decimal form, so run records read "-10" or "3", not
// padded decimals.
QString Num(double v) { return QString::number(v); }

// A runner that records scene macro runs with the event values of the moment
// and lets the test act as the script.
class TSceneRunner final : public TScriptRunner {
public:
    // Holds the scene by reference, so the runner must not outlive it. The fixture declares the
    // runner after the scene, so it is built later and destroyed first.
    explicit TSceneRunner(TVXScene& scene)
        : Scene(scene)
    {
    }
    // Empty or whitespace-only text gives no macro list, so the scene treats it as having no
    // macro. Any other text becomes a list that keeps the text for Decode.
    std::unique_ptr<TMacroList> ParseMacroText(const QString& text, bool) override
    {
        return text.trimmed().isEmpty() ? nullptr : std::make_unique<TMacroList>(text);
    }
    // Analysis here only binds the list to its scene. Nothing is checked or rewritten.
    void AnalyzeMacroList(TVXScene* scene, TVXObjBase*, TMacroList& list) override { list.SetScene(scene); }
    // Records one line per run: the decoded macro text, the style, both event values, and the
    // event string in quotes. The scene fields are read at the moment of the run, so a record
    // shows what the scene set just before calling, such as "scrolled 31 -10 0 ''".
    void Execute(TMacroList& list, TVXObjBase*, int32_t style) override
    {
        Runs.push_back(QStringLiteral("%1 %2 %3 '%4'")
                           .arg(list.Decode())
                           .arg(style)
                           .arg(Num(Scene.FEventValue1) + " " + Num(Scene.FEventValue2))
                           .arg(Scene.FEventString));
        // The test's hook acts as the script body. It runs after the record is taken, so changes
        // it makes show in the scene's result, not in this run's record.
        if (OnRun)
            OnRun();
    }
    TVXScene& Scene;
    std::vector<QString> Runs;
    std::function<void()> OnRun;
};

// Each test gets a fresh scene wired to a recording sound manager and to the runner above. Fakes
// added through Add write into the shared log.
class SceneOps : public ::testing::Test {
protected:
    SceneOps()
    {
        // Ownership of the manager moves into the scene. The raw pointer stays valid while the
        // scene lives and is used to read the recorded calls.
        auto manager = std::make_unique<TRecordingSoundManager>();
        sound = manager.get();
        scene.SetSoundManager(std::move(manager));
        scene.SetScriptRunner(&runner);
    }

    // Builds a fake of kind T that logs into the fixture log, names it, and hands ownership to the
    // scene. The pointer AddObject returns is cast back to T so tests can set the fake's fields.
    template <class T> T* Add(const QString& name)
    {
        auto obj = std::make_unique<T>(log);
        obj->FName = name;
        return static_cast<T*>(scene.AddObject(std::move(obj)));
    }

    // The log is declared first, so it is destroyed last. Fakes owned by the scene may still log
    // while the scene tears down.
    TLog log;
    TVXScene scene;
    // Initialised after the scene because it binds to it in its constructor.
    TSceneRunner runner {scene};
    TRecordingSoundManager* sound = nullptr;
};

// ---- Pen ----

TEST_F(SceneOps, PenOperationsGoToABackgroundAndLeaveThePenAtTheirEnd)
{
    // Pen operations on a background object are forwarded to it one call at a time. The scene
    // keeps its own pen state as well.
    auto* bg = Add<TFakeBackground>(QStringLiteral("Bg"));
    auto* other = Add<TFake>(QStringLiteral("Other"));
    struct TCase {
        std::function<void()> Call;
        QString Expected;
    };
    // Each call should log exactly one line on the background. The SetGraphAttr case passes width
    // 0 and colour 0x123; the log shows 291, which is 0x123 in decimal, and width 1, so a zero
    // width is raised to 1 before forwarding.
    const TCase cases[] = {
        {[&] { scene.MoveTo(bg, 1, 2); }, "bg.MoveTo 1 2"},
        {[&] { scene.LineTo(bg, 3, 4); }, "bg.LineTo 3 4"},
        {[&] { scene.BarTo(bg, 5, 6); }, "bg.BarTo 5 6"},
        {[&] { scene.EllipseTo(bg, 7, 8); }, "bg.EllipseTo 7 8"},
        {[&] { scene.DrawObjectOn(bg, other, true); }, "bg.Draw Other 1"},
        {[&] { scene.SetGraphAttr(bg, 0x123, 0); }, "bg.Attr 291 1"},
    };
    for (const TCase& c : cases) {
        // Cleared before each call so an expectation sees only that call's line.
        log.clear();
        c.Call();
        EXPECT_EQ(log, TLog {c.Expected});
    }
    // The pen ends where EllipseTo left it, at (7, 8). DrawObjectOn and SetGraphAttr do not move
    // it. The width stays 1 from the raised zero.
    EXPECT_EQ(scene.GraphX, 7);
    EXPECT_EQ(scene.GraphY, 8);
    EXPECT_EQ(scene.GraphWidth, 1);
    EXPECT_EQ(scene.GraphColor, 0x123u);
    // With no object the pen attributes still change. A negative width (-3) leaves the width at 1,
    // while a positive one (4) is taken as given.
    scene.SetGraphAttr(nullptr, 5, -3);
    EXPECT_EQ(scene.GraphWidth, 1);
    scene.SetGraphAttr(nullptr, 5, 4);
    EXPECT_EQ(scene.GraphWidth, 4);
}

// Moves go to sprites, extended sprites and buttons. Paths go to those kinds and also to movers.
// Plain objects and null receive neither.
TEST_F(SceneOps, MovesAndPathsGoToTheFirstMovingKindInOrder)
{
    auto* sprite = Add<TFakeSprite>("S");
    auto* spriteEx = Add<TFakeSpriteEx>("SE");
    auto* button = Add<TFakeButton>("B");
    auto* mover = Add<TFakeMover>("M");
    auto* plain = Add<TFake>("P");
    struct TCase {
        TVXObjBase* Obj;
        QString Move;
        QString Path;
    };
    const TCase cases[] = {
        {sprite, "sprite.MoveTo 10 20", "sprite.PathTo 10 20"},
        {spriteEx, "spriteEx.MoveTo 10 20", "spriteEx.PathTo 10 20"},
        {button, "button.MoveTo 10 20", "button.PathTo 10 20"},
        {mover, "", "mover.PathTo 10 20"},
        {plain, "", ""},
        {nullptr, "", ""},
    };
    for (const TCase& c : cases) {
        log.clear();
        // The pen is reset so the next check shows that MoveTo updates it even when no object
        // takes the move, as in the mover, plain and null cases.
        scene.GraphX = scene.GraphY = 0;
        scene.MoveTo(c.Obj, 10, 20);
        EXPECT_EQ(log, c.Move.isEmpty() ? TLog {} : TLog {c.Move});
        EXPECT_EQ(scene.GraphX, 10);
        EXPECT_EQ(scene.GraphY, 20);
        log.clear();
        // Only the log is checked for PathTo. Its effect on the pen is not asserted.
        scene.PathTo(c.Obj, 10, 20);
        EXPECT_EQ(log, c.Path.isEmpty() ? TLog {} : TLog {c.Path});
    }
}

TEST_F(SceneOps, LinesWithoutABackgroundDrawOnTheSceneCanvasFromThePen)
{
    // The view size sets the scene canvas to 40 by 30. Pixels are read through their top byte,
    // which is zero where nothing was drawn.
    scene.SetViewTo(40, 30);
    scene.SetGraphAttr(nullptr, 0x000000FF, 3);
    scene.MoveTo(nullptr, 2, 5);
    // The first line runs from the pen (2, 5) to (30, 5), so (15, 5) is on it. This line then
    // starts from (30, 5) and reaches (30, 25), covering (30, 18). With width 3, neither (15, 20)
    // nor (5, 25) lies on either line.
    scene.LineTo(nullptr, 30, 5);
    scene.LineTo(nullptr, 30, 25);
    const TBitmap* bm = scene.Canvas().Bitmap();
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->Width(), 40);
    EXPECT_NE(bm->Pixel(15, 5) >> 24, 0u) << "first line";
    EXPECT_NE(bm->Pixel(30, 18) >> 24, 0u) << "second line continues from the first one's end";
    EXPECT_EQ(bm->Pixel(15, 20) >> 24, 0u);
    EXPECT_EQ(bm->Pixel(5, 25) >> 24, 0u);

    // A bar from the pen, corners given in reverse order.
    scene.BarTo(nullptr, 20, 15);
    // The pen is at (30, 25), so the bar to (20, 15) fills x 20..30 and y 15..25. (25, 20) is
    // inside it; (10, 20) is outside.
    EXPECT_NE(bm->Pixel(25, 20) >> 24, 0u);
    EXPECT_EQ(bm->Pixel(10, 20) >> 24, 0u);
}

TEST_F(SceneOps, DrawDibItemDrawsAtThePenAndSkipsAMissingPicture)
{
    scene.SetViewTo(20, 20);
    auto dib = std::make_unique<TDibObject>(true);
    auto bm = std::make_unique<TBitmap>(4, 4);
    bm->Clear(0xFF00FF00u);
    dib->AssignBitmap(std::move(bm));
    // The returned id is the only valid picture, so id + 1 refers to nothing.
    const int32_t id = scene.AddDib(std::move(dib), QStringLiteral("green"));
    scene.MoveTo(nullptr, 10, 10);
    // An unknown id is skipped without drawing or failing. The valid 4 by 4 picture drawn at the
    // pen (10, 10) then covers (11, 11) and leaves (5, 5) clear.
    scene.DrawDibItem(id + 1);
    scene.DrawDibItem(id);
    const TBitmap* canvas = scene.Canvas().Bitmap();
    EXPECT_NE(canvas->Pixel(11, 11) >> 24, 0u);
    EXPECT_EQ(canvas->Pixel(5, 5) >> 24, 0u);
}

// ---- Text ----

TEST_F(SceneOps, TextKindsMeasureAndRenderOtherKindsGiveNothing)
{
    // Only the label, a text kind, measures and draws. Its font is fully set so the measurements
    // are non-zero.
    scene.SetViewTo(200, 60);
    auto* label = Add<TFakeLabel>("L");
    label->Font.Name = TFont::DefaultFamily();
    label->Font.Size = 14;
    label->Font.Color = 0x000000FF;
    auto* plain = Add<TFake>("P");

    // The lower bounds only show that real text metrics were used. The longer string must measure
    // wider than the shorter one.
    const int32_t w = scene.DATextWidth(label, QStringLiteral("Hello"));
    const int32_t h = scene.DATextHeight(label, QStringLiteral("Hello"));
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 5);
    EXPECT_GT(scene.DATextWidth(label, QStringLiteral("Hello Hello")), w);
    // A non-text kind and a null object both measure as 0.
    EXPECT_EQ(scene.DATextWidth(plain, QStringLiteral("Hello")), 0);
    EXPECT_EQ(scene.DATextHeight(nullptr, QStringLiteral("Hello")), 0);

    // Drawing returns 0 here. The canvas is then scanned for any inked pixel; the exact position
    // of the text is not asserted.
    EXPECT_EQ(scene.DATextOut(label, 5, 5, QStringLiteral("WWWW")), 0);
    const TBitmap* bm = scene.Canvas().Bitmap();
    bool inked = false;
    for (int32_t y = 0; y < 60 && !inked; ++y)
        for (int32_t x = 0; x < 200 && !inked; ++x)
            inked = (bm->Pixel(x, y) >> 24) != 0;
    EXPECT_TRUE(inked);

    // A null object gives no picture at all, while a non-text kind gives an empty 0 by 0 picture.
    EXPECT_EQ(scene.CreateDibFromText(nullptr, QStringLiteral("x"), 0), nullptr);
    auto empty = scene.CreateDibFromText(plain, QStringLiteral("x"), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->Height(), 0);

    // The rendered picture is as large as the text padded with one space on each side, so "Hi"
    // yields the size of " Hi ".
    auto pic = scene.CreateDibFromText(label, QStringLiteral("Hi"), 0x0000FF00);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Width(), scene.DATextWidth(label, QStringLiteral(" Hi ")));
    EXPECT_EQ(pic->Height(), scene.DATextHeight(label, QStringLiteral(" Hi ")));
}

// ---- Scrolling ----

class SceneOpsScroll : public SceneOps {
protected:
    // The scene is 1000 wide against a 640 view, so PositionX ranges from 0 down to -360. The
    // height equals the view height, so PositionY can only be 0. Object A at x 100 should follow
    // scrolls; Locked should not. Runs are cleared so setup leaves no record.
    SceneOpsScroll()
    {
        scene.SetSceneMacro(SceneMacro::OnScroll, std::make_unique<TMacroList>(QStringLiteral("scrolled")));
        scene.SetDibAttr(1000, 480);
        scene.SetViewTo(640, 480);
        a = Add<TFake>("A");
        a->Fx = 100;
        locked = Add<TFake>("Locked");
        locked->Fx = 100;
        locked->FLocked = true;
        runner.Runs.clear();
    }
    TFake* a = nullptr;
    TFake* locked = nullptr;
};

TEST_F(SceneOpsScroll, ScrollMovesObjectsRunsTheMacroAndStopsAtTheLimits)
{
    // Baseline for checking that each scroll resets the cursor once.
    const int32_t resets = scene.CursorResetCount();
    scene.NeedDrawNow = false;
    // Scrolling by 10 moves the position to -10 and A from 100 to 90, runs the scroll macro with
    // the applied amounts as event values, and requests an immediate redraw.
    scene.Scroll(nullptr, 10, 0);
    EXPECT_EQ(scene.PositionX, -10);
    EXPECT_EQ(a->Fx, 90);
    EXPECT_EQ(locked->Fx, 100);
    EXPECT_EQ(runner.Runs, (std::vector<QString> {"scrolled 31 -10 0 ''"}));
    EXPECT_EQ(scene.CursorResetCount(), resets + 1);
    EXPECT_TRUE(scene.NeedDrawNow);

    // The request would reach -510, so it is clamped to -360. The applied step is therefore -350,
    // which the macro sees, and A goes from 90 to -260. The vertical -50 has no range, so
    // PositionY stays 0 and the event reports 0.
    scene.Scroll(nullptr, 500, -50);
    EXPECT_EQ(scene.PositionX, -360);
    EXPECT_EQ(scene.PositionY, 0);
    EXPECT_EQ(a->Fx, -260);
    EXPECT_EQ(runner.Runs.back(), "scrolled 31 -350 0 ''");

    // A large step back clamps at 0, and A returns to 100.
    scene.Scroll(nullptr, -1000, 0);
    EXPECT_EQ(scene.PositionX, 0);
    EXPECT_EQ(a->Fx, 100);
}

TEST_F(SceneOpsScroll, ScrollToAndPositionWrites)
{
    // A scroll target of 100 becomes position -100, and A moves by the same 100, from 100 to 0.
    scene.ScrollTo(nullptr, 100, 0);
    EXPECT_EQ(scene.PositionX, -100);
    EXPECT_EQ(a->Fx, 0);
    runner.Runs.clear();

    // Direct position writes are clamped like scrolls: -5000 stops at -360, and A moves by the
    // same -260 step to -260. Neither write runs the scroll macro.
    scene.SetPositionX(-5000);
    EXPECT_EQ(scene.PositionX, -360);
    EXPECT_EQ(a->Fx, -260);
    scene.SetPositionY(-20);
    EXPECT_EQ(scene.PositionY, 0);
    EXPECT_TRUE(runner.Runs.empty());
}

TEST_F(SceneOpsScroll, NarrowScenesScrollBoxesAndDesigning)
{
    // A scene narrower than its view ends with a positive offset.
    scene.SetDibAttr(500, 480);
    // 500 is narrower than the 640 view, so the position settles at 640 - 500 = 140 regardless of
    // the 10 requested.
    scene.Scroll(nullptr, 10, 0);
    EXPECT_EQ(scene.PositionX, 140);

    auto* box = Add<TFakeScrollbox>("Box");
    log.clear();
    runner.Runs.clear();
    // With a scroll box the step goes to the box instead of the scene, horizontally only; the
    // vertical 9 arrives as 0. 2.5 arrives as 2 and 3.5 as 4, so halves go to the even integer. No
    // scroll macro runs.
    scene.Scroll(box, 2.5f, 9);
    scene.Scroll(box, 3.5f, 9);
    EXPECT_EQ(log, (TLog {"scrollbox.Scroll 2 0", "scrollbox.Scroll 4 0"}));
    EXPECT_TRUE(runner.Runs.empty());

    // While designing, scrolls leave the position unchanged.
    scene.Designing = true;
    const float before = scene.PositionX;
    scene.Scroll(nullptr, -50, 0);
    EXPECT_EQ(scene.PositionX, before);
}

// ---- Frame ranges ----

TEST_F(SceneOps, FrameRangesDispatchByKind)
{
    // Posed has Source 11, which shifts ranges in the extended call. Plain sprites use the fakes'
    // defaults.
    auto* sprite = Add<TFakeSprite>("S");
    auto* posed = Add<TFakeSprite>("Posed");
    posed->Source = 11;
    auto* spriteEx = Add<TFakeSpriteEx>("SE");
    auto* dialog = Add<TFakeDialog>("D");
    auto* plain = Add<TFake>("P");
    struct TCase {
        bool Ex;
        TVXObjBase* Obj;
        int32_t Start, Stop;
        TLog Expected;
    };
    // Traced cases: PlayFrames passes a non-zero range through unchanged. For posed, PlayFramesEx
    // turns 2..5 into 12..15, a shift of Source - 1 = 10. Sprites end with Reset and extended
    // sprites with Restart. Dialogues get one Play call with the range as given. Plain objects and
    // null get nothing.
    const TCase cases[] = {
        {false, sprite, 0, 0, {"sprite.From 7", "sprite.To 1", "sprite.Reset"}},
        {false, sprite, 3, 9, {"sprite.From 3", "sprite.To 9", "sprite.Reset"}},
        {true, sprite, 3, 9, {"sprite.From 3", "sprite.To 9", "sprite.Reset"}},
        {true, posed, 2, 5, {"sprite.From 12", "sprite.To 15", "sprite.Reset"}},
        {true, posed, 0, 0, {"sprite.From 7", "sprite.To 11", "sprite.Reset"}},
        {false, posed, 2, 5, {"sprite.From 2", "sprite.To 5", "sprite.Reset"}},
        {false, spriteEx, 0, -1, {"spriteEx.From 4", "spriteEx.To 1", "spriteEx.Restart"}},
        {true, spriteEx, 2, 6, {"spriteEx.From 2", "spriteEx.To 6", "spriteEx.Restart"}},
        {false, dialog, 2, 3, {"dialog.Play 2 3"}},
        {true, dialog, 0, 0, {"dialog.Play 0 0"}},
        {false, plain, 1, 2, {}},
        {true, nullptr, 1, 2, {}},
    };
    for (const TCase& c : cases) {
        log.clear();
        if (c.Ex)
            scene.PlayFramesEx(c.Obj, c.Start, c.Stop);
        else
            scene.PlayFrames(c.Obj, c.Start, c.Stop);
        EXPECT_EQ(log, c.Expected) << (c.Obj ? c.Obj->FName : QStringLiteral("none")).toStdString() << " " << c.Ex
                                   << " " << c.Start << " " << c.Stop;
    }
}

// ---- Lists and tables ----

TEST_F(SceneOps, ClearTakesTheFirstMatchingKind)
{
    struct TCase {
        TVXObjBase* Obj;
        TLog Expected;
    };
    // Each kind gets its own clear action: list boxes also refresh their control, particles clear
    // all, and sound players close. Plain objects and null log nothing.
    const TCase cases[] = {
        {Add<TFakeListBox>("Box"), {"box.Clear", "box.UpdateControl"}},
        {Add<TFakeMover>("Mover"), {"mover.Clear"}},
        {Add<TFakeHolder>("Holder"), {"holder.Clear"}},
        {Add<TFakeBackground>("Bg"), {"bg.Clear"}},
        {Add<TFakeParticle>("Particle"), {"particle.ClearAll"}},
        {Add<TFakeStringList>("List"), {"list.Clear"}},
        {Add<TFakeSoundPlayer>("Player"), {"player.Close"}},
        {Add<TFake>("Plain"), {}},
        {nullptr, {}},
    };
    for (const TCase& c : cases) {
        log.clear();
        scene.executeClear(c.Obj);
        EXPECT_EQ(log, c.Expected);
    }
}

TEST_F(SceneOps, ItemOperationsDispatchToListsDialoguesAndTrackers)
{
    auto* box = Add<TFakeListBox>("Box");
    auto* list = Add<TFakeStringList>("List");
    auto* dialog = Add<TFakeDialog>("Dialog");
    auto* tracker = Add<TFakeTracker>("Tracker");
    auto* plain = Add<TFake>("Plain");

    // The values come from the fakes. A plain object gives empty text and data 0. Icons come only
    // from list boxes, and every other case, null included, gives -1.
    EXPECT_EQ(scene.GetItemText(dialog, 2), "dialog2");
    EXPECT_EQ(scene.GetItemText(box, 2), "box2");
    EXPECT_EQ(scene.GetItemText(list, 2), "list2");
    EXPECT_EQ(scene.GetItemText(plain, 2), "");
    EXPECT_EQ(scene.GetItemData(dialog, 1), 101);
    EXPECT_EQ(scene.GetItemData(box, 1), 301);
    EXPECT_EQ(scene.GetItemData(list, 1), 201);
    EXPECT_EQ(scene.GetItemData(plain, 1), 0);
    EXPECT_EQ(scene.GetItemIcon(box, 1), 11);
    EXPECT_EQ(scene.GetItemTrailIcon(box, 1), 21);
    EXPECT_EQ(scene.GetItemIcon(list, 1), -1);
    EXPECT_EQ(scene.GetItemTrailIcon(nullptr, 1), -1);

    log.clear();
    // Calls are grouped per object, so the log reads in object order. List boxes take add, delete
    // and sort; string lists take add and delete but not sort; dialogues take none of these;
    // trackers take only EnableItem.
    for (TVXObjBase* obj : {static_cast<TVXObjBase*>(box), static_cast<TVXObjBase*>(list),
             static_cast<TVXObjBase*>(dialog), static_cast<TVXObjBase*>(tracker)}) {
        scene.executeAddItem(obj, QStringLiteral("t"), 5);
        scene.executeDeleteItem(obj, 3);
        scene.executeSort(obj);
        scene.executeEnableItem(obj, QStringLiteral("door"), true);
    }
    EXPECT_EQ(log, (TLog {"box.Add t 5", "box.Delete 3", "box.Sort", "list.Add t 5", "list.Delete 3",
                       "tracker.Enable door 1"}));
}

TEST_F(SceneOps, TableFieldsNeedATableObjectAndClosedTablesTakeNoWrites)
{
    auto* table = Add<TFakeTable>("T");
    auto* plain = Add<TFake>("P");
    double value = -1;
    QString text;
    // The getter returns 2 and fills both the value and the text from the table fake.
    EXPECT_EQ(scene.GetODFFieldInfo(table, QStringLiteral("Score"), value, text), 2);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(text, "Score");
    EXPECT_EQ(scene.GetODFFieldInfo(plain, QStringLiteral("Score"), value, text), 0);
    // The table capability alone is not enough for the getter: kind 38 is.
    table->FStyle = 0;
    EXPECT_EQ(scene.GetODFFieldInfo(table, QStringLiteral("Score"), value, text), 0);

    log.clear();
    // After FStyle was set to 0 the setter still reaches the table, so writes need only the table
    // capability. The plain object is ignored.
    scene.SetODFFieldInfo(table, QStringLiteral("Score"), 7, QStringLiteral("x"));
    scene.SetODFFieldInfo(plain, QStringLiteral("Score"), 7, QStringLiteral("x"));
    EXPECT_EQ(log, (TLog {"table.Set Score 7 x"}));

    // The table component is not open: nothing is written and none is claimed.
    EXPECT_FALSE(scene.executeAppendBlank(table));
    EXPECT_FALSE(scene.executeInsertBlank(table));
    EXPECT_FALSE(scene.executeFlush(table));
    EXPECT_FALSE(scene.executeFlush(plain));
}

TEST_F(SceneOps, TableRecordWritesReachTheFileOrReportFailure)
{
    // The shared area table is reset before and after, so open-file state does not leak between
    // tests.
    ResetODFAreaTableForTesting();
    platform::TTempFolder folder;
    const QString path = folder.FilePath(QStringLiteral("scores.odf"));
    {
        auto structure = std::make_unique<TODFStructure>();
        structure->Add(odfString, QStringLiteral("NAME"), 10, 0);
        structure->UpdatePosition();
        auto created = TODFFile::CreateNew(path, std::move(structure));
        ASSERT_EQ(created->State(), 0);
    }
    auto* table = Add<TFakeTable>("T");
    // The scene's record calls go through this attached file.
    table->Table->SetODF(TODFFile::Create(path, fmOpenReadWrite));
    ASSERT_TRUE(table->Table->Active());
    EXPECT_TRUE(scene.executeAppendBlank(table));
    EXPECT_TRUE(scene.executeInsertBlank(table));
    EXPECT_TRUE(scene.executeFlush(table));
    // Detached before the file is reread, so the table no longer holds it open.
    table->Table->SetODF(nullptr);
    {
        auto reread = TODFFile::Create(path, fmOpenRead);
        ASSERT_EQ(reread->State(), 0);
        // Append and insert each wrote one blank record, giving 2.
        EXPECT_EQ(reread->FullReccount(), 2u);
    }

    // A table open for reading refuses the write, and the caller hears of it.
    table->Table->SetODF(TODFFile::Create(path, fmOpenRead));
    ASSERT_TRUE(table->Table->Active());
    EXPECT_FALSE(scene.executeAppendBlank(table));
    table->Table->SetODF(nullptr);
    ResetODFAreaTableForTesting();
}

// ---- Sounds ----

class SceneOpsSounds : public SceneOps {
protected:
    // Three entries are added in order Click (0), Bell (1) and Drum (2). Each buffer holds its own
    // name, so plays can be identified by their bytes. With LoadWhenUsed false the bytes stay in
    // the entry.
    SceneOpsSounds()
    {
        for (const char* name : {"Click", "Bell", "Drum"}) {
            auto entry = std::make_unique<TSoundEntry>();
            entry->SoundName = QString::fromLatin1(name);
            entry->SetBuffer(QByteArray(name));
            entry->LoadWhenUsed = false;
            scene.AppendSoundEntry(std::move(entry));
        }
        obj = Add<TFake>("O");
    }
    TFake* obj = nullptr;
};

TEST_F(SceneOpsSounds, NamesQueuesAndImmediatePlays)
{
    // Name lookup ignores case and returns the index, or -1 for an unknown name.
    EXPECT_EQ(scene.GetSoundName(QStringLiteral("click")), 0);
    EXPECT_EQ(scene.GetSoundName(QStringLiteral("DRUM")), 2);
    EXPECT_EQ(scene.GetSoundName(QStringLiteral("Gong")), -1);

    // Only index 1 is queued. Index 3 is past the three entries and -1 is negative, so both are
    // refused.
    EXPECT_TRUE(scene.QueueSoundItem(1, obj, 4));
    EXPECT_FALSE(scene.QueueSoundItem(3, obj, 4));
    EXPECT_FALSE(scene.QueueSoundItem(-1, obj, 4));
    EXPECT_TRUE(sound->CallsOf(TRecordingSoundManager::TCallKind::Play).empty()) << "queued, not played";
    scene.PlayQueuedSounds();
    auto plays = sound->CallsOf(TRecordingSoundManager::TCallKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Bytes, "Bell");
    EXPECT_EQ(plays[0].Obj, obj);
    EXPECT_EQ(plays[0].ID, 4);

    // A play by name ("drum") is found. The play by index 9 is out of range and produces no call,
    // which is why only three plays appear in total. Raw data plays as given, with its ID.
    scene.PlayMSSoundItem(obj, 2, QStringLiteral("drum"), true);
    scene.PlayMSSoundItem(obj, 2, 9, true);
    scene.PlaySoundData(QByteArray("raw"), nullptr, 3);
    plays = sound->CallsOf(TRecordingSoundManager::TCallKind::Play);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].Bytes, "Drum");
    EXPECT_TRUE(plays[1].Loop);
    EXPECT_EQ(plays[2].Bytes, "raw");
    EXPECT_FALSE(plays[2].Loop);
    EXPECT_EQ(plays[2].ID, 3);

    // The volume value reaches the manager unchanged at 150.
    scene.SetSoundVolume(obj, 2, 150);
    auto volumes = sound->CallsOf(TRecordingSoundManager::TCallKind::SetVolume);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].Size, 150);
}

TEST_F(SceneOpsSounds, StopsReachPlayersObjectsOrEverything)
{
    auto* player = Add<TFakeSoundPlayer>("Player");
    log.clear();
    // A sound player object is stopped through its own Stop and not through the manager.
    scene.StopSoundOf(player);
    EXPECT_EQ(log, TLog {"player.Stop"});
    // Stopping a plain object asks the manager to stop that object. Both the null object and
    // StopMSSound ask it to stop everything, giving two StopAll calls.
    scene.StopSoundOf(obj);
    scene.StopSoundOf(nullptr);
    scene.StopMSSound();
    using K = TRecordingSoundManager::TCallKind;
    EXPECT_EQ(sound->CallsOf(K::StopObject).size(), 1u);
    EXPECT_EQ(sound->CallsOf(K::StopObject)[0].Obj, obj);
    EXPECT_EQ(sound->CallsOf(K::StopAll).size(), 2u);
}

TEST_F(SceneOpsSounds, ManagerNotificationsReachTheObjects)
{
    auto* dialog = Add<TFakeDialog>("Dialog");
    // Starting the play registers ID 6 for the object, which the later end report names.
    scene.PlayMSSoundItem(obj, 6, 0, false);
    // The recording manager reports no start: the scene's handler is checked directly.
    sound->OnPlay(obj, 6);
    EXPECT_TRUE(obj->FSounding);
    log.clear();
    sound->Finish(0);
    EXPECT_FALSE(obj->FSounding);
    EXPECT_EQ(log, TLog {"SoundEnded 6"});

    // A forced stop of a dialogue first deactivates it.
    scene.PlayMSSoundItem(dialog, 2, 1, false);
    dialog->FSounding = true;
    log.clear();
    // The dialogue is deactivated before its end is reported, and is no longer marked as sounding.
    scene.StopSoundOf(dialog);
    EXPECT_EQ(log, (TLog {"SetActive 0", "SoundEnded 0"}));
    EXPECT_FALSE(dialog->FSounding);
}

TEST_F(SceneOpsSounds, PlaySoundFileLooksOnlyInTheSceneAndDataFolders)
{
    // Song.WAV exists only in the scene folder, Bell.wav only in the data folder, and secret.wav
    // only outside both.
    platform::TTempFolder root;
    ASSERT_TRUE(root.Valid());
    ASSERT_TRUE(QDir(root.Path()).mkpath(QStringLiteral("data/unit")));
    ASSERT_TRUE(QDir(root.Path()).mkpath(QStringLiteral("outside")));
    auto write = [&](const QString& name) {
        QFile f(root.FilePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    };
    write(QStringLiteral("data/unit/Song.WAV"));
    write(QStringLiteral("data/Bell.wav"));
    write(QStringLiteral("outside/secret.wav"));
    scene.DataPath = root.FilePath(QStringLiteral("data/"));
    scene.ScenePath = root.FilePath(QStringLiteral("data/unit/"));

    struct TCase {
        QString File;
        QString Played; // relative to the root; empty: nothing plays
    };
    // Names match files regardless of case. The drive-qualified name still plays the scene copy,
    // so only its final name part is looked up. secret.wav lies in neither folder, so neither its
    // absolute nor its relative form plays. Missing, ".." and empty names fail.
    const TCase cases[] = {
        {"song.wav", "data/unit/Song.WAV"},
        {"C:\\lessons\\SONG.wav", "data/unit/Song.WAV"},
        {"bell.wav", "data/Bell.wav"},
        {root.FilePath("outside/secret.wav"), ""},
        {"..\\outside\\secret.wav", ""},
        {"missing.wav", ""},
        {"..", ""},
        {"", ""},
    };
    using K = TRecordingSoundManager::TCallKind;
    for (const TCase& c : cases) {
        sound->Calls.clear();
        // The loop flag, object and ID are passed on unchanged to the manager.
        const bool played = scene.PlaySoundFile(c.File, true, obj, 8);
        const auto calls = sound->CallsOf(K::PlayFile);
        if (c.Played.isEmpty()) {
            EXPECT_FALSE(played) << c.File.toStdString();
            EXPECT_TRUE(calls.empty()) << c.File.toStdString();
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.File.toStdString();
        // Canonical paths are compared because the caller's name may differ in case from the file
        // on disk.
        EXPECT_EQ(QFileInfo(calls[0].FileName).canonicalFilePath(),
            QFileInfo(root.FilePath(c.Played)).canonicalFilePath());
        EXPECT_TRUE(calls[0].Loop);
        EXPECT_EQ(calls[0].Obj, obj);
        EXPECT_EQ(calls[0].ID, 8);
    }

    // A file above the size limit is refused (a sparse file: nothing is written).
    QFile big(root.FilePath(QStringLiteral("data/Big.wav")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing to one byte over the limit creates the file without writing its contents.
    ASSERT_TRUE(big.resize(TVXScene::kMaxSoundFileSize + 1));
    big.close();
    sound->Calls.clear();
    EXPECT_FALSE(scene.PlaySoundFile(QStringLiteral("big.wav"), false, obj, 1));
    EXPECT_TRUE(sound->CallsOf(K::PlayFile).empty());
}

TEST_F(SceneOpsSounds, EditingTheSoundListKeepsAddedBytesAndRenumbersReferences)
{
    // Added at the end as index 3, with Size equal to the 5 bytes given.
    TSoundEntry* added = scene.AddSound(QByteArray("Added"));
    ASSERT_EQ(scene.SoundCount(), 4);
    EXPECT_EQ(scene.GetSoundEntry(3), added);
    EXPECT_EQ(added->Size, 5u);
    // An added entry plays more than once: its bytes exist only in memory.
    scene.PlayMSSoundItem(obj, 1, 3, false);
    scene.PlayMSSoundItem(obj, 1, 3, false);
    const auto plays = sound->CallsOf(TRecordingSoundManager::TCallKind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].Bytes, "Added");

    // Inserting at 1 pushes Bell and Drum up. Inserting at 4, while there are five entries,
    // appends at index 5.
    TSoundEntry* inserted = scene.InsertSound(QByteArray("Ins"), 1);
    EXPECT_EQ(scene.GetSoundEntry(1), inserted);
    TSoundEntry* appended = scene.InsertSound(QByteArray("End"), 4);
    EXPECT_EQ(scene.GetSoundEntry(5), appended) << "at count - 1 or beyond: appended";

    auto order = [&] {
        QStringList names;
        for (int32_t i = 0; i < scene.SoundCount(); ++i)
            names << QString::fromLatin1(scene.GetSoundEntry(i)->Buffer());
        return names.join(u',');
    };
    EXPECT_EQ(order(), "Click,Ins,Bell,Drum,Added,End");
    // Tracing from Click,Ins,Bell,Drum,Added,End: moving 2 up swaps Bell and Ins. Moving the first
    // up and the last down change nothing. Moving 3 down swaps Drum and Added.
    scene.MoveSoundItemUp(2);
    scene.MoveSoundItemUp(0);
    scene.MoveSoundItemDown(5);
    scene.MoveSoundItemDown(3);
    EXPECT_EQ(order(), "Click,Bell,Ins,Added,Drum,End");

    auto* dialog = Add<TFakeDialog>("TopDialog");
    // A dialogue nested in a group checks that removal notices reach grouped objects too.
    auto group = std::make_unique<TVXObjGroup>();
    auto inner = std::make_unique<TFakeDialog>(log);
    inner->FName = QStringLiteral("InnerDialog");
    group->InsertObjectAt(nullptr, std::move(inner));
    scene.AddObject(std::move(group));
    (void)dialog;
    // A queued play of the removed entry is dropped with it.
    EXPECT_TRUE(scene.QueueSoundItem(2, obj, 1));
    EXPECT_TRUE(scene.QueueSoundItem(0, obj, 1));
    log.clear();
    // Removing 2 notifies both dialogues with the removed index and drops the queued Ins play.
    // Index 99 is out of range and changes nothing.
    scene.RemoveSound(2);
    scene.RemoveSound(99);
    EXPECT_EQ(order(), "Click,Bell,Added,Drum,End");
    EXPECT_EQ(log, (TLog {"TopDialog.SoundRemoved 2", "InnerDialog.SoundRemoved 2"}));
    sound->Calls.clear();
    scene.PlayQueuedSounds();
    const auto queued = sound->CallsOf(TRecordingSoundManager::TCallKind::Play);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Bytes, "Click");
}

// ---- Cursor, host data and queries ----

TEST_F(SceneOps, CursorRequestsGoThroughTheHostEvents)
{
    // Without handlers the cursor reads as visible with a count of 2, and adding one gives -1.
    EXPECT_TRUE(scene.CursorVisible());
    EXPECT_EQ(scene.CursorCount(), 2);
    const int32_t id = scene.AddDib(std::make_unique<TDibObject>(true), QStringLiteral("arrow"));
    EXPECT_EQ(scene.AddCursor(id, 1, 1, 0, 0), -1) << "no handler";

    int32_t adds = 0;
    TDibObject* given = nullptr;
    // The handler receives newId preset to -1. It encodes its inputs so the return can be checked:
    // frames 4, speed 3, hotspot 2, 1 gives 4321.
    scene.OnCRSAdd = [&](TObject*, TDibObject* dib, int32_t frames, int32_t speed, int32_t hx, int32_t hy,
                         int32_t& newId) {
        ++adds;
        given = dib;
        EXPECT_EQ(newId, -1);
        newId = frames * 1000 + speed * 100 + hx * 10 + hy;
    };
    // An unknown picture id returns -1 before any event is raised.
    EXPECT_EQ(scene.AddCursor(id + 5, 1, 1, 0, 0), -1);
    EXPECT_EQ(adds, 0) << "an invalid picture raises no event";
    EXPECT_EQ(scene.AddCursor(id, 4, 3, 2, 1), 4321);
    EXPECT_EQ(given, scene.GetDib(id));

    std::vector<QString> seen;
    scene.OnCRSReplace = [&](TObject*, int32_t cid, TDibObject*, int32_t frames, int32_t, int32_t, int32_t) {
        seen.push_back(QStringLiteral("replace %1 %2").arg(cid).arg(frames));
    };
    scene.OnCRSShow = [&](TObject*, bool visible) { seen.push_back(QStringLiteral("show %1").arg(visible)); };
    scene.OnCRSVisible = [](TObject*) { return false; };
    scene.OnCRSCount = [](TObject*) { return 5; };
    // The replace with an unknown picture raises nothing, so only one replace is recorded.
    // Visibility and count then come from the handlers.
    scene.ReplaceCursor(3, id + 5, 2, 1, 0, 0);
    scene.ReplaceCursor(3, id, 2, 1, 0, 0);
    scene.OnOffCursor(false);
    EXPECT_EQ(seen, (std::vector<QString> {"replace 3 2", "show 0"}));
    EXPECT_FALSE(scene.CursorVisible());
    EXPECT_EQ(scene.CursorCount(), 5);
}

TEST_F(SceneOps, QueriesStartFromDefaultsAndBuffersJoinTheHandleTable)
{
    EXPECT_EQ(scene.QueryValue(QStringLiteral("x")), 0);
    EXPECT_EQ(scene.QueryString(QStringLiteral("x")), "");
    // The handlers add to the value passed in, so the results prove the defaults are 0 and empty:
    // "abc" gives 3 + 0.5 = 3.5 and "abc!".
    scene.OnQueryValue = [](TObject*, const QString& id, double& v) { v += id.size() + 0.5; };
    scene.OnQueryString = [](TObject*, const QString& id, QString& v) { v += id + "!"; };
    EXPECT_EQ(scene.QueryValue(QStringLiteral("abc")), 3.5);
    EXPECT_EQ(scene.QueryString(QStringLiteral("abc")), "abc!");

    EXPECT_EQ(scene.RequireBuffer(1, 2), 0) << "no handler";
    // The handler returns empty data for id 0, and otherwise returns data bytes of 'z'.
    scene.OnRequireBuffer = [](TObject*, int32_t id, int32_t data) {
        return id == 0 ? QByteArray() : QByteArray(data, 'z');
    };
    EXPECT_EQ(scene.RequireBuffer(1, 4), 0) << "no handle table yet";

    // A handle table that keeps each adopted buffer and returns its count plus 10 as the handle.
    struct TTable final : TSceneScriptData {
        int32_t AdoptDataBuffer(QByteArray buffer) override
        {
            Taken.push_back(std::move(buffer));
            return int32_t(Taken.size()) + 10;
        }
        std::vector<QByteArray> Taken;
    };
    auto table = std::make_unique<TTable>();
    TTable* raw = table.get();
    scene.ScriptData = std::move(table);
    // An empty buffer from the host returns 0 and is not adopted.
    EXPECT_EQ(scene.RequireBuffer(0, 4), 0) << "the host gave nothing";
    // The buffer is adopted and the table's handle, 1 + 10 = 11, is returned.
    EXPECT_EQ(scene.RequireBuffer(1, 4), 11);
    ASSERT_EQ(raw->Taken.size(), 1u);
    EXPECT_EQ(raw->Taken[0], QByteArray("zzzz"));
}

TEST_F(SceneOps, AppDataRunsTheAppMacroOnlyOnAReadyScene)
{
    scene.SetSceneMacro(SceneMacro::OnApp, std::make_unique<TMacroList>(QStringLiteral("app")));
    // This scene was never loaded and is not ready, so the app macro does not run and the result
    // is 0.
    EXPECT_EQ(scene.SetAppDataEx(3, 4), 0);
    scene.SetAppData(3, 4);
    EXPECT_TRUE(runner.Runs.empty()) << "not ready";

    platform::TTempFolder folder;
    const QString file = folder.FilePath(QStringLiteral("app.gmf"));
    // Saving and loading into another scene yields a ready scene that carries the app macro.
    ASSERT_TRUE(scene.SaveToFile(file));
    TVXScene ready;
    TSceneRunner readyRunner(ready);
    ready.SetScriptRunner(&readyRunner);
    ASSERT_TRUE(ready.LoadFromFile(file));
    ASSERT_TRUE(ready.SceneReady());

    // The old event string does not reach the first record, so SetAppData clears it.
    ready.FEventString = QStringLiteral("old");
    ready.SetAppData(3, 4);
    // Set after the first call, so only later runs change the scene. SetAppDataEx returns
    // FEventValue2 after the run, and the 41.5 comes back as 42.
    readyRunner.OnRun = [&] { ready.FEventValue2 = 41.5; };
    EXPECT_EQ(ready.SetAppDataEx(5, 6), 42);
    // The record shows value2 as 0 because it is taken before the hook sets 41.5.
    ready.SetAppString(7, QStringLiteral("hello"));
    EXPECT_EQ(readyRunner.Runs,
        (std::vector<QString> {"app 34 3 4 ''", "app 34 5 6 ''", "app 34 7 0 'hello'"}));

    // Without an app macro nothing runs.
    TVXScene bare;
    TSceneRunner bareRunner(bare);
    bare.SetScriptRunner(&bareRunner);
    // The app macro is removed, then the scene is saved again and loaded into a bare scene.
    scene.SetSceneMacro(SceneMacro::OnApp, nullptr);
    ASSERT_TRUE(scene.SaveToFile(file));
    ASSERT_TRUE(bare.LoadFromFile(file));
    EXPECT_EQ(bare.SetAppDataEx(1, 2), 0);
    EXPECT_TRUE(bareRunner.Runs.empty());
}

// ---- Scene folder and procedures ----

TEST_F(SceneOps, SceneFolderChangesStayInsideTheContentFolders)
{
    platform::TTempFolder root;
    ASSERT_TRUE(QDir(root.Path()).mkpath(QStringLiteral("data/Unit1/Part")));
    ASSERT_TRUE(QDir(root.Path()).mkpath(QStringLiteral("elsewhere")));
    // Content roots are cleared for the test and restored at its end, so only DataPath bounds the
    // change.
    const QStringList savedRoots = platform::ContentRoots();
    platform::SetContentRoots({});
    scene.DataPath = root.FilePath(QStringLiteral("data/"));
    const QString start = QStringLiteral("unchanged/");
    struct TCase {
        QString Name;
        QString Expected; // relative to the root, empty: refused
    };
    // Names resolve under DataPath regardless of case and with backslashes as separators. ".."
    // that stays inside is accepted. The stored path takes the folder's real case and ends with a
    // slash. Escapes, absolute or drive paths, missing folders and empty names are refused.
    const TCase cases[] = {
        {"Unit1", "data/Unit1/"},
        {"unit1\\part", "data/Unit1/Part/"},
        {"Unit1/../Unit1", "data/Unit1/"},
        {"..\\elsewhere", ""},
        {root.FilePath("elsewhere"), ""},
        {"C:\\Windows", ""},
        {"Unit2", ""},
        {"", ""},
    };
    for (const TCase& c : cases) {
        scene.ScenePath = start;
        const bool changed = scene.ChangeScenePath(c.Name);
        if (c.Expected.isEmpty()) {
            EXPECT_FALSE(changed) << c.Name.toStdString();
            // A refused change leaves ScenePath exactly as it was.
            EXPECT_EQ(scene.ScenePath, start) << c.Name.toStdString();
        } else {
            EXPECT_TRUE(changed) << c.Name.toStdString();
            EXPECT_EQ(scene.ScenePath, root.FilePath(c.Expected)) << c.Name.toStdString();
        }
    }
    platform::SetContentRoots(savedRoots);
}

TEST_F(SceneOps, ProceduresFromDeclarations)
{
    struct TCase {
        QString Declare;
        QString Expected; // the declaration read back; empty: refused
    };
    // The scripts' own declaration rules: the scene reads declarations as a
    // procedure list does.
    const TCase cases[] = {
        {"Sub Start", "Sub Start"},
        {"sub  Go (a Number, b String )", "Sub Go ($a Number, $b String)"},
        {"Function Sum(a Number, b Number) : Number", "Function Sum ($a Number, $b Number) : Number"},
        {"Function Name : String", "Function Name : String"},
        {"Sub 9lives", "Sub 9lives"},
        {"Function Foo", ""},
        {"Sub My_Proc", ""},
        {"Sub Go(a)", ""},
        {"Sub START", ""}, // the name exists
        {"Sub Bad : Number", ""},
        {"Function F(a Colour)", ""},
        {"Sub", ""},
        {"Sub X(a Number", ""},
        {"sub Two( a Number, b String)", ""},
    };
    for (const TCase& c : cases) {
        const int32_t before = scene.ProcList().Count();
        TProcedureInfo* proc = nullptr;
        // Collects the lines written during the call, so each refusal can be checked for exactly
        // one message.
        const QStringList lines = test::LinesOf([&] { proc = scene.AddProcedure(c.Declare); });
        if (c.Expected.isEmpty()) {
            EXPECT_EQ(proc, nullptr) << c.Declare.toStdString();
            EXPECT_EQ(scene.ProcList().Count(), before);
            // One line for each refusal.
            ASSERT_EQ(lines.size(), 1) << c.Declare.toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("procedure declaration refused"))) << lines[0].toStdString();
        } else {
            ASSERT_NE(proc, nullptr) << c.Declare.toStdString();
            EXPECT_EQ(proc->Declaration(), c.Expected);
            // Accepted procedures are appended at the end of the list.
            EXPECT_EQ(scene.ProcList().GetItem(before), proc);
        }
    }
    // Inserting at 0 puts the procedure first. An index past the count, such as 999, appends it.
    TProcedureInfo* first = scene.InsertProcedure(QStringLiteral("Sub First"), 0);
    EXPECT_EQ(scene.ProcList().GetItem(0), first);
    TProcedureInfo* last = scene.InsertProcedure(QStringLiteral("Sub Last"), 999);
    EXPECT_EQ(scene.ProcList().GetItem(scene.ProcList().Count() - 1), last);
}

} // namespace

} // namespace mirelo
