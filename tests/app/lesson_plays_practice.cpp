#include "lesson_plays.h"

namespace mirelo::test {

#ifdef MIRELO_X11_PROBE

std::vector<TLessonPlay> PracticeLessonPlays() { return {}; }

void PlayVolume2(TSteps&) { }

void PlayVolume3Again(TSteps&) { }

#endif

} // namespace mirelo::test
