#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"

#include <gtest/gtest.h>

namespace mirelo {

namespace {

// Ten bytes 0..9.
TMemoryStream Digits()
{
    TMemoryStream s;
    for (uint8_t b = 0; b < 10; ++b)
        s.WriteU8(b);
    return s;
}

} // namespace

// Each window is cut to what the parent holds; reading it whole gives exactly
// the window's bytes and stops at its end, whatever the count asked for.
TEST(SubStream, WindowsAreCutToTheParentAndReadsStopAtTheirEnd)
{
    struct Case {
        int64_t Start, Size;
        int64_t ExpectStart, ExpectSize;
    };
    const Case cases[] = {
        { 2, 5, 2, 5 }, // inside
        { 0, 10, 0, 10 }, // the whole parent
        { 7, 5, 7, 3 }, // runs past the end: cut
        { 10, 4, 10, 0 }, // starts at the end: empty
        { 25, 4, 10, 0 }, // starts past the end: empty
        { -3, 4, 0, 4 }, // a negative start counts from 0
        { 3, -1, 3, 0 }, // a negative size is empty
        { 3, INT64_MAX, 3, 7 }, // a size that would overflow
    };
    for (const Case& c : cases) {
        TMemoryStream parent = Digits();
        TSubStream window(parent, c.Start, c.Size);
        EXPECT_EQ(window.Start(), c.ExpectStart) << c.Start << "+" << c.Size;
        EXPECT_EQ(window.Size(), c.ExpectSize) << c.Start << "+" << c.Size;
        uint8_t buffer[32] = {};
        EXPECT_EQ(window.Read(buffer, sizeof buffer), c.ExpectSize) << c.Start << "+" << c.Size;
        for (int64_t i = 0; i < c.ExpectSize; ++i)
            EXPECT_EQ(buffer[i], uint8_t(c.ExpectStart + i));
        EXPECT_EQ(window.Read(buffer, 1), 0) << "nothing after the window's end";
        EXPECT_THROW(window.ReadBuffer(buffer, 1), EReadError);
    }
}

TEST(SubStream, SeeksAreWithinTheWindowAndTheParentMayMoveInBetween)
{
    TMemoryStream parent = Digits();
    TSubStream window(parent, 4, 4); // bytes 4..7
    EXPECT_EQ(window.Seek(-1, TSeekOrigin::End), 3);
    EXPECT_EQ(window.ReadU8(), 7);
    EXPECT_EQ(window.Seek(-100, TSeekOrigin::Current), 0) << "no position before the start";
    parent.SetPosition(0); // another user of the parent
    EXPECT_EQ(window.ReadU8(), 4);
    EXPECT_EQ(window.Seek(50, TSeekOrigin::Beginning), 50) << "past the end, like any stream";
    uint8_t b = 0;
    EXPECT_EQ(window.Read(&b, 1), 0);
    EXPECT_EQ(window.Seek(INT64_MAX, TSeekOrigin::Current), INT64_MAX) << "no overflow";
    EXPECT_EQ(window.End(), 8);

    TMemoryStream other = Digits();
    other.SetPosition(6);
    TSubStream next = TSubStream::FromPosition(other, 100);
    EXPECT_EQ(next.Start(), 6);
    EXPECT_EQ(next.Size(), 4);
}

TEST(SubStream, WritesLandInsideTheWindowOnly)
{
    TMemoryStream parent = Digits();
    TSubStream window(parent, 3, 3); // bytes 3..5
    const uint8_t ones[5] = { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5 };
    window.SetPosition(1);
    EXPECT_EQ(window.Write(ones, sizeof ones), 2) << "cut at the window's end";
    EXPECT_EQ(window.Write(ones, 1), 0);
    EXPECT_THROW(window.WriteBuffer(ones, 1), EWriteError);
    EXPECT_THROW(window.SetSize(1), EStreamError);
    EXPECT_EQ(parent.Size(), 10) << "the parent never grows";
    const QByteArray bytes = parent.Bytes();
    const uint8_t expected[10] = { 0, 1, 2, 3, 0xA1, 0xA2, 6, 7, 8, 9 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(uint8_t(bytes[i]), expected[i]) << i;
}

} // namespace mirelo
