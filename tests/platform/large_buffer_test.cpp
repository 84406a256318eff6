#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace mirelo::platform {

// Buffers of every size hold what is written to them; a large one let go is
// taken again by the next request it is large enough for, and not by a larger
// one; moving hands the memory over once.
TEST(LargeBuffer, HoldsItsBytesAndIsTakenAgain)
{
    TLargeBuffer::ReleaseSpare();
    for (const size_t size : { size_t(0), size_t(1), size_t(4096), size_t(3) << 20 }) {
        SCOPED_TRACE(size);
        TLargeBuffer b = TLargeBuffer::Allocate(size);
        ASSERT_FALSE(b.Empty());
        EXPECT_EQ(b.Size(), size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Data()) % 64, 0u);
        if (size > 0) {
            std::memset(b.Data(), 0x5a, size);
            EXPECT_EQ(b.Data()[size - 1], 0x5a);
        }
    }

    const char* first = nullptr;
    {
        TLargeBuffer a = TLargeBuffer::Allocate(size_t(5) << 20);
        first = a.Data();
        a.Data()[0] = 1;
    }
    TLargeBuffer again = TLargeBuffer::Allocate(size_t(4) << 20);
    EXPECT_EQ(again.Data(), first) << "the kept buffer, large enough";
    EXPECT_EQ(again.Size(), size_t(4) << 20);
    TLargeBuffer moved = std::move(again);
    EXPECT_TRUE(again.Empty());
    EXPECT_EQ(moved.Data(), first);
    moved = TLargeBuffer(); // let go: kept again
    TLargeBuffer larger = TLargeBuffer::Allocate(size_t(9) << 20);
    EXPECT_NE(larger.Data(), first) << "too small for this one";
    std::memset(larger.Data(), 1, larger.Size());
    TLargeBuffer::ReleaseSpare();
    TLargeBuffer fresh = TLargeBuffer::Allocate(size_t(4) << 20);
    EXPECT_FALSE(fresh.Empty());
}

} // namespace mirelo::platform
