#pragma once

// The three on-screen keyboards of the sample course's resource package: a
// picture of the keys and one image-map item per key, whose text is the key's
// identifier (the character it types, "#8" Backspace, "#13" Enter, "^" the
// switch between upper and lower case). Written as image-map data (version
// 2) into entries 1 (upper case), 2 (lower case) and 3 (numbers).

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace mirelo {
class TBitmap;
}

namespace mirelo::course {

enum class TKeyboardKind { Upper, Lower, Number };

struct TKeyboardKey {
    QString ID;
    TRect Region; // in picture pixels
};

// The colour of the picture around and between the keys.
inline constexpr TAlphaColor KeyboardGroundColor = 0xFF000A14u;

// The picture's size, as large as the main window shows the keyboard on a
// desktop (so it is drawn pixel for pixel there, and shrunk where the window
// is narrower): 810 x 233 for the letters, 906 x 75 for the numbers.
TSize KeyboardSize(TKeyboardKind kind);
std::vector<TKeyboardKey> KeyboardKeys(TKeyboardKind kind);
// The picture: the keys on a dark ground, each with its caption in white
// (the character, or a sign for Backspace, Enter and Shift) in the middle of
// its region. Null when it could not be drawn.
std::unique_ptr<TBitmap> KeyboardPicture(TKeyboardKind kind);
// The image-map data of the keyboard; empty when it could not be made.
QByteArray KeyboardData(TKeyboardKind kind);

} // namespace mirelo::course
