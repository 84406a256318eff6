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
        if (v.Object)
            locals.AddVar(v.Name, vk::kObject, v.Object->ObjectValue(), QString(), v.Object);
        else
            locals.AddVar(v.Name, vk::kNumber, v.Number);
    }
    const TVXScene::TRunScope scope(*scene);
    ExecuteCustom(*list, obj, locals);
}

} // namespace mirelo
