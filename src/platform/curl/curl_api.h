/*
 * Lists the libcurl entry points once, in an X-macro, and builds both the table's fields and the
 * lookup that fills them from that list. Adding a name to the list adds a field and its lookup
 * together.
 */
#pragma once

// The libcurl functions the transport calls, from libcurl opened on first use
// (shared_library.h). Only this folder includes it.

#include "platform/shared_library.h"

#include <curl/curl.h>

namespace mirelo::platform {

// Each entry is a prefix and a name, and the caller passes the macro X, which is expanded once per
// entry. The transport calls each function by the name part alone, as in Curl().easy_init. If a
// function the transport calls is dropped from this list, the build fails rather than the program
// failing at run time.
#define MIRELO_CURL_FUNCTIONS(X)                                                                                       \
    X(curl_, global_init)                                                                                              \
    X(curl_, easy_init)                                                                                                \
    X(curl_, easy_cleanup)                                                                                             \
    X(curl_, easy_reset)                                                                                               \
    X(curl_, easy_setopt)                                                                                              \
    X(curl_, easy_getinfo)                                                                                             \
    X(curl_, easy_strerror)                                                                                            \
    X(curl_, multi_init)                                                                                               \
    X(curl_, multi_cleanup)                                                                                            \
    X(curl_, multi_add_handle)                                                                                         \
    X(curl_, multi_remove_handle)                                                                                      \
    X(curl_, multi_perform)                                                                                            \
    X(curl_, multi_info_read)                                                                                          \
    X(curl_, multi_poll)                                                                                               \
    X(curl_, multi_wakeup)

// Holds one field per listed entry, named by its second part. CurlApi fills the fields from the
// opened library.
struct TCurlApi {
    MIRELO_CURL_FUNCTIONS(MIRELO_LIBRARY_FUNCTION)
};

// The functions, or null (logged once) when libcurl cannot be loaded.
const TCurlApi* CurlApi();

} // namespace mirelo::platform
