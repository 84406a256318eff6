/*
 * Tests three groups of helpers: rounding of doubles to integers, Windows-1252 byte mapping, and
 * the zlib deflate and inflate wrappers, including their size caps and their refusal of damaged
 * input.
 */
#include "platform/arith.h"
#include "platform/codepage.h"
#include "platform/zlib_codec.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo {

TEST(Round, HalvesGoToTheEvenNeighbourAndNaNAndOverflowAreTamed)
{
    struct Case {
        double In;
        int32_t Out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round to the even neighbour, so 2.5 gives 2 and 2147483646.5 gives 2147483646. Values
    // beyond the int32 range and infinities saturate at the limits, and NaN gives 0.
    const Case cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 3.5, 4 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 },
        { 0.49999999, 0 }, { 0.50000001, 1 }, { -0.7, -1 }, { 1e300, INT32_MAX }, { -1e300, INT32_MIN },
        { inf, INT32_MAX }, { -inf, INT32_MIN }, { std::nan(""), 0 }, { 2147483646.5, 2147483646 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round(c.In), c.Out) << c.In;
    // Round64 works past 32 bits.
    EXPECT_EQ(Round64(4294967296.5), 4294967296);
    // Around 2^52, where every double is whole or a half.
    EXPECT_EQ(Round64(4503599627370495.5), 4503599627370496);
    EXPECT_EQ(Round64(4503599627370494.5), 4503599627370494);
    EXPECT_EQ(Round64(-4503599627370495.5), -4503599627370496);
    EXPECT_EQ(Round64(4503599627370497.0), 4503599627370497);
    EXPECT_EQ(Round64(-0.0), 0);
    // Even at 1e15, halves still go to the even neighbour: +0.5 rounds down and +1.5 rounds up to
    // +2.
    EXPECT_EQ(Round64(1e15 + 0.5), 1000000000000000);
    EXPECT_EQ(Round64(1e15 + 1.5), 1000000000000002);
    // 9.3e18 lies above INT64_MAX, so the result saturates.
    EXPECT_EQ(Round64(9.3e18), INT64_MAX);
    // Trunc cuts toward zero, gives 0 for NaN and saturates as Round does.
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(std::nan("")), 0);
    EXPECT_EQ(Trunc(1e12), INT32_MAX);
}

TEST(Codepage, Windows1252MapsBothWays)
{
    using namespace platform;
    struct Case {
        uint8_t Byte;
        char16_t Char;
    };
    // 0x81, which Windows-1252 leaves unassigned, maps to U+0081 in both directions.
    const Case cases[] = { { 0x41, u'A' }, { 0x80, 0x20AC }, { 0x93, 0x201C }, { 0x9F, 0x0178 }, { 0xE9, 0x00E9 }, { 0x81, 0x0081 } };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.Byte), c.Char) << int(c.Byte);
        EXPECT_EQ(UnicodeToCp1252(c.Char), c.Byte) << int(c.Byte);
    }
    EXPECT_EQ(UnicodeToCp1252(0x0110), '?') << "Đ has no Windows-1252 byte";
    // All 256 bytes survive the round trip, so no two bytes share a character.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(uint8_t(b))), b);
}

TEST(Zlib, RoundTripAndRefusals)
{
    using namespace platform;
    const QByteArray plain = test::PatternBytes(100000);
    const QByteArray packed = ZDeflate(plain.constData(), size_t(plain.size()));
    ASSERT_FALSE(packed.isEmpty());
    QByteArray out;
    ASSERT_TRUE(ZInflate(packed.constData(), size_t(packed.size()), out));
    EXPECT_EQ(out, plain);
    // ZInflateExact succeeds only when the output is exactly the expected size. One byte fewer or
    // one byte more both fail.
    EXPECT_TRUE(ZInflateExact(packed.constData(), size_t(packed.size()), size_t(plain.size()), out));
    EXPECT_FALSE(ZInflateExact(packed.constData(), size_t(packed.size()), size_t(plain.size()) - 1, out));
    EXPECT_FALSE(ZInflateExact(packed.constData(), size_t(packed.size()), size_t(plain.size()) + 1, out));
    // A failed inflate leaves the output empty.
    EXPECT_TRUE(out.isEmpty());
    // The optional cap is inclusive: output larger than the cap fails, and output equal to it
    // passes.
    EXPECT_FALSE(ZInflate(packed.constData(), size_t(packed.size()), out, size_t(plain.size()) - 1)) << "over the cap";
    EXPECT_TRUE(ZInflate(packed.constData(), size_t(packed.size()), out, size_t(plain.size()))) << "exactly the cap";
    EXPECT_FALSE(ZInflate(packed.constData(), size_t(packed.size()) - 1, out)) << "truncated";
    QByteArray badSum = packed;
    badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 1);
    EXPECT_FALSE(ZInflate(badSum.constData(), size_t(badSum.size()), out)) << "checksum";
    // Null input with zero length fails.
    EXPECT_FALSE(ZInflate(nullptr, 0, out));
}

TEST(Zlib, ABombStopsAtTheCap)
{
    using namespace platform;
    // 64 MiB of zeros packs to under 100 KiB at level 9. With a 1 MiB cap, inflating must fail and
    // leave the output empty.
    const QByteArray zeros(64 * 1024 * 1024, '\0');
    const QByteArray packed = ZDeflate(zeros.constData(), size_t(zeros.size()), 9);
    ASSERT_LT(packed.size(), 100 * 1024);
    QByteArray out;
    EXPECT_FALSE(ZInflate(packed.constData(), size_t(packed.size()), out, 1024 * 1024));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace mirelo
