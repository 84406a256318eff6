#pragma once

// Shared types of the scene engine and the value and text helpers of object
// property texts: truth values, numbers independent of the locale, rectangles,
// colours and lists.
//
// Property-text numbers are written with "." whatever the locale; readers accept
// "," and "." alike. Colours are $00BBGGRR numbers (red in the low byte).

#include "platform/types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace mirelo {

class TObject;

// Value kinds shared by the formula language, script variables and the property
// reads of objects (GetValue answers Number, Text or Object in the base).
enum class TValueKind : uint8_t {
    None = 0,
    Number = 2,
    Text = 3,
    DateTime = 4,
    Boolean = 5, // 1 or 0 in the number
    Object = 6,
};

// Collision edges; a TCollideEdges set holds them as these bit values.
enum TCollideEdge : uint8_t {
    ceLeft = 1,
    ceTop = 2,
    ceRight = 4,
    ceBottom = 8,
    ceObject = 16,
};
using TCollideEdges = uint8_t;

// What the pointer release carried: the recogniser's verdict. A handler may
// clear the swipe flags so that nobody else treats the release as a swipe.
struct TMouseGestureInfo {
    bool SwipingX = false;
    bool SwipingY = false;
    float VelocityX = 0;
    float VelocityY = 0;
    bool JustTapped = false;
};

// Scene events: an error with its code and message; a log line.
using TVeltoErrorEvent = std::function<void(TObject* Sender, int32_t ErrorCode, const QString& Message)>;
using TVXSceneLogEvent = std::function<void(TObject* Sender, const QString& Message)>;

// Truth values: "1" or "0"; reading gives false only for a text beginning with
// the digit 0 (an empty text is true).
QString BoolToPropStr(bool value);
bool PropStrToBool(const QString& value);

// Fixed notation with exactly two decimals and at most 9 significant digits,
// rounded half away from zero, with "." as the separator (12.5 -> "12.50",
// 3 -> "3.00"). A number of more than 9 integer digits is written in exponent
// form with 9 significant digits ("1.23456789E10"); NaN and the infinities read
// "NAN", "INF", "-INF". PropStrToFloat reads every form this writes.
QString FloatToPropStr(double value);
// Every "," and "." read as the locale's decimal separator, then the text read
// as a number of the locale (no group separators). Text that does not convert,
// and NaN or infinite results, give 0 (or the given default).
double PropStrToFloat(const QString& value);
double PropStrToFloatDef(const QString& value, double def);
// The same for a single-precision field: a number beyond the single range also
// gives the default (it would become infinite).
float PropStrToSingleDef(const QString& value, float def);
// A number as a single: NaN gives 0, and magnitudes beyond single precision
// the largest finite single of their sign.
float ClampToSingle(double value);

// An integer in decimal (or "$"/"0x" hexadecimal), with leading blanks and a
// sign allowed; anything else, or a value outside 32 bits, gives the default.
int32_t PropStrToInt(const QString& value, int32_t def);

// Every "," and "." turned into the locale's decimal separator (Localize) or
// the locale's separator into "." (Neutralize). With decimals > 0 and a separator
// after the first character, the fraction is cut to that many digits or padded
// with "0" up to it; without a separator the text is unchanged.
QString LocalizeNumberText(const QString& text, int32_t decimals = 0);
QString NeutralizeNumberText(const QString& text, int32_t decimals = 0);

// Rectangles: "left,top,right,bottom". Reading splits at ","; a missing or bad
// part is 0.
QString RectToPropStr(const TRect& rect);
TRect PropStrToRect(const QString& value);
QString RectFToPropStr(const TRectF& rect);
TRectF PropStrToRectF(const QString& value);

// Lists: every item followed by the escape character (27), the last one too.
// Reading turns escape characters into line breaks, splits into lines, drops
// empty items and appends the rest to the list.
QString StringsToEscText(const QStringList& items);
void EscTextToStrings(const QString& text, QStringList& items);

// Two upper-case hexadecimal digits of the low 8 bits.
QString ByteToHex2(int32_t value);
// Each character in turn: value * 16 + d, d being the digit's value for "0".."9"
// and (low 8 bits of the code) - 55 for any other character; wraps in 32 bits.
int32_t HexTextToInt(const QString& text);

// Colours: "$00BBGGRR" (blue digits first, as the number reads). Reading takes
// characters 4-5, 6-7 and 8-9 (1-based) of a text of at least 9 characters as
// bits 16-23, 8-15 and 0-7; shorter texts give 0; bits 24-31 are always 0.
QString ColorToPropStr(TColor color);
TColor PropStrToColor(const QString& value);

} // namespace mirelo
