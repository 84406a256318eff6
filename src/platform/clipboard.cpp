/*
 * Wraps the Qt application's clipboard: each call fetches it through SystemClipboard, which gives
 * null unless the running application object is a QGuiApplication, so without one every function
 * falls back to false or an empty value. Private data is stored under a MIME type of its own
 * beside the plain text, both in one QMimeData that is set at once.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace mirelo::platform {

namespace {

QClipboard* SystemClipboard()
{
    // qobject_cast gives null both when no application object exists yet and when it is only a
    // core application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Private formats travel as MIME types of their own.
QString MimeType(const QString& format) { return QStringLiteral("application/x-") + format; }

} // namespace

bool ClipboardSetData(const QString& format, const QByteArray& data, const QString& text)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return false;
    auto* mime = new QMimeData; // owned by the clipboard once set
    // With both arguments empty, an empty QMimeData is still set, which replaces the clipboard's
    // content with nothing.
    if (!data.isEmpty())
        mime->setData(MimeType(format), data);
    if (!text.isEmpty())
        mime->setText(text);
    clipboard->setMimeData(mime);
    return true;
}

bool ClipboardHasFormat(const QString& format)
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->hasFormat(MimeType(format));
}

bool ClipboardHasText()
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->hasText();
}

QByteArray ClipboardData(const QString& format)
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime ? mime->data(MimeType(format)) : QByteArray();
}

QString ClipboardText()
{
    QClipboard* clipboard = SystemClipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace mirelo::platform
