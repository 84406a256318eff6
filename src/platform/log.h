#pragma once

// The platform layer's log category. Every layer has one ("mirelo.<layer>"),
// declared in its own <layer>_log.h; a refused input is logged once, saying
// what was refused, in which file and where (offset, count).

#include <QLoggingCategory>

namespace mirelo {
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
} // namespace mirelo
