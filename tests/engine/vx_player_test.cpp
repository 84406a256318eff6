/*
 * Drives a player that holds two scenes, a main and a sub scene, through a logging TVXSceneCalls
 * and a fake viewer. It checks the order of the calls a frame and each kind of input make, and the
 * task queue that scripts fill during a frame and the player empties at its end. It also checks
 * the frame timer, the control-to-scene scale, load progress, scene name resolution, and the
 * player's cursor list and caret. Each PlayerTest writes three empty 640 x 400 scene files to a
 * temporary folder and hands the player the log and the view; tests load a.gmf as the main scene
 * where they need one. Callbacks on the log run code inside the main scene's action or draw pass,
 * which is how requests made from within a frame are exercised.
 */
#include "engine/testing/test_kind.h"
#include "engine/vx_player.h"

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/files.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/ui_timer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mirelo {

namespace {

using Log = std::vector<std::string>;

// Stands in for the passes and the input routing: logs every call as
// "what:scene" and answers true where Handles says so. OnAction runs inside
// the main scene's action pass, where scripts would.
class TCallLog final : public TVXSceneCalls {
public:
    // Must be set before any pass runs: Name and the action and draw checks compare scene
    // addresses against this player's scenes.
    TVXPlayer* Player = nullptr;
    Log Calls;
    // Entries such as "down:sub": a call whose entry is listed answers true, which counts as that
    // scene handling it.
    std::set<std::string> Handles;
    // Runs at most once per assignment: DoAction moves it out and clears it before calling it.
    std::function<void()> OnAction;
    // Runs inside every draw of the main scene, on the context it draws on.
    std::function<void(TVXDibContext&)> OnDrawMain;

    // Any scene other than the player's sub scene is logged as "main".
    std::string Name(const TVXScene& scene) const { return &scene == &Player->SubScene() ? "sub" : "main"; }
    // Logs "what:scene" and answers whether the test listed that same entry in Handles.
    bool Note(const char* what, const TVXScene& scene)
    {
        const std::string entry = std::string(what) + ":" + Name(scene);
        Calls.push_back(entry);
        return Handles.count(entry) > 0;
    }

    void DoAction(TVXScene& scene, TVXDibContext&) override
    {
        Note("action", scene);
        if (&scene == &Player->MainScene() && OnAction) {
            // Cleared before the call, so a callback that runs a nested frame through ProcessLoop
            // does not start itself again.
            auto action = std::move(OnAction);
            OnAction = nullptr;
            action();
        }
    }
    void DoDraw(TVXScene& scene, TVXDibContext& context) override
    {
        // Draws onto the player's own context log "draw"; draws onto any other context log
        // "draw-buffer", such as the buffer a zoomed main scene goes through.
        Note(&context == Player->Context() ? "draw" : "draw-buffer", scene);
        if (OnDrawMain && &scene == &Player->MainScene())
            OnDrawMain(context);
    }
    TRectF CalculateDrawRect(TVXScene& scene) override
    {
        Note("rect", scene);
        // Only logs; the rectangle itself is the base class's.
        return TVXSceneCalls::CalculateDrawRect(scene);
    }
    bool MouseDown(TVXScene& scene, TPointF pt) override
    {
        // The point a scene receives is in scene space, so recording it here lets the scale test
        // see what the player made of a control point.
        Points.push_back(pt);
        return Note("down", scene);
    }
    bool MouseMove(TVXScene& scene, TPointF) override { return Note("move", scene); }
    bool MouseUp(TVXScene& scene, TPointF, TMouseGestureInfo&) override { return Note("up", scene); }
    bool TouchDown(TVXScene& scene, TVXTouchItem*, TPointF pt) override
    {
        Points.push_back(pt);
        return Note("tdown", scene);
    }
    bool TouchMove(TVXScene& scene, TVXTouchItem*, TPointF) override { return Note("tmove", scene); }
    bool TouchUp(TVXScene& scene, TVXTouchItem*, TPointF, TMouseGestureInfo&) override { return Note("tup", scene); }
    bool KeyDown(TVXScene& scene, uint16_t&, TShiftState) override { return Note("key", scene); }
    bool DoubleClick(TVXScene& scene, TPointF) override { return Note("dbl", scene); }
    void SetAppData(TVXScene& scene, int32_t id, int32_t value) override
    {
        Calls.push_back("appdata:" + Name(scene) + " " + std::to_string(id) + " " + std::to_string(value));
    }
    int32_t SetAppDataEx(TVXScene& scene, int32_t id, int32_t value) override
    {
        Calls.push_back("appdataex:" + Name(scene) + " " + std::to_string(id) + " " + std::to_string(value));
        // Answers ten times the value, so the test can tell the main scene's answer came back to
        // the caller: 8 returns 80.
        return value * 10;
    }
    void SetAppString(TVXScene& scene, int32_t id, const QString& value) override
    {
        Calls.push_back("appstring:" + Name(scene) + " " + std::to_string(id) + " " + value.toStdString());
    }

    std::vector<TPointF> Points;
};

// A view whose size the tests set directly, which counts repaint requests and records the last
// cursor and the loading reports it was given.
class TFakeView final : public IVXPlayerView {
public:
    double W = 640;
    double H = 400;
    int Repaints = 0;
    double ViewWidth() const override { return W; }
    double ViewHeight() const override { return H; }
    TRectF ParentRect() const override { return TRectF { 0, 0, float(W), float(H) }; }
    void RequestRepaint() override { ++Repaints; }
    void SetSystemCursor(TPlayerSystemCursor cursor) override { Cursor = cursor; }
    // A load reports "start" and "end" around its steps.
    void Loading(bool finished) override { Progress.push_back(finished ? "end" : "start"); }
    void LoadingProgress(int32_t max, int32_t position) override
    {
        // A step reads "position/max", for example "1/2".
        Progress.push_back(std::to_string(position) + "/" + std::to_string(max));
    }
    TPlayerSystemCursor Cursor = TPlayerSystemCursor::Default;
    std::vector<std::string> Progress;
};

// A player with a logging stand-in for the scenes' passes and a fake viewer,
// and scene files a.gmf, b.gmf, c.gmf (640 x 400) in a temporary folder.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every scene file below goes into this folder, so nothing can run without it.
        ASSERT_TRUE(Folder.Valid());
        auto calls = std::make_unique<TCallLog>();
        // A raw pointer is kept because ownership moves to the player on the next lines; the
        // player outlives every use of it in a test.
        Calls = calls.get();
        // Set before the player receives the log, since every logged call compares scenes against
        // it.
        Calls->Player = &Player;
        Player.SetSceneCalls(std::move(calls));
        Player.SetViewer(&View);
        for (const char* name : { "a", "b", "c" })
            WriteScene(name);
        // Scene names from scripts resolve inside this folder, as ResolveSceneFile checks below.
        Player.SetDataPath(Folder.Path());
        // Records only the file name of each loaded scene, in load order, so tests compare names
        // and not temporary paths.
        Player.OnLoaded = [this](TObject*, const QString& file) { Loaded.push_back(QFileInfo(file).fileName()); };
    }

    QString PathOf(const QString& name) const { return Folder.Path() + u'/' + name + QStringLiteral(".gmf"); }

    void WriteScene(const QString& name)
    {
        TVXScene scene;
        scene.SetDibAttr(640, 400);
        scene.SetViewTo(640, 400);
        ASSERT_TRUE(scene.SaveToFile(PathOf(name)));
    }

    // The main scene a.gmf loaded by the host, then (optionally) a sub scene
    // loaded by a task.
    void LoadMain() { ASSERT_EQ(Player.LoadFromFile(PathOf(QStringLiteral("a"))), 0); }
    // A sub-scene load is a queued task, so a frame is run to empty the queue and load it.
    void LoadSub(const QString& name)
    {
        Player.DoSceneTask(&Player.MainScene(), SceneTask::LoadSubScene, 0, 0, name);
        Player.DoFrame();
    }

    platform::TTempFolder Folder;
    TVXPlayer Player;
    TFakeView View;
    TCallLog* Calls = nullptr;
    QStringList Loaded;
};

} // namespace

TEST_F(PlayerTest, FramesFollowTheThirtyMillisecondTimerAndStopWhilePausing)
{
    // Time passes here only through timers.Advance, so the frame counts below are exact.
    platform::TManualTimers timers;
    LoadMain();
    Player.SetActive(true);
    struct TStep {
        const char* What;
        int64_t Advance;
        int64_t Frames;
    };
    // An Advance of -1, -2 or -3 marks pause, resume or stop, and any other value is milliseconds.
    // The first frame is due at 30 ms, and 90 ms more give three more (4 in all). Ticks while
    // paused or after stopping add no frames.
    const TStep steps[] = {
        { "not yet due", 29, 0 },
        { "first tick", 1, 1 },
        { "three more", 90, 4 },
        { "pause", -1, 4 },
        { "paused ticks do nothing", 120, 4 },
        { "resume", -2, 4 },
        { "ticks again", 30, 5 },
        { "stop", -3, 5 },
        { "stopped", 300, 5 },
    };
    for (const TStep& step : steps) {
        if (step.Advance == -1)
            Player.Pause();
        else if (step.Advance == -2)
            Player.Resume();
        else if (step.Advance == -3)
            Player.SetActive(false);
        else
            timers.Advance(step.Advance);
        EXPECT_EQ(Player.FrameCount(), step.Frames) << step.What;
    }
}

TEST_F(PlayerTest, FrameRunsBothActionPassesThenDrawsInSubSceneOrder)
{
    struct TCase {
        const char* Name;
        bool Below;
        float Zoom;
        Log Expected;
    };
    // Both action passes run first, main then sub. The draws follow with the sub scene last,
    // unless it lies below. A zoom of 2 sends the main scene through a buffer and then asks for
    // its draw rectangle; with the sub scene below, the zoom changes nothing.
    const TCase cases[] = {
        { "sub above", false, 1, { "action:main", "action:sub", "draw:main", "draw:sub" } },
        { "sub below", true, 1, { "action:main", "action:sub", "draw:sub", "draw:main" } },
        { "zoomed main through the buffer", false, 2,
          { "action:main", "action:sub", "draw-buffer:main", "rect:main", "draw:sub" } },
        { "zoom ignored with the sub scene below", true, 2, { "action:main", "action:sub", "draw:sub", "draw:main" } },
    };
    LoadMain();
    for (const TCase& c : cases) {
        // The same player is reused across cases, so each case sets both fields before its frame.
        Player.MainScene().SubSceneBelow = c.Below;
        Player.MainScene().SetZoom(c.Zoom);
        Calls->Calls.clear();
        const int repaints = View.Repaints;
        Player.DoFrame();
        EXPECT_EQ(Calls->Calls, c.Expected) << c.Name;
        // Every frame asks the view for exactly one repaint and leaves the player not working.
        EXPECT_EQ(View.Repaints, repaints + 1) << c.Name;
        EXPECT_FALSE(Player.Working()) << c.Name;
    }
}

// A zoomed main scene fills the frame from its zoom rectangle, whatever
// transformation the objects drawn on the frame in an earlier frame left on
// its canvas (a canvas keeps its matrix between calls).
TEST_F(PlayerTest, AZoomedSceneIsDrawnIntoItsZoomRectangleWhateverTheLastObjectLeft)
{
    LoadMain();
    // Each main draw fills the whole scene with one colour, then leaves a translation on the
    // canvas, as the last object drawn would.
    Calls->OnDrawMain = [](TVXDibContext& context) {
        context.FillRect({ 0, 0, 640, 400 }, 0x0000FF, 100);
        // The last object of the scene was drawn at (84, 8).
        if (TCanvas* canvas = context.Canvas())
            canvas->SetMatrix(TMatrix::CreateTranslation(84, 8));
    };
    // This first frame is drawn unzoomed and leaves the translation behind for the zoomed frame
    // after it.
    Player.DoFrame();
    // Zoomed twice about the top-left corner: the scene's top-left quarter
    // fills the frame.
    Player.MainScene().SetZoom(2);
    Player.MainScene().SetZoomCenter({ 0, 0 });
    Player.DoFrame();
    const TBitmap* frame = Player.Context()->Bitmap();
    ASSERT_NE(frame, nullptr);
    // The corners and the centre of the frame, and (80, 6) just short of the left-behind (84, 8),
    // must all hold the fill, so neither the zoom nor the stale matrix leaves part of the frame
    // empty.
    for (const TPoint p : { TPoint { 2, 2 }, TPoint { 80, 6 }, TPoint { 320, 200 }, TPoint { 637, 397 } })
        EXPECT_EQ(frame->Pixel(p.X, p.Y), 0xFFFF0000u) << p.X << "," << p.Y;
}

TEST_F(PlayerTest, TwoSceneLoadsInOneFrameLoadInTurnAndTheSecondWins)
{
    LoadMain();
    Player.SetActive(true);
    Calls->OnAction = [this] {
        // Names without extension take the one of the last file the host loaded.
        Player.DoSceneTask(&Player.MainScene(), SceneTask::LoadScene, 0, 0, QStringLiteral("b"));
        Player.DoSceneTask(&Player.MainScene(), SceneTask::LoadScene, 0, 0, QStringLiteral("c.txt"));
        // Both requests are still waiting in the queue while the frame's action pass runs.
        EXPECT_EQ(Player.Tasks().size(), 2u);
    };
    Player.DoFrame();
    // Both loads run when the one frame ends, in order: b and then c, each given the .gmf
    // extension.
    EXPECT_EQ(Loaded, (QStringList { "a.gmf", "b.gmf", "c.gmf" }));
    EXPECT_EQ(QFileInfo(Player.MainScene().SceneFilename).fileName(), QStringLiteral("c.gmf"));
    EXPECT_TRUE(Player.Tasks().empty());
    // Loads from tasks keep the player active.
    EXPECT_TRUE(Player.Active());
}

TEST_F(PlayerTest, ClearSubSceneActsAtOnceInsideTheFrame)
{
    LoadMain();
    LoadSub(QStringLiteral("b"));
    ASSERT_TRUE(Player.ModalSub());
    ASSERT_EQ(QFileInfo(Player.SubScene().SceneFilename).fileName(), QStringLiteral("b.gmf"));
    bool clearedInFrame = false;
    Calls->OnAction = [&] {
        Player.DoSceneTask(&Player.MainScene(), SceneTask::ClearSubScene, 0, 0, QString());
        // Cleared from the main scene, the sub scene is emptied during the call itself: no file
        // name, not modal, the main scene takes keys again, and nothing is queued.
        clearedInFrame = Player.SubScene().SceneFilename.isEmpty() && !Player.ModalSub()
            && !Player.MainScene().NoKeyboardProcess && Player.Tasks().empty();
    };
    Player.DoFrame();
    EXPECT_TRUE(clearedInFrame);
}

TEST_F(PlayerTest, ClearSubSceneFromTheSubScenesOwnScriptWaitsForTheEndOfTheFrame)
{
    LoadMain();
    LoadSub(QStringLiteral("b"));
    bool keptWhileRunning = false;
    Calls->OnAction = [&] {
        // The sub scene is running one of its scripts: it must not be emptied
        // under it.
        Player.SubScene().EnterRun();
        // Requested while the sub scene is inside EnterRun, the clear is put off: the scene keeps
        // its file and stays modal.
        Player.DoSceneTask(&Player.SubScene(), SceneTask::ClearSubScene, 0, 0, QString());
        keptWhileRunning = !Player.SubScene().SceneFilename.isEmpty() && Player.ModalSub();
        Player.SubScene().LeaveRun();
    };
    Player.DoFrame();
    EXPECT_TRUE(keptWhileRunning);
    // By the time DoFrame returns, the deferred clear has run.
    EXPECT_TRUE(Player.SubScene().SceneFilename.isEmpty());
    EXPECT_FALSE(Player.ModalSub());
}

TEST_F(PlayerTest, LoadingTheSubSceneAlreadyLoadedDoesNothing)
{
    LoadMain();
    int empties = 0;
    // Counts how often the sub scene is emptied.
    Player.SubScene().OnClose = [&](TObject*) { ++empties; };
    LoadSub(QStringLiteral("b"));
    const int afterFirst = empties;
    LoadSub(QStringLiteral("B.gmf")); // the same file, letter case aside
    EXPECT_EQ(empties, afterFirst);
    LoadSub(QStringLiteral("c"));
    // A different file does empty the sub scene before c is in place.
    EXPECT_GT(empties, afterFirst);
    EXPECT_EQ(QFileInfo(Player.SubScene().SceneFilename).fileName(), QStringLiteral("c.gmf"));
}

TEST_F(PlayerTest, NestedProcessLoopRunsAFrameButNeverDrainsTheQueue)
{
    platform::TManualTimers timers;
    LoadMain();
    size_t queuedAfterNested = 0;
    int64_t framesAfterNested = 0;
    bool workingAfterNested = false;
    Calls->OnAction = [&] {
        Player.DoSceneTask(&Player.MainScene(), SceneTask::LoadScene, 0, 0, QStringLiteral("b"));
        Player.ProcessLoop(); // the first call in a player's life always runs a frame
        queuedAfterNested = Player.Tasks().size();
        framesAfterNested = Player.FrameCount();
        workingAfterNested = Player.Working();
    };
    Player.DoFrame();
    // The nested ProcessLoop ran a second frame inside the first, yet it left the LoadScene task
    // queued and the player still working. Only the end of the outer frame loaded b.
    EXPECT_EQ(framesAfterNested, 2);
    EXPECT_EQ(queuedAfterNested, 1u);
    EXPECT_TRUE(workingAfterNested);
    EXPECT_EQ(Loaded, (QStringList { "a.gmf", "b.gmf" }));
    EXPECT_TRUE(Player.Tasks().empty());
}

TEST_F(PlayerTest, ProcessLoopRunsOneFramePerFramePeriod)
{
    platform::TManualTimers timers;
    struct TStep {
        int64_t Advance;
        int64_t Frames;
    };
    // Advances add up: the calls come 0, 0, 10, 39, 69 and 114 ms after the first one, and the
    // frame count reads 1, 1, 1, 1, 2, 3.
    const TStep steps[] = { { 0, 1 }, { 0, 1 }, { 10, 1 }, { 29, 1 }, { 30, 2 }, { 45, 3 } };
    for (const TStep& step : steps) {
        timers.Advance(step.Advance);
        Player.ProcessLoop();
        EXPECT_EQ(Player.FrameCount(), step.Frames) << "after " << step.Advance;
    }
}

TEST_F(PlayerTest, DataTasksQueueRoundedNumbersAndUnknownOrEmptyTasksAreDropped)
{
    LoadMain();
    TVXScene* main = &Player.MainScene();
    // Numbers are rounded to integers when queued: 2.5 becomes 2 and 3.5 becomes 4, halves going
    // to the even neighbour. SetData keeps no text.
    Player.DoSceneTask(main, SceneTask::SetData, 2.5, 3.5, QStringLiteral("ignored"));
    // 7.6 rounds to 8; this task keeps its text.
    Player.DoSceneTask(main, SceneTask::SetSubDataString, 7.6, 0, QStringLiteral("text"));
    // A task number that is no SceneTask, sent from no scene, is still queued.
    Player.DoSceneTask(nullptr, 12, 0, 0, QStringLiteral("b"));
    Player.DoSceneTask(main, SceneTask::LoadScene, 0, 0, QString());
    ASSERT_EQ(Player.Tasks().size(), 4u);
    const TVXSceneTaskInfo& data = Player.Tasks()[0];
    EXPECT_EQ(data.FSender, main);
    EXPECT_EQ(data.FTaskDataNum1, 2);
    EXPECT_EQ(data.FTaskDataNum2, 4);
    EXPECT_TRUE(data.FTaskData.isEmpty());
    const TVXSceneTaskInfo& text = Player.Tasks()[1];
    EXPECT_EQ(text.FTaskDataNum1, 8);
    EXPECT_EQ(text.FTaskDataNum2, 0);
    EXPECT_EQ(text.FTaskData, QStringLiteral("text"));
    EXPECT_EQ(Player.Tasks()[2].FSender, nullptr);
    Player.DoFrame();
    EXPECT_TRUE(Player.Tasks().empty());
    // Neither the unknown task nor the LoadScene with an empty name loaded a scene, and the frame
    // emptied the queue all the same.
    EXPECT_EQ(Loaded, (QStringList { "a.gmf" }));
}

TEST_F(PlayerTest, HostAppDataReachesItsSceneAtOnceWithoutTheQueue)
{
    LoadMain();
    LoadSub(QStringLiteral("b"));
    Player.SetActive(true);
    Calls->Calls.clear();
    Player.SetAppData(1, 2);
    Player.SetSubAppData(3, 4);
    Player.SetAppString(5, QStringLiteral("main text"));
    Player.SetSubAppString(6, QStringLiteral("sub text"));
    // SetAppDataEx goes to the main scene and returns its answer to the host.
    EXPECT_EQ(Player.SetAppDataEx(7, 8), 80) << "the main scene's answer";
    EXPECT_EQ(Calls->Calls, (Log { "appdata:main 1 2", "appdata:sub 3 4", "appstring:main 5 main text",
                                  "appstring:sub 6 sub text", "appdataex:main 7 8" }));
    EXPECT_TRUE(Player.Tasks().empty()) << "nothing waits for the end of a frame";

    // The scripts' requests of the same kind wait for the end of the frame.
    Calls->Calls.clear();
    // The same sub-scene data sent as a script's task reaches the sub scene only when the frame
    // ends.
    Player.DoSceneTask(&Player.MainScene(), SceneTask::SetSubData, 9, 10, QString());
    EXPECT_TRUE(Calls->Calls.empty());
    Player.DoFrame();
    // The delivery is the last call the frame makes, after the passes.
    EXPECT_EQ(Calls->Calls.back(), "appdata:sub 9 10");
}

TEST_F(PlayerTest, MainSceneLoadsReportTheirProgressToTheViewer)
{
    // An empty scene: the start, one step for the (no) pictures and sounds,
    // one for the objects.
    const std::vector<std::string> oneLoad { "start", "0/2", "1/2", "2/2", "end" };
    LoadMain();
    EXPECT_EQ(View.Progress, oneLoad) << "the host's load";
    View.Progress.clear();
    Player.SetActive(true);
    // The main scene is reloaded by a script's task and reports its progress the same way as the
    // host's load.
    Player.DoSceneTask(&Player.MainScene(), SceneTask::LoadScene, 0, 0, QStringLiteral("b"));
    Player.DoFrame();
    EXPECT_EQ(View.Progress, oneLoad) << "a script's load";
    View.Progress.clear();
    LoadSub(QStringLiteral("c"));
    ASSERT_EQ(QFileInfo(Player.SubScene().SceneFilename).fileName(), QStringLiteral("c.gmf"));
    EXPECT_TRUE(View.Progress.empty()) << "sub scenes load without progress";
}

TEST_F(PlayerTest, ScriptSceneNamesResolveInsideTheContentFolders)
{
    LoadMain();
    const QString folder = Folder.Path() + u'/';
    struct TCase {
        const char* Name;
        QString Expected;
    };
    // Only the name part of a script's scene name is kept, its extension replaced by .gmf, and it
    // is looked for in the data folder. Folder parts, parent steps and absolute paths therefore
    // all end up inside that folder.
    const TCase cases[] = {
        { "b", folder + "b.gmf" },
        { "c.txt", folder + "c.gmf" },
        { "missing\\b.gmf", folder + "b.gmf" },         // not there: the name part in the scene folder
        { "../../../etc/hosts", folder + "hosts.gmf" }, // never outside
        { "/etc/passwd", folder + "passwd.gmf" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Player.ResolveSceneFile(QString::fromLatin1(c.Name)), c.Expected) << c.Name;
}

TEST_F(PlayerTest, ControlToSceneScaleIsPerAxis)
{
    struct TCase {
        double W, H;
        double ScaleX, ScaleY;
        TPointF Control, Scene;
    };
    // Each axis's scale is the view size over the 640 x 400 scene, and a control point is divided
    // by it: at 320 x 800 the scales are 0.5 and 2, so (100, 50) becomes (200, 25).
    const TCase cases[] = {
        { 1280, 800, 2, 2, { 100, 50 }, { 50, 25 } },
        { 1280, 400, 2, 1, { 100, 50 }, { 50, 50 } },
        { 640, 400, 1, 1, { 100, 50 }, { 100, 50 } },
        { 320, 800, 0.5, 2, { 100, 50 }, { 200, 25 } },
    };
    LoadMain();
    for (const TCase& c : cases) {
        View.W = c.W;
        View.H = c.H;
        // The new view size takes effect only through ControlResize.
        Player.ControlResize();
        EXPECT_DOUBLE_EQ(Player.ScaleX(), c.ScaleX);
        EXPECT_DOUBLE_EQ(Player.ScaleY(), c.ScaleY);
        Calls->Points.clear();
        Player.GestureDown(c.Control);
        // A press and a touch press each reach both scenes, since no entry is listed in Handles.
        Player.TouchDown(nullptr, c.Control);
        ASSERT_EQ(Calls->Points.size(), 4u); // each scene asked, nobody handled
        for (const TPointF& pt : Calls->Points)
            EXPECT_EQ(pt, c.Scene) << c.W << " x " << c.H;
    }
}

TEST_F(PlayerTest, InputGoesToTheScenesInTheirOrder)
{
    enum TOp { Down, Move, Up, Key, TDown, TMove, Dbl };
    struct TCase {
        const char* Name;
        bool Below;
        bool Modal;
        TOp Op;
        std::set<std::string> Handles;
        Log Expected;
    };
    // Presses go to the scene on top first, modal or not. Moves, touch moves and keys reach the
    // sub scene only while it is modal, and a handled call stops there. A release still reaches
    // main after a modal sub scene that handled it. A double click goes to one scene only.
    const TCase cases[] = {
        { "press: sub above takes it", false, true, Down, { "down:sub" }, { "down:sub" } },
        { "press: sub above, then main", false, true, Down, {}, { "down:sub", "down:main" } },
        { "press: sub first even when not modal", false, false, Down, {}, { "down:sub", "down:main" } },
        { "press: main first when sub below", true, false, Down, { "down:main" }, { "down:main" } },
        { "press: sub below after main", true, false, Down, {}, { "down:main", "down:sub" } },
        { "touch press like a press", true, false, TDown, {}, { "tdown:main", "tdown:sub" } },
        { "move: only main when not modal", false, false, Move, {}, { "move:main" } },
        { "move: modal sub first", false, true, Move, {}, { "move:sub", "move:main" } },
        { "move: modal sub takes it", false, true, Move, { "move:sub" }, { "move:sub" } },
        { "move: main then sub when below", true, false, Move, {}, { "move:main", "move:sub" } },
        { "touch move: modal sub first", false, true, TMove, {}, { "tmove:sub", "tmove:main" } },
        { "release: modal sub, then always main", false, true, Up, { "up:sub" }, { "up:sub", "up:main" } },
        { "release: main only", false, false, Up, {}, { "up:main" } },
        { "key: modal sub takes it", false, true, Key, { "key:sub" }, { "key:sub" } },
        { "key: modal sub passes it on", false, true, Key, {}, { "key:sub", "key:main" } },
        { "key: main only when not modal", false, false, Key, {}, { "key:main" } },
        { "double click: the modal sub", false, true, Dbl, {}, { "dbl:sub" } },
        { "double click: main", false, false, Dbl, {}, { "dbl:main" } },
    };
    for (const TCase& c : cases) {
        // A new player for each case, so no press, modal state or sub-scene order carries over
        // from the case before.
        TVXPlayer player;
        auto calls = std::make_unique<TCallLog>();
        TCallLog& log = *calls;
        log.Player = &player;
        player.SetSceneCalls(std::move(calls));
        player.SetViewer(&View);
        player.SetDataPath(Folder.Path());
        ASSERT_EQ(player.LoadFromFile(PathOf(QStringLiteral("a"))), 0);
        // A modal sub scene comes from loading b through the queue and running a frame.
        if (c.Modal) {
            player.DoSceneTask(&player.MainScene(), SceneTask::LoadSubScene, 0, 0, QStringLiteral("b"));
            player.DoFrame();
            ASSERT_TRUE(player.ModalSub()) << c.Name;
        }
        player.MainScene().SubSceneBelow = c.Below;
        // Log entries from the load are dropped, so only the input call's entries are compared.
        log.Calls.clear();
        log.Handles = c.Handles;
        TMouseGestureInfo info;
        uint16_t key = 65;
        switch (c.Op) {
        case Down:
            player.GestureDown({ 10, 10 });
            break;
        case Move:
            player.GestureMove({ 10, 10 });
            break;
        case Up:
            player.GestureUp({ 10, 10 }, info);
            break;
        case Key:
            player.KeyDown(key, 0);
            break;
        case TDown:
            player.TouchDown(nullptr, { 10, 10 });
            break;
        case TMove:
            player.TouchMove(nullptr, { 10, 10 });
            break;
        case Dbl:
            player.DoubleClick();
            break;
        }
        EXPECT_EQ(log.Calls, c.Expected) << c.Name;
    }
}

TEST_F(PlayerTest, ReleaseAnswersWhetherAPressWentIn)
{
    TMouseGestureInfo info;
    // A release with no press before it answers false; after a press it answers true once, then
    // false again.
    EXPECT_FALSE(Player.GestureUp({ 1, 1 }, info));
    Player.GestureDown({ 1, 1 });
    EXPECT_TRUE(Player.GestureUp({ 1, 1 }, info));
    EXPECT_FALSE(Player.GestureUp({ 1, 1 }, info));
    Player.TouchDown(nullptr, { 1, 1 });
    // A touch press and release pair up the same way.
    EXPECT_TRUE(Player.TouchUp(nullptr, { 1, 1 }, info));
}

TEST_F(PlayerTest, EngineCursorsAreTheFirstEntriesAndRequestsAreChecked)
{
    ASSERT_EQ(Player.CursorCount(), 2);
    const TDibCursorInfoItem* normal = Player.CursorEntry(0);
    const TDibCursorInfoItem* hot = Player.CursorEntry(1);
    ASSERT_TRUE(normal && hot);
    EXPECT_EQ(normal->dciFrames, 1);
    EXPECT_EQ(hot->dciFrames, 2);
    EXPECT_EQ(normal->dciSpeed, 8);
    EXPECT_EQ(hot->dciSpeed, 8);
    EXPECT_EQ(normal->dciHotX, 7);
    EXPECT_EQ(normal->dciHotY, 4);
    EXPECT_EQ(Player.DibCursorID(), 0);

    TDibObject picture(true);
    picture.SetSize(8, 8);
    // A null picture is refused with -1. A real one is appended at index 2, after the engine's two
    // entries, and its entry reads speed 1 and one frame.
    EXPECT_EQ(Player.AddCursor(nullptr, 1, 1, 0, 0), -1);
    EXPECT_EQ(Player.AddCursor(&picture, 0, 0, 1, 2), 2);
    EXPECT_EQ(Player.CursorEntry(2)->dciSpeed, 1);
    EXPECT_EQ(Player.CursorEntry(2)->dciFrames, 1);
    Player.ReplaceCursor(7, &picture, 1, 1, 0, 0); // outside: nothing
    // Selecting an index outside the list keeps the current cursor, 0.
    Player.SelectDibCursor(7);
    EXPECT_EQ(Player.DibCursorID(), 0);
    Player.SelectDibCursor(2);
    // Once entry 2 is selected, the drawn cursor uses entry 2's info.
    EXPECT_EQ(Player.DibCursor()->Info(), Player.CursorEntry(2));

    // The main scene emptied: back to the engine's two cursors, entry 0 shown.
    LoadMain();
    EXPECT_EQ(Player.CursorCount(), 2);
    EXPECT_EQ(Player.DibCursorID(), 0);
}

// The engine's cursors are drawn when the list is first used, not when the
// player is made; whichever call comes first finds them in place.
TEST_F(PlayerTest, EngineCursorsAppearOnFirstUseWhateverComesFirst)
{
    // A scene loaded (and so a scene closed) before any cursor call.
    LoadMain();
    // Loading closed a scene before any cursor call was made, yet the engine's two cursors are in
    // place and entry 0 is selected.
    EXPECT_EQ(Player.DibCursorID(), 0);
    ASSERT_EQ(Player.CursorCount(), 2);
    EXPECT_EQ(Player.DibCursor()->Info(), Player.CursorEntry(0));

    // A scene's own cursor added first comes after the engine's two.
    TVXPlayer fresh;
    TDibObject picture(true);
    picture.SetSize(8, 8);
    // On a new player, a scene cursor added before anything else still lands at index 2.
    EXPECT_EQ(fresh.AddCursor(&picture, 1, 1, 0, 0), 2);
    EXPECT_EQ(fresh.CursorCount(), 3);
    EXPECT_EQ(fresh.DibCursorID(), 0);

    // A closed player lists none, and makes none afterwards.
    TVXPlayer closed;
    // Closing before first use means the list is never made.
    closed.Close();
    EXPECT_EQ(closed.CursorCount(), 0);
    EXPECT_EQ(closed.CursorEntry(0), nullptr);
}

TEST_F(PlayerTest, HotCursorAlternatesEveryEightFrames)
{
    LoadMain();
    Player.SetUseDibCursor(true);
    Player.SelectDibCursor(1);
    std::string frames;
    for (int i = 0; i < 24; ++i) {
        Player.DoFrame();
        frames += char('0' + Player.DibCursor()->CurrentFrame());
    }
    // The hot cursor has two frames at speed 8: frame 0 for the first seven frames, 1 for the next
    // eight, 0 for eight more, and 1 again at frame 24.
    EXPECT_EQ(frames, "000000011111111000000001");
    Player.SetCursorVisible(false);
    Player.DoFrame();
    EXPECT_EQ(Player.DibCursor()->CurrentFrame(), 1); // hidden: no step
}

TEST_F(PlayerTest, SystemCursorFollowsPausingWithTheDrawnCursorAndHotObjectsWithout)
{
    LoadMain();
    Player.SetActive(true);
    Player.SetUseDibCursor(true);
    Player.GestureMove({ 5, 5 });
    // With the drawn cursor in use, the system cursor is hidden while playing and returns to the
    // default while paused.
    EXPECT_EQ(View.Cursor, TPlayerSystemCursor::None);
    Player.Pause();
    Player.GestureMove({ 6, 5 });
    EXPECT_EQ(View.Cursor, TPlayerSystemCursor::Default);
    Player.Resume();
    Player.GestureMove({ 7, 5 });
    EXPECT_EQ(View.Cursor, TPlayerSystemCursor::None);

    // Without the drawn cursor: the hand over a hot object that asks for it.
    Player.SetUseDibCursor(false);
    TVXScene& main = Player.MainScene();
    auto* hot = main.AddObject(std::make_unique<testing::TTestKind>());
    hot->FHotCursor = 1;
    // A hot object that asks for the hand cursor, set as the scene's hot object.
    main.HotObject = hot;
    Calls->Handles = { "move:main" };
    // The hand shows only when the move was handled and the hot object asks for it; otherwise the
    // default cursor comes back.
    Player.GestureMove({ 8, 5 });
    EXPECT_EQ(View.Cursor, TPlayerSystemCursor::HandPoint);
    hot->FHotCursor = 0;
    Player.GestureMove({ 9, 5 });
    EXPECT_EQ(View.Cursor, TPlayerSystemCursor::Default);
    Calls->Handles.clear();
    hot->FHotCursor = 1;
    Player.GestureMove({ 10, 5 }); // nobody handled the move
    EXPECT_EQ(View.Cursor, TPlayerSystemCursor::Default);
}

TEST_F(PlayerTest, AfterClosePlayingGoesOnWithoutADrawnCursor)
{
    LoadMain();
    Player.SetUseDibCursor(true);
    Player.Close();
    // After Close there is no drawn cursor and the list is empty. Loading, a frame and a move
    // still work, and one frame is counted.
    EXPECT_EQ(Player.DibCursor(), nullptr);
    EXPECT_EQ(Player.CursorCount(), 0);
    LoadMain();
    Player.SetActive(true);
    Player.DoFrame();
    Player.GestureMove({ 5, 5 });
    EXPECT_EQ(Player.FrameCount(), 1);
}

} // namespace mirelo

namespace mirelo {

TEST(PlayerCaret, SceneCaretHookDrawsThePlayersCaretForTheOwner)
{
    TVXPlayer player;
    TVXScene& main = player.MainScene();
    TVXObjBase* owner = main.AddObject(std::make_unique<testing::TTestKind>());
    // The scene gets its caret hook from the player that owns it.
    ASSERT_TRUE(main.OnDrawCaret);
    TVXDibContext context(32, 32);
    TDibCaret& caret = player.Caret(main);
    // Each scene has its own caret in the player.
    EXPECT_NE(&caret, &player.Caret(player.SubScene()));

    main.CaretColor = 0x00FF0000; // blue in $00BBGGRR
    main.SetCaretOwner(owner, 16);
    // The owner places the caret through its scene.
    main.SetCaretPos(4, 2);
    context.BeginScene();
    context.Clear();
    // The hook is called directly, between BeginScene and EndScene on a cleared 32 x 32 context.
    main.OnDrawCaret(&main, context);
    context.EndScene();
    EXPECT_EQ(caret.Owner(), owner);
    EXPECT_TRUE(caret.FShowCaret);
    EXPECT_EQ(caret.X(), 4);
    EXPECT_EQ(caret.Height(), 16);
    // A caret at x 4 and 16 high covers (4, 8); that pixel must show some alpha, some blue and no
    // red.
    const uint32_t p = context.Bitmap()->Pixel(4, 8);
    EXPECT_GT(AlphaOf(p), 0u);
    EXPECT_GT(BlueOf(p), 0u);
    EXPECT_EQ(RedOf(p), 0u);

    // The owner let go of the caret: it is switched off.
    main.SetCaretOwner(nullptr, 0);
    main.OnDrawCaret(&main, context);
    // After the owner let go, drawing switches the caret off.
    EXPECT_FALSE(caret.FShowCaret);
}

} // namespace mirelo
