#include "base/base_log.h"

namespace mirelo {
Q_LOGGING_CATEGORY(lcBase, "mirelo.base")
} // namespace mirelo
