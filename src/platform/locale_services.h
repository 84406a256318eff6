#pragma once

// The one place for behaviour that depends on the user's locale: string
// collation, linguistic case mapping, the decimal separator and the names of
// days and months. Tests pin the locale with SetLocaleForTesting.

#include <QLocale>
#include <QString>

namespace mirelo::platform {

QLocale CurrentLocale();
// Replaces the locale; QLocale::system() restores the user's.
void SetLocaleForTesting(const QLocale& locale);

// Locale-aware comparison: negative, zero or positive.
int CompareStrings(const QString& a, const QString& b, bool caseSensitive);

// Linguistic case mapping of the locale.
QString LocaleUpper(const QString& s);
QString LocaleLower(const QString& s);

// The decimal separator of number texts.
QChar DecimalSeparator();

} // namespace mirelo::platform
