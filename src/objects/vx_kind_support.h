#pragma once

// What the picture kinds that move, turn, scale and show frames share: the
// picture fetched again from the scene, whether it has a frame table, the hit
// test on a point a kind has mapped back into its picture, the edges of a
// region a position has crossed, and the common tail of their angle, scale and
// centre setters.

#include "engine/vx_types.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TDibObject;
class TVXObjBase;

// The object's picture; a missing one is asked of the scene again (it may be
// one that is read when used, or was given back). Null when there is none.
TDibObject* FetchPicture(TVXObjBase& obj);

// A frame table with at least one frame.
bool HasFrameTable(const TDibObject* picture);

// The opacity to draw with (a negative one as 0) and the flips as factors.
uint16_t DrawOpacity(const TVXObjBase& obj);
TPointF DrawFlips(const TVXObjBase& obj);

// The hit test of a transformed picture: local is the point in the object's
// untransformed pixels (flips undone), rounded to whole pixels here. False
// without a picture or outside (0, 0, Width, Height), right and bottom edges
// excluded; true there when alphaSensitive is off; else true only where frame
// `frame` (0-based; below 0 the whole picture) of `frameCount` strip cells or
// of the frame table holds a pixel whose alpha is not 0.
bool PictureHitAt(const TVXObjBase& obj, TPointF local, int32_t frame, int32_t frameCount, bool alphaSensitive);

// The edges of the region the position (x, y) lies beyond: left when the
// region's left side is greater than x, right when x is greater than its right
// side (right replaces left), and top and bottom likewise (both may be set).
TCollideEdges RegionCrossing(const TRectF& region, float x, float y);

// A scale setter's rule: the value limited to low..high; false when that is
// the scale already, else it is stored, on the other axis too with
// proportional.
bool StoreScale(float& scale, float& other, bool proportional, float value, float low, float high);

// After a kind's angle or scale changed: the children take the transform (with
// transformChildren), the cached rectangle follows, and the Transform event
// runs when asked.
void TransformChanged(TVXObjBase& obj, bool transformChildren, bool transformEvent);
// After a kind's centre changed: the children's centres (with
// transformChildren) and the cached rectangle.
void CentreChanged(TVXObjBase& obj, bool transformChildren);

} // namespace mirelo
