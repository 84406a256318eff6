/*
 * Sizes the stage from the work height (or, for a narrow non-phone window, from the width),
 * centres it horizontally, then hands the leftover height and width to the bands.
 */
#include "app/stage_layout.h"

namespace mirelo {

namespace {
constexpr float kTopBand = 60;
}

TStageLayout ComputeStageLayout(int32_t clientWidth, float topPos, float workHeight, bool phone)
{
    TStageLayout out;
    const float cw = float(clientWidth);
    const float wh = workHeight;
    float h = wh;
    // Example: width 1150, work height 700 gives h 640, w 1300, x -75 (no side bands) and d 60,
    // all of it to the bottom band.
    if (!phone && wh > 0 && cw / wh < 1150.0f / 640.0f)
        h = cw * 640 / 1150;
    const float w = h * 2.03125f;
    const float x = (cw - w) / 2;
    float y = topPos;
    if (wh > h) {
        const float d = wh - h;
        out.BottomVisible = true;
        if (d > kTopBand) {
            out.BottomHeight = d - kTopBand;
            out.TopVisible = true;
            out.TopHeight = kTopBand;
            y = topPos + kTopBand;
        } else {
            out.BottomHeight = d;
        }
    }
    out.Stage = { x, y, x + w, y + h };
    if (x > 0) {
        out.SidesVisible = true;
        out.Left = { 0, topPos, x, topPos + wh };
        out.Right = { cw - x, topPos, cw, topPos + wh };
    }
    return out;
}

} // namespace mirelo
