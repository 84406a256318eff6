/*
 * Compiles and runs the scripts that object kinds hold apart from the event table, using the
 * scene's script runner for both steps.
 */
#include "objects/kind_scripts.h"

#include "engine/script_runner.h"
#include "engine/vx_scene.h"
#include "script/macro_runner.h"
#include "script/script_variables.h"

namespace mirelo {

std::unique_ptr<TMacroList> CompileKindScript(TVXScene* scene, TVXObjBase* obj, const QString& text)
{
    if (!scene || text.trimmed().isEmpty())
        return nullptr;
    TScriptRunner* runner = scene->ScriptRunner();
    if (!runner)
        return nullptr;
    std::unique_ptr<TMacroList> list = runner->ParseMacroText(text, true);
    // Analysis binds the parsed list to this scene and obj; a null list, where a line did not
    // parse, is returned as it is.
    if (list)
        runner->AnalyzeMacroList(scene, obj, *list);
    return list;
}

void RunKindScript(TMacroList* list, TVXObjBase* obj, TVariableList& vars)
{
    TVXScene* scene = obj ? obj->Parent() : nullptr;
    if (!list || !scene || scene->Designing)
        return;
    // The scope keeps the scene marked as running for the whole of ExecuteCustom.
    TVXScene::TRunScope run(*scene);
    ExecuteCustom(*list, obj, vars);
}

void RunKindScript(TMacroList* list, TVXObjBase* obj)
{
    // vars lives only for this call, so any values the script assigns are dropped when it returns.
    TVariableList vars;
    RunKindScript(list, obj, vars);
}

} // namespace mirelo
