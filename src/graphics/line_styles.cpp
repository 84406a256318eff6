/*
 * Draws text underlines and strike-throughs as bands of one-pixel horizontal lines or zigzag
 * waves, draws nested one-pixel frames, and evaluates a clamped linear ramp. The two text
 * procedures first set the stroke through SetStroke, so the dash picked once holds for every line
 * that DrawBand or DrawWave then draws. Opacity arrives as a percentage and becomes a 0..1 factor
 * before drawing.
 */
#include "graphics/line_styles.h"

#include "base/general_types.h"
#include "platform/arith.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

namespace {

enum : uint16_t {
    usThick = 1,
    usThin = 2,
    usDoubleThick = 3,
    usDouble = 4,
    usDashThick = 5,
    usDash = 6,
    usDotThick = 7,
    usDot = 8,
    usDashDotThick = 9,
    usDashDot = 10,
    usDashDotDotThick = 11,
    usDashDotDot = 12,
    usWave = 13,
    usDoubleWave = 14,
};

enum : uint16_t { kStrikeSingle = 1, kStrikeDouble = 2 };

// Heavier decorations come from more lines, never a wider pen, so the thickness stays 1.
void SetStroke(TCanvas& canvas, TStrokeDash dash, TColor color)
{
    TStrokeBrush& stroke = canvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Thickness = 1;
    stroke.SetDash(dash);
    stroke.Color = ColorToAlphaColor(color);
}

// n horizontal one-pixel lines; line i runs from (x1, y + i + 1) to
// (x2 + 0.5, y + i + 1).
void DrawBand(TCanvas& canvas, float x1, float x2, float y, int32_t n, float opacity)
{
    // Example: y 10, n 3 draws lines at 11, 12 and 13.
    for (int32_t i = 0; i < n; ++i) {
        const float yy = y + float(i) + 1;
        canvas.DrawLine({ x1, yy }, { x2 + 0.5f, yy }, opacity);
    }
}

// A zigzag of period 6 between y + a and y − a; when the width is a multiple of
// 6 the last piece is a vertical stroke at x2.
void DrawWave(TCanvas& canvas, float x1, float x2, float y, int32_t a, float opacity)
{
    a = std::max(a, 1);
    const float lo = y + float(a) + 0.5f;
    const float hi = y - float(a) + 0.5f;
    // Example: x1 0, x2 14 gives n 2; pieces start at 0, 6 and 12, and at 12 the rising piece is
    // clipped to end at 14 and the falling one is skipped.
    const int32_t n = Round(x2 - x1) / 6;
    for (int32_t k = 0; k <= n; ++k) {
        const float s = x1 + float(6 * k);
        const float m = std::min(s + 3, x2);
        canvas.DrawLine({ s + 0.5f, lo }, { m + 0.5f, hi }, opacity);
        if (x2 > m) {
            const float e = std::min(s + 6, x2);
            canvas.DrawLine({ m + 0.5f, hi }, { e + 0.5f, lo }, opacity);
        }
    }
}

} // namespace

void DrawUnderline(TCanvas& ACanvas, float X, float Y, int32_t Width, int32_t Offset1, uint16_t Style,
    int32_t Offset2, int32_t Thickness, TColor Color, uint16_t Opacity)
{
    const float yy = Y + float(Offset1) + float(Offset2);
    const float x2 = X + float(Width);
    const int32_t t = std::max(Thickness, 1);
    const float opacity = float(Opacity) / 100;

    // This switch only picks the dash; thick and thin dashed styles share a pattern and differ
    // only in line count below.
    TStrokeDash dash = TStrokeDash::Solid;
    switch (Style) {
    case usDashThick:
    case usDash:
        dash = TStrokeDash::Dash;
        break;
    case usDotThick:
    case usDot:
        dash = TStrokeDash::Dot;
        break;
    case usDashDotThick:
    case usDashDot:
        dash = TStrokeDash::DashDot;
        break;
    case usDashDotDotThick:
    case usDashDotDot:
        dash = TStrokeDash::DashDotDot;
        break;
    default:
        break;
    }
    SetStroke(ACanvas, dash, Color);

    switch (Style) {
    case usThick:
        DrawBand(ACanvas, X, x2, yy, 2 * t, opacity);
        break;
    case usDoubleThick:
        DrawBand(ACanvas, X, x2, yy, 2 * t, opacity);
        // Example t 1: the first band draws yy+1 and yy+2, the second yy+4 and yy+5, leaving yy+3
        // empty.
        DrawBand(ACanvas, X, x2, yy + float(2 * t + 1), 2 * t, opacity);
        break;
    case usDouble:
        DrawBand(ACanvas, X, x2, yy, t, opacity);
        DrawBand(ACanvas, X, x2, yy + float(2 * t), t, opacity);
        break;
    case usDashThick:
    case usDotThick:
    case usDashDotThick:
    case usDashDotDotThick:
        DrawBand(ACanvas, X, x2, yy, Thickness, opacity);
        break;
    case usWave:
        DrawWave(ACanvas, X, x2, yy, Thickness, opacity);
        break;
    case usDoubleWave:
        DrawWave(ACanvas, X, x2, yy, Thickness, opacity);
        DrawWave(ACanvas, X, x2, yy - float(t), Thickness, opacity);
        break;
    default: // usThin, the thin dashed styles and unknown styles
        DrawBand(ACanvas, X, x2, yy, t, opacity);
        break;
    }
}

void DrawStrikeout(TCanvas& ACanvas, float X, float Y, int32_t Width, int32_t Height, uint16_t Style, int32_t Offset,
    int32_t Thickness, TColor Color, uint16_t Opacity)
{
    // Height / 2 is integer division, so Height 15 puts the line at Y+7, half a unit above the
    // true middle.
    const float yy = Y + float(Height / 2) + float(Offset);
    const float x2 = X + float(Width);
    const int32_t t = std::max(Thickness, 1);
    const float opacity = float(Opacity) / 100;
    SetStroke(ACanvas, TStrokeDash::Solid, Color);
    if (Style == kStrikeSingle) {
        DrawBand(ACanvas, X, x2, yy, t, opacity);
    } else if (Style == kStrikeDouble) {
        // Example t 1: lines at yy and yy+2, one unit either side of the middle line.
        DrawBand(ACanvas, X, x2, yy - float(t), t, opacity);
        DrawBand(ACanvas, X, x2, yy + float(t), t, opacity);
    }
}

void DrawThickFrame(TCanvas& ACanvas, TRectF R, int32_t Count, float Opacity)
{
    // Only thickness is reset; colour and dash stay as the canvas has them. The half-unit insets
    // centre each stroke on a pixel row, and R shrinks one unit per side per ring.
    ACanvas.Stroke().Thickness = 1;
    for (int32_t i = 0; i < Count; ++i) {
        ACanvas.DrawRect({ R.Left + 0.5f, R.Top + 0.5f, R.Right - 0.5f, R.Bottom - 0.5f }, 0, 0, 0, Opacity);
        R = { R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1 };
    }
}

float TGradientMask::GetValue(float i) const
{
    // A ramp of no length has no slope; it holds its start value.
    if (MaxPos == MinPos)
        return StartValue;
    // Example: MinPos 0, MaxPos 10, StartValue 1, EndValue 0: i 4 gives 0.6, and i 15 is clamped
    // to 10 and gives 0.
    if (i < MinPos)
        i = MinPos;
    else if (i > MaxPos)
        i = MaxPos;
    return StartValue + (EndValue - StartValue) * (i - MinPos) / (MaxPos - MinPos);
}

void TGradientMask::Assign(const TGradientMask* Value)
{
    if (!Value)
        return;
    StartValue = Value->StartValue;
    EndValue = Value->EndValue;
    MinPos = Value->MinPos;
    MaxPos = Value->MaxPos;
}

} // namespace mirelo
