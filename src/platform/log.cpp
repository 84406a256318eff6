/*
 * Defines the platform layer's log category, named mirelo.platform.
 */
#include "platform/log.h"

namespace mirelo {
Q_LOGGING_CATEGORY(lcPlatform, "mirelo.platform")
} // namespace mirelo
