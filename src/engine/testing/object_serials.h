#pragma once

// For tests that run the same script in two scenes one after the other and
// compare what it left: objects made from now on are numbered from `next`
// again, so that the second scene's objects carry the numbers the first
// scene's had (scripts see an object's number in arithmetic).

#include <cstdint>

namespace mirelo::testing {

void SetNextObjectSerial(uint32_t next);

} // namespace mirelo::testing
