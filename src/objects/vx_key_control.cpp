/*
 * Implements the on-screen key pad. Regions are read from "Region:" text lines and written back
 * the same way, and a pointer press maps a scene point to a region and its key. SetCurrentKey
 * releases the previous key at once and stores the new one as FNextKey. Action then sends the taps
 * queued in FQueuedTaps and presses FNextKey through the scene, so a press lands one frame after
 * the pointer event. KeyScene sends every key change to the main scene when the pad sits in a sub
 * scene.
 */
#include "objects/vx_key_control.h"

#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

namespace mirelo {

QString TKeyRegionInfo::ToString() const
{
    // The value is written as the rectangle's text, a TAB, then the key, which AddRegion splits
    // apart again.
    return RectToPropStr(kriRect) + u'\t' + QString::number(kriKey);
}

TVXObjKeyControl::TVXObjKeyControl()
{
    FStyle = kind::KeyControl;
    FIgnoreClick = false;
}

TVXKindInfo TVXObjKeyControl::KindInfo()
{
    return VXKinds::KindOf<TVXObjKeyControl>(kind::KeyControl, QStringLiteral("TVXObjKeyControl"),
                                             {.PictureKind = true, .DrawingObject = true});
}

const TVXPropertyTable& TVXObjKeyControl::PropertyTable() const
{
    using K = TVXObjKeyControl;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop(0, u"Region").OnRead<[](K& obj, const QString& value) { obj.AddRegion(value); }>()
            .OnWriteLines<&K::WriteRegionLines>(),
    });
    return table;
}

void TVXObjKeyControl::WriteRegionLines(const TVXObjKeyControl& obj, QString& text)
{
    for (const TKeyRegionInfo& region : obj.FRegions)
        text += QStringLiteral("Region:") + region.ToString() + QChar(13);
}

void TVXObjKeyControl::AddRegion(const QString& value)
{
    // Lines past kMaxRegions are dropped without notice.
    if (FRegions.size() >= kMaxRegions)
        return;
    // TAB and newline both separate the parts; a missing or unreadable key becomes 0, and key 0
    // presses nothing because SetKey accepts only 1 to 5.
    const QStringList lines = QString(value).replace(u'\t', u'\n').split(u'\n');
    TKeyRegionInfo region;
    region.kriRect = PropStrToRect(lines.value(0));
    region.kriKey = lines.size() > 1 ? PropStrToInt(lines[1], 0) : 0;
    FRegions.push_back(region);
}

void TVXObjKeyControl::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::KeyControl;
    // Key state is not copied, so the copy starts with nothing held or queued.
    FCurrentKey = 0;
    FNextKey = 0;
    FQueuedTaps = 0;
    if (const auto* other = dynamic_cast<const TVXObjKeyControl*>(&source))
        FRegions = other->FRegions;
}

void TVXObjKeyControl::BeforePlay()
{
    TVXObjBase::BeforePlay();
    FIgnoreClick = false;
}

// ---- Keys ----

TVXScene* TVXObjKeyControl::KeyScene() const
{
    if (!FParent)
        return nullptr;
    // The sub scene takes no arrow keys: a pad there drives the main scene.
    return FParent->ThisIsSubScene && FParent->MainScene ? FParent->MainScene : FParent;
}

void TVXObjKeyControl::SetKey(int32_t key, bool down)
{
    TVXScene* scene = KeyScene();
    // Keys outside 1..5, including 0 for no key, are ignored, so releasing when nothing is held
    // does nothing.
    if (key < 1 || key > 5 || !scene)
        return;
    scene->SetKeyState(key, down);
    // Let go before the key pass, a landed press still counts there once.
    if (down)
        scene->TapKey(key);
}

void TVXObjKeyControl::SetCurrentKey(int32_t k)
{
    if (k == FCurrentKey)
        return;
    // Let go before it landed: it lands with the next frame all the same.
    if (FNextKey >= 1 && FNextKey <= 5)
        FQueuedTaps |= 1u << (FNextKey - 1);
    SetKey(FCurrentKey, false);
    // Current and next both become k, so k 0 ends the press and cancels any press still queued.
    FCurrentKey = k;
    FNextKey = k;
}

int32_t TVXObjKeyControl::RegionAt(float x, float y) const
{
    // The scene point becomes rounded object pixels, the same space the regions use.
    const int32_t px = Round(double(x) - Fx);
    const int32_t py = Round(double(y) - Fy);
    for (size_t i = 0; i < FRegions.size(); ++i) {
        const TRect& r = FRegions[i].kriRect;
        // Right and bottom are excluded: with Left 0 and Right 10, x 10 is outside. Where regions
        // overlap, the earliest one wins.
        if (px >= r.Left && px < r.Right && py >= r.Top && py < r.Bottom)
            return int32_t(i);
    }
    return -1;
}

void TVXObjKeyControl::PressAt(float x, float y)
{
    const int32_t index = RegionAt(x, y);
    if (index >= 0)
        SetCurrentKey(FRegions[size_t(index)].kriKey);
}

void TVXObjKeyControl::Action(TVXDibContext& context)
{
    TVXObjBase::Action(context);
    // Queued taps go out before the next key is pressed, in key order 1 to 5.
    if (FQueuedTaps != 0) {
        if (TVXScene* scene = KeyScene())
            for (int32_t key = 1; key <= 5; ++key)
                if (FQueuedTaps & (1u << (key - 1)))
                    scene->TapKey(key);
        // The queue is cleared even without a scene, so taps never pile up.
        FQueuedTaps = 0;
    }
    if (FNextKey != 0) {
        // The press queued by SetCurrentKey lands here, one frame after the pointer event.
        SetKey(FNextKey, true);
        FNextKey = 0;
    }
}

// ---- Pointer ----

bool TVXObjKeyControl::MouseDown(float x, float y)
{
    // A hidden or inactive pad neither takes the press nor holds a key.
    if (!FEnabled || !FActive)
        return false;
    const bool taken = TVXObjBase::MouseDown(x, y);
    if (taken)
        PressAt(x, y);
    return taken;
}

bool TVXObjKeyControl::MouseMove(float x, float y)
{
    const bool handled = TVXObjBase::MouseMove(x, y);
    // Dragging with the button held moves the press to whichever region is under the pointer; off
    // the regions the held key stays.
    if (handled && FLeftDown)
        PressAt(x, y);
    return handled;
}

bool TVXObjKeyControl::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    // The key is released before the base runs, so it goes up whatever the base returns.
    SetCurrentKey(0);
    return TVXObjBase::MouseUp(x, y, gesture);
}

bool TVXObjKeyControl::PtInObject(float x, float y)
{
    const int32_t px = Round(double(x) - Fx);
    const int32_t py = Round(double(y) - Fy);
    // Rounding places the test on whole object pixels of the full width and height.
    return px >= 0 && py >= 0 && px < FWidth && py < FHeight;
}

bool TVXObjKeyControl::IsSolidAt(float x, float y)
{
    // Here x and y are already relative to the object and are not rounded.
    return x >= 0 && y >= 0 && x < float(FWidth) && y < float(FHeight);
}

void TVXObjKeyControl::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    // As in FetchPicture, a missing picture is asked of the scene again.
    if (!FDib && FParent)
        FDib = FParent->Reload(FID);
    if (FDib && !FDib->IsEmpty())
        TVXObjBase::Draw(context);
}

void TVXObjKeyControl::SetVisible(bool value)
{
    if (!value && FEnabled) {
        // Hiding an enabled pad releases its key, and because SetCurrentKey(0) also clears
        // FNextKey, the press that had not landed is dropped.
        SetCurrentKey(0);
        // A hidden pad has no frames: what had not landed is dropped.
        FQueuedTaps = 0;
    }
    TVXObjBase::SetVisible(value);
}

} // namespace mirelo
