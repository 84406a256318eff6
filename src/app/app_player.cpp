/*
 * Drives one scene for the viewer. LoadFromFile replaces the scene's content and builds a drawing
 * context the size of its view, and SetActive starts and stops play. Each frame, from the timer or
 * from Step, advances the objects, draws them into the context's bitmap and asks the viewer to
 * repaint. Gestures arrive in viewer coordinates, are scaled into scene coordinates and go to the
 * object that took the press. FActive, FPausing and FWorking together gate the timer callback and
 * Step, and nothing is stepped or drawn until a load has built a context.
 */
#include "app/app_player.h"

#include "engine/engine_log.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "platform/ui_timer.h"

namespace mirelo {

TAppPlayer::TAppPlayer(TVXViewer& viewer, TScriptRunner* runner)
    : FViewer(viewer)
    , FRunner(runner)
    , FScene(std::make_unique<TVXScene>())
    , FTimer(std::make_unique<TTimer>())
{
    // The runner is handed to the scene here and again on every load, because LoadFromFile closes
    // the scene first.
    FScene->SetScriptRunner(FRunner);
    FScene->SetDibAttr(640, 400);
    FTimer->SetInterval(FrameMs);
    // While paused, ticks still arrive but are dropped, so Resume needs no timer restart.
    FTimer->OnTimer = [this](TObject*) {
        if (!FPausing)
            Step();
    };
}

TAppPlayer::~TAppPlayer()
{
    FTimer->SetEnabled(false);
    FScene->CloseScene();
}

int32_t TAppPlayer::LoadFromFile(const QString& file)
{
    bool canLoad = true;
    // The handler can veto the load by clearing canLoad; then nothing is closed and -1 is
    // returned.
    if (OnPrepareLoad)
        OnPrepareLoad(this, file, canLoad);
    if (!canLoad)
        return -1;
    const bool wasActive = FActive;
    // Play stops before the old scene closes and restarts only after the new one has loaded. A
    // failed load returns -1 with play left stopped and the old context kept.
    SetActive(false);
    FScene->CloseScene();
    FScene->SetScriptRunner(FRunner);
    FScene->OnError = OnError;
    if (!FScene->LoadFromFile(file))
        return -1;
    // A view size of 0 or less falls back to the scene's full size, separately for each axis.
    const int32_t w = FScene->ViewWidth() > 0 ? FScene->ViewWidth() : FScene->Width();
    const int32_t h = FScene->ViewHeight() > 0 ? FScene->ViewHeight() : FScene->Height();
    FContext = std::make_unique<TVXDibContext>(w, h, TCanvasQuality::HighQuality);
    if (OnLoaded)
        OnLoaded(this, file);
    if (wasActive)
        SetActive(true);
    return 0;
}

void TAppPlayer::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    if (value) {
        FScene->OnLog = OnLog;
        FScene->BeforePlay();
        FScene->SetPlaying(true);
        Draw();
        if (FUseTimer)
            FTimer->SetEnabled(true);
        if (OnFinishInit)
            OnFinishInit(this);
    } else {
        FTimer->SetEnabled(false);
        FScene->EndPlay();
        FScene->SetPlaying(false);
        if (OnSceneClosed)
            OnSceneClosed(this);
    }
}

void TAppPlayer::SetUseTimer(bool useTimer)
{
    FUseTimer = useTimer;
    // Turning the timer on while inactive leaves it off; SetActive starts it later when FUseTimer
    // is set.
    FTimer->SetEnabled(useTimer && FActive);
}

void TAppPlayer::Pause()
{
    FScene->Pause();
    FPausing = true;
}

void TAppPlayer::Resume()
{
    // Resume without an earlier Pause does nothing, while Pause calls the scene's Pause even when
    // already paused.
    if (!FPausing)
        return;
    FPausing = false;
    FScene->Resume();
}

void TAppPlayer::Close()
{
    FTimer->SetEnabled(false);
    FActive = false;
    FScene->CloseScene();
    // Dropping the context makes SceneBitmap return null, and Step and Draw do nothing until the
    // next load.
    FContext.reset();
}

const TBitmap* TAppPlayer::SceneBitmap() const { return FContext ? FContext->Bitmap() : nullptr; }

TPointF TAppPlayer::SceneScale() const
{
    const int32_t w = FScene->ViewWidth();
    const int32_t h = FScene->ViewHeight();
    // A viewer 1280 wide over a view 640 wide gives a scale of 2.0; a view size of 0 gives 1.0.
    return { w > 0 ? FViewer.Width() / float(w) : 1.0f, h > 0 ? FViewer.Height() / float(h) : 1.0f };
}

TPointF TAppPlayer::ToScene(TPointF p) const
{
    const TPointF s = SceneScale();
    // Divides by the scale, so with a scale of 2.0 a point at x 100 maps to scene x 50.
    return { s.X > 0 ? p.X / s.X : p.X, s.Y > 0 ? p.Y / s.Y : p.Y };
}

void TAppPlayer::Step()
{
    // FWorking stops a frame from starting inside another one, for example from a call made during
    // the object pass.
    if (FWorking || !FActive || !FContext)
        return;
    FWorking = true;
    TVXScene& scene = *FScene;
    scene.AddQueuedObjects();
    scene.EnterRun();
    // Scripts run inside the pass and may change the list: positions are
    // checked against the current length on every step.
    for (int32_t i = 0; i < scene.ObjectCount(); ++i) {
        TVXObjBase* obj = scene.GetObject(i);
        if (!obj || !obj->Active() || obj->FWillDeleted)
            continue;
        if (obj->FPathMoving)
            obj->PathStep();
        obj->AutoAnimations();
        obj->Action(*FContext);
    }
    scene.LeaveRun();
    scene.FreeMarkedObjects();
    scene.PerformQueuedMoves();
    scene.PlayQueuedSounds();
    Draw();
    ++FFrames;
    FWorking = false;
    // Repaint and OnFrame run after FWorking is cleared, so a Step they call is allowed to run.
    FViewer.Repaint();
    if (OnFrame)
        OnFrame(*this);
}

void TAppPlayer::Draw()
{
    if (!FContext || !FContext->BeginScene())
        return;
    FContext->Clear();
    FScene->EnterRun();
    for (int32_t i = 0; i < FScene->ObjectCount(); ++i) {
        TVXObjBase* obj = FScene->GetObject(i);
        if (obj && obj->Visible() && !obj->FWillDeleted)
            obj->Draw(*FContext);
    }
    FScene->LeaveRun();
    FContext->EndScene();
}

bool TAppPlayer::GestureDown(TPointF p)
{
    if (!FActive)
        return false;
    const TPointF s = ToScene(p);
    // Walks from the end of the list, the topmost object, and stops at the first object whose
    // MouseDown accepts the press.
    for (int32_t i = FScene->ObjectCount() - 1; i >= 0; --i) {
        TVXObjBase* obj = FScene->GetObject(i);
        if (!obj || !obj->Visible() || obj->FWillDeleted)
            continue;
        TVXObjRef ref(obj);
        if (obj->MouseDown(s.X, s.Y)) {
            FPressed = ref.Get();
            return true;
        }
    }
    return false;
}

void TAppPlayer::GestureMove(TPointF p)
{
    if (TVXObjBase* obj = FPressed.Get()) {
        const TPointF s = ToScene(p);
        obj->MouseMove(s.X, s.Y);
    }
}

void TAppPlayer::GestureUp(TPointF p, const TMouseGestureInfo& info)
{
    TVXObjBase* obj = FPressed.Get();
    // FPressed is cleared before MouseUp runs, so the release reaches the object once and later
    // moves find nothing pressed.
    FPressed.Reset();
    if (!obj)
        return;
    const TPointF s = ToScene(p);
    TMouseGestureInfo gesture = info;
    obj->MouseUp(s.X, s.Y, gesture);
}

void TAppPlayer::MouseWheel(int32_t delta)
{
    (void)delta;
}

void TAppPlayer::SetKeyState(int32_t keyId, bool down)
{
    // Key ids 1 to 10 map to KeyStates slots 0 to 9; any other id is ignored.
    if (keyId >= 1 && keyId <= 10)
        FScene->KeyStates[size_t(keyId - 1)] = down;
}

void TAppPlayer::PerformKeyEvent(int32_t keyId, bool down)
{
    // A press runs macro keyId and a release runs keyId + 10, so key 3 runs macro 3 when pressed
    // and macro 13 when released.
    if (keyId >= 1 && keyId <= 10)
        FScene->RunSceneMacro(uint8_t(down ? keyId : keyId + 10));
}

} // namespace mirelo
