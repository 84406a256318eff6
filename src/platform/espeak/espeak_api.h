#pragma once

// The espeak-ng functions the speech engine calls, from libespeak-ng opened on
// first use (shared_library.h). Only this folder includes it.

#include "platform/shared_library.h"

#include <espeak-ng/speak_lib.h>

namespace mirelo::platform {

#define MIRELO_ESPEAK_FUNCTIONS(X)                                                                                     \
    X(espeak_, Initialize)                                                                                             \
    X(espeak_, SetSynthCallback)                                                                                       \
    X(espeak_, SetVoiceByProperties)                                                                                   \
    X(espeak_, Synth)

struct TEspeakApi {
    MIRELO_ESPEAK_FUNCTIONS(MIRELO_LIBRARY_FUNCTION)
};

// The functions, or null (logged once) when libespeak-ng cannot be loaded.
const TEspeakApi* EspeakApi();

} // namespace mirelo::platform
