#pragma once

// Text broken into lines that fit a rectangle of a text canvas, and drawn line
// by line with a horizontal alignment (the multi-line answer field draws its
// text this way).
//
// Lines break at blanks (a word wider than the room is never split and stands
// on a line of its own) and at CR (the CR LF pair stays at the end of its
// line). Widths are the canvas's text widths in its current font, in canvas
// units.

#include "platform/font.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDataStringList;
class TDibCanvas;

// One item per line: the line's text (a line broken at a blank keeps that blank
// at its end) and, as the item's number, the index in AText of the line's first
// character. There is always a first item, at index 0. The room of a line is
// the rectangle's width less 2 x AMargin.
std::unique_ptr<TDataStringList> WrapTextLines(
    TDibCanvas& ACanvas, const QString& AText, const TRect& ARect, int32_t AMargin);

// Draws the lines of AText from the rectangle's top down, one line every
// ALineHeight points (Round(ALineHeight x 96 / 72) units), or every text
// height of the canvas when ALineHeight is 0. Each line is drawn without its
// CR and LF, at the left margin, centred in the room, or ending at the right
// margin. Nothing is clipped.
void DrawWrappedText(TDibCanvas& ACanvas, const TRect& ARect, int32_t AMargin, int32_t ALineHeight,
    const QString& AText, TTextAlign AAlign);

} // namespace mirelo
