#pragma once

// The layout engine: cuts a formatted document into lines for the width of
// its bounds (eiBoundRect). For each line it finds where the line starts and
// ends, how wide its text is, how tall the line is and where its baseline
// lies, which part of the width it may use beside floating objects, and
// whether it ends its paragraph or the document. The editor engine's
// CalculateLines (fe_main.h) runs these steps over the whole document and
// fills the line table (fe_lines.h).
//
// Every step works on the document's current-line record (eiCurrentLine):
// the paragraph step fills its regions from the paragraph formats, BreakLine
// its metrics, WrapRegion its line region.
//
// Breaking rules: a paragraph ends at CR LF, at a lone CR or LF, or at the
// terminating NUL. A line may break after a blank, after a tab and at any CJK
// character; nothing else breaks (no hyphenation). A line always takes at least
// one character unless it ends the document, and never reaches past the
// terminator, so a layout always ends.
//
// Units: document pixels (96 per inch; points x 96 / 72); the viewer applies
// the document's scale only when drawing. Widths, heights and lengths stored in
// the 16-bit fields of the record are kept within their range.

#include "document/fe_types.h"

#include <cstdint>

namespace mirelo {

class TEditorInfo;
class TParagraphItem;

namespace layout {
// A usable width at or below this counts as this.
inline constexpr int32_t kMinLineWidth = 24;
// The height of a line without text: Round(96 x 10 / 72).
inline constexpr int32_t kEmptyLineHeight = 13;
// The inner margin of a paragraph's text: tab stops count from it.
inline constexpr int32_t kTextMargin = 5;
// A floating object leaves a line beside it only when this much remains.
inline constexpr int32_t kMinWrapWidth = 48;
} // namespace layout

// U+3000 to U+FA2D: a line may break after any of them.
bool IsCJKChar(char16_t c);
// The first stop i in 0..49 whose position Round(96 x tbPosition) lies right
// of Round(x); 50 when there is none.
int32_t TabStopIndex(float x, const TTabArray& Tabs);
// The index (from text) of the last tab among the first n characters; -1 when none.
int32_t LastTabIndex(const char16_t* text, int32_t n);
// The blanks among the first n characters that are followed by something
// other than blanks (trailing blanks do not count); 0 when n < 2.
int32_t CountBlanks(const char16_t* text, int32_t n);

// Lays out one line from Start with the paragraph information already in the
// record (regions, alignment, flags): fills its metrics and sets tmIndex to the
// next line's start. Answers the line's height.
int32_t BreakLine(int32_t Start, TParagraphItem* Para, TEditorInfo& Info);
// Fits the record's line region between the floating objects that wrap text
// at document height y over Height pixels (a line that finds no room beside
// an object moves below it: the distance goes into MoreHeight). True when an
// object wraps the line.
bool WrapRegion(int32_t y, int32_t Height, TEditorInfo& Info);
// BreakLine, and again in the narrowed region when a floating object wraps the line.
void LayoutLine(int32_t y, int32_t Start, TParagraphItem* Para, TEditorInfo& Info);
// LayoutLine in the paragraph's whole text area; answers the next line's start.
uint32_t LayoutLineAt(int32_t y, int32_t Start, TParagraphItem* Para, TEditorInfo& Info);
// The paragraph step before a line: a new paragraph after a line that ended
// one (Para becomes its item), else the continuation region of Para.
void PrepareLine(int32_t Start, TParagraphItem*& Para, TEditorInfo& Info);

} // namespace mirelo
