#pragma once

// Framed rectangles shared by the drawn scene objects (backgrounds, labels,
// text-entry fields): a rectangle filled, bordered or both, with optionally
// rounded corners, on any canvas.
//
// The brushes are handed in as values the caller keeps; the canvas's own fill
// and stroke are set for the drawing and put back afterwards. The stroke's
// thickness is state the callers share with later drawing, and these routines
// leave it changed as each one states. Opacity is 0..1; corners are a TCorner
// set; radii and border sizes are pixels.

#include "platform/canvas.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

// The rectangle's corners are first snapped to whole pixels (halves to even).
// With ARoundSize > 0 the stroke's thickness becomes ABorderSize and the
// rounded drawing (DrawRoundFramedRect) does the rest. Otherwise:
// - AFill with a border above 0: the whole rectangle is filled in the stroke's
//   colour, then the rectangle inset by the border is filled with ABrush;
// - AFill without a border: the rectangle is filled with ABrush;
// - no fill with a border above 0: DrawFrameRings with the border size;
// - no fill and no border: nothing.
void DrawFramedRect(TCanvas& ACanvas, const TRectF& ARect, const TBrush& ABrush, TStrokeBrush& AStroke, bool AFill,
                    int32_t ABorderSize, float ARoundSize, uint8_t ACorners, float AOpacity);

// The rounded case: the rectangle is fitted to the stroke (FitStrokeRect), then
// filled with ABrush when the fill survives and outlined with AStroke when
// ABorderSize > 0, both with radius ARoundSize on ACorners. The stroke's
// thickness at entry is put back at the end.
void DrawRoundFramedRect(TCanvas& ACanvas, const TRectF& ARect, const TBrush& ABrush, TStrokeBrush& AStroke,
                         bool AFill, int32_t ABorderSize, float ARoundSize, uint8_t ACorners, float AOpacity);

// Fits the rectangle so that a stroke of AStroke's thickness lies inside it:
// each axis shrinks by half the thickness on both sides; an axis narrower than
// the thickness collapses to a line through its middle (0.01 wide), the fill
// is dropped and the thickness becomes the smaller side of the rectangle. A
// thickness of 0 or less leaves everything as it is.
void FitStrokeRect(TRectF& ARect, TStrokeBrush& AStroke, bool& AFill);

// A square border AN pixels thick inside ARect. On the GPU canvas
// (GlobalUseGPUCanvas) AN adjacent one-pixel rings, the stroke's thickness left
// at 1; otherwise one stroke AN thick whose outer edge lies on ARect, the
// thickness left at AN.
void DrawFrameRings(TCanvas& ACanvas, const TRectF& ARect, TStrokeBrush& AStroke, int32_t AN, float AOpacity);

} // namespace mirelo
