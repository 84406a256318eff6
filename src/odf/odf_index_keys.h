#pragma once

// Inside the table database: the key comparisons shared by index building and
// seeking, on bounded texts. A text ends at its length; the end counts as
// code 0, so a prefix sorts first, as with NUL-terminated texts. Folding
// touches only "a".."z".

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <string_view>

namespace mirelo::odfkeys {

constexpr uint8_t FoldByte(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - ('a' - 'A')) : c; }
constexpr char16_t FoldUnit(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

// 8-bit texts: by code, and with "a".."z" folded.
int32_t CompareBytes(std::string_view a, std::string_view b);
int32_t CompareBytesI(std::string_view a, std::string_view b);
// UTF-16 texts, likewise.
int32_t CompareUnits(QStringView a, QStringView b);
int32_t CompareUnitsI(QStringView a, QStringView b);

// The bytes of a NUL-terminated 8-bit text of at most max bytes.
std::string_view BoundedBytes(const char* text, size_t max);
// The same for UTF-16 units.
QStringView BoundedUnits(const char16_t* text, size_t max);

// Sort forms: byte strings whose plain byte order (shorter first on a common
// prefix) is the order of the key kind.
// - 8-bit text: the bytes, folded when the order ignores case.
// - UTF-16 text: the units, folded when asked, each as two bytes, high byte first.
void AppendByteForm(std::string& out, std::string_view text, bool fold);
void AppendUnitForm(std::string& out, QStringView text, bool fold);
// Vietnamese collation: the sort key; ignoring case, the folded key, a zero
// unit and then the key itself, so that ties fall to the case-sensitive order.
void AppendVietForm(std::string& out, QStringView text, bool caseSensitive);

// Numbers and dates as unsigned integers in their order.
uint64_t NumberForm(double value);
// Year, month and day: a blank date (all zero) first, every other date by its
// stored parts, so dates that are no calendar date still have a place.
uint64_t DateForm(uint16_t year, uint8_t month, uint8_t day);

// Plain byte order of two sort forms.
inline int32_t CompareForms(std::string_view a, std::string_view b)
{
    const int c = a.compare(b); // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace mirelo::odfkeys
