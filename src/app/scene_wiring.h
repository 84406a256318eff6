#pragma once

// What the program gives a player before it plays: the script language for
// both scenes, a sound manager on the sound device (silent without one), and
// the script layer's player hooks (shared application variables, the step
// budget of every frame).

#include <QString>

namespace mirelo {

class TVXPlayer;

void WireScenePlayer(TVXPlayer& player, const QString& soundFolder);
// New sound managers for both scenes whose PlayFile finds names in
// soundFolder (and the content folders).
void WireSceneSounds(TVXPlayer& player, const QString& soundFolder);

} // namespace mirelo
