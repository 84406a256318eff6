#pragma once

// The engine layer's log category; see platform/log.h for what a refusal logs.

#include <QLoggingCategory>
#include <QString>

#include <cstdint>

namespace mirelo {

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

// Logs one refused input: what was refused, in which file or record ("memory"
// when the name is empty), at which offset and, when not negative, the count at
// fault.
void LogEngineRefusal(const QString& what, const QString& file, int64_t offset, int64_t count = -1);

class TStream;
// The name of the file a stream reads, for refusal lines; fallback for
// streams that are no file (memory copies).
QString StreamFileName(TStream& f, const QString& fallback);

} // namespace mirelo
