/*
 * A picture button whose frames come from a frame table or from an equal-width strip, with three
 * states: 1 normal, 2 hot and 3 pressed. Each state plays a frame range, stepped every Speed
 * frames. Pointer handlers move between the states, resetting every other button so only one is
 * hot. Up-down buttons toggle their Down flag, and a Down button with a group ID releases the
 * other members of its group. Each state change runs the OnStateChanged script with $State. Lists
 * replaced during that run are retired until the outermost run ends.
 */
#include "objects/vx_button.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/transform_geometry.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_kind_support.h"
#include "platform/arith.h"
#include "script/formula_functions.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace mirelo {

namespace {

// Groups nest at most this deep; deeper members are not reached.
constexpr int32_t kMaxNesting = 64;

bool IsButtonKind(const TVXObjBase* obj)
{
    return obj->FStyle == kind::Button || obj->FStyle == kind::ButtonEx;
}

// Calls fn for every button of the list and, through groups (or, with
// allGroupLike, scroll boxes too), of their members. The list is walked by
// position and its length read again each time: a script run by fn may insert
// copies at once.
template<typename Fn>
void ForEachButton(TVXObjList& list, bool allGroupLike, int32_t depth, Fn fn)
{
    // Nesting deeper than kMaxNesting levels is not searched.
    if (depth > kMaxNesting)
        return;
    for (size_t i = 0; i < list.size(); ++i) {
        TVXObjBase* obj = list[i].get();
        if (!obj)
            continue;
        if (IsButtonKind(obj)) {
            if (auto* button = dynamic_cast<TVXObjButton*>(obj))
                fn(*button);
        }
        const bool descend = allGroupLike ? obj->IsGroupLike() : obj->FStyle == kind::Group;
        // fn may have changed the list, so descending happens only if the same object is still at
        // position i.
        if (descend && i < list.size() && list[i].get() == obj) {
            if (TVXObjList* members = obj->GetObjectList())
                ForEachButton(*members, allGroupLike, depth + 1, fn);
        }
    }
}

} // namespace

TVXObjButton::TVXObjButton()
{
    FStyle = kind::Button;
    FEnabled = true;
    FIgnoreClick = false;
    FMouseIn = false;
    macroUserName = QStringLiteral("OnFrameChange");
}

TVXObjButton::~TVXObjButton() = default;

// ---- Settings ----

const TVXPropertyTable& TVXObjButton::PropertyTable() const
{
    using K = TVXObjButton;
    // Text lines store straight into the fields: no setter, no limits.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAlphaSensitive>(pcAlphaSensitive, u"AlphaSens"),
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional"),
        Prop<&K::FTransformChildren>(pcTransChilds, u"TransChilds"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FUpDownButton>(pcUpDownStyle, u"UpDown"),
        Prop<&K::FDownState>(pcDowned, u"Down").Set<&K::SetDowned>(),
        Prop<&K::FGroupID>(pcGroupID, u"Group").Set<&K::SetGroupID>(),
        Prop<&K::FFrames>(pcMaxFrames, u"Frames").Default(1).Set<&K::SetFrames>(),
        Prop<&K::FNStart>(pcNormalStart, u"NStart").Default(1).Set<&K::SetNormalStart>(),
        Prop<&K::FNEnd>(pcNormalEnd, u"NEnd").Default(1).Set<&K::SetNormalEnd>(),
        Prop<&K::FHStart>(pcHotStart, u"HStart").Default(1).Set<&K::SetHotStart>(),
        Prop<&K::FHEnd>(pcHotEnd, u"HEnd").Default(1).Set<&K::SetHotEnd>(),
        Prop<&K::FPStart>(pcPressedStart, u"PStart").Default(1).Set<&K::SetPressedStart>(),
        Prop<&K::FPEnd>(pcPressedEnd, u"PEnd").Default(1).Set<&K::SetPressedEnd>(),
        Prop<&K::FSpeed>(pcSpeed, u"Speed").Default(1).Set<&K::SetSpeed>(),
        Prop<&K::FRecycled>(pcRecycled, u"Recycled"),
        // Codes only. Frames (63) is listed but answered by the base.
        Prop(pcFrames),
        Prop<&K::FMousePressed>(pcMousePressed).ReadOnly().NoCopy(),
        Prop<&K::FCurrentFrame>(pcFrame).Set<&K::SetCurrentFrame>().NoCopy(),
        Prop<&K::FCurrentState>(pcStatus).ReadOnly().NoCopy(),
        Prop(pcClickable).Set<&K::SetClickable>().Get<&K::Clickable>(),
    }, {
        pcAlphaSensitive, pcFrames, pcFrame, pcUpDownStyle, pcDowned, pcGroupID, pcNormalStart, pcNormalEnd,
        pcHotStart, pcHotEnd, pcPressedStart, pcPressedEnd, pcSpeed, pcRecycled, pcMouseIn, pcAngle, pcScaleX,
        pcScaleY, pcProportional, pcCenterX, pcCenterY, pcClickable,
    });
    return table;
}

// ---- Setters ----

void TVXObjButton::SetCurrentFrame(int32_t value)
{
    // Nothing runs when the frame is unchanged, so the user event fires only on real changes.
    if (value == FCurrentFrame)
        return;
    const int32_t old = FCurrentFrame;
    FCurrentFrame = value;
    if (FParent && EventMacro(int32_t(TVXEventSlot::User))) {
        // The old and new frames reach the script through the scene's event values.
        FParent->FEventValue1 = old;
        FParent->FEventValue2 = value;
        DoOnUser(rsFrameChange);
    }
    if (FParent)
        FParent->NeedDrawNow = true;
    UpdateLocalRect();
}

void TVXObjButton::SetFrames(int32_t value)
{
    // A value of 0 or less becomes 1. A picture with a frame table overrides the argument with its
    // own frame count, capped at 32767.
    int32_t n = value > 0 ? value : 1;
    if (HasFrameTable(FDib))
        n = std::min(FDib->FrameCount(), int32_t(std::numeric_limits<int16_t>::max()));
    if (n == FFrames)
        return;
    FFrames = int16_t(n);
    // Range bounds above the new count are pulled down. For example, with FNEnd = 8 and a new
    // count of 4, FNEnd becomes 4.
    for (int16_t* bound : {&FNStart, &FNEnd, &FHStart, &FHEnd, &FPStart, &FPEnd}) {
        if (*bound > FFrames)
            *bound = FFrames;
    }
}

void TVXObjButton::SetRangeBound(int16_t& bound, int32_t value, bool restart)
{
    // The value is kept in 1..FFrames. With 6 frames, 9 becomes 6 and 0 becomes 1.
    value = std::max(std::min(value, int32_t(FFrames)), 1);
    if (value == bound)
        return;
    bound = int16_t(value);
    // Clearing the state makes SetNormal's SetState see a change, so the normal or pressed range
    // restarts with the new bound. Hot bounds leave the state as it is.
    if (restart)
        FCurrentState = 0;
    SetNormal();
}

void TVXObjButton::SetNormalStart(int32_t value) { SetRangeBound(FNStart, value, true); }
void TVXObjButton::SetNormalEnd(int32_t value) { SetRangeBound(FNEnd, value, true); }
void TVXObjButton::SetHotStart(int32_t value) { SetRangeBound(FHStart, value, false); }
void TVXObjButton::SetHotEnd(int32_t value) { SetRangeBound(FHEnd, value, false); }
void TVXObjButton::SetPressedStart(int32_t value) { SetRangeBound(FPStart, value, true); }
void TVXObjButton::SetPressedEnd(int32_t value) { SetRangeBound(FPEnd, value, true); }

void TVXObjButton::SetSpeed(int32_t value)
{
    FSpeed = int16_t(std::max(value, 1));
}

void TVXObjButton::SetGroupID(int32_t value)
{
    FGroupID = int16_t(std::max(value, 0));
}

void TVXObjButton::SetDowned(bool value)
{
    if (value == FDownState)
        return;
    FDownState = value;
    // A button going down in a group above 0 releases the others in its group, like a radio
    // button.
    if (value && FGroupID > 0)
        ReleaseGroup();
    SetNormal();
}

void TVXObjButton::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    TransformChanged(*this, FTransformChildren, true);
}

void TVXObjButton::SetScaleX(float value)
{
    if (StoreScale(FScaleX, FScaleY, FProportional, value, 0.05f, 5))
        TransformChanged(*this, FTransformChildren, true);
}

void TVXObjButton::SetScaleY(float value)
{
    if (StoreScale(FScaleY, FScaleX, FProportional, value, 0.05f, 5))
        TransformChanged(*this, FTransformChildren, true);
}

void TVXObjButton::SetCenterX(float value)
{
    FCenterPos.X = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjButton::SetCenterY(float value)
{
    FCenterPos.Y = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjButton::SetDibObject(TDibObject* picture)
{
    TVXObjBase::SetDibObject(picture);
    if (HasFrameTable(FDib))
        SetFrames(FDib->FrameCount());
    if (!FDib)
        return;
    if (!HasFrameTable(FDib)) {
        if (FFrames < 1)
            FFrames = 1;
        // Without a frame table the picture is a horizontal strip of equal frames. A 300-wide
        // picture with 3 frames gives a width of 100.
        SetWidth(FDib->Width() / FFrames);
        SetHeight(FDib->Height());
    } else {
        SetWidth(FDib->FrameWidth());
        SetHeight(FDib->FrameHeight());
    }
}

// ---- States ----

int32_t TVXObjButton::StateFrame() const
{
    // A zero duration means no animation has started yet, so the start frame is shown.
    if (FDuration == 0)
        return FStart;
    // The frame is interpolated linearly over the ticks. With start 2, end 6 and tick 1 of 4, it
    // gives 3. A reversed range (end below start) counts downwards.
    const double frame = double(FStart) + double(int32_t(FEnd) - FStart) * FTickCount / FDuration;
    return Round(frame);
}

void TVXObjButton::StartStateAnimation(int32_t start, int32_t end)
{
    // Asking for the range already running keeps its animation going without a restart.
    if (start == FStart && end == FEnd)
        return;
    FStart = int16_t(start);
    FEnd = int16_t(end);
    // The duration is one tick per frame of distance, and at least 1.
    FDuration = std::abs(int32_t(FEnd) - FStart);
    if (FDuration == 0)
        FDuration = 1;
    FTickCount = 0;
    FInverse = false;
    // Zeroing the frame first makes the following SetCurrentFrame see a change, and so fire the
    // frame event, unless the start frame is 0.
    FCurrentFrame = 0;
    SetCurrentFrame(StateFrame());
}

void TVXObjButton::StateAnimationStep()
{
    FTickCount += FInverse ? -1 : 1;
    // Without Recycled the animation ping-pongs. With duration 4, ticks go 0..4, tick 5 turns back
    // to 4, down to 0, and tick -1 turns forward again at 0. With Recycled, tick 5 jumps back to
    // 0.
    const bool ranOut = FInverse ? FTickCount < 0 : FTickCount > FDuration;
    if (ranOut) {
        if (FRecycled) {
            FTickCount = 0;
            FInverse = false;
        } else if (FTickCount < 0) {
            FTickCount = 0;
            FInverse = false;
        } else {
            FTickCount = FDuration;
            FInverse = true;
        }
    }
    SetCurrentFrame(StateFrame());
}

void TVXObjButton::SetState(uint8_t state)
{
    if (state == FCurrentState)
        return;
    FCurrentState = state;
    // Only states 1 to 3 start a frame range. Any other value just records the state, and the
    // script still runs.
    switch (state) {
    case 1:
        StartStateAnimation(FNStart, FNEnd);
        break;
    case 2:
        StartStateAnimation(FHStart, FHEnd);
        break;
    case 3:
        StartStateAnimation(FPStart, FPEnd);
        break;
    default:
        break;
    }
    RunStateChanged(state);
}

void TVXObjButton::RunStateChanged(uint8_t state)
{
    TMacroList* list = macroOnStateChanged.get();
    TVXScene* scene = FParent;
    // No script runs while designing, without a script runner, or when no OnStateChanged list is
    // set.
    if (!list || !scene || scene->Designing || !scene->ScriptRunner())
        return;
    // The script gets its own variables: $State, the new state.
    TVariableList vars;
    vars.SetMemory(&TSceneScriptState::Of(*scene).Memory);
    vars.AddVar(QStringLiteral("$State"), vk::kNumber, state);
    TVXScene::TRunScope run(*scene);
    // The counter marks a running script. SetCustomMacro parks a list replaced during the run in
    // FRetiredLists, and that list is freed only when the outermost run ends.
    ++FRunningCustom;
    ExecuteCustom(*list, this, vars);
    if (--FRunningCustom == 0)
        FRetiredLists.clear();
}

void TVXObjButton::SetNormal()
{
    // A down up-down button shows its pressed range as its normal look.
    SetState(FUpDownButton && FDownState ? 3 : 1);
    FMouseIn = false;
}

void TVXObjButton::SetStates(int32_t ns, int32_t ne, int32_t hs, int32_t he, int32_t ps, int32_t pe)
{
    // The ranges are stored as given, without the 1..Frames limit that SetRangeBound applies.
    FNStart = int16_t(ns);
    FNEnd = int16_t(ne);
    FHStart = int16_t(hs);
    FHEnd = int16_t(he);
    FPStart = int16_t(ps);
    FPEnd = int16_t(pe);
    SetNormal();
}

void TVXObjButton::ResetAllButtons()
{
    if (!FParent)
        return;
    // Only plain groups are searched here, while ReleaseGroup also goes through every group-like
    // container.
    ForEachButton(FParent->ObjectList(), false, 0, [](TVXObjButton& button) { button.SetNormal(); });
    FParent->NeedDrawNow = true;
}

void TVXObjButton::ReleaseGroup()
{
    if (!FParent)
        return;
    const int16_t group = FGroupID;
    ForEachButton(FParent->ObjectList(), true, 0, [this, group](TVXObjButton& button) {
        if (&button != this && button.FUpDownButton && button.FGroupID == group)
            button.SetDowned(false);
    });
}

// ---- Pointer ----

bool TVXObjButton::MouseMove(float x, float y)
{
    if (FIgnoreClick || !FEnabled || !FActive)
        return false;
    const bool in = PtInObject(x, y);
    // The pointer is still inside, so nothing changes.
    if (in && FMouseIn)
        return true;
    // A pressed button keeps its pressed look while the pointer is dragged off.
    if (FMousePressed)
        return false;
    if (in) {
        // Resetting every button first leaves this one as the only hot button.
        ResetAllButtons();
        if (!(FUpDownButton && FDownState))
            SetState(2);
        SetMouseIn(true);
        return FMouseIn;
    }
    SetNormal();
    SetMouseIn(false);
    return false;
}

bool TVXObjButton::MouseDown(float x, float y)
{
    if (!FEnabled || !FActive || FIgnoreClick)
        return false;
    TVXObjBase::MouseDown(x, y);
    if (PtInObject(x, y)) {
        const bool in = FMouseIn;
        // ResetAllButtons also clears this button's FMouseIn through SetNormal, so the value is
        // saved and put back.
        ResetAllButtons();
        FMouseIn = in;
        FMousePressed = true;
        SetState(3);
    } else {
        SetNormal();
        FMousePressed = false;
    }
    return FMousePressed;
}

bool TVXObjButton::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    const bool wasPressed = FMousePressed;
    // The press flag is cleared before the checks, so a button disabled or deactivated mid-press
    // does not stay pressed.
    FMousePressed = false;
    if (FIgnoreClick || !FEnabled || !FActive)
        return false;
    // A down member of a radio group ignores releases: no click.
    if (FDownState && FGroupID > 0)
        return false;
    FMouseIn = PtInObject(x, y);
    if (FMouseIn)
        SetState(2);
    else
        SetNormal();
    // The toggle happens only when the press began on this button and ends inside it.
    if (wasPressed && FMouseIn && FUpDownButton)
        SetDowned(!FDownState);
    return TVXObjBase::MouseUp(x, y, gesture);
}

void TVXObjButton::SetActive(bool value)
{
    TVXObjBase::SetActive(value);
    // Deactivation drops any press and hover, and shows the normal look.
    if (FActive)
        return;
    FMousePressed = false;
    SetNormal();
    SetMouseIn(false);
}

void TVXObjButton::SetVisible(bool value)
{
    TVXObjBase::SetVisible(value);
    // FEnabled holds the visibility set by the base.
    if (FEnabled) {
        SetNormal();
    } else {
        FMousePressed = false;
        FMouseIn = false;
    }
}

void TVXObjButton::Clean()
{
    TVXObjBase::Clean();
    FMousePressed = false;
    FMouseIn = false;
}

// ---- Frames ----

void TVXObjButton::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // The countdown starts full, so the first animation step comes after Speed frames.
    FCount = FSpeed;
    FCurrentFrame = 0;
    SetNormal();
    FSensitive = true;
    if (FTransformChildren)
        UpdateChildCenters();
}

void TVXObjButton::ButtonStep()
{
    const float oldX = Fx;
    const float oldY = Fy;
    if (FPathMoving)
        PathStep();
    // A countdown that starts at 0 or below (a Speed below 1 read from the
    // text) never meets 0: the state animation stands still.
    if (FCount > std::numeric_limits<int32_t>::min())
        --FCount;
    // With Speed 3, the state animation advances on every third frame.
    if (FCount == 0) {
        StateAnimationStep();
        FCount = FSpeed;
    }
    FParentSetPos = false;
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
    if (FTransformChildren)
        ChangeFlipChildren();
}

void TVXObjButton::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    // The picture is fetched even for an inactive button, so it is ready when the button is drawn.
    FetchPicture(*this);
    if (!FActive)
        return;
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    ButtonStep();
}

void TVXObjButton::KeepFrameInRange()
{
    // The frame is kept in 1..FFrames. For example, 0 becomes 1, and 9 becomes 6 with 6 frames.
    if (FCurrentFrame < 1)
        FCurrentFrame = 1;
    if (FCurrentFrame > FFrames)
        FCurrentFrame = std::max<int32_t>(FFrames, 1);
}

void TVXObjButton::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this))
        return;
    if (!HasFrameTable(FDib)) {
        if (FFrames < 1)
            FFrames = 1;
        SetWidth(FDib->Width() / FFrames);
        KeepFrameInRange();
        // The strip is shifted to the current cell. Frame 3 with a width of 100 starts at x = 200.
        FOriginX = (FCurrentFrame - 1) * FWidth;
        TVXObjBase::Draw(context);
    } else {
        SetFrames(FDib->FrameCount());
        SetWidth(FDib->FrameWidth());
        SetHeight(FDib->FrameHeight());
        KeepFrameInRange();
        // The frame table is indexed from 0, hence FCurrentFrame - 1.
        context.DrawFrameScaleRotate(FDib, FCurrentFrame - 1, Fx, Fy, FScaleX, FScaleY, FAngle, FCenterPos,
            DrawOpacity(*this), DrawFlips(*this));
    }
    if (FParent && FParent->Designing && FTransformChildren)
        ChangeFlipChildren();
}

TPointF TVXObjButton::AbsolutePoint(float x, float y) const
{
    return UnscaleRotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

bool TVXObjButton::HitAt(float x, float y)
{
    // A button without a picture is never hit.
    if (!FDib)
        return false;
    KeepFrameInRange();
    return PictureHitAt(*this, AbsolutePoint(x, y), FCurrentFrame - 1, std::max<int32_t>(FFrames, 1),
        FAlphaSensitive);
}

bool TVXObjButton::PtInObject(float x, float y)
{
    return HitAt(x, y);
}

bool TVXObjButton::IsSolidAt(float x, float y)
{
    return HitAt(x + Fx, y + Fy);
}

void TVXObjButton::UpdateLocalRect()
{
    FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

// ---- Custom script ----

TMacroList* TVXObjButton::GetCustomMacroIndex(int32_t index) const
{
    // Only custom script index 1, OnStateChanged, exists. Any other index has no script.
    return index == 1 ? macroOnStateChanged.get() : nullptr;
}

QString TVXObjButton::GetCustomMacroName(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnStateChanged") : QString();
}

QString TVXObjButton::GetCustomMacroPrototype(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnStateChanged($State)") : QString();
}

bool TVXObjButton::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    if (index != 1)
        return false;
    // A list replaced while its script is running is kept alive until the run ends.
    if (FRunningCustom > 0 && macroOnStateChanged)
        FRetiredLists.push_back(std::move(macroOnStateChanged));
    macroOnStateChanged = std::move(list);
    return true;
}

void TVXObjButton::ClearMacros()
{
    TVXObjBase::ClearMacros();
    // Clearing goes through SetCustomMacro, so a running list is retired rather than destroyed.
    SetCustomMacro(1, nullptr);
}

// ---- Clones ----

void TVXObjButton::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // The clone starts at the beginning of its normal range. Its state is cleared so that
    // SetNormal starts that range and runs the state script.
    FCount = FSpeed;
    FCurrentFrame = FNStart;
    FStart = FNStart;
    FEnd = FNEnd;
    FCurrentState = 0;
    macroUserName = QStringLiteral("OnFrameChange");
    SetNormal();
}

TVXKindInfo TVXObjButton::KindInfo()
{
    return VXKinds::KindOf<TVXObjButton>(kind::Button, QStringLiteral("TVXObjButton"),
                                         {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
