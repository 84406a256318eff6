/*
 * Prepares a player before it plays: both scenes get the default macro runner, then new sound
 * managers, and the player gets fresh script player hooks. The sound managers of both scenes are
 * replaced while the main scene's monitor is held once, so neither swap happens outside the lock.
 */
#include "app/scene_wiring.h"

#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_manager.h"
#include "script/macro_runner.h"
#include "script/player_hooks.h"

namespace mirelo {

void WireScenePlayer(TVXPlayer& player, const QString& soundFolder)
{
    for (TVXScene* scene : { &player.MainScene(), &player.SubScene() })
        scene->SetScriptRunner(&DefaultMacroRunner());
    WireSceneSounds(player, soundFolder);
    player.SetScriptHooks(std::make_unique<TScriptPlayerHooks>());
}

void WireSceneSounds(TVXPlayer& player, const QString& soundFolder)
{
    // Under the scenes' monitor: background script work never meets a
    // manager being replaced.
    TSceneLock lock(player.MainScene().Monitor());
    for (TVXScene* scene : { &player.MainScene(), &player.SubScene() })
        scene->SetSoundManager(MakeSoundManager(soundFolder));
}

} // namespace mirelo
