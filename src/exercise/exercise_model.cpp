/*
 * Holds the base exercise state: a field list, a canvas sized to the region times the scale
 * factor, font, fill, stroke, a scroll origin and an optional request picture. Changes are
 * reported through OnRefreshEvent, OnOriginChanged and OnScrollbarUpdate. While hidden, a resize
 * is only recorded in FSizeChanged; becoming visible then sizes the canvas and updates the control
 * and scroll bar, and hiding shrinks the canvas. The drawing helpers set style and colour on the
 * canvas before each call, since the canvas keeps them. MakeSentenceList turns time spans into a
 * sentence list.
 */
#include "exercise/exercise_model.h"

#include "base/general_types.h"
#include "document/wave_items.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Alpha is dropped; only red, green and blue are packed.
TColor AlphaColorToColor(TAlphaColor c) { return RGBToColor(RedOf(c), GreenOf(c), BlueOf(c)); }

TDibFontDrawTextOptions AlignOptions(TTextAlign AAlign)
{
    switch (AAlign) {
    case TTextAlign::Center:
        return dtoCenter;
    case TTextAlign::Trailing:
        return dtoRight;
    case TTextAlign::Leading:
        break;
    }
    // Leading and any unlisted value align left.
    return dtoLeft;
}

// The style for one call; the canvas keeps it until the next.
void SetStyle(TDibCanvas& ACanvas, TFontStyles AStyle)
{
    // Repeated calls with the same style leave the font untouched.
    if (ACanvas.Font().Style() != AStyle)
        ACanvas.Font().SetStyle(AStyle);
}

} // namespace

TSentenceListPtr MakeSentenceList(const std::vector<TSentenceSpan>& Spans)
{
    // The list carries its own deleter; GetSentences uses the same pointer type with none.
    TSentenceListPtr list(new TSentenceList, [](TSentenceList* l) { delete l; });
    for (const TSentenceSpan& span : Spans) {
        auto sentence = std::make_unique<TWaveSentence>();
        sentence->WaveStart = span.WaveStart;
        sentence->WaveEnd = span.WaveEnd;
        // Each sentence has an empty text range and is marked used; only its wave span and content
        // come from the span.
        sentence->TextStart = 0;
        sentence->TextLen = 0;
        sentence->Used = true;
        sentence->Content = span.Content;
        list->Add(std::move(sentence));
    }
    // Optimize runs once, after every sentence is in the list.
    list->Optimize();
    return list;
}

TExerciseModel::TExerciseModel(const TRectF& ARegion)
    : FChildren(std::make_unique<TExerciseEditList>())
    , FRegion { 0, 0, ARegion.Width(), ARegion.Height() }
    , FDibCanvas(std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality))
{
    // A field's repaint becomes a refresh of the whole model.
    FChildren->OnRepaint = [this](TObject*) { DoRefreshEvent(); };
    // By default no frame is drawn.
    FStroke.Kind = TBrushKind::None;
    FStroke.Color = 0xFF000000u;
    FFont.OnChanged = [this] { FontChanged(); };
    // Applies the initial font; the qualified call runs this class's version.
    TExerciseModel::FontChanged();
}

TExerciseModel::~TExerciseModel()
{
    // The font callback is unhooked, and Clear lets the owner remove controls while the model
    // still exists.
    FFont.OnChanged = nullptr;
    FChildren->Clear();
}

// --- request picture -------------------------------------------------------

void TExerciseModel::SetRequestBitmap(std::unique_ptr<TBitmap> Value, float ABitmapScale)
{
    FRequestBitmap = std::move(Value);
    // A non-finite or non-positive scale becomes 1, so the divisions by it below stay finite.
    FRequestBitmapScale = std::isfinite(ABitmapScale) && ABitmapScale > 0 ? ABitmapScale : 1;
    RequestChanged();
}

int32_t TExerciseModel::RequestHeight() const
{
    if (!FRequestBitmap)
        return 0;
    // Example: a picture 400 pixels high at scale 2 gives 200 + 16 = 216.
    return Round(double(FRequestBitmap->Height()) / FRequestBitmapScale) + 16;
}

// --- region, origin and canvas ----------------------------------------------

void TExerciseModel::SetOrigin(TPointF Value)
{
    // Positions are compared after rounding, so 10.2 and 10.4 count as equal; the stored origin
    // then stays unchanged.
    if (Round(Value.X) == Round(FOrigin.X) && Round(Value.Y) == Round(FOrigin.Y))
        return;
    FOrigin = Value;
    DoRefreshEvent();
    DoOriginChanged();
}

void TExerciseModel::DoOriginChanged()
{
    if (OnOriginChanged)
        OnOriginChanged(this);
}

void TExerciseModel::FontChanged()
{
    FDibCanvas->SetUseDibFont(FUseDibFont);
    FDibCanvas->SetFont(FFont);
}

void TExerciseModel::DoRefreshEvent()
{
    if (OnRefreshEvent)
        OnRefreshEvent(this);
}

void TExerciseModel::DoStopSwiping()
{
    if (OnStopSwiping)
        OnStopSwiping(this);
}

void TExerciseModel::SetFill(const TBrush& Value)
{
    FFill = Value;
    FillChanged();
}

void TExerciseModel::SetStroke(const TStrokeBrush& Value)
{
    FStroke = Value;
    StrokeChanged();
}

void TExerciseModel::PrepareContext()
{
    const float s = FDibCanvas->ScaleFactor();
    // Example: a 300×200 region at scale 1.5 gives a 450×300 canvas.
    FDibCanvas->SetCanvasSize(Round(double(FRegion.Width()) * s), Round(double(FRegion.Height()) * s));
}

void TExerciseModel::Resize(const TRectF& ARegion)
{
    const TRectF region { 0, 0, ARegion.Width(), ARegion.Height() };
    // Moving the region without changing its size does nothing.
    if (region == FRegion)
        return;
    FRegion = region;
    if (FVisible) {
        PrepareContext();
        UpdateControl();
        UpdateScrollbar();
    } else {
        // The work is deferred until VisibleChanged shows the model.
        FSizeChanged = true;
    }
}

// A hidden model keeps a small 256×256 canvas.
void TExerciseModel::ClearCaches() { FDibCanvas->SetCanvasSize(256, 256); }

void TExerciseModel::VisibleChanged()
{
    if (!FDibCanvas)
        return;
    if (FVisible) {
        PrepareContext();
        // Deferred work from resizes made while hidden.
        if (FSizeChanged) {
            UpdateControl();
            UpdateScrollbar();
            FSizeChanged = false;
        }
        DoRefreshEvent();
    } else {
        ClearCaches();
    }
}

void TExerciseModel::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    VisibleChanged();
}

void TExerciseModel::SetEnableUpdate(bool Value)
{
    if (Value == FUpdated)
        return;
    FUpdated = Value;
    // Only enabling updates; disabling just records the flag.
    if (Value)
        UpdateControl();
}

void TExerciseModel::SetUseDibFont(bool Value)
{
    if (Value == FUseDibFont)
        return;
    FUseDibFont = Value;
    FDibCanvas->SetUseDibFont(Value);
}

void TExerciseModel::Changed()
{
    if (OnChanged)
        OnChanged(this);
}

void TExerciseModel::SetVerticalOrigin(float Y)
{
    // Example: 900 units of content in a 300-unit view give a maximum of 600, so Y = 700 becomes
    // 600. Content shorter than the view leaves the origin alone.
    const int32_t max = GetExerciseHeight() - Round(FRegion.Height());
    if (max < 0)
        return;
    const float y = std::clamp(Y, 0.0f, float(max));
    if (y == FOrigin.Y)
        return;
    FOrigin.Y = y;
    DoRefreshEvent();
    DoOriginChanged();
}

void TExerciseModel::ReportVerticalRange()
{
    if (!OnScrollbarUpdate)
        return;
    // The origin goes back to 0 without a refresh or origin event. The reported maximum may be
    // negative, and the last argument says whether a scroll bar is needed.
    FOrigin.Y = 0;
    const int32_t height = GetExerciseHeight();
    OnScrollbarUpdate(this, height - Round(FRegion.Height()), 0, float(height) > FRegion.Height());
}

// --- state -----------------------------------------------------------------

bool TExerciseModel::CanHint() const { return FHintCount < FMaxHint && FState == TExerciseState::esDoing; }

bool TExerciseModel::CanDone() const { return FState == TExerciseState::esDoing; }

void TExerciseModel::Refresh()
{
    UpdateControl();
    UpdateScrollbar();
}

// The base model has no sentences.
TSentenceListPtr TExerciseModel::GetSentences() { return TSentenceListPtr(nullptr, nullptr); }

// --- drawing helpers -------------------------------------------------------

float TExerciseModel::TextOut(
    TDibCanvas& ACanvas, float x, float y, const QString& AText, TFontStyles AStyle, TAlphaColor AColor)
{
    SetStyle(ACanvas, AStyle);
    ACanvas.SetTextColor(AlphaColorToColor(AColor));
    return ACanvas.TextOut(x, y, AText);
}

float TExerciseModel::DrawText(TDibCanvas& ACanvas, const TRectF& Rt, const QString& AText, TFontStyles AStyle,
    TAlphaColor AColor, TTextAlign AAlign, bool ASpecial, bool AWordWrap)
{
    SetStyle(ACanvas, AStyle);
    ACanvas.SetTextColor(AlphaColorToColor(AColor));
    TDibFontDrawTextOptions options = AlignOptions(AAlign);
    if (AWordWrap)
        options |= dtoWordBreak;
    if (ASpecial) {
        TRectF r = Rt;
        // DrawFormatText takes a writable rectangle, so it is given a copy.
        return ACanvas.DrawFormatText(r, AText, options);
    }
    return ACanvas.DrawText(Rt, AText, options);
}

float TExerciseModel::MeasureText(
    TDibCanvas& ACanvas, const TRectF& Rt, const QString& AText, TFontStyles AStyle, bool ASpecial)
{
    SetStyle(ACanvas, AStyle);
    if (ASpecial) {
        TRectF r = Rt;
        // dtoCalculate measures with word breaking and draws nothing.
        return ACanvas.DrawFormatText(r, AText, dtoCalculate | dtoWordBreak | dtoLeft);
    }
    return ACanvas.CalcText(Rt, reinterpret_cast<const char16_t*>(AText.utf16()), int32_t(AText.size()));
}

void TExerciseModel::DrawDexBitmap(
    TDibCanvas& ACanvas, float x, float y, const TDEXImage* bm, int32_t AIndex, int32_t AOpacity)
{
    TCanvas* canvas = ACanvas.Canvas();
    if (!canvas || !bm)
        return;
    const float s = ACanvas.ScaleFactor();
    // The bitmap is drawn at its natural size in units, then scaled. Opacity is clamped to 0..100.
    const TRectF r { x * s, y * s, (x + float(bm->Width())) * s, (y + float(bm->Height())) * s };
    bm->DrawInRect(*canvas, r, uint16_t(std::clamp(AOpacity, 0, 100)), AIndex);
}

void TExerciseModel::SetSpecialTextColor(TDibCanvas& ACanvas, TColor NColor, TColor MColor)
{
    ACanvas.SetSpecialDibTextColor(NColor, MColor);
}

void TExerciseModel::DoFillBackground(TCanvas& ACanvas, float AOpacity) const
{
    if (FFill.Kind == TBrushKind::None)
        return;
    // The canvas fill is swapped in and restored afterwards, so callers keep their own brush.
    const TBrush saved = ACanvas.Fill();
    ACanvas.Fill() = FFill;
    ACanvas.FillRect({ 0, 0, FRegion.Width(), FRegion.Height() }, 0, 0, 0, AOpacity);
    ACanvas.Fill() = saved;
}

void TExerciseModel::DoDrawFrame(TCanvas& ACanvas, float AOpacity) const
{
    if (FStroke.Kind == TBrushKind::None)
        return;
    const TStrokeBrush saved = ACanvas.Stroke();
    ACanvas.Stroke() = FStroke;
    // Inset by half the stroke so that the frame lies inside the region: a thickness of 2 gives
    // 1..W−1.
    const float d = FStroke.Thickness / 2;
    ACanvas.DrawRect({ d, d, FRegion.Width() - d, FRegion.Height() - d }, 0, 0, 0, AOpacity);
    ACanvas.Stroke() = saved;
}

void TExerciseModel::DrawRequest(TDibCanvas& ACanvas) const
{
    TCanvas* canvas = ACanvas.Canvas();
    if (!FRequestBitmap || FRequestBitmap->IsEmpty() || !canvas)
        return;
    const float s = ACanvas.ScaleFactor();
    const float w = float(FRequestBitmap->Width()) / FRequestBitmapScale;
    const float h = float(FRequestBitmap->Height()) / FRequestBitmapScale;
    // The picture sits at the top of the content and scrolls with the vertical origin. Its size in
    // units is pixels over the picture scale, so 400 pixels at scale 2 become 200 units.
    const TRectF r { 0, -FOrigin.Y * s, w * s, (h - FOrigin.Y) * s };
    const TRectF view { 0, 0, FRegion.Width() * s, FRegion.Height() * s };
    // A picture lying wholly outside the view is not drawn.
    if (r.Right <= view.Left || r.Left >= view.Right || r.Bottom <= view.Top || r.Top >= view.Bottom)
        return;
    const TRectF all { 0, 0, float(FRequestBitmap->Width()), float(FRequestBitmap->Height()) };
    canvas->DrawBitmap(*FRequestBitmap, all, r, 1, false);
}

} // namespace mirelo
