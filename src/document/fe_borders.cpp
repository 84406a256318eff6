/*
 * Turns a TBorder's four edge styles into canvas strokes, scaling document pixels by Scale.
 * DrawBorder calls DrawEdge for each edge whose style is not 0. Right and bottom bands are placed
 * inside the rectangle by BorderBandWidth, and their neighbour styles are passed negated so
 * DrawEdge can tell which side an edge lies on when it shortens double lines. DrawShadow adds a
 * fading shadow. DrawFrame builds a uniform TBorder from a frame kind and draws it through
 * DrawBorder.
 */
#include "document/fe_borders.h"

#include "base/general_types.h"
#include "platform/canvas.h"

#include <cstdlib>

namespace mirelo {

namespace {

void DrawVLine(TCanvas& c, float a, float b, float x, float w, float scale)
{
    // The stroke is centred half its thickness past x, so the band covers x to x + w: x 10 and w 3
    // at scale 1 give a 3-pixel stroke centred at 11.5, covering 10 to 13.
    const float t = w * scale;
    c.Stroke().Thickness = t;
    const float px = x * scale + t / 2;
    c.DrawLine({ px, a * scale }, { px, b * scale }, 1);
}

void DrawHLine(TCanvas& c, float a, float b, float y, float w, float scale)
{
    const float t = w * scale;
    c.Stroke().Thickness = t;
    const float py = y * scale + t / 2;
    c.DrawLine({ a * scale, py }, { b * scale, py }, 1);
}

int32_t Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// One edge: at (vertical) x from a1 to a2, or (horizontal) y from a1 to a2,
// with the neighbours' signed style bytes g (at a1) and h (at a2).
void DrawEdge(TCanvas& c, bool vertical, float at, float a1, float a2, uint8_t style, TColor color, int32_t g,
    int32_t h, float scale)
{
    TStrokeBrush& stroke = c.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = ColorToAlphaColor(color);
    stroke.Thickness = 1;
    stroke.Cap = TStrokeCap::Flat;
    stroke.Join = TStrokeJoin::Miter;
    // Only the low nibble picks the lines; the high nibble matters only for the shadow test in
    // DrawBorder, and 8 alone switches to a dotted dash.
    const int32_t k = style & 0x0F;
    stroke.SetDash(k == 8 ? TStrokeDash::Dot : TStrokeDash::Solid);
    auto line = [&](float from, float to, float offset, float width) {
        if (vertical)
            DrawVLine(c, from, to, at + offset, width, scale);
        else
            DrawHLine(c, from, to, at + offset, width, scale);
    };
    const float more = vertical ? 1 : 0; // vertical inner lines reach one pixel further
    switch (k) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        line(a1, a2, 0, float(k));
        break;
    case 8:
        line(a1, a2, 0, 1);
        break;
    case 6:
    case 7: {
        // A positive neighbour (left or top edge) shortens the line at offset gap by gap at each
        // end that has a neighbour. A negative one (right or bottom edge) shortens the line at
        // offset 0, and vertical edges gain one pixel at the far end. Example: a style 7 left edge
        // under a styled top edge gets gg = 3.
        const int32_t gap = k == 6 ? 2 : 3;
        const float width = k == 6 ? 1 : 2;
        const int32_t gg = Sign(g) * gap;
        const int32_t hh = Sign(h) * gap;
        if (gg > 0 || hh > 0) {
            line(a1, a2, 0, width);
            line(a1 + gg, a2 - hh, float(gap), width);
        } else if (gg < 0 || hh < 0) {
            line(a1 + std::abs(gg), a2 - std::abs(hh) + more, 0, width);
            line(a1, a2 + more, float(gap), width);
        } else {
            line(a1, a2, 0, width);
            line(a1, a2, float(gap), width);
        }
        break;
    }
    case 9:
    case 10: {
        const int32_t up = k == 9 ? 2 : 4;
        const int32_t down = k == 9 ? -4 : -2;
        // For 9 a neighbour counts only when its style byte exceeds 8; for 10 any nonzero
        // neighbour counts. Example: a 0x19 left edge under a 0x19 top edge gets gg = 2, so its
        // 3-pixel line at offset 2 starts 2 pixels lower.
        auto adjust = [&](int32_t n) { return k == 9 ? (std::abs(n) > 8 ? (n > 0 ? up : down) : 0) : (n > 0 ? up : n < 0 ? down : 0); };
        const int32_t gg = adjust(g);
        const int32_t hh = adjust(h);
        const float firstWidth = k == 9 ? 1 : 3;
        const float secondWidth = k == 9 ? 3 : 1;
        const float secondOffset = k == 9 ? 2 : 4;
        if (gg > 0 || hh > 0) {
            line(a1, a2, 0, firstWidth);
            if (k == 9)
                line(a1 + std::abs(gg), a2 - std::abs(hh), secondOffset, secondWidth);
            else
                line(a1 + gg, a2 - hh, secondOffset, secondWidth);
        } else {
            line(a1 + std::abs(gg), a2 - std::abs(hh), 0, firstWidth);
            line(a1, a2, secondOffset, secondWidth);
        }
        break;
    }
    default:
        break;
    }
}

void DrawShadow(TCanvas& c, TRectF r, bool withBottom, float scale)
{
    r = { r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale };
    TStrokeBrush& stroke = c.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = 0xFF000000u;
    stroke.Thickness = scale;
    stroke.Cap = TStrokeCap::Flat;
    stroke.Join = TStrokeJoin::Miter;
    stroke.SetDash(TStrokeDash::Solid);
    const float opacities[] = { 0.50f, 0.40f, 0.30f, 0.15f, 0.05f };
    // Five one-pixel passes step down and right by one scaled pixel with falling opacity. After
    // the first pass, the vertical line starts one more pixel lower.
    for (int step = 0; step < 5; ++step) {
        const float x = r.Right - scale / 2;
        c.DrawLine({ x, step == 0 ? r.Top : r.Top + scale }, { x, r.Bottom }, opacities[step]);
        if (withBottom) {
            const float y = r.Bottom - scale / 2;
            c.DrawLine({ r.Left, y }, { r.Right - scale, y }, opacities[step]);
        }
        r.Offset(scale, scale);
    }
}

} // namespace

int32_t BorderBandWidth(uint8_t Style)
{
    // Indexed by the low nibble, where 0 and 11 to 15 give 0. A right edge of style 0x13 is drawn
    // at R - 3, so its 3-pixel band ends on R.
    static constexpr int32_t kBands[16] = { 0, 1, 2, 3, 4, 5, 2, 4, 1, 5, 5, 0, 0, 0, 0, 0 };
    return kBands[Style & 0x0F];
}

void DrawBorder(TCanvas& ACanvas, const TRect& Rect, const TBorder& Border, float Scale)
{
    const float L = float(Rect.Left);
    const float T = float(Rect.Top);
    const float R = float(Rect.Right);
    const float B = float(Rect.Bottom);
    const uint8_t sl = Border.btLeft.beStyle;
    const uint8_t st = Border.btTop.beStyle;
    const uint8_t sr = Border.btRight.beStyle;
    const uint8_t sb = Border.btBottom.beStyle;
    ACanvas.Stroke().SetDash(TStrokeDash::Solid);
    if (sl != 0)
        DrawEdge(ACanvas, true, L, T, B, sl, Border.btLeft.beColor, st, sb, Scale);
    if (st != 0)
        DrawEdge(ACanvas, false, T, L, R, st, Border.btTop.beColor, sl, sr, Scale);
    // Right and bottom edges pass their neighbours' styles negated, which DrawEdge reads as lying
    // on the far side of the box.
    if (sr != 0)
        DrawEdge(ACanvas, true, R - float(BorderBandWidth(sr)), T, B, sr, Border.btRight.beColor, -int32_t(st),
            -int32_t(sb), Scale);
    if (sb != 0)
        DrawEdge(ACanvas, false, B - float(BorderBandWidth(sb)), L, R, sb, Border.btBottom.beColor, -int32_t(sl),
            -int32_t(sr), Scale);
    // An edge whose high nibble is 2 adds the shadow, and its bottom line is drawn only when the
    // bottom style is 16 or more.
    if ((sl >> 4) == 2 || (st >> 4) == 2 || (sr >> 4) == 2 || (sb >> 4) == 2)
        DrawShadow(ACanvas, TRectF { L, T, R, B }, sb >= 16, Scale);
}

void DrawFrame(TCanvas& ACanvas, const TRect& Rect, int32_t Kind, TColor Color, float Scale)
{
    TBorder border;
    auto set = [Color](TBorderEdge& e, int32_t style) {
        e.beStyle = uint8_t(style);
        e.beColor = Color;
        e.beSpace = 2.0;
    };
    // Kind 3 sets every edge to 0x13, a 3-pixel solid line; kinds outside 1 to 10 draw nothing.
    if (Kind >= 1 && Kind <= 8) {
        for (TBorderEdge* e : { &border.btLeft, &border.btTop, &border.btRight, &border.btBottom })
            set(*e, Kind + 16);
    } else if (Kind == 9 || Kind == 10) {
        const int32_t first = Kind == 9 ? 0x19 : 0x1A;
        const int32_t second = Kind == 9 ? 0x1A : 0x19;
        set(border.btLeft, first);
        set(border.btTop, first);
        set(border.btRight, second);
        set(border.btBottom, second);
    } else {
        return;
    }
    DrawBorder(ACanvas, Rect, border, Scale);
}

} // namespace mirelo
