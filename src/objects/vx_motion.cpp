/*
 * Shared motion state for kinds that drift, wander or follow paths; the owner passes itself and
 * its angle into each call. MoveTo and PathTo build the path through BuildPath from the owner's
 * unscrolled position. MoveTo marks an automatic move that AutoMoveStep advances one point per
 * frame, chaining StartRandomMove at the end when AutoMove is on, while PathTo hands the path to
 * the owner's own path stepping. Drift, RegionEdges and BounceOff serve plain drifting, and
 * RetargetAfterCollision picks the next wander target after a hit.
 */
#include "objects/vx_motion.h"

#include "engine/vx_obj_base.h"
#include "engine/vx_path.h"
#include "equation/geometry.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <algorithm>

namespace mirelo {

namespace {

double Random()
{
    return platform::GlobalRandom().RandomFloat();
}

} // namespace

void TVXMotion::SetStep(int32_t value)
{
    // For example 0 becomes 1 and 80 becomes 50.
    FStep = std::clamp(value, 1, 50);
}

void TVXMotion::SetFrequency(float value)
{
    FFreq = value < 2 ? 2 : value;
}

void TVXMotion::SetAmplify(float value)
{
    FAmplifier = value < 0.5f ? 0.5f : value;
}

void TVXMotion::SetAutoMove(bool value)
{
    // Setting the same value does nothing, so switching AutoMove on never interrupts a move under
    // way.
    if (value == FAutoMove)
        return;
    FAutoMove = value;
    if (!value)
        FAutoMoving = false;
}

bool TVXMotion::Moving(const TVXObjBase& obj) const
{
    if (!obj.FEnabled || !obj.FActive)
        return false;
    if (FAutoMove)
        return FAutoMoving;
    return FDx != 0 || FDy != 0;
}

void TVXMotion::SetMoving(TVXObjBase& obj, float angle, bool value)
{
    if (value == Moving(obj))
        return;
    if (value) {
        // Only an automatic move can be switched on here; drift counts as on whenever FDx or FDy
        // is non-zero.
        if (!FAutoMove)
            return;
        const TVXPathObject& path = obj.PathObject();
        // A path with points left is resumed where it paused; otherwise a fresh random target is
        // chosen.
        if (path.MaxPoint() > 0 && path.Index() < path.MaxPoint())
            FAutoMoving = true;
        else
            StartRandomMove(obj, angle);
        return;
    }
    if (FAutoMove) {
        FAutoMoving = false;
    } else {
        FDx = 0;
        FDy = 0;
    }
}

bool TVXMotion::Turn(float& angle)
{
    if (FAutoRotateCount <= 0)
        return false;
    angle += FAutoRotateDelta;
    --FAutoRotateCount;
    return true;
}

namespace {

// The straight or sine path from the owner's unscrolled position to (x, y);
// answers the start point.
TPointF BuildPath(TVXMotion& m, TVXObjBase& obj, float x, float y)
{
    const TPointF s = TVXPathObject::ScrollOffset(obj);
    const TPointF start {obj.Fx - s.X, obj.Fy - s.Y};
    // Guards a step written straight into the field, bypassing SetStep.
    if (m.FStep < 1)
        m.FStep = 1;
    TVXPathObject& path = obj.PathObject();
    // The linear path takes rounded end points; the sine path keeps them fractional.
    if (m.FTurbulent)
        path.CreateSineLine(start.X, start.Y, x, y, m.FAmplifier, m.FFreq, m.FStep);
    else
        path.CreateLinear(Round(start.X), Round(start.Y), Round(x), Round(y), m.FStep);
    return start;
}

} // namespace

void TVXMotion::MoveTo(TVXObjBase& obj, float angle, float x, float y)
{
    const TPointF start = BuildPath(*this, obj, x, y);
    TVXPathObject& path = obj.PathObject();
    FAutoRotateCount = 0;
    if (FAutoRotate) {
        const float a = float(AngleBetweenPoints(start.X, start.Y, x, y));
        if (AngleOnMovePath)
            path.SetAngle(a);
        // For an angle of 10 and a direction of 60 the delta is 10, so five Turn calls bring the
        // angle to 60.
        if (a != angle) {
            FAutoRotateCount = 5;
            FAutoRotateDelta = (a - angle) / 5;
        }
    }
    path.SetIndex(0);
    FAutoMoving = true;
}

void TVXMotion::PathTo(TVXObjBase& obj, float x, float y)
{
    const TPointF start = BuildPath(*this, obj, x, y);
    TVXPathObject& path = obj.PathObject();
    path.SetAngle(float(AngleBetweenPoints(start.X, start.Y, x, y)));
    path.EnableRotating = FAutoRotate;
    path.SetIndex(0);
    // FPathMoving is set instead of FAutoMoving, so the owner's own path stepping drives this
    // move.
    obj.FPathMoving = true;
}

void TVXMotion::StartRandomMove(TVXObjBase& obj, float angle)
{
    const TPointF s = TVXPathObject::ScrollOffset(obj);
    // With a region left of 100, a width of 200, a random 0.5 and a scroll x of 30 the target x is
    // 170, an unscrolled point as MoveTo expects.
    const float x = float(double(FRegion.Left) + Random() * double(FRegion.Width()) - double(s.X));
    const float y = float(double(FRegion.Top) + Random() * double(FRegion.Height()) - double(s.Y));
    if (MirrorOnRandomMove && !FAutoRotate && FFlip) {
        if (FEnableFlipX)
            obj.FFlipX = x > obj.Fx ? 1 : -1;
        if (FEnableFlipY)
            obj.FFlipY = y > obj.Fy ? 1 : -1;
    }
    MoveTo(obj, angle, x, y);
}

void TVXMotion::AutoMoveStep(TVXObjBase& obj, float angle)
{
    TVXPathObject& path = obj.PathObject();
    const TPointF s = TVXPathObject::ScrollOffset(obj);
    if (path.MaxPoint() == 0) {
        // The path was refused (too long, or an end that is no number): the
        // owner stays where it is and stops wandering, rather than asking for
        // another such path every frame.
        obj.FPathMoving = false;
        FAutoMoving = false;
        return;
    }
    if (path.Index() < path.MaxPoint() - 1) {
        // max keeps the next index from going negative.
        path.SetIndex(std::max(path.Index() + 1, 0));
        const TPointF p = path.CurrentPoint();
        obj.Fx = p.X + s.X;
        obj.Fy = p.Y + s.Y;
    } else {
        // At the end the owner is placed exactly on the last point.
        obj.FPathMoving = false;
        const TPointF p = path.GetPoint(path.MaxPoint() - 1);
        obj.Fx = p.X + s.X;
        obj.Fy = p.Y + s.Y;
        FAutoMoving = false;
        if (FAutoMove)
            StartRandomMove(obj, angle);
        else
            obj.DoOnMove(0, 0, true);
    }
    obj.UpdateLocalRect();
}

void TVXMotion::RetargetAfterCollision(TVXObjBase& obj, float angle, TVXObjBase* other, TCollideEdges edges)
{
    const TRectF& r = FRegion;
    // By default the target is anywhere in the region; each hit axis below narrows it to the side
    // away from the obstacle.
    double x = double(r.Left) + Random() * double(r.Width());
    double y = double(r.Top) + Random() * double(r.Height());
    if (edges & ceLeft) {
        if (other)
            obj.Fx = other->Fx + float(other->FWidth);
        // Example: with a region right of 400 and an owner x of 100 after the hit, the target x is
        // 100 plus random times 300.
        x = double(obj.Fx) + Random() * (double(r.Right) - double(obj.Fx));
    }
    if (edges & ceRight) {
        if (other)
            obj.Fx = other->Fx - float(obj.FWidth);
        x = double(r.Left) + Random() * (double(obj.Fx) - double(r.Left));
    }
    if (edges & ceTop) {
        if (other)
            obj.Fy = other->Fy + float(other->FHeight);
        y = double(obj.Fy) + Random() * (double(r.Bottom) - double(obj.Fy));
    }
    if (edges & ceBottom) {
        if (other)
            obj.Fy = other->Fy - float(obj.FHeight);
        y = double(r.Top) + Random() * (double(obj.Fy) - double(r.Top));
    }
    if (MirrorOnRetarget && !FAutoRotate && FFlip) {
        if (FEnableFlipX && (edges & (ceLeft | ceRight)))
            obj.FFlipX = int16_t(-obj.FFlipX);
        if (FEnableFlipY && (edges & (ceTop | ceBottom)))
            obj.FFlipY = int16_t(-obj.FFlipY);
    }
    MoveTo(obj, angle, float(x), float(y));
}

void TVXMotion::Drift(TVXObjBase& obj, TCollideEdges edges, TVXObjBase* hit)
{
    obj.Fx += FDx;
    obj.Fy += FDy;
    // Region edges are used only when no object was hit, so a hit object takes precedence.
    if (!hit)
        edges = RegionEdges(obj);
    if (edges != 0)
        obj.CollideAction(hit, edges);
    obj.UpdateLocalRect();
}

void TVXMotion::BounceOff(TVXObjBase& obj, TCollideEdges edges)
{
    if (edges & (ceLeft | ceRight)) {
        FDx = -FDx;
        // With FDx 3 the step becomes -3 and the owner moves back 3, undoing the drift step.
        obj.Fx += FDx;
        if (FFlip && FEnableFlipX)
            obj.FFlipX = int16_t(-obj.FFlipX);
    }
    if (edges & (ceTop | ceBottom)) {
        FDy = -FDy;
        obj.Fy += FDy;
        if (FFlip && FEnableFlipY)
            obj.FFlipY = int16_t(-obj.FFlipY);
    }
}

TCollideEdges TVXMotion::RegionEdges(const TVXObjBase& obj) const
{
    TCollideEdges edges = 0;
    // A horizontal edge needs FDx of the matching sign, so at most one of left and right is set;
    // the same holds for top and bottom.
    if (FRegion.Left >= obj.Fx && FDx < 0)
        edges = ceLeft;
    if (obj.Fx + float(obj.FWidth) >= FRegion.Right && FDx > 0)
        edges = ceRight;
    if (FRegion.Top >= obj.Fy && FDy < 0)
        edges |= ceTop;
    if (obj.Fy + float(obj.FHeight) >= FRegion.Bottom && FDy > 0)
        edges |= ceBottom;
    return edges;
}

void TVXMotion::ScrollRegion(const TVXObjBase& obj, TPointF offset)
{
    if (!obj.FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

} // namespace mirelo
