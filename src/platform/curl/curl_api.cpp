/*
 * Loads the libcurl function table on the first call and hands every later caller the same
 * pointer.
 */
#include "platform/curl/curl_api.h"

namespace mirelo::platform {

const TCurlApi* CurlApi()
{
    static const TCurlApi* const api = LoadLibraryFunctions<TCurlApi>("libcurl.so.4", "downloads",
        [](TSharedLibrary& library, TCurlApi& api) { return true MIRELO_CURL_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION); });
    return api;
}

} // namespace mirelo::platform
