#include "objects/vx_animation.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_path.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/custom_script.h"
#include "platform/arith.h"

#include <cmath>

namespace mirelo {

namespace {

// The model's settings as rows: a getter, a script setter and the text form.
template<typename T, T (TAnimationModel::*Getter)() const, void (TAnimationModel::*Setter)(T)>
struct TModelSetting {
    static void Set(TVXObjAnimation& obj, const TVXSetArgs& a)
    {
        if constexpr (std::is_same_v<T, bool>)
            (obj.Model().*Setter)(a.Number != 0);
        else
            (obj.Model().*Setter)(T(a.Number));
    }
    static TValueKind Get(TVXObjAnimation& obj, TVXGetArgs& out)
    {
        out.Number = double((obj.Model().*Getter)());
        return TValueKind::Number;
    }
};

using TAutoReverse = TModelSetting<bool, &TAnimationModel::AutoReverse, &TAnimationModel::SetAutoReverse>;
using TInverse = TModelSetting<bool, &TAnimationModel::Inverse, &TAnimationModel::SetInverse>;
using TLoop = TModelSetting<bool, &TAnimationModel::Loop, &TAnimationModel::SetLoop>;
using TPausing = TModelSetting<bool, &TAnimationModel::Pause, &TAnimationModel::SetPause>;
using TStartCurrent = TModelSetting<bool, &TAnimationModel::StartFromCurrent, &TAnimationModel::SetStartFromCurrent>;
using TStartValue = TModelSetting<float, &TAnimationModel::StartValue, &TAnimationModel::SetStartValue>;
using TStopValue = TModelSetting<float, &TAnimationModel::StopValue, &TAnimationModel::SetStopValue>;

void SetDuration(TVXObjAnimation& obj, const TVXSetArgs& a) { obj.Model().SetDuration(Round(a.Number)); }
TValueKind GetDuration(TVXObjAnimation& obj, TVXGetArgs& out)
{
    out.Number = obj.Model().Duration();
    return TValueKind::Number;
}
void SetAniType(TVXObjAnimation& obj, const TVXSetArgs& a) { obj.Model().SetAnimationTypeIndex(Round(a.Number)); }
TValueKind GetAniType(TVXObjAnimation& obj, TVXGetArgs& out)
{
    out.Number = obj.Model().AnimationTypeIndex();
    return TValueKind::Number;
}
void SetInterpolation(TVXObjAnimation& obj, const TVXSetArgs& a)
{
    obj.Model().SetInterpolationIndex(Round(a.Number));
}
TValueKind GetInterpolation(TVXObjAnimation& obj, TVXGetArgs& out)
{
    out.Number = obj.Model().InterpolationIndex();
    return TValueKind::Number;
}

// The model's lines of the property text, in their order.
void WriteModel(const TVXObjAnimation& obj, QString& text)
{
    const TAnimationModel& m = obj.Model();
    const QChar cr(13);
    text += QStringLiteral("Duration:%1").arg(m.Duration()) + cr;
    text += QStringLiteral("AutoReverse:") + BoolToPropStr(m.AutoReverse()) + cr;
    text += QStringLiteral("Inverse:") + BoolToPropStr(m.Inverse()) + cr;
    text += QStringLiteral("Loop:") + BoolToPropStr(m.Loop()) + cr;
    text += QStringLiteral("AniType:%1").arg(m.AnimationTypeIndex()) + cr;
    text += QStringLiteral("Interpolation:%1").arg(m.InterpolationIndex()) + cr;
    text += QStringLiteral("Start:") + FloatToPropStr(m.StartValue()) + cr;
    text += QStringLiteral("Stop:") + FloatToPropStr(m.StopValue()) + cr;
    text += QStringLiteral("StartCurrent:") + BoolToPropStr(m.StartFromCurrent()) + cr;
}

void ReadDuration(TVXObjAnimation& obj, const QString& v) { obj.Model().SetDuration(Round(PropStrToFloatDef(v, 10))); }
void ReadAutoReverse(TVXObjAnimation& obj, const QString& v) { obj.Model().SetAutoReverse(PropStrToBool(v)); }
void ReadInverse(TVXObjAnimation& obj, const QString& v) { obj.Model().SetInverse(PropStrToBool(v)); }
void ReadLoop(TVXObjAnimation& obj, const QString& v) { obj.Model().SetLoop(PropStrToBool(v)); }
void ReadAniType(TVXObjAnimation& obj, const QString& v)
{
    obj.Model().SetAnimationTypeIndex(Round(PropStrToFloatDef(v, 0)));
}
void ReadInterpolation(TVXObjAnimation& obj, const QString& v)
{
    obj.Model().SetInterpolationIndex(Round(PropStrToFloatDef(v, 0)));
}
void ReadStart(TVXObjAnimation& obj, const QString& v) { obj.Model().SetStartValue(float(PropStrToFloatDef(v, 0))); }
void ReadStop(TVXObjAnimation& obj, const QString& v) { obj.Model().SetStopValue(float(PropStrToFloatDef(v, 0))); }
void ReadStartCurrent(TVXObjAnimation& obj, const QString& v) { obj.Model().SetStartFromCurrent(PropStrToBool(v)); }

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
    FModel->OnGetFirstFrame = [this](TAnimationModel*, float& value) { value = CurrentTargetValue(); };
    FModel->OnProcess = [this](TAnimationModel*, float value) { ModelProcess(value); };
    FModel->OnFinish = [this](TAnimationModel*) { ModelFinish(); };
}

const TVXPropertyTable& TVXObjAnimation::PropertyTable() const
{
    using K = TVXObjAnimation;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAffectObjName>(pcAffectObject, u"ObjName"),
        Prop<&K::FPropname>(pcProperty, u"Property"),
        // The model's lines are written by one row; each key reads on its own.
        Prop(pcDuration, u"Duration").OnSet<SetDuration>().OnGet<GetDuration>()
            .OnRead<ReadDuration>().OnWriteLines<WriteModel>(),
        Prop(pcAutoReverse, u"AutoReverse").OnSet<TAutoReverse::Set>().OnGet<TAutoReverse::Get>()
            .OnRead<ReadAutoReverse>(),
        Prop(pcInverse, u"Inverse").OnSet<TInverse::Set>().OnGet<TInverse::Get>().OnRead<ReadInverse>(),
        Prop(pcLoop, u"Loop").OnSet<TLoop::Set>().OnGet<TLoop::Get>().OnRead<ReadLoop>(),
        Prop(0, u"AniType").OnRead<ReadAniType>(),
        Prop(0, u"Interpolation").OnRead<ReadInterpolation>(),
        Prop(pcStartValue, u"Start").OnSet<TStartValue::Set>().OnGet<TStartValue::Get>().OnRead<ReadStart>(),
        Prop(pcStopValue, u"Stop").OnSet<TStopValue::Set>().OnGet<TStopValue::Get>().OnRead<ReadStop>(),
        Prop(pcStartFromCurrent, u"StartCurrent").OnSet<TStartCurrent::Set>().OnGet<TStartCurrent::Get>()
            .OnRead<ReadStartCurrent>(),
        Prop(pcAnimationType).OnSet<SetAniType>().OnGet<GetAniType>(),
        Prop(pcInterpolation).OnSet<SetInterpolation>().OnGet<GetInterpolation>(),
        Prop(pcPausing).OnSet<TPausing::Set>().OnGet<TPausing::Get>(),
    }, {
        pcAffectObject, pcProperty, pcDuration, pcAutoReverse, pcInverse, pcLoop, pcStartValue, pcStopValue,
        pcStartFromCurrent, pcAnimationType, pcInterpolation, pcPausing,
    });
    return table;
}

void TVXObjAnimation::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::Animation;
    FID = -1;
}

void TVXObjAnimation::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FID = -1;
    FStyle = kind::Animation;
    CreateModel();
    if (const auto* other = dynamic_cast<const TVXObjAnimation*>(&source))
        FModel->Assign(other->FModel.get());
    FActive = false;
    FObj.Reset();
    FPropIdx = -1;
}

// ---- Custom script ----

TMacroList* TVXObjAnimation::GetCustomMacroIndex(int32_t index) const
{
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
    if (target->GetValue(uint16_t(FPropIdx), number, text, object) != TValueKind::Number || !std::isfinite(number))
        return 0;
    const TPointF s = TVXPathObject::ScrollOffset(*target);
    if (FPropIdx == pcXPos)
        number -= s.X;
    else if (FPropIdx == pcYPos)
        number -= s.Y;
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
    const TVXObjRef self(this);
    if (std::isfinite(number))
        target->SetValue(uint16_t(FPropIdx), number, QString(), nullptr);
    if (!self.IsEmpty())
        DoOnProcess(value);
}

void TVXObjAnimation::DoOnProcess(float value)
{
    if (!macroOnProcess)
        return;
    const double duration = std::max<uint32_t>(FModel->Duration(), 1);
    const int32_t percent = Round(std::fabs(double(FModel->CurrentTime())) / duration * 100);
    RunCustomScript(macroOnProcess.get(), this,
                    {{QStringLiteral("$Value"), std::isfinite(value) ? double(value) : 0},
                     {QStringLiteral("$Percent"), double(percent)}});
}

void TVXObjAnimation::ModelFinish()
{
    FActive = false;
    DoOnEnd();
}

void TVXObjAnimation::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    if (!FParent || FParent->Designing)
        return;
    if (value)
        StartTween();
    else
        FModel->StopAtCurrent();
}

void TVXObjAnimation::BeforePlay()
{
    TVXObjBase::BeforePlay();
    if (FActive && FParent && !FParent->Designing)
        StartTween();
}

void TVXObjAnimation::Action(TVXDibContext& context)
{
    (void)context;
    if (FActive && FEnabled && FModel->Running())
        FModel->ProcessTick(FModel->CurrentTime(), 1);
}

TVXKindInfo TVXObjAnimation::KindInfo()
{
    return VXKinds::KindOf<TVXObjAnimation>(kind::Animation, QStringLiteral("TVXObjAnimation"),
                                            {.NoScenePicture = true});
}

} // namespace mirelo
