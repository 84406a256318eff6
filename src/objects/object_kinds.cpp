#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/vx_draw.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
    RegisterDrawAndHostKinds();
}

} // namespace mirelo
