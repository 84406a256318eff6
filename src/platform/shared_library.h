#pragma once

// Libraries the program needs only for some of its work (sound output and
// decoding, downloads, archives, speech) are opened when that work first asks
// for them, not by the loader at start-up: mapping and binding them and the
// sixty-odd libraries they pull in would cost every start tens of
// milliseconds. Each backend declares the functions it calls as a table of
// pointers, filled once from the library (LoadLibraryFunctions), and asks for
// the table where its work starts; a missing library or function gives one
// log line and a null table, and the backend fails the way it fails without
// a device or a network.
//
// A library once opened stays loaded until the process ends (threads and
// callbacks it started may still run), so the tables stay valid.

#include <memory>

namespace mirelo::platform {

class TSharedLibrary {
public:
    // Opens soname (a file name the system's loader finds, with its ABI
    // version); null, with a warning naming purpose (what goes without it),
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

} // namespace mirelo::platform

// Helpers for a backend's table of functions: a list macro names each
// function as X(prefix, name), e.g. X(curl_, easy_init); the table declares
// `decltype(&::curl_easy_init) easy_init` and the loader finds
// "curl_easy_init".
#define MIRELO_LIBRARY_FUNCTION(prefix, name) decltype(&::prefix##name) name = nullptr;
#define MIRELO_FIND_LIBRARY_FUNCTION(prefix, name) &&library.Find(api.name, #prefix #name)
