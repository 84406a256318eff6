#pragma once

// The small field codecs of the equation stored forms, without state and
// without any use of the symbol table (the outline builders are in
// equation_outlines.h).
//
// Text form fields: St is the equation text and index a 0-based character
// position that every routine advances. A number field is three decimal digits
// giving the length of the decimal text that follows ("00221" is 21, "002-1"
// is -1); a string field is three digits of length, then the string.

#include <QString>

#include <cstdint>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TStream;

// The longest string a text-form field can count.
constexpr int32_t kEqMaxTextString = 999;

// Reads a number field. A length or value that is not a decimal number reads
// as 0 (as does a value beyond 32 bits); index advances by length + 3 whether
// or not the text holds that many characters.
int32_t ReadEqNumber(const QString& St, int32_t& index);
// Inserts the number field of Value at index and advances index past it.
void WriteEqNumber(QString& St, int32_t& index, int32_t Value);
// Inserts the string field of S at index and advances index past it. A string
// longer than kEqMaxTextString characters cannot be counted by the field: it is
// cut to that length, the cut is logged and the answer is false.
bool WriteEqString(QString& St, int32_t& index, const QString& S);
// Reads a string field into S (fewer characters when the text ends first) and
// advances index by length + 3. Answers false, leaving index, when the length
// digits are not a decimal number.
bool ReadEqString(const QString& St, int32_t& index, QString& S);

// Stream strings: a signed 32-bit byte count (2 x length + 2, or 0 for the
// empty string), the UTF-16 units and one zero unit. The reader takes the units
// up to the first zero unit; it answers false, having read nothing more than
// the count, when the count exceeds what the stream holds.
void WriteEqStreamString(TStream& Stream, const QString& S);
bool ReadEqStreamString(TStream& Stream, QString& S);

// Buffer strings: a signed 32-bit count of UTF-16 units, then the units, no
// terminator. The reader answers false when the units are not all there.
void WriteEqBufferString(TByteWriter& Buf, const QString& S);
bool ReadEqBufferString(TByteReader& Buf, QString& S);

// The display form of a text run's text: "'" becomes U+2019 and "-" U+2013.
QString EqDisplayText(const QString& S);

} // namespace mirelo
