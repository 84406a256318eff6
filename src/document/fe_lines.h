#pragma once

// TEditorLines: the result of layout, one TLineItem per laid-out line in text
// order. The layout appends the lines and then has the table store each line's
// final information (length, alignment, justification); the viewer and the
// line drawer find lines by text index or by height, keep the top and bottom
// visible lines, and copy a line's information into the document's
// current-line record before drawing or measuring it (GetLineInfoEx).
//
// After a layout the lines cover the text without gaps: each line starts
// where the previous one ended (its text, a breaking blank, a paragraph mark),
// the first at 0, and the last holds the terminator's paragraph. A line's
// document y (FYPosInDoc) is the sum of the heights of the lines before it.
//
// Units are document pixels; line heights are 16-bit. Line and text indices
// are full-width integers.

#include "document/fe_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TEditorInfo;
class TParagraphItem;

class TLineItem {
public:
    // A line at AIdx taking its metrics from Info (CreateFrom; its LineInfo
    // stays zero until the table stores it).
    TLineItem(int32_t AIdx, const TLineInfo& Info);
    TLineItem(int32_t Position, int32_t AWidth, int32_t AHeight, const TLineRegion* ARegion);

    // As the first constructor for the metrics (not FTextLen), and LineInfo := Info.
    void SetInfo(int32_t AIdx, const TLineInfo& Info);
    // The line starts its paragraph: At is 0 or follows a paragraph mark.
    bool IsFirstLine(const char16_t* Buffer) const;

    uint32_t At = 0; // index of the line's first character
    uint16_t FWidth = 0; // width of the line's text
    uint16_t FHeight = 0; // full line height
    TLineRegion FRegion; // usable extent and extra top space
    uint16_t FTextHeight = 0; // height after line spacing
    int32_t FTextLen = 0;
    uint16_t FBaseLine = 0; // baseline from the line's top
    int32_t FYPosInDoc = 0;
    bool Visible = false; // drawn by the viewer
    TLineInfo LineInfo;
    TParagraphItem* Paragraph = nullptr; // not owned

    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t Value) { FWidth = uint16_t(Value); }
    int32_t TextLength() const { return FTextLen; }
    int32_t Baseline() const { return FBaseLine; }
    void SetBaseline(int32_t Value) { FBaseLine = uint16_t(Value); }
    // FHeight, or 16 when it is 0.
    int32_t LineHeight() const { return FHeight == 0 ? 16 : FHeight; }
    int32_t TextHeight() const { return FTextHeight == 0 ? 16 : FTextHeight; }
    // The vertical space the line takes: LineHeight + the region's extra top
    // space, as a 16-bit value.
    uint16_t Height() const { return uint16_t(LineHeight() + FRegion.MoreHeight); }
    int32_t LineWidth() const { return FRegion.Right - FRegion.Left; }
    // Where the line's text starts and ends (a justified line that does not
    // end its paragraph reaches the region's right).
    int32_t xLeft() const { return LineInfo.tmLeft; }
    int32_t xRight() const;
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
    TLineItem* operator[](int32_t Index) const { return GetItems(Index); }
    // The sum of the lines' heights.
    uint32_t DocumentHeight() const;

    // The visible lines.

    int32_t TopLine() const { return FTopLine; }
    // Clamped to the table (-1 for an empty one); a new top line also sets
    // AbsTopLinePos to its document y.
    void SetTopLine(int32_t Value);
    int32_t BottomLine() const { return FBottomLine; }
    int32_t AbsTopLinePos() const { return FAbsTopLinePos; }
    // The last line that starts above the bounds' bottom, walking down from
    // the top line.
    void UpdateBottomLine();
    // The line's index (-1 when it is not in the table).
    void SetBottomLineItem(const TLineItem* p);
    void SetLinesVisible(bool AVisible);

    // Positions.

    // Sets every line's document y.
    void UpdateYPosOfLines();
    // The line holding text index idxAt: the first line whose start is past
    // it, minus 1, within the table (0 for an empty table).
    int32_t GetLinePos(int32_t idxAt) const;
    // The document y of line min(Index, Count - 1); 0 for an empty table.
    int32_t GetAbsPos(int32_t Index) const;
    // The y of line LineAt's top relative to the top line's top (negative
    // above it). LineAt is kept within the table, and so is the top line.
    int32_t GetLineOnWindow(int32_t LineAt);
    // The first line whose bottom reaches document y yPos (0 for yPos <= 0),
    // at most the last line.
    int32_t GetLineAtAbsPos(int32_t yPos) const;
    // The line at y relative to the top line's top (above it when negative);
    // -1 outside the table.
    int32_t GetLineAtPoint(int32_t yPos) const;

    // Line contents.

    // The characters of the line up to its paragraph mark or the next line's
    // start (a breaking blank counts, a paragraph mark does not); also kept
    // in its FTextLen.
    int32_t GetLineLength(int32_t lineIdx);
    // The first line of the paragraph that holds line AtLine.
    int32_t StartOfParaFrom(int32_t AtLine) const;
    // The line is the last of its paragraph (or of the table).
    bool LineEndsPara(int32_t index, const char16_t* text) const;
    // Copies the line's information into the document's current-line record
    // with its paragraph and background top at y (bottom at y + the line's
    // height); answers the line's paragraph. Null (the record unchanged) for
    // a line outside the table.
    TParagraphItem* GetLineInfoEx(int32_t lineIdx, int32_t y);
    // The final information of every line (length, first-line and paragraph
    // end flags, regions, alignment, justification), after a layout.
    void StoreAllLinesInformation();
    // Lays line Index out again in place (its neighbours stay); answers its paragraph.
    TParagraphItem* UpdateLine(int32_t Index);

private:
    // Steps b to e of storing line i's information, the record prepared for
    // its paragraph Para.
    void StoreLineInformation(int32_t i, TParagraphItem* Para);

    TEditorInfo* FEditorInfo;
    std::vector<std::unique_ptr<TLineItem>> FList;
    int32_t FTopLine = 0;
    int32_t FBottomLine = 0;
    int32_t FAbsTopLinePos = 0;
};

} // namespace mirelo
