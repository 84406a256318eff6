#pragma once

// The script commands that hand their work to the scene: sounds, the pen and
// the view, list and table objects, and the tasks the player carries out for
// a scene (loading scenes, pausing, application data).

#include "script/macro_list.h"

namespace mirelo {

// Installs the handlers of these commands through install (by default
// SetMacroCommandHandler). Safe to call more than once. The runner's command
// table starts with them.
void RegisterSceneCommands(const TCommandInstaller& install = SetMacroCommandHandler);

} // namespace mirelo
