#include "objects/object_kinds.h"

#include "engine/vx_factory.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
}

} // namespace mirelo
