/*
 * Makes a picture grow or shrink about its centre point. Each frame, Action moves FScale by FDs
 * until OutOfRange finds it past an end. At that point it turns the step back (Return), restarts
 * at FMin (Rebirth, optionally at a random point of FRegion), or stops and calls DoOnEnd. The
 * setters that the property table routes to clamp the scale and rebuild FLocalRect through
 * UpdateLocalRect. Draw, AbsolutePoint and the hit tests all use the same centre and the same
 * scale on both axes, so a hit lands where the picture is drawn. The two ends may come in either
 * order: OutOfRange and the rebirth sign test which one is larger.
 */
#include "objects/vx_scale.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/vx_kind_support.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

TVXObjScale::TVXObjScale()
{
    FStyle = kind::Scale;
}

const TVXPropertyTable& TVXObjScale::PropertyTable() const
{
    using K = TVXObjScale;
    // Region is listed with code 0, so it is reachable only by its text name. Its four sides have
    // codes but no names.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FScale>(pcScale, u"Scale").Set<&K::SetScale>(),
        Prop<&K::FMin>(pcScaleFrom, u"Min").Set<&K::SetMinScale>(),
        Prop<&K::FMax>(pcScaleTo, u"Max").Set<&K::SetMaxScale>(),
        Prop<&K::FReturn>(pcReturn, u"Return"),
        Prop<&K::FDs>(pcIncreasement, u"DS"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FRebirth>(pcRebirth, u"Rebirth"),
        Prop<&K::FRandom>(pcRandom, u"Random"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
    }, {
        pcScaleFrom, pcScaleTo, pcScale, pcIncreasement, pcReturn, pcRandom, pcRebirth, pcRegionLeft, pcRegionTop,
        pcRegionRight, pcRegionBottom, pcCenterX, pcCenterY,
    });
    return table;
}

void TVXObjScale::SetScale(float value)
{
    // The clamp comes first, then the finishing-end limit applies while a step is set. Example:
    // FMin 0.1, FMax 1, FDs 0.05, value 1.3 gives 1. With FMax 0.2 below FMin 1, a value of 0.1 is
    // raised to 0.2. With FDs 0, only the 0.01..5 clamp holds.
    value = std::clamp(value, 0.01f, 5.0f);
    if (FDs != 0) {
        if (FMax > FMin) {
            if (value > FMax)
                value = FMax;
        } else if (value < FMax) {
            value = FMax;
        }
    }
    // An unchanged value skips rebuilding the bounding rectangle.
    if (value == FScale)
        return;
    FScale = value;
    UpdateLocalRect();
}

void TVXObjScale::SetMinScale(float value)
{
    if (value == FMin)
        return;
    FMin = value;
    // The current scale is re-applied so the new ends take effect on it. Changing FMin can flip
    // which side counts as the finishing end.
    SetScale(FScale);
}

void TVXObjScale::SetMaxScale(float value)
{
    if (value == FMax)
        return;
    FMax = value;
    SetScale(FScale);
}

void TVXObjScale::SetCenterX(float value)
{
    FCenterPos.X = value;
    UpdateLocalRect();
}

void TVXObjScale::SetCenterY(float value)
{
    FCenterPos.Y = value;
    UpdateLocalRect();
}

void TVXObjScale::UpdateLocalRect()
{
    // The angle is 0 and both axes take the same FScale, matching Draw.
    FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenterPos, 0, FScale, FScale);
}

void TVXObjScale::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // Unless the object is locked, the rebirth region moves with it, so random restarts stay
    // placed relative to the object.
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

bool TVXObjScale::OutOfRange() const
{
    // The comparisons are strict, so a scale exactly at an end still counts as in range. Example:
    // FMin 0.1, FMax 1, FDs 0.05: at 1.0 it steps to 1.05, and the next frame finds it out.
    if (FMax > FMin)
        return FScale > FMax || FMin > FScale;
    return FMax > FScale || FScale > FMin;
}

void TVXObjScale::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    // The picture is fetched even for an inactive object, before the FActive test.
    FetchPicture(*this);
    if (!FActive)
        return;
    // The old position is kept so that Moved fires only when a path step or a random rebirth
    // actually shifted the object.
    const float oldX = Fx;
    const float oldY = Fy;
    if (FDib) {
        if (FPathMoving)
            PathStep();
        // The range is tested before the step, so the scale goes one step
        // beyond an end and is caught in the next frame.
        if (FDs != 0) {
            if (!OutOfRange()) {
                FScale += FDs;
            } else if (!FReturn && !FRebirth) {
                FActive = false;
                DoOnEnd();
            } else {
                if (FReturn) {
                    // With Return, the step is negated and applied at once, so the scale heads
                    // back inside the range in this same frame.
                    FDs = -FDs;
                    FScale += FDs;
                }
                // If Return is also set, rebirth replaces its result: the scale restarts at FMin
                // and the step sign points toward FMax. Example: FMin 1, FMax 0.2, FDs 0.05 gives
                // FDs -0.05.
                if (FRebirth) {
                    FScale = FMin;
                    FDs = FMin > FMax ? -std::fabs(FDs) : std::fabs(FDs);
                    if (FRandom) {
                        platform::TRandom& random = platform::GlobalRandom();
                        const double r1 = random.RandomFloat();
                        const double r2 = random.RandomFloat();
                        // The random values are scaled by the region's width and height, offset
                        // from its left and top.
                        Fx = float(double(FRegion.Left) + r1 * double(FRegion.Width()));
                        Fy = float(double(FRegion.Top) + r2 * double(FRegion.Height()));
                    }
                }
            }
        }
    }
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
    // This flag is cleared only on frames that got past the enabled and active checks.
    FParentSetPos = false;
}

void TVXObjScale::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this))
        return;
    // Angle 0 and equal scales keep drawing consistent with UpdateLocalRect and AbsolutePoint.
    context.DrawScaleRotate(FDib, Fx, Fy, FScale, FScale, 0, DrawFlips(*this), FCenterPos, DrawOpacity(*this));
}

TPointF TVXObjScale::AbsolutePoint(float x, float y) const
{
    // This inverts the draw transform, using the same frame, centre and scale.
    return UnscaleRotatePoint(x, y, TransformFrameOf(*this), FCenterPos, 0, FScale, FScale);
}

bool TVXObjScale::PtInObject(float x, float y)
{
    return PictureHitAt(*this, AbsolutePoint(x, y), -1, 0, true);
}

bool TVXObjScale::IsSolidAt(float x, float y)
{
    // IsSolidAt takes an object-relative point, so the position is added back to get the scene
    // point that PtInObject expects.
    return PtInObject(x + Fx, y + Fy);
}

TVXKindInfo TVXObjScale::KindInfo()
{
    return VXKinds::KindOf<TVXObjScale>(kind::Scale, QStringLiteral("TVXObjScale"),
                                        {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
