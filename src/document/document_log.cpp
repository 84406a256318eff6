/*
 * Defines the document log category and writes each refused input as one warning, naming the file
 * or "memory" for an empty name, and leaving the count out when it is negative.
 */
#include "document/document_log.h"

namespace mirelo {

Q_LOGGING_CATEGORY(lcDocument, "mirelo.document")

void LogDocumentRefusal(const QString& what, const QString& file, int64_t offset, int64_t count)
{
    const QString where = file.isEmpty() ? QStringLiteral("memory") : file;
    if (count >= 0)
        qCWarning(lcDocument).noquote() << QStringLiteral("refused: %1 (file %2, offset %3, count %4)")
                                               .arg(what, where)
                                               .arg(offset)
                                               .arg(count);
    else
        qCWarning(lcDocument).noquote()
            << QStringLiteral("refused: %1 (file %2, offset %3)").arg(what, where).arg(offset);
}

} // namespace mirelo
