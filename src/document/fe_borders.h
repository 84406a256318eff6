#pragma once

// Paragraph borders and object frames, drawn from a TBorder. The low 4 bits of
// an edge's style choose its lines (1-5 one solid line that many pixels wide,
// 6 and 7 double lines, 8 dotted, 9 thin-thick, 10 thick-thin; others
// nothing); 0x20 in the high bits of any edge adds a shadow to the box. Where
// two double edges meet, the inner line of each stops at the other's.
//
// Rectangles are in document pixels; Scale multiplies every coordinate.

#include "document/fe_types.h"

#include <cstdint>

namespace mirelo {

class TCanvas;

// How far a right or bottom edge of the style lies inside the rectangle.
int32_t BorderBandWidth(uint8_t Style);
void DrawBorder(TCanvas& ACanvas, const TRect& Rect, const TBorder& Border, float Scale);
// Frame kinds 1-8: every edge style Kind + 16; 9: thin-thick on the left and
// top, thick-thin on the right and bottom; 10 the opposite; others nothing.
void DrawFrame(TCanvas& ACanvas, const TRect& Rect, int32_t Kind, TColor Color, float Scale);

} // namespace mirelo
