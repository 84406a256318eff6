/*
 * The demo's own controls. It has text labels; green rounded buttons whose fill follows press and
 * hover; and model views that paint an exercise model and pass input to it. TModelView clips,
 * clears to white, calls PaintModel, draws a border, and turns the wheel into Scroll.
 * TDrawnModelView has the model draw into its dib canvas, copies that bitmap onto the view, and
 * repaints when the model asks. It forwards left-button press, drag and release to callbacks only
 * between a press and its release. Typed keys edit the model's active field. MakeMarks draws
 * frames side by side into one strip and wraps it as a framed image.
 */
#include "exercise_demo/demo_views.h"

#include "exercise/exercise_model.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace mirelo::tools {

namespace {

const QString kFamily = TFont::DefaultFamily();

// The virtual key of Backspace.
constexpr uint16_t kBackspace = 8;

} // namespace

// --- labels and buttons -------------------------------------------------------------

TDemoLabel::TDemoLabel(TControl* parent, const TRectF& r, float pixelSize, TFontStyles style)
    : FPixelSize(pixelSize)
    , FStyle(style)
{
    SetParent(parent);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetHitTest(false);
}

void TDemoLabel::SetText(const QString& text)
{
    FText = text;
    Repaint();
}

void TDemoLabel::Paint(TCanvas& canvas)
{
    TTextLayout layout;
    layout.BeginUpdate();
    layout.SetFont(kFamily, FPixelSize, FStyle);
    layout.SetText(FText);
    layout.SetColor(kDemoInk);
    layout.SetOpacity(AbsoluteOpacity());
    layout.SetMaxSize({ Width(), Height() });
    layout.SetWordWrap(true);
    layout.EndUpdate();
    layout.RenderLayout(canvas);
}

TDemoButton::TDemoButton(
    TControl* parent, const TRectF& r, const QString& caption, std::function<void()> action, float pixelSize)
    : FCaption(caption)
    , FPixelSize(pixelSize)
{
    SetParent(parent);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetXRadius(8);
    SetYRadius(8);
    SetFillColor(0xFF2E7D5Bu);
    TStrokeBrush stroke;
    stroke.Kind = TBrushKind::None;
    SetStroke(stroke);
    SetCursor(TCursor::HandPoint);
    // The action is moved into OnClick and called without the sender. A caller may later replace
    // OnClick outright.
    OnClick = [action = std::move(action)](TObject*) { action(); };
}

void TDemoButton::SetCaption(const QString& caption)
{
    FCaption = caption;
    Repaint();
}

void TDemoButton::Paint(TCanvas& canvas)
{
    // The fill is picked at each paint: darker while pressed, lighter under the pointer, otherwise
    // the constructor's green.
    SetFillColor(IsPressed() ? 0xFF1F5A41u : (IsMouseOver() ? 0xFF379468u : 0xFF2E7D5Bu));
    TRectangle::Paint(canvas);
    TTextLayout layout;
    layout.BeginUpdate();
    layout.SetFont(kFamily, FPixelSize, fsBold);
    layout.SetText(FCaption);
    layout.SetColor(0xFFFFFFFFu);
    layout.SetOpacity(AbsoluteOpacity());
    layout.SetMaxSize({ Width(), Height() });
    layout.SetHorizontalAlign(TTextAlign::Center);
    layout.SetVerticalAlign(TTextAlign::Center);
    layout.EndUpdate();
    layout.RenderLayout(canvas);
}

void TDemoButton::DoMouseEnter()
{
    TRectangle::DoMouseEnter();
    // Repainting on enter and leave makes the hover colour appear and go at once.
    Repaint();
}

void TDemoButton::DoMouseLeave()
{
    TRectangle::DoMouseLeave();
    Repaint();
}

// --- model views ---------------------------------------------------------------------

TModelView::TModelView(TControl* parent, const TRectF& r)
{
    SetParent(parent);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetCursor(TCursor::HandPoint);
}

void TModelView::Paint(TCanvas& canvas)
{
    canvas.SaveState();
    // Clipping to the view keeps model drawing that runs past the view's size inside it.
    canvas.IntersectClipRect(LocalRect());
    canvas.Fill() = { TBrushKind::Solid, 0xFFFFFFFFu };
    canvas.FillRect(LocalRect(), 0, 0, 0, AbsoluteOpacity());
    PaintModel(canvas);
    canvas.Stroke() = TStrokeBrush {};
    canvas.Stroke().Color = 0xFFB0BEC5u;
    // Insetting by half a pixel puts the one-pixel border inside the view's bounds.
    canvas.DrawRect({ 0.5f, 0.5f, Width() - 0.5f, Height() - 0.5f }, 0, 0, 0, AbsoluteOpacity());
    canvas.RestoreState();
}

void TModelView::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled)
{
    // The wheel delta is reversed and divided by four: a delta of 120 gives Scroll(-30). Marking
    // it handled keeps the event from going further.
    Scroll(-WheelDelta / 4);
    Handled = true;
}

TDrawnModelView::TDrawnModelView(TControl* parent, const TRectF& r, TExerciseModel& model)
    : TModelView(parent, r)
    , FModel(model)
{
    SetCanFocus(true);
    // Assigning the callback replaces any earlier one, so only the last view made for a model
    // repaints on its refresh.
    FModel.OnRefreshEvent = [this](TObject*) { Repaint(); };
}

// The demo frees its models before its window: a view leaves them alone.
TDrawnModelView::~TDrawnModelView() = default;

void TDrawnModelView::PaintModel(TCanvas& canvas)
{
    TDibCanvas& dc = FModel.DibCanvas();
    // The context is prepared before the scene begins. The model then draws from a cleared canvas
    // with its viewport at 0, 0.
    FModel.PrepareContext();
    if (dc.BeginScene()) {
        dc.SetViewPort(0, 0);
        dc.Clear();
        FModel.DrawControl(dc);
        // The field that takes typed letters gets a frame.
        if (const TExerciseCommonEdit* field = FModel.Children().ActiveItem()) {
            TRectF r = field->Region();
            // The field region is in model coordinates, so the model's scroll origin is subtracted
            // to match what DrawControl drew.
            r.Offset(-FModel.Origin().X, -FModel.Origin().Y);
            dc.Rectangle(r, 0x00C08020, 1, 1);
        }
        dc.EndScene();
    }
    if (const TBitmap* bm = dc.Bitmap())
        canvas.DrawBitmap(*bm, { 0, 0, float(bm->Width()), float(bm->Height()) }, LocalRect(), AbsoluteOpacity(), false);
}

void TDrawnModelView::Scroll(int32_t delta)
{
    if (OnScroll)
        OnScroll(delta);
}

void TDrawnModelView::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TModelView::MouseDown(Button, Shift, X, Y);
    // Taking focus on any press sends later key presses to KeyDown; only the left button starts a
    // drag.
    SetFocus();
    if (Button != TMouseButton::Left)
        return;
    FDown = true;
    if (OnDown)
        OnDown(X, Y);
}

void TDrawnModelView::MouseMove(TShiftState Shift, float X, float Y)
{
    TModelView::MouseMove(Shift, X, Y);
    // Without an earlier left press, moves are not forwarded.
    if (FDown && OnMove)
        OnMove(X, Y);
}

void TDrawnModelView::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TModelView::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::Left || !FDown)
        return;
    // FDown is cleared before OnUp, and a release without a press it saw is ignored.
    FDown = false;
    if (OnUp)
        OnUp(X, Y);
    Repaint();
}

void TDrawnModelView::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    TExerciseCommonEdit* field = FModel.Children().ActiveItem();
    if (!field || field->ReadOnly())
        return;
    if (Key == kBackspace)
        field->SetText(field->Text().chopped(field->Text().isEmpty() ? 0 : 1));
    else if (KeyChar.unicode() >= 32)
        field->SetText(field->Text() + KeyChar);
    else
        return;
    // Setting Key to 0 marks the key as used after the field changed.
    Key = 0;
    Repaint();
}

// --- pictures --------------------------------------------------------------------------

std::unique_ptr<TDEXImage> MakeMarks(
    int32_t count, int32_t side, const std::function<void(TCanvas& c, float left, int32_t frame)>& paint)
{
    // The strip is count frames of side pixels each: 4 frames of 40 make a 160 x 40 bitmap,
    // cleared to transparent. Frame i is painted at left i * side.
    auto strip = std::make_unique<TBitmap>(side * count, side);
    strip->Clear(0);
    {
        TBitmapCanvas c(*strip, TCanvasQuality::HighQuality);
        if (c.BeginScene()) {
            for (int32_t i = 0; i < count; ++i)
                paint(c, float(i * side), i);
            c.EndScene();
        }
    }
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(strip));
    auto marks = std::make_unique<TDEXImage>();
    marks->AssignDib(dib.get());
    marks->SetCount(count);
    // Scale 2 shows a 40-pixel frame as 20 units, which matches the two pixels per unit of the
    // drawn pictures.
    marks->SetScale(2);
    return marks;
}

} // namespace mirelo::tools
