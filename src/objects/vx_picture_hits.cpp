/*
 * Answers the two picture questions shared by the turning and scaling kinds: whether a frame table
 * exists, and whether a mapped-back local point hits the picture, optionally only where the
 * frame's pixel has alpha.
 */
#include "objects/vx_picture_hits.h"

#include "engine/vx_obj_base.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

namespace mirelo {

bool HasFrameTable(const TDibObject* picture)
{
    return picture && picture->FrameCount() > 0;
}

bool PictureHitAt(const TVXObjBase& obj, TPointF local, int32_t frame, int32_t frameCount, bool alphaSensitive)
{
    const TDibObject* picture = obj.FDib;
    if (!picture)
        return false;
    const int32_t x = Round(local.X);
    const int32_t y = Round(local.Y);
    // The bounds are the object's FWidth and FHeight, not the picture's size.
    if (x < 0 || y < 0 || x >= obj.FWidth || y >= obj.FHeight)
        return false;
    if (!alphaSensitive)
        return true;
    TPoint at;
    if (!picture->PosInFrame(TPoint {x, y}, frame, frameCount, false, 1, 1, at))
        return false;
    return picture->AlphaAt(at.X, at.Y) != 0;
}

} // namespace mirelo
