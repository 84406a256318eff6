/*
 * Checks the conversions and text helpers declared in odf_procs, each against fixed expected
 * values. Packed record dates are converted to and from date-times and to fixed-width text.
 * Month/day/year slash texts are read with the clock pinned by a fixture, which restores it on
 * teardown. The remaining tests cover hex and binary renderings, string slicing and repeating that
 * clip out-of-range counts, and opening and closing gaps of zero bytes in streams. The gap tests
 * run once for a file stream and once for a memory stream through a boolean test parameter.
 */
#include "odf/odf_procs.h"

#include "odf/odf_types.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace mirelo {

using test::PatternBytes;

namespace {

// Returns the packed form as a signed int32, the type the date functions take, so corrupt all-ones
// values can also be passed as -1.
int32_t Packed(int year, int month, int day) { return int32_t(TODFDate { uint16_t(year), uint8_t(month), uint8_t(day) }.ToPacked()); }

} // namespace

// Dates

TEST(ODFProcs, PackedDatesConvertBothWays)
{
    EXPECT_EQ(ODFDateToDateTime(Packed(2021, 3, 5)), platform::EncodeDate(2021, 3, 5));
    // The 0.75 time-of-day fraction is dropped when converting back, so the packed day is
    // unchanged.
    EXPECT_EQ(DateTimeToODFDate(platform::EncodeDate(2021, 3, 5) + 0.75), Packed(2021, 3, 5));
    EXPECT_EQ(DateTimeToODFDate(platform::EncodeDate(1, 1, 1)), Packed(1, 1, 1));
    // The cast lets the largest valid date be compared with its packed bit pattern as an unsigned
    // literal.
    EXPECT_EQ(uint32_t(DateTimeToODFDate(platform::EncodeDate(9999, 12, 31))), 0x1F0C270Fu);

    // Each value must raise: 0 is a blank date, 2021 has no February 29, month 13 and year 0 are
    // out of range, and -1 has every part at its maximum.
    for (int32_t bad : { 0, Packed(2021, 2, 29), Packed(2021, 13, 1), Packed(0, 1, 1), -1 }) {
        try {
            ODFDateToDateTime(bad);
            ADD_FAILURE() << "converted " << bad;
        } catch (const EConvertError& e) {
            // The exact message is part of the contract, not only the exception type.
            EXPECT_EQ(e.Message(), "Invalid argument to date encode");
        }
    }
}

TEST(ODFProcs, PackedDateTexts)
{
    struct Case {
        int32_t date;
        QString text;
    };
    const Case cases[] = {
        { Packed(2021, 3, 5), "03-05-2021" },
        { 0, "00-00-0000" },
        { Packed(5, 1, 9), "01-09-0005" },
        { Packed(9999, 12, 31), "12-31-9999" },
        { Packed(2021, 2, 30), "02-30-2021" }, // not checked, only written
    };
    // Each case is checked twice: once through the QString result and once through the
    // character-buffer writer.
    for (const Case& c : cases) {
        EXPECT_EQ(PackedDateToStr(c.date), c.text);
        char16_t buffer[PackedDateTextSize + 1];
        // The '#' fill shows which cells PackedDateToText wrote. fromUtf16 without a length reads
        // up to a NUL, so the next check also needs a terminator before the untouched sentinel.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        PackedDateToText(c.date, buffer);
        EXPECT_EQ(QString::fromUtf16(buffer), c.text);
        EXPECT_EQ(buffer[PackedDateTextSize], u'#');
    }

    // A corrupt record date has longer parts; the caller's buffer still holds.
    const int32_t corrupt = int32_t(0xFFFFFFFFu); // year 65535, month 255, day 255
    EXPECT_EQ(PackedDateToStr(corrupt), "255-255-65535");
    char16_t buffer[PackedDateTextSize + 2];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Writing is clipped to the limit: "255-255-65535" keeps only "255-255-65" and its terminator,
    // and the cell at the limit still holds '#'.
    PackedDateToText(corrupt, buffer, PackedDateTextSize);
    EXPECT_EQ(QString::fromUtf16(buffer), "255-255-65");
    EXPECT_EQ(buffer[PackedDateTextSize], u'#');
    // A zero limit leaves the buffer as the previous call wrote it, so its first cell is still
    // '2'.
    PackedDateToText(corrupt, buffer, 0); // writes nothing
    EXPECT_EQ(buffer[0], u'2');
}

// Every test starts with the clock at noon on 15 June 2026, so short years take that century.
// TearDown passes an empty function to end the override.
class SlashDates : public ::testing::Test {
protected:
    void SetUp() override { SetYear(2026); }
    void TearDown() override { platform::SetClockForTesting({}); }
    static void SetYear(int year)
    {
        TDateTime now = platform::EncodeDate(year, 6, 15) + 0.5;
        platform::SetClockForTesting([now] { return now; });
    }
};

TEST_F(SlashDates, MonthDayYearWithTheClocksCentury)
{
    struct Case {
        const char16_t* text;
        int year, month, day; // 0 0 0: the result is 0
    };
    // Short years take the clock's century rather than a sliding window, so "99" becomes 2099 in
    // 2026. Malformed texts give 0 rather than raising.
    const Case cases[] = {
        { u"12/25/99", 2099, 12, 25 },
        { u"12/25/1999", 1999, 12, 25 },
        { u"1/2/5", 2005, 1, 2 },
        { u"01/02/05", 2005, 1, 2 },
        { u"2/29/24", 2024, 2, 29 },
        { u"12/25/025", 25, 12, 25 }, // three characters: taken as it is
        { u"12-25-1999", 0, 0, 0 },
        { u"12/x/1999", 0, 0, 0 },
        { u"12/25", 0, 0, 0 },
        { u"12/25/", 0, 0, 0 },
        { u"/25/1999", 0, 0, 0 },
        { u"12/25/1999/1", 0, 0, 0 },
        { u"12/25/ 99", 0, 0, 0 },
        { u"12/25/1.5", 0, 0, 0 },
        { u"12/25/99999999999", 0, 0, 0 },
        { u"", 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // Rows with year 0 expect the 0 that means no date was read.
        TDateTime expected = c.year ? platform::EncodeDate(c.year, c.month, c.day) : 0;
        EXPECT_EQ(SlashDateToDateTime(QStringView(c.text)), expected) << QString::fromUtf16(c.text).toStdString();
    }

    // The text of a NUL-terminated buffer ends at its NUL.
    const QString withNul = QStringLiteral("3/4/2001") + QChar(u'\0') + QStringLiteral("junk");
    EXPECT_EQ(SlashDateToDateTime(withNul), platform::EncodeDate(2001, 3, 4));

    // With the clock in 1999, the same "99" becomes 1999, which shows the century comes from the
    // clock's year.
    SetYear(1999);
    EXPECT_EQ(SlashDateToDateTime(u"12/25/99"), platform::EncodeDate(1999, 12, 25));
}

TEST_F(SlashDates, PartsThatFormNoDateRaise)
{
    // These texts are well formed but their parts make no real date. They raise EConvertError,
    // whereas malformed text returns 0.
    for (const char16_t* text : { u"13/25/1999", u"2/29/2023", u"0/1/1999", u"1/32/1999", u"1/1/0000", u"1/1/10000", u"1/-1/1999" }) {
        try {
            SlashDateToDateTime(text);
            ADD_FAILURE() << QString::fromUtf16(text).toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to date encode");
        }
    }
}

// Texts

TEST(ODFProcs, HexAndBinaryTexts)
{
    // Negative values are written as their 32-bit two's-complement pattern in eight upper-case hex
    // digits.
    const std::pair<int32_t, QString> hex[] = {
        { 255, "000000FF" }, { -1, "FFFFFFFF" }, { 0, "00000000" }, { INT32_MIN, "80000000" }, { 0x1A2B3C4D, "1A2B3C4D" },
    };
    for (const auto& [value, text] : hex)
        EXPECT_EQ(ValueToHexStr(value), text);

    // Only the low byte counts: 261 is 0x105, so it prints as 5 does, and -1 prints as eight ones.
    const std::pair<int32_t, QString> bin[] = {
        { 5, "00000101" }, { 261, "00000101" }, { 0, "00000000" }, { 255, "11111111" }, { -1, "11111111" }, { 128, "10000000" },
    };
    for (const auto& [value, text] : bin)
        EXPECT_EQ(ByteToBinStr(value), text);
}

TEST(ODFProcs, TextHelpersClipTheirRanges)
{
    EXPECT_EQ(StrReplicate("ab", 3), "ababab");
    EXPECT_EQ(StrReplicate("ab", 0), "");
    EXPECT_EQ(StrReplicate("ab", -2), "");
    EXPECT_EQ(StrReplicate("", 5), "");
    EXPECT_EQ(StrSpace(3), "   ");
    EXPECT_EQ(StrSpace(-1), "");

    struct Slice {
        QString result;
        QString expected;
    };
    const QString s = "hello";
    // StrSubstr is 1-based and clips its start below 1: (s, 0, 2) and (s, -5, 2) both give "he",
    // and a length of INT32_MAX from 5 gives "o" without overflow. StrOverwrite writes its first
    // argument into the second from a 1-based position and keeps the second's length. At position
    // 0 the character that would land on position 0 is dropped, so "XY" gives "Ybcd", and "VWXYZ"
    // on "ab" gives "WX".
    const Slice slices[] = {
        { StrLeft(s, 2), "he" },
        { StrLeft(s, 9), "hello" },
        { StrLeft(s, 0), "" },
        { StrLeft(s, -3), "" },
        { StrRight(s, 2), "lo" },
        { StrRight(s, 9), "hello" },
        { StrRight(s, 0), "" },
        { StrRight(s, INT32_MIN), "" },
        { StrSubstr(s, 2, 3), "ell" },
        { StrSubstr(s, 0, 2), "he" },
        { StrSubstr(s, -5, 2), "he" },
        { StrSubstr(s, 4, 10), "lo" },
        { StrSubstr(s, 5, INT32_MAX), "o" },
        { StrSubstr(s, 6, 1), "" },
        { StrSubstr(s, 2, 0), "" },
        { StrSubstr(s, 2, -1), "" },
        { StrSubstr(s, INT32_MAX, INT32_MAX), "" },
        { StrOverwrite("XY", "abcd", 3), "abXY" },
        { StrOverwrite("XYZ", "abcd", 3), "abXY" },
        { StrOverwrite("XY", "abcd", 9), "abcd" },
        { StrOverwrite("XY", "abcd", 1), "XYcd" },
        { StrOverwrite("XY", "abcd", 0), "Ybcd" },
        { StrOverwrite("XY", "abcd", -1), "abcd" },
        { StrOverwrite("XY", "abcd", INT32_MIN), "abcd" },
        { StrOverwrite("XY", "abcd", INT32_MAX), "abcd" },
        { StrOverwrite("VWXYZ", "ab", 0), "WX" },
        { StrOverwrite("", "abcd", 2), "abcd" },
        { StrOverwrite("XY", "", 1), "" },
    };
    // The row number in the message identifies the failing slice, since the rows are values rather
    // than separate test cases.
    for (size_t i = 0; i < std::size(slices); ++i)
        EXPECT_EQ(slices[i].result, slices[i].expected) << "row " << i;
}

TEST(ODFProcs, RepeatedTextsFromHugeCountsStayBounded)
{
    // A huge count is capped at ODFMaxTextLength characters instead of failing.
    EXPECT_EQ(StrSpace(INT32_MAX).size(), ODFMaxTextLength);
    QString r = StrReplicate("abc", INT32_MAX);
    // The repeat stops at the last whole copy, so the length is the cap rounded down to a multiple
    // of 3.
    EXPECT_EQ(r.size(), ODFMaxTextLength / 3 * 3) << "whole copies only";
    EXPECT_TRUE(r.endsWith("abc"));
}

// Stream gaps

namespace {

// The 1-based-free byte offset of a gap in a stream and its length in bytes.
struct Gap {
    uint32_t pos;
    uint32_t size;
};

// Positions around the 1024-byte buffer of a 5000-byte stream (5000 - 1024 = 3976).
const Gap kGaps[] = {
    { 0, 4 }, { 0, 0 }, { 1, 1 }, { 2500, 100 }, { 3975, 10 }, { 3976, 10 }, { 3977, 10 },
    { 4999, 1 }, { 5000, 7 }, { 0, 1023 }, { 0, 1024 }, { 0, 1025 }, { 1000, 3000 },
    { 2047, 2049 }, { 952, 1024 }, { 4000, 6000 },
};

} // namespace

class StreamGaps : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<TStream> Make(const QByteArray& bytes)
    {
        std::unique_ptr<TStream> s;
        // A true parameter gives a file stream in the fixture's temporary folder; false gives a
        // memory stream. Both start with the given bytes.
        if (GetParam())
            s = std::make_unique<TFileStream>(FFolder.File(QStringLiteral("gap.bin")), fmCreate);
        else
            s = std::make_unique<TMemoryStream>();
        s->WriteBytes(bytes);
        return s;
    }
    static QByteArray All(TStream& s)
    {
        // All rewinds first, because it is called after operations that leave the position
        // elsewhere.
        s.SetPosition(0);
        return s.ReadBytes(s.Size());
    }
    test::TempFolder FFolder;
};

TEST_P(StreamGaps, OpenMovesTheTailUpAndCloseRestoresIt)
{
    const QByteArray original = PatternBytes(5000, 3);
    for (const Gap& g : kGaps) {
        SCOPED_TRACE(testing::Message() << "pos " << g.pos << " size " << g.size);
        auto s = Make(original);
        // Position 17 is unrelated to every gap, which shows that StreamOpenGap leaves the
        // position just past the gap whatever it was before.
        s->SetPosition(17);
        EXPECT_TRUE(StreamOpenGap(*s, g.pos, g.size));
        EXPECT_EQ(s->Position(), int64_t(g.pos) + g.size);
        // Expected content is the head, then size zero bytes, then the tail. A gap at 5000 just
        // appends zeros, and {4000, 6000} is larger than the whole stream.
        const QByteArray expected = original.left(g.pos) + QByteArray(qsizetype(g.size), '\0') + original.mid(g.pos);
        ASSERT_EQ(All(*s), expected);

        // Closing the same range must restore the original bytes exactly, including across the
        // 1024-byte buffer edges listed in kGaps.
        EXPECT_TRUE(StreamCloseGap(*s, g.pos, g.size));
        ASSERT_EQ(All(*s), original);
    }
}

TEST_P(StreamGaps, ShortAndEmptyStreams)
{
    // Streams shorter than the buffer: no offset may wrap below zero.
    const QByteArray small = PatternBytes(100, 4);
    // Return values are not checked here, only the contents. {0, 2000} opens a gap larger than the
    // stream, and {100, 3} opens one at its end.
    for (const Gap& g : { Gap { 10, 5 }, Gap { 0, 2000 }, Gap { 99, 1 }, Gap { 100, 3 } }) {
        auto s = Make(small);
        StreamOpenGap(*s, g.pos, g.size);
        EXPECT_EQ(All(*s), small.left(g.pos) + QByteArray(qsizetype(g.size), '\0') + small.mid(g.pos));
        StreamCloseGap(*s, g.pos, g.size);
        EXPECT_EQ(All(*s), small);
    }
    auto empty = Make({});
    StreamOpenGap(*empty, 0, 8);
    EXPECT_EQ(All(*empty), QByteArray(8, '\0'));
}

TEST_P(StreamGaps, CloseRemovesOnlyBytesThatExist)
{
    const QByteArray original = PatternBytes(5000, 5);
    struct Case {
        Gap gap;
        QByteArray expected;
    };
    // Closing removes only the bytes that exist. {4990, 100} removes 10 bytes, {0, 6000} empties
    // the stream, gaps at or past the end change nothing, and {1, 4998} keeps only the first and
    // last byte. All of these still return true.
    const Case cases[] = {
        { { 4990, 100 }, original.left(4990) },
        { { 0, 6000 }, QByteArray() },
        { { 5000, 4 }, original },
        { { 6000, 4 }, original },
        { { 10, 0 }, original },
        { { 1, 4998 }, original.left(1) + original.right(1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.gap.pos << " size " << c.gap.size);
        auto s = Make(original);
        EXPECT_TRUE(StreamCloseGap(*s, c.gap.pos, c.gap.size));
        EXPECT_EQ(All(*s), c.expected);
    }
}

// The name generator labels the two instances File and Memory instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Kinds, StreamGaps, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

TEST(StreamGapErrors, StreamErrorsPassThrough)
{
    test::TempFolder folder;
    folder.Write("ro.bin", PatternBytes(3000));
    TFileStream readOnly(folder.File("ro.bin"), fmOpenRead);
    // On a read-only file both calls let the stream's EStreamError through, and the file's bytes
    // stay as they were.
    EXPECT_THROW(StreamOpenGap(readOnly, 10, 4), EStreamError);
    EXPECT_THROW(StreamCloseGap(readOnly, 10, 4), EStreamError);
    EXPECT_EQ(folder.Read("ro.bin"), PatternBytes(3000));
}

} // namespace mirelo
