/*
 * Looks up libzip's functions once and returns that same table to every caller.
 */
#include "platform/zip/libzip_api.h"

namespace mirelo::platform {

const TLibzipApi* LibzipApi()
{
    // A static local is initialised once, even under concurrent first calls.
    static const TLibzipApi* const api = LoadLibraryFunctions<TLibzipApi>("libzip.so.4", "zip archives",
        [](TSharedLibrary& library, TLibzipApi& api) {
            return true MIRELO_LIBZIP_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION);
        });
    return api;
}

} // namespace mirelo::platform
