/*
 * Makes a picture turn and scale at the same time while it moves. Action runs a fixed order each
 * frame: it fetches the picture, steps the angle through RockingAngle and SetAngle, and steps each
 * scale axis in ScaleStep. Then, unless the parent placed the object this frame, it follows its
 * path or drifts inside FRegion, calls Moved and optionally carries its children along. Angle and
 * scale setters end in ScaleChanged, which passes the transform on with FTransformChildren; centre
 * setters go to CentreChanged instead. Draw, AbsolutePoint and the hit tests share the centre,
 * angle and both scales, so hits match what is drawn.
 */
#include "objects/vx_scale_rotate.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/vx_kind_support.h"
#include "objects/vx_rotate.h"

#include <algorithm>

namespace mirelo {

TVXObjScaleRotate::TVXObjScaleRotate()
{
    FStyle = kind::ScaleRotate;
}

const TVXPropertyTable& TVXObjScaleRotate::PropertyTable() const
{
    using K = TVXObjScaleRotate;
    // pcScale has no field of its own: its setter writes both FScaleX and FScaleY. Region is
    // reachable only by name, and its sides only by code.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FDAngle>(pcDAngle, u"DAngle"),
        Prop<&K::FOScaleX>(pcOriginScaleX, u"OScaleX").Default(0.1).Set<&K::SetOScaleX>(),
        Prop<&K::FOScaleY>(pcOriginScaleY, u"OScaleY").Default(0.1).Set<&K::SetOScaleY>(),
        Prop<&K::FDScaleX>(pcDScaleX, u"DScaleX"),
        Prop<&K::FDScaleY>(pcDScaleY, u"DScaleY"),
        Prop<&K::FMScaleX>(pcMaxScaleX, u"MScaleX").Default(1).Set<&K::SetMaxScaleX>(),
        Prop<&K::FMScaleY>(pcMaxScaleY, u"MScaleY").Default(1).Set<&K::SetMaxScaleY>(),
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FReturn>(pcReturn, u"Return"),
        Prop<&K::FRocking>(pcRocking, u"Rocking"),
        Prop<&K::FMinAngle>(pcMinAngle, u"MinAngle"),
        Prop<&K::FMaxAngle>(pcMaxAngle, u"MaxAngle"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FTransformChildren>(pcTransChilds, u"TransChilds"),
        // Codes only; a copy starts at angle 0 and scale 1.
        Prop<&K::FAngle>(pcAngle).Set<&K::SetAngle>().NoCopy(),
        Prop<&K::FScaleX>(pcScaleX).Set<&K::SetScaleX>().NoCopy(),
        Prop<&K::FScaleY>(pcScaleY).Set<&K::SetScaleY>().NoCopy(),
        Prop(pcScale).Set<&K::SetScale>(),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
    }, {
        pcAngle, pcDAngle, pcOriginScaleX, pcOriginScaleY, pcMaxScaleX, pcMaxScaleY, pcDScaleX, pcDScaleY, pcScaleX,
        pcScaleY, pcScale, pcDX, pcDY, pcReturn, pcRocking, pcMinAngle, pcMaxAngle, pcRegionLeft, pcRegionTop,
        pcRegionRight, pcRegionBottom, pcCenterX, pcCenterY, pcTransChilds,
    });
    return table;
}

// ---- Setters ----

void TVXObjScaleRotate::ScaleChanged()
{
    // SetAngle reaches here only on a real change, but the scale setters reach it on every call.
    TransformChanged(*this, FTransformChildren, true);
}

void TVXObjScaleRotate::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    ScaleChanged();
}

void TVXObjScaleRotate::SetScaleX(float value)
{
    // There is no equality test, so setting the same scale still runs ScaleChanged.
    FScaleX = std::clamp(value, 0.01f, 5.0f);
    ScaleChanged();
}

void TVXObjScaleRotate::SetScaleY(float value)
{
    FScaleY = std::clamp(value, 0.01f, 5.0f);
    ScaleChanged();
}

void TVXObjScaleRotate::SetScale(float value)
{
    FScaleX = FScaleY = std::clamp(value, 0.01f, 5.0f);
    ScaleChanged();
}

// The origin and maximum setters only store their clamped value. ScaleStep reads the new limits on
// the next frame, with no transform event. Maximums may not go below 0.05, while origins may go
// down to 0.01.
void TVXObjScaleRotate::SetOScaleX(float value) { FOScaleX = std::clamp(value, 0.01f, 5.0f); }
void TVXObjScaleRotate::SetOScaleY(float value) { FOScaleY = std::clamp(value, 0.01f, 5.0f); }
void TVXObjScaleRotate::SetMaxScaleX(float value) { FMScaleX = std::clamp(value, 0.05f, 5.0f); }
void TVXObjScaleRotate::SetMaxScaleY(float value) { FMScaleY = std::clamp(value, 0.05f, 5.0f); }

void TVXObjScaleRotate::SetCenterX(float value)
{
    FCenterPos.X = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjScaleRotate::SetCenterY(float value)
{
    FCenterPos.Y = value;
    CentreChanged(*this, FTransformChildren);
}

// ---- Records ----

void TVXObjScaleRotate::ReadFromStream(TStream& stream, uint32_t version)
{
    // The base record is read first, then the scales are converted. Example: an origin of 50
    // becomes 0.5, while a value of exactly 5 is kept as it is.
    TVXObjBase::ReadFromStream(stream, version);
    // Older scene files stored these scales in percent.
    for (float* scale : {&FOScaleX, &FOScaleY, &FDScaleX, &FDScaleY, &FMScaleX, &FMScaleY}) {
        if (*scale > 5)
            *scale /= 100;
    }
}

void TVXObjScaleRotate::UpdateLocalRect()
{
    // The bounds use the angle and the separate X and Y scales about FCenterPos.
    FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

void TVXObjScaleRotate::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

void TVXObjScaleRotate::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // Child centres are prepared before play only when children follow the transform.
    if (FTransformChildren)
        UpdateChildCenters();
}

// ---- Frames ----

void TVXObjScaleRotate::ScaleStep()
{
    // With both steps at 0, the scales stay put and End is never reported.
    if (FDScaleX == 0 && FDScaleY == 0)
        return;
    // The scales change directly here, without the setters, so no clamp or ScaleChanged runs. The
    // step comes before the limit test, so with Return a scale stays one step outside for a frame.
    // Example: 1.95 + 0.1 = 2.05 > 2, the step turns to -0.1, and the next frame gives 1.95.
    FScaleX += FDScaleX;
    FScaleY += FDScaleY;
    bool ended = false;
    // Above the maximum it starts again at the origin, below the origin at the
    // maximum; with Return the step turns instead.
    const auto axis = [&](float& scale, float& step, float origin, float maximum) {
        // An axis with a zero step is never tested, so it cannot end even if it lies outside its
        // range.
        if (step != 0 && scale > maximum) {
            ended = true;
            if (FReturn)
                step = -step;
            else
                scale = origin;
        }
        // Example without Return: step -0.1 takes a scale from 0.105 to 0.005, below an origin of
        // 0.01, so it jumps to the maximum.
        if (step != 0 && origin > scale) {
            ended = true;
            if (FReturn)
                step = -step;
            else
                scale = maximum;
        }
    };
    axis(FScaleX, FDScaleX, FOScaleX, FMScaleX);
    axis(FScaleY, FDScaleY, FOScaleY, FMScaleY);
    // Without Return, End fires once per frame even when both axes ended together.
    if (ended && !FReturn)
        DoOnEnd();
}

void TVXObjScaleRotate::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    FetchPicture(*this);
    // The angle goes through SetAngle, so the children and the transform event follow every angle
    // change.
    if (FDAngle != 0)
        SetAngle(RockingAngle(FAngle, FDAngle, FRocking, FMinAngle, FMaxAngle));
    ScaleStep();
    // When the parent set the position this frame, the move and the Moved call are skipped and the
    // flag is consumed.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    const float oldX = Fx;
    const float oldY = Fy;
    if (FPathMoving) {
        PathStep();
    } else if (FDx != 0 || FDy != 0) {
        Fx += FDx;
        Fy += FDy;
        // Without Return the picture leaves one side and comes back at the other.
        const TRectF& r = FRegion;
        // Example: region 0..640 with Fx 640 and FDx 1 gives 641. Without Return, Fx becomes 0.
        // With Return, FDx turns to -1 and Fx stays at 641 for one frame.
        if (Fx > r.Right) {
            if (FReturn)
                FDx = -FDx;
            else
                Fx = r.Left;
        }
        if (r.Left > Fx) {
            if (FReturn)
                FDx = -FDx;
            else
                Fx = r.Right;
        }
        if (Fy > r.Bottom) {
            if (FReturn)
                FDy = -FDy;
            else
                Fy = r.Top;
        }
        if (r.Top > Fy) {
            if (FReturn)
                FDy = -FDy;
            else
                Fy = r.Bottom;
        }
    }
    // Moved is called on every frame that reaches here, even if the position did not change.
    Moved(oldX, oldY, Fx, Fy);
    // Children are updated after the move, so they use this frame's angle, scales and position.
    if (FTransformChildren)
        ChangeFlipChildren();
}

// ---- Drawing and hit tests ----

void TVXObjScaleRotate::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this))
        return;
    context.DrawScaleRotate(FDib, Fx, Fy, FScaleX, FScaleY, FAngle, DrawFlips(*this), FCenterPos, DrawOpacity(*this));
    // While the scene is in design mode, Draw also brings the children up to date.
    if (FParent && FParent->Designing && FTransformChildren)
        ChangeFlipChildren();
}

TPointF TVXObjScaleRotate::AbsolutePoint(float x, float y) const
{
    return UnscaleRotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

bool TVXObjScaleRotate::PtInObject(float x, float y)
{
    return PictureHitAt(*this, AbsolutePoint(x, y), -1, 0, true);
}

bool TVXObjScaleRotate::IsSolidAt(float x, float y)
{
    // The object-relative point is turned back into the scene point that PtInObject expects.
    return PtInObject(x + Fx, y + Fy);
}

TVXKindInfo TVXObjScaleRotate::KindInfo()
{
    return VXKinds::KindOf<TVXObjScaleRotate>(kind::ScaleRotate, QStringLiteral("TVXObjScaleRotate"),
                                              {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
