/*
 * Keeps the laid-out lines in text order and answers questions about them: which line holds a text
 * index or a y, where a line sits, how long its text is and whether it ends its paragraph. Final
 * line information (length, flags, left edge, justification) is computed into the document's
 * shared current-line record and copied into each line's LineInfo. GetLineInfoEx later copies it
 * back into that same record, overwriting whatever was there. Document y positions come only from
 * UpdateYPosOfLines, so it must run before SetTopLine or GetAbsPos are relied on.
 */
#include "document/fe_lines.h"

#include "document/fe_info.h"
#include "document/fe_layout.h"
#include "document/fe_paras.h"

#include <algorithm>

namespace mirelo {

namespace {

// A zero character also stops GetLineLength's count, as a CR or LF does.
bool IsParagraphMark(char16_t c) { return c == 13 || c == 10 || c == 0; }

} // namespace

// TLineItem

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

// Baseline, text height and text length stay 0 here. A null region gives a default region, and the
// sizes are cut to 16 bits.
TLineItem::TLineItem(int32_t Position, int32_t AWidth, int32_t AHeight, const TLineRegion* ARegion)
    : At(uint32_t(std::max(Position, 0)))
    , FWidth(uint16_t(AWidth))
    , FHeight(uint16_t(AHeight))
    , FRegion(ARegion ? *ARegion : TLineRegion {})
{
}

// FTextLen is left as it was; At is clamped to 0 as in the constructor.
void TLineItem::SetInfo(int32_t AIdx, const TLineInfo& Info)
{
    At = uint32_t(std::max(AIdx, 0));
    FHeight = Info.tmHeight;
    FWidth = Info.tmWidth;
    FBaseLine = Info.tmBaseline;
    FTextHeight = Info.tmTextHeight;
    FRegion = Info.tmLineRegion;
    LineInfo = Info;
}

// Buffer[At - 1] is read only when At > 0, so the buffer must hold at least At characters.
bool TLineItem::IsFirstLine(const char16_t* Buffer) const
{
    // A lone CR ends its paragraph as a CR LF pair does.
    return At == 0 || Buffer[At - 1] == 10 || Buffer[At - 1] == 13;
}

// Alignment 3 is the justified case. Otherwise the right is the left plus the width, e.g. tmLeft
// 10 and tmWidth 200 give 210.
int32_t TLineItem::xRight() const
{
    if (LineInfo.tmAlignment == 3 && !LineInfo.tmBreakPara)
        return LineInfo.tmLineRegion.Right;
    return LineInfo.tmLeft + LineInfo.tmWidth;
}

// TEditorLines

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

// An index outside the table is ignored. The top and bottom lines and the later lines' FYPosInDoc
// are not adjusted.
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

void TEditorLines::SetTopLine(int32_t Value)
{
    const int32_t v = FList.empty() ? -1 : std::clamp(Value, 0, Count() - 1);
    if (v == FTopLine)
        return;
    FTopLine = v;
    const TLineItem* line = GetItems(v);
    FAbsTopLinePos = line ? line->FYPosInDoc : 0;
}

void TEditorLines::UpdateBottomLine()
{
    const int32_t bottom = FEditorInfo ? FEditorInfo->eiBoundRect.Bottom : 0;
    int32_t i = std::max(FTopLine, 0);
    int64_t sum = 0;
    while (sum < bottom && i < Count()) {
        sum += FList[size_t(i)]->Height();
        ++i;
    }
    FBottomLine = std::max(0, std::min(i - 1, Count() - 1));
}

void TEditorLines::SetBottomLineItem(const TLineItem* p)
{
    const auto it = std::find_if(FList.begin(), FList.end(), [p](const auto& line) { return line.get() == p; });
    FBottomLine = it == FList.end() ? -1 : int32_t(it - FList.begin());
}

void TEditorLines::SetLinesVisible(bool AVisible)
{
    for (auto& line : FList)
        line->Visible = AVisible;
}

// Must be rerun after any height changes, since every later y depends on the ones before it.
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
    // The lines are in text order: the first one starting past idxAt.
    const auto first = std::upper_bound(FList.begin(), FList.end(), int64_t(idxAt),
        [](int64_t idx, const auto& line) { return int64_t(line->At) > idx; });
    return std::clamp(int32_t(first - FList.begin()) - 1, 0, Count() - 1);
}

int32_t TEditorLines::GetAbsPos(int32_t Index) const
{
    if (FList.empty())
        return 0;
    return FList[size_t(std::clamp(Index, 0, Count() - 1))]->FYPosInDoc;
}

int32_t TEditorLines::GetLineOnWindow(int32_t LineAt)
{
    if (FList.empty())
        return 0;
    LineAt = std::clamp(LineAt, 0, Count() - 1);
    FTopLine = std::clamp(FTopLine, 0, Count() - 1);
    int32_t y = 0;
    if (LineAt > FTopLine) {
        for (int32_t i = FTopLine; i < LineAt; ++i)
            y += FList[size_t(i)]->Height();
    } else {
        for (int32_t i = LineAt; i < FTopLine; ++i)
            y -= FList[size_t(i)]->Height();
    }
    return y;
}

int32_t TEditorLines::GetLineAtAbsPos(int32_t yPos) const
{
    if (yPos <= 0 || FList.empty())
        return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        sum += FList[size_t(i)]->Height();
        if (sum >= yPos)
            return i;
    }
    return Count() - 1;
}

// Below the last line the answer is -1. yPos 0 answers the top line itself, and yPos -5 with a
// 20-high line above answers top - 1.
int32_t TEditorLines::GetLineAtPoint(int32_t yPos) const
{
    int32_t i = FTopLine;
    if (i < 0 || i >= Count())
        return -1;
    int64_t sum = 0;
    if (yPos > 0) {
        for (; i < Count(); ++i) {
            sum += FList[size_t(i)]->Height();
            if (sum >= yPos)
                return i;
        }
        return -1;
    }
    // Above the top line: step back while the top of the line reached lies below yPos.
    while (sum > yPos) {
        if (--i < 0)
            return -1;
        sum -= FList[size_t(i)]->Height();
    }
    return i;
}

// The start is clamped to the text's length, and the next line's start is kept between that start
// and the length. This keeps the scan inside the text.
int32_t TEditorLines::GetLineLength(int32_t lineIdx)
{
    TLineItem* line = GetItems(lineIdx);
    if (!line || !FEditorInfo)
        return 0;
    const char16_t* text = FEditorInfo->TextBuffer();
    const int64_t length = FEditorInfo->TextLength();
    const int64_t s = std::min<int64_t>(line->At, length);
    const TLineItem* next = GetItems(lineIdx + 1);
    const int64_t limit = next ? std::clamp<int64_t>(next->At, s, length) : length;
    int64_t p = s;
    while (p < limit && !IsParagraphMark(text[p]))
        ++p;
    line->FTextLen = int32_t(p - s);
    return line->FTextLen;
}

bool TEditorLines::LineEndsPara(int32_t index, const char16_t* text) const
{
    if (FList.empty() || index >= Count() - 1)
        return true;
    const int64_t next = FList[size_t(std::max(index, 0)) + 1]->At;
    // The line before the next one ends at a paragraph mark (CR LF, or a lone
    // CR or LF), or two places before it at a CR or NUL.
    if (next >= 1 && (text[next - 1] == 13 || text[next - 1] == 10))
        return true;
    return next >= 2 && (text[next - 2] == 13 || text[next - 2] == 0);
}

int32_t TEditorLines::StartOfParaFrom(int32_t AtLine) const
{
    if (AtLine <= 0 || !FEditorInfo)
        return 0;
    const char16_t* text = FEditorInfo->TextBuffer();
    for (int32_t i = std::min(AtLine, Count()) - 1; i >= 0; --i)
        if (LineEndsPara(i, text))
            return i + 1;
    return 0;
}

// Only the region tops and bottoms change from the stored copy. For example, y 100 with a 20-high
// line gives 100 to 120.
TParagraphItem* TEditorLines::GetLineInfoEx(int32_t lineIdx, int32_t y)
{
    const TLineItem* line = GetItems(lineIdx);
    if (!line || !FEditorInfo)
        return nullptr;
    TLineInfo& rec = FEditorInfo->eiCurrentLine;
    rec = line->LineInfo;
    rec.tmBkgndRegion.Top = rec.tmParaRegion.Top = y;
    rec.tmBkgndRegion.Bottom = rec.tmParaRegion.Bottom = y + line->Height();
    return line->Paragraph;
}

// No bounds or null checks: i must be a valid line and FEditorInfo set. Alignment, end of document
// and the justify width come from the record as PrepareLine left it for Para.
void TEditorLines::StoreLineInformation(int32_t i, TParagraphItem* Para)
{
    TLineItem& line = *FList[size_t(i)];
    TLineInfo& rec = FEditorInfo->eiCurrentLine;
    const char16_t* text = FEditorInfo->TextBuffer();
    rec.tmWidth = line.FWidth;
    rec.tmHeight = uint16_t(line.LineHeight());
    rec.tmTextHeight = uint16_t(line.TextHeight());
    rec.tmBaseline = line.FBaseLine;
    rec.tmLength = GetLineLength(i);
    rec.tmFirstLine = line.IsFirstLine(text);
    rec.tmBreakPara = LineEndsPara(i, text);
    rec.tmLineRegion = line.FRegion;
    rec.tmBkgndRegion.Top = rec.tmParaRegion.Top = 0;
    rec.tmBkgndRegion.Bottom = rec.tmParaRegion.Bottom = line.Height();
    rec.tmIndex = line.At;
    rec.tmBreakCount = 0;
    const int32_t l = rec.tmLineRegion.Left;
    const int32_t r = rec.tmLineRegion.Right;
    const int32_t w = rec.tmWidth;
    switch (rec.tmAlignment) {
    case 1:
        // For example, l 0, r 300 and w 101 give 99.
        rec.tmLeft = l + (r - l - w) / 2; // truncates toward zero
        break;
    case 2:
        rec.tmLeft = r - w;
        break;
    case 3: {
        rec.tmLeft = l;
        const char16_t* chars = text + line.At;
        // A line is stretched only without tabs and when it neither ends its paragraph nor the
        // document. For example, a 300-wide region, w 260 and 4 blanks leave 40 pixels to spread.
        if (LastTabIndex(chars, rec.tmLength) == -1 && !rec.tmBreakPara && !rec.tmEndOfDoc) {
            const int32_t blanks = CountBlanks(chars, rec.tmLength);
            rec.tmBreakCount = uint16_t(std::min(blanks, 0xFFFF));
            rec.tmJustifyWidth = blanks > 0 ? r - l - w : 0;
        }
        break;
    }
    default:
        rec.tmLeft = l;
        break;
    }
    // This stored copy is what GetLineInfoEx later restores for drawing and measuring.
    line.LineInfo = rec;
    line.Paragraph = Para;
}

// Lines are prepared in text order from a record reset to "after a paragraph break", so the first
// line starts as a paragraph's first.
void TEditorLines::StoreAllLinesInformation()
{
    if (!FEditorInfo)
        return;
    TLineInfo& rec = FEditorInfo->eiCurrentLine;
    rec.tmEndOfDoc = false;
    rec.tmBreakPara = true;
    TParagraphItem* para = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        PrepareLine(int32_t(FList[size_t(i)]->At), para, *FEditorInfo);
        StoreLineInformation(i, para);
    }
}

// y is relative to the top line, and the layout gets the document y (y + top).
TParagraphItem* TEditorLines::UpdateLine(int32_t Index)
{
    TLineItem* line = GetItems(Index);
    if (!line || !FEditorInfo)
        return nullptr;
    const int32_t y = GetLineOnWindow(Index);
    const int32_t top = FAbsTopLinePos;
    TLineInfo& rec = FEditorInfo->eiCurrentLine;
    rec.tmBaseline = 0;
    rec.tmEndOfDoc = false;
    rec.tmBreakPara = false;
    rec.tmFirstLine = line->IsFirstLine(FEditorInfo->TextBuffer());
    TParagraphItem* para = FEditorInfo->eiParas->GetParaInfo(int32_t(line->At), rec.tmFirstLine);
    LayoutLineAt(y + top, int32_t(line->At), para, *FEditorInfo);
    line->SetInfo(int32_t(line->At), rec);
    // Both positions mark the line's bottom. For example, y 40, top 200, MoreHeight 4 and height
    // 20 give 64 and 264.
    rec.tmWindowPosition = y + rec.tmLineRegion.MoreHeight + rec.tmHeight;
    rec.tmDocPosition = y + top + rec.tmLineRegion.MoreHeight + rec.tmHeight;
    // The stored copy takes the line's own start, final length and alignment,
    // so that the line draws as after a whole layout.
    StoreLineInformation(Index, para);
    return para;
}

} // namespace mirelo
