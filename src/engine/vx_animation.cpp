/*
 * Drives property animations on scene objects. The easing functions turn elapsed time into
 * progress between a start and a stop value. TAnimationModel keeps the time, direction, looping
 * and auto-reverse state and reports through its OnGetFirstFrame, OnProcess and OnFinish
 * callbacks. TVXAnimator ties one model to one property of an object by code and round-trips its
 * settings through a semicolon-separated text. TVXAnimationList owns an object's animators; its
 * ticks run AutoAnimations, then Action, ProcessTick, ProcessValue and finally SetValue on the
 * object. Callbacks may run scripts that change the list, so removed animators are kept alive
 * while a TBusy guard is active.
 */
#include "engine/vx_animation.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_path.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "platform/arith.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mirelo {

// ---- Easing curves ----------------------------------------------------------
//
// Each curve is written as its "in" form f(t) on t in 0 … 1 (f(0) = 0,
// f(1) = 1); "out" is 1 − f(1 − t) and "in-out" runs "in" at double speed
// over the first half and "out" over the second. The few curves whose classic
// equations are not exactly these mirror forms (Elastic with its shared
// period, Exponential's exact ends) are written out in full.

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;

// Repeated multiplication for small integer powers; n = 0 gives 1.
double Power(double t, int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

// Four parabolas, each joining the next. At t = 1 the last branch gives 7.5625 × (0.125 / 2.75)² +
// 0.984375 = 0.015625 + 0.984375 = 1.
double BounceOut(double t)
{
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

// The "in" form of the curves that have one; t in 0 … 1.
double EaseIn(TInterpolationType kind, double t)
{
    switch (kind) {
    case TInterpolationType::Linear:
        return t;
    case TInterpolationType::Quadratic:
        return Power(t, 2);
    case TInterpolationType::Cubic:
        return Power(t, 3);
    case TInterpolationType::Quartic:
        return Power(t, 4);
    case TInterpolationType::Quintic:
        return Power(t, 5);
    case TInterpolationType::Sinusoidal:
        return 1 - std::cos(t * kPi / 2);
    case TInterpolationType::Circular:
        // The max keeps the root's argument non-negative when rounding pushes t just past 1.
        return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case TInterpolationType::Back:
        return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
    case TInterpolationType::Bounce:
        // Bounce is defined by its "out" form, so its "in" form is the mirror of it.
        return 1 - BounceOut(1 - t);
    case TInterpolationType::Exponential:
    case TInterpolationType::Elastic:
        break; // written out in full below
    }
    // InterpolateValue sends Exponential and Elastic to their own functions first, so this
    // fallback is not reached from there.
    return t;
}

double ExponentialCurve(TAnimationType type, double t, double b, double c, double d)
{
    switch (type) {
    case TAnimationType::In:
        // The formula gives about 0.001 of c at t = 0, not 0, so that end is pinned exactly to b.
        return t == 0 ? b : c * std::pow(2.0, 10 * (t / d - 1)) + b;
    case TAnimationType::Out:
        // The formula reaches only 1 − 2⁻¹⁰ of c at t = d, so that end is pinned exactly to b + c.
        return t == d ? b + c : c * (-std::pow(2.0, -10 * t / d) + 1) + b;
    case TAnimationType::InOut:
        if (t == 0)
            return b;
        if (t == d)
            return b + c;
        // From here t counts half-durations: below 1 is the first half, 2 is the end.
        t /= d / 2;
        if (t < 1)
            return c / 2 * std::pow(2.0, 10 * (t - 1)) + b;
        return c / 2 * (-std::pow(2.0, -10 * (t - 1)) + 2) + b;
    }
    return b;
}

// Amplitude c (the change), period 0.3 × d.
double ElasticCurve(TAnimationType type, double t, double b, double c, double d)
{
    if (t == 0)
        return b;
    // p is the oscillation period and s is a quarter of it, which shifts the sine's phase.
    const double p = d * 0.3;
    const double a = c;
    const double s = p / 4;
    switch (type) {
    case TAnimationType::In: {
        t /= d;
        if (t == 1)
            return b + c;
        t -= 1;
        return -(a * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    }
    case TAnimationType::Out:
        t /= d;
        if (t == 1)
            return b + c;
        return a * std::pow(2.0, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
    case TAnimationType::InOut:
        // As with Exponential, t now counts half-durations, and t = 2 is pinned to the exact end.
        t /= d / 2;
        if (t == 2)
            return b + c;
        t -= 1;
        if (t < 0)
            return -0.5 * (a * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
        return a * std::pow(2.0, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
    }
    return b;
}

} // namespace

// Parameters: t is elapsed time, b the start, c the change and d the duration. The result is b at
// t = 0 and b + c at t = d. A zero d divides by zero here, so callers must guard it, as
// NormalizedTime does.
double InterpolateValue(TInterpolationType interpolation, TAnimationType type, double t, double b, double c, double d)
{
    if (interpolation == TInterpolationType::Exponential)
        return ExponentialCurve(type, t, b, c, d);
    if (interpolation == TInterpolationType::Elastic)
        return ElasticCurve(type, t, b, c, d);
    const double x = t / d;
    if (interpolation == TInterpolationType::Linear)
        return c * x + b;
    double f = 0;
    switch (type) {
    case TAnimationType::In:
        f = EaseIn(interpolation, x);
        break;
    case TAnimationType::Out:
        // Example: Quadratic at x = 0.25 gives 1 − 0.75² = 0.4375.
        f = 1 - EaseIn(interpolation, 1 - x);
        break;
    case TAnimationType::InOut:
        if (interpolation == TInterpolationType::Back) {
            // The classic in-out Back swings further: overshoot × 1.525.
            const double s = kBackOvershoot * 1.525;
            double u = x * 2;
            if (u < 1) {
                f = 0.5 * (u * u * ((s + 1) * u - s));
            } else {
                u -= 2;
                f = 0.5 * (u * u * ((s + 1) * u + s) + 2);
            }
        } else if (x < 0.5) {
            // Example: Quadratic at x = 0.25 gives EaseIn(0.5) / 2 = 0.125, and at x = 0.75 the
            // branch below gives 1 − 0.125 = 0.875.
            f = EaseIn(interpolation, x * 2) / 2;
        } else {
            f = 1 - EaseIn(interpolation, (1 - x) * 2) / 2;
        }
        break;
    }
    return c * f + b;
}

// ---- TAnimationModel --------------------------------------------------------

void TAnimationModel::Assign(const TAnimationModel* other)
{
    // Copying from null or from itself does nothing. Running state, time and callbacks are not
    // copied.
    if (!other || other == this)
        return;
    FDuration = other->FDuration;
    FInverse = other->FInverse;
    FAutoReverse = other->FAutoReverse;
    FLoop = other->FLoop;
    FAnimationType = other->FAnimationType;
    FInterpolation = other->FInterpolation;
    FStartFloat = other->FStartFloat;
    FStopFloat = other->FStopFloat;
    FStartFromCurrent = other->FStartFromCurrent;
}

void TAnimationModel::SetDuration(int64_t value)
{
    if (value == int64_t(FDuration))
        return;
    // The comparison happens before clamping, and stored values always lie within kMinDuration …
    // kMaxDuration.
    FDuration = uint32_t(std::clamp<int64_t>(value, kMinDuration, kMaxDuration));
}

void TAnimationModel::SetAnimationTypeIndex(int32_t value)
{
    // An out-of-range index is ignored and the current type kept.
    if (value >= 0 && value <= int32_t(TAnimationType::InOut))
        FAnimationType = TAnimationType(value);
}

void TAnimationModel::SetInterpolationIndex(int32_t value)
{
    // Only indices from 0 through the Bounce value are accepted; any other leaves the
    // interpolation unchanged.
    if (value >= 0 && value <= int32_t(TInterpolationType::Bounce))
        FInterpolation = TInterpolationType(value);
}

float TAnimationModel::NormalizedTime() const
{
    // A zero duration yields progress 0 and so avoids the division by d below.
    if (FDuration == 0)
        return 0;
    const double d = double(FDuration);
    // A time written from outside may lie beyond the ends (or be no number).
    const double t = std::isnan(FTime) ? 0.0 : std::clamp(double(FTime), 0.0, d);
    // With b = 0 and c = 1 the result is the progress itself; Back and Elastic can go below 0 or
    // above 1.
    return float(InterpolateValue(FInterpolation, FAnimationType, t, 0, 1, d));
}

void TAnimationModel::Start()
{
    // Durations below 2 never start, so no run, tick or finish happens.
    if (FDuration < 2)
        return;
    // A looping run keeps its tick count; a non-looping one resets it so it gets one reversal
    // again.
    if (!FLoop)
        FTickCount = 0;
    // The first start saves the chosen direction. A restart while running restores it, so an
    // auto-reversed run does not begin backwards.
    if (FAutoReverse) {
        if (FRunning)
            FInverse = FSavedInverse;
        else
            FSavedInverse = FInverse;
    }
    FRunning = true;
    // An inverse run starts at the end of the duration and counts down.
    FTime = FInverse ? float(FDuration) : 0.0f;
    // The first frame is fetched before the first value is written, so a start-from-current run
    // begins at the property's present value.
    GetFirstFrame();
    ProcessValue();
}

void TAnimationModel::Finish()
{
    // The handler may free this model: keep its own copy while it runs, and
    // touch nothing of this object afterwards.
    const TNotifyEvent handler = OnFinish;
    if (handler)
        handler(this);
}

void TAnimationModel::Stop()
{
    // Unlike StopAtCurrent, this writes the end value to the property before finishing.
    if (!FRunning)
        return;
    if (FAutoReverse)
        FInverse = FSavedInverse;
    // For an inverse run the end is time 0.
    FTime = FInverse ? 0.0f : float(FDuration);
    ProcessValue();
    FRunning = false;
    // Finish comes last because its handler may free the model.
    Finish();
}

void TAnimationModel::StopAtCurrent()
{
    if (!FRunning)
        return;
    if (FAutoReverse)
        FInverse = FSavedInverse;
    // The time moves to the end, but no value is written, so the property keeps its last value.
    FTime = FInverse ? 0.0f : float(FDuration);
    FRunning = false;
    Finish();
}

void TAnimationModel::ProcessTick(float time, float delta)
{
    if (!FRunning || FPause)
        return;
    // Action passes the current time and a delta of 1. Example: duration 10, no loop, no
    // auto-reverse: the tenth tick reaches 10, clears FRunning, writes progress 1 and finishes.
    FTime = FInverse ? time - delta : time + delta;
    const float duration = float(FDuration);
    if (FTime >= duration) {
        FTime = duration;
        // A loop with auto-reverse turns around at each end forever; a loop without it wraps back
        // to the other end.
        if (FLoop) {
            if (FAutoReverse)
                FInverse = true;
            else
                FTime = 0;
        } else if (FAutoReverse && FTickCount == 0) {
            FTickCount = 1;
            FInverse = true;
        } else {
            FRunning = false;
        }
    } else if (FTime <= 0) {
        FTime = 0;
        if (FLoop) {
            if (FAutoReverse)
                FInverse = false;
            else
                FTime = duration;
        } else if (FAutoReverse && FTickCount == 0) {
            FTickCount = 1;
            FInverse = false;
        } else {
            FRunning = false;
        }
    } else if (std::isnan(FTime)) {
        // A time that is no number never reaches an end: finish here.
        FTime = 0;
        FRunning = false;
    }
    // The value may run scripts that stop (and so finish) the model
    // themselves: only a run that this tick ended finishes here.
    const bool ended = !FRunning;
    ProcessValue();
    if (ended && !FRunning) {
        // The saved starting direction is restored so that a later Start runs the same way.
        if (FAutoReverse)
            FInverse = FSavedInverse;
        Finish();
    }
}

void TAnimationModel::GetFirstFrame()
{
    // The handler writes into FStartFloat, so the start value is replaced for this run and for
    // later ones.
    if (FStartFromCurrent && OnGetFirstFrame) {
        const TGetFirstFrameEvent handler = OnGetFirstFrame;
        handler(this, FStartFloat);
    }
}

void TAnimationModel::ProcessValue()
{
    if (OnProcess) {
        const TProcessEvent handler = OnProcess;
        // Example: start 10, stop 30, progress 0.25 gives 15.
        handler(this, FStartFloat + (FStopFloat - FStartFloat) * NormalizedTime());
    }
}

// ---- TVXAnimator -------------------------------------------------------------

TVXAnimator::TVXAnimator(TVXObjBase* obj)
    : FObj(obj)
    , FModel(std::make_unique<TAnimationModel>())
{
    // The model is owned through FModel, so these callbacks go away together with this animator.
    FModel->OnGetFirstFrame = [this](TAnimationModel*, float& value) { GetFirstFrameHandler(value); };
    FModel->OnProcess = [this](TAnimationModel*, float value) { ProcessHandler(value); };
    FModel->OnFinish = [this](TAnimationModel*) { FinishHandler(); };
}

std::unique_ptr<TVXAnimator> TVXAnimator::CreateFromDataText(TVXObjBase* obj, const QString& text)
{
    auto animator = std::make_unique<TVXAnimator>(obj);
    // The name is cleared first so that a text without a name field leaves it empty.
    animator->FAniName.clear();
    animator->SetDataString(text);
    return animator;
}

void TVXAnimator::ResolvePropertyCode()
{
    // An empty name gives -1, which BeforePlay and SetActive treat as no usable property.
    FPropIdx = FPropname.isEmpty() ? -1 : GetPropertyCode(FPropname);
}

bool TVXAnimator::SceneDesigning() const
{
    const TVXScene* scene = FObj ? FObj->Parent() : nullptr;
    // No object or no scene counts as designing, so SetActive only records the flag.
    return !scene || scene->Designing;
}

void TVXAnimator::BeforePlay()
{
    if (!FActive)
        return;
    ResolvePropertyCode();
    // A property that cannot be resolved switches the animator off instead of starting it.
    if (!FObj || FPropIdx < 0)
        FActive = false;
    else
        FModel->Start();
}

void TVXAnimator::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    // Activation while designing only sets the flag, and BeforePlay starts it later. Deactivation
    // stops without writing the end value.
    if (value && !SceneDesigning()) {
        ResolvePropertyCode();
        if (!FObj || FPropIdx < 0)
            FActive = false;
        else
            FModel->Start();
    } else {
        FModel->StopAtCurrent();
    }
}

void TVXAnimator::Action()
{
    // Advances by 1 from the model's current time.
    if (FActive && FModel->Running())
        FModel->ProcessTick(FModel->CurrentTime(), 1);
}

void TVXAnimator::GetFirstFrameHandler(float& value)
{
    if (!FObj || FPropIdx < 0)
        return;
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    const TValueKind kind = FObj->GetValue(uint16_t(FPropIdx), number, text, object);
    // A property that is not a finite number starts the animation at 0.
    if (kind != TValueKind::Number || !std::isfinite(number)) {
        value = 0;
        return;
    }
    // X and Y positions are animated without the scroll offset; ProcessHandler adds the same
    // offset back, so the two must stay matched.
    const TPointF s = TVXPathObject::ScrollOffset(*FObj);
    if (FPropIdx == pcXPos)
        number -= s.X;
    else if (FPropIdx == pcYPos)
        number -= s.Y;
    value = ClampToSingle(number);
}

void TVXAnimator::ProcessHandler(float value)
{
    if (!FObj || FPropIdx < 0)
        return;
    double number = value;
    const TPointF s = TVXPathObject::ScrollOffset(*FObj);
    if (FPropIdx == pcXPos)
        number += s.X;
    else if (FPropIdx == pcYPos)
        number += s.Y;
    // Start and stop values far apart overflow single precision: such a
    // value is not written.
    if (std::isfinite(number))
        FObj->SetValue(uint16_t(FPropIdx), number, QString(), nullptr);
}

void TVXAnimator::FinishHandler()
{
    // FActive is cleared before the outside handler runs, so the handler sees an inactive
    // animator.
    FActive = false;
    const TFinishEvent handler = OnFinish;
    if (handler)
        handler(this);
}

QString TVXAnimator::GetDataString() const
{
    const TAnimationModel& m = *FModel;
    QString text;
    // Eleven fields in a fixed order, each ending in ';'. SetDataString reads them back by the
    // same positions 0 to 10.
    text += FAniName + u';';
    text += FPropname + u';';
    text += BoolToPropStr(FActive) + u';';
    text += FloatToPropStr(m.StartValue()) + u';';
    text += FloatToPropStr(m.StopValue()) + u';';
    text += BoolToPropStr(m.StartFromCurrent()) + u';';
    text += QString::number(m.Duration()) + u';';
    text += BoolToPropStr(m.AutoReverse()) + u';';
    text += BoolToPropStr(m.Loop()) + u';';
    text += QString::number(m.AnimationTypeIndex()) + u';';
    text += QString::number(m.InterpolationIndex()) + u';';
    return text;
}

void TVXAnimator::SetDataString(const QString& text)
{
    QString lines = text;
    lines.replace(u';', u'\n');
    TDataStringList fields;
    fields.SetText(lines);
    TAnimationModel& m = *FModel;
    const int32_t count = fields.Count();
    // Fields beyond the eleventh are ignored, and missing ones leave the current settings.
    for (int32_t i = 0; i < count && i < 11; ++i) {
        const QString field = fields.GetItems(i);
        switch (i) {
        case 0:
            FAniName = field;
            break;
        case 1:
            FPropname = field;
            break;
        case 2:
            FActive = PropStrToBool(field);
            break;
        case 3:
            m.SetStartValue(ClampToSingle(PropStrToFloatDef(field, 0)));
            break;
        case 4:
            m.SetStopValue(ClampToSingle(PropStrToFloatDef(field, 0)));
            break;
        case 5:
            m.SetStartFromCurrent(PropStrToBool(field));
            break;
        case 6:
            m.SetDuration(PropStrToInt(field, 10));
            break;
        case 7:
            m.SetAutoReverse(PropStrToBool(field));
            break;
        case 8:
            m.SetLoop(PropStrToBool(field));
            break;
        case 9:
            m.SetAnimationTypeIndex(PropStrToInt(field, 0));
            break;
        case 10:
            m.SetInterpolationIndex(PropStrToInt(field, 0));
            break;
        }
    }
}

namespace {

bool SameSetting(const QString& setting, const char16_t* name)
{
    return setting.compare(QStringView(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TVXAnimator::SetValueString(const QString& setting, float value)
{
    TAnimationModel& m = *FModel;
    // Names are matched case-insensitively. A non-finite start or stop value is dropped, but the
    // setting still counts as handled and returns true.
    if (SameSetting(setting, u"Start")) {
        if (std::isfinite(value))
            m.SetStartValue(value);
    } else if (SameSetting(setting, u"Stop")) {
        if (std::isfinite(value))
            m.SetStopValue(value);
    } else if (SameSetting(setting, u"StartFromCurrent")) {
        m.SetStartFromCurrent(value != 0);
    } else if (SameSetting(setting, u"Duration")) {
        m.SetDuration(Round64(value));
    } else if (SameSetting(setting, u"AutoReverse")) {
        m.SetAutoReverse(value != 0);
    } else if (SameSetting(setting, u"Loop")) {
        m.SetLoop(value != 0);
    } else if (SameSetting(setting, u"Type")) {
        m.SetAnimationTypeIndex(Round(value));
    } else if (SameSetting(setting, u"Interpolation")) {
        m.SetInterpolationIndex(Round(value));
    } else {
        return false;
    }
    return true;
}

float TVXAnimator::GetValueString(const QString& setting) const
{
    const TAnimationModel& m = *FModel;
    if (SameSetting(setting, u"Start"))
        return m.StartValue();
    if (SameSetting(setting, u"Stop"))
        return m.StopValue();
    if (SameSetting(setting, u"StartFromCurrent"))
        return m.StartFromCurrent() ? 1 : 0;
    if (SameSetting(setting, u"Duration"))
        return float(m.Duration());
    if (SameSetting(setting, u"AutoReverse"))
        return m.AutoReverse() ? 1 : 0;
    if (SameSetting(setting, u"Loop"))
        return m.Loop() ? 1 : 0;
    if (SameSetting(setting, u"Type"))
        return float(m.AnimationTypeIndex());
    if (SameSetting(setting, u"Interpolation"))
        return float(m.InterpolationIndex());
    // An unknown setting gives -1, which a caller cannot tell apart from a stored value of -1.
    return -1;
}

void TVXAnimator::CopyTo(TVXAnimator* other) const
{
    if (!other || other == this)
        return;
    other->FPropname = FPropname;
    // The animation name is not copied. SetActive may start or stop the target with its old
    // settings, before the rest are copied below.
    other->SetActive(FActive);
    TAnimationModel& m = *other->FModel;
    m.SetStartValue(FModel->StartValue());
    m.SetStopValue(FModel->StopValue());
    m.SetDuration(FModel->Duration());
    m.SetStartFromCurrent(FModel->StartFromCurrent());
    m.SetAutoReverse(FModel->AutoReverse());
    m.SetLoop(FModel->Loop());
    m.SetAnimationTypeIndex(FModel->AnimationTypeIndex());
    m.SetInterpolationIndex(FModel->InterpolationIndex());
}

// ---- TVXAnimationList ---------------------------------------------------------

// Marks a call in progress; the outermost one frees what was removed meanwhile.
class TVXAnimationList::TBusy {
public:
    explicit TBusy(TVXAnimationList& list)
        : FList(list)
    {
        // Calls nest, and only the outermost exit, when the count returns to 0, frees the retired
        // animators.
        ++FList.FBusy;
    }
    ~TBusy()
    {
        if (--FList.FBusy == 0)
            FList.FRetired.clear();
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    TVXAnimationList& FList;
};

TVXAnimationList::~TVXAnimationList() = default;

std::unique_ptr<TVXAnimator> TVXAnimationList::Make()
{
    auto animator = std::make_unique<TVXAnimator>(FOwner);
    if (TVXObjBase* owner = FOwner)
        animator->OnFinish = [owner](TVXAnimator* sender) { owner->AnimationFinished(sender->AnimationName()); };
    return animator;
}

void TVXAnimationList::Retire(std::unique_ptr<TVXAnimator> animator)
{
    // When not busy, the argument's unique_ptr destroys the animator on return. While busy it is
    // parked, so an animator whose callback is still on the stack stays alive.
    if (FBusy > 0)
        FRetired.push_back(std::move(animator));
}

TVXAnimator* TVXAnimationList::AddAnimation()
{
    FItems.push_back(Make());
    return FItems.back().get();
}

bool TVXAnimationList::AddAnimationFromText(const QString& text)
{
    auto animator = Make();
    animator->SetAnimationName(QString());
    animator->SetDataString(text);
    FItems.push_back(std::move(animator));
    return true;
}

TVXAnimator* TVXAnimationList::AnimationOfName(const QString& name) const
{
    for (const auto& animator : FItems) {
        // Matching is case-insensitive, and with duplicate names the first one wins.
        if (animator->AnimationName().compare(name, Qt::CaseInsensitive) == 0)
            return animator.get();
    }
    return nullptr;
}

TVXAnimator* TVXAnimationList::GetAnimations(int32_t i) const
{
    return i >= 0 && i < AnimationsCount() ? FItems[size_t(i)].get() : nullptr;
}

void TVXAnimationList::RemoveAnimation(int32_t i)
{
    if (i < 0 || i >= AnimationsCount())
        return;
    std::unique_ptr<TVXAnimator> removed = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    Retire(std::move(removed));
}

void TVXAnimationList::ClearAnimations()
{
    std::vector<std::unique_ptr<TVXAnimator>> removed;
    // The swap empties the list before any animator is retired, so callbacks never see
    // half-removed entries.
    removed.swap(FItems);
    for (auto& animator : removed)
        Retire(std::move(animator));
}

bool TVXAnimationList::ResetAnimationFromText(const QString& name, const QString& text)
{
    TVXAnimator* animator = AnimationOfName(name);
    if (!animator)
        return false;
    animator->SetDataString(text);
    return true;
}

void TVXAnimationList::TurnAnimation(const QString& name, bool on)
{
    TBusy busy(*this);
    // With a name, only the first animator that matches is switched; an empty name switches all of
    // them.
    if (!name.isEmpty()) {
        if (TVXAnimator* animator = AnimationOfName(name))
            animator->SetActive(on);
        return;
    }
    // Turning one off may run a script that changes the list: positions are
    // checked against the list as it is now.
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->SetActive(on);
}

bool TVXAnimationList::SetAnimationValue(const QString& name, const QString& setting, float value)
{
    if (!name.isEmpty()) {
        TVXAnimator* animator = AnimationOfName(name);
        return animator && animator->SetValueString(setting, value);
    }
    bool result = false;
    // Only the last animator's answer counts. Example: with three animators where the last rejects
    // the setting, the result is false.
    for (const auto& animator : FItems)
        result = animator->SetValueString(setting, value);
    return result;
}

float TVXAnimationList::GetAnimationValue(const QString& name, const QString& setting) const
{
    // Unlike SetAnimationValue, an empty name does not address all animators; it returns -1.
    if (name.isEmpty())
        return -1;
    const TVXAnimator* animator = AnimationOfName(name);
    return animator ? animator->GetValueString(setting) : -1;
}

void TVXAnimationList::AutoAnimations()
{
    TBusy busy(*this);
    // The size is re-read on each pass, so a script that shortens the list during Action cannot
    // push the index past the end.
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->Action();
}

void TVXAnimationList::BeforePlay()
{
    TBusy busy(*this);
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->BeforePlay();
}

QString TVXAnimationList::AnimationsToText() const
{
    QString text;
    for (const auto& animator : FItems)
        text += QStringLiteral("Animation:") + animator->GetDataString() + u'\r';
    return text;
}

void TVXAnimationList::CopyAnimationsFrom(const TVXAnimationList& source)
{
    // An empty source leaves this list as it is rather than clearing it.
    if (&source == this || source.FItems.empty())
        return;
    // The guard spans the clear, so the removed animators are freed only when the copy is done.
    TBusy busy(*this);
    ClearAnimations();
    // Copying goes through the text form, so each copy is a new animator with its own model.
    for (const auto& animator : source.FItems)
        AddAnimationFromText(animator->GetDataString());
    const TVXScene* scene = FOwner ? FOwner->Parent() : nullptr;
    // Outside design mode the copies start at once, as BeforePlay would start them.
    if (scene && !scene->Designing) {
        for (size_t i = 0; i < FItems.size(); ++i)
            FItems[i]->BeforePlay();
    }
}

} // namespace mirelo
