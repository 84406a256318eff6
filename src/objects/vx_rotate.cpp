/*
 * Turns a picture about FCenterPos by a step each frame, rocking or spinning freely. Each Action
 * first changes the angle through RockingAngle and SetAngle. It then does one of three things:
 * steps along a path, drifts by DX/DY and tests the region, or, standing still, checks for
 * overlaps. Every collision goes through CollideAction, which reverses the spin and, with
 * Bouncing, the drift. Angle and centre changes go through TransformChanged and CentreChanged so
 * the local bounds and, with TransChilds, the children follow. The hit tests map scene points back
 * into the picture's untransformed pixels before checking alpha.
 */
#include "objects/vx_rotate.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/vx_kind_support.h"

#include <algorithm>

namespace mirelo {

float RockingAngle(float angle, float& step, bool& rocking, float minAngle, float maxAngle)
{
    // rocking is a reference, so an empty or inverted range switches rocking off for the caller's
    // field too, not just for this frame.
    if (rocking && minAngle >= maxAngle)
        rocking = false;
    const float a = angle + step;
    // With step 5, max 5 and angle 0, a is 5, which reaches the limit, so step becomes -5; the
    // returned angle is still 5 and the reversal shows from the next frame.
    if (rocking && ((step > 0 && a >= maxAngle) || (step < 0 && a <= minAngle)))
        step = -step;
    return a;
}

TVXObjRotate::TVXObjRotate()
{
    FStyle = kind::Rotate;
}

const TVXPropertyTable& TVXObjRotate::PropertyTable() const
{
    using K = TVXObjRotate;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FAngle>(pcAngle, u"Angle").Default(1).Set<&K::SetAngle>(),
        Prop<&K::FDelta>(pcAngleIncrease, u"DAngle").Default(1),
        Prop<&K::FRocking>(pcRocking, u"Rocking"),
        Prop<&K::FMinAngle>(pcMinAngle, u"MinAngle"),
        Prop<&K::FMaxAngle>(pcMaxAngle, u"MaxAngle"),
        Prop<&K::FTransformChildren>(pcTransChilds, u"TransChilds"),
        Prop<&K::FEnableBouncing>(pcBouncing, u"Bouncing"),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
    }, {
        pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcAngleIncrease, pcAngle, pcRocking,
        pcMinAngle, pcMaxAngle, pcTransChilds, pcBouncing,
    });
    return table;
}

void TVXObjRotate::SetAngle(float value)
{
    // An unchanged angle returns before any transform update runs.
    if (value == FAngle)
        return;
    FAngle = value;
    TransformChanged(*this, FTransformChildren, false);
}

void TVXObjRotate::SetCenterX(float value)
{
    FCenterPos.X = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjRotate::SetCenterY(float value)
{
    FCenterPos.Y = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjRotate::UpdateLocalRect()
{
    // FLocalRect is the transform frame rotated about FCenterPos by FAngle.
    FLocalRect = RotateBounds(TransformFrameOf(*this), FCenterPos, FAngle);
}

void TVXObjRotate::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // A locked rotate keeps its drift region where it is; otherwise the region moves by the same
    // offset as the object.
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

void TVXObjRotate::BeforePlay()
{
    TVXObjBase::BeforePlay();
    if (FTransformChildren) {
        UpdateChildCenters();
        TransformChildren();
    }
}

void TVXObjRotate::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    FetchPicture(*this);
    if (!FActive)
        return;
    // FDelta and FRocking are passed by reference, so this call may flip the step or clear
    // rocking; a zero step never turns.
    if (FDelta != 0)
        SetAngle(RockingAngle(FAngle, FDelta, FRocking, FMinAngle, FMaxAngle));
    // When the parent has just set the position, movement is skipped once and the flag cleared;
    // the angle has already turned this frame.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    if (FPathMoving) {
        PathStep();
    } else if (FDx != 0 || FDy != 0) {
        const float oldX = Fx;
        const float oldY = Fy;
        Fx += FDx;
        Fy += FDy;
        // The region is tested on the new position, after the step has been added.
        const TCollideEdges edges = RegionCrossing(FRegion, Fx, Fy);
        if (edges != 0)
            CollideAction(nullptr, edges);
        Moved(oldX, oldY, Fx, Fy);
    } else if (FCollide) {
        // Standing still, it still hears of what it overlaps.
        TVXObjBase* hit = nullptr;
        const TCollideEdges edges = Collide(0, 0, hit);
        if (edges != 0)
            CollideAction(hit, edges);
    }
    if (FTransformChildren)
        ChangeFlipChildren();
}

void TVXObjRotate::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    if (edges != 0) {
        // Any edge reverses the spin and applies the reversed step at once: angle 10 with step 5
        // becomes step -5 and angle 5.
        FDelta = -FDelta;
        FAngle += FDelta;
    }
    if (FEnableBouncing) {
        // Left or right edges win over top or bottom, so a corner hit reverses only DX, and the
        // object steps back by one new step.
        if (edges & (ceLeft | ceRight)) {
            FDx = -FDx;
            Fx += FDx;
        } else if (edges & (ceTop | ceBottom)) {
            FDy = -FDy;
            Fy += FDy;
        }
    }
    // FAngle was changed directly rather than through SetAngle, so the bounds are rebuilt here.
    UpdateLocalRect();
    FHasCollided = true;
    DoOnCollide(other, edges);
}

void TVXObjRotate::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this))
        return;
    context.DrawRotate(FDib, Fx, Fy, DrawFlips(*this), FCenterPos, FAngle, DrawOpacity(*this));
    if (FParent && FParent->Designing && FTransformChildren)
        ChangeFlipChildren();
}

TPointF TVXObjRotate::AbsolutePoint(float x, float y) const
{
    return UnrotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle);
}

bool TVXObjRotate::PtInObject(float x, float y)
{
    // Frame -1 with count 0 tests the whole picture, alpha-sensitive.
    return PictureHitAt(*this, AbsolutePoint(x, y), -1, 0, true);
}

bool TVXObjRotate::IsSolidAt(float x, float y)
{
    // IsSolidAt takes object-relative coordinates, so the position is added before the scene-space
    // test.
    return PtInObject(x + Fx, y + Fy);
}

TVXKindInfo TVXObjRotate::KindInfo()
{
    return VXKinds::KindOf<TVXObjRotate>(kind::Rotate, QStringLiteral("TVXObjRotate"),
                                         {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
