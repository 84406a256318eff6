#pragma once

// Libraries the program needs only for some of its work (sound output and
// decoding, downloads, archives, speech) are opened at run time, not by the
// loader at start-up: mapping and binding them and the sixty-odd libraries
// they pull in would cost every start tens of milliseconds before its first
// frame. Each backend declares the functions it calls as a table of
// pointers, filled once from the library (LoadLibraryFunctions), and asks for
// the table where its work starts; a missing library or function gives one
// log line and a null table, and the backend fails the way it fails without
// a device or a network. The sound libraries are the exception: the course
// cannot run without them, so the sound start-up loads them behind the
// intro, and a missing one ends the program (audio_device.h).
//
// A library once opened stays loaded until the process ends (threads and
// callbacks it started may still run), so the tables stay valid.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace mirelo::platform {

class TSharedLibrary {
public:
    // Opens soname (a file name the system's loader finds, with its ABI
    // version); null, with a warning naming purpose (the work that needs it),
    // when it cannot be opened.
    static std::unique_ptr<TSharedLibrary> Open(const char* soname, const char* purpose);
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Sets function to the library's symbol name; false, with a warning, when
    // it has none.
    template<typename F>
    bool Find(F*& function, const char* name)
    {
        function = reinterpret_cast<F*>(Symbol(name));
        return function != nullptr;
    }

    // Keeps the library loaded until the process ends.
    void KeepLoaded();

private:
    TSharedLibrary(void* handle, const char* soname, const char* purpose);
    void* Symbol(const char* name);
    void* FHandle = nullptr;
    const char* FSoname = nullptr;
    const char* FPurpose = nullptr;
};

// Opens soname once and fills a table of its functions with find(library,
// table): the table, or null when the library or one of the functions is
// missing (logged). Used from a function-local static, which makes the first
// call thread-safe.
template<typename Api, typename Find>
const Api* LoadLibraryFunctions(const char* soname, const char* purpose, Find find)
{
    std::unique_ptr<TSharedLibrary> library = TSharedLibrary::Open(soname, purpose);
    if (!library)
        return nullptr;
    auto api = std::make_unique<Api>();
    if (!find(*library, *api))
        return nullptr;
    library->KeepLoaded();
    return api.release(); // lives as long as the library
}

// A library's table of functions loaded on request under a name that can be
// set until it loads (the sound libraries, whose names a setting may change).
// Unlike LoadLibraryFunctions a failed load can be tried again: a request
// after a failure answers null at once (no further search, no further log
// line) until the name is set again or the request asks to try again. Once
// loaded, the table stays and later names are ignored. Thread-safe.
template<typename Api>
class TLibraryTable {
public:
    using TFind = bool (*)(TSharedLibrary& library, Api& api);

    TLibraryTable(const char* soname, const char* purpose, TFind find)
        : FDefaultName(soname)
        , FName(soname)
        , FPurpose(purpose)
        , FFind(find)
    {
    }
    TLibraryTable(const TLibraryTable&) = delete;
    TLibraryTable& operator=(const TLibraryTable&) = delete;

    // The name the next load uses; empty for the usual one.
    void SetName(const std::string& soname)
    {
        std::lock_guard lock(FMutex);
        FName = soname.empty() ? FDefaultName : soname;
        FFailed = false;
    }
    // The table, loading the library when it is not loaded yet; null (logged)
    // when it or one of its functions is missing. After a failed load only a
    // new name or again loads once more.
    const Api* Load(bool again = false)
    {
        if (const Api* api = FApi.load(std::memory_order_acquire))
            return api;
        std::lock_guard lock(FMutex);
        const Api* api = FApi.load(std::memory_order_relaxed);
        if (!api && (!FFailed || again)) {
            api = LoadLibraryFunctions<Api>(FName.c_str(), FPurpose, FFind);
            FApi.store(api, std::memory_order_release);
            FFailed = !api;
        }
        return api;
    }

private:
    const char* FDefaultName;
    std::mutex FMutex;
    std::string FName; // guarded by FMutex
    bool FFailed = false; // the last load failed (guarded by FMutex)
    const char* FPurpose;
    TFind FFind;
    std::atomic<const Api*> FApi { nullptr };
};

} // namespace mirelo::platform

// Helpers for a backend's table of functions: a list macro names each
// function as X(prefix, name), e.g. X(curl_, easy_init); the table declares
// `decltype(&::curl_easy_init) easy_init` and the loader finds
// "curl_easy_init".
#define MIRELO_LIBRARY_FUNCTION(prefix, name) decltype(&::prefix##name) name = nullptr;
#define MIRELO_FIND_LIBRARY_FUNCTION(prefix, name) &&library.Find(api.name, #prefix #name)
