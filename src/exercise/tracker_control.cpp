/*
 * Shows a tracker model's picture, maps pointer input into picture units and turns presses, moves
 * and taps on items into the OnHottrack, OnTracking and OnEditDone events. Every loader hands off
 * to the model, then places the scroll bar and runs SyncModel, the layout step that derives
 * FViewScale and gives the model a region in picture units. Scroll-bar moves set the model's
 * origin, and origin changes are written back to the bar with its events suppressed. The model
 * asks for the answer box through two callbacks; a tap on an editable item in edit mode opens it,
 * and Enter checks the typed answer. Each pointer handler takes a weak_ptr to FAlive before
 * calling the base or an event and returns once it has expired, so members are not touched after
 * that token is gone.
 */
#include "exercise/tracker_control.h"

#include "exercise/answer_normalizer.h"
#include "exercise/dib_edit.h"
#include "graphics/small_scroll_bar.h"
#include "graphics/dib_canvas.h"
#include "graphics/gesture_recognizer.h"
#include "platform/canvas.h"

#include <cmath>

namespace mirelo {

TTrackerControl::TTrackerControl(TComponent* AOwner)
    : TExerciseControl(AOwner)
{
    // CreateModel builds the model over LocalRect(), so the size is set before InitModel.
    SetSize(400, 300);
    InitModel();
    TTrackerModel& model = Tracker();
    // The lambdas capture this, so the model creates and frees the answer box through the control.
    model.OnCreateEdit = [this](TObject*) { CreateEditBox(); };
    model.OnDestroyEdit = [this](TObject*) { DestroyEditBox(); };
    SyncModel();
}

TTrackerControl::~TTrackerControl()
{
    // Cleared so the model's callbacks no longer point at this control once it is gone.
    if (FModel) {
        Tracker().OnCreateEdit = nullptr;
        Tracker().OnDestroyEdit = nullptr;
    }
    delete FEditBox;
    FEditBox = nullptr;
}

std::unique_ptr<TExerciseModel> TTrackerControl::CreateModel()
{
    return std::make_unique<TTrackerModel>(LocalRect());
}

// --- settings and the layout step ---------------------------------------------------------

void TTrackerControl::SetAutoScale(bool AValue)
{
    if (AValue == FAutoScale)
        return;
    FAutoScale = AValue;
    SyncModel();
}

void TTrackerControl::SetEnableStretch(bool AValue)
{
    if (AValue == FEnableStretch)
        return;
    FEnableStretch = AValue;
    SyncModel();
}

void TTrackerControl::SyncModel()
{
    if (!FModel)
        return;
    TTrackerModel& model = Tracker();
    TRectF region = LocalRect();
    const int32_t ew = model.ExerciseWidth();
    const int32_t eh = model.ExerciseHeight();
    // Horizontal scrolling fits the height and vertical scrolling fits the width: with a
    // horizontal scroll axis, Height 300 and eh 600 the scale is 0.5 and the region is 800 x 600
    // picture units. With eh 150 the scale is 2, and it is cut to 1 unless stretching is enabled.
    // A zero exercise size keeps the previous scale and the local rectangle.
    if (FAutoScale && ew > 0 && eh > 0) {
        FViewScale = model.ScrollOrient() == TTrackerOrientation::dtoHorizontal ? Height() / float(eh)
                                                                                : Width() / float(ew);
        if (!FEnableStretch && FViewScale > 1)
            FViewScale = 1;
        // The region is in picture units, so the model lays out exactly what the control shows at
        // this scale.
        if (FViewScale > 0)
            region = { 0, 0, Width() / FViewScale, Height() / FViewScale };
    }
    model.SetVisible(VisibleWithParents());
    model.Resize(region);
}

void TTrackerControl::PlaceBar()
{
    const bool horizontal = Tracker().ScrollOrient() == TTrackerOrientation::dtoHorizontal;
    Scrollbar().BeginUpdate();
    PlaceScrollbar(horizontal);
    // Records which axis the bar now follows.
    FVerticalScroll = !horizontal;
    Scrollbar().EndUpdate();
}

// --- loaders ------------------------------------------------------------------------------

bool TTrackerControl::SetDataBuffer(const QByteArray& Buf)
{
    const bool loaded = Tracker().SetDataBuffer(Buf);
    PlaceBar();
    SyncModel();
    return loaded;
}

bool TTrackerControl::LoadFromFile(const QString& AFile)
{
    const bool loaded = Tracker().LoadFromFile(AFile);
    SyncModel();
    PlaceBar();
    return loaded;
}

bool TTrackerControl::LoadFromODFMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo)
{
    const bool loaded = Tracker().LoadFromODFMemo(odf, AFieldname, ARecNo);
    SyncModel();
    PlaceBar();
    return loaded;
}

bool TTrackerControl::LoadFromODAMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo)
{
    const bool loaded = Tracker().LoadFromODAMemo(odf, AFieldname, ARecNo);
    SyncModel();
    PlaceBar();
    return loaded;
}

bool TTrackerControl::LoadFromResource(TKRVResourceFile* ARes, int32_t ID)
{
    const bool loaded = Tracker().LoadFromResource(ARes, ID);
    // The bar is placed only after a successful load; the layout and RefreshContent run either
    // way.
    if (loaded)
        PlaceBar();
    SyncModel();
    RefreshContent();
    return loaded;
}

// --- scroll bar ------------------------------------------------------------------------------

void TTrackerControl::HScrollChanged(int32_t APosition)
{
    // A horizontal bar moves only X and sets Y to 0; VScrollChanged does the opposite.
    if (FModel)
        FModel->SetOrigin({ float(APosition), 0 });
}

void TTrackerControl::VScrollChanged(int32_t APosition)
{
    if (FModel)
        FModel->SetOrigin({ 0, float(APosition) });
}

void TTrackerControl::OriginChanged()
{
    if (!FModel)
        return;
    const TPointF o = FModel->Origin();
    // The old flag is restored, not cleared, so an outer suppression survives; while it is set,
    // SetValue is not fed back as a scroll event.
    const bool was = FDisableScrollbarEvent;
    FDisableScrollbarEvent = true;
    Scrollbar().SetValue(int32_t(Tracker().ScrollOrient() == TTrackerOrientation::dtoHorizontal ? o.X : o.Y));
    FDisableScrollbarEvent = was;
}

// --- pointer ---------------------------------------------------------------------------------

TTrackerItem* TTrackerControl::ItemAt(float X, float Y) const
{
    // Item regions are in picture coordinates: X 10, Y 5 with LocalOrigin (0, 120) looks up (10,
    // 125).
    const TPoint o = Tracker().LocalOrigin();
    return Tracker().FindItemAt(X + float(o.X), Y + float(o.Y));
}

void TTrackerControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // Control units to picture units: at scale 0.5, a press at 100 becomes 200.
    X /= FViewScale;
    Y /= FViewScale;
    // The base handler may end the control's lifetime, so the token is checked before any member
    // is used.
    std::weak_ptr<int> alive = FAlive;
    TExerciseControl::MouseDown(Button, Shift, X, Y);
    if (alive.expired())
        return;
    TTrackerModel& model = Tracker();
    // The origin at the press is the baseline MouseMove uses to measure panning.
    FOrgBeforePanning = model.Origin();
    if (model.EditMode() && FEditBox)
        FEditBox->SetVisible(false);
    if (!model.Dib())
        return;
    // An item is looked up only when tracking is on and items exist; otherwise the press records
    // no item.
    TTrackerItem* item = model.EnableTracking && model.ItemCount() > 0 ? ItemAt(X, Y) : nullptr;
    model.SetMouseDownItem(item);
    if (model.EnableTracking)
        model.SetSelItem(item);
    // In press mode the key's text is delivered now, and MouseUp then skips its tap path.
    if (FMouseDownHottrack && item && OnHottrack)
        OnHottrack(this, item->Region, item->Text());
}

void TTrackerControl::MouseMove(TShiftState Shift, float X, float Y)
{
    X /= FViewScale;
    Y /= FViewScale;
    std::weak_ptr<int> alive = FAlive;
    TExerciseControl::MouseMove(Shift, X, Y);
    if (alive.expired())
        return;
    TTrackerModel& model = Tracker();
    // While the button is held, the only work is deciding whether the press is still a tap. On a
    // vertical axis, an origin that moved from 0 to 25 exceeds kTapPan (20), so the pressed item
    // is dropped and MouseUp finds none.
    if (FLeftDown || (Shift & ssLeft)) {
        if (FSwiping || !model.MouseDownItem())
            return;
        // panning a little is still a tap; panning further is not
        const TPointF o = model.Origin();
        const bool horizontal = model.ScrollOrient() == TTrackerOrientation::dtoHorizontal;
        const float moved = horizontal ? o.X - FOrgBeforePanning.X : o.Y - FOrgBeforePanning.Y;
        if (std::abs(moved) > kTapPan) {
            model.SetMouseDownItem(nullptr);
            if (model.EnableTracking)
                model.SetSelItem(nullptr);
        }
        return;
    }
    if (!model.EnableTracking) {
        SetCursor(FDefCursor);
        return;
    }
    if (!model.Dib() || model.ItemCount() == 0)
        return;
    TTrackerItem* item = ItemAt(X, Y);
    if (item) {
        SetCursor(FHotCursor);
        if (OnTracking) {
            OnTracking(this, item->Region, item->Text());
            // The handler may destroy the control, so the selection is not touched afterwards.
            if (alive.expired())
                return;
        }
    } else {
        SetCursor(TCursor::Arrow);
    }
    model.SetSelItem(item);
}

void TTrackerControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    X /= FViewScale;
    Y /= FViewScale;
    // the recognizer has a result for this release only when a press was in progress
    const bool pressing = FLeftDown;
    std::weak_ptr<int> alive = FAlive;
    TExerciseControl::MouseUp(Button, Shift, X, Y);
    if (alive.expired())
        return;
    TTrackerModel& model = Tracker();
    if (!model.Dib())
        return;
    TTrackerItem* pressed = model.MouseDownItem();
    // A tap needs tracking, items, a pressed item, tap mode rather than press mode, a press in
    // progress and the recognizer's tap, and the release must land on the same item.
    if (model.EnableTracking && model.ItemCount() > 0 && pressed && !FMouseDownHottrack && pressing
        && GestureRecognizer().JustTapped()) {
        TTrackerItem* item = ItemAt(X, Y);
        if (item == pressed && OnHottrack) {
            // Outside edit mode, or when the item shows its text, the tap is reported; otherwise a
            // hidden editable item opens the answer box.
            if (!model.EditMode() || item->ShowText()) {
                OnHottrack(this, item->Region, item->Text());
                if (alive.expired())
                    return;
            } else if (item->Editable()) {
                OpenEditBox(item);
                model.SetCurrentEditItem(item);
            }
            // The selection is cleared on both branches before returning.
            model.SetSelItem(nullptr);
            return;
        }
    }
    if (model.EnableTracking)
        model.SetSelItem(nullptr);
}

void TTrackerControl::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled)
{
    // Only the sign of the delta counts: each wheel event moves 12 units, backwards for a positive
    // delta.
    Tracker().ChangeOrigin(WheelDelta > 0 ? -kWheelStep : kWheelStep);
    Handled = true;
}

// --- the answer box --------------------------------------------------------------------------

void TTrackerControl::CreateEditBox()
{
    // Does nothing if the box exists, so OpenEditBox can call it each time.
    if (FEditBox)
        return;
    FEditBox = new TDibEdit(this);
    FEditBox->SetParent(this);
    FEditBox->SetFillKind(TFillKind::Solid);
    FEditBox->SetFillColor(0xFFFFFFFFu);
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    FEditBox->SetStroke(none);
    FEditBox->SetFont(FFont);
    FEditBox->SetText(QString());
    // Only the key code is passed on; the character and shift state are dropped.
    FEditBox->OnKeyDown = [this](TObject*, uint16_t& Key, QChar&, TShiftState) { EditBoxKeyDown(Key); };
    FEditBox->SetVisible(false);
}

void TTrackerControl::DestroyEditBox()
{
    delete FEditBox;
    FEditBox = nullptr;
}

void TTrackerControl::OpenEditBox(TTrackerItem* item)
{
    CreateEditBox();
    const TPoint o = Tracker().LocalOrigin();
    // The editing bounds come in picture units; scaling by FViewScale maps them to the control, so
    // at 0.5 a left edge of 200 becomes 100.
    const TRectF r = item->GetEditingBounds(Tracker().DibCanvas(), o.X, o.Y);
    // the box lies over the item as the control shows it
    FEditBox->SetBounds(r.Left * FViewScale, r.Top * FViewScale, r.Width() * FViewScale, r.Height() * FViewScale);
    FEditBox->SetVisible(true);
    // Each opening starts with an empty answer.
    FEditBox->SetText(QString());
    FEditBox->SetFocus();
}

void TTrackerControl::EditBoxKeyDown(uint16_t Key)
{
    TTrackerModel& model = Tracker();
    TTrackerItem* item = model.CurrentEditItem();
    // Only Enter (13) with a current item and an existing box checks the answer.
    if (Key != 13 || !item || !FEditBox)
        return;
    if (!item->Check(TrimControls(FEditBox->Text())))
        return; // a wrong answer keeps the box open with its text
    FEditBox->SetVisible(false);
    RefreshContent();
    // The text is read before the current edit item is cleared, so OnEditDone still gets it.
    const QString id = item->Text();
    model.SetCurrentEditItem(nullptr);
    if (OnEditDone)
        OnEditDone(this, id);
}

// --- painting --------------------------------------------------------------------------------

void TTrackerControl::Paint(TCanvas& canvas)
{
    const TRectF local = LocalRect();
    const float opacity = AbsoluteOpacity();
    // At design time only a half-opaque white fill and a dashed grey frame are drawn.
    if (IsDesigning()) {
        canvas.SaveState();
        canvas.Fill() = { TBrushKind::Solid, 0xFFFFFFFFu };
        canvas.FillRect(local, 0, 0, 0, 0.5f * opacity);
        canvas.Stroke() = TStrokeBrush {};
        canvas.Stroke().SetDash(TStrokeDash::Dash);
        canvas.Stroke().Color = 0xA0909090u;
        canvas.DrawRect({ 0.5f, 0.5f, local.Right - 0.5f, local.Bottom - 0.5f }, 0, 0, 0, opacity);
        canvas.RestoreState();
        return;
    }
    if (!FModel)
        return;
    canvas.SaveState();
    canvas.IntersectClipRect(local);
    const TBrush& fill = FModel->Fill();
    if (fill.Kind != TBrushKind::None) {
        canvas.Fill() = fill;
        canvas.FillRect(local, 0, 0, 0, opacity);
    }
    // The model's canvas is stretched over the whole control, offset by FBouncingPos.
    FModel->DibCanvas().DrawStretchOn(
        canvas, float(FBouncingPos.X), float(FBouncingPos.Y), Width(), Height(), opacity);
    const TStrokeBrush& stroke = FModel->Stroke();
    if (stroke.Kind != TBrushKind::None) {
        canvas.Stroke() = stroke;
        // Insetting by half the thickness keeps the whole stroke inside the clipped rectangle.
        const float d = stroke.Thickness / 2;
        canvas.DrawRect({ d, d, local.Right - d, local.Bottom - d }, 0, 0, 0, opacity);
    }
    canvas.RestoreState();
}

} // namespace mirelo
