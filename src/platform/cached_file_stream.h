#pragma once

// A file stream for files that are read and written in many small steps
// (table records, headers, memo blocks): every write goes straight to the file
// (it has reached the file when Write returns), and reads are served from a
// page cache in memory.
//
// Every stream open on the same file in this process shares one cache, so a
// write through one stream is seen at once by a read through another. Other
// processes may write the file too: the cache compares the file's length,
// modification and change times with those it last saw before it serves a
// read, a length or Changes, and reads every page anew when they moved. That
// look costs a system call, so it is made at most once per tick of the
// system's clock (1-10 ms, 4 ms on Debian's kernels): a read sees every change
// that reached the file before the tick in which it is made. Opening a stream
// and Refresh look at the file at once, and ReadThrough reads the file itself.
// The cache holds a bounded number of pages and, when full, gives up one page
// for each page it loads.
//
// Positions and sizes are 64-bit; Seek and Position make no system calls.

#include "platform/file_handle.h"
#include "platform/stream.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TFileCache;

class TCachedFileStream final : public TStream {
public:
    // The modes of TFileStream: fmOpenRead, fmOpenReadWrite (fmOpenWrite opens
    // for reading and writing too), fmCreate; share flags are accepted and not
    // enforced. With noFollow a final symbolic link is refused. Raises
    // EFOpenError or EFCreateError with the file name.
    TCachedFileStream(const QString& fileName, uint16_t mode, bool noFollow = false);
    ~TCachedFileStream() override;

    TCachedFileStream(const TCachedFileStream&) = delete;
    TCachedFileStream& operator=(const TCachedFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    // Writes to the file at once; answers the bytes the file took (fewer when
    // the system refused the rest: a full disk, a size limit), 0 on a stream
    // opened read-only.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Truncates or extends the file at once. Raises EStreamError on a
    // read-only stream or when the system refuses.
    void SetSize(int64_t newSize) override;
    int64_t Size() override;

    const QString& FileName() const { return FFileName; }
    bool Writable() const { return FWritable; }
    // Asks the system to make the file's data durable (fsync); false when it
    // fails. True on a read-only stream, which has nothing of its own to push.
    bool Flush();
    bool FlushToDisk() { return Flush(); }
    // Flush for every writable stream of the process; false when one failed.
    static bool FlushAll();

    // Looks at the file now (not once a tick): when another process changed
    // it, its length is taken again and every page is read anew.
    void Refresh();
    // Reads count bytes at offset from the file itself (not from the cache)
    // and puts them into the cached copy; false when fewer were there.
    bool ReadThrough(void* buffer, int64_t count, int64_t offset);

    // A number that changes whenever the bytes this process knows of the
    // file change (through any of its streams, or when a look finds that
    // another process changed the file), so that a reader keeping what it
    // read can tell when to read again.
    uint64_t Changes() const;

    // The exclusive advisory lock of the file (see TFileHandle::Lock); needs a
    // writable stream. Hold it with platform::TFileLockGuard(stream.Handle()).
    const platform::TFileHandle& Handle() const { return FHandle; }

private:
    QString FFileName;
    platform::TFileHandle FHandle;
    bool FWritable = false;
    int64_t FPosition = 0;
    std::shared_ptr<TFileCache> FCache;
};

} // namespace mirelo
