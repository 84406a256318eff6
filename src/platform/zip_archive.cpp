/*
 * Turns an archive entry name into a relative path that stays inside the target folder, and writes
 * entries as an archive by building its bytes and saving them atomically.
 */
#include "platform/zip_archive.h"

#include "platform/files.h"

namespace mirelo::platform {

std::optional<QString> SafeZipEntryPath(const QString& name)
{
    QString text = name;
    text.replace(u'\\', u'/');
    // Example: "a\..\b" becomes "a/../b" and is refused at its ".." part, while "./x//y/" keeps
    // only "x" and "y" and gives "x/y".
    if (text.isEmpty() || text.startsWith(u'/') || text.size() > 4096)
        return std::nullopt;
    // A drive letter ("C:" or "C:/...") is absolute on the system the archive
    // may have come from.
    if (text.size() >= 2 && text[1] == u':' && text[0].isLetter())
        return std::nullopt;
    QStringList kept;
    for (const QString& part : text.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            return std::nullopt;
        for (QChar c : part) {
            if (c.unicode() < 0x20)
                return std::nullopt;
        }
        kept.push_back(part);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

bool WriteZip(const QString& path, const std::vector<TZipEntry>& entries)
{
    const QByteArray bytes = BuildZip(entries);
    // An empty build counts as failure, so nothing is saved then.
    return !bytes.isEmpty() && SaveFileAtomic(path, bytes);
}

} // namespace mirelo::platform
