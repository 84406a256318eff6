#pragma once

// Free space on the file system of a folder.

#include <QString>

#include <cstdint>
#include <functional>

namespace mirelo::platform {

// Bytes that this user may still write on the file system holding folder (the
// nearest folder of the path that exists, for one not made yet); -1 when
// folder is empty or nothing of it can be asked.
int64_t GetDiskFreeBytes(const QString& folder);

// Tests answer for the file system; an empty function restores the real one.
void SetDiskFreeBytesForTesting(std::function<int64_t(const QString& folder)> provider);

} // namespace mirelo::platform
