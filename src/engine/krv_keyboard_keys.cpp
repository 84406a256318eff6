// The keys of the on-screen keyboard: a rounded face in the key's colour, and
// a caption or one of our own pictures drawn with lines in the caption colour.

#include "engine/krv_keyboard.h"

#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/path_data.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <initializer_list>

namespace mirelo {

// The timer starts disabled and is armed only by a left-button press. Auto-capture keeps the press
// with this key while the pointer moves off it, which RepeatTimer relies on when it checks
// IsMouseOver. The timer is owned through a unique_ptr, so its callback, which captures this,
// cannot outlive the key.
TKRVKey::TKRVKey(TComponent* owner)
    : TControl(owner)
    , FRepeatTimer(std::make_unique<TTimer>())
{
    SetAutoCapture(true);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->OnTimer = [this](TObject*) { RepeatTimer(); };
}

TKRVKey::~TKRVKey() = default;

void TKRVKey::SetText(const QString& text)
{
    // Each setter repaints only on a real change, so assigning the same value again each layout
    // pass costs no redraw.
    if (text == FText)
        return;
    FText = text;
    Repaint();
}

void TKRVKey::SetGlyph(TKRVKeyGlyph glyph)
{
    if (glyph == FGlyph)
        return;
    FGlyph = glyph;
    Repaint();
}

void TKRVKey::SetEnterPicture(TEnterPicture picture)
{
    if (picture == FEnterPicture)
        return;
    FEnterPicture = picture;
    Repaint();
}

void TKRVKey::SetFunctionKey(bool value)
{
    if (value == FFunctionKey)
        return;
    FFunctionKey = value;
    Repaint();
}

void TKRVKey::SetIsDown(bool value)
{
    // FDown is the latched state: Paint shows it with the pressed face, and the Shift picture is
    // filled while it is set.
    if (value == FDown)
        return;
    FDown = value;
    Repaint();
}

// ---- press, repeat and click ------------------------------------------------

void TKRVKey::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::Left)
        return;
    // Cleared on every left press so that Click at release sees only this press's repeats.
    FRepeated = false;
    if (RepeatClick) {
        // The first tick waits RepeatDelay; RepeatTimer then switches to RepeatInterval. With a
        // delay of 500 and an interval of 50, the first repeat comes at 500 ms and the next every
        // 50 ms after it.
        FRepeatTimer->SetInterval(RepeatDelay);
        FRepeatTimer->SetEnabled(true);
    }
}

void TKRVKey::SetPressed(bool pressed)
{
    TControl::SetPressed(pressed);
    // Releasing the key stops the timer, so no repeat fires after the finger lifts.
    if (!pressed)
        FRepeatTimer->SetEnabled(false);
}

void TKRVKey::RepeatTimer()
{
    // A tick that arrives after the press has ended only switches the timer off.
    if (!IsPressed()) {
        FRepeatTimer->SetEnabled(false);
        return;
    }
    if (FRepeatTimer->Interval() != RepeatInterval)
        FRepeatTimer->SetInterval(RepeatInterval);
    // A finger that slid off the key holds the repeat until it comes back.
    if (!IsMouseOver())
        return;
    // Set before OnClick so that the click at release is swallowed in Click.
    FRepeated = true;
    if (OnClick)
        OnClick(this);
}

void TKRVKey::Click()
{
    // The latch toggles before the repeat check, so a repeated press still flips a key that stays
    // pressed.
    if (StaysPressed)
        SetIsDown(!FDown);
    // The repeats were this press's clicks.
    if (FRepeated) {
        FRepeated = false;
        return;
    }
    TControl::Click();
}

// ---- painting ---------------------------------------------------------------

void TKRVKey::Paint(TCanvas& canvas)
{
    // A window too narrow for the layout leaves keys without area.
    if (Width() < 1 || Height() < 1)
        return;
    const float opacity = AbsoluteOpacity();
    canvas.Fill().Kind = TBrushKind::Solid;
    // Pressed or latched wins over the function-key colour, which wins over the plain face.
    canvas.Fill().Color = IsPressed() || FDown ? PressedFaceColor : FFunctionKey ? FunctionFaceColor : FaceColor;
    canvas.FillRect(LocalRect(), CornerRadius, CornerRadius, crAll, opacity);

    // A picture replaces the caption entirely; the text is not drawn over it.
    if (FGlyph != TKRVKeyGlyph::None) {
        // The picture fills a centred square of 46% of the shorter side. On an 80×60 key s = 27.6,
        // giving a box from (26.2, 16.2) to (53.8, 43.8).
        const float s = std::min(Width(), Height()) * 0.46f;
        PaintGlyph(canvas, { (Width() - s) / 2, (Height() - s) / 2, (Width() + s) / 2, (Height() + s) / 2 });
        return;
    }
    if (FText.isEmpty())
        return;
    // Created on the first paint that has text and reused by every later one.
    if (!FLayout)
        FLayout = std::make_unique<TTextLayout>();
    TTextLayout& layout = *FLayout;
    layout.BeginUpdate();
    layout.SetText(FText);
    // A one-character caption is set larger: on a key 60 high it is 28.8 against 20.4 for longer
    // text.
    layout.SetFont(TFont::DefaultFamily(), Height() * (FText.size() == 1 ? 0.48f : 0.34f), 0);
    layout.SetColor(CaptionColor);
    layout.SetOpacity(opacity);
    layout.SetTopLeft({ 0, 0 });
    layout.SetMaxSize({ Width(), Height() });
    layout.SetHorizontalAlign(TTextAlign::Center);
    layout.SetVerticalAlign(TTextAlign::Center);
    layout.EndUpdate();
    layout.RenderLayout(canvas);
}

// The pictures, drawn in a square box: coordinates below are fractions of
// its side, (0, 0) at its top-left.
void TKRVKey::PaintGlyph(TCanvas& canvas, const TRectF& box)
{
    // The box is square, so its width is the side every fraction scales by.
    const float s = box.Width();
    const float opacity = AbsoluteOpacity();
    // With s = 27.6 and box.Left = 26.2, the fraction x = 0.5 maps to 40.
    auto at = [&](float x, float y) { return TPointF { box.Left + x * s, box.Top + y * s }; };
    // The first point starts the figure and each later point adds a segment. close joins the last
    // point back to the first. An empty list yields an empty path.
    auto poly = [&](std::initializer_list<TPointF> points, bool close) {
        TPathData path;
        bool first = true;
        for (const TPointF& p : points) {
            if (first)
                path.MoveTo(at(p.X, p.Y));
            else
                path.LineTo(at(p.X, p.Y));
            first = false;
        }
        if (close)
            path.ClosePath();
        return path;
    };
    TStrokeBrush& stroke = canvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = CaptionColor;
    // The line is 9% of the side but never under one pixel: s = 27.6 gives 2.48, while s = 10
    // gives 1.
    stroke.Thickness = std::max(1.0f, s * 0.09f);
    stroke.Dash = TStrokeDash::Solid;
    stroke.Cap = TStrokeCap::Round;
    stroke.Join = TStrokeJoin::Round;
    // The fill colour is needed only by the latched Shift arrow.
    canvas.Fill().Color = CaptionColor;
    auto line = [&](std::initializer_list<TPointF> points) { canvas.DrawPath(poly(points, false), opacity); };

    switch (FGlyph) {
    case TKRVKeyGlyph::None:
        break;
    case TKRVKeyGlyph::Shift: {
        const TPathData arrow = poly({ { 0.5f, 0.02f }, { 0.98f, 0.5f }, { 0.72f, 0.5f }, { 0.72f, 0.95f },
                                         { 0.28f, 0.95f }, { 0.28f, 0.5f }, { 0.02f, 0.5f } },
            true);
        // The outline is drawn in both states, so the filled arrow keeps the same size as the
        // hollow one.
        if (FDown)
            canvas.FillPath(arrow, opacity);
        canvas.DrawPath(arrow, opacity);
        break;
    }
    case TKRVKeyGlyph::Back:
        // The key outline points left, with a cross drawn inside its square part.
        canvas.DrawPath(poly({ { 0.0f, 0.5f }, { 0.3f, 0.12f }, { 1.0f, 0.12f }, { 1.0f, 0.88f }, { 0.3f, 0.88f } },
                            true),
            opacity);
        line({ { 0.5f, 0.34f }, { 0.8f, 0.66f } });
        line({ { 0.8f, 0.34f }, { 0.5f, 0.66f } });
        break;
    case TKRVKeyGlyph::Left:
        line({ { 0.05f, 0.5f }, { 0.95f, 0.5f } });
        line({ { 0.38f, 0.18f }, { 0.05f, 0.5f }, { 0.38f, 0.82f } });
        break;
    case TKRVKeyGlyph::Right:
        line({ { 0.05f, 0.5f }, { 0.95f, 0.5f } });
        line({ { 0.62f, 0.18f }, { 0.95f, 0.5f }, { 0.62f, 0.82f } });
        break;
    case TKRVKeyGlyph::Home:
        line({ { 0.05f, 0.12f }, { 0.05f, 0.88f } });
        line({ { 0.22f, 0.5f }, { 0.95f, 0.5f } });
        line({ { 0.5f, 0.2f }, { 0.22f, 0.5f }, { 0.5f, 0.8f } });
        break;
    case TKRVKeyGlyph::End:
        line({ { 0.95f, 0.12f }, { 0.95f, 0.88f } });
        line({ { 0.05f, 0.5f }, { 0.78f, 0.5f } });
        line({ { 0.5f, 0.2f }, { 0.78f, 0.5f }, { 0.5f, 0.8f } });
        break;
    case TKRVKeyGlyph::HideExtend:
        line({ { 0.2f, 0.2f }, { 0.8f, 0.8f } });
        line({ { 0.8f, 0.2f }, { 0.2f, 0.8f } });
        break;
    case TKRVKeyGlyph::Enter:
        // Each value of FEnterPicture draws its own mark in the same box.
        switch (FEnterPicture) {
        case TEnterPicture::Enter:
            line({ { 0.92f, 0.12f }, { 0.92f, 0.62f }, { 0.1f, 0.62f } });
            line({ { 0.38f, 0.34f }, { 0.1f, 0.62f }, { 0.38f, 0.9f } });
            break;
        case TEnterPicture::Done:
            line({ { 0.08f, 0.55f }, { 0.38f, 0.85f }, { 0.92f, 0.18f } });
            break;
        case TEnterPicture::Search: {
            TPathData ring;
            // The lens spans 0.08 to 0.68 of the side, and the handle starts at 0.6 so it overlaps
            // the rim.
            ring.AddEllipse({ box.Left + 0.08f * s, box.Top + 0.08f * s, box.Left + 0.68f * s, box.Top + 0.68f * s });
            canvas.DrawPath(ring, opacity);
            line({ { 0.6f, 0.6f }, { 0.92f, 0.92f } });
            break;
        }
        case TEnterPicture::Next:
            line({ { 0.12f, 0.18f }, { 0.45f, 0.5f }, { 0.12f, 0.82f } });
            line({ { 0.52f, 0.18f }, { 0.85f, 0.5f }, { 0.52f, 0.82f } });
            break;
        case TEnterPicture::Send:
            canvas.DrawPath(
                poly({ { 0.04f, 0.46f }, { 0.96f, 0.08f }, { 0.62f, 0.94f }, { 0.46f, 0.58f } }, true), opacity);
            line({ { 0.46f, 0.58f }, { 0.96f, 0.08f } });
            break;
        }
        break;
    }
}

} // namespace mirelo
