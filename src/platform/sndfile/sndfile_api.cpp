/*
 * Gives the sound decoder its libsndfile function table through one function-local TLibraryTable,
 * which keeps the loaded table, the current name and the last failure for every caller.
 */
#include "platform/sndfile/sndfile_api.h"

namespace mirelo::platform {

namespace {

TLibraryTable<TSndfileApi>& SndfileLibrary()
{
    static TLibraryTable<TSndfileApi> table("libsndfile.so.1", "sound decoding",
        [](TSharedLibrary& library, TSndfileApi& api) {
            // true starts the && chain the macro extends, so the first missing function fails the
            // load.
            return true MIRELO_SNDFILE_FUNCTIONS(MIRELO_FIND_LIBRARY_FUNCTION);
        });
    return table;
}

} // namespace

const TSndfileApi* SndfileApi(bool tryAgain) { return SndfileLibrary().Load(tryAgain); }

void SetSndfileLibraryName(const std::string& soname) { SndfileLibrary().SetName(soname); }

} // namespace mirelo::platform
