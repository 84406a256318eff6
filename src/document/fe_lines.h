#pragma once

// TEditorLines: the laid-out lines of a formatted document, one TLineItem per
// line in text order, and the lookups of a line by text index and of a line's
// document position. The layout fills the table; these are the table's data
// and its position lookups.

#include "document/fe_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TEditorInfo;
class TParagraphItem;

class TLineItem {
public:
    // A line at AIdx taking its metrics from Info (its LineInfo stays zero).
    TLineItem(int32_t AIdx, const TLineInfo& Info);
    TLineItem(int32_t Position, int32_t AWidth, int32_t AHeight, const TLineRegion* ARegion);

    uint32_t At = 0; // index of the line's first character
    uint16_t FWidth = 0;
    uint16_t FHeight = 0;
    TLineRegion FRegion;
    uint16_t FTextHeight = 0;
    int32_t FTextLen = 0;
    uint16_t FBaseLine = 0;
    int32_t FYPosInDoc = 0;
    bool Visible = false;
    TLineInfo LineInfo;
    TParagraphItem* Paragraph = nullptr; // not owned

    // FHeight, or 16 when it is 0.
    int32_t LineHeight() const { return FHeight == 0 ? 16 : FHeight; }
    int32_t TextHeight() const { return FTextHeight == 0 ? 16 : FTextHeight; }
    // The vertical space the line takes: LineHeight + the region's extra top
    // space, as a 16-bit value.
    uint16_t Height() const { return uint16_t(LineHeight() + FRegion.MoreHeight); }
};

class TEditorLines {
public:
    explicit TEditorLines(TEditorInfo* AInfo);
    ~TEditorLines();
    TEditorLines(const TEditorLines&) = delete;
    TEditorLines& operator=(const TEditorLines&) = delete;

    TEditorInfo* EditorInfo() const { return FEditorInfo; }
    int32_t Count() const { return int32_t(FList.size()); }
    // Frees every line; top line, bottom line and top position 0.
    void Clear();
    void Add(std::unique_ptr<TLineItem> Item) { FList.push_back(std::move(Item)); }
    void Delete(int32_t Idx);
    // Null outside the table.
    TLineItem* GetItems(int32_t Index) const;
    int32_t TopLine() const { return FTopLine; }
    int32_t BottomLine() const { return FBottomLine; }
    int32_t AbsTopLinePos() const { return FAbsTopLinePos; }
    // The sum of the lines' heights.
    uint32_t DocumentHeight() const;
    // Sets every line's document y (the sum of the heights before it).
    void UpdateYPosOfLines();
    // The line holding text index idxAt: the first line whose start is past it,
    // minus 1, within the table (0 for an empty table).
    int32_t GetLinePos(int32_t idxAt) const;
    // The document y of line min(Index, Count - 1); 0 for an empty table.
    int32_t GetAbsPos(int32_t Index) const;

private:
    TEditorInfo* FEditorInfo;
    std::vector<std::unique_ptr<TLineItem>> FList;
    int32_t FTopLine = 0;
    int32_t FBottomLine = 0;
    int32_t FAbsTopLinePos = 0;
};

} // namespace mirelo
