#pragma once

// Reading a large part of a file into memory at once: copying tens of
// megabytes out of the system's file cache takes one core several
// milliseconds, so a large read is split among a few threads (at most 4, one
// per core, each part at least 4 MiB), each with its own positioned read. The
// threads are joined before the call returns, and each writes its own part of
// the buffer only.

#include "platform/file_handle.h"

#include <cstdint>

namespace mirelo::platform {

// Reads count bytes at offset of file into data; false when fewer were there
// (or a read failed). Without threads to spare, or for a smaller read, one
// read on the calling thread.
bool PReadAllSplit(const TFileHandle& file, void* data, int64_t count, int64_t offset);

} // namespace mirelo::platform
