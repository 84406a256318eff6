#pragma once

// Shared types of the table database: the work-area table that gives every
// open table its slot (and so its alias "A" + slot number), and the 4-byte
// record date TODFDate with its conversions and texts.

#include "platform/types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

namespace mirelo {

class TODFFile;

// Work areas

// Number of work-area slots; slots are numbered 1 to ODFAreaCount.
inline constexpr int32_t ODFAreaCount = 40;

// The slots of the open tables. The table does not own the files and never
// uses the pointers other than to compare and hand them back.
class TODFAreaTable {
public:
    // Puts the file into the lowest-numbered empty slot and answers that slot
    // (1..40); 0 and nothing stored when every slot is taken or AFile is null.
    // A file that already holds a slot keeps it and gets its number back.
    int32_t RegisterArea(TODFFile* AFile);
    // Empties the slot that holds the file; nothing when no slot holds it.
    void UnregisterArea(const TODFFile* AFile);
    // The lowest empty slot number, 0 when none.
    int32_t FindFreeArea() const;
    // The file in a slot; null for an empty slot or a number outside 1..40.
    TODFFile* Area(int32_t slot) const;
    // Empties every slot.
    void Clear();

private:
    int32_t FindFreeAreaLocked() const;

    mutable std::mutex FLock;
    std::array<TODFFile*, ODFAreaCount> FSlots {};
};

// The process-wide work-area table (empty when the program starts).
TODFAreaTable& ODFAreaTable();
// Empties the process-wide table, so that a test starts from slot 1.
void ResetODFAreaTableForTesting();

// The operations on the process-wide table.
int32_t RegisterArea(TODFFile* AFile);
void UnregisterArea(const TODFFile* AFile);
int32_t FindFreeArea();

// Record dates

// Month abbreviations of date texts, January first.
inline constexpr std::array<const char*, 12> ODFMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// The date of a table record (field type 8): year, month and day, all zero in
// a blank date. Stored as 4 bytes, little-endian: u16 year, u8 month, u8 day;
// read as one 32-bit value (the "packed date") the year is the low 16 bits,
// the month bits 16-23 and the day bits 24-31.
struct TODFDate {
    uint16_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;

    static constexpr int32_t StoredSize = 4;

    // From and to the packed 32-bit value.
    static constexpr TODFDate FromPacked(uint32_t packed)
    {
        return TODFDate { uint16_t(packed & 0xFFFF), uint8_t((packed >> 16) & 0xFF), uint8_t(packed >> 24) };
    }
    constexpr uint32_t ToPacked() const { return uint32_t(Year) | (uint32_t(Month) << 16) | (uint32_t(Day) << 24); }
    // From and to the 4 stored bytes at p.
    static TODFDate ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;

    bool IsBlank() const { return Year == 0 && Month == 0 && Day == 0; }
    // True when year (1..9999), month and day form a Gregorian calendar date.
    bool IsValidDate() const;
    // The sortable packing: year × 65536 + month × 256 + day.
    int32_t ToInt() const;
    // "05 Mar 2021" for a valid date; empty for an invalid or blank one.
    QString ToString() const;
    // The date at midnight; raises EConvertError for an invalid or blank date.
    TDateTime ToDate() const;
    // The date of a ToInt value (year = data >> 16, month bits 8-15, day bits
    // 0-7); raises EConvertError when that is no calendar date.
    static TDateTime FromInt(int32_t data);
    // Takes year, month and day of a date value (time of day ignored); a value
    // outside years 1 to 9999 gives the blank date.
    void FromDate(TDateTime value);

    friend bool operator==(const TODFDate&, const TODFDate&) = default;
};

} // namespace mirelo
