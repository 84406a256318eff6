#include "base/general_types.h"

#include <gtest/gtest.h>

namespace mirelo {

TEST(GeneralTypes, Placeholder) { EXPECT_EQ(MakeLong(1, 2), 0x20001u); }

} // namespace mirelo
