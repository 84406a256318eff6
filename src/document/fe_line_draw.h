#pragma once

// Drawing and measuring laid-out lines. The line drawer paints one line
// (paragraph shading, text runs in their colours with the highlight and the
// marks, tab leaders and bar tabs, justified blanks, inline objects, the
// bullet and the paragraph border); TextIndexToX and XToCharCount give the x
// of a position inside a line and the number of characters before an x, with
// exactly the drawer's rules, so that what is measured is where it is drawn.
// (Borders and frames are in fe_borders.h.)
//
// Every routine reads the document's current-line record as the line table's
// GetLineInfoEx prepared it for the line, with the line's paragraph item.
// Coordinates are document pixels; drawing multiplies them by the document's
// scale (eiScale) at the canvas. Text indices are full-width; the characters
// of a line are its record's tmLength characters from its first index (never
// past the text's end).
//
// Tabs: a centred, right or decimal stop places the text up to the next tab
// (or the line's end) as a whole, centred on the stop or ending at it, in the
// drawing as in the measuring.
//
// The justification of the character formats is process-wide; these routines
// switch it on only for the stretch of a line that is justified and always
// off again before they return.

#include <cstdint>

namespace mirelo {

class TCanvas;
class TEditorInfo;
class TParagraphItem;

// Draws the prepared line whose top is at y; answers the height it takes
// (its height, 16 when 0, plus the space a floating object added above it).
// Nothing (0) without a paragraph item.
int32_t DrawLayoutLine(TCanvas& ACanvas, int32_t y, TParagraphItem* Para, TEditorInfo& Info);
// Draws Count characters from text index Index with their baseline at y.
void DrawLineText(TCanvas& ACanvas, int32_t y, int32_t Index, int32_t Count, TParagraphItem* Para, TEditorInfo& Info);
// The x at which the character Count places after the prepared line's first
// character (LineStart) begins; positions past the line's end measure at its end.
float TextIndexToX(int32_t LineStart, int32_t Count, TParagraphItem* Para, TEditorInfo& Info);
// How many characters of the prepared line (from LineStart) lie wholly before x.
int32_t XToCharCount(int32_t LineStart, int32_t x, TParagraphItem* Para, TEditorInfo& Info);

// The width of the characters after the tab at index p, up to the next tab or
// paragraph end and at most n + 1 of them (rounded).
int32_t WidthToNextTab(int32_t p, TEditorInfo& Info, int32_t n);
// The width of the n characters from p (after the tab at p, when p is one),
// measured in runs of one format (rounded).
int32_t RangeWidth(int32_t p, int32_t n, TEditorInfo& Info);

} // namespace mirelo
