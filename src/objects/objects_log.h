#pragma once

// The scene object layer's log category; see platform/log.h for what a refusal logs.

#include <QLoggingCategory>

namespace mirelo {
Q_DECLARE_LOGGING_CATEGORY(lcObjects)
} // namespace mirelo
