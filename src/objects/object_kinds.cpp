#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
    RegisterBackgroundKind();
    RegisterDrawAndHostKinds();
}

} // namespace mirelo
