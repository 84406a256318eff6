#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/vx_background.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
    RegisterBackgroundKind();
}

} // namespace mirelo
