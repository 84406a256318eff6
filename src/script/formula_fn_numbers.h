#pragma once

// The formula functions for numbers, dates and times, number forms, colours,
// random numbers and choice. RegisterNumberFunctions (formula_functions.h) adds
// them to the function table; the helpers below are their pure parts, kept
// apart so that they can be checked without a formula.

#include "platform/types.h"

#include <QString>

#include <cstdint>

namespace mirelo {

namespace platform {
class TRandom;
} // namespace platform

// The largest count RNDNUMBERS draws; a larger count gives the empty text.
// Even at 21 characters a number ("-9223372036854775808,") the text stays
// within kMaxFormulaText.
inline constexpr int64_t kMaxRandomNumbersCount = 32768;

// Nearest whole number, halves to the even neighbour, kept as a double:
// infinities and NaN pass unchanged, so nothing is converted to an integer.
double RoundHalfEvenValue(double value);

// The random whole number from Round(low) to Round(high) (either order).
double RandomBetween(platform::TRandom& random, double low, double high);

// count different whole numbers from low to high, none equal to excluded, each
// zero-padded to the length of the decimal text of Round(high) and followed by
// ",". A count of 0 or less, or a count larger than the values available or
// than kMaxRandomNumbersCount, gives the empty text.
QString RandomNumbersText(platform::TRandom& random, double low, double high, double count, double excluded);

// Eight upper-case hexadecimal digits of Round(value) as 32 bits.
QString HexText(double value);
// Eight binary digits of the lowest byte of Round(value).
QString BinText(double value);

// "dd-mm-yyyy" of a date value.
QString DateText(TDateTime value);
// A "d/m/y" text as a date at midnight; 0 when it names no date.
TDateTime DateFromText(const QString& text);
// Parts of a date value (time of day ignored); 0 for values outside years 1 to
// 9999. DayOfWeekOf gives 1 for Sunday to 7 for Saturday.
int32_t DayOf(TDateTime value);
int32_t MonthOf(TDateTime value);
int32_t YearOf(TDateTime value);
int32_t DayOfWeekOf(TDateTime value);

} // namespace mirelo
