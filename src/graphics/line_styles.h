#pragma once

// Text decorations and thick frames drawn on any canvas, and the opacity ramp of
// the line-wise draws.
//
// The three procedures work in canvas units under the canvas's current matrix.
// They set the canvas stroke themselves (solid brush, thickness 1, the dash
// pattern of the style, the colour) and leave it so.

#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TCanvas;

// An underline of the run that starts at (X, Y) and is Width long. The line lies
// at yy = Y + Offset1 + Offset2 (callers pass the baseline and a gap); Thickness
// is 1 or the canvas scale, t = max(Thickness, 1); Color is a TColor, Opacity a
// percentage. Style, as stored with the text:
//   1 band of 2t lines          2 band of t lines
//   3 two bands of 2t lines     4 two bands of t lines
//   5, 7, 9, 11 dashed, dotted, dash-dotted, dash-dot-dotted band of Thickness
//     lines (nothing for Thickness 0 or less)
//   6, 8, 10, 12 the same patterns, band of t lines
//   13 a wave of amplitude Thickness, 14 two waves (at yy and yy - t)
//   any other: band of t lines
// A band of n lines at y draws line i from (X, y + i + 1) to (X + Width + 0.5,
// y + i + 1).
void DrawUnderline(TCanvas& ACanvas, float X, float Y, int32_t Width, int32_t Offset1, uint16_t Style,
    int32_t Offset2, int32_t Thickness, TColor Color, uint16_t Opacity);

// A single (style 1) or double (style 2) strike-through of the run at (X, Y) of
// Width x Height, Offset below the middle; other styles draw nothing.
void DrawStrikeout(TCanvas& ACanvas, float X, float Y, int32_t Width, int32_t Height, uint16_t Style, int32_t Offset,
    int32_t Thickness, TColor Color, uint16_t Opacity);

// Count one-pixel rings, the first on the pixels just inside R, each next one a
// pixel further in, in the stroke colour the canvas has; Opacity 0..1.
void DrawThickFrame(TCanvas& ACanvas, TRectF R, int32_t Count, float Opacity);

// A linear ramp from StartValue at MinPos (and below) to EndValue at MaxPos (and
// above).
class TGradientMask {
public:
    float StartValue = 1;
    float EndValue = 0;
    float MinPos = 0;
    float MaxPos = 1;

    // The ramp's value at i; StartValue when MinPos equals MaxPos.
    float GetValue(float i) const;
    // Copies the four fields of Value; nothing when Value is null.
    void Assign(const TGradientMask* Value);
};

} // namespace mirelo
