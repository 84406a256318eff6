/*
 * Gives the moving button its behaviour by pairing the button's state work with a TVXMotion that
 * drifts, wanders, goes to a point or follows a path. Action runs the button step first, then a
 * turn, then exactly one kind of move, and reports any change of place through Moved.
 * CollideAction picks a new target or a bounce. SetActive, BeforePlay and CopyFrom each start the
 * random wander again when the button is active and AutoMove is on. ChangePosition carries the
 * motion's region along with the object.
 */
#include "objects/vx_button_ex.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/vx_kind_support.h"

namespace mirelo {

// The motion mirrors the button when it retargets after a collision, but not on a random move, and
// a path does not set the angle.
TVXObjButtonEx::TVXObjButtonEx()
{
    FStyle = kind::ButtonEx;
    FIgnoreClick = false;
    FUpDownButton = false;
    FMotion.MirrorOnRandomMove = false;
    FMotion.MirrorOnRetarget = true;
    FMotion.AngleOnMovePath = false;
}

const TVXPropertyTable& TVXObjButtonEx::PropertyTable() const
{
    using K = TVXObjButtonEx;
    using M = TVXMotion;
    // Built once, on the first call, on top of the button's own table.
    static const TVXPropertyTable table(&TVXObjButton::PropertyTable(), {
        Prop<&K::FMotion, &M::FDx>(pcDX, u"DX"),
        Prop<&K::FMotion, &M::FDy>(pcDY, u"DY"),
        Prop<&K::FMotion, &M::FRegion>(0, u"Region"),
        Prop<&K::FMotion, &M::FFlip>(pcFlip, u"Flip"),
        Prop<&K::FMotion, &M::FEnableFlipX>(pcEnableFlipX, u"EnableFlipX"),
        Prop<&K::FMotion, &M::FEnableFlipY>(pcEnableFlipY, u"EnableFlipY"),
        // The button's line once more.
        Prop<&K::FUpDownButton>(pcUpDownStyle, u"UpDown"),
        Prop<&K::FMotion, &M::FAutoMove>(pcAutoMove, u"AutoMove").Set<&K::SetAutoMove>(),
        Prop<&K::FMotion, &M::FAutoRotate>(pcAutoRotate, u"AutoRotate"),
        Prop<&K::FMotion, &M::FStep>(pcStep, u"Step").Default(1).Set<&K::SetStep>(),
        Prop<&K::FMotion, &M::FTurbulent>(pcTurbulence, u"Turbulent"),
        Prop<&K::FMotion, &M::FFreq>(pcFrequency, u"Freq").Default(2).Set<&K::SetFrequency>().ReadBy<&K::SetFrequency>(),
        Prop<&K::FMotion, &M::FAmplifier>(pcAmplify, u"Amplify").Default(2).Set<&K::SetAmplify>().ReadBy<&K::SetAmplify>(),
        // Codes only; Return and Random are listed but answered by the base.
        Prop<&K::FMotion, &M::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FMotion, &M::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FMotion, &M::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FMotion, &M::FRegion, &TRectF::Bottom>(pcRegionBottom),
        Prop(pcReturn),
        Prop(pcRandom),
        Prop(pcMoving).Set<&K::SetMoving>().Get<&K::Moving>(),
    }, {
        pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcFlip, pcEnableFlipX, pcEnableFlipY,
        pcReturn, pcRandom, pcFrame, pcAutoMove, pcAutoRotate, pcStep, pcTurbulence, pcFrequency, pcAmplify,
        pcMoving,
    });
    return table;
}

void TVXObjButtonEx::MoveTo(float x, float y)
{
    FMotion.MoveTo(*this, FAngle, x, y);
}

void TVXObjButtonEx::PathTo(float x, float y)
{
    FMotion.PathTo(*this, x, y);
}

void TVXObjButtonEx::DriftStep()
{
    // Only a nonzero DX or DY moves the button. With Collide on, the edges and the object hit
    // reach Drift; otherwise it drifts with no edges.
    const float dx = FMotion.FDx;
    const float dy = FMotion.FDy;
    if (dx == 0 && dy == 0)
        return;
    TCollideEdges edges = 0;
    TVXObjBase* hit = nullptr;
    if (FCollide)
        edges = Collide(dx, dy, hit);
    FMotion.Drift(*this, edges, hit);
}

void TVXObjButtonEx::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    // The collided mark is set while OnCollide runs. A button that the script leaves disabled,
    // inactive or not moving drops the mark, refreshes its rect and gets no motion reaction.
    FHasCollided = true;
    DoOnCollide(other, edges);
    if (!FEnabled || !FActive || !Moving()) {
        FHasCollided = false;
        UpdateLocalRect();
        return;
    }
    // With AutoMove it takes a new target past the obstacle; otherwise it bounces off the edges
    // that were hit.
    if (FMotion.FAutoMove)
        FMotion.RetargetAfterCollision(*this, FAngle, other, edges);
    else
        FMotion.BounceOff(*this, edges);
}

void TVXObjButtonEx::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    // The picture is fetched before the active test, so inactive buttons fetch it too.
    FetchPicture(*this);
    if (!FActive)
        return;
    // A position set by the parent this frame replaces this frame's step once, and the flag is
    // cleared so the next frame runs normally.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    ButtonStep();
    // Turning changes the angle directly: no Transform event.
    if (FMotion.Turn(FAngle))
        return;
    // Held down (or without its picture) the button does not move.
    if (FMousePressed || !FDib)
        return;
    const float oldX = Fx;
    const float oldY = Fy;
    // On a path this is the second point of the frame.
    if (FPathMoving)
        PathStep();
    else if (FMotion.FAutoMoving)
        FMotion.AutoMoveStep(*this, FAngle);
    else
        DriftStep();
    // Moved runs only when a coordinate actually changed.
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
}

void TVXObjButtonEx::SetActive(bool value)
{
    TVXObjButton::SetActive(value);
    if (FActive && FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjButtonEx::BeforePlay()
{
    TVXObjButton::BeforePlay();
    if (FActive && FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjButtonEx::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    FMotion.ScrollRegion(*this, offset);
}

void TVXObjButtonEx::CopyFrom(const TVXObjBase& source)
{
    TVXObjButton::CopyFrom(source);
    // The copied auto-moving flag is cleared, and a random move starts afresh only for an active
    // copy with AutoMove.
    FMotion.FAutoMoving = false;
    if (FActive && FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

TVXKindInfo TVXObjButtonEx::KindInfo()
{
    return VXKinds::KindOf<TVXObjButtonEx>(kind::ButtonEx, QStringLiteral("TVXObjButtonEx"),
                                           {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
