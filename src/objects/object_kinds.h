#pragma once

// Registration of the scene object kinds of this layer with the object factory.

namespace mirelo {

// Registers the engine's own kinds and every kind of this layer. The program
// calls it once before it loads a scene; calling it again does no harm.
void RegisterObjectKinds();

} // namespace mirelo
