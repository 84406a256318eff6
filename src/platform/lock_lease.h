#pragma once

// TLockLease: a file's exclusive lock (TFileHandle::Lock) kept by one owner
// between short operations, so that a burst of them takes it once, and let go
// once the owner has left it idle for a short while. Another handle, in this
// process or another, that waits for the lock then waits for at most that
// idle time, even when the owner does nothing more for hours.
//
// The lease's mutex guards the kept lock: the owner holds it (the lease is
// BasicLockable, and recursive) around every operation that uses or changes
// it, and the lease thread, a single process-wide thread that wakes when a
// lease's idle time runs out, lets the lock go only under it, and only when
// the owner has not used it again meanwhile. Leases never block the lease
// thread: one whose mutex is busy is looked at again shortly after.
//
// The idle times run on the steady clock; tests drive them by hand with a
// TManualLeaseClock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace mirelo::platform {

class TFileHandle;

class TLockLease {
public:
    // How long a kept lock stays unused before it is let go.
    static constexpr std::chrono::milliseconds DefaultIdle { 20 };

    explicit TLockLease(std::chrono::milliseconds idle = DefaultIdle);
    // Lets the lock go.
    ~TLockLease();
    TLockLease(const TLockLease&) = delete;
    TLockLease& operator=(const TLockLease&) = delete;

    void lock() { FMutex.lock(); }
    void unlock() { FMutex.unlock(); }
    bool try_lock() { return FMutex.try_lock(); }

    // True while the lock is kept (with the mutex held, the answer holds
    // until the mutex is let go).
    bool Held() const { return FHandle != nullptr; }
    // Takes handle's lock and keeps it for the idle time; answers Held()
    // (false when the system refused the lock). It waits for the lock without
    // holding the mutex (unless the caller does), so the lease thread and
    // other threads that let leases go are not held up meanwhile. The handle
    // must outlive the kept lock (Release before closing it).
    bool Take(const TFileHandle& handle);
    // The kept lock was used just now: it stays for another idle time.
    // Costs no system call.
    void Renew();
    // Lets the lock go now (nothing when it is not kept). Another thread
    // than the owner's may miss a lock the owner takes at the same moment,
    // which then goes at its idle time.
    void Release();

private:
    friend class TLeaseThread;
    // Lets the lock go; with the mutex held.
    void ReleaseLocked();

    std::recursive_mutex FMutex;
    // Held() as the owner's thread may read it without the mutex: only that
    // thread takes the lock, so false there stays false until it does.
    std::atomic<bool> FKept { false };
    // The handle whose lock is kept, under FMutex; the lease thread watches
    // the lease while it is set.
    const TFileHandle* FHandle = nullptr;
    int64_t FOwner = 0; // the process that took the lock
    const std::chrono::steady_clock::duration FIdle;
    // When the kept lock is let go unless renewed (steady clock, in its ticks).
    std::atomic<std::chrono::steady_clock::rep> FIdleUntil { 0 };
};

// While one exists, the leases' idle times run on its time, which stands
// still (from the steady clock's time when it was made) until Advance moves
// it; the lease thread then looks at the leases again. Only one may exist at
// a time.
class TManualLeaseClock {
public:
    TManualLeaseClock();
    ~TManualLeaseClock();
    TManualLeaseClock(const TManualLeaseClock&) = delete;
    TManualLeaseClock& operator=(const TManualLeaseClock&) = delete;

    void Advance(std::chrono::milliseconds by);
};

} // namespace mirelo::platform
