#pragma once

// The script layer's side of the player: one list of application variables
// shared by the player's two scenes, and the step budget of each scene's
// scripts refilled every frame. The program installs it:
//   player.SetScriptHooks(std::make_unique<TScriptPlayerHooks>());

#include "engine/vx_player.h"
#include "script/script_memory.h"
#include "script/script_variables.h"

namespace mirelo {

class TScriptPlayerHooks final : public TVXPlayerScriptHooks {
public:
    void ShareAppVars(TVXScene& scene) override;
    void ClearAppVars() override;
    void SetAppVarText(const QString& name, const QString& value) override;
    void SetAppVarNumber(const QString& name, float value) override;
    void NewFrame(TVXScene& scene) override;

    TScriptPlayerHooks() { FAppVars.SetMemory(&FAppMemory); }
    TVariableList& AppVars() { return FAppVars; }

private:
    // The application variables' texts count against a budget of their own.
    TScriptMemory FAppMemory;
    TVariableList FAppVars;
};

} // namespace mirelo
