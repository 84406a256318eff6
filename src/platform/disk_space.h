#pragma once

// Free space on the file system of a folder: its bytes, and the files and
// folders it can still hold. Figures that cannot be real (counts whose product
// overflows, more free than the whole, a file system that states no size, as
// some network and FUSE file systems report) count as unknown, never as no
// room: the writes then tell.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace mirelo::platform {

// Bytes that this user may still write on the file system holding folder (the
// nearest folder of the path that exists, for one not made yet); -1 when
// folder is empty or nothing of it can be asked.
int64_t GetDiskFreeBytes(const QString& folder);

// What the file system holding folder (the nearest folder of the path that
// exists) has room for.
struct TDiskRoom {
    // Bytes this user may still write (GetDiskFreeBytes); -1 when unknown.
    int64_t FreeBytes = -1;
    // Files and folders that may still be made (its free inodes); -1 when the
    // file system keeps no such count.
    int64_t FreeNames = -1;
    // The unit a file's bytes take space in (a file of one byte takes one).
    int64_t BlockSize = 4096;
    // The file system's device: two folders with the same one share its room.
    uint64_t Device = 0;
};
TDiskRoom GetDiskRoom(const QString& folder);

// What a file of bytes takes on a file system of blockSize blocks: whole
// blocks (a block size of 0 or less counts as 1).
inline int64_t WholeBlocks(int64_t bytes, int64_t blockSize)
{
    const int64_t block = blockSize > 0 ? blockSize : 1;
    return (bytes + block - 1) / block * block;
}

// Tests answer for the file system's free bytes (GetDiskFreeBytes and
// GetDiskRoom); an empty function restores the real ones.
void SetDiskFreeBytesForTesting(std::function<int64_t(const QString& folder)> provider);

// What the system says of a file system's room (statvfs), in its own units.
struct TFileSystemCounts {
    uint64_t Blocks = 0; // f_blocks: the whole, in BlockSize units
    uint64_t BlocksAvailable = 0; // f_bavail: free to this user
    uint64_t BlockSize = 0; // f_frsize
    uint64_t Files = 0; // f_files: inodes in all (0: not counted)
    uint64_t FilesAvailable = 0; // f_favail
};
// Tests answer for the counts of the file system found for a folder (the path
// asked is the nearest existing folder); nothing keeps the system's. An empty
// function restores the system's counts.
void SetFileSystemCountsForTesting(std::function<std::optional<TFileSystemCounts>(const QString& path)> counts);

} // namespace mirelo::platform
