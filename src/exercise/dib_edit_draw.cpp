// The edit control's geometry, drawing and pointer handling: where the text
// starts for each alignment, the caret's pixel place and back, horizontal
// scrolling, rendering into the text canvas, mouse and touch, the selection
// handles and the magnifier.

#include "exercise/dib_edit.h"

#include "exercise/general_resources.h"
#include "graphics/dib_canvas.h"
#include "graphics/gesture_recognizer.h"
#include "graphics/selection_control.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

float TCustomDibEdit::StrokeThickness() const { return Stroke().Thickness; }

// --- where the text is ------------------------------------------------------------------

float TCustomDibEdit::TextOffset(float w, bool ForCaret) const
{
    // Leading text starts at 0 and only the scroll offset moves it. Center splits the room left
    // after both margins. For example, Width 100, Margin 4 and w 40 give 26, so the text is drawn
    // from 30 to 70. Trailing with the same numbers gives 56, so the text is drawn from 60 to 100.
    switch (FAlignment) {
    case TTextAlign::Center:
        return (Width() - 2 * float(FMargin) - w) / 2;
    case TTextAlign::Trailing:
        // the caret and the handles stand 2 further left than the drawn text
        return Width() - float(FMargin) - w - (ForCaret ? 2 : 0);
    case TTextAlign::Leading:
        break;
    }
    return 0;
}

int32_t TCustomDibEdit::CharOffset(int32_t i)
{
    // left(i) takes the whole buffer when i is past its end, so an index beyond the length gives
    // the full text width. The result leaves FMargin out; PositionHandles adds it.
    const float prefix = FBuffer.isEmpty() || i <= 0 ? 0 : FDibCanvas->TextWidth(FBuffer.left(i));
    return Round(TextOffset(FDibCanvas->TextWidth(FBuffer), true) + prefix - float(XOrigin));
}

int32_t TCustomDibEdit::CharIndexAt(float x)
{
    if (FBuffer.isEmpty())
        return 0;
    // target is x measured from the start of the text, using the drawn-text variant of TextOffset
    // (no 2-unit caret shift).
    const float target = x + float(XOrigin) - TextOffset(FDibCanvas->TextWidth(FBuffer), false);
    float sum = 0;
    // Per-character widths are summed until they reach target, so a point anywhere inside
    // character i gives i, the caret before it. With characters 10 wide, XOrigin 0 and Leading
    // alignment, x=15 gives 10 < 15 and then 20 >= 15, so the result is 1. A negative target gives
    // 0; a point past the text gives the length.
    for (int32_t i = 0; i < int32_t(FBuffer.size()); ++i) {
        sum += FDibCanvas->TextWidth(QString(FBuffer.at(i)));
        if (sum >= target)
            return i;
    }
    return int32_t(FBuffer.size());
}

void TCustomDibEdit::UpdateCaretPosition()
{
    const float a = TextOffset(FDibCanvas->TextWidth(FBuffer), true);
    // pw is the width of the text before the caret, the caret's distance from the start of the
    // text.
    const float pw = FBuffer.isEmpty() || FCharPos < 1 ? 0 : FDibCanvas->TextWidth(FBuffer.left(FCharPos));
    XPosition = Round(a + pw - float(XOrigin));
    // For Leading text, scrolling starts once the caret passes room - 2 x Margin. With Width 100,
    // stroke 1 and Margin 4, that limit is 88.
    const float room = Width() - 4 * StrokeThickness();
    if (FAlignment == TTextAlign::Leading) {
        // Example: pw 120, XOrigin 0 and FMaxCharWidth 16 give XPosition 120 > 88. XPosition
        // becomes 80 and XOrigin becomes 40. The text is then drawn from 4 - 40 = -36, and the
        // caret's character starts at -36 + 120 = 84, which is Margin + XPosition.
        if (float(XPosition) > room - 2 * float(FMargin)) {
            // the text scrolls so that the caret stands one "W" before the right edge
            XPosition = Round(Width() - float(FMargin) - float(FMaxCharWidth));
            XOrigin = Round(pw - float(XPosition));
            // XOrigin changed, so the text bitmap must be drawn again at the new offset.
            UpdateContent();
        } else if (XPosition < 0) {
            // the caret's character becomes the first one shown
            XOrigin = std::max(Round(pw), 0);
            XPosition = 0;
            UpdateContent();
        }
    }
    PlaceCaret();
    // With no selection, the anchor follows the caret, so a drag that begins later starts from
    // here.
    if (!FSelecting)
        FSelected.X = FCharPos;
    // While composing, the service keeps the caret where the composition began.
    if (!FTextService->Composing())
        FTextService->SetCaretPosition(FCharPos);
}

void TCustomDibEdit::PlaceCaret()
{
    // A read-only edit shows no caret, so its place is left as it was.
    if (FReadOnly)
        return;
    const float th = FDibCanvas->TextHeight();
    float y = Height() - th;
    // The y matches the text's y in DrawContent, except that OneChar always centres the caret.
    if (FOneChar || FVertAlignment == TTextAlign::Center)
        y = (Height() - th) / 2;
    else if (FVertAlignment == TTextAlign::Leading)
        y = 1;
    FCaretPos = { float(FMargin + XPosition), y };
    // Paint draws the caret over the bitmap, so moving it only needs a repaint.
    Repaint();
}

void TCustomDibEdit::MoveCaretTo(float x)
{
    // UpdateCaretPosition turns the new index into XPosition, scrolling if needed.
    FCharPos = CharIndexAt(x);
    UpdateCaretPosition();
    if (!FSelecting)
        PlaceCaret();
}

void TCustomDibEdit::UpdateScrollRange()
{
    // box is the inner width, without the two stroke widths when there is a stroke.
    const float box = Stroke().Kind != TBrushKind::None ? Width() - 2 * StrokeThickness() : Width();
    // The range leaves one "W" of room after the last character. Example: text 200 wide,
    // FMaxCharWidth 16, Width 100 and stroke 1 give 200 + 16 - 98 = 118. A text that fits gives 0,
    // which also pulls XOrigin back to 0.
    const int32_t v = Round(FDibCanvas->TextWidth(FBuffer) + float(FMaxCharWidth) - box);
    FScrollRange = v < 1 ? 0 : v;
    XOrigin = EnsureRange(XOrigin, 0, FScrollRange);
}

void TCustomDibEdit::ScrollBy(int32_t d)
{
    const int32_t n = EnsureRange(XOrigin + d, 0, FScrollRange);
    // An offset already at the limit causes no redraw.
    if (n == XOrigin)
        return;
    XOrigin = n;
    UpdateContent();
    PlaceCaret();
}

void TCustomDibEdit::PanBy(int32_t d)
{
    ScrollBy(d);
    // FPanning keeps the rest of this drag scrolling, even at a limit (see MouseMove). MouseUp
    // clears it.
    FPanning = true;
}

// --- drawing -------------------------------------------------------------------------------

void TCustomDibEdit::UpdateContent()
{
    // Inside an update block the drawing is held back and done once by EndUpdate.
    if (IsUpdating()) {
        FNeedUpdate = true;
        return;
    }
    DrawContent();
    Repaint();
    PositionHandles();
}

void TCustomDibEdit::EndUpdate()
{
    // The base call comes first so that IsUpdating reflects the ended block; only the outermost
    // block draws.
    TRectangle::EndUpdate();
    if (FNeedUpdate && !IsUpdating()) {
        DrawContent();
        Repaint();
        FNeedUpdate = false;
    }
}

void TCustomDibEdit::ResizeCanvas()
{
    // The canvas has Width x Height x ScaleFactor pixels, for example 200 x 50 for a 100 x 25 edit
    // at scale 2. Sizes of 16 or less keep the old canvas; DrawContent skips them too.
    if (Width() > 16 && Height() > 16) {
        const float s = FDibCanvas->ScaleFactor();
        FDibCanvas->SetCanvasSize(Round(double(Width()) * s), Round(double(Height()) * s));
    }
}

void TCustomDibEdit::DrawBackground()
{
    TDibCanvas& dc = *FDibCanvas;
    const bool fill = Fill().Kind != TFillKind::None;
    TStrokeBrush stroke = Stroke();
    const bool outline = stroke.Kind != TBrushKind::None;
    TRectF r = ShapeRect();
    TRectF fillRect = FillRect();
    bool drawFill = fill;
    // a stroke thicker than the rectangle is drawn as wide as the rectangle on
    // its middle line, and covers the fill
    const float w = Width(), h = Height();
    // Example: Width 100, Height 25 and thickness 30. The thickness becomes 25 (= h), r becomes a
    // 0.01-high strip around y 12.5, and the 25-thick line covers the whole height without the
    // fill.
    if (outline && (stroke.Thickness > w || stroke.Thickness > h)) {
        stroke.Thickness = std::min(w, h);
        if (stroke.Thickness == w)
            r = { w / 2 - 0.005f, 0, w / 2 + 0.005f, h };
        else
            r = { 0, h / 2 - 0.005f, w, h / 2 + 0.005f };
        drawFill = false;
    }
    if (drawFill) {
        if (Fill().Kind == TFillKind::Bitmap) {
            if (!Fill().Bitmap.IsEmpty())
                dc.DrawBitmap(&Fill().Bitmap, fillRect, 1);
        } else {
            dc.FillRect(fillRect, XRadius(), YRadius(), Corners(), Fill().Color, 1);
        }
    }
    if (!outline)
        return;
    // Partial sides go through DrawRectSides, which takes the thickness rounded to whole units.
    if (Sides() == sdAll)
        dc.Rectangle(r, XRadius(), YRadius(), Corners(), stroke, 1, CornerType());
    else
        dc.DrawRectSides(r, XRadius(), YRadius(), Corners(), stroke.Color, Sides(), Round(stroke.Thickness), 1,
            CornerType());
}

void TCustomDibEdit::DrawContent()
{
    if (Width() < 16 || Height() < 16)
        return;
    TDibCanvas& dc = *FDibCanvas;
    // Every successful BeginScene must be paired with EndScene, including on the early return
    // below.
    if (!dc.BeginScene())
        return;
    TCanvas* canvas = dc.Canvas();
    if (!canvas) {
        dc.EndScene();
        return;
    }
    // The clip and stroke changes below are undone by RestoreState before the scene ends.
    canvas->SaveState();
    dc.Clear();
    DrawBackground();
    dc.SetTextJustification(0, 0);
    const float s = dc.ScaleFactor();
    // r is in canvas pixels, so the stroke is scaled by s before the inset. DrawText gets r
    // divided by s back in local units.
    TRectF r { 0, 0, float(dc.CanvasWidth()), float(dc.CanvasHeight()) };
    if (Stroke().Kind != TBrushKind::None) {
        const float t = StrokeThickness() * s;
        r = { r.Left + t, r.Top + t, r.Right - t, r.Bottom - t };
    }
    canvas->IntersectClipRect(r);
    if (FOneChar) {
        if (!FBuffer.isEmpty()) {
            dc.SetTextColor(FTextColor);
            dc.SetOpacity(100);
            // OneChar shows only the first character, centred in the inner rectangle.
            dc.DrawText({ r.Left / s, r.Top / s, r.Right / s, r.Bottom / s }, FBuffer.left(1), dtoCenter | dtoVCenter);
        }
    } else {
        // An empty buffer shows PromptText in PromptColor instead.
        const bool prompt = FBuffer.isEmpty();
        const QString& text = prompt ? FPromptText : FBuffer;
        const float w = dc.TextWidth(text);
        const float th = dc.TextHeight();
        const float a = TextOffset(w, false);
        float y = Height() - th;
        if (FVertAlignment == TTextAlign::Center)
            y = (Height() - th) / 2;
        else if (FVertAlignment == TTextAlign::Leading)
            y = 1;
        const float x = float(FMargin) + a - float(XOrigin);
        dc.SetTextColor(prompt ? FPromptColor : FTextColor);
        dc.SetOpacity(100);
        dc.TextOut(x, y, text);
        // The highlight runs from the start of the lower index to the start of the higher one, at
        // the text's scrolled x, over the full height, at opacity 0.3.
        if (FSelecting) {
            const int32_t s0 = std::min(FSelected.X, FSelected.Y);
            const int32_t e0 = std::max(FSelected.X, FSelected.Y);
            const float x1 = s0 > 0 ? dc.TextWidth(FBuffer.left(s0)) : 0;
            const float x2 = dc.TextWidth(FBuffer.left(e0));
            dc.FillRect({ x + x1, 0, x + x2, Height() }, FHighlightColor, 0.3f);
        }
    }
    if (FDrawDots) {
        // The dotted rule lies 3 local units under the baseline and crosses the whole canvas
        // width, in canvas pixels.
        const float y = float(dc.Baseline()) + 3 * s;
        TStrokeBrush& st = canvas->Stroke();
        st.Kind = TBrushKind::Solid;
        st.SetDash(TStrokeDash::Dot);
        st.Thickness = s;
        st.Color = ColorToAlphaColor(FDotsColor);
        canvas->DrawLine({ 0, y }, { Width() * s, y }, 0.5f);
    }
    canvas->RestoreState();
    dc.EndScene();
}

void TCustomDibEdit::Paint(TCanvas& canvas)
{
    // A shape with no stroke gets a dashed outline in the designer so that it can be found.
    if (IsDesigning() && Stroke().Kind == TBrushKind::None) {
        const TStrokeBrush saved = canvas.Stroke();
        canvas.Stroke() = TStrokeBrush {};
        canvas.Stroke().SetDash(TStrokeDash::Dash);
        canvas.Stroke().Color = 0xA0909090u;
        canvas.DrawRect({ 0.5f, 0.5f, Width() - 0.5f, Height() - 0.5f }, 0, 0, 0, AbsoluteOpacity());
        canvas.Stroke() = saved;
    }
    // The text bitmap is stretched onto the edit's rounded size, and the caret is drawn over it.
    FDibCanvas->DrawStretchOn(canvas, 0, 0, float(Round(Width())), float(Round(Height())), AbsoluteOpacity());
    if (CaretShown() && FCaretBlinkOn && FCaretHeight > 0) {
        const TBrush saved = canvas.Fill();
        canvas.Fill() = { TBrushKind::Solid, FCaretColor };
        // The caret is a bar 1 unit wide and FCaretHeight tall, shown only in the on half of each
        // blink.
        canvas.FillRect({ FCaretPos.X, FCaretPos.Y, FCaretPos.X + 1, FCaretPos.Y + FCaretHeight }, 0, 0, 0,
            AbsoluteOpacity());
        canvas.Fill() = saved;
    }
}

void TCustomDibEdit::Resize()
{
    TRectangle::Resize();
    // The steps run in this order: handle limits, canvas size, redraw, then the scroll range for
    // the new width (which clamps XOrigin), then the caret, which may scroll and redraw again.
    UpdateHandleBounds();
    ResizeCanvas();
    UpdateContent();
    UpdateScrollRange();
    UpdateCaretPosition();
}

void TCustomDibEdit::FillChanged()
{
    TRectangle::FillChanged();
    if (!IsUpdating())
        UpdateContent();
}

void TCustomDibEdit::StrokeChanged()
{
    TRectangle::StrokeChanged();
    if (!IsUpdating())
        UpdateContent();
}

void TCustomDibEdit::ShapeChanged()
{
    TRectangle::ShapeChanged();
    // Unlike fill and stroke changes, a shape change always asks for a redraw; inside an update
    // block that request sets FNeedUpdate.
    UpdateContent();
}

// --- pointer --------------------------------------------------------------------------------

void TCustomDibEdit::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The window gives the focus before the press arrives; a press that
    // brought the focus with it counts as not focused before.
    const bool wasFocused = IsFocused() && !FFocusedByPress;
    // The flag covers only the press now being handled.
    FFocusedByPress = false;
    // FAlive dies with the control, so an expired copy means the base handler destroyed it.
    std::weak_ptr<int> alive = FAlive;
    TRectangle::MouseDown(Button, Shift, X, Y);
    if (alive.expired())
        return;
    // A double click selects the word and skips the caret move.
    if (Shift & ssDouble) {
        if (Button == TMouseButton::Left)
            DblClick();
        return;
    }
    // A press that brought the focus with AutoSelect on leaves the whole-text selection in place.
    if (wasFocused || !FAutoSelect) {
        ResetSelection();
        MoveCaretTo(X);
        FIsLeftDown = true;
        // A long press shows the magnifier. The captured alive copy makes a late callback do
        // nothing after the control is gone.
        GestureRecognizer().MouseDown(X, Y, [this, alive](TObject*) {
            if (!alive.expired())
                ShowMagnifier();
        });
    }
    FOldMouseX = X;
}

void TCustomDibEdit::MouseMove(TShiftState Shift, float X, float Y)
{
    TRectangle::MouseMove(Shift, X, Y);
    GestureRecognizer().MouseMove(X, Y);
    // FIsLeftDown is set only by a press that moved the caret.
    if (!FIsLeftDown)
        return;
    const bool glass = FGlass && FGlass->Visible();
    if (FSelecting) {
        DragSelectionTo(X);
    } else if (FAlignment != TTextAlign::Leading || FScrollRange <= 0 || glass) {
        if (glass) {
            MoveCaretTo(X);
            FGlass->SetPosition({ float(XPosition) - FGlass->Width() / 2, 8 - FGlass->Height() });
        } else {
            StartDragSelection(X);
        }
    } else {
        // scrollable text follows the finger; it selects only at the scroll limit
        const float dx = X - FOldMouseX;
        // Example: XOrigin 10 and dx +4 (finger moves right) give PanBy(-4), so XOrigin becomes 6.
        // At 0 the drag selects instead. Moving left pans toward FScrollRange in the same way.
        if (FPanning)
            ScrollBy(-Round(dx));
        else if (dx > 0)
            XOrigin != 0 ? PanBy(-Round(dx)) : StartDragSelection(X);
        else
            XOrigin < FScrollRange ? PanBy(-Round(dx)) : StartDragSelection(X);
    }
    FOldMouseX = X;
}

void TCustomDibEdit::StartDragSelection(float x)
{
    if (FReadOnly)
        return;
    // The old caret becomes the anchor. No selection starts until the caret crosses into another
    // index.
    const int32_t old = FCharPos;
    MoveCaretTo(x);
    if (FCharPos == old)
        return;
    FSelecting = true;
    FSelected = { old, FCharPos };
    UpdateContent();
    // The caret is hidden while the selection is shown.
    SetCaretTemporarilyHidden(true);
    FTextService->BeginSelection();
}

void TCustomDibEdit::DragSelectionTo(float x)
{
    MoveCaretTo(x);
    // Only the end moves; while selecting, UpdateCaretPosition leaves the anchor alone.
    FSelected.Y = FCharPos;
    UpdateContent();
}

void TCustomDibEdit::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    std::weak_ptr<int> alive = FAlive;
    TRectangle::MouseUp(Button, Shift, X, Y);
    if (alive.expired())
        return;
    // The recognizer gets the release only if it was given the press.
    if (FIsLeftDown)
        GestureRecognizer().MouseUp(X, Y);
    FIsLeftDown = false;
    FPanning = false;
    if (FGlass)
        FGlass->SetVisible(false);
    // The selection stays, but the service leaves its selecting mode.
    if (FSelecting)
        FTextService->EndSelection();
}

void TCustomDibEdit::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled)
{
    if (FAlignment != TTextAlign::Leading) {
        TRectangle::MouseWheel(Shift, WheelDelta, Handled);
        return;
    }
    // Each wheel event scrolls 8 units whatever its size; a negative delta scrolls toward the end
    // of the text.
    ScrollBy(WheelDelta < 0 ? 8 : -8);
    Handled = true;
}

// --- handles and magnifier ------------------------------------------------------------------

void TCustomDibEdit::CreateHandles()
{
    TDEXImage* picture = GetGeneralResources().dexSelector;
    auto make = [&](int32_t frame) {
        auto* handle = new TSelectionControl(this);
        handle->SetParent(this);
        handle->SetCursor(TCursor::HandPoint);
        handle->SetPicture(picture);
        handle->SetFrameIndex(frame);
        handle->SetCanResize(false);
        handle->SetVisible(false);
        handle->OnChange = [this](TObject*) { HandlesChanged(); };
        handle->OnStartMoving
            = [this](TObject* Sender, float X, float Y, bool& ContinueMove) { HandleStartMoving(Sender, X, Y, ContinueMove); };
        return handle;
    };
    // Frames 0 and 1 of the shared selector picture tell the two handles apart. Both stay hidden
    // until PositionHandles shows them.
    FStartSelector = make(0);
    FStartSelector->OnTrack = [this](TObject*) { StartHandleTracked(); };
    FEndSelector = make(1);
    FEndSelector->OnTrack = [this](TObject*) { EndHandleTracked(); };
    FGlass = new TMagnifierGlass(this);
    FGlass->SetVisible(false);
    UpdateHandleBounds();
}

void TCustomDibEdit::UpdateHandleBounds() { SetTextHandleBounds(FStartSelector, FEndSelector, Width(), Height()); }

void TCustomDibEdit::PositionHandles()
{
    if (!FStartSelector || !FEndSelector)
        return;
    // Handles are shown only for a focused edit with a selection.
    if (!FSelecting || !IsFocused()) {
        FStartSelector->SetVisible(false);
        FEndSelector->SetVisible(false);
        return;
    }
    const int32_t s0 = std::min(FSelected.X, FSelected.Y);
    const int32_t e0 = std::max(FSelected.X, FSelected.Y);
    const float w = FStartSelector->Width();
    const float h = FStartSelector->Height();
    // The start handle stands above the text and the end handle below it, each centred on its
    // character boundary.
    FStartSelector->SetPosition({ float(CharOffset(s0) + FMargin) - w / 2, -2 * h / 3 });
    FEndSelector->SetPosition({ float(CharOffset(e0) + FMargin) - FEndSelector->Width() / 2, 8 });
    const TRectF local = LocalRect();
    // A handle is shown only if it overlaps the edit, so handles scrolled out of view are hidden.
    for (TSelectionControl* handle : { FStartSelector, FEndSelector }) {
        const TRectF b = handle->BoundsRect();
        const bool meets
            = b.Left < local.Right && local.Left < b.Right && b.Top < local.Bottom && local.Top < b.Bottom;
        handle->SetVisible(meets);
    }
}

void TCustomDibEdit::HandleStartMoving(TObject*, float, float, bool& ContinueMove)
{
    // The anchor and end are put in order so that the start handle moves X and the end handle
    // moves Y.
    if (FSelecting && FSelected.Y < FSelected.X)
        std::swap(FSelected.X, FSelected.Y);
    ContinueMove = true;
}

void TCustomDibEdit::StartHandleTracked()
{
    const float x = FStartSelector->Position().X + FStartSelector->Width() / 2;
    int32_t i = CharIndexAt(float(Round(x)));
    // The start stays at least one character before the end and not below 0. Example: with a
    // selection of 3..7, a drag to index 9 gives 6.
    if (i >= FSelected.Y)
        i = FSelected.Y - 1;
    i = std::max(i, 0);
    if (i == FSelected.X)
        return;
    FSelected.X = i;
    UpdateContent();
    Repaint();
    // The caret follows the handle; while selecting, this leaves FSelected as set here.
    MoveCaretTo(float(Round(x)));
}

void TCustomDibEdit::EndHandleTracked()
{
    const float x = FEndSelector->Position().X + FEndSelector->Width() / 2;
    int32_t i = CharIndexAt(float(Round(x)));
    // The end stays at least one past the start and at most the text length.
    if (FSelected.X >= i)
        i = FSelected.X + 1;
    i = std::min(i, int32_t(FBuffer.size()));
    if (i == FSelected.Y)
        return;
    FSelected.Y = i;
    UpdateContent();
    Repaint();
    MoveCaretTo(float(Round(x)));
}

void TCustomDibEdit::HandlesChanged()
{
    PositionHandles();
    SyncServiceSelection();
}

void TCustomDibEdit::ShowMagnifier()
{
    if (!FGlass)
        return;
    FGlass->SetPosition({ float(XPosition) - FGlass->Width() / 2, 8 - FGlass->Height() });
    // With the glass 40 high, Position.Y is -32 and the zoom y is 24, so Paint centres the loupe
    // on edit y -32 + 20 + 24 = 12, and on x = XPosition.
    FGlass->SetZoomRegionCenter({ 0, 8 - FGlass->Position().Y / 2 });
    FGlass->SetVisible(true);
}

// --- the magnifier --------------------------------------------------------------------------

TMagnifierGlass::TMagnifierGlass(TCustomDibEdit* AEdit)
    : TControl(AEdit)
    , FEdit(AEdit)
{
    SetParent(AEdit);
    SetSize(96, 40);
    // Presses pass through the glass to the edit underneath.
    SetHitTest(false);
}

void TMagnifierGlass::SetZoomRegionCenter(TPointF AValue)
{
    FZoomCenter = AValue;
    // Paint reads the zoom centre, so a change needs a repaint.
    Repaint();
}

void TMagnifierGlass::Paint(TCanvas& canvas)
{
    const TRectF r = LocalRect();
    const float opacity = AbsoluteOpacity();
    canvas.SaveState();
    canvas.Fill() = { TBrushKind::Solid, 0xFFFFFFFFu };
    canvas.FillRect(r, 6, 6, crAll, opacity);
    const TBitmap* bm = FEdit->FDibCanvas->Bitmap();
    if (bm && !bm->IsEmpty() && FLoupeScale > 0) {
        // the part of the edit around the zoom centre, magnified into the glass
        const float cx = Position().X + Width() / 2 + FZoomCenter.X;
        const float cy = Position().Y + Height() / 2 + FZoomCenter.Y;
        // The source area is the glass size divided by LoupeScale. At 1.5 that is 64 x 26.7 local
        // units, scaled to canvas pixels and stretched into the 96 x 40 glass.
        const float w = Width() / FLoupeScale, h = Height() / FLoupeScale;
        const float s = FEdit->ScaleFactor();
        const TRectF src { (cx - w / 2) * s, (cy - h / 2) * s, (cx + w / 2) * s, (cy + h / 2) * s };
        canvas.IntersectClipRect(r);
        canvas.DrawBitmap(*bm, src, r, opacity, false);
    }
    canvas.Stroke() = TStrokeBrush {};
    canvas.Stroke().Color = 0xFF909090u;
    canvas.DrawRect({ 0.5f, 0.5f, r.Right - 0.5f, r.Bottom - 0.5f }, 6, 6, crAll, opacity);
    canvas.RestoreState();
}

} // namespace mirelo
