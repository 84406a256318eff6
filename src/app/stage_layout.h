#pragma once

// Where the main window puts the stage (the scene viewer) and the bands that
// fill the rest of the work area.
//
// The stage has the aspect 1300 : 640. Except on phones, at least its middle
// 1150 : 640 always lies inside the window: a window narrower than that ratio
// gets a stage whose middle fills the width (its sides cut off evenly), a wider
// one a stage as high as the work area. The space left below the stage goes to
// a bottom band and, beyond 60 units, also to a 60-high top band above the
// stage; the space beside it to two side bands.

#include "platform/types.h"

namespace mirelo {

struct TStageLayout {
    // The viewer's bounds, in window coordinates (X negative when the stage is
    // wider than the window).
    TRectF Stage;
    bool TopVisible = false;
    float TopHeight = 0; // 60 when visible
    bool BottomVisible = false;
    float BottomHeight = 0;
    // The side bands: (0, top, X, work height) and (width - X, top, X, work
    // height), shown only when X > 0.
    bool SidesVisible = false;
    TRectF Left;
    TRectF Right;
};

// clientWidth: the window's client width (whole units); topPos: the height of
// the caption strip; workHeight: the client height below it.
TStageLayout ComputeStageLayout(int32_t clientWidth, float topPos, float workHeight, bool phone);

} // namespace mirelo
