/*
 * Runs a property tween. The object holds an animation model whose callbacks read the target's
 * current value, write each tweened value into the target and end the tween. StartTween looks up
 * the target and the property code by name on each start; SetActive and BeforePlay call it. Action
 * advances the model once per frame while it is active and enabled. Every value is then passed to
 * the OnProcess custom script together with the percent of Duration elapsed. Positions are shifted
 * by the target's scroll offset both on reading and on writing.
 */
#include "objects/vx_animation.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_path.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/custom_script.h"
#include "objects/tween_settings.h"
#include "platform/arith.h"

#include <cmath>

namespace mirelo {

namespace {

// The name under which custom script index 1 is listed.
const QString OnProcessName = QStringLiteral("OnProcess");

} // namespace

TVXObjAnimation::TVXObjAnimation()
{
    FStyle = kind::Animation;
    FID = -1;
    FActive = false;
    CreateModel();
}

TVXObjAnimation::~TVXObjAnimation()
{
    // The model's finish must not reach a half-destroyed object.
    FModel->OnFinish = nullptr;
    FModel->OnProcess = nullptr;
    FModel->OnGetFirstFrame = nullptr;
}

void TVXObjAnimation::CreateModel()
{
    FModel = std::make_unique<TAnimationModel>();
    // The model asks for a first frame through this callback, and it answers with the target's
    // present value.
    FModel->OnGetFirstFrame = [this](TAnimationModel*, float& value) { value = CurrentTargetValue(); };
    FModel->OnProcess = [this](TAnimationModel*, float value) { ModelProcess(value); };
    FModel->OnFinish = [this](TAnimationModel*) { ModelFinish(); };
}

const TVXPropertyTable& TVXObjAnimation::PropertyTable() const
{
    using K = TVXObjAnimation;
    using M = TAnimationModel;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAffectObjName>(pcAffectObject, u"ObjName"),
        Prop<&K::FPropname>(pcProperty, u"Property"),
        ModelProp<K, &M::Duration, &M::SetDuration>(pcDuration, u"Duration", 10),
        ModelProp<K, &M::AutoReverse, &M::SetAutoReverse>(pcAutoReverse, u"AutoReverse"),
        ModelProp<K, &M::Inverse, &M::SetInverse>(pcInverse, u"Inverse"),
        ModelProp<K, &M::Loop, &M::SetLoop>(pcLoop, u"Loop"),
        ModelProp<K, &M::AnimationTypeIndex, &M::SetAnimationTypeIndex>(pcAnimationType, u"AniType"),
        ModelProp<K, &M::InterpolationIndex, &M::SetInterpolationIndex>(pcInterpolation, u"Interpolation"),
        ModelProp<K, &M::StartValue, &M::SetStartValue>(pcStartValue, u"Start"),
        ModelProp<K, &M::StopValue, &M::SetStopValue>(pcStopValue, u"Stop"),
        ModelProp<K, &M::StartFromCurrent, &M::SetStartFromCurrent>(pcStartFromCurrent, u"StartCurrent"),
        ModelProp<K, &M::Pause, &M::SetPause>(pcPausing),
    }, {
        pcAffectObject, pcProperty, pcDuration, pcAutoReverse, pcInverse, pcLoop, pcStartValue, pcStopValue,
        pcStartFromCurrent, pcAnimationType, pcInterpolation, pcPausing,
    });
    return table;
}

void TVXObjAnimation::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // The base read may set style and id from the record; this kind always keeps kind::Animation
    // and -1.
    FStyle = kind::Animation;
    FID = -1;
}

void TVXObjAnimation::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FID = -1;
    FStyle = kind::Animation;
    // A fresh model binds its callbacks to this object before the source model's settings are
    // assigned into it.
    CreateModel();
    if (const auto* other = dynamic_cast<const TVXObjAnimation*>(&source))
        FModel->Assign(other->FModel.get());
    // The copy starts inactive with no target and no code; both are looked up again when it
    // starts.
    FActive = false;
    FObj.Reset();
    FPropIdx = -1;
}

// ---- Custom script ----

TMacroList* TVXObjAnimation::GetCustomMacroIndex(int32_t index) const
{
    // Only index 1 exists; any other index has no script.
    return index == 1 ? macroOnProcess.get() : nullptr;
}

QString TVXObjAnimation::GetCustomMacroName(int32_t index) const { return index == 1 ? OnProcessName : QString(); }

QString TVXObjAnimation::GetCustomMacroPrototype(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnProcess($Value, $Percent)") : QString();
}

bool TVXObjAnimation::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    if (index != 1)
        return false;
    macroOnProcess = std::move(list);
    // Analysis needs a scene with a runner; without one the list is stored unanalysed.
    if (macroOnProcess && FParent && FParent->ScriptRunner())
        FParent->ScriptRunner()->AnalyzeMacroList(FParent, this, *macroOnProcess);
    return true;
}

void TVXObjAnimation::ClearMacros()
{
    TVXObjBase::ClearMacros();
    macroOnProcess.reset();
}

// ---- The tween ----

void TVXObjAnimation::StartTween()
{
    // Target and code are looked up again on every start. If either is missing, the object
    // switches off without starting and OnEnd does not run.
    FObj = FParent && !FAffectObjName.isEmpty() ? FParent->GetObjectName(FAffectObjName) : nullptr;
    FPropIdx = FPropname.isEmpty() ? -1 : GetPropertyCode(FPropname);
    if (FObj.IsEmpty() || FPropIdx < 0) {
        FActive = false;
        return;
    }
    FModel->Start();
}

float TVXObjAnimation::CurrentTargetValue()
{
    TVXObjBase* target = FObj.Get();
    if (!target || FPropIdx < 0)
        return 0;
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    // Anything other than a finite number reads as 0, so the tween then starts from 0.
    if (target->GetValue(uint16_t(FPropIdx), number, text, object) != TValueKind::Number || !std::isfinite(number))
        return 0;
    // Example: a target at XPos 150 with scroll X 30 reads 120, and ModelProcess adds the 30 back
    // when it writes.
    const TPointF s = TVXPathObject::ScrollOffset(*target);
    if (FPropIdx == pcXPos)
        number -= s.X;
    else if (FPropIdx == pcYPos)
        number -= s.Y;
    // Narrowing to float can overflow to infinity even when the double was finite.
    return std::isfinite(float(number)) ? float(number) : 0;
}

void TVXObjAnimation::ModelProcess(float value)
{
    TVXObjBase* target = FObj.Get();
    if (!target || FPropIdx < 0)
        return;
    double number = value;
    const TPointF s = TVXPathObject::ScrollOffset(*target);
    if (FPropIdx == pcXPos)
        number += s.X;
    else if (FPropIdx == pcYPos)
        number += s.Y;
    // self becomes empty if the effects of SetValue remove this object; OnProcess is then skipped.
    const TVXObjRef self(this);
    // A value that is not finite is not written, but OnProcess still runs with $Value 0.
    if (std::isfinite(number))
        target->SetValue(uint16_t(FPropIdx), number, QString(), nullptr);
    if (!self.IsEmpty())
        DoOnProcess(value);
}

void TVXObjAnimation::DoOnProcess(float value)
{
    if (!macroOnProcess)
        return;
    // Duration is raised to at least 1 so a zero duration cannot divide by zero. Example: current
    // time 5 of Duration 20 gives 25; a negative time counts by its size.
    const double duration = std::max<uint32_t>(FModel->Duration(), 1);
    const int32_t percent = Round(std::fabs(double(FModel->CurrentTime())) / duration * 100);
    RunCustomScript(macroOnProcess.get(), this,
                    {{QStringLiteral("$Value"), std::isfinite(value) ? double(value) : 0},
                     {QStringLiteral("$Percent"), double(percent)}});
}

void TVXObjAnimation::ModelFinish()
{
    // The object is switched off before OnEnd runs, so OnEnd can switch it on again and start a
    // new tween.
    FActive = false;
    DoOnEnd();
}

void TVXObjAnimation::SetActive(bool value)
{
    SetTweenActive(*this, value, [this] { StartTween(); });
}

void TVXObjAnimation::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // An object saved as active starts its tween when play begins; nothing starts while the scene
    // is being designed.
    if (FActive && FParent && !FParent->Designing)
        StartTween();
}

void TVXObjAnimation::Action(TVXDibContext& context)
{
    (void)context;
    // While the object is disabled the model gets no ticks, so the tween holds where it stands
    // without stopping.
    if (FActive && FEnabled && FModel->Running())
        FModel->ProcessTick(FModel->CurrentTime(), 1);
}

TVXKindInfo TVXObjAnimation::KindInfo()
{
    return VXKinds::KindOf<TVXObjAnimation>(kind::Animation, QStringLiteral("TVXObjAnimation"),
                                            {.NoScenePicture = true});
}

} // namespace mirelo
