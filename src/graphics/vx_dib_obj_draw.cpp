// TDibObject: drawing onto a canvas (whole, by frame, nine-patch, strip set).
// No transform is set here: the canvas's current one applies. Every draw is
// interpolated (not the nearest-pixel mode).

#include "graphics/vx_dib_obj.h"

#include "graphics/large_image.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <cmath>

namespace mirelo {

namespace {

// Turns an origin and a size into the left, top, right, bottom form that TRectF holds.
TRectF RectWH(float x, float y, float w, float h) { return TRectF { x, y, x + w, y + h }; }

// Every draw below divides by the scale, so NaN, infinite, zero and negative scales are refused
// here and nothing is drawn.
bool UsableScale(float s) { return std::isfinite(s) && s > 0; }

} // namespace

void TDibObject::Draw(TCanvas& ACanvas, TPointF pt, float AScale, float AOpacity) const
{
    if (IsEmpty() || !UsableScale(AScale))
        return;
    // The destination size is the picture size divided by AScale. A 100 x 50 picture at scale 2
    // covers 50 x 25 from pt.
    ACanvas.DrawBitmap(*FImage, RectWH(0, 0, float(FWidth), float(FHeight)),
        RectWH(pt.X, pt.Y, float(FWidth) / AScale, float(FHeight) / AScale), AOpacity, false);
}

void TDibObject::DrawFrame(TCanvas& ACanvas, TPointF pt, int32_t FrameIdx, float AScale, float AOpacity) const
{
    const TDexFrameItem* e = GetFrameInfo(FrameIdx);
    // Without a frame table, or with an index out of range, the whole picture is drawn instead of
    // nothing.
    if (!e) {
        Draw(ACanvas, pt, AScale, AOpacity);
        return;
    }
    if (IsEmpty() || !UsableScale(AScale))
        return;
    // The source is the frame's cell in the sheet. The destination is moved by the frame's offset,
    // also divided by the scale: offset (4, 6) at scale 2 shifts it by (2, 3).
    ACanvas.DrawBitmap(*FImage,
        RectWH(float(e->Position.X), float(e->Position.Y), float(e->Size.cx), float(e->Size.cy)),
        RectWH(pt.X + float(e->Offset.X) / AScale, pt.Y + float(e->Offset.Y) / AScale, float(e->Size.cx) / AScale,
            float(e->Size.cy) / AScale),
        AOpacity, false);
}

void TDibObject::Draw9Patches(TCanvas& Canvas, const TRectF& Rt, float AScale, float AOpacity) const
{
    if (IsEmpty() || !UsableScale(AScale))
        return;
    const float s = AScale;
    const float L = float(FCapInsets.Left), T = float(FCapInsets.Top);
    const float R = float(FCapInsets.Right), B = float(FCapInsets.Bottom);
    const float W = float(FImage->Width()), H = float(FImage->Height());
    // The middle parts reach about one pixel into the right and bottom borders.
    const float mw = Rt.Width() - float(Round((L + R - 1) / s));
    const float mh = Rt.Height() - float(Round((T + B - 1) / s));
    const float xs[3] = { 0, L, W - R };
    const float ws[3] = { L, W - L - R, R };
    const float ys[3] = { 0, T, H - B };
    const float hs[3] = { T, H - T - B, B };
    const float dxs[3] = { Rt.Left, Rt.Left + L / s, Rt.Right - R / s };
    const float dws[3] = { L / s, mw, R / s };
    const float dys[3] = { Rt.Top, Rt.Top + T / s, Rt.Bottom - B / s };
    const float dhs[3] = { T / s, mh, B / s };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Parts with no extent are skipped: a zero inset, or a middle made negative by a
            // rectangle smaller than the borders.
            if (dws[col] <= 0 || dhs[row] <= 0)
                continue;
            Canvas.DrawBitmap(*FImage, RectWH(xs[col], ys[row], ws[col], hs[row]),
                RectWH(dxs[col], dys[row], dws[col], dhs[row]), AOpacity, false);
        }
    }
}

void TDibObject::DrawLargeImage(TCanvas& Canvas, const TRectF& SRt, const TRectF& DRt, float AOpacity) const
{
    // Once the strip set is in use, only it draws. If it has no large image, nothing is drawn, not
    // even the bitmap.
    if (FUsingLargeImage) {
        if (FLargeImage)
            FLargeImage->Draw(Canvas, SRt, DRt, AOpacity);
        return;
    }
    if (!IsEmpty())
        Canvas.DrawBitmap(*FImage, SRt, DRt, AOpacity, false);
}

} // namespace mirelo
