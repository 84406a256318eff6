#pragma once

// Frame-timed tweens of scene objects.
//
// TAnimationModel runs a time from 0 to its duration in frames (or back),
// maps it through one of eleven easing curves and reports a value between a
// start and a stop value; it can loop and reverse automatically. TVXAnimator
// ties one model to one numeric property of one scene object and writes the
// value into it every frame through the engine-wide property codes.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TVXObjBase;

enum class TInterpolationType : uint8_t {
    Linear,
    Quadratic,
    Cubic,
    Quartic,
    Quintic,
    Sinusoidal,
    Exponential,
    Circular,
    Elastic,
    Back,
    Bounce,
};

enum class TAnimationType : uint8_t { In, Out, InOut };

// The easing equation of one curve: value at time t of a change c from b over
// a length d (t in 0 … d). Elastic uses amplitude c and period 0.3 × d, Back
// the overshoot 1.70158. Linear ignores the animation type. d must not be 0.
double InterpolateValue(
    TInterpolationType interpolation, TAnimationType type, double t, double b, double c, double d);

class TAnimationModel {
public:
    using TGetFirstFrameEvent = std::function<void(TAnimationModel* Sender, float& Value)>;
    using TProcessEvent = std::function<void(TAnimationModel* Sender, float Value)>;
    using TNotifyEvent = std::function<void(TAnimationModel* Sender)>;

    // The duration writer raises every value below this (in frames).
    static constexpr uint32_t kMinDuration = 5;
    // ... and lowers every value above this: the single-precision time still
    // counts whole frames up to it (over 150 hours at 30 frames a second).
    static constexpr uint32_t kMaxDuration = uint32_t(1) << 24;

    virtual ~TAnimationModel() = default;

    // Copies duration, inverse, auto-reverse, loop, type, interpolation,
    // start and stop values and start-from-current (not the events, not the
    // running state). Nothing for no other model.
    void Assign(const TAnimationModel* other);

    uint32_t Duration() const { return FDuration; }
    // A value equal to the current one changes nothing; any other is stored
    // and kept within kMinDuration … kMaxDuration (negative values count as
    // below the minimum).
    void SetDuration(int64_t value);

    float CurrentTime() const { return FTime; }
    void SetCurrentTime(float value) { FTime = value; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool value) { FInverse = value; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    bool Pause() const { return FPause; }
    void SetPause(bool value) { FPause = value; }
    bool Running() const { return FRunning; }
    bool AutoReverse() const { return FAutoReverse; }
    void SetAutoReverse(bool value) { FAutoReverse = value; }
    float StartValue() const { return FStartFloat; }
    void SetStartValue(float value) { FStartFloat = value; }
    float StopValue() const { return FStopFloat; }
    void SetStopValue(float value) { FStopFloat = value; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool value) { FStartFromCurrent = value; }

    TInterpolationType Interpolation() const { return FInterpolation; }
    void SetInterpolation(TInterpolationType value) { FInterpolation = value; }
    TAnimationType AnimationType() const { return FAnimationType; }
    void SetAnimationType(TAnimationType value) { FAnimationType = value; }
    // 0 In, 1 Out, 2 InOut; writing an index outside 0 … 2 is ignored.
    int32_t AnimationTypeIndex() const { return int32_t(FAnimationType); }
    void SetAnimationTypeIndex(int32_t value);
    // 0 Linear … 10 Bounce; writing an index outside 0 … 10 is ignored.
    int32_t InterpolationIndex() const { return int32_t(FInterpolation); }
    void SetInterpolationIndex(int32_t value);

    // The eased time between 0 and 1 (0 for a duration of 0).
    float NormalizedTime() const;

    // Starts from the start (or, inverse, from the end) and reports the first
    // value at once; nothing for a duration below 2.
    void Start();
    // Jumps to the end value, then finishes.
    void Stop();
    // Finishes where it stands (no value reported).
    void StopAtCurrent();
    // One tick: the time moves by delta (in frames) from the given time.
    void ProcessTick(float time, float delta);

    TGetFirstFrameEvent OnGetFirstFrame;
    TProcessEvent OnProcess;
    TNotifyEvent OnFinish;

protected:
    // With StartFromCurrent, OnGetFirstFrame may replace the start value.
    virtual void GetFirstFrame();
    // Reports start + (stop − start) × NormalizedTime to OnProcess.
    virtual void ProcessValue();

private:
    void Finish();

    int32_t FTickCount = 0;
    uint32_t FDuration = 10;
    float FTime = 0;
    bool FInverse = false;
    bool FSavedInverse = false;
    bool FLoop = false;
    bool FPause = false;
    bool FRunning = false;
    TInterpolationType FInterpolation = TInterpolationType::Linear;
    TAnimationType FAnimationType = TAnimationType::In;
    bool FAutoReverse = false;
    float FStartFloat = 0;
    float FStopFloat = 0;
    bool FStartFromCurrent = false;
};

// One animation of a scene object: a model tied to one numeric property,
// written every frame through the object's SetValue. Positions (XPos, YPos)
// animate in unscrolled scene coordinates.
class TVXAnimator {
public:
    using TFinishEvent = std::function<void(TVXAnimator* Sender)>;

    // Name "Nonamed", inactive. The object (not owned) must outlive the
    // animator; none makes an animator that never starts.
    explicit TVXAnimator(TVXObjBase* obj);
    // An empty name, then the data text.
    static std::unique_ptr<TVXAnimator> CreateFromDataText(TVXObjBase* obj, const QString& text);
    TVXAnimator(const TVXAnimator&) = delete;
    TVXAnimator& operator=(const TVXAnimator&) = delete;

    const QString& AnimationName() const { return FAniName; }
    void SetAnimationName(const QString& value) { FAniName = value; }
    const QString& PropertyName() const { return FPropname; }
    void SetPropertyName(const QString& value) { FPropname = value; }
    bool Active() const { return FActive; }
    // On a change: on starts the model unless the object's scene is being
    // designed (an object without a scene counts as designing); every other
    // case stops the model where it stands, which finishes it.
    void SetActive(bool value);
    TAnimationModel& Model() { return *FModel; }
    const TAnimationModel& Model() const { return *FModel; }
    TVXObjBase* Object() const { return FObj; }
    // The property code the running animation writes: -1 for an empty name,
    // 0 for a name the table does not know (which sets nothing).
    int32_t PropertyCode() const { return FPropIdx; }

    // When active: resolves the code and starts the model (or becomes
    // inactive without an object or a code).
    void BeforePlay();
    // One frame of a running, active animation.
    void Action();

    // "name;property;active;start;stop;fromCurrent;duration;autoReverse;loop;
    // type;interpolation;" (every field ended by ";"). Reading takes fields by
    // position; missing trailing fields leave their settings unchanged.
    QString GetDataString() const;
    void SetDataString(const QString& text);
    // One setting by name, ignoring case: Start, Stop, StartFromCurrent,
    // Duration, AutoReverse, Loop, Type, Interpolation; false for another
    // name. A start or stop value that is no finite number is not stored.
    bool SetValueString(const QString& setting, float value);
    // The same names (truth values 1 or 0); -1 for another name.
    float GetValueString(const QString& setting) const;
    // Gives another animator this one's settings (not its name); its active
    // state through its SetActive.
    void CopyTo(TVXAnimator* other) const;

    // Runs when the model finishes, after the animator became inactive.
    TFinishEvent OnFinish;

private:
    void ResolvePropertyCode();
    bool SceneDesigning() const;
    void GetFirstFrameHandler(float& value);
    void ProcessHandler(float value);
    void FinishHandler();

    QString FAniName = QStringLiteral("Nonamed");
    bool FActive = false;
    TVXObjBase* FObj = nullptr;
    QString FPropname;
    int32_t FPropIdx = -1;
    std::unique_ptr<TAnimationModel> FModel;
};

// The animations of one object, in order, owned. An animator that is removed
// while one of the list's calls runs (an AnimationEnd script may remove or
// clear animations) is freed when the outermost call returns.
class TVXAnimationList {
public:
    explicit TVXAnimationList(TVXObjBase* owner)
        : FOwner(owner)
    {
    }
    TVXAnimationList(const TVXAnimationList&) = delete;
    TVXAnimationList& operator=(const TVXAnimationList&) = delete;
    ~TVXAnimationList();

    // A new animator of the owner (name "Nonamed") whose finish runs the
    // owner's AnimationFinished, appended.
    TVXAnimator* AddAnimation();
    // The same, made from a data text.
    bool AddAnimationFromText(const QString& text);
    // The first animator of that name, ignoring case; none.
    TVXAnimator* AnimationOfName(const QString& name) const;
    TVXAnimator* GetAnimations(int32_t i) const;
    int32_t AnimationsCount() const { return int32_t(FItems.size()); }
    void RemoveAnimation(int32_t i);
    void ClearAnimations();
    // SetDataString on the named animator; false when there is none.
    bool ResetAnimationFromText(const QString& name, const QString& text);
    // SetActive on the named animator, or on every one for an empty name.
    void TurnAnimation(const QString& name, bool on);
    // SetValueString on the named animator (false when not found), or on
    // every one for an empty name (the last one's result; false for none).
    bool SetAnimationValue(const QString& name, const QString& setting, float value);
    // -1 for an empty name or one not found.
    float GetAnimationValue(const QString& name, const QString& setting) const;
    // One frame of every animator, in order.
    void AutoAnimations();
    void BeforePlay();
    // One "Animation:" line (data text and a carriage return) per animator.
    QString AnimationsToText() const;
    // Replaces the animators by ones made from the source's data texts; they
    // start (BeforePlay) unless the owner's scene is being designed.
    void CopyAnimationsFrom(const TVXAnimationList& source);

private:
    class TBusy;
    std::unique_ptr<TVXAnimator> Make();
    void Retire(std::unique_ptr<TVXAnimator> animator);

    TVXObjBase* FOwner;
    std::vector<std::unique_ptr<TVXAnimator>> FItems;
    std::vector<std::unique_ptr<TVXAnimator>> FRetired;
    int32_t FBusy = 0;
};

} // namespace mirelo
