/*
 * Marked ranges are kept as owned items in the order they were added. Edits reach them through
 * UpdateAt, which moves each end with ShiftRangeEnd and then drops the ranges that have collapsed.
 * The binary form is written and read as raw start/end pairs after a 16-bit count, and the same
 * cap of 65535 marks applies to DataSize and SaveTo.
 */
#include "document/fe_marks.h"

#include "document/fe_links.h"
#include "platform/byte_reader.h"

#include <algorithm>

namespace mirelo {

TDocumentMarkItem::TDocumentMarkItem(uint32_t AStart, uint32_t AEnd)
{
    if (AEnd < AStart)
        std::swap(AStart, AEnd);
    Info = { AStart, AEnd };
}

void TDocumentMarkItem::Write(TByteWriter& Out) const
{
    Out.U32(Info.miStart);
    Out.U32(Info.miEnd);
}

bool TDocumentMarkItem::IntersectAt(uint32_t AStart, uint32_t AEnd) const
{
    // Only the two ends are tested against the range, so a mark that wholly covers it does not
    // intersect: mark 0..100 against 10..20 gives false, and SetMarkAt(10, 20) keeps that mark.
    return (Info.miStart >= AStart && Info.miStart <= AEnd) || (Info.miEnd >= AStart && Info.miEnd <= AEnd);
}

void TDocumentMarkItem::UpdateAt(uint32_t Idx, int32_t Delta)
{
    auto shift = [&](uint32_t position, bool isStart) {
        // The shifted value is clamped to 0..UINT32_MAX before narrowing, so a negative result
        // becomes 0 instead of wrapping to a huge index.
        return uint32_t(std::clamp<int64_t>(ShiftRangeEnd(position, Idx, Delta, isStart), 0, UINT32_MAX));
    };
    Info.miStart = shift(Info.miStart, true);
    Info.miEnd = shift(Info.miEnd, false);
}

uint32_t TDocumentMarks::DataSize() const
{
    // This uses the same 65535 cap as SaveTo, so the size matches what is written: 3 marks give 2
    // + 3 * 8 = 26 bytes.
    return FList.empty() ? 0 : 2 + TDocumentMarkItem::kSize * uint32_t(std::min<size_t>(FList.size(), 0xFFFF));
}

TDocumentMarkItem* TDocumentMarks::GetItems(int32_t Index) const
{
    return Index >= 0 && size_t(Index) < FList.size() ? FList[size_t(Index)].get() : nullptr;
}

void TDocumentMarks::Changed()
{
    if (OnChanged)
        OnChanged(this);
}

void TDocumentMarks::Delete(TDocumentMarkItem* p)
{
    std::erase_if(FList, [p](const auto& item) { return item.get() == p; });
    Changed();
}

void TDocumentMarks::SetMarkAt(uint32_t AStart, uint32_t AEnd)
{
    RemoveAt(AStart, AEnd);
    FList.push_back(std::make_unique<TDocumentMarkItem>(AStart, AEnd));
    Changed();
}

void TDocumentMarks::RemoveAt(uint32_t AStart, uint32_t AEnd)
{
    std::erase_if(FList, [&](const auto& item) { return item->IntersectAt(AStart, AEnd); });
}

TDocumentMarkItem* TDocumentMarks::MarkAt(uint32_t Idx) const
{
    for (const auto& item : FList)
        if (item->InItem(Idx))
            return item.get();
    return nullptr;
}

void TDocumentMarks::UpdateAt(uint32_t Idx, int32_t Delta)
{
    for (auto& item : FList)
        item->UpdateAt(Idx, Delta);
    // A mark whose ends meet after the shift (start == end) is removed as well.
    std::erase_if(FList, [](const auto& item) { return item->Info.miStart >= item->Info.miEnd; });
}

bool TDocumentMarks::LoadFrom(TByteReader& In)
{
    const uint16_t n = In.U16();
    // The count is checked against the bytes left before any mark is built: n = 3 needs at least
    // 24 more bytes.
    if (In.Err() || In.Remaining() < size_t(n) * TDocumentMarkItem::kSize)
        return false;
    for (uint16_t i = 0; i < n; ++i) {
        TDocumentMarkInfo info;
        info.miStart = In.U32();
        info.miEnd = In.U32();
        // This constructor takes the ends as stored and does not reorder them, unlike the
        // two-index one.
        FList.push_back(std::make_unique<TDocumentMarkItem>(info));
    }
    Changed();
    return true;
}

void TDocumentMarks::SaveTo(TByteWriter& Out) const
{
    const size_t n = std::min<size_t>(FList.size(), 0xFFFF);
    Out.U16(uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        FList[i]->Write(Out);
}

} // namespace mirelo
