#include "engine/vx_scene.h"

#include "engine/vx_dib_entry.h"
#include "graphics/vx_dib_obj.h"

namespace mirelo {

TDibEntry* TVXScene::GetDibEntry(int32_t index) const
{
    return index >= 0 && index < DibCount() ? FDibEntries[size_t(index)].get() : nullptr;
}

void TVXScene::TryRemoveDib(int32_t id, TVXObjBase* obj)
{
    (void)id, (void)obj;
}

TDibObject* TVXScene::Reload(int32_t id)
{
    (void)id;
    return nullptr;
}

} // namespace mirelo
