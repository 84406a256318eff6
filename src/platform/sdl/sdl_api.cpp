/*
 * Gives the audio device its SDL2 function table through one function-local TLibraryTable, so
 * every caller shares its loaded table, name and failure state.
 */
#include "platform/sdl/sdl_api.h"

namespace mirelo::platform {

namespace {

TLibraryTable<TSdlApi>& SdlLibrary()
{
    // The macro chains each Find after true with &&, so the first missing function fails the whole
    // load.
    static TLibraryTable<TSdlApi> table("libSDL2-2.0.so.0", "sound output",
        [](TSharedLibrary& library, TSdlApi& api) { return true MIRELO_SDL_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION); });
    return table;
}

} // namespace

const TSdlApi* SdlApi(bool tryAgain) { return SdlLibrary().Load(tryAgain); }

void SetSdlLibraryName(const std::string& soname) { SdlLibrary().SetName(soname); }

} // namespace mirelo::platform
