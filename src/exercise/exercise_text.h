#pragma once

// Small text helpers shared by the exercise readers: numbers, lines and the
// case-blind comparison of the exercise texts.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace mirelo {

// A decimal integer: leading blanks, an optional sign, then only digits. Any
// other text, or a value outside 32 bits, gives def.
int32_t StrToIntDef(const QString& text, int32_t def);
// The same rule; false (value unchanged) for a text that is no such number.
bool TryStrToInt(const QString& text, int32_t& value);

// The lines of a text: breaks at CR LF, CR or LF; a final break adds no empty
// line, so an empty text has none.
QStringList TextLines(const QString& text);

// Negative, zero or positive: the texts compared by code after folding a to z
// to upper case (no other letters are folded).
int32_t CompareTextAscii(const QString& a, const QString& b);
inline bool SameTextAscii(const QString& a, const QString& b) { return CompareTextAscii(a, b) == 0; }

} // namespace mirelo
