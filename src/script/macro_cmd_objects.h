#pragma once

// Macro commands that act on scene objects: visibility, activity and flags,
// position, pictures and motion, z-order, cloning and deletion, calls of event
// scripts, events to the host, and the array and data handles of variables.
//
// Each command is one handler installed with SetMacroCommandHandler; a handler
// gets the line after its target and parameters were evaluated. Commands that
// need a scene object do nothing when the line's target is none (a freed
// object reads as none).

#include "script/macro_list.h"

#include <cstdint>
#include <functional>

namespace mirelo {

// Installs the handlers of the object commands through install (by default
// SetMacroCommandHandler; installing again puts back the same handlers). The
// runner's command table starts with them.
void RegisterObjectCommands(const TCommandInstaller& install = SetMacroCommandHandler);

} // namespace mirelo
