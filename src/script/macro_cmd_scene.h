#pragma once

// The script commands that hand their work to the scene: sounds, the pen and
// the view, list and table objects, and the tasks the player carries out for
// a scene (loading scenes, pausing, application data).

namespace mirelo {

// Installs the handlers of these commands with SetMacroCommandHandler. Safe to
// call more than once.
void RegisterSceneCommands();

} // namespace mirelo
