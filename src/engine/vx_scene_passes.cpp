// The scene's per-frame passes: the action pass with its fixed points for the
// queued deletions, additions, z-order moves and sounds; the draw pass with
// culling, host areas, hot frames, the caret and the fade overlay; and the
// zoom rectangle.
//
// Scripts run inside both passes and may change the object list under them
// (NewFrom inserts at once, objects reorder the list), so the loops visit
// positions and look each one up again against the current list length.

#include "engine/kind_services.h"
#include "engine/scene_caret.h"
#include "engine/sound_manager.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "platform/canvas.h"
#include "platform/matrix.h"

#include <cstdlib>

namespace mirelo {

namespace {

bool Intersects(const TRectF& a, const TRectF& b)
{
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

// The objects lie scattered over memory and a pass reads the first two cache
// lines of each (the fields every pass reads) and the first line of its
// kind's own fields: those of the object a few places on are asked for while
// this one is worked on.
constexpr size_t kPrefetchAhead = 4;

void PrefetchObject(const TVXObjList& list, size_t i)
{
    if (i < list.size()) {
        const auto* p = reinterpret_cast<const char*>(list[i].get());
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
        __builtin_prefetch(p + sizeof(TVXObjBase));
    }
}

} // namespace

void TVXScene::DoAction(TVXDibContext* context)
{
    if (!FSceneReady || FWorking || FPaused)
        return;
    TSceneLock lock(Monitor());

    // A pass run from inside a script (a whole frame run by a script line) is
    // nested: the list must not be reorganised under the outer pass, so the
    // queues wait for the outermost pass.
    const bool outermost = FRunDepth == 0 && FActionDepth == 0;
    if (outermost) {
        FreeMarkedObjects();
        AddQueuedObjects();
    }
    if (!context)
        return;

    ++FActionDepth;
    {
        TRunScope run(*this);
        FSoundManager->Check();
        KeyPass();

        const size_t n = FObjects.size();
        for (size_t i = 0; i < n && i < FObjects.size(); ++i) {
            PrefetchObject(FObjects, i + kPrefetchAhead);
            TVXObjBase* obj = FObjects[i].get();
            if (!obj || !obj->FEnabled)
                continue;
            const TVXObjGuard ref(obj);
            obj->Action(*context);
            if (!ref.Get() || !obj->FActive)
                continue;
            obj->AutoAnimations();
            if (!ref.Get() || !obj->FActive)
                continue;
            obj->DoOnAction();
        }

        if (outermost)
            PerformQueuedMoves();
        PlayQueuedSounds();
    }
    --FActionDepth;
}

void TVXScene::DoDraw(TVXDibContext* context)
{
    if (FPaused || !context)
        return;
    TSceneLock lock(Monitor());
    const TRectF view {0, 0, float(FViewWidth), float(FViewHeight)};

    TRunScope run(*this);
    DrawObjects(FObjects, *context, this, true);

    if (FFadeDelta > 0) {
        if (FCurrentFade < 100) {
            context->FillRect(view, FFadeColor, uint16_t(100 - FCurrentFade));
            FCurrentFade = int16_t(std::min(100, FCurrentFade + FFadeDelta));
        }
    } else if (FFadeDelta < 0) {
        if (FCurrentFade >= 0) {
            context->FillRect(view, FFadeColor, uint16_t(100 - std::max<int>(0, FCurrentFade)));
            FCurrentFade = int16_t(std::max(0, FCurrentFade + FFadeDelta));
        }
        if (FCurrentFade == 0) {
            FEventValue1 = 0;
            FEventValue2 = 0;
            RunSceneMacro(SceneMacro::OnFadeOut);
        }
    }
}

void TVXScene::DrawObjects(TVXObjList& list, TVXDibContext& context, TObject* sender, bool topLevel)
{
    const TRectF view {0, 0, float(FViewWidth), float(FViewHeight)};
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        PrefetchObject(list, i + kPrefetchAhead);
        TVXObjBase* obj = list[i].get();
        if (!obj)
            continue;
        // Groups are drawn whatever their rectangle: their members decide.
        const bool drawn = obj->FEnabled && (Intersects(obj->LocalRect(), view) || obj->IsGroupLike());
        if (!drawn) {
            // A picture object out of view may give its picture back.
            if (obj->FStyle == kind::Draw)
                obj->ReleaseResource();
            continue;
        }
        const TVXObjGuard ref(obj);
        obj->DoOnBeforeDraw();
        if (!ref.Get())
            continue;
        if (obj->FStyle == kind::External) {
            // The host draws its areas, told apart by their NameID.
            if (OnTask && obj->FEnabled) {
                const auto* area = dynamic_cast<const IVXExternalKind*>(obj);
                OnTask(sender, TAnimatorTask::atDraw, area ? area->NameID() : int16_t(0), obj);
            }
        } else {
            obj->Draw(context);
        }
        if (!ref.Get())
            continue;
        if (topLevel && obj->FContainer && obj->FShowHotrack && HotContainer.Get() == obj)
            obj->DrawHotFrame(context);
        obj->DoOnDraw();
        if (!ref.Get())
            continue;
        DrawCaretAfter(*this, obj, context);
    }
}

void DrawCaretAfter(TVXScene& scene, const TVXObjBase* obj, TVXDibContext& context)
{
    if (!obj || obj != scene.FocusedObj() || obj != scene.CaretOwner() || !scene.OnDrawCaret)
        return;
    scene.OnDrawCaret(&scene, context);
    // The caret was drawn in the frame its owner left; the next object
    // starts from the scene's own.
    if (TCanvas* canvas = context.Canvas())
        canvas->SetMatrix(TMatrix {});
}

void TVXScene::FadeIn(int16_t delta, TColor color)
{
    FFadeDelta = int16_t(std::min(32767, std::abs(int(delta))));
    FFadeColor = color;
    FCurrentFade = 0;
}

void TVXScene::FadeOut(int16_t delta, TColor color)
{
    FFadeDelta = int16_t(-std::min(32767, std::abs(int(delta))));
    FFadeColor = color;
    FCurrentFade = 100;
}

TRectF TVXScene::CalculateDrawRect()
{
    const float vw = float(FViewWidth);
    const float vh = float(FViewHeight);
    if (FZoom <= 1 || vw <= 0 || vh <= 0) {
        FZoomOrg = {0, 0};
        return {0, 0, vw, vh};
    }
    const float w = vw * FZoom;
    const float h = vh * FZoom;
    float left = FZoomCenter.X - w * (FZoomCenter.X / vw);
    float top = FZoomCenter.Y - h * (FZoomCenter.Y / vh);
    if (left > 0)
        left = 0;
    if (top > 0)
        top = 0;
    if (top + h < vh)
        top += vh - (top + h);
    if (left + w < vw)
        left += vw - (left + w);
    FZoomOrg = {left, top};
    return {left, top, left + w, top + h};
}

} // namespace mirelo
