// TDibFont: texts drawn again are copied from a picture of what was drawn
// (see dib_font_kept.h).
//
// The picture holds exactly what the glyph draws leave: it is drawn with the
// same calls, on a canvas of the same quality, under the same translation but
// for whole pixels, so every glyph keeps its fractional place; glyphs are
// blended at their opacity onto it as they would be onto the target, and
// blending is associative, so copying the picture onto the target (at a whole
// pixel, nearest-pixel) leaves what the draws would have left, up to the last
// bit's rounding where glyphs overlap on a background that is not clear.

#include "graphics/dib_font_kept.h"

#include "platform/canvas.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace mirelo {

namespace {

// Bytes of kept pictures in all fonts.
std::atomic<int64_t> gKeptBytes { 0 };

bool WholePixelTranslation(const TMatrix& m)
{
    return m.m11 == 1 && m.m12 == 0 && m.m13 == 0 && m.m21 == 0 && m.m22 == 1 && m.m23 == 0 && m.m33 == 1
        && m.m31 == std::trunc(m.m31) && m.m32 == std::trunc(m.m32) && std::abs(m.m31) < 1e6f
        && std::abs(m.m32) < 1e6f;
}

} // namespace

bool TKeptTextKey::SameSettings(const TKeptTextKey& o) const
{
    return Rect == o.Rect && Flag == o.Flag && Dx == o.Dx && Dy == o.Dy && Quality == o.Quality && Glyphs == o.Glyphs
        && Color == o.Color && OutlineColor == o.OutlineColor && ShadowColor == o.ShadowColor && Outline == o.Outline
        && Shadow == o.Shadow && SpecialFontWithAlpha == o.SpecialFontWithAlpha && Gpu == o.Gpu && Scale == o.Scale
        && Kerning == o.Kerning && ShadX == o.ShadX && ShadY == o.ShadY && Opacity == o.Opacity
        && ShadowOpacity == o.ShadowOpacity && Justification == o.Justification;
}

TKeptTexts::~TKeptTexts() { gKeptBytes -= FBytes; }

size_t TKeptTexts::HashOf(const TKeptTextKey& key, const char16_t* st, int32_t len)
{
    size_t h = qHash(QStringView(st, len));
    h = qHashMulti(h, key.Rect.Left, key.Rect.Top, key.Rect.Right, key.Rect.Bottom, key.Flag, key.Color, key.Opacity);
    return h;
}

TKeptText* TKeptTexts::Find(const TKeptTextKey& key, const char16_t* st, int32_t len, size_t h)
{
    for (const auto& text : FTexts) {
        if (text->Hash == h && text->Key.Text.size() == len && text->Key.SameSettings(key)
            && std::memcmp(text->Key.Text.utf16(), st, size_t(len) * sizeof(char16_t)) == 0) {
            text->LastUse = ++FClock;
            return text.get();
        }
    }
    return nullptr;
}

void TKeptTexts::AddSeen(TKeptTextKey key, size_t h)
{
    if (FTexts.size() >= kMaxTexts) {
        // The text used least recently makes room.
        auto oldest = std::min_element(FTexts.begin(), FTexts.end(),
            [](const auto& a, const auto& b) { return a->LastUse < b->LastUse; });
        DropPicture(**oldest);
        FTexts.erase(oldest);
    }
    auto text = std::make_unique<TKeptText>();
    text->Key = std::move(key);
    text->Hash = h;
    text->LastUse = ++FClock;
    FTexts.push_back(std::move(text));
}

void TKeptTexts::DropPicture(TKeptText& text)
{
    if (text.Pixels) {
        const int64_t bytes = int64_t(text.Pixels->Width()) * text.Pixels->Height() * 4;
        FBytes -= bytes;
        gKeptBytes -= bytes;
        text.Pixels.reset();
    }
    text.Drawn = false;
}

bool TKeptTexts::MakeRoom(const TKeptText& text, int64_t bytes)
{
    if (bytes > kMaxFontBytes / 2)
        return false;
    while (FBytes + bytes > kMaxFontBytes || gKeptBytes.load() + bytes > kMaxTotalBytes) {
        TKeptText* oldest = nullptr;
        for (const auto& t : FTexts) {
            if (t->Pixels && t.get() != &text && (!oldest || t->LastUse < oldest->LastUse))
                oldest = t.get();
        }
        if (!oldest)
            return false; // the rest is other fonts'
        DropPicture(*oldest);
    }
    FBytes += bytes;
    gKeptBytes += bytes;
    return true;
}

void TDibFont::ForgetDrawnTexts() { FKeptTexts.reset(); }

std::optional<float> TDibFont::DrawKeptText(
    TCanvas& canvas, const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag)
{
    // Only plain glyph draws onto a picture canvas under a whole-pixel
    // translation; underlines and strikeouts change the canvas's stroke.
    auto* target = dynamic_cast<TBitmapCanvas*>(&canvas);
    if (!target || Designing || Underline || StrokeStyle != 0 || Len > TKeptTexts::kMaxChars
        || canvas.ModulateColor() != platform::kModulateNone || !WholePixelTranslation(canvas.Matrix()))
        return std::nullopt;
    TTextJustificationInfo& j = JustificationInfo ? *JustificationInfo : DefaultJustification;
    TKeptTextKey key;
    key.Rect = Rt;
    key.Flag = Flag;
    key.Dx = canvas.Matrix().m31;
    key.Dy = canvas.Matrix().m32;
    key.Quality = int32_t(target->Quality());
    key.Glyphs = FFontImg;
    key.Color = FColor;
    key.OutlineColor = FOutlineColor;
    key.ShadowColor = FShadowColor;
    key.Outline = FOutline && FOImg;
    key.Shadow = FShadow && FSImg;
    key.SpecialFontWithAlpha = SpecialFontWithAlpha;
    key.Gpu = GpuCanvas();
    key.Scale = FScale;
    key.Kerning = Kerning;
    key.ShadX = FShadX;
    key.ShadY = FShadY;
    key.Opacity = Opacity;
    key.ShadowOpacity = ShadowOpacity;
    key.Justification = j;

    if (!FKeptTexts)
        FKeptTexts = std::make_unique<TKeptTexts>();
    const size_t h = TKeptTexts::HashOf(key, st, Len);
    TKeptText* text = FKeptTexts->Find(key, st, Len, h);
    if (!text) {
        // Seen once: drawn glyph by glyph; kept when it comes again.
        key.Text = QString(reinterpret_cast<const QChar*>(st), Len);
        FKeptTexts->AddSeen(std::move(key), h);
        return std::nullopt;
    }
    if (text->TooLarge)
        return std::nullopt;
    if (!text->Drawn) {
        // Where the draws land: their device rectangles, a pixel more round
        // them for the interpolated edges.
        TRecordingCanvas record(canvas.Width(), canvas.Height());
        record.SetMatrix(canvas.Matrix());
        text->Height = DrawGlyphRuns(&record, Rt, st, Len, Flag);
        text->JustificationAfter = j;
        j = text->Key.Justification;
        float left = std::numeric_limits<float>::max(), top = left;
        float right = std::numeric_limits<float>::lowest(), bottom = right;
        for (const TRecordingCanvas::TRecord& r : record.Records()) {
            if (r.Op != TRecordingCanvas::TOp::DrawBitmap)
                return std::nullopt; // not what a kept text holds
            const TRectF b = r.DeviceBounds();
            left = std::min(left, b.Left);
            top = std::min(top, b.Top);
            right = std::max(right, b.Right);
            bottom = std::max(bottom, b.Bottom);
        }
        std::unique_ptr<TBitmap> pixels;
        if (left <= right && top <= bottom) {
            const double l = std::floor(left) - 1, t = std::floor(top) - 1;
            const double w = std::ceil(right) + 1 - l, hgt = std::ceil(bottom) + 1 - t;
            if (w > TBitmap::kMaxDimension || hgt > TBitmap::kMaxDimension
                || !FKeptTexts->MakeRoom(*text, int64_t(w) * int64_t(hgt) * 4)) {
                text->TooLarge = true;
                return std::nullopt;
            }
            pixels = std::make_unique<TBitmap>(int32_t(w), int32_t(hgt));
            text->Left = int32_t(l);
            text->Top = int32_t(t);
            TBitmapCanvas into(*pixels, target->Quality());
            into.SetMatrix(TMatrix::CreateTranslation(key.Dx - float(l), key.Dy - float(t)));
            into.BeginScene();
            DrawGlyphRuns(&into, Rt, st, Len, Flag);
            into.EndScene();
        }
        text->Pixels = std::move(pixels);
        text->Drawn = true;
    }
    if (const TBitmap* pixels = text->Pixels.get()) {
        const float x = float(text->Left) - key.Dx, y = float(text->Top) - key.Dy;
        const float w = float(pixels->Width()), hgt = float(pixels->Height());
        canvas.DrawBitmap(*pixels, { 0, 0, w, hgt }, { x, y, x + w, y + hgt }, 1, true);
    }
    j = text->JustificationAfter;
    return text->Height;
}

} // namespace mirelo
