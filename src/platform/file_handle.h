#pragma once

// TFileHandle: one open operating-system file, closed when the object goes.
// It holds the open-by-mode rules of the file streams (read, write-only,
// read-write, create), retries calls interrupted by a signal, and offers the
// positional transfers, fsync, and the advisory locks the table files use (a
// short exclusive lock, and a shared presence lock). TFolderLock locks a
// folder itself.

#include <QString>

#include <cstdint>

namespace mirelo::platform {

enum class TOpenAccess { Read, Write, ReadWrite, Create };

struct TOpenOptions {
    TOpenAccess Access = TOpenAccess::Read;
    // Refuse a name whose last component is a symbolic link (for names that
    // come from content, so that a write cannot be sent elsewhere by a link).
    bool NoFollow = false;
};

class TFileHandle {
public:
    TFileHandle() = default;
    ~TFileHandle() { Close(); }
    TFileHandle(TFileHandle&& other) noexcept : FFd(other.Release()) {}
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    // Opens path; false (with errno set) when the system refuses or path is
    // a folder. Create truncates an existing file (mode 0644 for a new one).
    bool Open(const QString& path, TOpenOptions options);
    // The access of a stream open mode (fmOpenRead, fmOpenWrite,
    // fmOpenReadWrite, fmCreate; share flags ignored).
    static TOpenAccess AccessOfMode(uint16_t mode);

    bool Valid() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    void Close();
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

    // Sequential transfers at the file position; they answer the bytes moved
    // (fewer at the end of the file or on an error, errno then set).
    int64_t ReadAll(void* data, int64_t count);
    int64_t WriteAll(const void* data, int64_t count);
    // Positional transfers; the same answers.
    int64_t PReadAll(void* data, int64_t count, int64_t offset) const;
    int64_t PWriteAll(const void* data, int64_t count, int64_t offset) const;
    // The file's length; -1 when fstat fails.
    int64_t Size() const;
    bool Truncate(int64_t size) const;
    bool Sync() const;

    // An exclusive advisory lock on the file's bytes, shared by no other open
    // of it (in this process or another); waits until it is free and answers
    // false only when the system refuses it. Each lock belongs to this
    // handle's open file, so two handles of one process exclude each other as
    // two processes do. Holders keep it for one operation, or for a short
    // lease (TLockLease), never indefinitely.
    bool Lock() const;
    // Lock without waiting: false (errno EAGAIN) when another open holds it.
    bool TryLock() const;
    void Unlock() const;

    // Presence: a shared advisory lock every writer of a table holds while
    // it has the file open, on a byte far past any data (apart from Lock's
    // bytes), so that a handle can tell whether it is the only one open.
    bool HoldPresence() const;
    // True when another open of the file (in this process or another) holds
    // its presence; also true when the system cannot tell.
    bool OthersPresent() const;

private:
    int FFd = -1;
};

// Holds a handle's lock for the length of a scope.
class TFileLockGuard {
public:
    explicit TFileLockGuard(const TFileHandle& handle)
        : FHandle(handle)
        , FLocked(handle.Lock())
    {
    }
    ~TFileLockGuard()
    {
        if (FLocked)
            FHandle.Unlock();
    }
    TFileLockGuard(const TFileLockGuard&) = delete;
    TFileLockGuard& operator=(const TFileLockGuard&) = delete;
    bool Locked() const { return FLocked; }

private:
    const TFileHandle& FHandle;
    bool FLocked;
};

// An exclusive advisory lock on a folder: flock on the folder's own
// descriptor, so that nothing that stands at a name inside it is opened (or
// followed, or truncated) for it. The lock belongs to this object's open of
// the folder: two locks of one process exclude each other as two processes'
// do. It goes with the object, and with its process, so that a program that
// is killed holds up nobody; a child process started later does not inherit
// it (the descriptor is closed on exec).
class TFolderLock {
public:
    enum class TTry {
        Held, // this object holds the lock now
        Busy, // another open of the folder holds it
        Failed, // the folder cannot be opened, or its file system has no such locks (errno says why)
    };

    TFolderLock() = default;
    ~TFolderLock() { Release(); }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    // Takes the lock of folder without waiting (Held at once when this
    // object holds it already, whatever folder is).
    TTry TryLock(const QString& folder);
    bool Held() const { return FFd >= 0; }
    // Lets it go (nothing when it is not held).
    void Release();

private:
    int FFd = -1;
};

// The system's text for an errno value.
QString SystemErrorText(int err);

// Test programs turn the disk syncs of TFileHandle::Sync and of the whole-file
// helpers off: nothing a test can check depends on data surviving a power cut
// (data written before a process dies is in the file either way), and every
// sync waits for the disk. Sync then answers true at once. The program never
// calls this; the test mains do unless MIRELO_TEST_DISK_SYNC is set.
void SetDiskSyncForTesting(bool enabled);
bool DiskSyncEnabled();

} // namespace mirelo::platform
