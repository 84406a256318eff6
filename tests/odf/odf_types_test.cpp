/*
 * Tests the global work-area table and TODFDate. The WorkAreas fixture clears the table before and
 * after each test, so slot numbers always start at 1. Tests register fake file pointers and check
 * the slots returned, lookups by slot, and the reuse of freed slots. The date tests check
 * validity, text form, and conversion to the platform date, to the sortable integer, to the packed
 * form and to four stored bytes.
 */
#include "odf/odf_types.h"

#include "platform/clock.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace mirelo {

namespace {

// Stand-ins for open tables: distinct addresses the table only compares.
struct FakeTables {
    // Indices must stay below 64. The tests use 0 to 43.
    std::array<char, 64> storage {};
    TODFFile* operator[](int i) { return reinterpret_cast<TODFFile*>(&storage[size_t(i)]); }
};

// Slots are compared as text, so a failure prints "A3" rather than a bare 3.
QString Alias(int32_t slot) { return QStringLiteral("A%1").arg(slot); }

class WorkAreas : public ::testing::Test {
protected:
    // Clearing the table on both sides keeps registrations from leaking between tests.
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }
    FakeTables FFiles;
};

} // namespace

TEST_F(WorkAreas, FortyOneTablesGetA1ToA40ThenA0AndFreedSlotsAreReused)
{
    // Slot 0 is never handed out while a numbered slot is free, so an empty table offers 1.
    EXPECT_EQ(FindFreeArea(), 1);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Alias(RegisterArea(FFiles[i])), Alias(i + 1));
        EXPECT_EQ(ODFAreaTable().Area(i + 1), FFiles[i]);
    }
    // Once all 40 slots are taken, FindFreeArea and RegisterArea both answer 0.
    EXPECT_EQ(FindFreeArea(), 0);
    EXPECT_EQ(Alias(RegisterArea(FFiles[40])), "A0") << "a full table is no error";

    UnregisterArea(FFiles[2]); // the table with A3
    EXPECT_EQ(ODFAreaTable().Area(3), nullptr);
    // The slot freed from the third file is the lowest free one again.
    EXPECT_EQ(FindFreeArea(), 3);
    EXPECT_EQ(RegisterArea(FFiles[41]), 3);

    // Slot 10 is freed before slot 5, yet the next registration takes 5.
    UnregisterArea(FFiles[9]);
    UnregisterArea(FFiles[4]);
    EXPECT_EQ(RegisterArea(FFiles[42]), 5) << "lowest free slot first";
    EXPECT_EQ(RegisterArea(FFiles[43]), 10);
}

TEST_F(WorkAreas, UnknownNullAndRepeatedFilesAreHarmless)
{
    EXPECT_EQ(RegisterArea(FFiles[0]), 1);
    EXPECT_EQ(RegisterArea(FFiles[1]), 2);
    UnregisterArea(FFiles[7]); // holds no slot
    UnregisterArea(nullptr);
    EXPECT_EQ(FindFreeArea(), 3);

    // A null file gets 0 and takes no slot, so 3 is still the first free one.
    EXPECT_EQ(RegisterArea(nullptr), 0);
    EXPECT_EQ(FindFreeArea(), 3);
    EXPECT_EQ(RegisterArea(FFiles[1]), 2) << "a registered file keeps its one slot";
    UnregisterArea(FFiles[1]);
    EXPECT_EQ(FindFreeArea(), 2);

    // Slot 0 and the numbers outside 1 to 40 answer null.
    for (int32_t slot : { -1, 0, 41 })
        EXPECT_EQ(ODFAreaTable().Area(slot), nullptr);
}

TEST(ODFDate, TextsIntegersAndValidity)
{
    struct Case {
        TODFDate date;
        bool valid;
        QString text;
    };
    // Leap days follow the Gregorian rule, so 2020 and 2000 have 29 February and 1900 does not.
    // Years outside 1 to 9999 are invalid. Valid text is a two-digit day, a three-letter month and
    // an unpadded year, as in "09 Jan 5". Every invalid date gives empty text.
    const Case cases[] = {
        { { 2021, 3, 5 }, true, "05 Mar 2021" },
        { { 0, 0, 0 }, false, "" },
        { { 2021, 12, 31 }, true, "31 Dec 2021" },
        { { 5, 1, 9 }, true, "09 Jan 5" },
        { { 9999, 12, 31 }, true, "31 Dec 9999" },
        { { 2020, 2, 29 }, true, "29 Feb 2020" },
        { { 2000, 2, 29 }, true, "29 Feb 2000" },
        { { 1900, 2, 29 }, false, "" },
        { { 2021, 2, 29 }, false, "" },
        { { 2021, 4, 31 }, false, "" },
        { { 2021, 13, 1 }, false, "" },
        { { 2021, 0, 1 }, false, "" },
        { { 2021, 1, 0 }, false, "" },
        { { 10000, 1, 1 }, false, "" },
        { { 0, 1, 1 }, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.Year << "-" << int(c.date.Month) << "-" << int(c.date.Day));
        EXPECT_EQ(c.date.IsValidDate(), c.valid);
        EXPECT_EQ(c.date.ToString(), c.text);
        if (c.valid) {
            EXPECT_EQ(c.date.ToDate(), platform::EncodeDate(c.date.Year, c.date.Month, c.date.Day));
            EXPECT_EQ(TODFDate::FromInt(c.date.ToInt()), c.date.ToDate());
            TODFDate back;
            // Adding 0.99 shows that FromDate drops the time of day.
            back.FromDate(c.date.ToDate() + 0.99);
            EXPECT_EQ(back, c.date);
        } else {
            EXPECT_THROW(c.date.ToDate(), EConvertError);
            EXPECT_THROW(TODFDate::FromInt(c.date.ToInt()), EConvertError);
        }
    }
    // The year sits in the top 16 bits, then the month, then the day: 2021 * 65536 + 768 + 5 =
    // 132449029.
    EXPECT_EQ((TODFDate { 2021, 3, 5 }).ToInt(), 2021 * 65536 + 3 * 256 + 5);
    EXPECT_LT((TODFDate { 2021, 3, 5 }).ToInt(), (TODFDate { 2021, 3, 6 }).ToInt()) << "the integer sorts like the date";
    EXPECT_LT((TODFDate { 2021, 3, 31 }).ToInt(), (TODFDate { 2021, 4, 1 }).ToInt());
}

TEST(ODFDate, ConversionErrorsCarryTheDateEncodeMessage)
{
    try {
        TODFDate().ToDate();
        ADD_FAILURE() << "a blank date converted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
    // Zero and negative integers are both refused.
    EXPECT_THROW(TODFDate::FromInt(0), EConvertError);
    EXPECT_THROW(TODFDate::FromInt(-1), EConvertError);

    TODFDate date { 2021, 3, 5 };
    date.FromDate(-700000.0); // before year 1
    // An out-of-range FromDate leaves a default date; it does not keep 2021-03-05.
    EXPECT_EQ(date, TODFDate {});
}

TEST(ODFDate, StoredAsFourLittleEndianBytes)
{
    const TODFDate date { 2021, 3, 5 }; // 2021 = 0x07E5
    const uint8_t stored[4] = { 0xE5, 0x07, 0x03, 0x05 };

    // The 0xAA guard bytes on either side show that WriteTo writes exactly four bytes.
    uint8_t bytes[6] = { 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA };
    date.WriteTo(bytes + 1);
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(0, std::memcmp(bytes + 1, stored, 4));
    EXPECT_EQ(bytes[5], 0xAA);
    EXPECT_EQ(TODFDate::ReadFrom(stored), date);

    // The packed value is the same four bytes read as a little-endian uint32.
    EXPECT_EQ(date.ToPacked(), 0x050307E5u);
    EXPECT_EQ(TODFDate::FromPacked(0x050307E5u), date);
    // Field values that are no valid date still round-trip, so packing does not validate.
    const TODFDate high { 0xFFFE, 0xFD, 0xFC };
    EXPECT_EQ(TODFDate::FromPacked(high.ToPacked()), high);
    EXPECT_EQ(TODFDate::ReadFrom(bytes + 1), date);
}

} // namespace mirelo
