#pragma once

// The graphics layer's log category; see platform/log.h for what a refusal logs.

#include <QLoggingCategory>
#include <QString>

#include <cstdint>

namespace mirelo {

class TStream;

Q_DECLARE_LOGGING_CATEGORY(lcGraphics)

// Logs one refused input: what was refused, in which file ("memory" when the
// name is empty), at which offset and, when not negative, the count at fault.
void LogGraphicsRefusal(const QString& what, const QString& file, int64_t offset, int64_t count = -1);

// The name of the file a stream reads (a file stream's name), else empty.
QString StreamFileName(TStream& f);

} // namespace mirelo
