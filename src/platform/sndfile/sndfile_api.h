#pragma once

// The libsndfile functions the sound decoder calls, from libsndfile opened on
// first use (shared_library.h). Only the decoder includes this header.

#include "platform/shared_library.h"

#include <sndfile.h>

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

// The functions, or null (logged once) when libsndfile cannot be loaded.
const TSndfileApi* SndfileApi();

} // namespace mirelo::platform
