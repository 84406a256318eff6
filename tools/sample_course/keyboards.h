#pragma once

// The three on-screen keyboards of the sample course's resource package: a
// picture of the keys and one image-map item per key, whose text is the key's
// identifier (the character it types, "#8" Backspace, "#13" Enter, "^" the
// switch between upper and lower case). Written as image-map data (version
// 2) into entries 1 (upper case), 2 (lower case) and 3 (numbers).

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace mirelo::course {

enum class TKeyboardKind { Upper, Lower, Number };

struct TKeyboardKey {
    QString ID;
    TRect Region; // in picture pixels
};

// The picture's size: 810 x 233 for the letters, 604 x 50 for the numbers.
TSize KeyboardSize(TKeyboardKind kind);
std::vector<TKeyboardKey> KeyboardKeys(TKeyboardKind kind);
// The image-map data of the keyboard; empty when it could not be made.
QByteArray KeyboardData(TKeyboardKind kind);

} // namespace mirelo::course
