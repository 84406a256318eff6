#pragma once

// Windows-1252, the 8-bit code page of the content formats' texts.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace mirelo::platform {

// The character of one Windows-1252 byte (the five unassigned bytes map to the
// control character of the same code, as the Windows conversion does).
char16_t Cp1252ToUnicode(uint8_t byte);

// The Windows-1252 byte of a character, or '?' when the code page has none.
uint8_t UnicodeToCp1252(char16_t ch);

QString Cp1252ToString(const QByteArray& bytes);
QByteArray StringToCp1252(const QString& text);

} // namespace mirelo::platform
