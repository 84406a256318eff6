#include "engine/vx_dib_entry.h"

#include "graphics/vx_dib_obj.h"

namespace mirelo {

TDibEntry::TDibEntry() = default;
TDibEntry::~TDibEntry() = default;

} // namespace mirelo
