#pragma once

// The application shell's log category; see platform/log.h for what a refusal
// logs.

#include <QLoggingCategory>

namespace mirelo {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace mirelo
