#pragma once

// The document layer's log category; see platform/log.h for what a refusal logs.

#include <QLoggingCategory>
#include <QString>

#include <cstdint>

namespace mirelo {

Q_DECLARE_LOGGING_CATEGORY(lcDocument)

// Logs one refused input: what was refused, in which file or form ("memory"
// when the name is empty), at which offset and, when not negative, the count at
// fault.
void LogDocumentRefusal(const QString& what, const QString& file, int64_t offset, int64_t count = -1);

} // namespace mirelo
