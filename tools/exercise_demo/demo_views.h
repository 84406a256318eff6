#pragma once

// The controls of the exercise demo window: labels, buttons, and the views
// that show an exercise model and hand it the pointer and the keys.

#include "platform/control.h"
#include "platform/font.h"
#include "platform/shapes.h"
#include "platform/types.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

namespace mirelo {

class TBitmap;
class TDEXImage;
class TExerciseModel;
class TExerciseEditList;

namespace tools {

// The window's background and ink.
inline constexpr TAlphaColor kDemoBackground = 0xFFF1F6F3u;
inline constexpr TAlphaColor kDemoInk = 0xFF203040u;

// Plain text in the window.
class TDemoLabel final : public TControl {
public:
    TDemoLabel(TControl* parent, const TRectF& r, float pixelSize, TFontStyles style);
    void SetText(const QString& text);
    const QString& Text() const { return FText; }

protected:
    void Paint(TCanvas& canvas) override;

private:
    QString FText;
    float FPixelSize;
    TFontStyles FStyle;
};

// A rounded button with a caption.
class TDemoButton final : public TRectangle {
public:
    TDemoButton(TControl* parent, const TRectF& r, const QString& caption, std::function<void()> action,
        float pixelSize = 16);
    void SetCaption(const QString& caption);
    const QString& Caption() const { return FCaption; }

protected:
    void Paint(TCanvas& canvas) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

private:
    QString FCaption;
    float FPixelSize;
};

// Shows one exercise model: a white page with a frame, the model's drawing
// clipped to it, the wheel passed on.
class TModelView : public TControl {
public:
    TModelView(TControl* parent, const TRectF& r);

protected:
    virtual void PaintModel(TCanvas& canvas) = 0;
    virtual void Scroll(int32_t delta) = 0;

    void Paint(TCanvas& canvas) override;
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override;
};

// A view of a model that draws its whole content with DrawControl into its own
// canvas. The pointer goes to the handlers given; a tap on an answer field of
// the model makes it current, and typed letters go into it.
class TDrawnModelView final : public TModelView {
public:
    using TPointerHandler = std::function<void(float X, float Y)>;

    TDrawnModelView(TControl* parent, const TRectF& r, TExerciseModel& model);
    ~TDrawnModelView() override;

    TPointerHandler OnDown;
    TPointerHandler OnMove;
    TPointerHandler OnUp;
    std::function<void(int32_t delta)> OnScroll;

protected:
    void PaintModel(TCanvas& canvas) override;
    void Scroll(int32_t delta) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;

private:
    TExerciseModel& FModel;
    bool FDown = false;
};

// A strip of count square frames of side pixels at scale 2, each drawn by
// paint (the canvas, the frame's left edge).
std::unique_ptr<TDEXImage> MakeMarks(
    int32_t count, int32_t side, const std::function<void(TCanvas& c, float left, int32_t frame)>& paint);

} // namespace tools
} // namespace mirelo
