#pragma once

// The text caret: the blinking vertical line a scene draws for the object
// that has the keyboard focus. One per scene (TVXScene::Caret).

#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TObject;
class TVXDibContext;

class TDibCaret {
public:
    static constexpr int32_t DefaultSpeed = 12;
    static constexpr int32_t DefaultHeight = 16;
    static constexpr TColor DefaultColor = 192; // $000000C0, a dark red

    // Switches the caret on for AObj, visible at once; the blink countdown
    // keeps running.
    void ShowCaret(TObject* AObj, int32_t AHeight);
    void HideCaret() { FShowCaret = false; }
    // A new owner takes the caret with the focus (none: the scene was
    // emptied): the caret is switched off and forgets the place and height
    // the last owner gave it (at (0, 0), DefaultHeight) until the new owner
    // shows it where it wants it. The blink countdown and the colour stay.
    void HandOver(TObject* AObj);
    // Once per frame: counts the blink phase down, then draws the line when
    // there is an owner and the caret is on and in its visible phase.
    void Draw(TVXDibContext& ADib);

    TObject* Owner() const { return FOwner; }
    void SetOwner(TObject* value) { FOwner = value; }
    int32_t X() const { return Fx; }
    int32_t Y() const { return Fy; }
    void SetX(int32_t value) { Fx = value; }
    void SetY(int32_t value) { Fy = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    int32_t Height() const { return FHeight; }
    // The line is in its visible phase.
    bool Showing() const { return FShow; }
    bool FShowCaret = false;

private:
    TObject* FOwner = nullptr;
    int32_t Fx = 0;
    int32_t Fy = 0;
    int32_t FHeight = DefaultHeight;
    int32_t FSpeed = DefaultSpeed;
    int32_t FCount = DefaultSpeed;
    bool FShow = false;
    TColor FColor = DefaultColor;
};

} // namespace mirelo
