// TDibCanvas: construction, drawing target, scale and origin, and the font
// state (bitmap faces from the font manager or the system text layout).

#include "graphics/dib_canvas.h"

#include "graphics/dib_canvas_cache.h"

#include "base/general_types.h"
#include "graphics/dib_font_manager.h"
#include "graphics/vx_context.h"
#include "platform/arith.h"
#include "platform/bitmap.h"

#include <cmath>

namespace mirelo {

// Init runs first so the layout, the cache and the font callback exist. SetCanvasSize then builds
// a 20 x 20 own context; its early return cannot fire, because FContext is still null. FontChanged
// runs last so the metrics match the starting font.
TDibCanvas::TDibCanvas(TCanvasQuality AQuality)
    : FQuality(AQuality)
{
    Init();
    SetCanvasSize(kDefaultCanvasSide, kDefaultCanvasSide);
    FontChanged();
}

TDibCanvas::TDibCanvas(TCanvasQuality AQuality, TBitmap* ABitmap)
    : FQuality(AQuality)
{
    Init();
    // The context is owned here even though the bitmap is not. The size comes straight from the
    // bitmap, skipping SetCanvasSize's limits, and is 0 x 0 for a null bitmap.
    FOwnedContext = TVXDibContext::CreateFrom(ABitmap, AQuality);
    FContext = FOwnedContext.get();
    FOwnContext = true;
    FCanvasWidth = ABitmap ? ABitmap->Width() : 0;
    FCanvasHeight = ABitmap ? ABitmap->Height() : 0;
    FCanvasRect = { 0, 0, float(FCanvasWidth), float(FCanvasHeight) };
    FontChanged();
}

std::unique_ptr<TDibCanvas> TDibCanvas::CreateFromBitmap(TBitmap* ABitmap, TCanvasQuality AQuality)
{
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<TDibCanvas>(new TDibCanvas(AQuality, ABitmap));
}

void TDibCanvas::Init()
{
    FTextLayout = std::make_unique<TTextLayout>();
    FLayoutCache = std::make_unique<TDibCanvasLayoutCache>();
    FScale = DefaultCanvasScale;
    // The callback captures this; the destructor clears it before anything else is torn down.
    FFont.OnChanged = [this] { FontChanged(); };
    FTextLayout->SetColor(ColorToAlphaColor(FTextColor));
}

TDibCanvas::~TDibCanvas()
{
    FFont.OnChanged = nullptr;
    ReleaseDibFonts();
    FContext = nullptr;
    FOwnedContext.reset();
}

// Target

void TDibCanvas::SetCanvasSize(int32_t AWidth, int32_t AHeight)
{
    if (FContext && AWidth == FCanvasWidth && AHeight == FCanvasHeight)
        return;
    // The requested sides are clamped: -3 becomes 20, 5000 becomes 4096, and 300 stays 300.
    auto side = [](int32_t v) {
        return v < kMinCanvasSide ? kDefaultCanvasSide : (v > kMaxCanvasSide - 1 ? kMaxCanvasSide : v);
    };
    const int32_t w = side(AWidth);
    const int32_t h = side(AHeight);
    // FContext is dropped before the reset so it never points at a freed context. The reset frees
    // only an own context; when the previous context was external, the unique_ptr is empty and
    // that context is left alone.
    FContext = nullptr;
    FOwnedContext.reset();
    // Own contexts are always made at high quality.
    FOwnedContext = std::make_unique<TVXDibContext>(w, h, TCanvasQuality::HighQuality);
    FContext = FOwnedContext.get();
    FOwnContext = true;
    FCanvasWidth = w;
    FCanvasHeight = h;
    FCanvasRect = { 0, 0, float(w), float(h) };
}

void TDibCanvas::SetCanvasContext(TVXDibContext* AContext)
{
    // This uses the same order as SetCanvasSize: an own context is freed, an external one is only
    // let go. With a null AContext the previous size fields stay.
    FContext = nullptr;
    FOwnedContext.reset();
    FContext = AContext;
    FOwnContext = false;
    if (AContext) {
        FCanvasWidth = AContext->Width();
        FCanvasHeight = AContext->Height();
        FCanvasRect = { 0, 0, float(FCanvasWidth), float(FCanvasHeight) };
    }
}

TBitmap* TDibCanvas::Bitmap() const { return FContext ? FContext->Bitmap() : nullptr; }

void TDibCanvas::SetBitmap(TBitmap* Value)
{
    if (FContext)
        FContext->SetBitmap(Value);
}

TCanvas* TDibCanvas::Canvas() const { return FContext ? FContext->Canvas() : nullptr; }

bool TDibCanvas::BeginScene() { return FContext && FContext->BeginScene(); }

void TDibCanvas::EndScene()
{
    if (FContext)
        FContext->EndScene();
}

void TDibCanvas::Clear()
{
    if (FContext)
        FContext->Clear();
}

void TDibCanvas::ScrollContent(int32_t dx, int32_t dy)
{
    if (FContext)
        FContext->ScrollContent(Round(double(dx) * FScale), Round(double(dy) * FScale));
}

void TDibCanvas::Draw(TCanvas& ACanvas, float X, float Y, float AOpacity)
{
    if (FContext)
        FContext->DrawOn(ACanvas, X, Y, AOpacity);
}

void TDibCanvas::DrawStretchOn(TCanvas& ACanvas, float X, float Y, float W, float H, float AOpacity)
{
    if (FContext)
        FContext->DrawStretchOn(ACanvas, X, Y, W, H, AOpacity);
}

// Scale and origin

void TDibCanvas::SetScaleFactor(float Value)
{
    // Every measure is divided by the scale: only positive finite scales.
    if (Value == FScale || !(Value > 0) || !std::isfinite(Value))
        return;
    // Faces are created at Size x FScale pixels, so the old ones are released and FontChanged
    // builds or measures at the new scale.
    FScale = Value;
    ReleaseDibFonts();
    FontChanged();
}

void TDibCanvas::ResetToDefaultScale() { FScale = DefaultCanvasScale; }

void TDibCanvas::SetViewPort(int32_t ox, int32_t oy)
{
    FOriginX = ox;
    FOriginY = oy;
}

TRectF TDibCanvas::ToPixels(const TRectF& r) const
{
    // Both corners go through the origin and the scale. With r = (1, 2, 3, 4), origin (10, 0) and
    // scale 2, the result is (22, 4, 26, 8).
    const TPointF tl = ToPixels(r.Left, r.Top);
    const TPointF br = ToPixels(r.Right, r.Bottom);
    return { tl.X, tl.Y, br.X, br.Y };
}

// Font state

void TDibCanvas::SetUseDibFont(bool Value)
{
    if (Value == FUseDibFont)
        return;
    FUseDibFont = Value;
    // Switching paths drops all four faces. FontChanged then selects a new face or refreshes the
    // layout metrics.
    ReleaseDibFonts();
    FontChanged();
}

void TDibCanvas::SetDibFont(TDibFont* Value)
{
    // An external face is never stored in the four slots, so ReleaseDibFonts never deletes it.
    // FontChanged is not run, so baseline and space width stay from the previous face.
    if (Value) {
        FCurrentDibFont = Value;
        UsingExternalDibFont = true;
    } else {
        UsingExternalDibFont = false;
        FCurrentDibFont = FDFRegular;
    }
}

void TDibCanvas::RejectExternalDibFont()
{
    if (!UsingExternalDibFont)
        return;
    UsingExternalDibFont = false;
    FCurrentDibFont = FDFRegular;
    // When the style changes, OnChanged reruns FontChanged with the external flag already off, so
    // a family face is selected again.
    FFont.SetStyle(0);
}

void TDibCanvas::SetScriptMode(int32_t Value)
{
    FScriptMode = Value;
    FontChanged();
}

void TDibCanvas::SetTextColor(TColor Value)
{
    FTextColor = Value;
    if (FCurrentDibFont)
        FCurrentDibFont->SetFontColor(Value);
    FTextLayout->SetColor(ColorToAlphaColor(Value));
}

void TDibCanvas::SetSpecialDibTextColor(TColor NColor, TColor MColor)
{
    VioletTextColor = NColor;
    RedTextColor = MColor;
}

float TDibCanvas::LineHeight()
{
    // Face metrics are in pixels. A text height of 30 plus a leading of 2 at scale 2 gives 16
    // canvas units.
    if (TDibFont* face = Face())
        return float(face->TextHeight() + face->ExternalLeading()) / FScale;
    return TextHeight();
}

void TDibCanvas::FontChanged()
{
    if (!FUseDibFont) {
        UpdateLayoutFont();
        return;
    }
    // An external face keeps its own settings, and the current-font fields are not updated either.
    if (UsingExternalDibFont && FCurrentDibFont)
        return;
    // The size is truncated, so 10.5 pt compares as 10. A size or family change frees every face
    // made for the old font. A style change only picks another slot, reusing a face already made.
    const int32_t size = Trunc(FFont.Size());
    if (size != FCurrentFontSize || FFont.Family() != FCurrentFontName) {
        ReleaseDibFonts();
        SelectDibFont();
    } else if (FFont.Style() != FCurrentFontStyle || !FCurrentDibFont) {
        SelectDibFont();
    }
    // With no face (no manager, or CreateFont gave none), text falls back to the system layout and
    // its metrics.
    if (TDibFont* face = FCurrentDibFont) {
        face->JustificationInfo = &FJustify;
        face->Underline = (FFont.Style() & fsUnderline) != 0;
        FBaseline = face->Baseline();
        FSpaceWidth = face->TextWidth(QStringLiteral(" "));
        face->SetScripMode(FScriptMode);
        face->SetFontColor(FTextColor);
    } else {
        UpdateLayoutFont();
    }
    // These are recorded even without a face, so the next call compares against them.
    FCurrentFontSize = size;
    FCurrentFontName = FFont.Family();
    FCurrentFontStyle = FFont.Style();
}

void TDibCanvas::SelectDibFont()
{
    if (!FUseDibFont)
        return;
    TDibFontManager* manager = DibFontManager();
    if (!manager)
        return;
    const bool bold = FFont.Style() & fsBold;
    const bool italic = FFont.Style() & fsItalic;
    // A reference to the style's slot lets a newly created face stay cached for that style. At 12
    // pt and scale 2, the face is asked for 24 pixels.
    TDibFont*& slot = bold && italic ? FDFBoldItalic : bold ? FDFBold : italic ? FDFItalic : FDFRegular;
    if (!slot)
        slot = manager->CreateFont(FFont.Family(), Trunc(double(FFont.Size()) * FScale), bold, italic);
    FCurrentDibFont = slot;
    if (FCurrentDibFont) {
        FCurrentDibFont->SetScripMode(FScriptMode);
        FBaseline = FCurrentDibFont->Baseline();
    }
}

void TDibCanvas::ReleaseDibFonts()
{
    // Shared faces outlive this canvas: they stop pointing at its record.
    for (TDibFont* face : { FDFRegular, FDFBold, FDFItalic, FDFBoldItalic })
        if (face && face->JustificationInfo == &FJustify)
            face->JustificationInfo = &DefaultJustification;
    // Without a manager the faces are not deleted, but the pointers are still cleared below.
    if (TDibFontManager* manager = DibFontManager()) {
        manager->DeleteFont(FDFRegular);
        manager->DeleteFont(FDFBold);
        manager->DeleteFont(FDFItalic);
        manager->DeleteFont(FDFBoldItalic);
    }
    FDFRegular = FDFBold = FDFItalic = FDFBoldItalic = nullptr;
    FCurrentDibFont = nullptr;
}

float TDibCanvas::LayoutPixelSize() const
{
    // Script mode lowers the size by 4 points. At 12 pt and scale 2 that is 32 pixels normally,
    // and about 21.3 pixels in super- or subscript.
    const float points = FScriptMode != 0 ? FFont.Size() - 4 : FFont.Size();
    return points * 96 / 72 * FScale;
}

void TDibCanvas::UpdateLayoutFont()
{
    try {
        const float pixels = LayoutPixelSize();
        FTextLayout->BeginUpdate();
        FTextLayout->SetText(QString());
        FTextLayout->SetFont(FFont.Family(), pixels, FFont.Style());
        FTextLayout->EndUpdate();
        FTextLayout->SetMaxSize({ 65535, 65535 });
        FTextLayout->SetWordWrap(false);
        // A cache hit, keyed by family, pixel size and style, reuses the stored metrics without
        // measuring anything.
        const int32_t known = FLayoutCache->Find(FFont.Family(), pixels, FFont.Style());
        if (known >= 0) {
            const TDibCanvasLayoutCache::TFont& m = FLayoutCache->Fonts[size_t(known)];
            FBaseline = m.Baseline;
            FSpaceWidth = m.SpaceWidth;
            FLayoutTextHeight = m.TextHeight;
            FLayoutFont = known;
            return;
        }
        // On a miss the metrics are measured: the height of "A", and the width of two blanks
        // halved for the space width. The new entry's index then becomes FLayoutFont.
        FBaseline = Trunc(TTextLayout::Baseline(FFont.Family(), pixels, FFont.Style()));
        FTextLayout->SetText(QStringLiteral("A"));
        FLayoutTextHeight = FTextLayout->TextHeight();
        FTextLayout->SetText(QStringLiteral("  "));
        FSpaceWidth = FTextLayout->TextWidth() / 2;
        FLayoutFont = FLayoutCache->Add(
            { FFont.Family(), pixels, FFont.Style(), FBaseline, FSpaceWidth, FLayoutTextHeight });
    } catch (const std::exception&) {
        // The previous metrics stay.
    }
}

} // namespace mirelo
