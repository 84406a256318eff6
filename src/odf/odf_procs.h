#pragma once

// Helpers of the table database: packed record dates and their texts, the text
// functions behind the table expressions (and the script's HEX and BIN), and
// opening and closing a gap of bytes inside a stream.
//
// A packed date is the 32-bit little-endian reading of a TODFDate: year in the
// low 16 bits, month in bits 16-23, day in bits 24-31. Text positions are 1-based.

#include "platform/types.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace mirelo {

class TStream;

// Dates

// The date of a packed date; raises EConvertError for a blank or invalid date.
TDateTime ODFDateToDateTime(int32_t ADate);
// The packed date of a date value (time of day ignored; 0 outside years 1..9999).
int32_t DateTimeToODFDate(TDateTime AValue);
// "mm-dd-yyyy", each part padded with leading zeros; "00-00-0000" for a blank date.
QString PackedDateToStr(int32_t ADate);
// Characters PackedDateToText needs for a date of years 0 to 9999, its NUL included.
inline constexpr size_t PackedDateTextSize = 11;
// PackedDateToStr written NUL-terminated into Dest, which holds DestSize
// characters; a longer text (only from a corrupt date) is cut to fit.
void PackedDateToText(int32_t ADate, char16_t* Dest, size_t DestSize = PackedDateTextSize);
// Reads month "/" day "/" year (the text ends at its first NUL, if any). 0 when
// the text lacks the two slashes or a part is not a whole decimal number. A
// year text of at most two characters gets the current century (from the
// clock) added. Raises EConvertError when the parts form no calendar date.
TDateTime SlashDateToDateTime(QStringView AText);

// Texts

// Longest text StrReplicate and StrSpace make (counts come from scripts).
inline constexpr int32_t ODFMaxTextLength = 1 << 24;

// Eight upper-case hexadecimal digits of the 32-bit value (FFFFFFFF for -1).
QString ValueToHexStr(int32_t Value);
// Eight "0"/"1" characters for bits 7 down to 0 of the low byte.
QString ByteToBinStr(int32_t Value);
// S repeated Count times; empty when Count <= 0. Only as many whole copies as
// fit in ODFMaxTextLength characters.
QString StrReplicate(const QString& S, int32_t Count);
// Count spaces (at most ODFMaxTextLength); empty when Count <= 0.
QString StrSpace(int32_t Count);
// The first N characters; all of S when N exceeds its length; empty when N <= 0.
QString StrLeft(const QString& S, int32_t N);
// The last N characters; all of S when N exceeds its length; empty when N <= 0.
QString StrRight(const QString& S, int32_t N);
// Count characters from position Index (below 1 counts as 1), cut at the end;
// empty for an Index past the end or a Count <= 0.
QString StrSubstr(const QString& S, int32_t Index, int32_t Count);
// Dest with Src written over it from position Index on (Src[1] over
// Dest[Index]); the length of Dest never changes and characters that fall
// outside 1..Length(Dest) are dropped.
QString StrOverwrite(const QString& Src, const QString& Dest, int32_t Index);

// Number texts

// The general number text with at most 15 significant digits: fixed-point
// when the decimal exponent lies in -4..14 (0.0001 to 999999999999999 in
// size), otherwise mantissa and "E" exponent without "+" or leading zeros
// (1E20, 1.5E-7); trailing zeros dropped; "NAN", "INF" and "-INF". The
// decimal separator is the locale's unless one is given.
QString ODFFloatToStr(double value);
QString ODFFloatToStr(double value, QChar decimalSeparator);
// Fixed-point text with the given digits after a "." (at most 255), nearest
// with exact halves to even, no padding, no minus sign when every digit is 0.
QString ODFFloatToFixed(double value, int32_t decimals);

// Stream gaps (seekable, writable streams; stream errors pass through unchanged)

// Makes room for ASize zero bytes at APos: the bytes from APos to the end move
// up by ASize. The tail moves backwards through one 1024-byte buffer. Answers
// true; the position afterwards is APos + ASize.
bool StreamOpenGap(TStream& AStream, uint32_t APos, uint32_t ASize);
// Removes the ASize bytes at APos: the bytes after them move down and the
// stream gets shorter. A gap that runs past the end removes only the bytes
// that exist; APos at or past the end changes nothing. Answers true.
bool StreamCloseGap(TStream& AStream, uint32_t APos, uint32_t ASize);

} // namespace mirelo
