#pragma once

// What the drawn controls of this layer (scroll bars, track bars, labels)
// share: the hit-test rule for rectangles, the clamp of a bar's position, and
// painting a picture of their own.

#include "graphics/vx_dib_obj.h"
#include "platform/canvas.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

// Left and top edges inside, right and bottom edges outside.
inline bool InRect(const TRectF& r, TPointF p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// A bar's position as every change by the user is held: raised to 0 first,
// then lowered to max (so a negative max wins); NaN becomes 0.
inline float ClampBarPosition(float value, int32_t max)
{
    if (!(value >= 0))
        value = 0;
    if (value > float(max))
        value = float(max);
    return value;
}

// Paints a picture through a high-quality canvas (fn(TCanvas&)), then
// rebuilds its alpha plane from the pixels.
template<typename Fn> void PaintPicture(TDibObject& dib, Fn&& fn)
{
    TBitmapCanvas canvas(*dib.Image(), TCanvasQuality::HighQuality);
    if (!canvas.BeginScene())
        return;
    fn(static_cast<TCanvas&>(canvas));
    canvas.EndScene();
    dib.CreateAlphaBuffer();
}

} // namespace mirelo
