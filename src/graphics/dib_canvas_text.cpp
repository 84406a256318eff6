// TDibCanvas: measuring and writing text through a bitmap face or the system
// text layout, and justification.

#include "graphics/dib_canvas.h"

#include "graphics/dib_canvas_cache.h"

#include "base/general_types.h"
#include "graphics/line_styles.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

namespace {

// Reinterprets the string's UTF-16 storage as char16_t; the pointer is only usable while the
// QString lives unchanged.
const char16_t* Chars(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// Caps the count at TDibFont::kMaxCount, so every QString overload here handles at most that many
// characters and silently drops the rest.
int32_t Length(const QString& s) { return int32_t(std::min<qsizetype>(s.size(), TDibFont::kMaxCount)); }

// A null pointer or a count of zero or less gives an empty QString, so layout calls never read
// from a null buffer.
QString Text(const char16_t* p, int32_t count)
{
    return p && count > 0 ? QString::fromUtf16(p, count) : QString();
}

// The number of characters left once trailing characters below 33 go.
int32_t TrimmedLength(const char16_t* p, int32_t count)
{
    // Code units 0 to 32 are the space and the control characters, so "ab \t" with count 4 gives
    // 2.
    while (count > 0 && p[count - 1] < 33)
        --count;
    return count;
}

// Used as the layout's maximum size for single-line work, so a line is neither wrapped nor
// clipped.
constexpr TSizeF kUnbounded { 65535, 65535 };

} // namespace

// Copies the canvas's background, shadow, outline and opacity into a face that may be shared, and
// points its justification at this canvas's FJustify. Each call is paired with EndFaceCall once
// the face has drawn or measured.
void TDibCanvas::PrepareFace(TDibFont& face)
{
    face.BkMode = FBkMode;
    face.BackColor = FBkColor;
    face.SetShadow(Shadow);
    face.SetShadowColor(ShadowColor);
    face.SetOutline(Outline);
    face.SetOutlineColor(OutlineColor);
    face.Opacity = FOpacity;
    face.JustificationInfo = &FJustify;
}

void TDibCanvas::EndFaceCall(TDibFont& face)
{
    // Only a face this canvas does not own, and only if it still points at FJustify, goes back to
    // DefaultJustification. A shared face then never keeps a pointer into this canvas.
    if (!OwnsFace(&face) && face.JustificationInfo == &FJustify)
        face.JustificationInfo = &DefaultJustification;
}

// A negative mode moves text toward larger y by a quarter of the baseline, and a positive one
// toward smaller y by a third. With FBaseline 12 the shift is 3 or -4.
int32_t TDibCanvas::ScriptShift() const
{
    if (FScriptMode < 0)
        return FBaseline / 4;
    if (FScriptMode > 0)
        return -(FBaseline / 3);
    return 0;
}

// Measuring

float TDibCanvas::LayoutTextWidth(const char16_t* AText, int32_t ACount)
{
    // Only the trimmed text goes to the layout or the width cache. Each trailing character cut off
    // adds FSpaceWidth. For "ab  ", the width is width("ab") + 2 * FSpaceWidth. A negative
    // FLayoutFont turns the cache off. The result is in pixels, and callers divide by FScale.
    const int32_t kept = TrimmedLength(AText, ACount);
    const std::u16string_view view = AText && kept > 0 ? std::u16string_view(AText, size_t(kept)) : std::u16string_view();
    if (FLayoutFont >= 0) {
        if (const float* known = FLayoutCache->FindWidth(FLayoutFont, view))
            return *known + FSpaceWidth * float(ACount - kept);
    }
    FTextLayout->BeginUpdate();
    FTextLayout->SetMaxSize(kUnbounded);
    FTextLayout->SetWordWrap(false);
    FTextLayout->SetVerticalAlign(TTextAlign::Leading);
    FTextLayout->SetText(Text(AText, kept));
    FTextLayout->EndUpdate();
    const float width = FTextLayout->TextWidth();
    if (FLayoutFont >= 0)
        FLayoutCache->AddWidth(FLayoutFont, view, width);
    return width + FSpaceWidth * float(ACount - kept);
}

float TDibCanvas::TextWidth(const char16_t* AText, int32_t ACount)
{
    // Clamps the count to 0..kMaxCount, and a null text measures as empty, before any path reads
    // the buffer.
    ACount = std::clamp(ACount, 0, TDibFont::kMaxCount);
    if (!AText)
        ACount = 0;
    if (TDibFont* face = Face()) {
        // The face measures with the pending justification spread. EndFaceCall then detaches it
        // again.
        face->JustificationInfo = &FJustify;
        const float w = face->TextWidth(AText, ACount);
        EndFaceCall(*face);
        return w / FScale;
    }
    // A positive dfJustifyAdd means SetTextJustification is in effect. The measuring walk then
    // works on a copy, so the running remainder is not used up.
    if (FJustify.dfJustifyAdd <= 0)
        return LayoutTextWidth(AText, ACount) / FScale;
    return MeasureJustifiedText(AText, ACount) / FScale;
}

float TDibCanvas::TextWidth(const QString& AText) { return TextWidth(Chars(AText), Length(AText)); }

float TDibCanvas::TextHeight()
{
    if (TDibFont* face = Face())
        return float(face->TextHeight()) / FScale;
    // The cached line height applies only while a cached layout font is set. Otherwise a sample
    // "A" is laid out to obtain a height.
    if (FLayoutFont >= 0)
        return FLayoutTextHeight / FScale;
    FTextLayout->SetText(QStringLiteral("A"));
    return FTextLayout->TextHeight() / FScale;
}

float TDibCanvas::CalcText(const TRectF& Rt, const char16_t* st, int32_t Len)
{
    const TRectF r = Scaled(Rt);
    Len = std::clamp(Len, 0, TDibFont::kMaxCount);
    if (TDibFont* face = Face()) {
        face->JustificationInfo = &FJustify;
        const int32_t h = face->CalcText(r, st, Len);
        EndFaceCall(*face);
        return float(h) / FScale;
    }
    FTextLayout->BeginUpdate();
    // Wraps at the pixel width of the rectangle, which is never negative, with a height limit of
    // 500 pixels. The result is the wrapped height in logical units.
    FTextLayout->SetMaxSize({ std::max(0.0f, r.Width()), 500 });
    FTextLayout->SetWordWrap(true);
    FTextLayout->SetText(Text(st, Len));
    FTextLayout->EndUpdate();
    return FTextLayout->TextHeight() / FScale;
}

// Writing

float TDibCanvas::TextOut(float X, float Y, const QString& AText)
{
    return TextOutOn(Canvas(), X, Y, Chars(AText), Length(AText));
}

float TDibCanvas::TextOut(float X, float Y, const char16_t* AText, int32_t ACount)
{
    return TextOutOn(Canvas(), X, Y, AText, ACount);
}

float TDibCanvas::TextOut(TCanvas* ACanvas, float X, float Y, const QString& AText)
{
    return TextOutOn(ACanvas, X, Y, Chars(AText), Length(AText));
}

float TDibCanvas::TextOutOn(TCanvas* target, float X, float Y, const char16_t* AText, int32_t ACount)
{
    ACount = std::clamp(ACount, 0, TDibFont::kMaxCount);
    if (!AText)
        ACount = 0;
    // Logical coordinates become pixels by adding the origin and then multiplying by FScale. X 10,
    // FOriginX 2 and FScale 1.5 give px 18.
    const float s = FScale;
    float px = (X + float(FOriginX)) * s;
    float py = (Y + float(FOriginY)) * s;
    const float d = float(ScriptShift());
    float w = 0;
    if (TDibFont* face = Face()) {
        PrepareFace(*face);
        if (FTextAlign & dtoBaseline)
            py -= float(face->Baseline()) * face->Scale();
        if (FTextAlign & dtoRight)
            px -= face->TextWidth(AText, ACount);
        w = face->WriteText(px, py + d, AText, ACount, target);
        // Opacity goes back to 100 so the face does not carry this canvas's opacity into other
        // calls.
        face->Opacity = 100;
        EndFaceCall(*face);
    } else if (FJustify.dfJustifyAdd <= 0) {
        if (FTextAlign & dtoBaseline)
            py -= float(FBaseline);
        if (FTextAlign & dtoRight)
            px -= TextWidth(AText, ACount) * s;
        const int32_t kept = TrimmedLength(AText, ACount);
        FTextLayout->BeginUpdate();
        FTextLayout->SetMaxSize(kUnbounded);
        FTextLayout->SetWordWrap(false);
        FTextLayout->SetText(Text(AText, kept));
        FTextLayout->SetOpacity(float(FOpacity) / 100);
        FTextLayout->SetHorizontalAlign(TTextAlign::Leading);
        FTextLayout->SetVerticalAlign(TTextAlign::Leading);
        // Snaps the position to a whole pixel plus one half. The script shift is added after the
        // rounding.
        FTextLayout->SetTopLeft({ float(Round(px)) + 0.5f, float(Round(py)) + 0.5f + d });
        FTextLayout->EndUpdate();
        // A null target still lays the text out, so the width is returned without drawing.
        if (target)
            FTextLayout->RenderLayout(*target);
        // Adds FSpaceWidth for each trimmed trailing character, as LayoutTextWidth does, so the
        // measured width and the written width agree.
        w = FTextLayout->TextWidth() + FSpaceWidth * float(ACount - kept);
    } else {
        if (FTextAlign & dtoBaseline)
            py -= float(FBaseline);
        w = DoDrawJustifyText(target, px, py + d, AText, ACount);
    }
    // The end position is kept in pixels at the unshifted baseline, after any path's own update.
    FLastTextPos = { px + w, py };
    return w / s;
}

// The rectangle must already be in pixels. The height comes back in logical units.
float TDibCanvas::FaceDrawText(
    TDibFont& face, TRectF r, const char16_t* text, int32_t count, TDibFontDrawTextOptions Flag)
{
    PrepareFace(face);
    if (Flag & dtoBaseline)
        r.Offset(0, -float(face.Baseline()) * face.Scale());
    const float h = face.DrawText(Canvas(), r, text, count, Flag);
    face.Opacity = 100;
    EndFaceCall(face);
    return h / FScale;
}

float TDibCanvas::DrawText(const TRectF& Rt, const QString& AText, TDibFontDrawTextOptions Flag)
{
    TRectF r = ToPixels(Rt);
    if (TDibFont* face = Face())
        return FaceDrawText(*face, r, Chars(AText), Length(AText), Flag);
    if (Flag & dtoBaseline)
        r.Offset(0, -float(FBaseline));
    FTextLayout->BeginUpdate();
    FTextLayout->SetMaxSize({ std::max(0.0f, r.Width()), std::max(0.0f, r.Height()) });
    // Wraps only when dtoWordBreak is set. A rectangle with no room is given size zero, never a
    // negative one.
    FTextLayout->SetWordWrap(Flag & dtoWordBreak);
    FTextLayout->SetText(AText);
    FTextLayout->SetOpacity(float(FOpacity) / 100);
    FTextLayout->SetTopLeft({ float(Round(r.Left)) + 0.5f, float(Round(r.Top)) + 0.5f });
    FTextLayout->SetHorizontalAlign(
        (Flag & dtoCenter) ? TTextAlign::Center : (Flag & dtoRight) ? TTextAlign::Trailing : TTextAlign::Leading);
    FTextLayout->SetVerticalAlign(
        (Flag & dtoVCenter) ? TTextAlign::Center : (Flag & dtoBottom) ? TTextAlign::Trailing : TTextAlign::Leading);
    FTextLayout->EndUpdate();
    // With dtoCalculate the text is laid out and its height returned, but nothing is drawn.
    if (!(Flag & dtoCalculate)) {
        if (TCanvas* canvas = Canvas())
            FTextLayout->RenderLayout(*canvas);
    }
    return FTextLayout->TextHeight() / FScale;
}

float TDibCanvas::DrawText(const TRectF& Rt, const char16_t* AText, int32_t ACount, TDibFontDrawTextOptions Flag)
{
    ACount = std::clamp(ACount, 0, TDibFont::kMaxCount);
    if (!AText)
        ACount = 0;
    TRectF r = ToPixels(Rt);
    if (TDibFont* face = Face())
        return FaceDrawText(*face, r, AText, ACount, Flag);
    // This form always wraps and renders, and keeps the layout's last
    // vertical alignment.
    if (Flag & dtoBaseline)
        r.Offset(0, -float(FBaseline));
    FTextLayout->BeginUpdate();
    FTextLayout->SetMaxSize({ std::max(0.0f, r.Width()), std::max(0.0f, r.Height()) });
    FTextLayout->SetWordWrap(true);
    FTextLayout->SetText(Text(AText, ACount));
    FTextLayout->SetOpacity(float(FOpacity) / 100);
    FTextLayout->SetTopLeft({ float(Round(r.Left)) + 0.5f, float(Round(r.Top)) + 0.5f });
    FTextLayout->SetHorizontalAlign(
        (Flag & dtoCenter) ? TTextAlign::Center : (Flag & dtoRight) ? TTextAlign::Trailing : TTextAlign::Leading);
    FTextLayout->EndUpdate();
    if (TCanvas* canvas = Canvas())
        FTextLayout->RenderLayout(*canvas);
    return FTextLayout->TextHeight() / FScale;
}

// Justification

void TDibCanvas::SetTextJustification(int32_t jaWidth, int32_t BreakCount)
{
    // Keeps two sets of values: the df values in scaled pixels and the plain ones in logical
    // units. Each holds the extra per break and the remainder. With jaWidth 10, scale 1.5 and 4
    // breaks: w is 15, dfJustifyAdd is 3 and dfJustifyError is 3; JustifyAdd is 2 and JustifyError
    // is 2.
    const int32_t w = Round(double(jaWidth) * FScale);
    // A width or break count of zero or less clears everything, which switches the writing paths
    // back to unjustified text.
    if (w <= 0 || BreakCount <= 0) {
        FJustify.dfJustifyAdd = FJustify.dfJustifyError = FJustify.dfJustifyRunning = FJustify.dfJustifyRunningGetWidth = 0;
    } else {
        FJustify.dfJustifyAdd = w / BreakCount;
        FJustify.dfJustifyError = FJustify.dfJustifyRunning = FJustify.dfJustifyRunningGetWidth = w % BreakCount;
    }
    if (jaWidth <= 0 || BreakCount <= 0) {
        FJustify.JustifyAdd = FJustify.JustifyError = FJustify.JustifyRunning = FJustify.JustifyRunningGetWidth = 0;
    } else {
        FJustify.JustifyAdd = jaWidth / BreakCount;
        FJustify.JustifyError = FJustify.JustifyRunning = FJustify.JustifyRunningGetWidth = jaWidth % BreakCount;
    }
}

// Counts the spaces that come before the trailing run of spaces. "a b c  " gives 2. Only U+0020
// counts as a break.
uint16_t TDibCanvas::ComputeBreakWord(const char16_t* p, uint16_t Count)
{
    if (!p || Count == 0)
        return 0;
    int32_t end = Count;
    while (end > 0 && p[end - 1] == u' ')
        --end;
    uint16_t blanks = 0;
    for (int32_t i = 0; i < end; ++i)
        if (p[i] == u' ')
            ++blanks;
    return blanks;
}

void TDibCanvas::SetJustifyForLine(const char16_t* AText, int32_t Count, int32_t AWidth)
{
    // The count is clamped before the narrowing cast to uint16_t.
    SetTextJustification(AWidth, ComputeBreakWord(AText, uint16_t(std::clamp(Count, 0, TDibFont::kMaxCount))));
}

void TDibCanvas::DrawJustifyText(const char16_t* AText, int32_t Count, TPoint pt, int32_t AWidth)
{
    // The justification stays set after this call and affects later text until it is set again.
    SetJustifyForLine(AText, Count, AWidth);
    TextOut(float(pt.X), float(pt.Y), AText, Count);
}

void TDibCanvas::DrawJustifyText(const QString& AText, TPoint pt, int32_t AWidth)
{
    DrawJustifyText(Chars(AText), Length(AText), pt, AWidth);
}

// The system layout spreads the pixel members, as the bitmap faces do, so a
// justified line has the same width at every scale.
float TDibCanvas::DoDrawJustifyText(TCanvas* target, float px, float py, const char16_t* AText, int32_t ACount)
{
    FTextLayout->BeginUpdate();
    FTextLayout->SetMaxSize(kUnbounded);
    FTextLayout->SetWordWrap(false);
    FTextLayout->SetHorizontalAlign(TTextAlign::Leading);
    FTextLayout->SetVerticalAlign(TTextAlign::Leading);
    FTextLayout->SetOpacity(float(FOpacity) / 100);
    FTextLayout->SetColor(ColorToAlphaColor(FTextColor));
    // Alignment, colour and opacity are set once here. flush then changes only the text and the
    // position.
    FTextLayout->SetText(QStringLiteral(" "));
    FTextLayout->EndUpdate();
    const float blank = FTextLayout->TextWidth();
    float x = px;
    QString word;
    auto flush = [&]() {
        if (word.isEmpty())
            return 0.0f;
        FTextLayout->SetText(word);
        FTextLayout->SetTopLeft({ float(Round(x)) + 0.5f, float(Round(py)) + 0.5f });
        if (target)
            FTextLayout->RenderLayout(*target);
        const float w = FTextLayout->TextWidth();
        word.clear();
        return w;
    };
    for (int32_t i = 0; i < ACount; ++i) {
        if (AText[i] != u' ') {
            word.append(QChar(AText[i]));
            continue;
        }
        x += flush() + blank + float(FJustify.dfJustifyAdd);
        if (FJustify.dfJustifyRunning > 0) {
            x += 1;
            --FJustify.dfJustifyRunning;
        }
    }
    x += flush();
    // TextOutOn overwrites this afterwards with its own unrounded end point.
    FLastTextPos = { float(Round(x)), float(Round(py)) };
    // Returns the width in pixels, including the spread added at every space, trailing ones
    // included.
    return x - px;
}

float TDibCanvas::MeasureJustifiedText(const char16_t* AText, int32_t ACount)
{
    // the same walk without a target, on a copy of the justification state, so
    // that measuring does not use up the running remainder
    const TTextJustificationInfo saved = FJustify;
    // DoDrawJustifyText also sets FLastTextPos, so that value is saved and restored as well.
    const TPointF lastPos = FLastTextPos;
    const float width = DoDrawJustifyText(nullptr, 0, 0, AText, ACount);
    FJustify = saved;
    FLastTextPos = lastPos;
    return width;
}

float TDibCanvas::AdvTextOut(float X, float Y, const char16_t* wst, int32_t Count, uint16_t AUStyle, TColor AUColor,
    uint16_t AStrike, TColor AStrikeColor)
{
    Count = std::clamp(Count, 0, TDibFont::kMaxCount);
    if (!wst)
        Count = 0;
    // The face draws the underline and the strike itself. The fields are reset below to no
    // underline, underline style 1 and no strike, so later text is plain.
    if (TDibFont* face = Face()) {
        PrepareFace(*face);
        face->Underline = AUStyle != 0;
        face->UnderlineStyle = AUStyle;
        face->UnderlineColor = AUColor;
        face->StrokeStyle = AStrike;
        face->StrokeColor = AStrikeColor;
        TPointF p = ToPixels(X, Y);
        if (FTextAlign & dtoBaseline)
            p.Y -= float(face->Baseline());
        if (FTextAlign & dtoRight)
            p.X -= face->TextWidth(wst, Count);
        const float w = face->WriteText(p.X, p.Y, wst, Count, Canvas());
        face->Opacity = 100;
        face->Underline = false;
        face->UnderlineStyle = 1;
        face->StrokeStyle = 0;
        EndFaceCall(*face);
        return w / FScale;
    }
    // Without a face the text is written first, and then lines are drawn over it. If there is no
    // canvas, no lines are drawn.
    const float w = TextOut(X, Y, wst, Count);
    TCanvas* canvas = Canvas();
    if (!canvas)
        return w;
    const TPointF p = ToPixels(X, Y);
    const float x = float(Round(p.X));
    const float y = float(Round(p.Y));
    // The logical width is turned back into pixels: w 20 at FScale 1.5 gives 30.
    const int32_t width = Round(double(w) * FScale);
    if (AUStyle != 0)
        DrawUnderline(*canvas, x, y, width, FBaseline, AUStyle, 2, 1, AUColor, FOpacity);
    if (AStrike != 0)
        DrawStrikeout(*canvas, x, y, width, FBaseline, AStrike, FBaseline / 4, 1, AStrikeColor, FOpacity);
    return w;
}

} // namespace mirelo
