#include "platform/sdl/sdl_api.h"

namespace mirelo::platform {

const TSdlApi* SdlApi()
{
    static const TSdlApi* const api = LoadLibraryFunctions<TSdlApi>("libSDL2-2.0.so.0", "audio",
        [](TSharedLibrary& library, TSdlApi& api) { return true MIRELO_SDL_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION); });
    return api;
}

} // namespace mirelo::platform
