/*
 * Defines the logging category for the exercise code, named "mirelo.exercise".
 */
#include "exercise/exercise_log.h"

namespace mirelo {

Q_LOGGING_CATEGORY(lcExercise, "mirelo.exercise")

} // namespace mirelo
