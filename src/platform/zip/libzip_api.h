#pragma once

// The libzip functions the archive operations call, from libzip opened on
// first use (shared_library.h). Only this folder includes it.

#include "platform/shared_library.h"

#include <zip.h>

namespace mirelo::platform {

#define MIRELO_LIBZIP_FUNCTIONS(X) \
    X(zip_, close) \
    X(zip_, dir_add) \
    X(zip_, discard) \
    X(zip_, error_code_system) \
    X(zip_, error_code_zip) \
    X(zip_, error_fini) \
    X(zip_, error_init) \
    X(zip_, error_init_with_code) \
    X(zip_, error_set) \
    X(zip_, error_strerror) \
    X(zip_, error_to_data) \
    X(zip_, fclose) \
    X(zip_, file_add) \
    X(zip_, file_get_error) \
    X(zip_, file_get_external_attributes) \
    X(zip_, file_strerror) \
    X(zip_, fopen_index) \
    X(zip_, fread) \
    X(zip_, get_error) \
    X(zip_, get_num_entries) \
    X(zip_, open_from_source) \
    X(zip_, source_buffer) \
    X(zip_, source_buffer_create) \
    X(zip_, source_close) \
    X(zip_, source_free) \
    X(zip_, source_function_create) \
    X(zip_, source_keep) \
    X(zip_, source_make_command_bitmap) \
    X(zip_, source_open) \
    X(zip_, source_read) \
    X(zip_, source_seek_compute_offset) \
    X(zip_, source_stat) \
    X(zip_, stat_index) \
    X(zip_, stat_init) \
    X(zip_, strerror) \

struct TLibzipApi {
    MIRELO_LIBZIP_FUNCTIONS(MIRELO_LIBRARY_FUNCTION)
};

// The functions, or null (logged once) when libzip cannot be loaded.
const TLibzipApi* LibzipApi();

} // namespace mirelo::platform
