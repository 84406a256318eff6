#pragma once

// TSmallScrollBar: the thin scroll bar the exercise controls and the document
// viewer lay along their right or bottom edge. A translucent rounded thumb on
// an invisible track; its length is the viewport's share of the whole
// (viewport + Max), at least kMinThumb units. Dragging the thumb, or pressing the track beside it (a page
// towards the press), changes Value and raises OnChange. Setting Max, Value or
// ViewportSize from code raises nothing.
//
// Positions are whole numbers 0..Max, in whatever units the owner scrolls by.

#include "platform/control.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

enum class TOrientation { Horizontal, Vertical };

class TSmallScrollBar : public TControl {
public:
    static constexpr float kMinThumb = 16;

    explicit TSmallScrollBar(TComponent* owner = nullptr);

    bool AcceptsChildren() const override { return false; }

    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation value);
    // The largest Value; negative values count as 0.
    int32_t Max() const { return FMax; }
    void SetMax(int32_t value);
    // Clamped into 0..Max.
    int32_t Value() const { return FValue; }
    void SetValue(int32_t value);
    // How much of the whole one view shows, in the units of Max; at least 1.
    int32_t ViewportSize() const { return FViewportSize; }
    void SetViewportSize(int32_t value);
    // The thumb's colour (straight alpha).
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);

    // The thumb's rectangle in local units.
    TRectF ThumbRect() const;

    // After a move by the pointer.
    TNotifyEvent OnChange;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    float Along(float X, float Y) const { return FOrientation == TOrientation::Vertical ? Y : X; }
    float TrackLength() const { return FOrientation == TOrientation::Vertical ? Height() : Width(); }
    float ThumbLength() const;
    // Sets the value from the pointer and raises OnChange when it changed.
    void MoveTo(int32_t value);

    TOrientation FOrientation = TOrientation::Vertical;
    int32_t FMax = 0;
    int32_t FValue = 0;
    int32_t FViewportSize = 1;
    TAlphaColor FColor = 0xFF808080u;
    bool FDragging = false;
    float FGrab = 0; // where along the thumb the press took it
};

} // namespace mirelo
