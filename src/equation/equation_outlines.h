#pragma once

// Stretched symbols: outlines taken from the symbol table (symbol_object.h),
// placed on a box and stretched to its width by moving fixed entries of the
// outline, so that an arrow, a bar, an angle mark or a brace spans the
// expression it belongs to.
//
// Each builder takes the text canvas and a box in canvas units and answers a
// new path in pixels of that canvas, which the caller fills on the canvas's
// framework canvas (FillEqOutline). The outline's point size is the canvas font
// size times the canvas scale. When the outline lacks an entry a builder must
// read (a missing or different symbol table gives the built-in dot, which has
// ten editable entries), the outline is placed but not stretched; moves of
// absent entries do nothing.

#include "platform/path_data.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>

namespace mirelo {

class TDibCanvas;

// Symbol numbers of the stretched outlines.
constexpr int32_t kSymArrowLeft = 21;
constexpr int32_t kSymArrowRight = 22;
constexpr int32_t kSymArrowBoth = 23;
constexpr int32_t kSymBar = 26;
constexpr int32_t kSymAngle = 27;
constexpr int32_t kSymArrowHead = 29;
constexpr int32_t kSymBrace = 38;

// Style 2: symbol 22 from the box's left; 3: symbol 23, both heads; any other
// style: symbol 21, flush right.
std::unique_ptr<TPathData> ArrowOutline(TDibCanvas& ACanvas, const TRectF& Rt, int32_t Style);
std::unique_ptr<TPathData> BarOutline(TDibCanvas& ACanvas, const TRectF& Rt);
std::unique_ptr<TPathData> AngleOutline(TDibCanvas& ACanvas, const TRectF& Rt);
// An elliptic arc over the upper part of the box (200 degrees over 140), in
// the box's own units; no symbol is used.
std::unique_ptr<TPathData> ArcOutline(TDibCanvas& ACanvas, const TRectF& Rt);
// Symbol 29 with its bounds moved to (0, 0); the caller places it.
std::unique_ptr<TPathData> ArrowHeadOutline(TDibCanvas& ACanvas);
std::unique_ptr<TPathData> BraceOutline(TDibCanvas& ACanvas, const TRectF& Rt);

// Outlines are built in pixels from the canvas origin's point of view: the
// text canvas adds its origin (times the scale) to what it draws, and these
// draw an outline moved by that much, so glyphs stay with their text on a
// canvas with a view port.
TPointF EqOriginPixels(const TDibCanvas& ACanvas);

// Fills an outline in pixels on the canvas's framework canvas in AColor
// (opaque) at opacity 1; nothing without a framework canvas.
void FillEqOutline(TDibCanvas& ACanvas, const TPathData& APath, TColor AColor);
// Strokes it with a line AThickness pixels wide.
void StrokeEqOutline(TDibCanvas& ACanvas, const TPathData& APath, TColor AColor, float AThickness);

} // namespace mirelo
