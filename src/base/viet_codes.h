#pragma once

// Vietnamese letters: a case table of its own (the platform's case mapping is
// not used for them), sort keys that order text by base letters and then by a
// two-digit code of the marks, the composition of a letter and a digit key into
// a letter with diacritics, and the "&#code#" escape that lets 8-bit property
// texts carry any UTF-16 unit.
//
// Texts handed over as const char16_t* are zero-terminated; a null pointer is an
// empty text. The QString forms of the same operations stop at the first zero
// character as well, so both forms agree.

#include "platform/component.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirelo {

// One pair of the case table; Upper is the Unicode capital of Lower.
struct TCasePair {
    char16_t Lower;
    char16_t Upper;
};

// A Vietnamese letter with diacritics and its sort key: the base letter in the
// same case, "{" and two digits (tone 1 acute, 2 grave, 3 hook above, 4 tilde,
// 5 dot below; first digit 6 circumflex, 7 horn, 8 breve, each followed by the
// tone or 0). The key of Đ is "D{", of đ "d{".
struct TVietCodeItem {
    char16_t Code;
    std::u16string_view ABCStr;
};

// A key text (a letter and a digit) and the character it composes.
struct TComplexItem {
    std::u16string_view ciSet;
    char16_t ciCode;
};

inline constexpr size_t VietCaseCount = 106;
inline constexpr size_t VietCodeCount = 134;
inline constexpr size_t ComplexCount = 160;

// The constant tables, in table order.
std::span<const TCasePair, VietCaseCount> VietCaseTable();
std::span<const TVietCodeItem, VietCodeCount> VietCodeTable();
std::span<const TComplexItem, ComplexCount> ComplexTable();

// Case mapping through the case table. Characters in no pair keep their case.
class TCaseList : public TObject {
public:
    // True when ch is the lower (upper) member of some pair.
    bool IsLowercase(QChar ch) const;
    bool IsUppercase(QChar ch) const;
    // The other member of ch's pair, or ch itself.
    QChar Lowercase(QChar ch) const;
    QChar Uppercase(QChar ch) const;
};

// Settings of the letter-and-digit composition.
class TCharSetList : public TObject {
public:
    QString FTitle = QStringLiteral("Vietnamese KeyCode");
    // 0: compose PreChar and CurChar; 1: compose PreWord; others: do nothing.
    uint16_t FStyle = 0;
    QString FHotKeys = QStringLiteral("123456789");

    // True when ch is one of the characters of FHotKeys; a character above 255
    // never is.
    bool IsHotKey(QChar ch) const;
    // Looks up PreChar followed by CurChar (style 0) or PreWord up to its first
    // zero character (style 1) in the composition table, first match wins. Buf
    // becomes the composed character, or empty when there is no entry; any other
    // style leaves Buf unchanged. Answers FStyle.
    uint16_t ProcessChar(QChar PreChar, QChar CurChar, const QString& PreWord, QString& Buf) const;
};

// The process-wide lists; they exist for the whole run.
TCaseList& CaseList();
TCharSetList& CharSetList();

// One character through the case list.
QChar VietUpperChar(QChar ch);
QChar VietLowerChar(QChar ch);

// Maps every character before the first zero through the case list, in place;
// answers text.
char16_t* VietStrUpper(char16_t* text);
char16_t* VietStrLower(char16_t* text);
QString& VietStrUpper(QString& text);
QString& VietStrLower(QString& text);

// The sort key of one character; every character outside the sort-key table is
// its own key.
QString VietCharKey(QChar ch);
// The keys of all characters joined: before the first zero (VietSortKey) or of
// the whole string (VietSortKeyStr).
QString VietSortKey(const char16_t* text);
QString VietSortKey(const QString& text);
QString VietSortKeyStr(const QString& s);

// Comparisons of sort keys, code unit by code unit; negative, zero or positive.
// VietStrComp is case-sensitive. VietStrIComp folds a-z to upper case first and,
// when that gives zero, lets the case-sensitive comparison decide.
int32_t VietStrComp(const char16_t* a, const char16_t* b);
int32_t VietStrComp(const QString& a, const QString& b);
int32_t VietStrIComp(const char16_t* a, const char16_t* b);
int32_t VietStrIComp(const QString& a, const QString& b);
// The text's sort key against a ready key (up to its first zero): case-sensitive,
// or with a-z folded and no tie-break.
int32_t VietKeyComp(const char16_t* text, const QString& key);
int32_t VietKeyComp(const QString& text, const QString& key);
int32_t VietKeyIComp(const char16_t* text, const QString& key);
int32_t VietKeyIComp(const QString& text, const QString& key);

// Every UTF-16 unit above 255 written as "&#" + decimal value + "#"; "&" and "#"
// themselves stay as they are.
QString EscapeUnicodeChars(const QString& s);
// Every "&#digits" with an optional closing "#" turned back into the unit with
// the low 16 bits of the number; no digits or a number above 2147483647 count as
// 0, and code 0 gives nothing.
QString UnescapeUnicodeChars(const QString& s);

} // namespace mirelo
