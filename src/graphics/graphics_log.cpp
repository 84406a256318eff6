#include "graphics/graphics_log.h"

namespace mirelo {
Q_LOGGING_CATEGORY(lcGraphics, "mirelo.graphics")
} // namespace mirelo
