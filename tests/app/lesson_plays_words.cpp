#include "lesson_plays.h"

namespace mirelo::test {

#ifdef MIRELO_X11_PROBE

std::vector<TLessonPlay> WordLessonPlays() { return {}; }

#endif

} // namespace mirelo::test
