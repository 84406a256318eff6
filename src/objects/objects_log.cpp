/*
 * Defines the scene object layer's log category, named mirelo.objects.
 */
#include "objects/objects_log.h"

namespace mirelo {
Q_LOGGING_CATEGORY(lcObjects, "mirelo.objects")
} // namespace mirelo
