/*
 * Opens libespeak-ng on the first call only, through a static local, and keeps that one result for
 * every later call.
 */
#include "platform/espeak/espeak_api.h"

namespace mirelo::platform {

const TEspeakApi* EspeakApi()
{
    static const TEspeakApi* const api = LoadLibraryFunctions<TEspeakApi>("libespeak-ng.so.1", "speech",
        [](TSharedLibrary& library, TEspeakApi& api) {
            return true MIRELO_ESPEAK_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION);
        });
    return api;
}

} // namespace mirelo::platform
