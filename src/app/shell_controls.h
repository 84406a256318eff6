#pragma once

// Small controls of the shell's windows: a text label, a flat progress bar,
// and float animations that tween a value of a control over time (the intro,
// the sliding panels and keyboards).

#include "engine/vx_animation.h"
#include "platform/component.h"
#include "platform/control.h"
#include "platform/canvas.h"
#include "platform/font.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TDexButton;
class TTimer;

// A stroke that draws nothing (panels without an outline).
inline TStrokeBrush NoStroke()
{
    TStrokeBrush stroke;
    stroke.Kind = TBrushKind::None;
    return stroke;
}

// A label: one block of text in a font size (pixels), colour and alignment,
// word-wrapped to its width. With AutoSize its height follows the text.
class TShellLabel : public TControl {
public:
    explicit TShellLabel(TComponent* owner = nullptr);
    ~TShellLabel() override;

    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    void SetFontSize(float size);
    float FontSize() const { return FFontSize; }
    void SetFontStyle(TFontStyles style);
    void SetColor(TAlphaColor color);
    TAlphaColor Color() const { return FColor; }
    void SetAlign(TTextAlign horizontal, TTextAlign vertical = TTextAlign::Center);
    void SetWordWrap(bool wrap);
    // The height follows the text (at least one line).
    void SetAutoSize(bool value);
    bool AutoSize() const { return FAutoSize; }
    // The height of the text laid out at the label's width.
    float TextHeight() const;

protected:
    void Paint(TCanvas& canvas) override;
    void Resize() override;
    // The label's bounds and the text's rectangle: a centred line broken at a
    // blank counts the blank in its width and may so start left of the label,
    // by up to half a blank.
    TRectF LocalUpdateRect() const override;

private:
    void Relayout();

    QString FText;
    float FFontSize = 14;
    TFontStyles FStyle = 0;
    TAlphaColor FColor = 0xFF000000u;
    TTextAlign FHAlign = TTextAlign::Leading;
    TTextAlign FVAlign = TTextAlign::Center;
    bool FWordWrap = true;
    bool FAutoSize = false;
    bool FSizing = false;
    std::unique_ptr<TTextLayout> FLayout;
};

// A button of the shell's panels (the download form, the waiting panel): a
// rounded face of colour face ($00BBGGRR) with its text in bold white, at
// (x, y) in parent.
TDexButton* MakeShellButton(TControl* parent, const QString& text, float x, float y, float w, float h, TColor face);

// A horizontal progress bar: a track and the part Value / Max filled.
class TShellProgressBar : public TControl {
public:
    static constexpr TAlphaColor TrackColor = 0x60FFFFFFu;
    static constexpr TAlphaColor BarColor = 0xFFFBF964u;

    explicit TShellProgressBar(TComponent* owner = nullptr);

    double Max() const { return FMax; }
    double Value() const { return FValue; }
    // Max below 0 counts as 0; Value is kept within 0..Max.
    void SetMax(double value);
    void SetValue(double value);

protected:
    void Paint(TCanvas& canvas) override;

private:
    double FMax = 100;
    double FValue = 0;
};

// A float animation over a value reached through Get and Set: from its start
// value (or the value at the start) to its stop value over Duration seconds,
// eased by an interpolation curve, stepped on a UI timer by the monotonic
// clock (so tests drive it with TManualTimers). Stop jumps to the stop value
// and runs OnFinish, as an ended run does.
class TFloatAnimation : public TComponent {
public:
    // Milliseconds between steps.
    static constexpr uint32_t StepInterval = 15;

    explicit TFloatAnimation(TComponent* owner = nullptr);
    ~TFloatAnimation() override;

    std::function<float()> Get;
    std::function<void(float)> Set;

    double Duration = 0.2; // seconds
    TInterpolationType Interpolation = TInterpolationType::Linear;
    TAnimationType AnimationType = TAnimationType::Out;
    float StartValue = 0;
    float StopValue = 0;
    // Start from the value Get gives at Start instead of StartValue.
    bool StartFromCurrent = false;
    intptr_t Tag = 0;

    // After each step with the value set.
    std::function<void(TObject* Sender)> OnProcess;
    std::function<void(TObject* Sender)> OnFinish;

    void Start();
    // When running: sets the stop value, ends the run and runs OnFinish.
    void Stop();
    // Ends the run where it is, without OnFinish.
    void StopAtCurrent();
    // A running animation goes on between other values, as far along its
    // curve and ending when it would have ended; the value is set at once.
    // Nothing when not running.
    void Retarget(float from, float to);
    bool Running() const { return FRunning; }

private:
    void Step();
    void Finish();

    std::unique_ptr<TTimer> FTimer;
    bool FRunning = false;
    float FFrom = 0;
    int64_t FStartedAt = 0;
};

} // namespace mirelo
