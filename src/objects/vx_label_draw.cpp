// The label's text: which font it uses, when it draws straight from a bitmap
// font and when it renders into its buffer, stacked fractions, the size that
// follows the text, the buffer drawn turned, scaled and sheared, the sensitive
// region, and the two text queries scripts ask.

#include "objects/vx_label.h"

#include "engine/property_codes.h"
#include "engine/vx_scene.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font.h"
#include "graphics/vx_commons.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_dib_font.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/matrix.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
// What the measuring calls lay text out in: a width and this height.
constexpr float kMeasureHeight = 2048;

bool HasSlash(const QString& text) { return text.contains(u'/'); }

TRectF Scaled(const TRectF& r, float s) { return {r.Left * s, r.Top * s, r.Right * s, r.Bottom * s}; }

// The canvas bitmap into a buffer of its size, replacing its pixels; false
// for another size (the system layout's canvas, twice the size, is halved by
// drawing it).
bool CopyIntoBuffer(const TBitmap& drawn, TBitmap& buffer)
{
    // The system text layout's canvas is twice the label's size, so its bitmap never matches here
    // and the caller falls back to drawing it halved; only a bitmap-font canvas, at scale 1, is
    // copied straight.
    if (drawn.Width() != buffer.Width() || drawn.Height() != buffer.Height())
        return false;
    // Copies Width() elements of each scan line, row by row, over the buffer's own pixels.
    for (int32_t y = 0; y < buffer.Height(); ++y)
        std::copy_n(drawn.ScanLine(y), buffer.Width(), buffer.ScanLine(y));
    return true;
}

} // namespace

// ---- Text ----

QString TVXObjLabel::ShownText() const
{
    // A number is formatted with FDecimalSepChar, otherwise FTextID is shown; either is cut to
    // MaxShownLength characters, so measuring and drawing never see the rest.
    const QString text = FUseValue ? FloatToStrSep(FValue, FDecimalSepChar) : FTextID;
    return text.size() > MaxShownLength ? text.left(MaxShownLength) : text;
}

TDibFontDrawTextOptions TVXObjLabel::TextOptions() const
{
    // FAlign 0 is left, 2 is right and any other value is centred; FVAlign 1 centres, 2 bottoms,
    // and any other value adds no flag, which leaves the text at the top.
    TDibFontDrawTextOptions options = FWrapText ? dtoWordBreak : 0;
    options |= FAlign == 0 ? dtoLeft : FAlign == 2 ? dtoRight : dtoCenter;
    if (FVAlign == 1)
        options |= dtoVCenter;
    else if (FVAlign == 2)
        options |= dtoBottom;
    return options;
}

// ---- Fonts ----

TDibFont* TVXObjLabel::CurrentFont() const
{
    // The scene font is the parent's Font, so a label without a parent has no font at all.
    if (FSceneFont)
        return FParent ? FParent->Font : nullptr;
    if (!FFont)
        return nullptr;
    // A font owner that reloaded, released or went takes its font with it.
    const auto* owner = dynamic_cast<const TVXObjDibFont*>(FFontSource.Get());
    // The borrowed pointer counts only while the weak reference still reaches a bitmap-font object
    // whose generation and font pointer both match; otherwise nullptr is returned but FFont is
    // left as it is, for EnsureFont or ResolveFont to repair.
    if (!owner || owner->FontGeneration() != FFontGeneration || owner->Font() != FFont)
        return nullptr;
    return FFont;
}

void TVXObjLabel::ResolveFont()
{
    // Nothing changes unless the label uses a bitmap font, names one and has a scene, or when the
    // named object is not a bitmap-font object; the owner is activated and updated first, so that
    // its font exists before it is read.
    if (FUseDibFont && !FFontName.isEmpty() && FParent) {
        if (auto* owner = dynamic_cast<TVXObjDibFont*>(FParent->GetObjectName(FFontName))) {
            owner->SetActive(true);
            owner->Update();
            if (owner->Font()) {
                FFont = owner->Font();
                FFontSource = owner;
                FFontGeneration = owner->FontGeneration();
                FSceneFont = false;
            } else {
                FFont = nullptr;
                FFontSource.Reset();
                FSceneFont = true;
            }
        }
    }
    const TDibFont* font = CurrentFont();
    // The ascent is kept non-negative whatever the sign of tmAscent, and is 0 when no font is in
    // use.
    FAscent = font ? std::abs(font->tmAscent) : 0;
}

void TVXObjLabel::EnsureFont()
{
    if (!CurrentFont())
        ResolveFont();
    // After one lookup fails the label falls back to the scene font, though CurrentFont can still
    // be null when the scene has none.
    if (!CurrentFont()) {
        FFont = nullptr;
        FFontSource.Reset();
        FSceneFont = true;
    }
}

TVXKindFont TVXObjLabel::KindFont() const
{
    TVXKindFont font;
    font.Font = CurrentFont();
    font.UseDibFont = FUseDibFont;
    font.Name = FFontName;
    font.Size = FFontSize;
    font.Bold = FFontBold;
    font.Italic = FFontItalic;
    font.Underline = FFontUnderline;
    font.Color = FFontColor;
    font.Outline = FOutline;
    font.OutColor = FOutColor;
    font.Shadow = FShadow;
    font.ShadColor = FShadColor;
    return font;
}

// Needs FDibCanvas (it is dereferenced); also called from the measuring methods, so each of them
// resets the canvas font as a side effect.
void TVXObjLabel::PrepareCanvasFont()
{
    TDibCanvas& canvas = *FDibCanvas;
    if (FUseDibFont) {
        // A bitmap font draws at scale 1 with its colour, outline and shadow taken by the canvas,
        // while the system layout below draws at scale 2 with family, size and style.
        canvas.SetScaleFactor(1);
        EnsureFont();
        canvas.SetUseDibFont(true);
        canvas.SetDibFont(CurrentFont());
        canvas.SetTextColor(FCurrentColor);
        canvas.Outline = FOutline;
        canvas.OutlineColor = FOutColor;
        canvas.Shadow = FShadow;
        canvas.ShadowColor = FShadColor;
        return;
    }
    canvas.SetDibFont(nullptr);
    canvas.SetUseDibFont(false);
    canvas.SetScaleFactor(2);
    TFont& font = canvas.Font();
    font.SetFamily(FFontName);
    font.SetSize(float(FFontSize));
    font.SetStyle(TFontStyles((FFontBold ? fsBold : 0) | (FFontItalic ? fsItalic : 0) | (FFontUnderline ? fsUnderline : 0)));
    canvas.UpdateFont();
}

int32_t TVXObjLabel::LabelTextWidth()
{
    PrepareCanvasFont();
    return Round(FDibCanvas->TextWidth(ShownText()));
}

int32_t TVXObjLabel::LabelTextHeight()
{
    PrepareCanvasFont();
    return Round(FDibCanvas->LineHeight());
}

// ---- Direct drawing or the buffer ----

bool TVXObjLabel::CanDrawDirect() const
{
    // Wrapping, any scale, skew, angle or rocking forces the buffer; e.g. "Score" in a plain,
    // unturned bitmap-font label is drawn direct, while "1/2" with UseFraction on is not.
    if (!FUseDibFont || FWrapText || FScaleX != 1 || FScaleY != 1 || FSkew || FAngle != 0 || FRocking)
        return false;
    const QString text = ShownText();
    return text.size() < DirectTextLimit && !(FUseFraction && HasSlash(text));
}

void TVXObjLabel::MakeBuffer()
{
    // When the size does not fit, an empty buffer stands in, so FDibText is set but IsEmpty;
    // RenderText and Draw both skip it.
    if (!FDibText.Make(FParent, FWidth, FHeight, "label text"))
        FDibText.MakeEmpty();
    FDib = FDibText.Get();
}

void TVXObjLabel::BuildBuffer()
{
    // A direct label drops its buffer and FDib, and is hit-tested on its whole rectangle.
    if (CanDrawDirect()) {
        FDibText.Reset();
        FDib = nullptr;
        FSensRegion = BoundsRect();
        return;
    }
    TDibObject* buffer = FDibText.Get();
    // A buffer of the right size is kept; any other size is made anew.
    if (!buffer || buffer->Width() != FWidth || buffer->Height() != FHeight)
        MakeBuffer();
    FDib = FDibText.Get();
}

void TVXObjLabel::Rebuild()
{
    // The direct-or-buffer decision must come first, since RenderText draws into that buffer.
    BuildBuffer();
    RenderText();
}

void TVXObjLabel::EnsureBuffer()
{
    if (!FDibText)
        Rebuild();
}

// ---- Measuring and rendering ----

void TVXObjLabel::Changed()
{
    // Example of the unwrapped plain case: a text 57.4 wide with a 16.2 line gives w = 57 + 4 = 61
    // and h = 16 + 4 = 20.
    const int32_t oldW = FWidth;
    const int32_t oldH = FHeight;
    if (FAutoSize && FDibCanvas) {
        const QString text = ShownText();
        PrepareCanvasFont();
        if (!text.isEmpty()) {
            TDibCanvas& canvas = *FDibCanvas;
            int32_t w = FWidth;
            int32_t h = FHeight;
            const bool fraction = FUseFraction && HasSlash(text);
            // A wrapped fraction keeps the width and takes the height of the laid-out lines; an
            // unwrapped one is two lines high, numerator over denominator.
            if (fraction && FWrapText) {
                h = Round(LayoutFractionText(text, true));
            } else if (fraction) {
                w = Round(LayoutFractionLine(0, 0, text, true)) + 4;
                h = 2 * Round(canvas.LineHeight());
            } else if (FWrapText) {
                h = Round(canvas.DrawText({0, 0, float(FWidth) - 2, kMeasureHeight}, text, dtoWordBreak | dtoCalculate))
                    + 4;
            } else {
                w = Round(canvas.TextWidth(text)) + 4;
                h = Round(canvas.LineHeight()) + 4;
            }
            // The size-changed handling renders; a nested Changed is not needed.
            FChanging = true;
            SetSize(w, h);
            FChanging = false;
        }
    } else if (FAutoSize) {
        // AutoSize without a canvas neither measures nor renders.
        return;
    }
    // An empty text keeps its size and reaches this point as well; a changed size was already
    // rendered by the size-changed handling.
    if (FWidth == oldW && FHeight == oldH)
        RenderText();
}

void TVXObjLabel::RenderLines(const QString& text)
{
    TDibCanvas& canvas = *FDibCanvas;
    const float w = float(FWidth);
    const float h = float(FHeight);
    // Fraction layouts do their own alignment, so TextOptions is not used for them.
    if (FUseFraction && HasSlash(text)) {
        if (FWrapText)
            LayoutFractionText(text, false);
        else
            LayoutFractionLine(0, 0, text, false);
        return;
    }
    const TDibFontDrawTextOptions options = TextOptions();
    if (FUseDibFont) {
        TRectF r {0, 0, w, h};
        // Example: a box 60 high holding 20 of wrapped text moves down by 20 when centred and by
        // 40 when bottom-aligned; unwrapped text gets its vertical alignment from the options
        // instead.
        if (FWrapText && FVAlign != 0) {
            const float used = canvas.DrawText(r, text, dtoWordBreak | dtoCalculate);
            r.Top += FVAlign == 1 ? (r.Height() - used) / 2 : FVAlign == 2 ? r.Height() - used : 0;
        }
        canvas.DrawText(r, text, options);
        return;
    }
    // Each pass draws the whole text in a box offset by (x0, y0); the later passes cover the
    // earlier ones, so the order is shadow, then outline, then the text itself.
    auto box = [&](float x0, float y0) { canvas.DrawText({x0, y0, x0 + w - 2, y0 + h - 2}, text, options); };
    if (FShadow) {
        canvas.SetTextColor(FShadColor);
        // The shadow's opacity is clamped to 0..100 and put back to 100, so the outline and the
        // text stay opaque.
        canvas.SetOpacity(uint16_t(std::clamp(FShadOpacity, 0, 100)));
        box(float(1 + FShadOffs), float(1 + FShadOffs));
        canvas.SetOpacity(100);
    }
    if (FOutline) {
        canvas.SetTextColor(FOutColor);
        // The eight neighbours of the text's offset (1, 1), one pixel in each direction, together
        // form the outline.
        for (const TPointF p : {TPointF {0, 0}, TPointF {1, 0}, TPointF {2, 0}, TPointF {0, 1}, TPointF {2, 1},
                 TPointF {0, 2}, TPointF {1, 2}, TPointF {2, 2}})
            box(p.X, p.Y);
    }
    canvas.SetTextColor(FCurrentColor);
    box(1, 1);
}

void TVXObjLabel::RenderText()
{
    // Resetting the region first means every early return leaves the label sensitive on its whole
    // rectangle.
    FSensRegion = BoundsRect();
    if (!FDibCanvas)
        return;
    // A direct-drawn label has nothing to render; any other label gets its buffer here.
    if (!FDibText) {
        if (CanDrawDirect())
            return;
        BuildBuffer();
        if (!FDibText)
            return;
    }
    TDibObject* buffer = FDibText.Get();
    if (buffer->IsEmpty())
        return;
    TDibCanvas& canvas = *FDibCanvas;
    // Example: a 100x30 label using the system layout is rendered on a 200x60 canvas.
    const float scale = FUseDibFont ? 1.0f : 2.0f;
    canvas.SetScaleFactor(scale);
    // A canvas of a new size starts transparent; one kept at its size is cleared.
    const int32_t oldSide[2] = {canvas.CanvasWidth(), canvas.CanvasHeight()};
    canvas.SetCanvasSize(int32_t(float(FWidth) * scale), int32_t(float(FHeight) * scale));
    const bool fresh = oldSide[0] != canvas.CanvasWidth() || oldSide[1] != canvas.CanvasHeight();
    const QString text = ShownText();
    PrepareCanvasFont();
    // When the scene cannot begin, the buffer keeps its old pixels and the canvas returns to its
    // default side.
    if (!canvas.BeginScene()) {
        canvas.SetCanvasSize(TDibCanvas::kDefaultCanvasSide, TDibCanvas::kDefaultCanvasSide);
        return;
    }
    if (!fresh)
        canvas.Clear();
    // FTrans, clamped to 0..100, becomes a 0..1 opacity for the fill and the border.
    const float opacity = float(std::clamp<int16_t>(FTrans, 0, 100)) / 100.0f;
    // Inclusive pixel bounds: a label 100 wide ends at 99.
    const TRectF whole {0, 0, float(FWidth) - 1, float(FHeight) - 1};
    if (TCanvas* target = canvas.Canvas()) {
        target->SetMatrix(TMatrix {});
        if (FFill) {
            TRectF r = Scaled(whole, scale);
            // With a border, the fill is inset by one label pixel (scale canvas pixels), so the
            // border drawn later covers its edge.
            if (FBorderSize > 0)
                r = {r.Left + scale, r.Top + scale, r.Right - scale, r.Bottom - scale};
            DrawFramedRect(*target, r, FBrush, FStroke, true, 0, float(FRoundSize), crAll, opacity);
        }
    }
    // Fill, then text, then border: the border is drawn over the text.
    RenderLines(text);
    if (TCanvas* target = canvas.Canvas(); target && FBorderSize > 0) {
        target->SetMatrix(TMatrix {});
        DrawFramedRect(*target, Scaled(whole, scale), FBrush, FStroke, false, FBorderSize, float(FRoundSize), crAll,
            opacity);
    }
    canvas.EndScene();

    // A same-size bitmap is copied; otherwise the image is cleared and the canvas is drawn into it
    // scaled down by scale, e.g. 200x60 into 100x30.
    if (const TBitmap* drawn = canvas.Bitmap(); drawn && buffer->Image()) {
        TBitmap& image = *buffer->Image();
        const bool copied = CopyIntoBuffer(*drawn, image);
        if (!copied)
            image.Clear(0);
        const bool designing = !FParent || FParent->Designing;
        // The dashed design outline appears while designing, or without a scene, but with a scene
        // only when there is neither a fill nor a border.
        const bool outline = designing && (!FParent || (!FFill && FBorderSize <= 0));
        if (!copied || outline) {
            TBitmapCanvas target(image, TCanvasQuality::HighQuality);
            if (target.BeginScene()) {
                if (!copied)
                    target.DrawBitmap(*drawn, {0, 0, float(drawn->Width()), float(drawn->Height())},
                        {0, 0, float(drawn->Width()) / scale, float(drawn->Height()) / scale}, 1, false);
                if (outline) {
                    TStrokeBrush& stroke = target.Stroke();
                    stroke.Kind = TBrushKind::Solid;
                    stroke.Color = DesignOutlineColor;
                    stroke.Thickness = 1;
                    stroke.SetDash(TStrokeDash::Dash);
                    // Inset by half a pixel, so the one-pixel dashed line falls on pixel centres.
                    target.DrawRect({whole.Left + 0.5f, whole.Top + 0.5f, whole.Right - 0.5f, whole.Bottom - 0.5f}, 0,
                        0, crAll, 1);
                }
                target.EndScene();
            }
        }
        // The alpha plane must be rebuilt before UpdateSensRegion, which reads AlphaAt.
        buffer->CreateAlphaBuffer();
        UpdateSensRegion();
    }
    // Since the canvas returns to its default side after every render, the next render finds it
    // fresh unless the label's scaled size equals that side.
    canvas.SetCanvasSize(TDibCanvas::kDefaultCanvasSide, TDibCanvas::kDefaultCanvasSide);
}

void TVXObjLabel::UpdateSensRegion()
{
    const TDibObject* buffer = FDibText.Get();
    const QString text = ShownText();
    // The alpha box is used only for a non-empty buffer, a text that is neither empty nor a single
    // blank, a label that is Sensitive or floats when clicked, and AlphaSensitive on.
    if (!buffer || buffer->IsEmpty() || text.isEmpty() || text == u" " || !(FSensitive || FFloatWhenClick)
        || !FAlphaSensitive) {
        FSensRegion = BoundsRect();
        return;
    }
    // Finds the box of the pixels with non-zero alpha: e.g. visible pixels at (3,2) and (10,5)
    // give {3, 2, 10, 5}.
    int32_t left = -1, top = -1, right = -1, bottom = -1;
    for (int32_t y = 0; y < buffer->Height(); ++y) {
        for (int32_t x = 0; x < buffer->Width(); ++x) {
            if (buffer->AlphaAt(x, y) == 0)
                continue;
            if (left < 0 || x < left)
                left = x;
            if (top < 0)
                top = y;
            right = std::max(right, x);
            bottom = y;
        }
    }
    // A buffer with no visible pixel is sensitive nowhere.
    if (left < 0)
        FSensRegion = {};
    else
        FSensRegion = {float(left), float(top), float(right), float(bottom)};
}

// ---- Stacked fractions ----

float TVXObjLabel::DrawFraction(float x0, float y0, const QString& word, bool measuring)
{
    TDibCanvas& canvas = *FDibCanvas;
    // Splits at the first slash; callers pass only words that hold one.
    const qsizetype slash = word.indexOf(u'/');
    const QString numerator = word.left(slash);
    const QString denominator = word.mid(slash + 1);
    const float w1 = canvas.TextWidth(numerator);
    const float w2 = canvas.TextWidth(denominator);
    // Example: numerator 20 wide and denominator 12 wide give f = 26, with the numerator at x0 +
    // 3, the bar below it FLineWidth thick, and the denominator at x0 + 7 under the bar.
    const float f = std::max(w1, w2) + 6;
    if (!measuring) {
        const float h = canvas.LineHeight();
        canvas.FillRect({x0, y0 + h, x0 + f, y0 + h + float(FLineWidth)}, FFontColor, 1);
        canvas.TextOut(x0 + (f - w1) / 2, y0, numerator);
        canvas.TextOut(x0 + (f - w2) / 2, y0 + h + float(FLineWidth), denominator);
    }
    // The blank added to the width keeps the next segment apart from the fraction.
    return f + canvas.TextWidth(QStringLiteral(" "));
}

float TVXObjLabel::LayoutFractionLine(float x0, float y0, const QString& line, bool measuring)
{
    TDibCanvas& canvas = *FDibCanvas;
    // The rounded line height; plain runs are drawn half a line down, level between numerator and
    // denominator.
    const float h = float(Round(canvas.LineHeight()));
    // Segments: runs of plain words (each with a blank after it) and single
    // fraction words.
    struct TSegment {
        QString Text;
        bool Fraction = false;
    };
    std::vector<TSegment> segments;
    QString plain;
    // Example: "x = 1/2 cm" gives the segments "x = ", "1/2" and "cm ".
    for (const QString& word : line.split(u' ')) {
        if (HasSlash(word)) {
            if (!plain.isEmpty())
                segments.push_back({plain, false});
            plain.clear();
            segments.push_back({word, true});
        } else {
            plain += word + u' ';
        }
    }
    if (!plain.isEmpty())
        segments.push_back({plain, false});
    // The total is measured before drawing so the line can be aligned: centred at (W - total) / 2,
    // or right-aligned at W - total - 4.
    float total = 0;
    for (const TSegment& s : segments)
        total += s.Fraction ? DrawFraction(0, 0, s.Text, true) : canvas.TextWidth(s.Text);
    if (!measuring) {
        if (FAlign == 1)
            x0 = (float(FWidth) - total) / 2;
        else if (FAlign == 2)
            x0 = float(FWidth) - total - 4;
        for (const TSegment& s : segments) {
            if (s.Fraction) {
                x0 += DrawFraction(x0, y0, s.Text, false);
            } else {
                canvas.TextOut(x0, y0 + h / 2, s.Text);
                x0 += canvas.TextWidth(s.Text);
            }
        }
    }
    return total;
}

float TVXObjLabel::LayoutFractionText(const QString& text, bool measuring)
{
    TDibCanvas& canvas = *FDibCanvas;
    const float h = float(Round(canvas.LineHeight()));
    const float blank = canvas.TextWidth(QStringLiteral(" "));
    const float width = float(FWidth);
    QStringList lines;
    QString line;
    float lineWidth = 0;
    for (const QString& word : text.split(u' ')) {
        const float w = HasSlash(word) ? DrawFraction(0, 0, word, true) : canvas.TextWidth(word);
        // Greedy wrapping: a word joins the line while the width still holds it, and otherwise
        // starts the next line.
        if (width >= lineWidth + w) {
            line += word + u' ';
            lineWidth += w + blank;
        } else {
            lines << line;
            line = word + u' ';
            lineWidth = canvas.TextWidth(word) + blank;
        }
    }
    if (!line.isEmpty())
        lines << line;
    float total = 0;
    // A line holding a fraction takes two line heights: three lines of 16, one of them with a
    // fraction, total 64.
    for (const QString& l : lines)
        total += HasSlash(l) ? 2 * h : h;
    if (!measuring) {
        float y = FVAlign == 1 ? (float(FHeight) - total) / 2 : FVAlign == 2 ? float(FHeight) - total : 0;
        for (const QString& l : lines) {
            if (HasSlash(l)) {
                LayoutFractionLine(0, y, l, false);
                y += 2 * h;
            } else {
                canvas.TextOut(0, y, l);
                y += h;
            }
        }
    }
    return total;
}

// ---- Drawing ----

void TVXObjLabel::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    const TDibObject* buffer = FDibText.Get();
    // Without a buffer the label is a direct one and draws from its font.
    if (!buffer) {
        FDib = nullptr;
        DrawDirect(context);
        return;
    }
    FDib = FDibText.Get();
    TCanvas* canvas = context.Canvas();
    if (!canvas || buffer->IsEmpty() || !buffer->Image())
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    const float cx = w * FCenter.X;
    const float cy = h * FCenter.Y;
    // Moves the centre point to the origin, scales, turns by FAngle degrees and moves back to the
    // scene: for a 100x40 label centred at 0.5, the scene point (Fx + 50, Fy + 20) stays put.
    canvas->SetMatrix(TMatrix::CreateTranslation(-cx, -cy) * TMatrix::CreateScaling(FScaleX, FScaleY)
        * TMatrix::CreateRotation(float(double(FAngle) * kDegToRad)) * TMatrix::CreateTranslation(Fx + cx, Fy + cy));
    if (FSkew) {
        // A non-zero FSkewOrient shears vertically about x = W/2 (integer halved); otherwise the
        // shear is horizontal about y = H/2.
        const bool vertical = FSkewOrient != 0;
        const TSizeF shear = vertical ? TSizeF {0, FSkewDistance} : TSizeF {FSkewDistance, 0};
        const TPointF origin = vertical ? TPointF {float(FWidth / 2), 0} : TPointF {0, float(FHeight / 2)};
        context.DrawSkewMultiply(buffer->Image(), {0, 0}, origin, shear, uint16_t(std::clamp<int16_t>(FTrans, 0, 100)));
    } else {
        const TRectF r {0, 0, w - 1, h - 1};
        canvas->DrawBitmap(*buffer->Image(), r, r, float(std::clamp<int16_t>(FTrans, 0, 100)) / 100.0f, false);
    }
    // Resets the matrix so that the objects drawn after the label are untransformed.
    canvas->SetMatrix(TMatrix {});
}

void TVXObjLabel::DrawDirect(TVXDibContext& context)
{
    if (!CurrentFont())
        ResolveFont();
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const TRectF r {Fx, Fy, Fx + float(FWidth) - 1, Fy + float(FHeight) - 1};
    canvas->SetMatrix(TMatrix {});
    TDibFont* font = CurrentFont();
    // A label wholly outside the context, or one without a font, draws nothing.
    const bool meets = r.Right >= 0 && r.Bottom >= 0 && r.Left < float(context.Width()) && r.Top < float(context.Height());
    if (!meets || !font)
        return;
    const float opacity = float(std::clamp<int16_t>(FTrans, 0, 100)) / 100.0f;
    if (FFill) {
        TRectF fill = r;
        if (FBorderSize > 0)
            fill = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        DrawFramedRect(*canvas, fill, FBrush, FStroke, true, 0, float(FRoundSize), crAll, opacity);
    }
    // The borrowed font holds the colour, effects and opacity as its own state, so they are set
    // before every draw and the opacity is put back to 100 afterwards.
    font->SetFontColor(FCurrentColor);
    font->SetOutline(FOutline);
    font->SetOutlineColor(FOutColor);
    font->SetShadow(FShadow);
    font->SetShadowColor(FShadColor);
    font->Opacity = uint16_t(std::clamp<int16_t>(FTrans, 0, 100));
    const QString text = ShownText();
    if (!text.isEmpty())
        font->DrawText(canvas, r, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()), TextOptions());
    font->Opacity = 100;
    if (FBorderSize > 0)
        DrawFramedRect(*canvas, r, FBrush, FStroke, false, FBorderSize, float(FRoundSize), crAll, opacity);
}

// ---- Queries for scripts ----

QString TVXObjLabel::WordAt(float x, float y) const
{
    if (!FUseDibFont)
        return {};
    // Looking the font up may activate its owner; the label itself does not change.
    auto* self = const_cast<TVXObjLabel*>(this);
    self->EnsureFont();
    TDibFont* font = CurrentFont();
    if (!font)
        return {};
    TDibFontDrawTextOptions options = dtoWordBreak;
    options |= FAlign == 0 ? dtoLeft : FAlign == 2 ? dtoRight : dtoCenter;
    // The text box starts an ascent below the label's rectangle, and the label-relative point is
    // moved by the rounded position into the same frame.
    TRectF r = ObjRect();
    r.Top += float(FAscent);
    const TPoint at {Round(double(x) + Round(Fx)), Round(double(y) + Round(Fy))};
    const QString text = ShownText();
    return font->GetWordInText(r, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()), options, at);
}

bool TVXObjLabel::CanAddText(const QString& text) const
{
    // Wrapped text fits while its measured height stays within FHeight; unwrapped text needs a
    // width strictly under FWidth: with a width of 100, a combined text 99.6 wide rounds to 100
    // and is refused.
    if (!FDibCanvas)
        return false;
    if (text.isEmpty())
        return true;
    auto* self = const_cast<TVXObjLabel*>(this);
    self->PrepareCanvasFont();
    const QString whole = ShownText() + text;
    if (FWrapText) {
        const float used = FDibCanvas->DrawText({0, 0, float(FWidth) - 2, kMeasureHeight}, whole,
            dtoWordBreak | dtoCalculate);
        return float(FHeight) >= used;
    }
    return FWidth > Round(FDibCanvas->TextWidth(whole));
}

} // namespace mirelo
