/*
 * Wraps POSIX descriptors for the file layer. TFileHandle opens a file by access kind, moves whole
 * buffers sequentially or at offsets, syncs, and takes record locks that belong to its open file
 * description. TFolderLock takes a flock on a folder's own descriptor. Every blocking system call
 * goes through RetryOnInterrupt, so a signal never shows up as a failure. A process-wide atomic
 * flag lets tests make Sync skip fsync. The exclusive lock and the presence lock sit on disjoint
 * byte ranges of one open file, so a handle can hold presence while open and take the exclusive
 * lock around single operations.
 */
#include "platform/file_handle.h"

#include "platform/stream.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelo::platform {

namespace {

// Repeats the call while it answers a negative value with errno EINTR. Any other answer, success
// or failure, is returned as is with errno intact, for int and ssize_t results alike.
template<typename Call>
auto RetryOnInterrupt(Call call)
{
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Relaxed ordering is enough because the flag guards no other data; it only decides whether fsync
// runs.
std::atomic<bool> gDiskSync { true };

} // namespace

QString SystemErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

void SetDiskSyncForTesting(bool enabled) { gDiskSync.store(enabled, std::memory_order_relaxed); }

bool DiskSyncEnabled() { return gDiskSync.load(std::memory_order_relaxed); }

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    // Without this test, a self-move would close the descriptor and then take back -1.
    if (this != &other) {
        Close();
        FFd = other.Release();
    }
    return *this;
}

TOpenAccess TFileHandle::AccessOfMode(uint16_t mode)
{
    // The create mode is recognised in the high byte before the low two bits are looked at; any
    // low-bit value other than write or read-write opens for reading.
    if ((mode & 0xFF00) == fmCreate)
        return TOpenAccess::Create;
    switch (mode & 0x0003) {
    case fmOpenWrite:
        return TOpenAccess::Write;
    case fmOpenReadWrite:
        return TOpenAccess::ReadWrite;
    default:
        return TOpenAccess::Read;
    }
}

bool TFileHandle::Open(const QString& path, TOpenOptions options)
{
    Close();
    int flags = O_CLOEXEC;
    switch (options.Access) {
    case TOpenAccess::Read:
        flags |= O_RDONLY;
        break;
    case TOpenAccess::Write:
        flags |= O_WRONLY;
        break;
    case TOpenAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    case TOpenAccess::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    if (options.NoFollow)
        flags |= O_NOFOLLOW;
    const QByteArray name = QFile::encodeName(path);
    const int fd = RetryOnInterrupt([&] { return ::open(name.constData(), flags, 0644); });
    if (fd < 0)
        return false;
    // A directory can be opened read-only, so it is caught here and reported as EISDIR. st is
    // zeroed so that when fstat fails S_ISDIR is false and fstat's own errno is kept.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        // close may change errno, so the saved reason is restored for the caller.
        errno = err;
        return false;
    }
    FFd = fd;
    return true;
}

void TFileHandle::Close()
{
    if (FFd >= 0) {
        ::close(FFd); // no retry: Linux releases the descriptor even when interrupted
        FFd = -1;
    }
}

int64_t TFileHandle::ReadAll(void* data, int64_t count)
{
    auto* p = static_cast<char*>(data);
    int64_t done = 0;
    while (done < count) {
        // n == 0 is the end of the file and n < 0 an error with errno set; either stops the loop
        // and the bytes moved so far are answered. For example, 100 bytes asked of a 60-byte file
        // answer 60.
        const ssize_t n = RetryOnInterrupt([&] { return ::read(FFd, p + done, size_t(count - done)); });
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileHandle::WriteAll(const void* data, int64_t count)
{
    auto* p = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = RetryOnInterrupt([&] { return ::write(FFd, p + done, size_t(count - done)); });
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileHandle::PReadAll(void* data, int64_t count, int64_t offset) const
{
    auto* p = static_cast<char*>(data);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n
            = RetryOnInterrupt([&] { return ::pread(FFd, p + done, size_t(count - done), off_t(offset + done)); });
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileHandle::PWriteAll(const void* data, int64_t count, int64_t offset) const
{
    auto* p = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n
            = RetryOnInterrupt([&] { return ::pwrite(FFd, p + done, size_t(count - done), off_t(offset + done)); });
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileHandle::Size() const
{
    struct stat st {};
    if (::fstat(FFd, &st) != 0)
        return -1;
    return st.st_size;
}

bool TFileHandle::Truncate(int64_t size) const
{
    return RetryOnInterrupt([&] { return ::ftruncate(FFd, off_t(size)); }) == 0;
}

bool TFileHandle::Sync() const
{
    // With syncs off for tests this answers true without touching the descriptor.
    if (!DiskSyncEnabled())
        return true;
    return RetryOnInterrupt([&] { return ::fsync(FFd); }) == 0;
}

namespace {

// The presence byte: the last byte a lock can name. Lock covers every byte
// before it.
constexpr off_t kPresenceByte = std::numeric_limits<off_t>::max() - 1;

struct flock Range(short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    // l_len counts from l_start. Lock passes kPresenceByte as the length, so it covers bytes 0
    // through kPresenceByte - 1 and never the presence byte.
    lock.l_len = length;
    return lock;
}

} // namespace

bool TFileHandle::Lock() const
{
    struct flock lock = Range(F_WRLCK, 0, kPresenceByte);
    // F_OFD_SETLKW waits while a conflicting lock is held; the lock belongs to this open file
    // description, not to the process.
    return RetryOnInterrupt([&] { return ::fcntl(FFd, F_OFD_SETLKW, &lock); }) == 0;
}

bool TFileHandle::TryLock() const
{
    struct flock lock = Range(F_WRLCK, 0, kPresenceByte);
    return RetryOnInterrupt([&] { return ::fcntl(FFd, F_OFD_SETLK, &lock); }) == 0;
}

void TFileHandle::Unlock() const
{
    struct flock lock = Range(F_UNLCK, 0, kPresenceByte);
    ::fcntl(FFd, F_OFD_SETLK, &lock);
}

bool TFileHandle::HoldPresence() const
{
    struct flock lock = Range(F_RDLCK, kPresenceByte, 1);
    // A read lock never conflicts with other read locks, so every open can hold presence at once;
    // F_OFD_SETLK answers at once instead of waiting.
    return RetryOnInterrupt([&] { return ::fcntl(FFd, F_OFD_SETLK, &lock); }) == 0;
}

bool TFileHandle::OthersPresent() const
{
    // F_OFD_GETLK asks whether a write lock on the presence byte would conflict. This open's own
    // lock never conflicts with itself, so the answer is F_UNLCK exactly when no other open holds
    // presence.
    struct flock lock = Range(F_WRLCK, kPresenceByte, 1);
    if (::fcntl(FFd, F_OFD_GETLK, &lock) != 0)
        return true;
    return lock.l_type != F_UNLCK;
}

TFolderLock::TTry TFolderLock::TryLock(const QString& folder)
{
    // An object that already holds a lock answers Held without looking at folder.
    if (FFd >= 0)
        return TTry::Held;
    const QByteArray name = QFile::encodeName(folder);
    const int fd = RetryOnInterrupt([&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return TTry::Failed;
    // LOCK_NB turns a lock held elsewhere into EWOULDBLOCK, reported as Busy; any other error
    // becomes Failed.
    if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return err == EWOULDBLOCK ? TTry::Busy : TTry::Failed;
    }
    FFd = fd;
    return TTry::Held;
}

void TFolderLock::Release()
{
    // Closing the only descriptor of this open releases the flock; FFd is reset either way.
    if (FFd >= 0)
        ::close(FFd); // lets the lock go
    FFd = -1;
}

} // namespace mirelo::platform
