// The registered kinds and their descriptors: every kind that has landed gives
// the facts its code has in the kind table, and nothing else answers to codes
// that are no kinds.

#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mirelo {
namespace {

bool In(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST(ObjectKinds, RegistrationIsRepeatable)
{
    RegisterObjectKinds();
    RegisterObjectKinds();
    EXPECT_NE(VXKinds::Find(kind::Group), nullptr);
}

// The fixed sets of the kind table; a kind that registers must give its code's facts.
TEST(ObjectKinds, EveryRegisteredKindGivesTheFactsOfItsCode)
{
    RegisterObjectKinds();
    const std::vector<int> table = {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30,
        31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
        58, 59, 60, 61, 62, 63, 255};
    const std::vector<int> pictures = {1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 21, 25, 26, 27, 33, 41, 44, 61};
    const std::vector<int> drawing = {1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21, 22, 25, 26, 27, 33, 41, 44, 61};
    const std::vector<int> noScenePicture = {0, 22, 24, 28, 29, 30, 31, 32, 34, 35, 37, 38, 39, 40, 42, 43, 44, 45,
        46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 62, 255};
    const std::vector<int> groupLike = {36, 57};
    int registered = 0;
    for (int code = 0; code < 256; ++code) {
        const TVXKindInfo* info = VXKinds::Find(uint8_t(code));
        if (!info)
            continue;
        ++registered;
        SCOPED_TRACE(code);
        EXPECT_TRUE(In(table, code));
        EXPECT_EQ(info->Code, code);
        EXPECT_FALSE(info->ClassName.isEmpty());
        EXPECT_EQ(info->Facts.PictureKind, In(pictures, code));
        EXPECT_EQ(info->Facts.DrawingObject, In(drawing, code));
        EXPECT_EQ(info->Facts.NoScenePicture, In(noScenePicture, code));
        EXPECT_EQ(info->Facts.GroupLike, In(groupLike, code));
        // Reading and cloning make an object of the kind.
        ASSERT_TRUE(info->Copy);
        auto source = std::make_unique<TVXObjBase>();
        std::unique_ptr<TVXObjBase> copy = info->Copy(*source);
        ASSERT_TRUE(copy);
    }
    EXPECT_GE(registered, 4);
}

} // namespace
} // namespace mirelo
