/*
 * Holds helpers shared by the picture kinds that move, turn and scale: picture fetch, the
 * frame-table test, draw parameters, the alpha hit test, region edge tests, and the common tails
 * of the transform setters. They read and write the object's public fields directly and keep no
 * state of their own.
 */
#include "objects/vx_kind_support.h"

#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

TDibObject* FetchPicture(TVXObjBase& obj)
{
    if (!obj.FDib && obj.FParent)
        obj.FDib = obj.FParent->Reload(obj.FID);
    return obj.FDib;
}

bool HasFrameTable(const TDibObject* picture)
{
    return picture && picture->FrameCount() > 0;
}

uint16_t DrawOpacity(const TVXObjBase& obj)
{
    // For example, FTrans -5 draws with opacity 0.
    return uint16_t(std::max<int16_t>(obj.FTrans, 0));
}

TPointF DrawFlips(const TVXObjBase& obj)
{
    return {float(obj.FFlipX), float(obj.FFlipY)};
}

bool PictureHitAt(const TVXObjBase& obj, TPointF local, int32_t frame, int32_t frameCount, bool alphaSensitive)
{
    const TDibObject* picture = obj.FDib;
    if (!picture)
        return false;
    const int32_t x = Round(local.X);
    const int32_t y = Round(local.Y);
    // The point is checked against the untransformed size before any pixel is read.
    if (x < 0 || y < 0 || x >= obj.FWidth || y >= obj.FHeight)
        return false;
    if (!alphaSensitive)
        return true;
    TPoint at;
    // PosInFrame maps the point into the chosen frame's place in the picture; when it fails, there
    // is no hit.
    if (!picture->PosInFrame(TPoint {x, y}, frame, frameCount, false, 1, 1, at))
        return false;
    return picture->AlphaAt(at.X, at.Y) != 0;
}

TCollideEdges RegionCrossing(const TRectF& region, float x, float y)
{
    TCollideEdges edges = 0;
    if (region.Left > x)
        edges = ceLeft;
    if (x > region.Right)
        edges = ceRight;
    if (region.Top > y)
        edges |= ceTop;
    if (y > region.Bottom)
        edges |= ceBottom;
    return edges;
}

bool StoreScale(float& scale, float& other, bool proportional, float value, float low, float high)
{
    value = std::clamp(value, low, high);
    // The comparison comes after clamping, so 7 on a scale already at 5 returns false.
    if (value == scale)
        return false;
    scale = value;
    if (proportional)
        other = value;
    return true;
}

void TransformChanged(TVXObjBase& obj, bool transformChildren, bool transformEvent)
{
    // Children are updated before the bounds and before the event runs.
    if (transformChildren)
        obj.TransformChildren();
    obj.UpdateLocalRect();
    if (transformEvent)
        obj.DoOnTransform();
}

void CentreChanged(TVXObjBase& obj, bool transformChildren)
{
    if (transformChildren)
        obj.UpdateChildCenters();
    obj.UpdateLocalRect();
}

} // namespace mirelo
