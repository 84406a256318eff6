#include "engine/vx_animation.h"

#include <algorithm>
#include <cmath>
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

double Power(double t, int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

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
        return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case TInterpolationType::Back:
        return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
    case TInterpolationType::Bounce:
        return 1 - BounceOut(1 - t);
    case TInterpolationType::Exponential:
    case TInterpolationType::Elastic:
        break; // written out in full below
    }
    return t;
}

double ExponentialCurve(TAnimationType type, double t, double b, double c, double d)
{
    switch (type) {
    case TAnimationType::In:
        return t == 0 ? b : c * std::pow(2.0, 10 * (t / d - 1)) + b;
    case TAnimationType::Out:
        return t == d ? b + c : c * (-std::pow(2.0, -10 * t / d) + 1) + b;
    case TAnimationType::InOut:
        if (t == 0)
            return b;
        if (t == d)
            return b + c;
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
    FDuration = uint32_t(std::clamp<int64_t>(value, kMinDuration, kMaxDuration));
}

void TAnimationModel::SetAnimationTypeIndex(int32_t value)
{
    if (value >= 0 && value <= int32_t(TAnimationType::InOut))
        FAnimationType = TAnimationType(value);
}

void TAnimationModel::SetInterpolationIndex(int32_t value)
{
    if (value >= 0 && value <= int32_t(TInterpolationType::Bounce))
        FInterpolation = TInterpolationType(value);
}

float TAnimationModel::NormalizedTime() const
{
    if (FDuration == 0)
        return 0;
    const double d = double(FDuration);
    // A time written from outside may lie beyond the ends (or be no number).
    const double t = std::isnan(FTime) ? 0.0 : std::clamp(double(FTime), 0.0, d);
    return float(InterpolateValue(FInterpolation, FAnimationType, t, 0, 1, d));
}

void TAnimationModel::Start()
{
    if (FDuration < 2)
        return;
    if (!FLoop)
        FTickCount = 0;
    if (FAutoReverse) {
        if (FRunning)
            FInverse = FSavedInverse;
        else
            FSavedInverse = FInverse;
    }
    FRunning = true;
    FTime = FInverse ? float(FDuration) : 0.0f;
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
    if (!FRunning)
        return;
    if (FAutoReverse)
        FInverse = FSavedInverse;
    FTime = FInverse ? 0.0f : float(FDuration);
    ProcessValue();
    FRunning = false;
    Finish();
}

void TAnimationModel::StopAtCurrent()
{
    if (!FRunning)
        return;
    if (FAutoReverse)
        FInverse = FSavedInverse;
    FTime = FInverse ? 0.0f : float(FDuration);
    FRunning = false;
    Finish();
}

void TAnimationModel::ProcessTick(float time, float delta)
{
    if (!FRunning || FPause)
        return;
    FTime = FInverse ? time - delta : time + delta;
    const float duration = float(FDuration);
    if (FTime >= duration) {
        FTime = duration;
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
    ProcessValue();
    if (!FRunning) {
        if (FAutoReverse)
            FInverse = FSavedInverse;
        Finish();
    }
}

void TAnimationModel::GetFirstFrame()
{
    if (FStartFromCurrent && OnGetFirstFrame) {
        const TGetFirstFrameEvent handler = OnGetFirstFrame;
        handler(this, FStartFloat);
    }
}

void TAnimationModel::ProcessValue()
{
    if (OnProcess) {
        const TProcessEvent handler = OnProcess;
        handler(this, FStartFloat + (FStopFloat - FStartFloat) * NormalizedTime());
    }
}

} // namespace mirelo
