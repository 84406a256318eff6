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
#include "script/script_pictures.h"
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
void OnTarget(const TCommandInstaller& install, int32_t command, void (*fn)(TVXObjBase&, TMacroItem&, TRunState&))
{
    install(uint16_t(command), [fn](TMacroItem& item, TRunState& run) {
        if (TVXObjBase* target = Target(item))
            fn(*target, item, run);
    });
}

void On(const TCommandInstaller& install, int32_t command, THandler fn)
{
    install(uint16_t(command), fn);
}

// ---- Visibility, activity and flags ----

void SetFloatWhenClick(TVXObjBase& obj, bool value)
{
    obj.FFloatWhenClick = value;
    if (value)
        obj.FIgnoreClick = false;
}

void RegisterFlags(const TCommandInstaller& install)
{
    OnTarget(install, cmdShow, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (!t.Visible())
            t.SetVisible(true);
    });
    OnTarget(install, cmdHide, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (t.Visible())
            t.SetVisible(false);
    });
    OnTarget(install, cmdSwapVisible, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.SetVisible(!t.Visible()); });
    OnTarget(install, cmdActive, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (!t.Active())
            t.SetActive(true);
    });
    OnTarget(install, cmdDeactive, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (t.Active())
            t.SetActive(false);
    });
    OnTarget(install, cmdSwapActive, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.SetActive(!t.Active()); });
    OnTarget(install, cmdDie, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.Die(); });
    OnTarget(install, cmdShowAndActive, [](TVXObjBase& t, TMacroItem&, TRunState&) {
        if (!t.Visible())
            t.SetVisible(true);
        t.SetActive(true);
    });
    OnTarget(install, cmdMakeFloat,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { SetFloatWhenClick(t, Nonzero(item.IPara1)); });
    OnTarget(install, cmdSwapFloat, [](TVXObjBase& t, TMacroItem&, TRunState&) { SetFloatWhenClick(t, !t.FFloatWhenClick); });
    OnTarget(install, cmdEnableEndEvent,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.EnableEndEvent = Nonzero(item.IPara1); });
    OnTarget(install, cmdEnableOnClick,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.EnableClickEvent = Nonzero(item.IPara1); });
    OnTarget(install, cmdEnableCollide,
             [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.EnableCollideEvent = Nonzero(item.IPara1); });
    OnTarget(install, cmdSwapCollide, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.FCollide = !t.FCollide; });
    OnTarget(install, cmdFloat, [](TVXObjBase& t, TMacroItem&, TRunState&) { t.Float(); });
    On(install, cmdSetFocus, [](TMacroItem& item, TRunState& run) {
        if (TVXObjBase* target = Target(item))
            target->SetFocus();
        else
            run.Scene.SetFocus(nullptr);
    });
    OnTarget(install, cmdTurnAnimation, [](TVXObjBase& t, TMacroItem& item, TRunState&) {
        t.TurnAnimation(item.Text1(), Nonzero(item.IPara2));
    });
}

// ---- Position, pictures, motion, z-order, cloning and deletion ----

void RegisterMotion(const TCommandInstaller& install)
{
    OnTarget(install, cmdSetXPos, [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.SetXPos(float(item.IPara1)); });
    OnTarget(install, cmdSetYPos, [](TVXObjBase& t, TMacroItem& item, TRunState&) { t.SetYPos(float(item.IPara1)); });
    OnTarget(install, cmdSetDib, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        const int32_t id = RoundScript(item.IPara1);
        // An index outside the picture list shows no picture.
        const bool inList = id >= 0 && id < run.Scene.DibCount();
        TDibObject* picture = inList ? run.Scene.GetDib(id) : nullptr;
        t.AssignDib(inList ? uint16_t(id) : uint16_t(0xFFFF), picture);
    });
    OnTarget(install, cmdPlayFrames, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        run.Scene.PlayFrames(&t, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    OnTarget(install, cmdPlayFramesEx, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        run.Scene.PlayFramesEx(&t, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    // Without a target the pen still moves to the point.
    On(install, cmdPathTo, [](TMacroItem& item, TRunState& run) {
        run.Scene.PathTo(Target(item), float(item.IPara1), float(item.IPara2));
    });
    OnTarget(install, cmdPathFrom, [](TVXObjBase& t, TMacroItem& item, TRunState&) {
        const auto* mover = item.objPara1.As<IVXPathMoverKind>();
        t.PathFrom(mover ? mover->PathPoints() : nullptr, Nonzero(item.IPara2));
    });
    OnTarget(install, cmdBury, [](TVXObjBase& t, TMacroItem&, TRunState& run) { run.Scene.DeleteThis(&t); });
    OnTarget(install, cmdNewFrom, [](TVXObjBase& t, TMacroItem&, TRunState& run) {
        if (!run.Scene.Designing)
            run.Scene.NewFrom(&t);
    });
    On(install, cmdSetCurrent, [](TMacroItem& item, TRunState& run) { run.Scene.CurrentObj = item.Obj0; });
    OnTarget(install, cmdMoveFront, [](TVXObjBase& t, TMacroItem&, TRunState& run) {
        run.Scene.PrepareMove(TObjMoveInfo::BringToFront, &t, nullptr);
    });
    OnTarget(install, cmdMoveBack, [](TVXObjBase& t, TMacroItem&, TRunState& run) {
        run.Scene.PrepareMove(TObjMoveInfo::SendToBack, &t, nullptr);
    });
    OnTarget(install, cmdMoveAbove, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
        if (TVXObjBase* origin = item.objPara1.Get())
            run.Scene.PrepareMove(TObjMoveInfo::MoveAbove, &t, origin);
    });
    OnTarget(install, cmdMoveBelow, [](TVXObjBase& t, TMacroItem& item, TRunState& run) {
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

void RegisterCalls(const TCommandInstaller& install)
{
    OnTarget(install, cmdCallProc, CallEvent<TVXEventSlot::Proc, ecProc>);
    OnTarget(install, cmdCallOnClick, CallEvent<TVXEventSlot::Click, ecClick>);
    OnTarget(install, cmdCallOnAction, CallEvent<TVXEventSlot::Action, ecAction>);
    OnTarget(install, cmdCallMouseDown, CallEvent<TVXEventSlot::MouseDown, ecMouseDown>);
    OnTarget(install, cmdCallMouseUp, CallEvent<TVXEventSlot::MouseUp, ecMouseUp>);
    OnTarget(install, cmdCallDrop, CallEvent<TVXEventSlot::Drop, ecDrop>);
    OnTarget(install, cmdCallOnMove, CallEvent<TVXEventSlot::Move, ecMove>);
    OnTarget(install, cmdCallOnEnd, CallEvent<TVXEventSlot::End, ecEnd>);
    OnTarget(install, cmdCallOnCollide, CallEvent<TVXEventSlot::Collide, ecCollide>);
    OnTarget(install, cmdCallOnSoundEnd, CallEvent<TVXEventSlot::SoundEnd, ecSoundEnd>);
    OnTarget(install, cmdCallOnUser, CallEvent<TVXEventSlot::User, ecUser>);
    On(install, cmdCallMainProc, [](TMacroItem&, TRunState& run) {
        RunCalled(run.Scene.SceneMacro(SceneMacro::OnProc), run, SceneMacro::OnProc);
    });
}

// ---- Events to the host ----

void RegisterHostEvents(const TCommandInstaller& install)
{
    // Through ToHost: from background work the events wait for the frame loop
    // (the target then read again, as it may have gone meanwhile).
    On(install, cmdRaiseEvent, [](TMacroItem& item, TRunState& run) {
        if (!run.Scene.OnUserEvent)
            return;
        TVXScene* scene = &run.Scene;
        run.Scene.ToHost([scene, target = TVXObjRef(Target(item)), a = RoundScript(item.IPara1),
                          b = RoundScript(item.IPara2)] {
            if (scene->OnUserEvent)
                scene->OnUserEvent(scene, target.Get(), a, b);
        }, QStringLiteral("RaiseEvent"));
    });
    On(install, cmdRaiseString, [](TMacroItem& item, TRunState& run) {
        if (!run.Scene.OnStringEvent)
            return;
        TVXScene* scene = &run.Scene;
        run.Scene.ToHost([scene, target = TVXObjRef(Target(item)), a = RoundScript(item.IPara1),
                          text = item.Text2()] {
            if (scene->OnStringEvent)
                scene->OnStringEvent(scene, target.Get(), a, text);
        }, QStringLiteral("RaiseString"));
    });
    On(install, cmdRaiseError, [](TMacroItem& item, TRunState& run) {
        if (!run.Scene.OnError)
            return;
        TVXScene* scene = &run.Scene;
        run.Scene.ToHost([scene, code = RoundScript(item.IPara1), text = item.Text2()] {
            if (scene->OnError)
                scene->OnError(scene, code, text);
        }, QStringLiteral("RaiseError"));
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

void RegisterHandles(const TCommandInstaller& install)
{
    On(install, cmdSetArray, [](TMacroItem& item, TRunState& run) {
        if (const int32_t handle = VariableHandle(item, run))
            run.State.ObjectManager().SetArrayValue(handle, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    On(install, cmdFreeArray, [](TMacroItem& item, TRunState& run) {
        if (const int32_t handle = VariableHandle(item, run))
            run.State.ObjectManager().FreeArray(handle);
    });
    On(install, cmdFreeData, [](TMacroItem& item, TRunState& run) {
        if (const int32_t handle = VariableHandle(item, run))
            run.State.ObjectManager().FreeData(handle);
    });
    // Every reference to the picture reads as no object afterwards; objects
    // that are not script pictures are left alone.
    On(install, cmdFreeDib, [](TMacroItem& item, TRunState& run) {
        run.State.ObjectManager().Pictures().Free(item.Obj0.Get());
    });
}

} // namespace

void RegisterObjectCommands(const TCommandInstaller& install)
{
    RegisterFlags(install);
    RegisterMotion(install);
    RegisterCalls(install);
    RegisterHostEvents(install);
    RegisterHandles(install);
}

} // namespace mirelo
