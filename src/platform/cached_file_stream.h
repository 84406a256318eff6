#pragma once

// A file stream with a page cache in memory, for files that are read and
// written in many small steps (table records, headers, memo blocks).
//
// Every stream open on the same file in this process shares one cache, so a
// write through one stream is seen at once by a read through another, as with
// unbuffered file handles. Writes stay in the cache until Flush, until the
// stream is destroyed, or until the cache holds too much changed data; they
// then reach the file page by page in the order of each page's last change, so
// that data written before a header is on the file before that header.
// Other processes see the data once it is flushed; this process does not see
// later changes of other processes to pages it has already cached.
//
// Positions and sizes are 64-bit; Seek and Position make no system calls.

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
    // enforced. Raises EFOpenError or EFCreateError with the file name.
    TCachedFileStream(const QString& fileName, uint16_t mode);
    // Flushes; a failing flush here is not reported.
    ~TCachedFileStream() override;

    TCachedFileStream(const TCachedFileStream&) = delete;
    TCachedFileStream& operator=(const TCachedFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    // Answers 0 on a stream opened read-only.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Flushes, then truncates or extends the file at once. Raises EStreamError
    // on a read-only stream or when the system refuses.
    void SetSize(int64_t newSize) override;
    int64_t Size() override;

    const QString& FileName() const { return FFileName; }
    bool Writable() const { return FWritable; }
    // Writes the changed data of the shared cache to the file; false when the
    // system refuses a write (the data stays cached). True on a read-only
    // stream, which has nothing of its own to write.
    bool Flush();
    // Flush, then push the file's data to the disk (fsync).
    bool FlushToDisk();
    // Flushes every writable stream of the process; the program calls it at
    // safe points (after a frame's scripts, when it goes to the background),
    // so that a crash loses at most what changed since. False when a write
    // was refused.
    static bool FlushAll();

private:
    QString FFileName;
    int FHandle = -1;
    bool FWritable = false;
    int64_t FPosition = 0;
    std::shared_ptr<TFileCache> FCache;
};

} // namespace mirelo
