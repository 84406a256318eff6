#pragma once

// The artwork of the shared exercise pictures, drawn by code.
//
// Each picture is one strip of equal frames side by side, drawn at twice its
// display size (the components show it at Scale 2). The strip sizes and frame
// counts are what the exercise controls rely on; the drawing itself is ours and
// deterministic (the same pixels on every call).

#include "platform/types.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mirelo {

class TDibObject;

enum class TGeneralPicture : uint8_t {
    Combo, // the drop-down arrow of a choice list
    RedArrow, // the red marker arrow of the arranging exercise, pointing right
    Selector, // the start (frame 0) and end (frame 1) selection handles
    OK, // a confirm button: normal, pressed, disabled, hot
    Cancel, // a cancel button: normal, pressed, disabled, hot
    SmallBackDark,
    SmallBackLight,
    ExtentDark,
    ExtentLight,
};

struct TGeneralPictureLayout {
    TGeneralPicture Picture;
    int32_t Width; // strip width in pixels
    int32_t Height; // strip height in pixels
    int32_t Frames; // pictures in the strip
};

// Pixels per display unit of every shared picture.
inline constexpr float kGeneralPictureScale = 2.0f;

inline constexpr std::array<TGeneralPictureLayout, 9> kGeneralPictures{ {
    { TGeneralPicture::Combo, 50, 50, 1 },
    { TGeneralPicture::RedArrow, 50, 50, 1 },
    { TGeneralPicture::Selector, 44, 150, 2 },
    { TGeneralPicture::OK, 180, 165, 4 },
    { TGeneralPicture::Cancel, 164, 180, 4 },
    { TGeneralPicture::SmallBackDark, 51, 34, 1 },
    { TGeneralPicture::SmallBackLight, 51, 34, 1 },
    { TGeneralPicture::ExtentDark, 22, 50, 1 },
    { TGeneralPicture::ExtentLight, 22, 50, 1 },
} };

const TGeneralPictureLayout& GeneralPictureLayout(TGeneralPicture picture);

// The pixels of the strip that a picture component at Scale 2 shows as frame
// Index: it reads frame i from i x Width x Scale, Width x Scale pixels wide and
// Height x Scale high, where Width is the strip's display width (rounded) divided
// by the frames and Height the strip's display height (rounded). The artwork of
// each frame is drawn inside that cell, clipped to the strip.
TRect GeneralFrameCell(const TGeneralPictureLayout& layout, int32_t Index);

// A new picture object holding the strip, without a frame table.
std::unique_ptr<TDibObject> DrawGeneralPicture(TGeneralPicture picture);

} // namespace mirelo
