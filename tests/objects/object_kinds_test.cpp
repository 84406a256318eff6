#include "objects/object_kinds.h"

#include "engine/vx_factory.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

TEST(ObjectKinds, RegistrationIsRepeatable)
{
    RegisterObjectKinds();
    RegisterObjectKinds();
    EXPECT_NE(VXKinds::Find(36), nullptr);
}

} // namespace
} // namespace mirelo
