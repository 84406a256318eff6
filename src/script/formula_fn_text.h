#pragma once

// The text family of the built-in formula functions: cutting, searching, case
// mapping, trimming, number texts and the comparison of typed arithmetic
// answers. Positions and lengths count UTF-16 code units; positions start at 1.
// The handlers are registered by RegisterTextFunctions (formula_functions.h);
// the few operations with an algorithm of their own are also reachable here so
// that they can be used and tested without a formula.

#include "base/general_types.h"
#include <QString>

#include <cstdint>

namespace mirelo {

namespace platform {
class TRandom;
} // namespace platform

// Longest text SHUFFLESTR works on; longer texts are cut to their first
// kMaxShuffleText units first.
constexpr int kMaxShuffleText = 255;

// The characters of `text` (at most kMaxShuffleText of them) in a random new
// order that differs from the text: swap place 0 with a random later place,
// then swap L div 2 random pairs, and start again while the result still
// equals the text. A text in which no other order exists (empty, one
// character, one repeated character) gives the empty text. Never loops without
// end, whatever `random` answers.
QString ShuffleText(const QString& text, platform::TRandom& random);

// True when the typed `answer` matches one of the accepted answers in
// `accepted` (separated by ";"): blanks, "^", "~", "[" and "]" are ignored; a
// sum or product (left of "=") matches whatever the order of its terms and
// parentheses; anything else must be equal letter for letter.
bool CompareExpressions(const QString& answer, const QString& accepted);

// The number text of STR with three arguments: `decimals` digits after the
// point (clamped to 0..18), "." as the point, no group separators; a number
// with more than decimals + 7 digits before the point in exponent form
// ("1.5E20"). NaN and the infinities read "NAN", "INF", "-INF".
QString FormatFixedNumber(double value, int32_t decimals);

// The number text of STR with one or two arguments: the number truncated
// toward zero, in decimal, whatever its size.
QString FormatTruncatedNumber(double value);

// TrimLeftControls, TrimRightControls and TrimControls are the base layer's
// (base/general_types.h).

} // namespace mirelo
