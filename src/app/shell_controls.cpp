/*
 * Implements the shell's label, progress bar and float animation, and a factory for uniformly
 * styled buttons. The label keeps one text layout, which Relayout rebuilds after each setter and
 * resize. With AutoSize it also sets its own height, and FSizing keeps the resize this causes from
 * laying out again. The animation's timer is enabled only while it runs. Each tick calls Step,
 * which reads the monotonic clock instead of counting ticks. Finish ends a run at the stop value
 * and fires both callbacks.
 */
#include "app/shell_controls.h"

#include "graphics/dex_button.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

TDexButton* MakeShellButton(TControl* parent, const QString& text, float x, float y, float w, float h, TColor face)
{
    auto* button = new TDexButton();
    button->SetParent(parent);
    button->SetBounds(x, y, w, h);
    button->SetText(text);
    button->Font().SetSize(18);
    button->Font().SetStyle(fsBold);
    button->SetFill(true);
    button->SetOutline(false);
    button->SetXRadius(12);
    button->SetYRadius(12);
    button->Colors().SetBackColor(face);
    // The highlight and outline colours equal the face, so the face looks the same when hot; only
    // the pressed text colour differs.
    button->Colors().SetHighlightColor(face);
    button->Colors().SetHighOutlineColor(face);
    button->Colors().SetTextNormal(0xFFFFFF);
    button->Colors().SetTextHot(0xFFFFFF);
    button->Colors().SetTextPressed(0x64F9FB);
    return button;
}

// ---- TShellLabel --------------------------------------------------------------

TShellLabel::TShellLabel(TComponent* owner)
    : TControl(owner)
    , FLayout(std::make_unique<TTextLayout>())
{
    SetHitTest(false);
    Relayout();
}

TShellLabel::~TShellLabel() = default;

void TShellLabel::SetText(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    Relayout();
}

void TShellLabel::SetFontSize(float size)
{
    // A zero, negative or NaN size fails the test (NaN compares false) and is ignored, as is an
    // unchanged size.
    if (!(size > 0) || size == FFontSize)
        return;
    FFontSize = size;
    Relayout();
}

void TShellLabel::SetFontStyle(TFontStyles style)
{
    FStyle = style;
    Relayout();
}

void TShellLabel::SetColor(TAlphaColor color)
{
    FColor = color;
    Repaint();
}

void TShellLabel::SetAlign(TTextAlign horizontal, TTextAlign vertical)
{
    FHAlign = horizontal;
    FVAlign = vertical;
    Relayout();
}

void TShellLabel::SetWordWrap(bool wrap)
{
    FWordWrap = wrap;
    Relayout();
}

void TShellLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    Relayout();
}

float TShellLabel::TextHeight() const
{
    // One line at least, also for an empty text.
    const float h = FLayout->TextHeight();
    // For a 14-pixel font this minimum is ceil(16.8) = 17.
    return std::max(h, std::ceil(FFontSize * 1.2f));
}

void TShellLabel::Relayout()
{
    // Where the text was, since it may reach beyond the bounds.
    Repaint();
    FLayout->BeginUpdate();
    FLayout->SetText(FText);
    FLayout->SetFont(TFont::DefaultFamily(), FFontSize, FStyle);
    FLayout->SetWordWrap(FWordWrap);
    FLayout->SetHorizontalAlign(FHAlign);
    // With AutoSize the text starts at the top and the height limit is effectively open, so
    // TextHeight measures all wrapped lines instead of ones clipped to the current height.
    FLayout->SetVerticalAlign(FAutoSize ? TTextAlign::Leading : FVAlign);
    // Sizes are at least 1, so a label of zero width or height still gets a layout.
    FLayout->SetMaxSize({ std::max(Width(), 1.0f), FAutoSize ? 65535.0f : std::max(Height(), 1.0f) });
    FLayout->EndUpdate();
    // SetHeight triggers Resize. FSizing makes that Resize skip Relayout, which would otherwise
    // recurse.
    if (FAutoSize && !FSizing) {
        FSizing = true;
        SetHeight(std::ceil(TextHeight()));
        FSizing = false;
    }
    // Repaints the area the new text covers, now that the layout has its new extent.
    Repaint();
}

void TShellLabel::Resize()
{
    TControl::Resize();
    if (!FSizing)
        Relayout();
}

TRectF TShellLabel::LocalUpdateRect() const
{
    TRectF r = LocalRect();
    if (FText.isEmpty())
        return r;
    const TRectF text = FLayout->TextRect();
    if (text.IsEmpty())
        return r;
    // Floor and ceil widen the rectangle to whole pixels, so partly covered pixels at the text's
    // edges are repainted too.
    r.Left = std::min(r.Left, std::floor(text.Left));
    r.Top = std::min(r.Top, std::floor(text.Top));
    r.Right = std::max(r.Right, std::ceil(text.Right));
    r.Bottom = std::max(r.Bottom, std::ceil(text.Bottom));
    return r;
}

void TShellLabel::Paint(TCanvas& canvas)
{
    if (FText.isEmpty())
        return;
    // Colour and opacity are applied at paint time, so SetColor needs only a repaint, not a
    // relayout.
    FLayout->SetColor(FColor);
    FLayout->SetOpacity(AbsoluteOpacity());
    FLayout->SetTopLeft({ 0, 0 });
    canvas.DrawTextLayout(*FLayout);
}

// ---- TShellProgressBar ------------------------------------------------------

TShellProgressBar::TShellProgressBar(TComponent* owner)
    : TControl(owner)
{
    SetHitTest(false);
}

void TShellProgressBar::SetMax(double value)
{
    if (!std::isfinite(value))
        return;
    // A negative maximum becomes 0, and the current value is clamped into the new range.
    // Non-finite input is dropped before this.
    FMax = std::max(0.0, value);
    FValue = std::clamp(FValue, 0.0, FMax);
    Repaint();
}

void TShellProgressBar::SetValue(double value)
{
    if (!std::isfinite(value))
        return;
    FValue = std::clamp(value, 0.0, FMax);
    Repaint();
}

void TShellProgressBar::Paint(TCanvas& canvas)
{
    const float opacity = AbsoluteOpacity();
    const float r = Height() / 2;
    canvas.Fill().Kind = TBrushKind::Solid;
    canvas.Fill().Color = TrackColor;
    canvas.FillRect(LocalRect(), r, r, crAll, opacity);
    // With an empty range or value only the track is drawn, so the division below never divides by
    // zero.
    if (FMax <= 0 || FValue <= 0)
        return;
    canvas.Fill().Color = BarColor;
    // The bar's width is proportional to Value / Max: width 200, value 30 and max 120 give 50
    // pixels, with the same rounded ends as the track.
    canvas.FillRect({ 0, 0, float(Width() * FValue / FMax), Height() }, r, r, crAll, opacity);
}

// ---- TFloatAnimation -------------------------------------------------------

TFloatAnimation::TFloatAnimation(TComponent* owner)
    : TComponent(owner)
    , FTimer(std::make_unique<TTimer>())
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(StepInterval);
    FTimer->OnTimer = [this](TObject*) { Step(); };
}

TFloatAnimation::~TFloatAnimation() = default;

void TFloatAnimation::Start()
{
    // Get is used only when StartFromCurrent is set and Get exists; otherwise the run starts from
    // StartValue.
    FFrom = StartFromCurrent && Get ? Get() : StartValue;
    FStartedAt = platform::MonotonicMilliseconds();
    FRunning = true;
    if (Set)
        Set(FFrom);
    // A zero, negative or NaN duration ends at once: the start value is set, then the stop value,
    // with OnProcess and OnFinish.
    if (!(Duration > 0)) {
        Finish();
        return;
    }
    FTimer->SetEnabled(true);
}

void TFloatAnimation::Stop()
{
    if (FRunning)
        Finish();
}

void TFloatAnimation::StopAtCurrent()
{
    // No value is set and no callback runs, so the target keeps whatever the last step gave it.
    FRunning = false;
    FTimer->SetEnabled(false);
}

void TFloatAnimation::Retarget(float from, float to)
{
    if (!FRunning)
        return;
    // FStartedAt is kept, so elapsed time carries over: retargeting 100 ms into a 200 ms run
    // continues halfway along the new curve.
    FFrom = from;
    StopValue = to;
    Step();
}

void TFloatAnimation::Step()
{
    if (!FRunning) {
        FTimer->SetEnabled(false);
        return;
    }
    // Converts seconds to milliseconds (0.2 gives 200) to match the clock's unit.
    const double d = Duration * 1000;
    const double t = double(platform::MonotonicMilliseconds() - FStartedAt);
    // Once the elapsed time reaches the duration, the run ends exactly on StopValue rather than on
    // an interpolated value near it.
    if (t >= d) {
        Finish();
        return;
    }
    const double v = InterpolateValue(Interpolation, AnimationType, std::max(0.0, t), FFrom, StopValue - FFrom, d);
    if (Set)
        Set(float(v));
    if (OnProcess)
        OnProcess(this);
}

void TFloatAnimation::Finish()
{
    // The run is marked ended and the timer stopped before the callbacks, so an OnFinish that
    // calls Start begins a new run that nothing here undoes.
    FRunning = false;
    FTimer->SetEnabled(false);
    if (Set)
        Set(StopValue);
    if (OnProcess)
        OnProcess(this);
    if (OnFinish)
        OnFinish(this);
}

} // namespace mirelo
