#pragma once

// What the picture kinds that turn, scale and show frames share: whether a
// picture has a frame table, and the hit test on a picture point that a kind
// has mapped back from the scene (its AbsolutePoint).

#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TDibObject;
class TVXObjBase;

// A frame table with at least one frame.
bool HasFrameTable(const TDibObject* picture);

// The hit test of a transformed picture: local is the point in the object's
// untransformed pixels (flips undone), rounded to whole pixels here. False
// without a picture or outside (0, 0, Width, Height), right and bottom edges
// excluded; true there when alphaSensitive is off; else true only where frame
// `frame` (0-based; below 0 the whole picture) of `frameCount` strip cells or
// of the frame table holds a pixel whose alpha is not 0.
bool PictureHitAt(const TVXObjBase& obj, TPointF local, int32_t frame, int32_t frameCount, bool alphaSensitive);

} // namespace mirelo
