/*
 * Implements a picture that drifts by DX/DY inside a region and bounces off it. The setters keep
 * scale, angle, centre and source frame within their limits, then refresh the cached bounds
 * (FLocalRect) and the child transforms. The size is taken again from the picture whenever the
 * picture, the stream or the copy source changes. On each played frame, Action counts down and
 * moves the object, and RegionCrossing finds any region edge it has crossed. CollideAction handles
 * a crossing: it reverses direction, may mirror the flip, and may start a ten-frame push-out that
 * PushOutStep runs. Draw and the hit tests map between scene and picture pixels using the same
 * scale, angle and centre.
 */
#include "objects/vx_float.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_kind_support.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

TVXObjFloat::TVXObjFloat()
{
    FStyle = kind::Float;
    // A new object gets bounds from the default scale 1, angle 0 and centre (0.5, 0.5) before any
    // property is read.
    UpdateLocalRect();
}

const TVXPropertyTable& TVXObjFloat::PropertyTable() const
{
    using K = TVXObjFloat;
    // Text lines store straight into the fields, without the setters.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAlphaSensitive>(pcAlphaSensitive, u"AlphaSens"),
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY").Set<&K::SetDy>(),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FFlip>(pcFlip, u"Flip"),
        Prop<&K::FEnableFlipX>(pcEnableFlipX, u"EnableFlipX"),
        Prop<&K::FEnableFlipY>(pcEnableFlipY, u"EnableFlipY"),
        Prop<&K::FSpeed>(pcSpeed, u"Speed").Default(1).Set<&K::SetSpeed>(),
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional"),
        Prop<&K::FTransformChildren>(pcTransChilds, u"TransChilds"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FEnableBouncing>(pcBouncing, u"Bouncing"),
        Prop<&K::FSourceFrame>(pcSourceFrame, u"SourceFrame").Default(-1).Set<&K::SetSourceFrame>(),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
    }, {
        pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcFlip, pcEnableFlipX, pcEnableFlipY,
        pcSpeed, pcAngle, pcScaleX, pcScaleY, pcProportional, pcCenterX, pcCenterY, pcBouncing, pcSourceFrame,
        pcAlphaSensitive,
    });
    // The table is a function-local static, so it is built once on the first call and shared by
    // every float; the second list holds the property codes this kind answers.
    return table;
}

// ---- Setters ----

void TVXObjFloat::SetDy(float value)
{
    // An equal value returns early; any other value stores DY and recomputes the cached bounds.
    if (value == FDy)
        return;
    FDy = value;
    UpdateLocalRect();
}

void TVXObjFloat::SetSpeed(int32_t value)
{
    // Speed is the number of Action calls per step, so anything 0 or below becomes 1; for example
    // -3 stores 1 and the object moves on every frame.
    FSpeed = int16_t(value <= 0 ? 1 : value);
}

void TVXObjFloat::SetSourceFrame(int32_t value)
{
    // Frames count from 1 here: with 4 frames, 4 is accepted and 5 is ignored, while 0 is accepted
    // and means the whole picture; without a picture any non-negative value is taken.
    if (value == FSourceFrame || value < 0 || (FDib && FDib->FrameCount() < value))
        return;
    FSourceFrame = value;
    // The size is taken before the bounds are recomputed, so the new bounds use it.
    TakeSizeFromPicture();
    UpdateLocalRect();
}

void TVXObjFloat::SetScaleX(float value)
{
    if (value == FScaleX)
        return;
    // For example, 7 stores 5 and -1 stores 0; a scale of 0 on either axis makes Action, Draw and
    // PtInObject do nothing.
    FScaleX = std::clamp(value, 0.0f, 5.0f);
    if (FProportional)
        FScaleY = FScaleX;
    TransformChanged(*this, FTransformChildren, true);
}

void TVXObjFloat::SetScaleY(float value)
{
    if (value == FScaleY)
        return;
    FScaleY = std::clamp(value, 0.0f, 5.0f);
    if (FProportional)
        FScaleX = FScaleY;
    TransformChanged(*this, FTransformChildren, true);
}

void TVXObjFloat::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    TransformChanged(*this, FTransformChildren, true);
}

void TVXObjFloat::SetCenterX(float value)
{
    // There is no equality test, so every call refreshes the child centres (with TransChilds on)
    // and the bounds.
    FCenterPos.X = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjFloat::SetCenterY(float value)
{
    FCenterPos.Y = value;
    CentreChanged(*this, FTransformChildren);
}

// ---- Picture and size ----

bool TVXObjFloat::ShowsFrame() const
{
    // This is true only for a 1-based frame inside the table; the text default -1 and the member
    // default 0 both fall back to the whole picture.
    return HasFrameTable(FDib) && FSourceFrame >= 1 && FSourceFrame <= FDib->FrameCount();
}

void TVXObjFloat::TakeSizeFromPicture()
{
    // A picture without a frame table leaves the size untouched, and so does a frame whose info is
    // missing.
    if (!HasFrameTable(FDib))
        return;
    if (ShowsFrame()) {
        // GetFrameInfo takes a 0-based index, hence SourceFrame - 1, so frame 1 reads item 0.
        if (const TDexFrameItem* frame = FDib->GetFrameInfo(FSourceFrame - 1)) {
            SetWidth(frame->OriginSize.cx);
            SetHeight(frame->OriginSize.cy);
        }
    } else {
        SetWidth(FDib->Width());
        SetHeight(FDib->Height());
    }
}

void TVXObjFloat::SetDibObject(TDibObject* picture)
{
    TVXObjBase::SetDibObject(picture);
    // The base stores the picture, and the size is then taken from it, or from its source frame.
    TakeSizeFromPicture();
}

void TVXObjFloat::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // Text lines go straight into the fields without the setters, so size and bounds are rebuilt
    // here from what was read.
    TakeSizeFromPicture();
    UpdateLocalRect();
}

void TVXObjFloat::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    TakeSizeFromPicture();
    UpdateLocalRect();
}

void TVXObjFloat::UpdateLocalRect()
{
    // A zero scale on either axis gives an empty rectangle at the position instead of a
    // transformed one.
    if (FScaleX != 0 && FScaleY != 0)
        FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
    else
        FLocalRect = {Fx, Fy, 0, 0};
}

void TVXObjFloat::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // The movement region travels with an unlocked object, so its bounce area stays in the same
    // place relative to it.
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

// ---- Motion ----

void TVXObjFloat::BeforePlay()
{
    TVXObjBase::BeforePlay();
    UpdateLocalRect();
    // Any push-out left from an earlier run is cleared, so play starts with normal movement.
    FBouncing = false;
    FBouncingDis = {};
    FBouncingCount = 0;
    if (FTransformChildren) {
        // Child centres are set before the children take the transform.
        UpdateChildCenters();
        TransformChildren();
    }
}

void TVXObjFloat::StartPushOut(float x, float y)
{
    // The distance to the target is split into ten equal steps; for example, going from x 130 to
    // 140 moves 1 per step.
    FBouncingDis = {(x - Fx) / 10, (y - Fy) / 10};
    FBouncingCount = 0;
    // Collisions stay off while the push-out runs.
    FCollide = false;
    FBouncing = true;
}

void TVXObjFloat::PushOutStep()
{
    SetPosition(Fx + FBouncingDis.X, Fy + FBouncingDis.Y);
    ++FBouncingCount;
    // After the tenth step the object sits at the target and collisions are turned back on.
    if (FBouncingCount >= 10) {
        FBouncing = false;
        FCollide = true;
    }
}

void TVXObjFloat::ClampIntoRegion()
{
    const TRectF& r = FRegion;
    // An empty or inverted region, such as Left 50 and Right 50, is skipped, so such a region
    // never clamps.
    if (r.Left >= r.Right || r.Top >= r.Bottom)
        return;
    // Each edge puts the object back inside by one step's size; for example, Left 0, Fx -3 and DX
    // -2 give Fx 2. The right test runs after the left one and wins when both apply.
    if (r.Left > Fx)
        Fx = r.Left + std::fabs(FDx);
    if (Fx > r.Right)
        Fx = r.Right - std::fabs(FDx);
    if (r.Top > Fy)
        Fy = r.Top + std::fabs(FDy);
    if (Fy > r.Bottom)
        Fy = r.Bottom - std::fabs(FDy);
}

void TVXObjFloat::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    FHasCollided = true;
    // The Collide event runs before the checks below, so it fires even for a disabled, inactive or
    // motionless object.
    DoOnCollide(other, edges);
    // A stopped, disabled or inactive object keeps its direction and its collided flag is cleared
    // again.
    if (!(FEnabled && FActive && (FDx != 0 || FDy != 0))) {
        FHasCollided = false;
        UpdateLocalRect();
        return;
    }
    if (FEnableBouncing) {
        if (edges & (ceLeft | ceRight)) {
            FDx = -FDx;
            if (FFlip && FEnableFlipX)
                FFlipX = int16_t(-FFlipX);
            if (other)
                StartPushOut((edges & ceLeft) ? other->Fx + float(other->FWidth) : other->Fx - float(FWidth), Fy);
        }
        if (edges & (ceTop | ceBottom)) {
            FDy = -FDy;
            if (FFlip && FEnableFlipY)
                FFlipY = int16_t(-FFlipY);
            if (other)
                StartPushOut(Fx, (edges & ceTop) ? other->Fy + float(other->FHeight) : other->Fy - float(FHeight));
        }
    }
    // This runs after any reversal, for object hits too, and pulls an overshoot of the region back
    // inside.
    ClampIntoRegion();
    UpdateLocalRect();
}

void TVXObjFloat::Action(TVXDibContext& context)
{
    (void)context;
    // A zero scale freezes all motion, including a push-out in progress, which resumes once the
    // scale is nonzero again.
    if (FScaleX == 0 || FScaleY == 0)
        return;
    if (!FEnabled || !FActive) {
        // Disabling cancels the push-out and any pending parent-set position.
        FBouncing = false;
        FParentSetPos = false;
        return;
    }
    // Without a picture, even after asking the scene again, nothing moves.
    if (!FetchPicture(*this))
        return;
    // A frame on which the parent set the position is skipped once, so no step is added on top of
    // it.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    // A push-out uses up the whole frame, and the countdown does not run meanwhile.
    if (FBouncing) {
        PushOutStep();
        return;
    }
    // The object moves only when the countdown reaches 0; with Speed 3 it steps on every third
    // call.
    if (--FCount > 0)
        return;
    const float oldX = Fx;
    const float oldY = Fy;
    FHasCollided = false;
    if (FPathMoving) {
        PathStep();
    } else {
        Fx += FDx;
        Fy += FDy;
        // Only region edges are tested here, and with no other object the crossing only reverses
        // and clamps, without starting a push-out.
        const TCollideEdges edges = RegionCrossing(FRegion, Fx, Fy);
        if (edges != 0)
            CollideAction(nullptr, edges);
    }
    // The countdown restarts after every step, path steps included.
    FCount = FSpeed;
    // Moved is called after every step, even when the position did not change.
    Moved(oldX, oldY, Fx, Fy);
    if (FTransformChildren)
        ChangeFlipChildren();
}

// ---- Drawing and hit tests ----

void TVXObjFloat::Draw(TVXDibContext& context)
{
    if (!FEnabled || FScaleX == 0 || FScaleY == 0 || !FetchPicture(*this))
        return;
    const uint16_t opacity = DrawOpacity(*this);
    const TPointF flips = DrawFlips(*this);
    if (!ShowsFrame()) {
        // An origin beyond the picture draws nothing, and a negative one is raised to 0 before
        // drawing.
        if (FOriginY > FDib->Height() - 1 || FOriginX > FDib->Width() - 1)
            return;
        FOriginX = std::max(FOriginX, 0);
        FOriginY = std::max(FOriginY, 0);
        context.DrawScaleRotate(FDib, Fx, Fy, FScaleX, FScaleY, FAngle, flips, FCenterPos, opacity);
    } else {
        // The context takes a 0-based frame index, hence SourceFrame - 1.
        context.DrawFrameScaleRotate(FDib, FSourceFrame - 1, Fx, Fy, FScaleX, FScaleY, FAngle, FCenterPos, opacity,
            flips);
    }
    // In design mode the children's flips also follow on each draw.
    if (FParent && FParent->Designing && FTransformChildren)
        ChangeFlipChildren();
}

TPointF TVXObjFloat::AbsolutePoint(float x, float y) const
{
    // Centre, angle and scale are undone, so the result is in the picture's own pixels.
    return UnscaleRotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

bool TVXObjFloat::PtInObject(float x, float y)
{
    if (!FDib || FScaleX == 0 || FScaleY == 0)
        return false;
    int32_t frame = -1;
    // A frame of -1 tests the whole picture; with a frame table but no shown frame, the first
    // frame (0) is tested, otherwise SourceFrame - 1.
    if (HasFrameTable(FDib))
        frame = ShowsFrame() ? FSourceFrame - 1 : 0;
    return PictureHitAt(*this, AbsolutePoint(x, y), frame, FDib->FrameCount(), FAlphaSensitive);
}

bool TVXObjFloat::IsSolidAt(float x, float y)
{
    // Here x and y are relative to the object's position, so they are shifted into scene
    // coordinates first.
    return PtInObject(x + Fx, y + Fy);
}

TVXKindInfo TVXObjFloat::KindInfo()
{
    return VXKinds::KindOf<TVXObjFloat>(kind::Float, QStringLiteral("TVXObjFloat"),
                                        {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
