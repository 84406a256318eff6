/*
 * Blinks and draws the caret: Draw counts a per-frame countdown that flips the visible phase every
 * FSpeed frames, whether or not the caret is on, then draws a two-pixel line only while owned,
 * switched on and visible.
 */
#include "engine/vx_caret.h"

#include "base/general_types.h"
#include "graphics/vx_context.h"

namespace mirelo {

void TDibCaret::ShowCaret(TObject* AObj, int32_t AHeight)
{
    FShowCaret = true;
    FShow = true;
    FOwner = AObj;
    FHeight = AHeight;
}

void TDibCaret::HandOver(TObject* AObj)
{
    FShowCaret = false;
    FOwner = AObj;
    Fx = 0;
    Fy = 0;
    FHeight = DefaultHeight;
}

void TDibCaret::Draw(TVXDibContext& ADib)
{
    if (--FCount <= 0) {
        FShow = !FShow;
        FCount = FSpeed;
    }
    if (!FOwner || !FShow || !FShowCaret)
        return;
    const float x = float(Fx) + 0.5f;
    ADib.Line(x, float(Fy), x, float(Fy) + float(FHeight), 2, FColor, 60);
}

} // namespace mirelo
