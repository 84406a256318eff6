#pragma once

// The SDL2 functions the audio device calls, from libSDL2 opened by the sound
// start-up or, without it, on first use (shared_library.h). Only the audio
// device includes this header.

#include "platform/shared_library.h"

#include <SDL.h>

#include <string>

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

// The functions, loading libSDL2 when it is not loaded yet; null (logged) when
// it cannot be loaded. After a failed load a call loads again only with
// tryAgain (the sound start-up) or under a new name.
const TSdlApi* SdlApi(bool tryAgain = false);
// The library's name for the loads to come (empty: libSDL2-2.0.so.0).
void SetSdlLibraryName(const std::string& soname);

} // namespace mirelo::platform
