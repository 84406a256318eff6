#include "app/app_log.h"

namespace mirelo {
Q_LOGGING_CATEGORY(lcApp, "mirelo.app")
} // namespace mirelo
