/*
 * Plays one cursor entry: SetCursor binds it and measures a frame, Action advances frames on a
 * countdown of Speed player frames, and DrawOn draws the current frame with the hot spot at the
 * pointer.
 */
#include "engine/vx_cursor.h"

#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"

#include <algorithm>

namespace mirelo {

int32_t TDibCursor::Speed() const
{
    // A missing entry or a speed below 1 counts as 1.
    return FInfo ? std::max<int32_t>(FInfo->dciSpeed, 1) : 1;
}

bool TDibCursor::HasFrameList() const
{
    return FInfo && FInfo->dciDib && FInfo->dciDib->FrameCount() > 0;
}

void TDibCursor::SetCursor(TDibCursorInfoItem* AInfo)
{
    FInfo = AInfo;
    if (!FInfo)
        return;
    FCurrentFrame = 0;
    FCount = Speed();
    // A strip needs at least one frame: a count of 0 would divide by zero.
    if (FInfo->dciFrames < 1)
        FInfo->dciFrames = 1;
    TDibObject* dib = FInfo->dciDib;
    if (!dib || dib->IsEmpty())
        return;
    if (HasFrameList()) {
        // The 16-bit field takes the frame list's count, clamped to 1…65535.
        FInfo->dciFrames = uint16_t(std::clamp(dib->FrameCount(), 1, 65535));
        FWidth = dib->FrameWidth();
    } else {
        // Equal strip slices: 96 pixels over 3 frames gives 32 each.
        FWidth = dib->Width() / FInfo->dciFrames;
    }
    FHeight = dib->FrameHeight();
}

void TDibCursor::Action(TVXDibContext& ADib)
{
    if (!FInfo)
        return;
    if (--FCount <= 0) {
        const int32_t frames = std::max<int32_t>(FInfo->dciFrames, 1);
        // Wraps after the last frame: with 3 frames, 0, 1, 2, 0.
        FCurrentFrame = uint16_t(FCurrentFrame + 1 >= frames ? 0 : FCurrentFrame + 1);
        FCount = Speed();
    }
    DrawOn(ADib);
}

void TDibCursor::DrawOn(TVXDibContext& ADib) const
{
    if (!FInfo || !FInfo->dciDib || FInfo->dciDib->IsEmpty())
        return;
    const TPointF topLeft{float(FX - FInfo->dciHotX), float(FY - FInfo->dciHotY)};
    if (HasFrameList()) {
        ADib.DrawFrame(FInfo->dciDib, topLeft, FCurrentFrame, TPointF{1, 1}, 100);
        return;
    }
    // Frame 2 of 32-pixel frames is cut from x 64.
    ADib.DrawDib(FInfo->dciDib, topLeft, TPointF{float(FCurrentFrame * FWidth), 0}, TSizeF{float(FWidth), float(FHeight)},
                 TPointF{1, 1}, 100);
}

void TDibCursor::InvalidDib()
{
    if (FInfo)
        FInfo->dciDib = nullptr;
}

} // namespace mirelo
