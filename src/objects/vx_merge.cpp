/*
 * Picture kind that pulses its opacity and drifts inside a region. Action first steps the opacity,
 * then either yields one frame to a position set by the parent, follows its path, or drifts by
 * (Dx, Dy), testing collisions before the step and the region after it. CollideAction turns the
 * hit edges into a bounce or a return to the start point, then runs the collide event.
 * ChangePosition carries the start point and the region along with a scroll, so they stay in the
 * same coordinates as the position.
 */
#include "objects/vx_merge.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/vx_kind_support.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstdint>

namespace mirelo {

TVXObjMerge::TVXObjMerge()
{
    FStyle = kind::Merge;
    FTrans = 100;
}

const TVXPropertyTable& TVXObjMerge::PropertyTable() const
{
    using K = TVXObjMerge;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::Dt>(pcIncreasement, u"Dt"),
        Prop<&K::MinTrans>(pcMinMerge, u"MinTrans"),
        Prop<&K::MaxTrans>(pcMaxMerge, u"MaxTrans"),
        Prop<&K::Return>(pcReturn, u"Return"),
        Prop<&K::FromX>(pcFromX, u"FromX"),
        Prop<&K::FromY>(pcFromY, u"FromY"),
        Prop<&K::Dx>(pcDX, u"DX"),
        Prop<&K::Dy>(pcDY, u"DY"),
        Prop<&K::IsFlip>(pcFlip, u"Flip"),
        Prop<&K::MoveReturn>(pcMoveReturn, u"MoveReturn"),
        Prop<&K::IsRandom>(pcRandom, u"Random"),
        Prop<&K::Region>(0, u"Region"),
        Prop<&K::Region, &TRectF::Left>(pcRegionLeft),
        Prop<&K::Region, &TRectF::Top>(pcRegionTop),
        Prop<&K::Region, &TRectF::Right>(pcRegionRight),
        Prop<&K::Region, &TRectF::Bottom>(pcRegionBottom),
    }, {
        pcMinMerge, pcMaxMerge, pcIncreasement, pcMoveReturn, pcRandom, pcFromX, pcFromY, pcDX, pcDY, pcRegionLeft,
        pcRegionTop, pcRegionRight, pcRegionBottom, pcFlip, pcReturn,
    });
    return table;
}

void TVXObjMerge::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FetchPicture(*this) || !FActive)
        return;
    // The opacity field runs past its bounds for one frame.
    if (Dt != 0) {
        // With MaxTrans 100, FTrans 98 and Dt 5 the sum is 103: with Return, Dt becomes -5 and the
        // next frame gives 98; without Return, FTrans drops to MinTrans.
        FTrans = int16_t(FTrans + Dt);
        if (FTrans < MinTrans || FTrans > MaxTrans) {
            if (Return)
                Dt = int16_t(-Dt);
            else
                FTrans = MinTrans;
        }
    }
    // A position set by the parent costs one frame of movement, though the opacity has already
    // changed; the flag is cleared so the next frame moves again.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    // While the picture is on a path, the drift is skipped.
    if (FPathMoving) {
        PathStep();
        return;
    }
    if (Dx == 0 && Dy == 0)
        return;
    const float oldX = Fx;
    const float oldY = Fy;
    TCollideEdges edges = 0;
    TVXObjBase* hit = nullptr;
    // The collision test sees the planned step before the position changes.
    if (FCollide)
        edges = Collide(Dx, Dy, hit);
    Fx = float(double(Fx) + Dx);
    Fy = float(double(Fy) + Dy);
    // The region tests the position only, not the size or the direction.
    if (!hit)
        edges = RegionCrossing(Region, Fx, Fy);
    if (edges != 0)
        CollideAction(hit, edges);
    if (IsFlip) {
        // A zero step counts as facing the negative direction.
        FFlipX = Dx > 0 ? 1 : -1;
        FFlipY = Dy > 0 ? 1 : -1;
    }
    Moved(oldX, oldY, Fx, Fy);
}

void TVXObjMerge::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    const auto random = [] { return platform::GlobalRandom().RandomFloat(); };
    if (edges & (ceLeft | ceRight)) {
        if (MoveReturn)
            Dx = -Dx;
        else
            Fx = float(FromX);
        // With Region.Top 0, Region.Bottom 200 and a random 0.25 the new y is 50; this only
        // happens when there is no vertical drift.
        if (IsRandom && Dy == 0)
            Fy = float(double(Region.Top) + double(Round64(random() * (double(Region.Bottom) - double(Region.Top)))));
    }
    if (edges & (ceTop | ceBottom)) {
        if (MoveReturn)
            Dy = -Dy;
        else
            Fy = float(FromY);
        if (IsRandom && Dx == 0)
            Fx = float(double(Region.Left) + double(Round64(random() * (double(Region.Right) - double(Region.Left)))));
    }
    FHasCollided = true;
    DoOnCollide(other, edges);
}

void TVXObjMerge::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this) || FTrans < 0)
        return;
    context.DrawDib(FDib, {Fx, Fy}, {float(FOriginX), float(FOriginY)}, {float(FWidth), float(FHeight)},
        DrawFlips(*this), uint16_t(std::min<int16_t>(FTrans, 100)));
}

void TVXObjMerge::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // A locked object keeps its start point and region where they are.
    if (FLocked)
        return;
    const auto moved = [](int32_t v, float d) {
        // The sum is made in 64 bits and clamped, so a large offset pins FromX at the int32 limit
        // instead of wrapping.
        return int32_t(std::clamp<int64_t>(int64_t(v) + Round64(d), INT32_MIN, INT32_MAX));
    };
    FromX = moved(FromX, offset.X);
    FromY = moved(FromY, offset.Y);
    Region.Offset(offset.X, offset.Y);
}

TVXKindInfo TVXObjMerge::KindInfo()
{
    return VXKinds::KindOf<TVXObjMerge>(kind::Merge, QStringLiteral("TVXObjMerge"),
                                        {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
