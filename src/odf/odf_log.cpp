#include "odf/odf_log.h"

namespace mirelo {
Q_LOGGING_CATEGORY(lcOdf, "mirelo.odf")
} // namespace mirelo
