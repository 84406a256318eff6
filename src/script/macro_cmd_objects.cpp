// The script commands that act on scene objects: visibility, activity and
// flags, position, pictures and motion, z-order, cloning and deletion, calls of
// event scripts, events to the host, and the array and data handles of
// variables. Each handler gets its line after the target and parameters were
// evaluated (script/macro_commands.h); commands that need a scene object do
// nothing when the line's target is none (a freed object reads as none).

#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "script/formula_functions.h"
#include "script/handle_table.h"
#include "script/macro_commands.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_pictures.h"
#include "script/script_variables.h"

#include <cstdint>

namespace mirelo {

namespace {

TVXObjBase* Target(const TMacroItem& item)
{
    return item.Obj0.Get();
}

bool Nonzero(double value)
{
    return value != 0;
}

void SetFloatWhenClick(TVXObjBase& obj, bool value)
{
    obj.FFloatWhenClick = value;
    if (value)
        obj.FIgnoreClick = false;
}

// Runs a list with the caller's running object as THIS. Objects the called
// script removes are freed only after the outermost run.
void RunCalled(TMacroList* list, TRunState& run, int32_t style)
{
    if (!list)
        return;
    TScriptRunner* runner = run.Scene.ScriptRunner();
    if (!runner)
        runner = &DefaultMacroRunner();
    TVXScene::TRunScope scope(run.Scene);
    runner->Execute(*list, run.Obj, style);
}

// Calls an event script of the target (CallOnClick and its siblings).
void CallEvent(TMacroItem& item, TRunState& run, TVXEventSlot slot, int32_t style)
{
    if (TVXObjBase* target = Target(item))
        RunCalled(target->EventMacro(int32_t(slot)), run, style);
}

// The handle a Number variable named by the line holds; 0 for any other line.
int32_t VariableHandle(const TMacroItem& item, TRunState& run)
{
    if (item.Fnc0 != kTargetVariable)
        return 0;
    const TVariableItem* v = FindVariable(&run.Locals, &run.State.GlobalVarList, run.State.AppVarList, item.Name);
    return v && v->VarType == vk::kNumber ? RoundScript(v->Value) : 0;
}

} // namespace

// ---- Visibility, activity and flags ----

void CmdShow(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item); t && !t->Visible())
        t->SetVisible(true);
}

void CmdHide(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item); t && t->Visible())
        t->SetVisible(false);
}

void CmdSwapVisible(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->SetVisible(!t->Visible());
}

void CmdActive(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item); t && !t->Active())
        t->SetActive(true);
}

void CmdDeactive(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item); t && t->Active())
        t->SetActive(false);
}

void CmdSwapActive(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->SetActive(!t->Active());
}

void CmdDie(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->Die();
}

void CmdShowAndActive(TMacroItem& item, TRunState&)
{
    TVXObjBase* t = Target(item);
    if (!t)
        return;
    if (!t->Visible())
        t->SetVisible(true);
    t->SetActive(true);
}

void CmdMakeFloat(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        SetFloatWhenClick(*t, Nonzero(item.IPara1));
}

void CmdSwapFloat(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        SetFloatWhenClick(*t, !t->FFloatWhenClick);
}

void CmdEnableEndEvent(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->EnableEndEvent = Nonzero(item.IPara1);
}

void CmdEnableOnClick(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->EnableClickEvent = Nonzero(item.IPara1);
}

void CmdEnableCollide(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->EnableCollideEvent = Nonzero(item.IPara1);
}

void CmdSwapCollide(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->FCollide = !t->FCollide;
}

void CmdFloat(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->Float();
}

void CmdSetFocus(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item))
        t->SetFocus();
    else
        run.Scene.SetFocus(nullptr);
}

void CmdTurnAnimation(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->TurnAnimation(item.Text1(), Nonzero(item.IPara2));
}

// ---- Position, pictures, motion, z-order, cloning and deletion ----

void CmdSetXPos(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->SetXPos(float(item.IPara1));
}

void CmdSetYPos(TMacroItem& item, TRunState&)
{
    if (TVXObjBase* t = Target(item))
        t->SetYPos(float(item.IPara1));
}

void CmdSetDib(TMacroItem& item, TRunState& run)
{
    TVXObjBase* t = Target(item);
    if (!t)
        return;
    const int32_t id = RoundScript(item.IPara1);
    // An index outside the picture list shows no picture.
    const bool inList = id >= 0 && id < run.Scene.DibCount();
    TDibObject* picture = inList ? run.Scene.GetDib(id) : nullptr;
    t->AssignDib(inList ? uint16_t(id) : uint16_t(0xFFFF), picture);
}

void CmdPlayFrames(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item))
        run.Scene.PlayFrames(t, RoundScript(item.IPara1), RoundScript(item.IPara2));
}

void CmdPlayFramesEx(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item))
        run.Scene.PlayFramesEx(t, RoundScript(item.IPara1), RoundScript(item.IPara2));
}

// Without a target the pen still moves to the point.
void CmdPathTo(TMacroItem& item, TRunState& run)
{
    run.Scene.PathTo(Target(item), float(item.IPara1), float(item.IPara2));
}

void CmdPathFrom(TMacroItem& item, TRunState&)
{
    TVXObjBase* t = Target(item);
    if (!t)
        return;
    const auto* mover = item.objPara1.As<IVXPathMoverKind>();
    t->PathFrom(mover ? mover->PathPoints() : nullptr, Nonzero(item.IPara2));
}

void CmdBury(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item))
        run.Scene.DeleteThis(t);
}

void CmdNewFrom(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item); t && !run.Scene.Designing)
        run.Scene.NewFrom(t);
}

void CmdSetCurrent(TMacroItem& item, TRunState& run)
{
    run.Scene.CurrentObj = item.Obj0;
}

void CmdMoveFront(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item))
        run.Scene.PrepareMove(TObjMoveInfo::BringToFront, t, nullptr);
}

void CmdMoveBack(TMacroItem& item, TRunState& run)
{
    if (TVXObjBase* t = Target(item))
        run.Scene.PrepareMove(TObjMoveInfo::SendToBack, t, nullptr);
}

void CmdMoveAbove(TMacroItem& item, TRunState& run)
{
    TVXObjBase* t = Target(item);
    if (TVXObjBase* origin = item.objPara1.Get(); t && origin)
        run.Scene.PrepareMove(TObjMoveInfo::MoveAbove, t, origin);
}

void CmdMoveBelow(TMacroItem& item, TRunState& run)
{
    TVXObjBase* t = Target(item);
    if (TVXObjBase* origin = item.objPara1.Get(); t && origin)
        run.Scene.PrepareMove(TObjMoveInfo::MoveBelow, t, origin);
}

// ---- Calling event scripts ----

void CmdCallProc(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::Proc, ecProc); }
void CmdCallOnClick(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::Click, ecClick); }
void CmdCallOnAction(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::Action, ecAction); }
void CmdCallMouseDown(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::MouseDown, ecMouseDown); }
void CmdCallMouseUp(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::MouseUp, ecMouseUp); }
void CmdCallDrop(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::Drop, ecDrop); }
void CmdCallOnMove(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::Move, ecMove); }
void CmdCallOnEnd(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::End, ecEnd); }
void CmdCallOnCollide(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::Collide, ecCollide); }
void CmdCallOnSoundEnd(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::SoundEnd, ecSoundEnd); }
void CmdCallOnUser(TMacroItem& item, TRunState& run) { CallEvent(item, run, TVXEventSlot::User, ecUser); }

void CmdCallMainProc(TMacroItem&, TRunState& run)
{
    RunCalled(run.Scene.SceneMacro(SceneMacro::OnProc), run, SceneMacro::OnProc);
}

// ---- Events to the host ----
//
// Through ToHost: from background work the events wait for the frame loop
// (the target then read again, as it may have gone meanwhile).

void CmdRaiseEvent(TMacroItem& item, TRunState& run)
{
    if (!run.Scene.OnUserEvent)
        return;
    TVXScene* scene = &run.Scene;
    run.Scene.ToHost([scene, target = TVXObjRef(Target(item)), a = RoundScript(item.IPara1),
                      b = RoundScript(item.IPara2)] {
        if (scene->OnUserEvent)
            scene->OnUserEvent(scene, target.Get(), a, b);
    }, QStringLiteral("RaiseEvent"));
}

void CmdRaiseString(TMacroItem& item, TRunState& run)
{
    if (!run.Scene.OnStringEvent)
        return;
    TVXScene* scene = &run.Scene;
    run.Scene.ToHost([scene, target = TVXObjRef(Target(item)), a = RoundScript(item.IPara1), text = item.Text2()] {
        if (scene->OnStringEvent)
            scene->OnStringEvent(scene, target.Get(), a, text);
    }, QStringLiteral("RaiseString"));
}

void CmdRaiseError(TMacroItem& item, TRunState& run)
{
    if (!run.Scene.OnError)
        return;
    TVXScene* scene = &run.Scene;
    run.Scene.ToHost([scene, code = RoundScript(item.IPara1), text = item.Text2()] {
        if (scene->OnError)
            scene->OnError(scene, code, text);
    }, QStringLiteral("RaiseError"));
}

// ---- Handles held by variables ----

void CmdSetArray(TMacroItem& item, TRunState& run)
{
    if (const int32_t handle = VariableHandle(item, run))
        run.State.ObjectManager().SetArrayValue(handle, RoundScript(item.IPara1), RoundScript(item.IPara2));
}

void CmdFreeArray(TMacroItem& item, TRunState& run)
{
    if (const int32_t handle = VariableHandle(item, run))
        run.State.ObjectManager().FreeArray(handle);
}

void CmdFreeData(TMacroItem& item, TRunState& run)
{
    if (const int32_t handle = VariableHandle(item, run))
        run.State.ObjectManager().FreeData(handle);
}

// Every reference to the picture reads as no object afterwards; objects that
// are not script pictures are left alone.
void CmdFreeDib(TMacroItem& item, TRunState& run)
{
    run.State.ObjectManager().Pictures().Free(item.Obj0.Get());
}

} // namespace mirelo
