#include "platform/sndfile/sndfile_api.h"

namespace mirelo::platform {

const TSndfileApi* SndfileApi()
{
    static const TSndfileApi* const api = LoadLibraryFunctions<TSndfileApi>("libsndfile.so.1", "sound decoding",
        [](TSharedLibrary& library, TSndfileApi& api) {
            return true MIRELO_SNDFILE_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION);
        });
    return api;
}

} // namespace mirelo::platform
