/*
 * Implements the skew object. An owned tween swings the shear angle FCurrent between FMin and
 * FMax. Each frame, Action moves the object by FDx/FDy inside FRegion (or along its path),
 * advances the tween by one tick and recomputes the local rectangle from the angle and the centre
 * point. Draw and hit testing use the same angle and centre: Draw shears the picture about a line
 * through FCenterPos, and PtInObject maps a scene point back into the unsheared picture before
 * reading its alpha. With Turbulence the tween does not loop; its finish handler starts a new
 * random run while the scene plays and the object is active.
 */
#include "objects/vx_skew.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/tween_settings.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// NaN becomes 0 here because it would pass through std::clamp unchanged; anything else is held to
// ±MaxShear, e.g. 120 gives 89 and -1e9 gives -89.
float LimitShear(float value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -TVXObjSkew::MaxShear, TVXObjSkew::MaxShear);
}

// The text is read as a float, with 10 when it does not parse, and rounded to whole frames, e.g.
// "12.6" gives 13. Going through SetDuration keeps it non-negative and may start or stop the
// swing.
void ReadDuration(TVXObjSkew& obj, const QString& value) { obj.SetDuration(Round(PropStrToFloatDef(value, 10))); }

} // namespace

TVXObjSkew::TVXObjSkew()
{
    // The kind is set before the tween is made; MakeTween gives every skew object a tween, so FAni
    // is set from construction on.
    FStyle = kind::Skew;
    MakeTween();
}

TVXObjSkew::~TVXObjSkew() = default;

// Replaces any earlier tween. The defaults (-10..10, 30 frames, looping back and forth) match the
// defaults of FMin, FMax and FDuration. The handlers capture this, which is why the object owns
// the tween.
void TVXObjSkew::MakeTween()
{
    FAni = std::make_unique<TAnimationModel>();
    FAni->SetLoop(true);
    FAni->SetAutoReverse(true);
    FAni->SetStartValue(-10);
    FAni->SetStopValue(10);
    FAni->SetDuration(30);
    FAni->OnProcess = [this](TAnimationModel*, float value) {
        // Stored as it comes (no limit, no rectangle), but never a value
        // that is no number.
        if (std::isfinite(value))
            FCurrent = value;
    };
    // A run's first frame takes the angle the object has now.
    FAni->OnGetFirstFrame = [this](TAnimationModel*, float& value) { value = FCurrent; };
    // Every finish goes to TurbulenceStep, which plans and starts the next random run.
    FAni->OnFinish = [this](TAnimationModel*) { TurbulenceStep(); };
}

const TVXPropertyTable& TVXObjSkew::PropertyTable() const
{
    using K = TVXObjSkew;
    using M = TAnimationModel;
    // Built once and shared by every skew object, on top of the base table. Center and Duration
    // are also read through their setters, so their limits and side effects apply when a scene
    // loads.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
        Prop<&K::FReturn>(pcReturn, u"Return"),
        // "Orient" comes before "Center", which reads by the orientation.
        Prop<&K::FOrient>(pcOrientation, u"Orient"),
        Prop<&K::FCenter>(pcCenterPos, u"Center").Set<&K::SetSkewCenter>().ReadBy<&K::SetSkewCenter>(),
        Prop<&K::FDuration>(pcDuration, u"Duration").Set<&K::SetDuration>().OnRead<ReadDuration>(),
        ModelProp<K, &M::AutoReverse, &M::SetAutoReverse>(pcAutoReverse, u"AutoReverse"),
        ModelProp<K, &M::AnimationTypeIndex, &M::SetAnimationTypeIndex>(pcAnimationType, u"AniType"),
        ModelProp<K, &M::InterpolationIndex, &M::SetInterpolationIndex>(pcInterpolation, u"Interpolation"),
        Prop<&K::FMin>(pcMin, u"Min").Set<&K::SetMinSkew>(),
        Prop<&K::FMax>(pcMax, u"Max").Set<&K::SetMaxSkew>(),
        Prop<&K::FCurrent>(pcSkew, u"Current").Set<&K::SetCurrentSkew>(),
        Prop<&K::FTurbulence>(pcTurbulence, u"Turbulent"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY).Set<&K::SetCenterY>(),
    }, {
        pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcFlip, pcReturn,
        pcLineIncreasement, pcMax, pcMin, pcCenterPos, pcTurbulence, pcAngle,
    });
    return table;
}

void TVXObjSkew::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Skew;
    // A fresh tween bound to this object replaces whatever the base copy left. It then takes the
    // source's tween settings when the source is a skew too. An active copy starts swinging at
    // once, as far as StartSwing allows.
    MakeTween();
    if (const auto* skew = dynamic_cast<const TVXObjSkew*>(&source))
        FAni->Assign(skew->FAni.get());
    if (FActive)
        StartSwing();
}

// ---- Setters ----

void TVXObjSkew::SetCurrentSkew(float value)
{
    // The value is limited before the comparison, so a value that limits to the present angle
    // costs no rectangle update.
    value = LimitShear(value);
    if (value == FCurrent)
        return;
    FCurrent = value;
    UpdateLocalRect();
}

void TVXObjSkew::SetMaxSkew(float value)
{
    // Current follows down into the range, e.g. Current 20 and SetMaxSkew(15) give Current 15.
    // FMin is not compared with the new FMax.
    FMax = LimitShear(value);
    if (FCurrent > FMax)
        SetCurrentSkew(FMax);
}

void TVXObjSkew::SetMinSkew(float value)
{
    FMin = LimitShear(value);
    if (FCurrent < FMin)
        SetCurrentSkew(FMin);
}

void TVXObjSkew::SetSkewCenter(float value)
{
    value = std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f);
    if (value == FCenter)
        return;
    FCenter = value;
    // On a horizontal skew the value is the centre's Y with X at 0.5; on a vertical skew it is X
    // with Y at 0.5. E.g. 0.25 on a horizontal object gives (0.5, 0.25).
    FCenterPos = Vertical() ? TPointF {value, 0.5f} : TPointF {0.5f, value};
    UpdateLocalRect();
}

void TVXObjSkew::SetCenterX(float value)
{
    FCenterPos.X = std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f);
    // Only orientation 1 lets X move and sets FCenter from it. Any other orientation puts X back
    // to 0.5. The rectangle is updated in either case.
    if (FOrient == 1)
        FCenter = FCenterPos.X;
    else
        FCenterPos.X = 0.5f;
    UpdateLocalRect();
}

void TVXObjSkew::SetCenterY(float value)
{
    FCenterPos.Y = std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f);
    // Any non-zero orientation pins Y to 0.5; only orientation 0 takes Y as FCenter.
    if (FOrient != 0)
        FCenterPos.Y = 0.5f;
    else
        FCenter = FCenterPos.Y;
    UpdateLocalRect();
}

void TVXObjSkew::SetDuration(int32_t value)
{
    FDuration = std::max(value, 0);
    // The value is stored in any case. The tween is left alone without a scene, or while the scene
    // is being designed.
    if (!FParent || FParent->Designing)
        return;
    if (FDuration == 0)
        FAni->StopAtCurrent();
    else if (!FAni->Running() && FEnabled && FActive)
        StartSwing();
}

// ---- Swing ----

void TVXObjSkew::StartSwing()
{
    if (FDuration == 0 || !FParent || !FParent->Playing())
        return;
    // Each start reloads the tween from the current Duration, Min and Max, so changes made since
    // the last run apply.
    FAni->SetDuration(FDuration);
    FAni->SetStartValue(FMin);
    FAni->SetStopValue(FMax);
    // With Turbulence a run plays once without reversal, and OnFinish chains the next run.
    FAni->SetLoop(!FTurbulence);
    if (FTurbulence)
        FAni->SetAutoReverse(false);
    FAni->Start();
}

void TVXObjSkew::TurbulenceStep()
{
    if (FDuration == 0)
        return;
    platform::TRandom& random = platform::GlobalRandom();
    FAni->SetStartValue(FCurrent);
    // The next run starts from wherever the angle is and goes to a random angle in Min..Max. It
    // reverses unless the draw is a multiple of 7.
    FAni->SetStopValue(float(FMin + (FMax - FMin) * random.RandomFloat()));
    FAni->SetAutoReverse(random.Random(100) % 7 != 0);
    // The random length is drawn around the duration and capped at FDuration. E.g. Duration 30
    // draws about 15..45 frames, and the cap keeps the run within 30.
    const int32_t duration = Round(FDuration / 2.0 + random.RandomFloat() * FDuration);
    FAni->SetDuration(std::min(duration, FDuration));
    // A scene that stopped playing (or the object being freed) ends the chain.
    if (FParent && FParent->Playing() && FActive)
        FAni->Start();
}

void TVXObjSkew::SetActive(bool value)
{
    // Replaces the base's setter.
    SetTweenActive(*this, value, [this] { StartSwing(); });
}

void TVXObjSkew::BeforePlay()
{
    TVXObjBase::BeforePlay();
    if (FActive)
        StartSwing();
}

void TVXObjSkew::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // Unless locked, the drift region shifts with the object, so the bounds stay where they were
    // relative to it.
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

// ---- Geometry ----

void TVXObjSkew::UpdateLocalRect()
{
    // The bounds come from the object's frame, the orientation, the current angle and the centre
    // point, the same inputs that AbsolutePoint and Draw use.
    FLocalRect = RotateSkewBounds(TransformFrameOf(*this), 0, true, Vertical(), FCurrent, FCenterPos);
}

TPointF TVXObjSkew::AbsolutePoint(float x, float y) const
{
    return UnrotateSkewPoint(x, y, TTransformFrame::Make(Fx, Fy, float(FWidth), float(FHeight)), 0, true, Vertical(),
                             FCurrent, FCenterPos);
}

bool TVXObjSkew::PtInObject(float x, float y)
{
    if (!FDib)
        return false;
    TPoint pixel;
    // A point hits only where it maps into the unsheared picture's size onto a pixel with non-zero
    // alpha.
    return LocalPixel(AbsolutePoint(x, y), FWidth, FHeight, pixel) && FDib->AlphaAt(pixel.X, pixel.Y) != 0;
}

// Takes a point relative to the object and turns it into a scene point by adding the position.
bool TVXObjSkew::IsSolidAt(float x, float y) { return PtInObject(x + Fx, y + Fy); }

// ---- Frames ----

void TVXObjSkew::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    // A missing picture is fetched again from the scene by FID, even while inactive, so it is
    // ready when the object is turned on.
    if (!FDib && FParent && FID >= 0)
        FDib = FParent->Reload(FID);
    if (!FActive)
        return;
    if (!FDib) {
        FParentSetPos = false;
        return;
    }
    const float oldX = Fx;
    const float oldY = Fy;
    if (FPathMoving) {
        PathStep();
    } else {
        const float nx = float(Fx + FDx);
        const float ny = float(Fy + FDy);
        // A step that would give a non-finite coordinate leaves that coordinate where it was.
        if (std::isfinite(nx))
            Fx = nx;
        if (std::isfinite(ny))
            Fy = ny;
        // Leaving the span either reverses FDx (Return) or puts x back at the left edge. Reversing
        // does not pull x back inside: with Left 0, Right 100, x 98 and Dx 5, x becomes 103 with
        // Dx -5, and it is 98 again on the next frame.
        if (Fx < FRegion.Left || Fx > FRegion.Right) {
            if (FReturn)
                FDx = -FDx;
            else
                Fx = FRegion.Left;
        }
        if (Fy < FRegion.Top || Fy > FRegion.Bottom) {
            if (FReturn)
                FDy = -FDy;
            else
                Fy = FRegion.Top;
        }
    }
    // The tween's handlers may free the object. The weak reference shows when that happened, and
    // no member may be touched after it.
    const TVXObjRef self(this);
    // One tick per call: the tween counts in frames.
    if (FAni->Running())
        FAni->ProcessTick(FAni->CurrentTime(), 1);
    if (self.IsEmpty())
        return;
    UpdateLocalRect();
    Moved(oldX, oldY, Fx, Fy);
    // Checked again because Moved can free the object as well.
    if (!self.IsEmpty())
        FParentSetPos = false;
}

void TVXObjSkew::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FDib)
        return;
    // FTrans is held to 0..100 before it is narrowed to the opacity.
    const uint16_t opacity = uint16_t(std::clamp<int32_t>(FTrans, 0, 100));
    // A horizontal skew shears along x about the line at FCenterPos.Y of the height; a vertical
    // skew shears along y about FCenterPos.X of the width.
    if (!Vertical())
        context.DrawSkew(FDib, {Fx, Fy}, {0, FCenterPos.Y * float(FHeight)}, {FCurrent, 0}, opacity);
    else
        context.DrawSkew(FDib, {Fx, Fy}, {FCenterPos.X * float(FWidth), 0}, {0, FCurrent}, opacity);
}

TVXKindInfo TVXObjSkew::KindInfo()
{
    return VXKinds::KindOf<TVXObjSkew>(kind::Skew, QStringLiteral("TVXObjSkew"),
                                       {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
