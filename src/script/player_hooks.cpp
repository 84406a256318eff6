/*
 * Links the player's hooks to each scene's script state: ShareAppVars points the scene's state,
 * made on first use, at the player's one application list, and NewFrame refills a scene's step
 * budget.
 */
#include "script/player_hooks.h"

#include "engine/vx_scene.h"
#include "script/scene_script_state.h"

namespace mirelo {

namespace {
constexpr uint8_t kNumberVar = 2;
constexpr uint8_t kTextVar = 3;
} // namespace

void TScriptPlayerHooks::ShareAppVars(TVXScene& scene)
{
    TSceneScriptState::Of(scene).AppVarList = &FAppVars;
}

void TScriptPlayerHooks::ClearAppVars()
{
    FAppVars.FreeAll();
}

void TScriptPlayerHooks::SetAppVarText(const QString& name, const QString& value)
{
    // Only an existing variable of the matching type changes; a missing name or a number variable
    // leaves the list untouched, and nothing is created.
    if (TVariableItem* item = FAppVars.GetVar(name); item && item->VarType == kTextVar)
        item->SetText(value);
}

void TScriptPlayerHooks::SetAppVarNumber(const QString& name, float value)
{
    if (TVariableItem* item = FAppVars.GetVar(name); item && item->VarType == kNumberVar)
        item->Value = value;
}

void TScriptPlayerHooks::NewFrame(TVXScene& scene)
{
    // Unlike ShareAppVars, this never creates the script state; a scene without it has no budget
    // to refill.
    if (auto* state = dynamic_cast<TSceneScriptState*>(scene.ScriptData.get()))
        state->NewFrame();
}

} // namespace mirelo
