#include "script/handle_table.h"

namespace mirelo {

TVXObjectManager::TVXObjectManager() = default;
TVXObjectManager::~TVXObjectManager() = default;

void TVXObjectManager::Clear()
{
}

int32_t TVXObjectManager::Count() const
{
    return 0;
}

} // namespace mirelo
