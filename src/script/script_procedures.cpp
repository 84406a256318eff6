#include "script/script_procedures.h"

#include "engine/script_runner.h"
#include "engine/vx_scene.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/scene_threads.h"
#include "script/script_caps.h"
#include "script/script_log.h"
#include "script/script_run.h"
#include "script/script_variables.h"

#include <memory>

namespace mirelo {

namespace {

QString MarkedType(uint8_t type)
{
    return type == 2 ? QStringLiteral("~INumber~i") : QStringLiteral("~IString~i");
}

// The number of lines of a compiled body; 0 for a body kept as text.
int32_t BodyLineCount(TMacroList& body)
{
    auto* items = dynamic_cast<TMacroItemList*>(&body);
    return items ? items->Count() : 0;
}

// Runs every line of a body; a Break ends only the body.
void RunBody(TMacroList& body, TVXObjBase* obj, TVariableList& locals)
{
    int32_t count = BodyLineCount(body);
    if (count > 0)
        RunMacroRange(body, obj, locals, 0, count - 1);
}

// Binds the parameters of proc from the call's argument tokens, evaluated in
// the caller's context, into a new local list.
std::unique_ptr<TVariableList> BindParameters(const TProcedureInfo& proc, TVXScene& scene, const TToken* args,
                                              TFormulaContext& caller)
{
    auto locals = std::make_unique<TVariableList>();
    locals->SetMemory(&TSceneScriptState::Of(scene).Memory);
    const TFormula* argList = args ? args->ttkChildExpr.get() : nullptr;
    TFormulaContext context = caller;
    if (!context.FScene)
        context.FScene = &TSceneScriptState::Of(scene).Formulas();
    if (!context.FFunctions)
        context.FFunctions = &BuiltinFormulaFunctions();
    for (size_t k = 0; k < proc.piParams.size(); ++k) {
        const TProcedureParam& param = proc.piParams[k];
        TVariableItem* item = locals->AddVar(param.Name, param.Type);
        const TToken* arg = argList ? argList->GetItems(int(k)) : nullptr;
        if (!arg)
            continue;
        TFormulaValue value;
        uint8_t kind = arg->GetValue(context, value);
        switch (kind) {
        case vk::kNumber:
            if (item->VarType == vk::kNumber)
                item->Value = value.FNumber;
            else
                item->SetText(value.FText);
            break;
        case vk::kText:
            if (item->VarType == vk::kText)
                item->SetText(value.FText);
            else
                item->Value = 0;
            break;
        case vk::kObject:
            if (item->VarType == vk::kNumber) {
                item->VarType = vk::kObject;
                item->ObjValue = value.FObject;
                item->Value = ObjectNumber(value.FObject.Get());
            }
            break;
        default: break;
        }
    }
    return locals;
}

// False, and the whole run ends, when a call would nest the run's lists
// deeper than the cap (its arguments are then not evaluated either).
bool CallDepthLeft(const TProcedureInfo& proc, TVXScene& scene)
{
    TScriptRun* run = TScriptRun::Of(&scene);
    if (!run || run->Depth < kMaxScriptCallDepth)
        return true;
    run->Stop(QStringLiteral("Script stopped at line %1: procedure %2 not called, calls nested deeper than %3")
                  .arg(run->CurrentLine)
                  .arg(proc.piName)
                  .arg(kMaxScriptCallDepth));
    return false;
}

} // namespace

QString FormatDeclaration(const TProcedureInfo& proc)
{
    QString text = proc.piReturnType != 0 ? QStringLiteral("~MFunction~m ") : QStringLiteral("~MSub~m ");
    text += QStringLiteral("~B") + proc.piName + QStringLiteral("~b");
    if (!proc.piParams.empty()) {
        text += QStringLiteral(" (");
        for (size_t i = 0; i < proc.piParams.size(); ++i) {
            if (i > 0)
                text += QStringLiteral(", ");
            text += proc.piParams[i].Name + QLatin1Char(' ') + MarkedType(proc.piParams[i].Type);
        }
        text += QLatin1Char(')');
    }
    if (proc.piReturnType != 0)
        text += QStringLiteral(" : ") + MarkedType(proc.piReturnType);
    return text;
}

void ReplaceProcedures(TProcedureList& list, const TProcedureList& procs)
{
    for (const auto& other : procs.Items()) {
        if (TProcedureInfo* own = list.GetProc(other->piName)) {
            if (own == other.get())
                continue;
            own->piName = other->piName;
            own->piParams = other->piParams;
            own->piMacro = other->piMacro ? other->piMacro->Clone() : nullptr;
        } else {
            list.Add(other->Clone());
        }
    }
}

void SetVariable(TSceneScriptState& state, TVariableList* local, const QString& name, bool setLine,
                 uint8_t lastReturnType, double number, const QString& text, TVXObjBase* object,
                 TVariableLookupCache* cache)
{
    TVariableItem* item = cache ? FindVariable(local, &state.GlobalVarList, state.AppVarList, name, *cache)
                                : FindVariable(local, &state.GlobalVarList, state.AppVarList, name);
    if (!item) {
        if (!setLine || !local)
            return;
        uint8_t type = lastReturnType == vk::kText ? vk::kText
            : lastReturnType == vk::kObject        ? vk::kObject
                                                   : vk::kNumber;
        item = local->AddVar(name.startsWith(u'$') ? name : QLatin1Char('$') + name, type);
    }
    switch (item->VarType) {
    case vk::kNumber:
        item->Value = number;
        if (object) {
            item->ObjValue = TVXObjRef(object);
            item->VarType = vk::kObject;
        } else {
            item->ObjValue.Reset();
        }
        break;
    case vk::kText: item->SetText(text); break;
    case vk::kObject:
        item->ObjValue = TVXObjRef(object);
        item->Value = ObjectNumber(object);
        break;
    default: break;
    }
}

int32_t DoProcedure(TProcedureInfo* proc, TVXScene& scene, TVXObjBase* obj, const TToken* args,
                    TFormulaContext& caller)
{
    if (!proc || !CallDepthLeft(*proc, scene))
        return -1;
    std::unique_ptr<TVariableList> locals = BindParameters(*proc, scene, args, caller);
    if (proc->piMacro) {
        proc->piMacro->SetScene(&scene);
        RunBody(*proc->piMacro, obj, *locals);
    }
    return 0;
}

void CallProcedure(TProcedureInfo* proc, TVXScene& scene, TVXObjBase* obj, const TToken* args,
                   TFormulaContext& caller)
{
    if (!proc)
        return;
    auto& results = TSceneScriptState::Of(scene).UserFunctionResultList;
    const size_t index = results.size();
    TUserFunctionResultInfo slot;
    slot.ufReturnType = proc->piReturnType;
    results.push_back(std::move(slot));
    DoProcedure(proc, scene, obj, args, caller);
    // Removed by its place (see TSceneFormulaHost::RunUserFunction).
    if (index < results.size())
        results.resize(index);
}

bool DoProcedureThread(TProcedureInfo* proc, TVXScene& scene, TVXObjBase* obj, const TToken* args,
                       TFormulaContext& caller)
{
    if (!proc)
        return false;
    std::shared_ptr<TVariableList> locals = BindParameters(*proc, scene, args, caller);
    if (!proc->piMacro)
        return true;
    // The body runs from a copy of its own, bound here on the calling thread:
    // the scene may change or free the procedure while the copy runs, and
    // the lines' evaluated fields are not shared with calls on this thread.
    std::shared_ptr<TMacroList> body = proc->piMacro->Clone();
    body->SetScene(&scene);
    if (BodyLineCount(*body) == 0)
        return true;
    TScriptRunner* runner = scene.ScriptRunner();
    if (!runner)
        runner = &DefaultMacroRunner();
    runner->AnalyzeMacroList(&scene, obj, *body);
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    return state.Threads().Start(
        [body, locals, obj, &scene, steps = state.BackgroundStepBudget, time = state.BackgroundTimeBudget]() {
            // A budget of its own for the whole run: it is not refilled by
            // the frames, so a background loop ends too.
            TScriptBudget budget;
            budget.StepBudget = steps;
            budget.TimeBudget = time;
            budget.Refill();
            {
                TScriptRun run(scene, budget);
                RunBody(*body, obj, *locals);
            }
            // The copy and the list go on this thread, outside the monitor
            // (nothing else holds them).
        },
        obj);
}

} // namespace mirelo
