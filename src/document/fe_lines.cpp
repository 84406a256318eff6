#include "document/fe_lines.h"

#include <algorithm>

namespace mirelo {

TLineItem::TLineItem(int32_t AIdx, const TLineInfo& Info)
    : At(uint32_t(std::max(AIdx, 0)))
    , FWidth(Info.tmWidth)
    , FHeight(Info.tmHeight)
    , FRegion(Info.tmLineRegion)
    , FTextHeight(Info.tmTextHeight)
    , FTextLen(Info.tmLength)
    , FBaseLine(Info.tmBaseline)
{
}

TLineItem::TLineItem(int32_t Position, int32_t AWidth, int32_t AHeight, const TLineRegion* ARegion)
    : At(uint32_t(std::max(Position, 0)))
    , FWidth(uint16_t(AWidth))
    , FHeight(uint16_t(AHeight))
    , FRegion(ARegion ? *ARegion : TLineRegion {})
{
}

TEditorLines::TEditorLines(TEditorInfo* AInfo)
    : FEditorInfo(AInfo)
{
}

TEditorLines::~TEditorLines() = default;

void TEditorLines::Clear()
{
    FList.clear();
    FTopLine = FBottomLine = FAbsTopLinePos = 0;
}

void TEditorLines::Delete(int32_t Idx)
{
    if (Idx >= 0 && Idx < Count())
        FList.erase(FList.begin() + Idx);
}

TLineItem* TEditorLines::GetItems(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

uint32_t TEditorLines::DocumentHeight() const
{
    uint32_t height = 0;
    for (const auto& line : FList)
        height += line->Height();
    return height;
}

void TEditorLines::UpdateYPosOfLines()
{
    int32_t y = 0;
    for (auto& line : FList) {
        line->FYPosInDoc = y;
        y += line->Height();
    }
}

int32_t TEditorLines::GetLinePos(int32_t idxAt) const
{
    if (FList.empty())
        return 0;
    const auto first = std::find_if(
        FList.begin(), FList.end(), [idxAt](const auto& line) { return int64_t(line->At) > int64_t(idxAt); });
    return std::clamp(int32_t(first - FList.begin()) - 1, 0, Count() - 1);
}

int32_t TEditorLines::GetAbsPos(int32_t Index) const
{
    if (FList.empty())
        return 0;
    return FList[size_t(std::clamp(Index, 0, Count() - 1))]->FYPosInDoc;
}

} // namespace mirelo
