#pragma once

// The system clipboard: a plain text and blocks of bytes under private format
// names, stored together in one change. Needs the Qt application object; without
// one the clipboard is empty and stores nothing.

#include <QByteArray>
#include <QString>

namespace mirelo::platform {

// Replaces the clipboard's content by data under the private format name and
// text as its plain text (either may be empty: then it is left out). False
// when there is no clipboard.
bool ClipboardSetData(const QString& format, const QByteArray& data, const QString& text);
// True when the clipboard holds data under the format name.
bool ClipboardHasFormat(const QString& format);
// True when the clipboard holds a plain text.
bool ClipboardHasText();
// The bytes under the format name; empty when there are none.
QByteArray ClipboardData(const QString& format);
QString ClipboardText();

} // namespace mirelo::platform
