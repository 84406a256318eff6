/*
 * Runs a custom macro list for an object with a fresh variable list. That list uses the scene's
 * script memory and is filled from the caller's variables. RunCustomScriptInOut also copies each
 * variable's final value back into the caller's entries once the run scope has ended.
 */
#include "objects/custom_script.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "script/formula_functions.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

namespace mirelo {

void RunCustomScript(TMacroList* list, TVXObjBase* obj, std::initializer_list<TCustomScriptVar> vars)
{
    TVXScene* scene = list ? list->Scene() : nullptr;
    if (!scene || scene->Designing)
        return;
    TVariableList locals;
    locals.SetMemory(&TSceneScriptState::Of(*scene).Memory);
    for (const TCustomScriptVar& v : vars) {
        // An object variable carries both the object's value and the object; every other variable
        // is a number.
        if (v.Object)
            locals.AddVar(v.Name, vk::kObject, v.Object->ObjectValue(), QString(), v.Object);
        else
            locals.AddVar(v.Name, vk::kNumber, v.Number);
    }
    const TVXScene::TRunScope scope(*scene);
    ExecuteCustom(*list, obj, locals);
}

void RunCustomScriptInOut(TMacroList* list, TVXObjBase* obj, std::vector<TCustomScriptValue>& vars)
{
    TVXScene* scene = list ? list->Scene() : nullptr;
    if (!scene || scene->Designing)
        return;
    TVariableList locals;
    locals.SetMemory(&TSceneScriptState::Of(*scene).Memory);
    for (const TCustomScriptValue& v : vars) {
        if (v.IsText)
            locals.AddVar(v.Name, vk::kText, 0, v.Text);
        else
            locals.AddVar(v.Name, vk::kNumber, v.Number);
    }
    {
        // The inner block ends the run scope before any value is read back.
        const TVXScene::TRunScope scope(*scene);
        ExecuteCustom(*list, obj, locals);
    }
    for (TCustomScriptValue& v : vars) {
        const TVariableItem* item = locals.GetVar(v.Name);
        // A variable the run no longer holds leaves the caller's entry as it was.
        if (!item)
            continue;
        // The entry's own IsText flag picks the field: a text entry takes StValue, a number entry
        // takes Value.
        if (v.IsText)
            v.Text = item->StValue;
        else
            v.Number = item->Value;
    }
}

} // namespace mirelo
