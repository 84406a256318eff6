// TDibFont: measuring and drawing text, line breaking, and the word under a
// point.

#include "graphics/dib_font.h"

#include "base/general_types.h"
#include "graphics/line_styles.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

namespace {

// Negative counts become 0 and counts above kMaxCount become kMaxCount, so a negative Count draws
// and measures nothing instead of indexing backwards.
int32_t ClampCount(int32_t count) { return std::clamp(count, 0, TDibFont::kMaxCount); }

// The pointer views the string's own UTF-16 buffer and holds only while that string is alive and
// unchanged.
const char16_t* Chars(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// FindLineBreak allows a line to end after any of these three characters, and the dash stays on
// the first line.
bool IsDash(char16_t ch) { return ch == u'-' || ch == 0x2013 || ch == 0x2014; }

// The source rectangle cut to the atlas, the destination cut in proportion;
// false when nothing of it lies on the atlas.
bool ClipToAtlas(TRectF& src, TRectF& dst, float w, float h)
{
    // A source already inside the atlas needs no rescaling. Only an empty source is refused here.
    if (src.Left >= 0 && src.Top >= 0 && src.Right <= w && src.Bottom <= h)
        return !src.IsEmpty();
    // This check comes before the ratios below, which divide by the source's width and height.
    if (src.IsEmpty())
        return false;
    // These are destination pixels per source pixel. For example, a source 10 wide drawn 15 wide
    // gives sx = 1.5. A source starting at Left = -2 is cut to 0, and the destination's left edge
    // then moves right by 2 × 1.5 = 3.
    const float sx = dst.Width() / src.Width();
    const float sy = dst.Height() / src.Height();
    const TRectF cut { std::max(src.Left, 0.0f), std::max(src.Top, 0.0f), std::min(src.Right, w), std::min(src.Bottom, h) };
    if (cut.IsEmpty())
        return false;
    // Each destination edge moves inward by the amount its source edge was cut, times the scale,
    // so the part that is still drawn keeps its place.
    dst = { dst.Left + (cut.Left - src.Left) * sx, dst.Top + (cut.Top - src.Top) * sy,
        dst.Right - (src.Right - cut.Right) * sx, dst.Bottom - (src.Bottom - cut.Bottom) * sy };
    src = cut;
    return true;
}

// The justification counts the passes of one WriteText each start from.
struct TRunningCounts {
    // This is the starting value of dfJustifyRunning, the counter that drawing uses.
    int32_t Draw = 0;
    // This is the starting value of dfJustifyRunningGetWidth, the counter that measuring uses.
    int32_t Measure = 0;
};

} // namespace

void TDibFont::SetScripMode(int32_t Value)
{
    // Any negative value becomes -1 and any positive value becomes 1. Both script modes shrink
    // glyphs to two thirds.
    const int32_t mode = Value < 0 ? -1 : (Value > 0 ? 1 : 0);
    // The method returns early when the mode is unchanged, so FScale is only recomputed on a real
    // change. For example, FFontScale 1.5 with mode 1 gives FScale 1.0.
    if (mode == FScripMode)
        return;
    FScripMode = mode;
    FScriptScale = mode != 0 ? 2.0f / 3.0f : 1.0f;
    FScale = FFontScale * FScriptScale;
}

float TDibFont::GlyphAdvance(uint8_t g, bool drawing)
{
    // A space gets dfJustifyAdd extra pixels. While its running counter is positive, it also gets
    // one more pixel, and each such space uses up one count, so the first N spaces are one wider.
    // For example, width 4, add 2, running 2 and scale 1 give spaces of 7, 7, 6, 6. Drawing and
    // measuring keep separate counters, so a measurement does not consume the drawing counter.
    const TDibFontGlyph& glyph = FHeader.dfTable[g];
    if (g == kGlyphSpace) {
        TTextJustificationInfo& j = JustificationInfo ? *JustificationInfo : DefaultJustification;
        int32_t& running = drawing ? j.dfJustifyRunning : j.dfJustifyRunningGetWidth;
        float extra = 0;
        if (running > 0) {
            extra = 1;
            --running;
        }
        return (float(glyph.Width) + float(j.dfJustifyAdd) + extra) * FScale;
    }
    // For any other glyph, both overhangs and Kerning are taken off the atlas width before
    // scaling. A space's overhangs are not taken off.
    return (float(glyph.Width) - glyph.LeftOverhang - glyph.RightOverhang - float(Kerning)) * FScale;
}

float TDibFont::CharWidth(char16_t ch)
{
    // Code points below 32 find no glyph and measure 0. An accent adds nothing to the width; only
    // the base glyph's advance counts.
    const TGlyphLookup lookup = LookupGlyph(ch);
    return lookup.Found ? GlyphAdvance(lookup.Base, false) : 0.0f;
}

float TDibFont::TextWidth(const char16_t* wst, int32_t Count)
{
    // Measuring uses the measuring counter through CharWidth(drawing = false).
    Count = ClampCount(Count);
    if (!wst || Count == 0)
        return 0;
    TTextJustificationInfo& j = JustificationInfo ? *JustificationInfo : DefaultJustification;
    // All four justification fields are saved and restored after the loop. This lets the same text
    // be measured again with the same result, and leaves the counters where a later WriteText
    // expects them.
    const int32_t saved[4] = { j.dfJustifyAdd, j.dfJustifyError, j.dfJustifyRunning, j.dfJustifyRunningGetWidth };
    float width = 0;
    for (int32_t i = 0; i < Count; ++i)
        width += CharWidth(wst[i]);
    j.dfJustifyAdd = saved[0];
    j.dfJustifyError = saved[1];
    j.dfJustifyRunning = saved[2];
    j.dfJustifyRunningGetWidth = saved[3];
    return width;
}

float TDibFont::TextWidth(const QString& st)
{
    // The length is capped at kMaxCount before it is narrowed to int32_t, so a very long string
    // cannot wrap to a negative count.
    return TextWidth(Chars(st), int32_t(std::min<qsizetype>(st.size(), kMaxCount)));
}

float TDibFont::DrawGlyph(TCanvas& canvas, float X, float Y, uint8_t g, const TBitmap& atlas, uint16_t opacity, bool accent)
{
    const TDibFontGlyph& glyph = FHeader.dfTable[g];
    // A zero-width glyph draws nothing and returns before GlyphAdvance, so it does not use up a
    // justification count either.
    if (glyph.Width == 0)
        return 0;
    // Calling with drawing = true advances the drawing counter for a space, so the call order
    // follows the text order.
    const float advance = GlyphAdvance(g, true);
    const float left = X - glyph.LeftOverhang;
    const float top = Y + float(FHeader.dfExternalLeading);
    const float x = float(glyph.X), y = float(glyph.Y);
    // The source takes the glyph's full stored width, overhangs included, and the font's height.
    // The destination is that size times FScale, starting LeftOverhang before the pen.
    TRectF src { x, y, x + float(glyph.Width), y + float(FHeader.dfHeight) };
    TRectF dst { left, top, left + float(glyph.Width) * FScale, top + float(FHeader.dfHeight) * FScale };
    if (ClipToAtlas(src, dst, float(atlas.Width()), float(atlas.Height())))
        canvas.DrawBitmap(atlas, src, dst, float(opacity) / 100, false);
    // Accents skip the strike-out so that one character is not struck twice. The stroke width is
    // the advance divided by FScale, back in unscaled units.
    if (!accent && StrokeStyle != 0)
        DrawStrikeout(
            canvas, left, top, Round(advance / FScale), Baseline(), uint16_t(StrokeStyle), 0, 1, StrokeColor, opacity);
    return advance;
}

float TDibFont::DrawChar(TCanvas& canvas, float X, float Y, char16_t ch, const TBitmap& atlas, uint16_t opacity)
{
    // The base glyph is drawn first. An accent, if there is one, is drawn with the offset that
    // dfAccents stores at lookup.Entry. Only the base advance is returned, so accents never move
    // the pen.
    const TGlyphLookup lookup = LookupGlyph(ch);
    if (!lookup.Found)
        return 0;
    const float advance = DrawGlyph(canvas, X, Y, lookup.Base, atlas, opacity, false);
    if (lookup.Accent != 0) {
        const TDibFontAccent& offset = FHeader.dfAccents[size_t(lookup.Entry)];
        DrawGlyph(canvas, X + float(offset.DX), Y + float(offset.DY), lookup.Accent, atlas, opacity, true);
    }
    return advance;
}

float TDibFont::WriteText(float X, float Y, const char16_t* wst, int32_t Count, TCanvas* ACanvas)
{
    Count = ClampCount(Count);
    if (!ACanvas || !wst || Count == 0)
        return 0;
    // Up to three passes draw the same text: shadow, then outline, then glyphs, so each layer
    // covers the one before it. Only the glyph pass gives the returned width.
    TTextJustificationInfo& j = JustificationInfo ? *JustificationInfo : DefaultJustification;
    // Every pass spreads the same justification over its spaces, so the passes
    // line up with each other and with the measured width.
    const TRunningCounts start { j.dfJustifyRunning, j.dfJustifyRunningGetWidth };
    // On a GPU canvas each pass sets a modulate colour. That colour is reset only if some pass set
    // it.
    const bool gpu = GpuCanvas();
    bool modulated = false;

    auto pass = [&](const TBitmap& atlas, float dx, float dy, uint16_t opacity, TAlphaColor colour) {
        // Both counters are reset at the start of every pass.
        j.dfJustifyRunning = start.Draw;
        j.dfJustifyRunningGetWidth = start.Measure;
        if (gpu) {
            ACanvas->SetModulateColor(colour);
            modulated = true;
        }
        float pen = X;
        for (int32_t i = 0; i < Count; ++i)
            pen += DrawChar(*ACanvas, pen + dx, Y + dy, wst[i], atlas, opacity);
        // The result is the pen's travel from X. The dx and dy offsets only shift where glyphs
        // land, not the width.
        return pen - X;
    };

    if (FSImg && FShadow) {
        // The shadow's own opacity is scaled by the font's Opacity percentage. For example,
        // ShadowOpacity 50 and Opacity 80 give 40. The result is clamped to the uint16_t range.
        const uint16_t opacity = uint16_t(std::clamp(Round(double(ShadowOpacity) * Opacity / 100), 0, 65535));
        pass(*FSImg, float(FShadX), float(FShadY), opacity, ColorToAlphaColor(FShadowColor));
    }
    if (FOImg && FOutline)
        pass(*FOImg, 0, 0, Opacity, ColorToAlphaColor(FOutlineColor));
    // Without a glyph atlas the width stays 0, so any underline has zero length.
    float width = 0;
    if (FFontImg) {
        // A colour atlas carries its own colours.
        const TAlphaColor colour = SpecialFontWithAlpha ? platform::kModulateNone : ColorToAlphaColor(FColor);
        width = pass(*FFontImg, 0, 0, Opacity, colour);
    }
    if (modulated)
        ACanvas->SetModulateColor(platform::kModulateNone);
    if (Underline) {
        // The underline sits 2 pixels below the baseline, plus the external leading that DrawGlyph
        // also adds to the top.
        DrawUnderline(*ACanvas, X, Y + float(Baseline() + 2 + FHeader.dfExternalLeading), Round(width), 0, UnderlineStyle,
            0, 1, UnderlineColor, Opacity);
    }
    return width;
}

float TDibFont::WriteText(float X, float Y, const QString& st, TCanvas* ACanvas)
{
    return WriteText(X, Y, Chars(st), int32_t(std::min<qsizetype>(st.size(), kMaxCount)), ACanvas);
}

TDibFont::TLineBreak TDibFont::FindLineBreak(const TRectF& Rt, const char16_t* st, int32_t n)
{
    n = ClampCount(n);
    // x is where the current word starts and w is its width so far. fits() asks whether that word
    // ends within Rt.Right.
    float x = Rt.Left;
    float w = 0;
    // The last break found; without one a line ends where its first word does
    // not fit, so that an overlong word takes a line of its own.
    TLineBreak last { n, n };
    bool haveBreak = false;
    auto fits = [&] { return Rt.Right >= x + w; };
    // The loop runs one step past the text, to i == n, so the end of the text is handled like a
    // newline.
    for (int32_t i = 0; i <= n; ++i) {
        const bool end = i == n;
        const char16_t ch = end ? 0 : st[i];
        if (end || ch == u'\n') {
            // The first field is the line's length to draw, and the second is where the next line
            // starts. A newline is consumed but not drawn.
            const TLineBreak here { i, end ? n : i + 1 };
            if (fits())
                return here;
            // If the last word does not fit, the line ends at the last break. For example, with
            // Right 40, chars 10 wide and a space 5 wide, "ab cd" gives {2, 3}. With Right 50 it
            // fits, and the result is {5, 5}.
            return haveBreak ? last : here;
        }
        // A carriage return is skipped and adds no width.
        if (ch == u'\r')
            continue;
        if (ch == u' ') {
            if (!fits())
                return haveBreak ? last : TLineBreak { i, i + 1 };
            last = { i, i + 1 };
            haveBreak = true;
            x += w + CharWidth(u' ');
            w = 0;
            continue;
        }
        w += CharWidth(ch);
        if (IsDash(ch)) {
            // A dash at the start or right after a space is not a break point. It only adds width
            // to the word it starts.
            if (i == 0 || st[i - 1] == u' ')
                continue;
            if (!fits())
                return haveBreak ? last : TLineBreak { i + 1, i + 1 };
            last = { i + 1, i + 1 };
            haveBreak = true;
            x += w;
            w = 0;
        }
    }
    return last;
}

float TDibFont::LinePlacement(const TRectF& Rt, const char16_t* st, int32_t len, TDibFontDrawTextOptions Flag)
{
    const float L = TextWidth(st, len);
    // Right alignment leaves 5 pixels for a shadow and 2 for an outline, and it wins over
    // centring. For example, Right 200, width 80 and both effects give 200 − 80 − 7 = 113.
    if (Flag & dtoRight) {
        const float m = (FShadow ? 5.0f : 0.0f) + (FOutline ? 2.0f : 0.0f);
        return Rt.Right - L - m;
    }
    if (Flag & dtoCenter)
        return Rt.Left + (Rt.Width() - L) / 2;
    return Rt.Left;
}

float TDibFont::DrawText(TCanvas* ACanvas, const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag)
{
    Len = ClampCount(Len);
    if (Len < 1 || !ACanvas || !st)
        return 0;
    // With dtoCalculate nothing is drawn. DrawKeptText is only asked when drawing, and when it
    // gives no height, the text is laid out glyph by glyph.
    if (!(Flag & dtoCalculate)) {
        if (const std::optional<float> height = DrawKeptText(*ACanvas, Rt, st, Len, Flag))
            return *height;
    }
    return DrawGlyphRuns(ACanvas, Rt, st, Len, Flag);
}

float TDibFont::DrawGlyphRuns(
    TCanvas* ACanvas, const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag)
{
    const float lineHeight = float(TextHeight());
    // Every line adds a line height, including an empty one such as a blank line between two
    // newlines. y moves down only when more text remains.
    if (Flag & dtoWordBreak) {
        float y = Rt.Top;
        float height = 0;
        int32_t pos = 0;
        while (true) {
            TLineBreak line = FindLineBreak(Rt, st + pos, Len - pos);
            // If FindLineBreak makes no progress, the rest of the text is taken as one line, so
            // the loop always ends.
            if (line.Next < 1)
                line.Next = Len - pos;
            if (line.Length > 0 && !(Flag & dtoCalculate))
                WriteText(LinePlacement(Rt, st + pos, line.Length, Flag), y, st + pos, line.Length, ACanvas);
            height += lineHeight;
            pos += line.Next;
            if (pos >= Len)
                break;
            y += lineHeight;
        }
        return height;
    }
    float y = Rt.Top;
    // Without word breaking the text is one line, placed vertically by the flags, and its height
    // is always one line.
    if (Flag & dtoVCenter)
        y = Rt.Top + (Rt.Height() - lineHeight) / 2;
    else if (Flag & dtoBottom)
        y = Rt.Bottom - lineHeight;
    if (!(Flag & dtoCalculate))
        WriteText(LinePlacement(Rt, st, Len, Flag), y, st, Len, ACanvas);
    return lineHeight;
}

int32_t TDibFont::CalcText(const TRectF& Rt, const char16_t* st, int32_t Len)
{
    Len = ClampCount(Len);
    if (Len < 1 || !st)
        return 0;
    int32_t height = 0;
    int32_t pos = 0;
    // This differs from DrawGlyphRuns: only lines with a length count, so blank lines add no
    // height, and the result is an integer.
    while (pos < Len) {
        TLineBreak line = FindLineBreak(Rt, st + pos, Len - pos);
        if (line.Next < 1)
            line.Next = Len - pos;
        if (line.Length > 0)
            height += TextHeight();
        pos += line.Next;
    }
    return height;
}

QString TDibFont::WordAtX(int32_t X, const char16_t* st, int32_t len, float x0)
{
    float x = x0;
    QString word;
    // Words are split at single spaces, and each one is measured from where the previous word
    // ended plus a space. For example, with x0 10, chars 10 wide and a space 5 wide, "ab" spans
    // (10, 30] and "cd" spans (35, 55]. X 32 falls between them and returns an empty string.
    for (int32_t i = 0; i < len; ++i) {
        const char16_t ch = st[i];
        const bool last = i == len - 1;
        if (!last && ch != u' ') {
            word.append(QChar(ch));
            continue;
        }
        // The last character belongs to the final word even when it is a space.
        if (last)
            word.append(QChar(ch));
        const float w = TextWidth(word);
        if (float(X) > x && float(X) <= x + w)
            return word;
        x += w + CharWidth(u' ');
        word.clear();
    }
    return {};
}

QString TDibFont::GetWordInText(
    const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag, TPoint AtPos)
{
    Len = ClampCount(Len);
    if (Len < 1 || !st)
        return {};
    // Lines are laid out exactly as DrawGlyphRuns does, so the word found is the one drawn under
    // the point.
    const float lineHeight = float(TextHeight());
    const float py = float(AtPos.Y);
    if (Flag & dtoWordBreak) {
        float y = Rt.Top;
        int32_t pos = 0;
        while (true) {
            TLineBreak line = FindLineBreak(Rt, st + pos, Len - pos);
            if (line.Next < 1)
                line.Next = Len - pos;
            // With word breaking the row test is strict at both ends. A point on a row boundary
            // matches no line.
            if (line.Length > 0 && y < py && py < y + lineHeight)
                return WordAtX(AtPos.X, st + pos, line.Length, LinePlacement(Rt, st + pos, line.Length, Flag));
            y += lineHeight;
            pos += line.Next;
            // Rows only move down, so once the point lies above the next row no later row can hold
            // it.
            if (pos >= Len || py < y)
                return {};
        }
    }
    float y = Rt.Top;
    if (Flag & dtoVCenter)
        y = Rt.Top + (Rt.Height() - lineHeight) / 2;
    else if (Flag & dtoBottom)
        y = Rt.Bottom - lineHeight;
    // The single-line row is half-open, so its top edge counts as a hit.
    if (py >= y && py < y + lineHeight)
        return WordAtX(AtPos.X, st, Len, LinePlacement(Rt, st, Len, Flag));
    return {};
}

} // namespace mirelo
