// The text field's editing, layout and drawing: fonts, line breaking (and
// cutting what does not fit), rendering into the picture, drawing in the
// scene, the caret, typing filters, caret keys and deleting.

#include "objects/exercise/vx_textfield.h"

#include "engine/transform_geometry.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font.h"
#include "graphics/vx_commons.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/drawn_controls.h"
#include "objects/objects_log.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/font.h"
#include "platform/matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

// FAngle and FSkewDistance are kept in degrees; this turns them into the radians that the matrix
// rotation and std::tan take.
constexpr float kDegToRad = float(std::numbers::pi / 180.0);
constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

// True only when a CR LF pair starts at index i. A negative i, or the last index, answers false,
// so callers can pass FCharPos - 2 or FCharPos without checking first. Example: for "a\r\nb",
// BreakAt(s, 1) is true and BreakAt(s, 2) is false.
bool BreakAt(const QString& s, qsizetype i)
{
    return i >= 0 && i + 1 < s.size() && s.at(i) == kCR && s.at(i + 1) == kLF;
}

} // namespace

// ---- Fonts ----

TDibFont* TVXObjTextfield::CurrentFont() const
{
    return FFont.Get(FParent);
}

void TVXObjTextfield::ResolveFont()
{
    if (!FFont.SceneFont() && CurrentFont())
        return;
    FFont.Clear();
    // Borrowing by name happens only with UseDibFont; otherwise the scene's font is taken below,
    // with an ascent of 0.
    if (FUseDibFont)
        FFont.Borrow(FParent, FFontName);
    // The ascent is the borrowed font's; the scene's font stands in with none.
    const TDibFont* font = FFont.SceneFont() ? nullptr : CurrentFont();
    // FAscent is kept non-negative. It moves the first line, the dotted rules and the underline
    // down in bitmap-font mode.
    FAscent = font ? std::abs(font->tmAscent) : 0;
    if (!font)
        FFont.UseSceneFont();
}

// Prepares the text canvas for the current font mode before anything is measured or drawn. Layout,
// Render, DrawContent, TakeCaret and CaretToPoint call it first, so the widths they use match what
// is drawn.
void TVXObjTextfield::ApplyFont()
{
    TDibCanvas& canvas = *FDibCanvas;
    // The system-text branch, at scale 2. UseExternalDibFonts also lands here, even with
    // UseDibFont on; the canvas still receives the UseDibFont flag.
    if (!FUseDibFont || FExternalDibFont) {
        canvas.SetUseDibFont(FUseDibFont);
        canvas.SetScaleFactor(2);
        TFont font;
        font.SetFamily(FFontName);
        font.SetSize(float(FSize));
        font.SetStyle(TFontStyles((FBold ? fsBold : 0) | (FItalic ? fsItalic : 0)));
        canvas.SetFont(font);
        return;
    }
    // Bitmap glyphs are drawn 1:1. Render picks the same scale when it sizes the canvas.
    canvas.SetScaleFactor(1);
    ResolveFont();
    canvas.SetUseDibFont(true);
    canvas.SetDibFont(CurrentFont());
    canvas.SetTextColor(FColor);
    canvas.Outline = FOutline;
    canvas.OutlineColor = FOutColor;
    canvas.Shadow = FShadow;
    canvas.ShadowColor = FShadColor;
}

// The font object changed or was replaced. The borrow is dropped so the name is looked up again,
// then the text is laid out anew, which may cut it differently with the new glyph widths.
void TVXObjTextfield::DibFontChanged()
{
    FFont.Clear();
    ResolveFont();
    Changed();
}

// A line height of 0 means the canvas's own. Any other value is in points unless FByPixel is set,
// converted at 96/72: 12 points gives 16 pixels.
float TVXObjTextfield::LineHeight() const
{
    if (FLineHeight == 0)
        return FDibCanvas->LineHeight();
    return FByPixel ? float(FLineHeight) : float(FLineHeight) * 96.0f / 72.0f;
}

int32_t TVXObjTextfield::CaretLineHeight() const
{
    // The glyphs' height: a line height set above it would stretch the caret
    // into the room between the lines, and a box without wrapping has one
    // line, not its whole height.
    const float text = FDibCanvas->TextHeight();
    const float line = FWrapText ? std::min(LineHeight(), text) : text;
    // Example: text 18.6 px, line height 24 px and H 16. The smaller is 18.6, which rounds to 19
    // and is clamped to 16. The result is at least 1 even when H is 0 or negative.
    return std::clamp(Round(double(line)), 1, std::max(FHeight, 1));
}

// Example: H 30 and text height 18 give 6. It is negative when the text is taller than the box,
// which puts the line's top above the box.
float TVXObjTextfield::SingleLineTop() const { return (float(FHeight) - FDibCanvas->TextHeight()) / 2; }

// An empty string is 0 without asking the canvas.
float TVXObjTextfield::TextWidthOf(const QString& s) const
{
    return s.isEmpty() ? 0.0f : FDibCanvas->TextWidth(s);
}

float TVXObjTextfield::AlignOffset(const QString& line) const
{
    // The drawing's own measure: the caret stands on the drawn character
    // boundaries for every alignment.
    const float room = float(FWidth - 2 * FBorderSize - 4) - TextWidthOf(line);
    // Alignment 1 centres, 2 aligns right, and any other value aligns left. Example: W 100, border
    // 1 and a text 40 wide give room 100 - 2 - 4 - 40 = 54, so the offset is 27 centred and 54
    // right. The room goes negative for a text wider than the area.
    if (FAlign == 1)
        return room / 2;
    if (FAlign == 2)
        return room;
    return 0;
}

// ---- Layout ----

void TVXObjTextfield::Changed()
{
    Layout();
}

// Rebuilds FLines: each item holds one line's text, and its data holds the buffer index where that
// line starts. FBuffer may be shortened, and every path ends in Render. The list always holds at
// least one line.
void TVXObjTextfield::Layout()
{
    // The font comes first, because every width below is measured in it.
    ApplyFont();
    const float blankW = TextWidthOf(QStringLiteral(" "));
    FLines.Clear();
    if (!FWrapText) {
        // The longest beginning that fits W - 4 (widths grow with the text).
        const float limit = float(FWidth - 4);
        // A binary search for the longest prefix that fits. lo ends as the number of characters
        // kept. hi starts at size - 1 because the whole text is already known not to fit. Example:
        // 10 characters of which the first 6 fit leaves lo = 6.
        if (TextWidthOf(FBuffer) > limit) {
            qsizetype lo = 0;
            qsizetype hi = FBuffer.size() - 1;
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (TextWidthOf(FBuffer.left(mid)) > limit)
                    hi = mid - 1;
                else
                    lo = mid;
            }
            FBuffer.truncate(lo);
        }
        FLines.AddData(FBuffer, 0);
        Render();
        return;
    }
    // The first line starts at 0; setLast fills in its text as words are placed.
    FLines.AddData(QString(), 0);
    if (FBuffer.isEmpty()) {
        Render();
        return;
    }
    const float usable = float(FWidth - 2 * FBorderSize - 4);
    const float height = float(FHeight - 2 * FBorderSize);
    const float lh = LineHeight();
    // y is the top of the current line. With a bitmap font the first line starts FAscent down.
    float y = FUseDibFont && CurrentFont() ? float(FAscent) : 0.0f;
    // Another line is allowed when its bottom, one line below the current one, stays within the
    // inner height. Example: height 58 and lh 20 at y 0 give 0 + 40 <= 58, so a second line is
    // allowed. At y 20, 60 > 58, so there is no third.
    const auto room = [&] { return y + 2 * lh <= height; };
    const auto setLast = [&](const QString& text) { FLines.SetItems(FLines.Count() - 1, text); };
    // line holds the placed words, each followed by its blank. word holds the characters since the
    // last blank or break. lineX is the width of line.
    QString line;
    QString word;
    float lineX = 0;
    const qsizetype n = FBuffer.size();
    // Ends the current line before the word; false when the text was cut.
    const auto wrap = [&](qsizetype i, float wordW) {
        setLast(line);
        const qsizetype start = i - word.size();
        if (!room()) {
            FBuffer.truncate(start);
            return false;
        }
        FLines.AddData(QString(), int32_t(start));
        y += lh;
        line = word + u' ';
        word.clear();
        lineX = wordW + blankW;
        return true;
    };
    // The loop runs one past the end so that the last word is placed at i == n.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n) {
            float wordW = TextWidthOf(word);
            if (lineX + wordW <= usable) {
                setLast(line + word);
                break;
            }
            setLast(line);
            // The last word does not fit on the current line, so it opens a new line, starting at
            // its first index, when one fits.
            if (room()) {
                FLines.AddData(word, int32_t(i - word.size()));
                break;
            }
            // The last word loses characters until it fits.
            const qsizetype start = i - word.size();
            // A binary search for the prefix of the word that fits after lineX on the current
            // line. lo may end at 0, which drops the whole word.
            qsizetype lo = 0;
            qsizetype hi = word.size();
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (lineX + TextWidthOf(word.left(mid)) > usable)
                    hi = mid - 1;
                else
                    lo = mid;
            }
            word.truncate(lo);
            setLast(line + word);
            // The buffer ends where the kept part of the word ends.
            FBuffer.truncate(start + word.size());
            break;
        }
        const QChar c = FBuffer.at(i);
        // A LF is skipped; the CR before it has already handled the break.
        if (c == kLF)
            continue;
        if (c == u' ') {
            const float wordW = TextWidthOf(word);
            if (lineX + wordW > usable) {
                if (!wrap(i, wordW))
                    break;
            } else {
                // Each placed word keeps its blank at the line's end, which is why LineEnd steps
                // back one character on wrapped lines.
                line += word + u' ';
                word.clear();
                lineX += wordW + blankW;
            }
            continue;
        }
        if (c == kCR) {
            // A break with no room for another line cuts the buffer at the CR, so the break and
            // everything after it are gone.
            if (!room()) {
                setLast(line + word);
                FBuffer.truncate(i);
                break;
            }
            // The item keeps its CR LF, so each item's start plus its length equals the next
            // line's start. Example: "ab\r\ncd" gives "ab\r\n" at 0 and "cd" at 4.
            setLast(line + word + QStringLiteral("\r\n"));
            word.clear();
            line.clear();
            lineX = 0;
            const qsizetype next = i + 1 < n && FBuffer.at(i + 1) == kLF ? i + 2 : i + 1;
            FLines.AddData(QString(), int32_t(next));
            y += lh;
            continue;
        }
        word += c;
    }
    // A text cut to fit is shown as cut, whoever set it.
    Render();
}

// ---- Rendering ----

void TVXObjTextfield::Render()
{
    // Draws the box into the text canvas at its scale, copies the result into the picture scaled
    // to the picture's size, and makes the picture the object's drawing. Example: W 120 and H 30
    // with a system font give a 240 x 60 canvas, copied into the 120 x 30 picture.
    TDibCanvas& canvas = *FDibCanvas;
    const bool bitmapFont = FUseDibFont && !FExternalDibFont;
    const float scale = bitmapFont ? 1.0f : 2.0f;
    canvas.SetScaleFactor(scale);
    canvas.SetCanvasSize(Round(double(FWidth) * scale), Round(double(FHeight) * scale));
    if (canvas.BeginScene()) {
        canvas.Clear();
        // FTrans is read as a percentage clamped to 0..100, so 150 counts as 1.0.
        const float opacity = float(std::clamp<int16_t>(FTrans, 0, 100)) / 100.0f;
        // Underline mode: a line at y = B + FAscent, with |B| as its last argument. ApplyFont
        // first refreshes FAscent in bitmap-font mode. Example: B -2 and ascent 14 put the line at
        // y 12.
        if (FBorderSize < 0) {
            ApplyFont();
            const float y = float(FBorderSize + FAscent);
            canvas.Line(0, y, float(FWidth - 1), y, FBorderColor, 1, float(-FBorderSize));
        } else if (TCanvas* surface = canvas.Canvas()) {
            // The box covers the whole canvas, whatever its scale.
            DrawFramedRect(*surface, {0, 0, float(FWidth) * scale - 1, float(FHeight) * scale - 1}, FBrush,
                FBorderStroke, FFill, Round(double(FBorderSize) * scale), float(FRoundSize) * scale, 0x0F, opacity);
        }
        // The text and the rules are drawn over the box.
        DrawContent();
        canvas.EndScene();
    }
    // The copy happens only when the picture has an image and the canvas produced a bitmap. The
    // target is cleared to 0 first, so nothing from the last render stays behind.
    if (TDibObject* picture = FDibText.Get(); picture && picture->Image() && canvas.Bitmap()) {
        const TBitmap& source = *canvas.Bitmap();
        const float w = float(picture->Width());
        const float h = float(picture->Height());
        PaintPicture(*picture, [&](TCanvas& target) {
            target.Clear(0);
            target.DrawBitmap(source, {0, 0, float(source.Width()), float(source.Height())}, {0, 0, w, h}, 1, false);
        });
    }
    // Between renders the canvas is kept at 20 x 20; only the picture holds the full image.
    canvas.SetCanvasSize(20, 20);
    // The picture becomes the object's drawing, and the scene is asked to redraw now.
    FDib = FDibText.Get();
    if (FParent)
        FParent->NeedDrawNow = true;
}

void TVXObjTextfield::DrawContent()
{
    // The font comes first, so that the rules sit under this font's lines.
    ApplyFont();
    if (FDrawDots)
        DrawDotRules();
    // With no scene, or while designing, a sample stands in for the content: "1" or "a" for one
    // character, "123" or "abc" otherwise, chosen by NumberInput.
    const bool sample = !FParent || FParent->Designing;
    const float top = FUseDibFont && CurrentFont() ? float(FAscent) : 0.0f;
    const float middle = SingleLineTop();
    if (sample) {
        if (FOneChar)
            DrawOneChar(FNumberInput ? QStringLiteral("1") : QStringLiteral("a"));
        else
            DrawTextLine(FWrapText ? top : middle, FNumberInput ? QStringLiteral("123") : QStringLiteral("abc"));
        return;
    }
    if (FOneChar) {
        // An empty one-character box shows a blank.
        DrawOneChar(FBuffer.isEmpty() ? QStringLiteral(" ") : FBuffer);
        return;
    }
    if (!FWrapText) {
        DrawTextLine(middle, FBuffer);
        return;
    }
    const float lh = LineHeight();
    float y = top;
    // Each line is drawn at its own y, stepping by LineHeight; Layout has kept only the lines that
    // its room rule allows.
    for (int32_t i = 0; i < FLines.Count(); ++i) {
        DrawTextLine(y, FLines.GetItems(i));
        y += lh;
    }
}

void TVXObjTextfield::DrawTextLine(float y, const QString& s)
{
    // Line breaks are not drawn.
    QString shown = s;
    if (shown.endsWith(QStringLiteral("\r\n")))
        shown.chop(2);
    // The text area starts B + 2 pixels in; the alignment offset moves it further.
    const float x = float(FBorderSize + 2) + AlignOffset(shown);
    FDibCanvas->SetTextColor(FColor);
    FDibCanvas->TextOut(x, y, shown);
}

void TVXObjTextfield::DrawOneChar(const QString& s)
{
    const QString ch = s.left(1);
    // FWidth / 2 is integer division, so W 25 centres the character on x 12.
    const float x = float(FWidth / 2) - TextWidthOf(ch) / 2;
    const float y = (float(FHeight) - FDibCanvas->TextHeight()) / 2;
    FDibCanvas->SetTextColor(FColor);
    FDibCanvas->TextOut(x, y, ch);
}

// Draws dotted rules straight onto the surface in raw pixels, so every length is multiplied by the
// canvas scale. The surface's stroke is saved and restored afterwards.
void TVXObjTextfield::DrawDotRules()
{
    TDibCanvas& canvas = *FDibCanvas;
    TCanvas* surface = canvas.Canvas();
    if (!surface)
        return;
    const float s = canvas.ScaleFactor();
    const float lh = LineHeight() * s;
    TStrokeBrush& stroke = surface->Stroke();
    const TStrokeBrush saved = stroke;
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = ColorToAlphaColor(FDotColor);
    stroke.Thickness = s;
    stroke.SetDash(TStrokeDash::Dot);
    // The baseline of the font in use, below the first line's top.
    float y = float(canvas.Baseline()) + (FUseDibFont && CurrentFont() ? float(FAscent) * s : 0.0f) + s;
    const float bottom = float(FHeight) * s;
    // The loop body runs at least once, so there is always a first rule even with a line height of
    // 0.
    do {
        surface->DrawLine({0, y}, {float(FWidth) * s, y}, 0.5f);
        y += lh;
    } while (lh > 0 && y <= bottom);
    stroke = saved;
}

// ---- Drawing in the scene ----

void TVXObjTextfield::Draw(TVXDibContext& context)
{
    // A disabled box draws nothing, not even its focus marks.
    if (!FEnabled)
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    const float cx = w * FCenter.X;
    const float cy = h * FCenter.Y;
    // Scales and turns about the centre point. The centre, at FCenter fractions of W and H, is
    // moved to the origin, scaled, rotated, then moved to the object's position plus the centre.
    // Example: W 100, H 40, centre 0.5/0.5 at (10, 20): the box centre (50, 20) lands on (60, 40)
    // whatever the angle.
    TMatrix matrix = TMatrix::CreateTranslation(-cx, -cy) * TMatrix::CreateScaling(FScaleX, FScaleY)
        * TMatrix::CreateRotation(FAngle * kDegToRad) * TMatrix::CreateTranslation(Fx + cx, Fy + cy);
    canvas->SetMatrix(matrix);
    const int16_t opacity = std::clamp<int16_t>(FTrans, 0, 100);
    const bool vertical = FSkewOrient != 0;
    const TDibObject* picture = FDibText.Get();
    if (picture && picture->Image() && !picture->IsEmpty()) {
        if (FSkew) {
            // The shear's origin is the middle line: y = h / 2 for a horizontal shear, x = w / 2
            // for a vertical one. The context takes the opacity as 0..100, while the plain bitmap
            // draw takes it as 0..1.
            const TSizeF shear = vertical ? TSizeF {0, FSkewDistance} : TSizeF {FSkewDistance, 0};
            const TPointF origin = vertical ? TPointF {w / 2, 0} : TPointF {0, h / 2};
            context.DrawSkewMultiply(picture->Image(), {0, 0}, origin, shear, uint16_t(opacity));
        } else {
            const TRectF r {0, 0, w - 1, h - 1};
            canvas->DrawBitmap(*picture->Image(), r, r, float(opacity) / 100.0f, false);
        }
    }
    // What follows (focus marks, the caret) is sheared as the picture is.
    if (FSkew && FSkewDistance != 0) {
        // The shear factor. Example: 45 degrees gives 1, so horizontally a point 10 below the
        // middle line moves 10 to the right.
        const float t = std::tan(FSkewDistance * kDegToRad);
        // Row vectors: x' = x + t (y - h / 2) horizontally, y' = y + t (x - w / 2) vertically.
        TMatrix shear;
        if (vertical) {
            shear.m12 = t;
            shear.m32 = -t * w / 2;
        } else {
            shear.m21 = t;
            shear.m31 = -t * h / 2;
        }
        // The shear goes first, so it acts in the box's own unscaled frame, as the picture's does.
        canvas->SetMatrix(shear * matrix);
    }
    const bool focused = FParent && FParent->FocusedObj() == this;
    // Focus marks are drawn only for a one-character box that is active and holds the scene's
    // focus.
    if (FOneChar && focused && FActive) {
        if (FLineBlink) {
            const TDibFont* font = CurrentFont();
            // With a bitmap font the underline sits one pixel below the baseline of a line centred
            // in H; otherwise it sits 4 pixels above the bottom.
            const float y = FUseDibFont && font
                ? float((FHeight - Round(LineHeight())) / 2 + font->Baseline() + 1)
                : h - 4;
            // The count cycles through 10..19 (see Action), so the last argument is 80 on one
            // frame in ten and 20 on the rest.
            const uint16_t marks = FBlinkCount % 10 == 0 ? 80 : 20;
            context.Line(0, y, w - 2, y, 1, FBlinkColor, marks);
            context.Line(0, y + 1, w - 2, y + 1, 1, FBlinkColor, marks);
        } else {
            // The pulsing frame: the inset grows by count / 5 (0 to 2) and the opacity fades by
            // count / 36. Example: count 10 at opacity 100 gives inset B + 2.5 and fade 1 - 0.28 =
            // 0.72.
            const float inset = float(FBorderSize + FBlinkCount / 5) + 0.5f;
            TStrokeBrush& stroke = canvas->Stroke();
            const TStrokeBrush saved = stroke;
            stroke = FStroke;
            stroke.Thickness = 2;
            const float fade = std::clamp(float(opacity) / 100.0f - float(FBlinkCount) / 36.0f, 0.0f, 1.0f);
            canvas->DrawRect({inset, inset, w - 1 - inset, h - 1 - inset}, 0, 0, 0x0F, fade);
            stroke = saved;
        }
    }
    // The caret is drawn right after this object in the frame it leaves;
    // any other object gets the scene's frame back.
    if (!(focused && FParent->CaretOwner() == this))
        canvas->SetMatrix(TMatrix {});
}

// Runs once per frame. The object moves along its path and reports the move, then a focused
// one-character box advances its blink count.
void TVXObjTextfield::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    const float oldX = Fx;
    const float oldY = Fy;
    PathStep();
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
    if (!FOneChar || !FParent || FParent->FocusedObj() != this)
        return;
    if (FLineBlink) {
        // The underline's count climbs to 19, then falls back to 10.
        if (++FBlinkCount >= 20)
            FBlinkCount = 10;
    } else {
        // The frame's count bounces between 0 and 10; the direction flips at each end.
        FBlinkCount += FBlinkDelta;
        if (FBlinkCount >= 10)
            FBlinkDelta = -1;
        else if (FBlinkCount <= 0)
            FBlinkDelta = 1;
    }
}

// ---- Geometry ----

TPointF TVXObjTextfield::AbsolutePoint(float x, float y) const
{
    // The skew distance counts only with FSkew on, as in Draw.
    return UnscaleRotateSkewPoint(x, y, TransformFrameOf(*this), FAngle, {FScaleX, FScaleY}, FSkew, FSkewOrient != 0,
        FSkew ? FSkewDistance : 0.0f, FCenter);
}

void TVXObjTextfield::UpdateLocalRect()
{
    FLocalRect = ScaleRotateSkewBounds(TransformFrameOf(*this), FAngle, {FScaleX, FScaleY}, FSkew, FSkewOrient != 0,
        FSkew ? FSkewDistance : 0.0f, FCenter);
}

bool TVXObjTextfield::PtInObject(float x, float y)
{
    // The point is taken back into the box's own frame and tested against its unturned rectangle.
    return InRect(BoundsRect(), AbsolutePoint(x, y));
}

bool TVXObjTextfield::IsSolidAt(float x, float y)
{
    // The point given here is relative to the object's position; it is turned into a scene point
    // before the test.
    return PtInObject(x + Fx, y + Fy);
}

// ---- Caret ----

int32_t TVXObjTextfield::LineOfChar(int32_t p) const
{
    const int32_t count = FLines.Count();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = FLines.GetData(i);
        const int32_t end = s + int32_t(FLines.GetItems(i).size());
        if (s <= p && p <= end)
            return p == end && i < count - 1 ? i + 1 : i;
    }
    return 0;
}

namespace {

// Where the visible text of line i ends: before a trailing CR LF, before the
// trailing blank of a line that wrapped; the text's end on the last line.
int32_t LineEnd(const TDataStringList& lines, int32_t i, int32_t textLength)
{
    if (i >= lines.Count() - 1)
        return textLength;
    const QString t = lines.GetItems(i);
    // Example: "foo bar " at 0 ends at 7, and "ab\r\n" at 0 ends at 2.
    int32_t end = lines.GetData(i) + int32_t(t.size());
    if (t.endsWith(QStringLiteral("\r\n")))
        end -= 2;
    else if (t.endsWith(u' '))
        end -= 1;
    return std::clamp(end, 0, textLength);
}

} // namespace

void TVXObjTextfield::ClampCharPos()
{
    const int32_t length = int32_t(FBuffer.size());
    // Example: in "a\r\nb" a caret at 2, between CR and LF, moves back to 1.
    FCharPos = std::clamp(FCharPos, 0, length);
    // Never between the CR and the LF of a break.
    if (FCharPos > 0 && BreakAt(FBuffer, FCharPos - 1))
        --FCharPos;
}

// Turns FCharPos into a caret point in the text area. x is the line's alignment offset plus the
// width of the line's text before the caret; y is the line's top. PlaceCaret then hands the point
// to the scene.
void TVXObjTextfield::UpdateCaret()
{
    FCharPos = std::min(FCharPos, int32_t(FBuffer.size()));
    const int32_t i = LineOfChar(FCharPos);
    const int32_t s = FLines.Count() > 0 ? FLines.GetData(i) : 0;
    const QString t = FLines.Count() > 0 ? FLines.GetItems(i) : QString();
    float offset = AlignOffset(t.endsWith(QStringLiteral("\r\n")) ? t.chopped(2) : t);
    // In centred and right alignment, the bitmap font's Kerning is taken off the offset.
    if (FUseDibFont && (FAlign == 1 || FAlign == 2))
        if (const TDibFont* font = CurrentFont())
            offset -= float(font->Kerning);
    // Example: line "hello" starting at 0, caret at 3, aligned left: x is the width of "hel".
    FCaretPos.X = Round(double(offset) + double(TextWidthOf(t.left(std::max(0, FCharPos - s)))));
    // The top of the caret's line as it is drawn.
    FCaretPos.Y = FWrapText ? Round(double(i) * double(LineHeight())) : Round(double(SingleLineTop()));
    PlaceCaret();
}

void TVXObjTextfield::PlaceCaret()
{
    // Only the caret's owner moves the scene's caret.
    if (!FParent || FParent->CaretOwner() != this)
        return;
    // Inside the box: a line that overhangs it gets no caret hanging out.
    const int32_t y = FWrapText ? FCaretPos.Y + FAscent : FCaretPos.Y;
    const int32_t room = std::max(FHeight - FParent->CaretHeight(), 0);
    // x adds the border and the 2-pixel margin that DrawTextLine uses. y is clamped to 0..H -
    // caret height: with H 30 and a caret 18 high, y 20 becomes 12.
    FParent->SetCaretPos(FBorderSize + FCaretPos.X + 2, std::clamp(y, 0, room));
}

void TVXObjTextfield::SetFocus()
{
    // A focus new to this field has the caret shown here already; the caret
    // then goes to the end of the text.
    TVXObjBase::SetFocus();
    if (!FActive || !GetObjectVisible())
        return;
    if (!FOneChar)
        FCharPos = int32_t(FBuffer.size());
    TakeCaret();
}

void TVXObjTextfield::TakeCaret()
{
    if (!FActive || !GetObjectVisible())
        return;
    if (FOneChar) {
        HideCaret();
        return;
    }
    // The font comes first so that the caret's height and position are measured in it.
    ApplyFont();
    ShowCaret(CaretLineHeight());
    UpdateCaret();
}

void TVXObjTextfield::CaretToPoint(int32_t x, int32_t y)
{
    if (FBuffer.isEmpty())
        return;
    ApplyFont();
    const float lh = LineHeight();
    // A box without wrapping has its one line wherever it is tapped.
    const int32_t i = FWrapText && lh > 0 && y > 0 ? int32_t(std::min(double(y) / double(lh), 1.0e6)) : 0;
    const int32_t length = int32_t(FBuffer.size());
    // A point below the last line puts the caret at the end of the text.
    if (i >= FLines.Count()) {
        FCharPos = length;
    } else {
        const int32_t s = FLines.GetData(i);
        const int32_t end = LineEnd(FLines, i, length);
        const QString t = FBuffer.mid(s, std::max(0, end - s));
        const float target = float(x) - AlignOffset(t);
        // Past the line's end the caret stays on this line.
        FCharPos = end;
        float sum = 0;
        // Sums character widths until the sum reaches the target, so the caret goes before the
        // first character that starts at or past the point. Example: widths 8, 8, 8 with target 10
        // give sums 0, 8, 16; 16 >= 10 at k 2, so the caret lands after two characters.
        for (qsizetype k = 0; k <= t.size(); ++k) {
            if (sum >= target) {
                FCharPos = s + int32_t(k);
                break;
            }
            if (k < t.size())
                sum += TextWidthOf(QString(t.at(k)));
        }
    }
    ClampCharPos();
    UpdateCaret();
}

bool TVXObjTextfield::MouseDown(float x, float y)
{
    // The base decides whether the press counts. SetFocus then puts the caret at the end, and in a
    // multi-character box the press moves it to the point, with x shifted so that the text area
    // starts B + 2 in.
    if (!TVXObjBase::MouseDown(x, y))
        return false;
    SetFocus();
    if (!FOneChar) {
        const TPointF p = AbsolutePoint(x, y);
        CaretToPoint(Round(double(p.X) - double(FBorderSize) - 2), Round(double(p.Y)));
    }
    return true;
}

// ---- Keys ----

bool TVXObjTextfield::ValidKey(QChar ch) const
{
    // In number mode digits always pass. The decimal separator passes only while the text holds
    // none yet. Otherwise an empty ValidChars lets every key through.
    if (FNumberInput) {
        if (ch >= u'0' && ch <= u'9')
            return true;
        return !FDecimalSepChar.isEmpty() && ch == FDecimalSepChar.at(0) && !FBuffer.contains(ch);
    }
    return FValidChars.isEmpty() || FValidChars.contains(ch);
}

QChar TVXObjTextfield::RunKeyScript(QChar key)
{
    // With no OnKeyPress script, or no scene, the key passes unchanged.
    if (!EventMacro(EventSlotOfCode(ecUser)) || !FParent)
        return key;
    FParent->FEventString = QString(key);
    // The key style hands the script the key as $Key and takes it back.
    DoOnUser(rsKey);
    // The script may change $Key. An emptied $Key comes back as a null character, which drops the
    // key.
    return FParent->FEventString.isEmpty() ? QChar() : FParent->FEventString.at(0);
}

void TVXObjTextfield::KeyPress(QChar key)
{
    if (!FEnabled || !FActive || FReadOnly)
        return;
    // Enter in a one-character box is ignored unless EnableEnterKey is set.
    if (key == QChar(kCR) && FOneChar && !FEnableEnterKey)
        return;
    if (FOnKeyPressed) {
        FOnKeyPressed(this, key);
        if (key.isNull())
            return;
    }
#ifndef NDEBUG
    qCDebug(lcObjects) << "text field" << FName << "key" << key.unicode();
#endif
    // The text before any change. Every path below compares against it once, so OnChanged runs at
    // most once per key.
    const QString old = FBuffer;
    key = RunKeyScript(key);
    if (key.isNull())
        return;
    const char16_t code = key.unicode();
    if (FOneChar) {
        // A code from 32 to 254 replaces the whole content. Only ASCII a..z are raised to upper
        // case, by subtracting 32. Backspace empties the box.
        if (code >= 32 && code <= 254) {
            if (FUpperCase && code >= u'a' && code <= u'z')
                key = QChar(code - 32);
            if (!ValidKey(key))
                return;
            if (FBuffer != QString(key)) {
                FBuffer = QString(key);
                Render();
            }
        } else if (code == 8) {
            SetFocus();
            FBuffer.clear();
            Render();
        }
    } else {
        const qsizetype before = FBuffer.size();
        if (code == 8) {
            DeleteBackward();
        } else if (code == kCR) {
            // Enter needs room for two characters under the 255 limit: at 253 characters it is
            // accepted, at 254 it is refused.
            if (FEnableEnterKey && FBuffer.size() < MaxTypedLength - 1) {
                ClampCharPos();
                FBuffer.insert(FCharPos, QStringLiteral("\r\n"));
                FCharPos += 2;
                Layout();
            }
        } else if (code >= 32) {
            if (FUpperCase && code >= u'a' && code <= u'z')
                key = QChar(code - 32);
            // A typed character is refused once the text holds 255 characters.
            if (!ValidKey(key) || FBuffer.size() >= MaxTypedLength)
                return;
            ClampCharPos();
            FBuffer.insert(FCharPos, key);
            ++FCharPos;
            Layout();
        }
        if (FBuffer.size() != before)
            UpdateCaret();
    }
    TextChangedFrom(old);
}

void TVXObjTextfield::KeyDown(uint16_t key, TShiftState shift)
{
    if (!FEnabled || !FActive || FOneChar)
        return;
    // Ctrl or Command sends Home and End to the start or end of the whole text instead of the
    // line.
    const bool whole = (shift & (ssCtrl | ssCommand)) != 0;
    const int32_t length = int32_t(FBuffer.size());
    ClampCharPos();
    const int32_t line = LineOfChar(FCharPos);
    const int32_t lastLine = FLines.Count() - 1;
    // Moves to another line, keeping the column counted from the line's start, capped at the
    // target line's item length.
    const auto column = [&](int32_t to) {
        const int32_t col = std::min(FCharPos - FLines.GetData(line), int32_t(FLines.GetItems(to).size()));
        FCharPos = FLines.GetData(to) + std::max(0, col);
        ClampCharPos();
    };
    switch (key) {
    case vk::End:
        FCharPos = whole ? length : LineEnd(FLines, line, length);
        break;
    case vk::Home:
        FCharPos = whole ? 0 : FLines.GetData(line);
        break;
    case vk::Left:
        // Left steps over a CR LF as one: just after the LF, BreakAt(FCharPos - 2) is true, so the
        // caret moves back 2.
        if (FCharPos > 0)
            FCharPos -= BreakAt(FBuffer, FCharPos - 2) ? 2 : 1;
        break;
    case vk::Up:
        if (line > 0)
            column(line - 1);
        break;
    case vk::Right:
        if (FCharPos < length)
            FCharPos += BreakAt(FBuffer, FCharPos) ? 2 : 1;
        break;
    case vk::Down:
        if (line < lastLine)
            column(line + 1);
        break;
    case vk::Delete:
        // KeyDown does not check ReadOnly at the top, so caret keys still move in a read-only box;
        // only Delete is stopped.
        if (!FReadOnly) {
            const QString old = FBuffer;
            DeleteForward();
            TextChangedFrom(old);
        }
        break;
    default:
        // Any other key goes to the base object.
        TVXObjBase::KeyDown(key, shift);
        break;
    }
    // Every key ends with the caret clamped and handed to the scene again.
    ClampCharPos();
    UpdateCaret();
}

void TVXObjTextfield::DeleteBackward()
{
    ClampCharPos();
    if (FCharPos <= 0)
        return;
    // A CR LF just before the caret is removed as a pair.
    if (BreakAt(FBuffer, FCharPos - 2)) {
        FBuffer.remove(FCharPos - 2, 2);
        FCharPos -= 2;
    } else {
        FBuffer.remove(FCharPos - 1, 1);
        --FCharPos;
    }
    // The remaining text is laid out again and may wrap differently.
    Layout();
    UpdateCaret();
}

void TVXObjTextfield::DeleteForward()
{
    if (FBuffer.isEmpty())
        return;
    ClampCharPos();
    // A CR LF at the caret is removed as a pair; at the end of the text nothing is removed.
    if (BreakAt(FBuffer, FCharPos))
        FBuffer.remove(FCharPos, 2);
    else if (FCharPos < FBuffer.size())
        FBuffer.remove(FCharPos, 1);
    Layout();
    UpdateCaret();
}

} // namespace mirelo
