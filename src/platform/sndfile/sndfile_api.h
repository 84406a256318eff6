#pragma once

// The libsndfile functions the sound decoder calls, from libsndfile opened by
// the sound start-up or, without it, on first use (shared_library.h). Only the
// decoder and the sound start-up include this header.

#include "platform/shared_library.h"

#include <sndfile.h>

#include <string>

namespace mirelo::platform {

#define MIRELO_SNDFILE_FUNCTIONS(X)                                                                                    \
    X(sf_, open_virtual)                                                                                               \
    X(sf_, close)                                                                                                      \
    X(sf_, command)                                                                                                    \
    X(sf_, error)                                                                                                      \
    X(sf_, strerror)                                                                                                   \
    X(sf_, format_check)                                                                                               \
    X(sf_, readf_short)                                                                                                \
    X(sf_, writef_short)

struct TSndfileApi {
    MIRELO_SNDFILE_FUNCTIONS(MIRELO_LIBRARY_FUNCTION)
};

// The functions, loading libsndfile when it is not loaded yet; null (logged)
// when it cannot be loaded. After a failed load a call loads again only with
// tryAgain (the sound start-up) or under a new name.
const TSndfileApi* SndfileApi(bool tryAgain = false);
// The library's name for the loads to come (empty: libsndfile.so.1).
void SetSndfileLibraryName(const std::string& soname);

} // namespace mirelo::platform
