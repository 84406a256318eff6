#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {

TEST(Stream, Placeholder) { TMemoryStream s; EXPECT_EQ(s.Size(), 0); }

} // namespace mirelo
