/*
 * Wraps a dlopen handle that is closed on destruction unless KeepLoaded forgets it; Open logs the
 * load or the loader's error, and Symbol logs a missing function. The soname and purpose pointers
 * are stored as given, so they must outlive the object.
 */
#include "platform/shared_library.h"

#include "platform/log.h"

#include <dlfcn.h>

namespace mirelo::platform {

TSharedLibrary::TSharedLibrary(void* handle, const char* soname, const char* purpose)
    : FHandle(handle)
    , FSoname(soname)
    , FPurpose(purpose)
{
}

TSharedLibrary::~TSharedLibrary()
{
    if (FHandle)
        dlclose(FHandle);
}

std::unique_ptr<TSharedLibrary> TSharedLibrary::Open(const char* soname, const char* purpose)
{
    // Local: its symbols stay out of the global scope, where a later library
    // could bind to them by accident.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may answer null, so the message falls back to a fixed text.
        const char* why = dlerror();
        qCWarning(lcPlatform, "%s: %s could not be loaded (%s)", purpose, soname, why ? why : "unknown error");
        return nullptr;
    }
    qCInfo(lcPlatform, "%s: loaded %s", purpose, soname);
    return std::unique_ptr<TSharedLibrary>(new TSharedLibrary(handle, soname, purpose));
}

void* TSharedLibrary::Symbol(const char* name)
{
    // Clears any loader error left pending by earlier calls before this lookup.
    dlerror();
    void* symbol = dlsym(FHandle, name);
    if (!symbol)
        qCWarning(lcPlatform, "%s: %s has no function %s", FPurpose, FSoname, name);
    return symbol;
}

// Forgetting the handle makes the destructor skip dlclose, so the library stays mapped and its
// functions stay callable.
void TSharedLibrary::KeepLoaded() { FHandle = nullptr; }

} // namespace mirelo::platform
