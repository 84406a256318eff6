/*
 * Runs two scenes, a main one and a sub scene, as one player that a host viewer shows and feeds
 * with input. Both scenes share the main scene's monitor, and every public entry point holds that
 * lock. A timer calls DoFrame, which runs the scenes' queued host requests and actions, draws both
 * scenes into an offscreen context, lays a drawn cursor over them and asks the viewer to repaint.
 * Scene tasks are queued by DoSceneTask and run only at the end of the outermost frame. Viewer
 * input is divided by the scale into scene coordinates and routed to the scene on top first, or to
 * the sub scene when it is modal. Each scene pass goes through a replaceable TVXSceneCalls
 * forwarder.
 */
#include "engine/vx_player.h"

#include "engine/engine_log.h"
#include "engine/vx_resources.h"
#include "engine/vx_scene.h"
#include "engine/vx_touch.h"
#include "graphics/vx_context.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/ui_timer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

// ---- The scenes' passes and input routing ----

void TVXSceneCalls::DoAction(TVXScene& scene, TVXDibContext& context) { scene.DoAction(&context); }
void TVXSceneCalls::DoDraw(TVXScene& scene, TVXDibContext& context) { scene.DoDraw(&context); }
TRectF TVXSceneCalls::CalculateDrawRect(TVXScene& scene) { return scene.CalculateDrawRect(); }
bool TVXSceneCalls::MouseDown(TVXScene& scene, TPointF pt) { return scene.MouseDown(pt.X, pt.Y); }
bool TVXSceneCalls::MouseMove(TVXScene& scene, TPointF pt) { return scene.MouseMove(pt.X, pt.Y); }
// Whatever the scene does with the release, this forwarder reports it as not handled, so callers
// never learn from it whether a scene took the up.
bool TVXSceneCalls::MouseUp(TVXScene& scene, TPointF pt, TMouseGestureInfo& info)
{
    scene.MouseUp(pt.X, pt.Y, &info);
    return false;
}
bool TVXSceneCalls::TouchDown(TVXScene& scene, TVXTouchItem* item, TPointF pt)
{
    // A touch without an item reaches the scene as an empty object reference.
    TVXObjRef none;
    return scene.TouchDown(item ? item->Control : none, pt);
}
bool TVXSceneCalls::TouchMove(TVXScene& scene, TVXTouchItem* item, TPointF pt)
{
    TVXObjRef none;
    return scene.TouchMove(item ? item->Control : none, pt);
}
bool TVXSceneCalls::TouchUp(TVXScene& scene, TVXTouchItem* item, TPointF pt, TMouseGestureInfo& info)
{
    TVXObjRef none;
    return scene.TouchUp(item ? item->Control : none, pt, &info);
}
bool TVXSceneCalls::DoubleClick(TVXScene& scene, TPointF pt) { return scene.DoubleClick(pt.X, pt.Y); }
bool TVXSceneCalls::MouseWheel(TVXScene& scene, int32_t delta, TPointF pt) { return scene.MouseWheel(delta, pt.X, pt.Y); }
bool TVXSceneCalls::KeyDown(TVXScene& scene, uint16_t& key, TShiftState shift) { return scene.KeyDown(key, shift); }
bool TVXSceneCalls::KeyPress(TVXScene& scene, QChar& key) { return scene.KeyPress(key); }
void TVXSceneCalls::SetKeyState(TVXScene& scene, int32_t keyId, bool down) { scene.SetKeyState(keyId, down); }
void TVXSceneCalls::PerformKeyEvent(TVXScene& scene, int32_t keyId, bool down) { scene.PerformKeyEvent(keyId, down); }
void TVXSceneCalls::GoBack(TVXScene& scene) { scene.GoBack(); }
// A scene can go back only when it defines an OnGoBack macro.
bool TVXSceneCalls::HasGoBack(TVXScene& scene) { return scene.SceneMacro(SceneMacro::OnGoBack) != nullptr; }
void TVXSceneCalls::SetAppData(TVXScene& scene, int32_t id, int32_t value) { scene.SetAppData(id, value); }
int32_t TVXSceneCalls::SetAppDataEx(TVXScene& scene, int32_t id, int32_t value) { return scene.SetAppDataEx(id, value); }
void TVXSceneCalls::SetAppString(TVXScene& scene, int32_t id, const QString& value) { scene.SetAppString(id, value); }

namespace {

// Backslashes become the platform's delimiter; a trailing one is added.
QString NormaliseFolder(const QString& value)
{
    // An empty value stays empty; otherwise, on a platform whose delimiter is '/', "data\\img"
    // becomes "data/img/" and "data/" stays as it is.
    QString result = value;
    result.replace(u'\\', platform::kPathDelim);
    if (!result.isEmpty() && !result.endsWith(platform::kPathDelim))
        result += platform::kPathDelim;
    return result;
}

// NaN and infinities give 0 and values outside the int32 range are clamped to its ends; nearbyint
// then follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
int32_t RoundToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    value = std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    return int32_t(std::nearbyint(value));
}

} // namespace

// ---- Creation and ending ----

TVXPlayer::TVXPlayer()
    : FMainScene(std::make_unique<TVXScene>())
    , FSubScene(std::make_unique<TVXScene>())
    , FDibCursor(std::make_unique<TDibCursor>())
    , FTimer(std::make_unique<TTimer>())
    , FCalls(std::make_unique<TVXSceneCalls>())
    , FHooks(std::make_unique<TVXPlayerScriptHooks>())
{
    // Both scenes get the same focus and error forwarding, so the host sees one player whichever
    // scene raised the event.
    for (TVXScene* scene : { FMainScene.get(), FSubScene.get() }) {
        scene->Player = this;
        scene->IsPhone = false;
        scene->OnSetFocus = [this](TObject* sender) {
            if (OnFocusChanged)
                OnFocusChanged(this, static_cast<TVXScene*>(sender)->FocusedObj());
        };
        scene->OnError = [this](TObject*, int32_t code, const QString& message) {
            if (OnError)
                OnError(this, code, message);
        };
    }
    // One monitor for both: a frame draws them together, and background
    // work of either never runs beside it.
    FSubScene->ShareMonitor(*FMainScene);
    // The sub scene never processes keys on its own; the player routes keys to it only while it is
    // modal.
    FSubScene->ThisIsSubScene = true;
    FSubScene->NoKeyboardProcess = true;
    FSubScene->MainScene = FMainScene.get();
    // The main scene starts at 640 by 400 until a loaded scene or the viewer sets its view; the
    // scene size is read back from the view, not from these numbers.
    FMainScene->SetDibAttr(640, 400);
    sceneWidth = FMainScene->ViewWidth();
    sceneHeight = FMainScene->ViewHeight();
    // Only the main scene's closing resets the cursor list, which drops any cursors its script
    // added.
    FMainScene->OnClose = [this](TObject*) { ResetCursors(); };
    WireScene(*FMainScene);
    WireScene(*FSubScene);
    // The main scene's cursor requests; the sub scene's stay unconnected.
    TVXScene& main = *FMainScene;
    main.OnCRSShow = [this](TObject*, bool visible) { FCursorVisible = visible; };
    main.OnCRSVisible = [this](TObject*) { return FCursorVisible; };
    main.OnCRSCount = [this](TObject*) { return CursorCount(); };
    main.OnCRSAdd = [this](TObject*, TDibObject* dib, int32_t frames, int32_t speed, int32_t hotX, int32_t hotY,
                        int32_t& id) { id = AddCursor(dib, frames, speed, hotX, hotY); };
    main.OnCRSReplace = [this](TObject*, int32_t id, TDibObject* dib, int32_t frames, int32_t speed, int32_t hotX,
                            int32_t hotY) { ReplaceCursor(id, dib, frames, speed, hotX, hotY); };
    // The timer stays off until playing starts; FSpeed is the same interval in milliseconds that
    // ProcessLoop compares elapsed time against.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FSpeed);
    FTimer->OnTimer = [this](TObject*) { TimerTick(); };
    FMainScene->Debugging = true;
}

TVXPlayer::~TVXPlayer()
{
    // The timer is stopped and destroyed first so no tick can start a frame while the scenes are
    // being closed.
    FTimer->SetEnabled(false);
    FTimer.reset();
    FViewer = nullptr;
    {
        TSceneLock lock(FMainScene->Monitor());
        // No handler is called back while the player goes.
        for (TVXScene* scene : { FMainScene.get(), FSubScene.get() }) {
            scene->OnClose = nullptr;
            scene->OnSetFocus = nullptr;
            scene->OnError = nullptr;
            scene->OnDrawCaret = nullptr;
        }
        // The scenes close under the lock, so no frame of the other thread sees them half closed;
        // queued tasks are dropped without being run.
        FMainScene->CloseScene();
        FSubScene->CloseScene();
        FTasks.clear();
        FHooks->ClearAppVars();
    }
    // The scenes go before the hooks their script state points into.
    FSubScene.reset();
    FMainScene.reset();
}

void TVXPlayer::SetSceneCalls(std::unique_ptr<TVXSceneCalls> calls)
{
    // A null forwarder restores the default one, so FCalls is never empty.
    FCalls = calls ? std::move(calls) : std::make_unique<TVXSceneCalls>();
}

void TVXPlayer::SetScriptHooks(std::unique_ptr<TVXPlayerScriptHooks> hooks)
{
    // A null hook set restores the defaults; both scenes are pointed again at the new set's
    // application variables, under the lock so no frame runs in between.
    TSceneLock lock(FMainScene->Monitor());
    FHooks = hooks ? std::move(hooks) : std::make_unique<TVXPlayerScriptHooks>();
    FHooks->ShareAppVars(*FMainScene);
    FHooks->ShareAppVars(*FSubScene);
}

TVXObjBase* TVXPlayer::FocusObject() const
{
    TSceneLock lock(FMainScene->Monitor());
    return FMainScene->FocusedObj();
}

void TVXPlayer::Close()
{
    // Stops the player without destroying it: the timer goes off, host handlers are cut off and
    // both scenes close, while the caret drawing stays wired.
    TSceneLock lock(FMainScene->Monitor());
    FTimer->SetEnabled(false);
    FAction = false;
    for (TVXScene* scene : { FMainScene.get(), FSubScene.get() }) {
        scene->OnSetFocus = nullptr;
        scene->OnError = nullptr;
        scene->OnFocusedObjMoved = nullptr;
        scene->OnUserEvent = nullptr;
        scene->OnStringEvent = nullptr;
        scene->OnRequireBuffer = nullptr;
    }
    FMainScene->OnClose = nullptr;
    FMainScene->CloseScene();
    FSubScene->CloseScene();
    FTasks.clear();
    FClearSubPending = false;
    FHooks->ClearAppVars();
    // With the drawn cursor gone DoFrame skips cursor drawing, and SelectDibCursor only records
    // the chosen index.
    FDibCursor.reset();
    FCursorList.clear();
    FDibCursorID = -1;
    FCursorsReady = true; // a closed player lists no cursors
}

void TVXPlayer::CloseScene()
{
    TSceneLock lock(FMainScene->Monitor());
    FMainScene->CloseScene();
}

void TVXPlayer::CloseSubScene()
{
    TSceneLock lock(FMainScene->Monitor());
    FSubScene->CloseScene();
}

void TVXPlayer::WireScene(TVXScene& scene)
{
    // The caret of either scene is drawn through the player, which applies the scene's caret
    // colour first.
    scene.OnDrawCaret = [this](TVXScene* sender, TVXDibContext& context) { DrawCaret(*sender, context); };
}

void TVXPlayer::DrawCaret(TVXScene& scene, TVXDibContext& context)
{
    // Where, how high and whether at all: as the caret's owner set it.
    TDibCaret& caret = scene.Caret();
    caret.SetColor(scene.CaretColor);
    caret.Draw(context);
}

// ---- Playing ----

void TVXPlayer::ShowWaiting()
{
    // FWaiting is a flag, not a count: several ShowWaiting calls are ended by one HideWaiting, and
    // a HideWaiting without a prior ShowWaiting does nothing.
    if (FViewer)
        FViewer->Loading(false);
    FWaiting = true;
}

void TVXPlayer::HideWaiting()
{
    if (!FWaiting)
        return;
    FWaiting = false;
    if (FViewer)
        FViewer->Loading(true);
}

bool TVXPlayer::CanLoadScene(const QString& file)
{
    // Loading is allowed unless an OnPrepareLoad handler sets the flag to false.
    bool canLoad = true;
    if (OnPrepareLoad)
        OnPrepareLoad(this, file, canLoad);
    return canLoad;
}

int32_t TVXPlayer::LoadFromFile(const QString& AFile)
{
    // Returns 0 on success and -1 when the host vetoes the file or the scene fails to load; the
    // waiting state is shown and hidden on every path, and the sub scene stops being modal even if
    // nothing loads.
    TSceneLock lock(FMainScene->Monitor());
    ShowWaiting();
    FModalSub = false;
    int32_t result = -1;
    if (CanLoadScene(AFile)) {
        AssignBitmaps();
        FMainScene->OnProgress = [this](TObject*, int32_t max, int32_t position) {
            if (FViewer)
                FViewer->LoadingProgress(max, position);
        };
        if (FMainScene->LoadFromFile(AFile)) {
            FSubScene->SetFocus(nullptr);
            // The size flags are copied before UpdateViewSize, which reads them to decide whether
            // each axis follows the viewer or keeps the scene's own size.
            FEnableSizeX = FMainScene->EnableSizeX;
            FEnableSizeY = FMainScene->EnableSizeY;
            UpdateViewSize();
            UpdateSceneScale();
            ResetVisibleBounding();
            const QString suffix = QFileInfo(AFile).suffix();
            // QFileInfo takes the part after the last dot, so "a/b.tar.gz" stores ".gz"; a name
            // without a suffix stores an empty extension, and ResolveSceneFile then leaves
            // requested names as they are.
            FFileExtension = suffix.isEmpty() ? QString() : u'.' + suffix;
            if (OnLoaded)
                OnLoaded(this, AFile);
            result = 0;
        }
    }
    HideWaiting();
    return result;
}

void TVXPlayer::AssignBitmaps()
{
    // The player's current bitmaps are copied to both scenes; this runs at each load and each
    // start, so bitmaps set on the player in between reach the scenes then.
    for (TVXScene* scene : { FMainScene.get(), FSubScene.get() }) {
        scene->BitmapCheck = BitmapCheck;
        scene->BitmapQA = BitmapQA;
        scene->BitmapConnect = BitmapConnect;
        scene->BitmapWrong = BitmapWrong;
    }
}

void TVXPlayer::StartPlaying(bool mainOnly)
{
    AssignBitmaps();
    FMainScene->SetPlaying(true);
    if (!mainOnly)
        FSubScene->SetPlaying(true);
    FMainScene->BeforePlay();
    if (!mainOnly) {
        FSubScene->BeforePlay();
        FSubScene->NoKeyboardProcess = true;
    }
    // Clearing FWorking lets the first tick run even if an earlier frame was abandoned while
    // marked as working.
    FWorking = false;
    FTimer->SetEnabled(true);
    FPausing = false;
    // One frame is drawn right away, without zoom, so the viewer has an image before the first
    // timer tick.
    EnsureContext();
    FContext->BeginScene();
    FContext->Clear();
    DrawScenes(*FContext, false);
    FContext->EndScene();
    if (FViewer)
        FViewer->RequestRepaint();
    if (OnFinishInit)
        OnFinishInit(this);
}

void TVXPlayer::StopPlaying(bool mainOnly)
{
    // The timer goes off before EndPlay so no frame runs against scenes that are ending; the
    // playing flag is cleared only after EndPlay.
    FTimer->SetEnabled(false);
    FMainScene->EndPlay();
    if (!mainOnly)
        FSubScene->EndPlay();
    ResetCursors();
    FMainScene->SetPlaying(false);
    if (!mainOnly)
        FSubScene->SetPlaying(false);
    if (OnSceneClosed)
        OnSceneClosed(this);
}

void TVXPlayer::SetActive(bool value)
{
    // The host's handlers are installed on every call, even when the state does not change, which
    // wires them again after Close cut them off; from here the scenes call the host's error and
    // query handlers directly rather than through the player.
    TSceneLock lock(FMainScene->Monitor());
    for (TVXScene* scene : { FMainScene.get(), FSubScene.get() }) {
        scene->OnSetFocus = [this](TObject* sender) {
            if (OnFocusChanged)
                OnFocusChanged(this, static_cast<TVXScene*>(sender)->FocusedObj());
        };
        scene->OnError = OnError;
        scene->OnQueryValue = OnQueryValue;
        scene->OnQueryString = OnQueryString;
        scene->OnRequireBuffer = OnRequireBuffer;
        scene->OnUserEvent = OnUserEvent;
        scene->OnStringEvent = OnStringEvent;
    }
    FMainScene->OnFocusedObjMoved = OnFocusedObjMoved;
    if (value == FAction)
        return;
    FAction = value;
    if (value)
        StartPlaying(false);
    else
        StopPlaying(false);
}

void TVXPlayer::SetMainActive(bool value)
{
    // Shares FAction with SetActive, so starting the main scene alone also counts as active for
    // both; it takes no lock and does not rewire the handlers.
    if (value == FAction)
        return;
    FAction = value;
    if (value)
        StartPlaying(true);
    else
        StopPlaying(true);
}

void TVXPlayer::Pause()
{
    TSceneLock lock(FMainScene->Monitor());
    // FPausing makes TimerTick skip whole frames, so queued tasks also wait until Resume.
    FMainScene->Pause();
    FSubScene->Pause();
    FPausing = true;
}

void TVXPlayer::Resume()
{
    TSceneLock lock(FMainScene->Monitor());
    // Resuming a player that was not paused does nothing, so unpaired Resume calls do not resume
    // the scenes twice.
    if (!FPausing)
        return;
    FPausing = false;
    FMainScene->Resume();
    FSubScene->Resume();
}

void TVXPlayer::Clean()
{
    TSceneLock lock(FMainScene->Monitor());
    // DIBs are dropped only while paused, when no frame can need them before Resume.
    if (!FPausing)
        return;
    FMainScene->CleanDibs();
    FSubScene->CleanDibs();
}

void TVXPlayer::TimerTick()
{
    if (!FPausing)
        DoFrame();
}

void TVXPlayer::EnsureContext()
{
    // The context takes the view size, falling back to the scene size (at least 1) when the view
    // has none, and is capped at 8192 per axis: a 0 by 0 view on a 640 by 400 scene gives 640 by
    // 400, and a 10000 by 300 view gives 8192 by 300.
    int32_t w = FMainScene->ViewWidth();
    int32_t h = FMainScene->ViewHeight();
    if (w <= 0 || h <= 0) {
        w = std::max(FMainScene->Width(), 1);
        h = std::max(FMainScene->Height(), 1);
    }
    w = std::min(w, 8192);
    h = std::min(h, 8192);
    // The context is remade only when its size changes, which drops whatever it held.
    if (!FContext || FContext->Width() != w || FContext->Height() != h)
        FContext = std::make_unique<TVXDibContext>(w, h, TCanvasQuality::HighQuality);
}

void TVXPlayer::DrawScenes(TVXDibContext& context, bool withZoom)
{
    // With the sub scene below, it is drawn first and the main scene over it, and zoom is not
    // applied.
    if (FMainScene->SubSceneBelow) {
        FCalls->DoDraw(*FSubScene, context);
        FCalls->DoDraw(*FMainScene, context);
        return;
    }
    // A zoomed main scene is drawn into an offscreen buffer the size of the frame, then stretched
    // into the rectangle the scene computes; the sub scene is drawn afterwards, unzoomed, on top.
    if (withZoom && FMainScene->FZoom != 1) {
        if (!FBuffer || FBuffer->Width() != context.Width() || FBuffer->Height() != context.Height())
            FBuffer = std::make_unique<TVXDibContext>(context.Width(), context.Height(), TCanvasQuality::HighQuality);
        FBuffer->BeginScene();
        FBuffer->Clear();
        FCalls->DoDraw(*FMainScene, *FBuffer);
        FBuffer->EndScene();
        const TRectF rect = FCalls->CalculateDrawRect(*FMainScene);
        if (TCanvas* canvas = context.Canvas()) {
            // The rectangle is the frame's own, not moved by the matrix the
            // objects drawn on the frame before left on its canvas.
            canvas->SetMatrix(TMatrix {});
            FBuffer->DrawStretchOn(*canvas, rect.Left, rect.Top, rect.Width(), rect.Height(), 1);
        }
    } else {
        FCalls->DoDraw(*FMainScene, context);
    }
    FCalls->DoDraw(*FSubScene, context);
}

bool TVXPlayer::CanDrainTasks() const
{
    // Only the outermost frame, and never while a scene runs a script (a
    // frame started by ProcessLoop from an input handler's script).
    return FFrameDepth == 1 && FMainScene->RunDepth() == 0 && FSubScene->RunDepth() == 0;
}

void TVXPlayer::DoFrame()
{
    TSceneLock lock(FMainScene->Monitor());
    // FWorking refuses a frame started while another runs; ProcessLoop lowers it on purpose to run
    // a nested frame, and FFrameDepth counts that nesting.
    if (FWorking)
        return;
    FWorking = true;
    ++FFrameDepth;
    ++FFrameCount;
    FHooks->NewFrame(*FMainScene);
    FHooks->NewFrame(*FSubScene);
    // What background work of the scenes asked meanwhile (events for the
    // host, scene tasks), here on the user-interface thread.
    FMainScene->RunHostRequests();
    FSubScene->RunHostRequests();
    // The context may be recreated here when the view size has changed since the last frame.
    EnsureContext();
    // Actions of both scenes run before anything is drawn, the main scene first.
    FCalls->DoAction(*FMainScene, *FContext);
    FCalls->DoAction(*FSubScene, *FContext);
    FContext->BeginScene();
    FContext->Clear();
    DrawScenes(*FContext, true);
    // The drawn cursor is added after both scenes, so it sits above them; its list is built on
    // first use.
    if (FUseDibCursor && FDibCursor && FCursorVisible) {
        EnsureCursors();
        TPointF local;
        // The pointer position is in viewer coordinates; when the viewer cannot give it, the last
        // GestureMove position is used, and dividing by the scale maps it into the scene: with
        // FScaleX 2, viewer x 300 becomes 150.
        if (FViewer && FViewer->LocalPointerPos(local))
            FCursorPos = TPoint { RoundToInt(local.X), RoundToInt(local.Y) };
        FDibCursor->SetPosition(RoundToInt(FCursorPos.X / FScaleX), RoundToInt(FCursorPos.Y / FScaleY));
        FDibCursor->Action(*FContext);
    }
    FMainScene->NeedDrawNow = false;
    FContext->EndScene();
    if (FViewer)
        FViewer->RequestRepaint();
    // Tasks run after the frame has been drawn, so what they change shows from the next frame on.
    if (CanDrainTasks()) {
        if (FClearSubPending && FSubScene->RunDepth() == 0)
            ClearSubSceneNow();
        if (!FTasks.empty())
            ProcessTasks();
    }
    --FFrameDepth;
    FWorking = false;
}

void TVXPlayer::ProcessLoop()
{
    // Runs a nested frame from inside a running one when at least FSpeed milliseconds have passed
    // since the previous call; a first call counts as 100 milliseconds, so it draws whenever
    // FSpeed is at most 100.
    TSceneLock lock(FMainScene->Monitor());
    const int64_t now = platform::MonotonicMilliseconds();
    const int64_t elapsed = FHasPrevTime ? std::llabs(now - FPrevTime) : 100;
    if (elapsed >= FSpeed) {
        // The calling frame goes on afterwards: it stays marked as working.
        const bool wasWorking = FWorking;
        // The outer frame is still marked as working, which would make DoFrame refuse; the flag is
        // restored so the outer frame ends normally.
        FWorking = false;
        DoFrame();
        FWorking = wasWorking;
        // Pending events are processed so the user interface keeps responding, which can deliver
        // input that calls back into the player.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // The time is taken after the frame and the event processing, and also when no frame ran, so
    // the next gap is measured from the end of this call.
    FPrevTime = platform::MonotonicMilliseconds();
    FHasPrevTime = true;
}

// ---- Tasks ----

void TVXPlayer::ClearSubSceneNow()
{
    // Emptying the sub scene ends its modality and gives the keyboard back to the main scene.
    FClearSubPending = false;
    FSubScene->EndPlay();
    FSubScene->Empty();
    FSubScene->SceneFilename.clear();
    FModalSub = false;
    FMainScene->NoKeyboardProcess = false;
}

void TVXPlayer::DoSceneTask(TObject* Sender, int32_t TaskID, double IPara1, double IPara2, const QString& SPara)
{
    TSceneLock lock(FMainScene->Monitor());
    // Clearing the sub scene bypasses the queue and its limit; while the sub scene is running a
    // script it is only marked, and DoFrame clears it when no script of either scene is running.
    if (TaskID == SceneTask::ClearSubScene) {
        // At once - unless the sub scene is running one of its own scripts,
        // which must not see its scene emptied under it: then at the end of
        // the outermost frame.
        if (FSubScene->RunDepth() > 0)
            FClearSubPending = true;
        else
            ClearSubSceneNow();
        return;
    }
    // Once the queue holds MaxQueuedTasks, new tasks are dropped; the warning is logged once until
    // ProcessTasks resets the flag.
    if (int32_t(FTasks.size()) >= MaxQueuedTasks) {
        if (!FTasksOverflowed)
            qCWarning(lcEngine) << "scene tasks: more than" << MaxQueuedTasks << "waiting; task" << TaskID
                                << "and the next ones are dropped until the queue drains";
        FTasksOverflowed = true;
        return;
    }
    TVXSceneTaskInfo task;
    // The sender stays null when it is not a scene.
    task.FSender = dynamic_cast<TVXScene*>(Sender);
    // The id is stored as a byte: 300 becomes 255 and -1 becomes 0, and RunTask ignores ids it
    // does not know.
    task.FTaskEvent = uint8_t(std::clamp(TaskID, 0, 255));
    switch (TaskID) {
    case SceneTask::SetData:
    case SceneTask::SetSubData:
        // The numeric parameters arrive as doubles and are rounded, so 2.6 becomes 3.
        task.FTaskDataNum1 = RoundToInt(IPara1);
        task.FTaskDataNum2 = RoundToInt(IPara2);
        break;
    case SceneTask::SetDataString:
    case SceneTask::SetSubDataString:
        task.FTaskDataNum1 = RoundToInt(IPara1);
        task.FTaskData = SPara;
        break;
    default:
        task.FTaskData = SPara;
        break;
    }
    // Sub-scene data tasks record the sub scene's file name; every other task records the main
    // scene's real file name at the time it was queued.
    task.FSceneFilename = (TaskID == SceneTask::SetSubData || TaskID == SceneTask::SetSubDataString)
        ? FSubScene->SceneFilename
        : FMainScene->RealSceneFilename;
    FTasks.push_back(std::move(task));
}

void TVXPlayer::ProcessTasks()
{
    // Tasks run in the order queued, at most MaxTasksPerDrain per frame; the rest stay queued for
    // the following frames.
    int32_t done = 0;
    while (!FTasks.empty()) {
        if (done == MaxTasksPerDrain) {
            qCWarning(lcEngine) << "scene tasks: more than" << MaxTasksPerDrain << "in one frame;" << FTasks.size()
                                << "wait for the next frame";
            break;
        }
        TVXSceneTaskInfo task = std::move(FTasks.front());
        FTasks.pop_front();
        RunTask(task);
        ++done;
    }
    // The overflow flag is reset even when tasks remain, so a later overflow warns again.
    FTasksOverflowed = false;
    // This ends the waiting state that a LoadScene task showed.
    HideWaiting();
}

void TVXPlayer::RunTask(TVXSceneTaskInfo& task)
{
    switch (task.FTaskEvent) {
    case SceneTask::LoadScene: {
        // An empty name, a name that does not resolve or a load the host vetoes leaves the current
        // scene playing.
        if (task.FTaskData.isEmpty())
            return;
        const QString file = ResolveSceneFile(task.FTaskData);
        if (file.isEmpty())
            return;
        if (!CanLoadScene(file))
            return;
        // Stopping the main scene also turns the timer off; only a successful load starts it
        // again, so after a failed load the main scene stays stopped.
        SetMainActive(false);
        ShowWaiting();
        FMainScene->OnProgress = [this](TObject*, int32_t max, int32_t position) {
            if (FViewer)
                FViewer->LoadingProgress(max, position);
        };
        if (FMainScene->LoadFromFile(file)) {
            FSubScene->SetFocus(nullptr);
            SetMainActive(true);
            if (OnLoaded)
                OnLoaded(this, file);
            // The new scene may have another size, so the view, scale and visible area are fitted
            // again.
            ControlResize();
        }
        return;
    }
    case SceneTask::LoadSubScene: {
        if (task.FTaskData.isEmpty())
            return;
        const QString file = ResolveSceneFile(task.FTaskData);
        // A request for the file the sub scene already shows, compared without case, is ignored
        // and does not restart it.
        if (file.isEmpty() || file.compare(FSubScene->SceneFilename, Qt::CaseInsensitive) == 0)
            return;
        // The sub scene stops playing before the load, and stays stopped if the load fails.
        FSubScene->EndPlay();
        if (FSubScene->LoadFromFile(file)) {
            FMainScene->SetFocus(nullptr);
            // A sub scene drawn above the main scene becomes modal and takes input first; one
            // drawn below does not.
            FModalSub = !FMainScene->SubSceneBelow;
            // The new sub scene plays only if the player is active.
            FSubScene->SetPlaying(FAction);
            FSubScene->BeforePlay();
            ControlResize();
        }
        return;
    }
    case SceneTask::ScenePause:
        // Pauses only the main scene's own playing, leaving the player's FPausing and the sub
        // scene as they are.
        FMainScene->SetPaused(true);
        return;
    case SceneTask::SceneResume:
        FMainScene->SetPaused(false);
        return;
    case SceneTask::SetData:
        FCalls->SetAppData(*FMainScene, task.FTaskDataNum1, task.FTaskDataNum2);
        return;
    case SceneTask::SetSubData:
        FCalls->SetAppData(*FSubScene, task.FTaskDataNum1, task.FTaskDataNum2);
        return;
    case SceneTask::SetDataString:
        FCalls->SetAppString(*FMainScene, task.FTaskDataNum1, task.FTaskData);
        return;
    case SceneTask::SetSubDataString:
        FCalls->SetAppString(*FSubScene, task.FTaskDataNum1, task.FTaskData);
        return;
    default:
        return;
    }
}

// ---- Paths and data ----

void TVXPlayer::SetDataPath(const QString& value)
{
    TSceneLock lock(FMainScene->Monitor());
    // The normalised folder is stored and given to both scenes.
    FDataPath = NormaliseFolder(value);
    FMainScene->SetDataPath(FDataPath);
    FSubScene->SetDataPath(FDataPath);
}

void TVXPlayer::SetScenePath(const QString& path)
{
    TSceneLock lock(FMainScene->Monitor());
    // Names are resolved against it: it is kept absolute.
    const QString folder = path.isEmpty() ? path : platform::IncludeTrailingPathDelimiter(platform::ExpandFileName(path));
    FMainScene->ScenePath = folder;
    FMainScene->DataPath = folder;
}

void TVXPlayer::SetCharacterPath(const QString& path)
{
    TSceneLock lock(FMainScene->Monitor());
    // Both scenes use the same character folder.
    const QString folder = NormaliseFolder(path);
    FMainScene->CharacterPath = folder;
    FSubScene->CharacterPath = folder;
}

void TVXPlayer::SetAppData(int32_t ID, int32_t Value)
{
    TSceneLock lock(FMainScene->Monitor());
    FCalls->SetAppData(*FMainScene, ID, Value);
}

int32_t TVXPlayer::SetAppDataEx(int32_t AppID, int32_t AppValue)
{
    TSceneLock lock(FMainScene->Monitor());
    // The scene's own return value is passed back to the caller.
    return FCalls->SetAppDataEx(*FMainScene, AppID, AppValue);
}

void TVXPlayer::SetAppString(int32_t ID, const QString& Value)
{
    TSceneLock lock(FMainScene->Monitor());
    FCalls->SetAppString(*FMainScene, ID, Value);
}

void TVXPlayer::SetSubAppData(int32_t ID, int32_t Value)
{
    TSceneLock lock(FMainScene->Monitor());
    // The sub scene's application data is set the same way as the main scene's, through the
    // forwarder.
    FCalls->SetAppData(*FSubScene, ID, Value);
}

void TVXPlayer::SetSubAppString(int32_t ID, const QString& Value)
{
    TSceneLock lock(FMainScene->Monitor());
    FCalls->SetAppString(*FSubScene, ID, Value);
}

void TVXPlayer::SetAppVar(const QString& name, const QString& text)
{
    TSceneLock lock(FMainScene->Monitor());
    // Application variables live in the hook set, which both scenes share after SetScriptHooks.
    FHooks->SetAppVarText(name, text);
}

void TVXPlayer::SetAppVar(const QString& name, float value)
{
    TSceneLock lock(FMainScene->Monitor());
    FHooks->SetAppVarNumber(name, value);
}

QString TVXPlayer::ResolveSceneFile(const QString& name) const
{
    // With a stored extension ".abc" on a platform whose delimiter is '/', "dir\\next.xyz" and
    // "dir\\next" both become "dir/next.abc".
    QString file = name;
    file.replace(u'\\', platform::kPathDelim);
    // The extension becomes the one of the last file the host loaded.
    const QFileInfo info(file);
    if (!FFileExtension.isEmpty()) {
        const QString suffix = info.suffix();
        if (!suffix.isEmpty())
            file.chop(suffix.size() + 1);
        file += FFileExtension;
    }
    // The platform's content roots are used; when it has none, the data and scene folders serve as
    // roots, the empty ones skipped.
    QStringList roots = platform::ContentRoots();
    if (roots.isEmpty()) {
        for (const QString& folder : { FDataPath, FMainScene->ScenePath })
            if (!folder.isEmpty())
                roots << folder;
    }
    // Names are resolved relative to the scene folder, or the data folder when it is empty;
    // without a base or any root the name is refused and an empty string returned.
    const QString base = !FMainScene->ScenePath.isEmpty() ? FMainScene->ScenePath : FDataPath;
    if (base.isEmpty() || roots.isEmpty()) {
        qCWarning(lcEngine) << "scene name refused: no content folder to resolve" << name << "in";
        return {};
    }
    // The full relative path is taken only when it names an existing file; otherwise the file name
    // alone is tried, and that result is returned without checking that the file exists.
    if (auto resolved = platform::ResolveContentPath(file, base, roots); resolved && QFileInfo(*resolved).isFile())
        return *resolved;
    // Not there: the name part in the main scene's folder.
    if (auto resolved = platform::ResolveContentPath(QFileInfo(file).fileName(), base, roots))
        return *resolved;
    return {};
}

void TVXPlayer::GoBack()
{
    TSceneLock lock(FMainScene->Monitor());
    // The main scene takes the back action when it defines one; the sub scene gets it only if the
    // main scene has none.
    if (FCalls->HasGoBack(*FMainScene))
        FCalls->GoBack(*FMainScene);
    else if (FCalls->HasGoBack(*FSubScene))
        FCalls->GoBack(*FSubScene);
}

bool TVXPlayer::CanGoBack() const
{
    TSceneLock lock(FMainScene->Monitor());
    return FCalls->HasGoBack(*FMainScene) || FCalls->HasGoBack(*FSubScene);
}

void TVXPlayer::SetOnLog(TVXSceneLogEvent handler)
{
    // The handler is set on both scenes without taking the lock.
    FOnLog = handler;
    FMainScene->OnLog = handler;
    FSubScene->OnLog = handler;
}

// ---- Size and scale ----

void TVXPlayer::ControlResize()
{
    TSceneLock lock(FMainScene->Monitor());
    // Without a viewer nothing changes; the order matters, since the scale reads the view size and
    // the visible area reads the scale.
    if (!FViewer)
        return;
    UpdateViewSize();
    UpdateSceneScale();
    ResetVisibleBounding();
}

void TVXPlayer::UpdateViewSize()
{
    if (!FViewer)
        return;
    // An axis that may resize follows the viewer; the other keeps the scene's view size, and a
    // non-positive result on either axis leaves the view unchanged.
    const int32_t w = FEnableSizeX ? RoundToInt(FViewer->ViewWidth()) : FMainScene->ViewWidth();
    const int32_t h = FEnableSizeY ? RoundToInt(FViewer->ViewHeight()) : FMainScene->ViewHeight();
    if (w > 0 && h > 0)
        FMainScene->SetViewTo(w, h);
}

void TVXPlayer::UpdateSceneScale()
{
    sceneWidth = FMainScene->ViewWidth();
    sceneHeight = FMainScene->ViewHeight();
    if (!FViewer || FViewer->ViewWidth() <= 0 || sceneWidth <= 0)
        return;
    // A 1280 by 800 viewer on a 640 by 400 scene gives scales of 2 and 2; when the viewer or scene
    // has no width, the old scales stay.
    FScaleX = FViewer->ViewWidth() / sceneWidth;
    // A view without height keeps the horizontal scale on both axes.
    FScaleY = sceneHeight > 0 && FViewer->ViewHeight() > 0 ? FViewer->ViewHeight() / sceneHeight : FScaleX;
}

void TVXPlayer::ResetVisibleBounding()
{
    TSceneLock lock(FMainScene->Monitor());
    // Computes which part of the scene lies inside the viewer's parent, in scene units; with scale
    // 2, view x at -100, a parent 400 wide and a scene 640 wide, left is 50 and right is min(250,
    // 640) = 250.
    if (!FViewer || sceneWidth <= 0 || sceneHeight <= 0 || FScaleX <= 0 || FScaleY <= 0)
        return;
    const TRectF parent = FViewer->ParentRect();
    const TPointF pos = FViewer->ViewPosition();
    // A negative view position means the view is scrolled past the parent's left or top edge; a
    // positive one shows the scene from its edge.
    const double left = std::max(0.0, double(-pos.X));
    const double top = std::max(0.0, double(-pos.Y));
    TRectF visible;
    visible.Left = float(std::round(left / FScaleX));
    visible.Top = float(std::round(top / FScaleY));
    visible.Right = float(std::round(std::min((left + parent.Width()) / FScaleX, double(sceneWidth))));
    visible.Bottom = float(std::round(std::min((top + parent.Height()) / FScaleY, double(sceneHeight))));
    FMainScene->ResetVisibleBounding(visible);
    FSubScene->ResetVisibleBounding(visible);
}

TPointF TVXPlayer::ToScene(TPointF pt) const
{
    // Only the scale is applied; the point must already be relative to the view.
    return TPointF { float(pt.X / FScaleX), float(pt.Y / FScaleY) };
}

// ---- Input ----

bool TVXPlayer::TouchDown(TVXTouchItem* Item, TPointF Pt)
{
    TSceneLock lock(FMainScene->Monitor());
    // FGestureDowned records the press so the next up can report whether a down came before it.
    FGestureDowned = true;
    const TPointF p = ToScene(Pt);
    // The scene drawn on top gets the press first and the other only if the first declines; here
    // the sub scene comes first whenever it is above, modal or not.
    if (FMainScene->SubSceneBelow)
        return FCalls->TouchDown(*FMainScene, Item, p) || FCalls->TouchDown(*FSubScene, Item, p);
    return FCalls->TouchDown(*FSubScene, Item, p) || FCalls->TouchDown(*FMainScene, Item, p);
}

bool TVXPlayer::TouchMove(TVXTouchItem* Item, TPointF Pt)
{
    TSceneLock lock(FMainScene->Monitor());
    const TPointF p = ToScene(Pt);
    if (FMainScene->SubSceneBelow)
        return FCalls->TouchMove(*FMainScene, Item, p) || FCalls->TouchMove(*FSubScene, Item, p);
    // A sub scene above but not modal gets no moves.
    if (FModalSub && FCalls->TouchMove(*FSubScene, Item, p))
        return true;
    return FCalls->TouchMove(*FMainScene, Item, p);
}

bool TVXPlayer::TouchUp(TVXTouchItem* Item, TPointF Pt, TMouseGestureInfo& AInfo)
{
    TSceneLock lock(FMainScene->Monitor());
    const TPointF p = ToScene(Pt);
    // The release always reaches the main scene, and a modal sub scene too; the scenes' answers
    // are ignored and the result is only whether a down was seen since the last up.
    if (FModalSub)
        FCalls->TouchUp(*FSubScene, Item, p, AInfo);
    FCalls->TouchUp(*FMainScene, Item, p, AInfo);
    const bool result = FGestureDowned;
    FGestureDowned = false;
    return result;
}

bool TVXPlayer::GestureDown(TPointF Pt)
{
    TSceneLock lock(FMainScene->Monitor());
    FGestureDowned = true;
    const TPointF p = ToScene(Pt);
    if (FMainScene->SubSceneBelow)
        return FCalls->MouseDown(*FMainScene, p) || FCalls->MouseDown(*FSubScene, p);
    return FCalls->MouseDown(*FSubScene, p) || FCalls->MouseDown(*FMainScene, p);
}

bool TVXPlayer::GestureMove(TPointF Pt)
{
    TSceneLock lock(FMainScene->Monitor());
    // The cursor position is kept in viewer coordinates for DoFrame, and the scene position for
    // DoubleClick and MouseWheel, which carry no point of their own.
    FCursorPos = TPoint { RoundToInt(Pt.X), RoundToInt(Pt.Y) };
    const TPointF p = ToScene(Pt);
    FLastMousePos = p;
    TVXScene* handled = nullptr;
    if (FMainScene->SubSceneBelow) {
        if (FCalls->MouseMove(*FMainScene, p))
            handled = FMainScene.get();
        else if (FCalls->MouseMove(*FSubScene, p))
            handled = FSubScene.get();
    } else {
        if (FModalSub && FCalls->MouseMove(*FSubScene, p))
            handled = FSubScene.get();
        else if (FCalls->MouseMove(*FMainScene, p))
            handled = FMainScene.get();
    }
    // The cursor follows the hot object of whichever scene took the move, or the default when none
    // did.
    UpdatePointerCursor(handled);
    return handled != nullptr;
}

void TVXPlayer::UpdatePointerCursor(TVXScene* handled)
{
    // A cursor number outside the list leaves the drawn cursor unchanged, since SelectDibCursor
    // ignores it.
    int32_t number = FDefaultCursor;
    if (handled) {
        if (TVXObjBase* hot = handled->HotObject.Get())
            number = hot->FHotCursor;
    }
    if (FUseDibCursor) {
        if (FViewer)
            FViewer->SetSystemCursor(FPausing ? TPlayerSystemCursor::Default : TPlayerSystemCursor::None);
        SelectDibCursor(number);
    } else if (FViewer) {
        // Without drawn cursors, any non-zero cursor number shows the hand pointer.
        FViewer->SetSystemCursor(number != 0 ? TPlayerSystemCursor::HandPoint : TPlayerSystemCursor::Default);
    }
}

bool TVXPlayer::GestureUp(TPointF Pt, TMouseGestureInfo& AInfo)
{
    TSceneLock lock(FMainScene->Monitor());
    const TPointF p = ToScene(Pt);
    if (FModalSub)
        FCalls->MouseUp(*FSubScene, p, AInfo);
    FCalls->MouseUp(*FMainScene, p, AInfo);
    const bool result = FGestureDowned;
    FGestureDowned = false;
    return result;
}

bool TVXPlayer::DoubleClick()
{
    TSceneLock lock(FMainScene->Monitor());
    // Double clicks and wheel turns go to the modal sub scene, otherwise to the main scene, at the
    // last position a move reported.
    return FCalls->DoubleClick(FModalSub ? *FSubScene : *FMainScene, FLastMousePos);
}

bool TVXPlayer::MouseWheel(int32_t WheelDelta)
{
    TSceneLock lock(FMainScene->Monitor());
    return FCalls->MouseWheel(FModalSub ? *FSubScene : *FMainScene, WheelDelta, FLastMousePos);
}

void TVXPlayer::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TSceneLock lock(FMainScene->Monitor());
    // The main scene gets the key only when no modal sub scene took it.
    if (FModalSub && FCalls->KeyDown(*FSubScene, Key, Shift))
        return;
    FCalls->KeyDown(*FMainScene, Key, Shift);
}

void TVXPlayer::KeyPress(QChar& Key)
{
    TSceneLock lock(FMainScene->Monitor());
    if (FModalSub && FCalls->KeyPress(*FSubScene, Key))
        return;
    FCalls->KeyPress(*FMainScene, Key);
}

void TVXPlayer::SetKeyState(int32_t KeyID, bool ADowned)
{
    TSceneLock lock(FMainScene->Monitor());
    // Key states are set on the main scene alone.
    FCalls->SetKeyState(*FMainScene, KeyID, ADowned);
}

void TVXPlayer::PerformKeyEvent(int32_t KeyID, bool ADowned)
{
    TSceneLock lock(FMainScene->Monitor());
    FCalls->PerformKeyEvent(FModalSub ? *FSubScene : *FMainScene, KeyID, ADowned);
}

// ---- Drawn cursors ----

void TVXPlayer::EnsureCursors() const
{
    // A query of a const player makes the list as its first use would have:
    // the default cursors are part of what every caller sees.
    if (!FCursorsReady)
        const_cast<TVXPlayer*>(this)->SetCursorDibs();
}

// The flag is set first because AddCursor calls EnsureCursors, which would otherwise run this
// again; the normal cursor gets index 0 and the hot one follows, or takes index 0 when the normal
// one is missing.
void TVXPlayer::SetCursorDibs()
{
    FCursorsReady = true;
    TVeltoResource& resources = GetVeltoResource();
    FDefCursorDib = resources.CursorNormalDib();
    FHotCursorDib = resources.CursorHotDib();
    AddDefaultCursors();
    SelectDibCursor(0);
}

int32_t TVXPlayer::AddCursor(TDibObject* ADib, int32_t AFrameCount, int32_t ASpeed, int32_t AHotX, int32_t AHotY)
{
    // EnsureCursors runs first so the default cursors keep the lowest indices and a script's
    // cursors come after them; the returned index is what ReplaceCursor and SelectDibCursor take.
    if (!ADib)
        return -1;
    EnsureCursors();
    auto item = std::make_unique<TDibCursorInfoItem>();
    item->dciDib = ADib;
    // Frame counts are held to 1..65535, so 0 becomes 1 and 70000 becomes 65535; a non-positive
    // speed becomes 1.
    item->dciFrames = uint16_t(std::clamp(AFrameCount, 1, 65535));
    item->dciSpeed = ASpeed > 0 ? ASpeed : 1;
    item->dciHotX = AHotX;
    item->dciHotY = AHotY;
    FCursorList.push_back(std::move(item));
    return int32_t(FCursorList.size()) - 1;
}

void TVXPlayer::ReplaceCursor(int32_t ID, TDibObject* ADib, int32_t AFrameCount, int32_t ASpeed, int32_t AHotX,
                              int32_t AHotY)
{
    // An index outside the list or a null DIB changes nothing.
    if (ID < 0 || ID >= CursorCount() || !ADib)
        return;
    TDibCursorInfoItem& item = *FCursorList[size_t(ID)];
    item.dciDib = ADib;
    item.dciFrames = uint16_t(std::clamp(AFrameCount, 1, 65535));
    item.dciSpeed = ASpeed > 0 ? ASpeed : 1;
    item.dciHotX = AHotX;
    item.dciHotY = AHotY;
    // The cursor in use is handed the changed entry again so the change shows at once.
    if (FDibCursor && ID == FDibCursorID)
        FDibCursor->SetCursor(&item);
}

void TVXPlayer::AddDefaultCursors()
{
    // The normal cursor has one frame and the hot one two; each is added only when the resource
    // provides it.
    if (FDefCursorDib)
        AddCursor(FDefCursorDib, 1, 8, 7, 4);
    if (FHotCursorDib)
        AddCursor(FHotCursorDib, 2, 8, 7, 4);
}

void TVXPlayer::SelectDibCursor(int32_t Index)
{
    // Selecting the index already in use does nothing, which is why ResetCursors sets the id to -1
    // before selecting 0.
    if (Index == FDibCursorID || Index < 0 || Index >= CursorCount())
        return;
    FDibCursorID = Index;
    if (FDibCursor)
        FDibCursor->SetCursor(FCursorList[size_t(Index)].get());
}

void TVXPlayer::ResetCursors()
{
    // The drawn cursor lets go of its entry before the list is cleared, so it keeps no pointer
    // into deleted items.
    if (FDibCursor) {
        FDibCursor->InvalidDib();
        FDibCursor->SetCursor(nullptr);
    }
    // A list not made yet is made with the defaults alone when first used.
    if (!FCursorsReady)
        return;
    // The cursors a script added are dropped and only the defaults are listed again.
    FCursorList.clear();
    AddDefaultCursors();
    FDibCursorID = -1;
    SelectDibCursor(0);
}

const TDibCursorInfoItem* TVXPlayer::CursorEntry(int32_t index) const
{
    // An index outside the list gives null rather than an entry.
    return index >= 0 && index < CursorCount() ? FCursorList[size_t(index)].get() : nullptr;
}

} // namespace mirelo
