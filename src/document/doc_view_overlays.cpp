// The document viewer's overlays: the selection, the highlight and the marked
// ranges as translucent rectangles over the drawn text, the mark bits of the
// text, and the two selection handles.

#include "document/doc_view.h"

#include "document/fe_buffer.h"
#include "document/fe_lines.h"
#include "document/fe_marks.h"
#include "document/fe_pages.h"
#include "document/fe_selection.h"
#include "graphics/selection_control.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

namespace {

std::function<TDEXImage*()>& SelectorSource()
{
    // A single function-local source serves every view; SetDocumentSelectorSource fills it, and
    // while it is empty, views draw plain handles.
    static std::function<TDEXImage*()> source;
    return source;
}

// The display size of a selection handle.
constexpr int32_t kSelectorWidth = 22;
constexpr int32_t kSelectorHeight = 75;

// A plain handle of our own: a stem with a round knob at the top (the start
// handle) or at the bottom (the end handle).
std::unique_ptr<TBitmap> PlainSelector(bool KnobOnTop)
{
    // The bitmap is cleared to zero before drawing, and if the scene cannot begin it is returned
    // that way.
    auto bitmap = std::make_unique<TBitmap>(kSelectorWidth, kSelectorHeight);
    bitmap->Clear(0);
    TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
    if (!canvas.BeginScene())
        return bitmap;
    const TAlphaColor blue = 0xFF1072C5u;
    canvas.Fill().Color = blue;
    const float w = float(kSelectorWidth);
    const float knob = w - 2;
    // The knob is 20 pixels across; the start handle puts it at y 1 and the end handle at y 54, so
    // it ends 1 pixel above the bottom of the 75-pixel height.
    const float knobTop = KnobOnTop ? 1 : float(kSelectorHeight) - knob - 1;
    // A 2-pixel stem centred at x 11 runs from the knob's centre to the far end: down to 75 for
    // the start handle, or from 0 to 64 for the end handle.
    canvas.FillRect({ w / 2 - 1, KnobOnTop ? knobTop + knob / 2 : 0, w / 2 + 1,
                        KnobOnTop ? float(kSelectorHeight) : knobTop + knob / 2 },
        0, 0, 0, 1);
    canvas.FillEllipse({ 1, knobTop, 1 + knob, knobTop + knob }, 1);
    canvas.EndScene();
    return bitmap;
}

} // namespace

// CreateSelectors reads the source when it builds the handles, so it must be set before then.
void SetDocumentSelectorSource(std::function<TDEXImage*()> Source) { SelectorSource() = std::move(Source); }

// --- rectangles of ranges -----------------------------------------------------------

void TDocumentView::AddRangeRects(
    int32_t i, int32_t s, int32_t AEnd, float dy, TDocumentSelection* target, TCanvas* ACanvas, TAlphaColor AColor)
{
    const TEditorLines& lines = *FInfo->eiLines;
    TPoint p = GetLinePosInView(i);
    int32_t col = ColumnOfX(p.X);
    // One rectangle is made per line, from s up to the range end, until the range, the columns or
    // the lines run out.
    while (AEnd >= s && col < FColumns && i < lines.Count()) {
        const TLineItem* line = lines.GetItems(i);
        const TLineItem* next = lines.GetItems(i + 1);
        const TPointF left = CharOffsetInLine(i, s);
        // When the range runs past this line, the rectangle ends at the character before the next
        // line's start.
        const bool goesOn = next && int64_t(line->At) + line->TextLength() < AEnd;
        const float right = CharOffsetInLine(i, goesOn ? int32_t(next->At) - 1 : AEnd).X;
        // Line tops include the region's extra height above the text.
        const float top = float(p.Y + line->FRegion.MoreHeight) + left.Y;
        const float bottom = top + float(line->TextHeight());
        // Empty or reversed spans, such as a range starting at a line's end, add nothing.
        if (right > left.X) {
            if (target) {
                const float x = float(col * FColumnWidth);
                target->AddRect({ left.X + x, top + dy, right + x, bottom + dy });
            } else if (ACanvas) {
                // When painting directly, the canvas offset moves to each line's column and the
                // horizontal scroll; DrawMarkRange resets it afterwards.
                SetCanvasOffset(*ACanvas, float(col * FColumnWidth + FViewPortOrg.X), 0);
                FillMarkRect(*ACanvas, { left.X, top, right, bottom }, AColor);
            }
        }
        if (!next)
            break;
        ++i;
        p = GetLinePosInView(i);
        col = ColumnOfX(p.X);
        // Each following line starts at its own first character.
        s = int32_t(next->At);
    }
}

void TDocumentView::RangeStartOnView(int32_t AStart, int32_t& i, int32_t& s) const
{
    const TEditorLines& lines = *FInfo->eiLines;
    const int32_t top = std::clamp(lines.TopLine(), 0, lines.Count() - 1);
    i = top;
    s = int32_t(lines.GetItems(top)->At);
    if (AStart >= s) {
        i = std::clamp(lines.GetLinePos(AStart), top, lines.Count() - 1);
        s = AStart;
    }
}

void TDocumentView::BuildSelectionRects(int32_t AStart, int32_t AEnd, TDocumentSelection& target)
{
    TEditorLines& lines = *FInfo->eiLines;
    if (lines.Count() == 0)
        return;
    // Line positions measured from the document's start.
    const int32_t saved = lines.TopLine();
    // With the top line set to 0, positions are measured from the start of the document, so the
    // rectangles stay valid while scrolling; the paint origin then shifts them.
    lines.SetTopLine(0);
    if (AEnd < AStart)
        std::swap(AStart, AEnd);
    // The start's line is capped at the last line.
    AddRangeRects(std::min(lines.GetLinePos(AStart), lines.Count() - 1), AStart, AEnd, 0, &target, nullptr, 0);
    lines.SetTopLine(saved);
}

void TDocumentView::BuildPageSelectionRects(int32_t AStart, int32_t AEnd, TDocumentSelection& target)
{
    const TEditorPages& pages = *FInfo->eiPages;
    const TPageItem* page = pages.Pages(FCurrentPage - 1);
    const TEditorLines& lines = *FInfo->eiLines;
    if (FCurrentPage < 1 || !page || lines.Count() == 0)
        return;
    if (AEnd < AStart)
        std::swap(AStart, AEnd);
    const TPageItem* next = pages.Pages(FCurrentPage);
    // The page ends one character before the next page starts, or at the text's end on the last
    // page; a range wholly outside it adds nothing.
    const int64_t pageEnd = next ? int64_t(next->Index) - 1 : FInfo->TextLength();
    if (AEnd < page->Index || AStart > pageEnd)
        return;
    int32_t i = 0;
    int32_t s = 0;
    RangeStartOnView(AStart, i, s);
    // Page rectangles are built from the lines on view and moved down by the top line offset.
    AddRangeRects(i, s, AEnd, float(GetTopLineOffset()), &target, nullptr, 0);
}

void TDocumentView::UpdateSelection()
{
    FSelection->Clear();
    if (FInfo->eiSelecting) {
        const int32_t s = int32_t(FInfo->eiSelStart);
        const int32_t e = int32_t(FInfo->eiSelEnd);
        if (FPageMode)
            BuildPageSelectionRects(s, e, *FSelection);
        else
            BuildSelectionRects(s, e, *FSelection);
    }
    Changed();
}

void TDocumentView::UpdateHighlighting()
{
    FHighlighting->Clear();
    const int32_t s = FInfo->eiHighStart;
    const int32_t e = FInfo->eiHighEnd;
    // The highlight end is inclusive, hence e + 1; equal ends mean no highlight.
    if (s != e) {
        if (FPageMode)
            BuildPageSelectionRects(s, e + 1, *FHighlighting);
        else
            BuildSelectionRects(s, e + 1, *FHighlighting);
    }
    Changed();
}

void TDocumentView::UpdateMarkRects()
{
    FMarkViewer->Clear();
    for (uint32_t k = 0; k < FMarks->Count(); ++k) {
        const TDocumentMarkInfo& m = FMarks->GetItems(int32_t(k))->Info;
        // Mark ends are unsigned and are capped at INT32_MAX before they become signed.
        const int32_t s = int32_t(std::min<uint32_t>(m.miStart, INT32_MAX));
        const int32_t e = int32_t(std::min<uint32_t>(m.miEnd, INT32_MAX));
        if (FPageMode)
            BuildPageSelectionRects(s, e, *FMarkViewer);
        else
            BuildSelectionRects(s, e, *FMarkViewer);
    }
}

// --- painting ----------------------------------------------------------------------

void TDocumentView::PaintSelection(TCanvas& ACanvas)
{
    if (!FInfo->eiSelecting)
        return;
    FSelection->SetColor(FSelectColor);
    // Rectangles held in document coordinates are placed by adding the horizontal origin and
    // subtracting the vertical one, plus any overscroll, so they move with the content.
    FSelection->SetOrigin({ float(FViewPortOrg.X + FBouncingPos.X), float(FBouncingPos.Y - FViewPortOrg.Y) });
    FSelection->Draw(ACanvas);
}

void TDocumentView::PaintHighlighting(TCanvas& ACanvas)
{
    FHighlighting->SetOrigin({ float(FViewPortOrg.X + FBouncingPos.X), float(FBouncingPos.Y - FViewPortOrg.Y) });
    FHighlighting->Draw(ACanvas);
}

void TDocumentView::PaintMarks(TCanvas& ACanvas)
{
    FMarkViewer->SetOrigin({ float(FViewPortOrg.X + FBouncingPos.X), float(FBouncingPos.Y - FViewPortOrg.Y) });
    FMarkViewer->Draw(ACanvas);
}

void TDocumentView::DrawMarks(TCanvas& ACanvas, const TDocumentMarks& MarkList, TAlphaColor AColor)
{
    for (uint32_t k = 0; k < MarkList.Count(); ++k) {
        const TDocumentMarkInfo& m = MarkList.GetItems(int32_t(k))->Info;
        DrawMarkRange(ACanvas, int32_t(std::min<uint32_t>(m.miStart, INT32_MAX)),
            int32_t(std::min<uint32_t>(m.miEnd, INT32_MAX)), AColor);
    }
}

void TDocumentView::DrawMarkRange(TCanvas& ACanvas, int32_t AStart, int32_t AEnd, TAlphaColor AColor)
{
    const TEditorLines& lines = *FInfo->eiLines;
    if (lines.Count() == 0)
        return;
    if (AEnd < AStart)
        std::swap(AStart, AEnd);
    int32_t i = 0;
    int32_t s = 0;
    RangeStartOnView(AStart, i, s);
    AddRangeRects(i, s, AEnd, 0, nullptr, &ACanvas, AColor);
    SetCanvasOffset(ACanvas, 0, 0);
}

void TDocumentView::FillMarkRect(TCanvas& ACanvas, const TRectF& Rect, TAlphaColor AColor)
{
    const float s = FInfo->eiScale;
    const float t = float(GetTopLineOffset());
    ACanvas.Fill().Kind = TBrushKind::Solid;
    ACanvas.Fill().Color = AColor;
    // The top line offset is added before scaling: with a scale of 2 and an offset of 10, a top of
    // 5 lands at 30.
    ACanvas.FillRect({ Rect.Left * s, (Rect.Top + t) * s, Rect.Right * s, (Rect.Bottom + t) * s }, 0, 0, 0, 1);
}

// --- the selection ------------------------------------------------------------------

void TDocumentView::SetSelect(int32_t AStart, int32_t ALen)
{
    TEditorProcessor& info = *FInfo;
    // A length of zero or less clears the selection.
    if (ALen <= 0) {
        info.eiSelecting = false;
    } else {
        const int64_t n = info.TextLength();
        info.eiSelStart = uint32_t(std::clamp<int64_t>(AStart, 0, n));
        // Both ends are clamped into the text in 64-bit arithmetic, so the sum cannot overflow: a
        // start of 90 and a length of 20 on 100 characters select 90 to 100.
        info.eiSelEnd = uint32_t(std::clamp<int64_t>(int64_t(AStart) + ALen, 0, n));
        // A start at or past the end clamps both ends together, which leaves no selection.
        info.eiSelecting = info.eiSelStart != info.eiSelEnd;
    }
    UpdateSelection();
}

void TDocumentView::Deselect()
{
    if (!FInfo->eiSelecting)
        return;
    FInfo->eiSelecting = false;
    UpdateSelection();
}

int32_t TDocumentView::SelStart() const
{
    const TEditorProcessor& info = *FInfo;
    // Without a selection the start is the caret.
    return int32_t(info.eiSelecting ? std::min(info.eiSelStart, info.eiSelEnd) : info.eiIndex);
}

int32_t TDocumentView::SelLength() const
{
    const TEditorProcessor& info = *FInfo;
    if (!info.eiSelecting)
        return 0;
    return int32_t(std::max(info.eiSelStart, info.eiSelEnd) - std::min(info.eiSelStart, info.eiSelEnd));
}

uint8_t TDocumentView::SelFormatID() const
{
    const TEditorProcessor& info = *FInfo;
    if (info.eiSelecting)
        return info.FormatAt(int32_t(std::min(info.eiSelStart, info.eiSelEnd)) + 1);
    return info.FormatAt(int32_t(info.eiIndex));
}

// --- highlight and marks ------------------------------------------------------------

void TDocumentView::SetHighlight(int32_t HighStart, int32_t HighEnd, bool AScrollInView)
{
    // Forgetting the hotspot makes the next hover on the same link highlight it again.
    FCurrentHotspot = nullptr;
    if (FPageMode)
        PageModeHighlight(HighStart, HighEnd);
    else
        FInfo->SetHighlight(HighStart, HighEnd, AScrollInView);
}

// The engine keeps the ends within the text and skips paragraph ends, the
// terminator and object marks; its RepaintParent refreshes this view.
void TDocumentView::MarkRange(int32_t AStart, int32_t AEnd) { FInfo->MarkRange(AStart, AEnd); }

void TDocumentView::UnMarkRange(int32_t AStart, int32_t AEnd) { FInfo->UnMarkRange(AStart, AEnd); }

void TDocumentView::ClearMarks() { FInfo->ClearMarks(); }

// --- the selection handles ----------------------------------------------------------

void TDocumentView::CreateSelectors()
{
    if (IsDesigning())
        return;
    // The source is asked once; frame 0 of its picture is the start handle and frame 1 the end
    // handle, and the plain start handle has its knob on top.
    TDEXImage* picture = SelectorSource() ? SelectorSource()() : nullptr;
    auto make = [&](int32_t frame) {
        auto* handle = new TSelectionControl(this);
        handle->SetParent(this);
        if (picture) {
            handle->SetPicture(picture);
            handle->SetFrameIndex(frame);
        } else {
            handle->SetBitmap(PlainSelector(frame == 0));
        }
        handle->SetCanResize(false);
        handle->SetParentBounds(true);
        handle->SetUseCustomBounds(true);
        handle->SetVisible(false);
        // Any change to a handle places both again through SelectorChanged.
        handle->OnChange = [this](TObject*) { SelectorChanged(); };
        return handle;
    };
    FStartSelector = make(0);
    FStartSelector->OnTrack = [this](TObject*) { StartSelectorTrack(); };
    FEndSelector = make(1);
    FEndSelector->OnTrack = [this](TObject*) { EndSelectorTrack(); };
    SetSelectorLimits();
}

void TDocumentView::SetSelectorLimits() { SetTextHandleBounds(FStartSelector, FEndSelector, Width(), Height()); }

void TDocumentView::PlaceSelectors(bool force)
{
    if (!FStartSelector || !FEndSelector)
        return;
    // The origin is refreshed first, so the handle points match the current scroll and overscroll.
    FSelection->SetOrigin({ float(FViewPortOrg.X + FBouncingPos.X), float(FBouncingPos.Y - FViewPortOrg.Y) });
    if (!FAutoShowSelectors || !FInfo->eiSelecting || FSelection->Count() == 0) {
        FStartSelector->SetVisible(false);
        FEndSelector->SetVisible(false);
        return;
    }
    const float w = FStartSelector->Width();
    const float h = FStartSelector->Height();
    // A handle that is being pressed is left where the finger holds it unless force is set.
    if (force || !FStartSelector->IsPressed()) {
        const TPointF p = FSelection->GetSelStartPoint();
        // With a handle 75 high, the start handle sits 50 pixels above its point and the end
        // handle 25 above.
        FStartSelector->SetPosition({ p.X - w / 2, p.Y - 2 * h / 3 });
    }
    if (force || !FEndSelector->IsPressed()) {
        const TPointF p = FSelection->GetSelEndPoint();
        FEndSelector->SetPosition({ p.X - w / 2, p.Y - h / 3 });
    }
    const TRectF local = LocalRect();
    for (TSelectionControl* handle : { FStartSelector, FEndSelector }) {
        const TRectF r = handle->BoundsRect();
        // Each handle shows only while its bounds overlap the control.
        handle->SetVisible(r.Left < local.Right && r.Right > local.Left && r.Top < local.Bottom && r.Bottom > local.Top);
    }
}

void TDocumentView::StartSelectorTrack() { SelectorTrack(*FStartSelector, true); }

void TDocumentView::EndSelectorTrack() { SelectorTrack(*FEndSelector, false); }

void TDocumentView::SelectorTrack(TSelectionControl& Handle, bool AStart)
{
    TEditorProcessor& info = *FInfo;
    const float w = Handle.Width();
    const float h = Handle.Height();
    const TPointF at = Handle.Position();
    // The probe is the handle's centre x, near the bottom of the start handle and near the top of
    // the end handle.
    const int32_t x = Round(at.X + w / 2);
    const int32_t y = AStart ? Round(at.Y + h - 2) : Round(at.Y + 5);
    const int32_t old = int32_t(info.eiIndex);
    const int32_t now = CharIndexAtPoint(x + std::abs(FViewPortOrg.X), y);
    info.eiIndex = uint32_t(std::max(now, 0));
    if (now == old)
        return;
    int32_t s = int32_t(std::min(info.eiSelStart, info.eiSelEnd));
    int32_t e = int32_t(std::max(info.eiSelStart, info.eiSelEnd));
    // The selection keeps at least one character.
    if (AStart)
        s = now < e ? now : std::max(e - 1, 0);
    else
        e = now > s ? now : s + 1;
    info.eiSelStart = uint32_t(std::max(s, 0));
    // The end cannot pass the text's length.
    info.eiSelEnd = uint32_t(std::min(e, info.TextLength()));
    UpdateSelection();
    // The view follows a handle dragged near its edge.
    if (FUseFixColumnWidth) {
        // Near an edge the view scrolls by kSelectorEdge each time the handle moves.
        if (x + kSelectorEdge > Width())
            FixColumnWidthScrollTo(std::abs(FViewPortOrg.X) + kSelectorEdge);
        else if (x < kSelectorEdge)
            FixColumnWidthScrollTo(std::abs(FViewPortOrg.X) - kSelectorEdge);
    } else if (!FPageMode) {
        const int32_t before = FViewPortOrg.Y;
        if (y + kSelectorEdge > Height())
            SetOriginY(FViewPortOrg.Y + kSelectorEdge);
        else if (y < kSelectorEdge)
            SetOriginY(FViewPortOrg.Y - kSelectorEdge);
        // After a scroll the handle stays where it is until it is let go.
        if (FViewPortOrg.Y != before)
            Handle.SetDisableMoving(true);
    }
    // The host is told of the selection at the document point of the probe.
    DoSelectEvent(x + std::abs(FViewPortOrg.X), y);
}

void TDocumentView::DoSelectEvent(int32_t x, int32_t y)
{
    if (FInfo->eiSelecting && OnDocSelect)
        OnDocSelect(this, x, y);
}

void TDocumentView::SelectorChanged()
{
    PlaceSelectors(true);
    // Both handles can be moved again after they are placed.
    FStartSelector->SetDisableMoving(false);
    FEndSelector->SetDisableMoving(false);
}

} // namespace mirelo
