#pragma once

// The SDL2 functions the audio device calls, from libSDL2 opened on first use
// (shared_library.h). Only the audio device includes this header.

#include "platform/shared_library.h"

#include <SDL.h>

namespace mirelo::platform {

#define MIRELO_SDL_FUNCTIONS(X)                                                                                        \
    X(SDL_, SetHint)                                                                                                   \
    X(SDL_, InitSubSystem)                                                                                             \
    X(SDL_, QuitSubSystem)                                                                                             \
    X(SDL_, GetError)                                                                                                  \
    X(SDL_, OpenAudioDevice)                                                                                           \
    X(SDL_, CloseAudioDevice)                                                                                          \
    X(SDL_, PauseAudioDevice)

struct TSdlApi {
    MIRELO_SDL_FUNCTIONS(MIRELO_LIBRARY_FUNCTION)
};

// The functions, or null (logged once) when libSDL2 cannot be loaded.
const TSdlApi* SdlApi();

} // namespace mirelo::platform
