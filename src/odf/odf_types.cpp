/*
 * Implements the process-wide work-area table and the conversions of the record date. Each public
 * slot operation takes the table's mutex; FindFreeAreaLocked expects its caller to hold it
 * already. The free functions forward to the one static table. Dates convert between the 4 stored
 * bytes, the packed value, the sortable integer, text and the platform date value.
 */
#include "odf/odf_types.h"

#include "base/general_types.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"

#include <algorithm>

namespace mirelo {

// TODFAreaTable

int32_t TODFAreaTable::FindFreeAreaLocked() const
{
    // Scans the slots in order, so the lowest empty slot wins. Slot numbers are index + 1, which
    // leaves 0 to mean none.
    for (int32_t i = 0; i < ODFAreaCount; ++i) {
        if (!FSlots[size_t(i)])
            return i + 1;
    }
    return 0;
}

int32_t TODFAreaTable::RegisterArea(TODFFile* AFile)
{
    if (!AFile)
        return 0;
    std::lock_guard lock(FLock);
    // Checked before a free slot is taken, so registering the same file twice never gives it two
    // slots.
    auto held = std::find(FSlots.begin(), FSlots.end(), AFile);
    if (held != FSlots.end())
        return int32_t(held - FSlots.begin()) + 1;
    int32_t slot = FindFreeAreaLocked();
    if (slot > 0)
        FSlots[size_t(slot - 1)] = AFile;
    return slot;
}

void TODFAreaTable::UnregisterArea(const TODFFile* AFile)
{
    if (!AFile)
        return;
    std::lock_guard lock(FLock);
    // Clears every slot that matches rather than stopping at the first.
    for (TODFFile*& slot : FSlots) {
        if (slot == AFile)
            slot = nullptr;
    }
}

int32_t TODFAreaTable::FindFreeArea() const
{
    std::lock_guard lock(FLock);
    return FindFreeAreaLocked();
}

TODFFile* TODFAreaTable::Area(int32_t slot) const
{
    // The range is checked before locking; slot 1 maps to index 0.
    if (slot < 1 || slot > ODFAreaCount)
        return nullptr;
    std::lock_guard lock(FLock);
    return FSlots[size_t(slot - 1)];
}

void TODFAreaTable::Clear()
{
    std::lock_guard lock(FLock);
    FSlots.fill(nullptr);
}

TODFAreaTable& ODFAreaTable()
{
    static TODFAreaTable table;
    return table;
}

void ResetODFAreaTableForTesting() { ODFAreaTable().Clear(); }

int32_t RegisterArea(TODFFile* AFile) { return ODFAreaTable().RegisterArea(AFile); }

void UnregisterArea(const TODFFile* AFile) { ODFAreaTable().UnregisterArea(AFile); }

int32_t FindFreeArea() { return ODFAreaTable().FindFreeArea(); }

// TODFDate

TODFDate TODFDate::ReadFrom(const uint8_t* p)
{
    return FromPacked(TByteReader(p, StoredSize).U32());
}

void TODFDate::WriteTo(uint8_t* p) const
{
    uint32_t packed = ToPacked();
    // Writes the packed value low byte first: year 2021 (0x07E5) gives bytes E5 07, then month,
    // then day, as ReadFrom expects.
    for (int i = 0; i < StoredSize; ++i)
        p[i] = uint8_t(packed >> (8 * i));
}

bool TODFDate::IsValidDate() const { return platform::IsValidDate(Year, Month, Day); }

int32_t TODFDate::ToInt() const { return int32_t((uint32_t(Year) << 16) | (uint32_t(Month) << 8) | uint32_t(Day)); }

QString TODFDate::ToString() const
{
    if (!IsValidDate())
        return QString();
    // Month - 1 indexes the abbreviations, which the validity check above keeps within 0..11.
    return IntToStrZero(Day, 2) + u' ' + QLatin1String(ODFMonthAbbreviations[size_t(Month - 1)]) + u' '
        + QString::number(Year);
}

TDateTime TODFDate::ToDate() const { return platform::EncodeDate(Year, Month, Day); }

TDateTime TODFDate::FromInt(int32_t data)
{
    uint32_t u = uint32_t(data);
    // Unpacks the ToInt layout: 0x07E50305 gives year 2021, month 3, day 5.
    return platform::EncodeDate(int(u >> 16), int((u >> 8) & 0xFF), int(u & 0xFF));
}

void TODFDate::FromDate(TDateTime value)
{
    int y, m, d;
    platform::DecodeDate(value, y, m, d);
    Year = uint16_t(y);
    Month = uint8_t(m);
    Day = uint8_t(d);
}

} // namespace mirelo
