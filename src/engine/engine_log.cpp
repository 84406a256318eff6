/*
 * Writes one warning line per refused input to the engine's log category, and finds the file name
 * behind a stream so those lines can say where the input came from.
 */
#include "engine/engine_log.h"

#include "platform/cached_file_stream.h"
#include "platform/stream.h"

namespace mirelo {

Q_LOGGING_CATEGORY(lcEngine, "mirelo.engine")

void LogEngineRefusal(const QString& what, const QString& file, int64_t offset, int64_t count)
{
    // An empty name means the input came from memory.
    const QString where = file.isEmpty() ? QStringLiteral("memory") : file;
    // A negative count, the default, leaves the count out of the line.
    if (count >= 0)
        qCWarning(lcEngine).noquote() << QStringLiteral("refused: %1 (file %2, offset %3, count %4)")
                                               .arg(what, where)
                                               .arg(offset)
                                               .arg(count);
    else
        qCWarning(lcEngine).noquote()
            << QStringLiteral("refused: %1 (file %2, offset %3)").arg(what, where).arg(offset);
}

QString StreamFileName(TStream& f, const QString& fallback)
{
    // Only the two file-stream classes carry a name; any other stream gets the caller's fallback.
    if (auto* file = dynamic_cast<TFileStream*>(&f))
        return file->FileName();
    if (auto* file = dynamic_cast<TCachedFileStream*>(&f))
        return file->FileName();
    return fallback;
}

} // namespace mirelo
