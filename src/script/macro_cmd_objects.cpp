#include "script/macro_cmd_objects.h"

#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "script/formula_functions.h"
#include "script/handle_table.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <cstdint>
#include <utility>

namespace mirelo {

namespace {

using THandler = void (*)(TMacroItem&, TRunState&);

TVXObjBase* Target(const TMacroItem& item)
{
    return item.Obj0.Get();
}

bool Nonzero(double value)
{
    return value != 0;
}

// Installs a handler that runs only when the line has a scene object as target.
void OnTarget(int32_t command, void (*fn)(TVXObjBase&, TMacroItem&, TRunState&))
{
    SetMacroCommandHandler(uint16_t(command), [fn](TMacroItem& item, TRunState& run) {
        if (TVXObjBase* target = Target(item))
            fn(*target, item, run);
    });
}

void On(int32_t command, THandler fn)
{
    SetMacroCommandHandler(uint16_t(command), fn);
}

// ---- Visibility, activity and flags ----

void SetFloatWhenClick(TVXObjBase& obj, bool value)
{
    obj.FFloatWhenClick = value;
    if (value)
        obj.FIgnoreClick = false;
}

void RegisterFlags()
{
    OnTarget(cmdShow, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (!t.Visible())
            t.SetVisible(true);
    });
    OnTarget(cmdHide, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (t.Visible())
            t.SetVisible(false);
    });
    OnTarget(cmdSwapVisible, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.SetVisible(!t.Visible()); });
    OnTarget(cmdActive, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (!t.Active())
            t.SetActive(true);
    });
    OnTarget(cmdDeactive, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (t.Active())
            t.SetActive(false);
    });
    OnTarget(cmdSwapActive, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.SetActive(!t.Active()); });
    OnTarget(cmdDie, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.Die(); });
    OnTarget(cmdShowAndActive, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (!t.Visible())
            t.SetVisible(true);
        t.SetActive(true);
    });
    OnTarget(cmdMakeFloat,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { SetFloatWhenClick(t, Nonzero(item.IPara1)); });
    OnTarget(cmdSwapFloat, [](TVXObjBase& t, TMacroItem&, TRunState&) { SetFloatWhenClick(t, !t.FFloatWhenClick); });
    OnTarget(cmdEnableEndEvent,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.EnableEndEvent = Nonzero(item.IPara1); });
    OnTarget(cmdEnableOnClick,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.EnableClickEvent = Nonzero(item.IPara1); });
    OnTarget(cmdEnableCollide,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.EnableCollideEvent = Nonzero(item.IPara1); });
    OnTarget(cmdSwapCollide, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.FCollide = !t.FCollide; });
    OnTarget(cmdFloat, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.Float(); });
    On(cmdSetFocus, [](TMacroItem& item, TRunState& run) {
        if (TVXObjBase* target = Target(item))
            target->SetFocus();
        else
            run.Scene.SetFocus(nullptr);
    });
    OnTarget(cmdTurnAnimation, [](TVXObjBase& t, TMacroItem& item, TRunState&) {
        t.TurnAnimation(item.SPara1, Nonzero(item.IPara2));
    });
}

// ---- Position, pictures, motion, z-order, cloning and deletion ----

void RegisterMotion()
{
    OnTarget(cmdSetXPos, [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.SetXPos(float(item.IPara1)); });
    OnTarget(cmdSetYPos, [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.SetYPos(float(item.IPara1)); });
    OnTarget(cmdSetDib, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        const int32_t id = RoundScript(item.IPara1);
        // An index outside the picture list shows no picture.
        const bool inList = id >= 0 && id < run.Scene.DibCount();
        TDibObject* picture = inList ? run.Scene.GetDib(id) : nullptr;
        t.AssignDib(inList ? uint16_t(id) : uint16_t(0xFFFF), picture);
    });
    OnTarget(cmdPlayFrames, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        run.Scene.PlayFrames(&t, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    OnTarget(cmdPlayFramesEx, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        run.Scene.PlayFramesEx(&t, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    // Without a target the pen still moves to the point.
    On(cmdPathTo, [](TMacroItem& item, TRunState& run) {
        run.Scene.PathTo(Target(item), float(item.IPara1), float(item.IPara2));
    });
    OnTarget(cmdPathFrom, [](TVXObjBase& t, TMacroItem& item, TRunState&) {
        const auto* mover = item.objPara1.As<IVXPathMoverKind>();
        t.PathFrom(mover ? mover->PathPoints() : nullptr, Nonzero(item.IPara2));
    });
    OnTarget(cmdBury, [](TVXObjBase& t, TMacroItem&, TRunState& run) { run.Scene.DeleteThis(&t); });
    OnTarget(cmdNewFrom, [](TVXObjBase& t, TMacroItem&, TRunState& run) {
        if (!run.Scene.Designing)
            run.Scene.NewFrom(&t);
    });
    On(cmdSetCurrent, [](TMacroItem& item, TRunState& run) { run.Scene.CurrentObj = item.Obj0; });
    OnTarget(cmdMoveFront, [](TVXObjBase& t, TMacroItem&, TRunState& run) {
        run.Scene.PrepareMove(TObjMoveInfo::BringToFront, &t, nullptr);
    });
    OnTarget(cmdMoveBack, [](TVXObjBase& t, TMacroItem&, TRunState& run) {
        run.Scene.PrepareMove(TObjMoveInfo::SendToBack, &t, nullptr);
    });
    OnTarget(cmdMoveAbove, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        if (TVXObjBase* origin = item.objPara1.Get())
            run.Scene.PrepareMove(TObjMoveInfo::MoveAbove, &t, origin);
    });
    OnTarget(cmdMoveBelow, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        if (TVXObjBase* origin = item.objPara1.Get())
            run.Scene.PrepareMove(TObjMoveInfo::MoveBelow, &t, origin);
    });
}

// ---- Calling event scripts ----

// Runs a list with the caller's running object as THIS. Objects the called
// script removes are freed only after the outermost run.
void RunCalled(TMacroList* list, TRunState& run, int32_t style)
{
    if (!list)
        return;
    TScriptRunner* runner = run.Scene.ScriptRunner();
    if (!runner)
        runner = &DefaultMacroRunner();
    run.Scene.EnterRun();
    runner->Execute(*list, run.Obj, style);
    run.Scene.LeaveRun();
}

template<TVXEventSlot Slot, int32_t Style>
void CallEvent(TVXObjBase& target, TMacroItem&, TRunState& run)
{
    RunCalled(target.EventMacro(int32_t(Slot)), run, Style);
}

void RegisterCalls()
{
    OnTarget(cmdCallProc, CallEvent<TVXEventSlot::Proc, ecProc>);
    OnTarget(cmdCallOnClick, CallEvent<TVXEventSlot::Click, ecClick>);
    OnTarget(cmdCallOnAction, CallEvent<TVXEventSlot::Action, ecAction>);
    OnTarget(cmdCallMouseDown, CallEvent<TVXEventSlot::MouseDown, ecMouseDown>);
    OnTarget(cmdCallMouseUp, CallEvent<TVXEventSlot::MouseUp, ecMouseUp>);
    OnTarget(cmdCallDrop, CallEvent<TVXEventSlot::Drop, ecDrop>);
    OnTarget(cmdCallOnMove, CallEvent<TVXEventSlot::Move, ecMove>);
    OnTarget(cmdCallOnEnd, CallEvent<TVXEventSlot::End, ecEnd>);
    OnTarget(cmdCallOnCollide, CallEvent<TVXEventSlot::Collide, ecCollide>);
    OnTarget(cmdCallOnSoundEnd, CallEvent<TVXEventSlot::SoundEnd, ecSoundEnd>);
    OnTarget(cmdCallOnUser, CallEvent<TVXEventSlot::User, ecUser>);
    On(cmdCallMainProc, [](TMacroItem&, TRunState& run) {
        RunCalled(run.Scene.SceneMacro(SceneMacro::OnProc), run, SceneMacro::OnProc);
    });
}

// ---- Events to the host ----

void RegisterHostEvents()
{
    On(cmdRaiseEvent, [](TMacroItem& item, TRunState& run) {
        if (run.Scene.OnUserEvent)
            run.Scene.OnUserEvent(&run.Scene, Target(item), RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    On(cmdRaiseString, [](TMacroItem& item, TRunState& run) {
        if (run.Scene.OnStringEvent)
            run.Scene.OnStringEvent(&run.Scene, Target(item), RoundScript(item.IPara1), item.SPara2);
    });
    On(cmdRaiseError, [](TMacroItem& item, TRunState& run) {
        if (run.Scene.OnError)
            run.Scene.OnError(&run.Scene, RoundScript(item.IPara1), item.SPara2);
    });
}

// ---- Handles held by variables ----

// The handle a Number variable named by the line holds; 0 for any other line.
int32_t VariableHandle(const TMacroItem& item, TRunState& run)
{
    if (item.Fnc0 != kTargetVariable)
        return 0;
    const TVariableItem* v = FindVariable(&run.Locals, &run.State.GlobalVarList, run.State.AppVarList, item.Name);
    return v && v->VarType == vk::kNumber ? RoundScript(v->Value) : 0;
}

void RegisterHandles()
{
    On(cmdSetArray, [](TMacroItem& item, TRunState& run) {
        if (const int32_t handle = VariableHandle(item, run))
            run.State.ObjectManager().SetArrayValue(handle, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    On(cmdFreeArray, [](TMacroItem& item, TRunState& run) {
        if (const int32_t handle = VariableHandle(item, run))
            run.State.ObjectManager().FreeArray(handle);
    });
    On(cmdFreeData, [](TMacroItem& item, TRunState& run) {
        if (const int32_t handle = VariableHandle(item, run))
            run.State.ObjectManager().FreeData(handle);
    });
}

} // namespace

void RegisterObjectCommands()
{
    RegisterFlags();
    RegisterMotion();
    RegisterCalls();
    RegisterHostEvents();
    RegisterHandles();
}

} // namespace mirelo
