/*
 * Writes refusal warnings to the graphics category and finds the file name behind a stream, so
 * readers can say where refused input came from.
 */
#include "graphics/graphics_log.h"

#include "platform/stream.h"

namespace mirelo {

Q_LOGGING_CATEGORY(lcGraphics, "mirelo.graphics")

void LogGraphicsRefusal(const QString& what, const QString& file, int64_t offset, int64_t count)
{
    const QString where = file.isEmpty() ? QStringLiteral("memory") : file;
    // A negative count means none was given, and the message leaves it out.
    if (count >= 0)
        qCWarning(lcGraphics).noquote() << QStringLiteral("refused: %1 (file %2, offset %3, count %4)")
                                               .arg(what, where)
                                               .arg(offset)
                                               .arg(count);
    else
        qCWarning(lcGraphics).noquote()
            << QStringLiteral("refused: %1 (file %2, offset %3)").arg(what, where).arg(offset);
}

QString StreamFileName(TStream& f)
{
    // Only a TFileStream has a name; any other stream gives empty text, which LogGraphicsRefusal
    // reports as memory.
    if (auto* file = dynamic_cast<TFileStream*>(&f))
        return file->FileName();
    return {};
}

} // namespace mirelo
