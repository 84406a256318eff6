#include "platform/lock_lease.h"

#include "platform/file_handle.h"
#include "platform/paint_threads.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace mirelo::platform {

namespace {

using TClock = std::chrono::steady_clock;

// The time of a TManualLeaseClock while one exists.
std::atomic<bool> ManualClock { false };
std::atomic<TClock::rep> ManualNow { 0 };

TClock::rep Now()
{
    if (ManualClock.load(std::memory_order_acquire))
        return ManualNow.load(std::memory_order_acquire);
    return TClock::now().time_since_epoch().count();
}

} // namespace

// The process's lease thread and the leases it watches. Lock order: a
// lease's mutex, then FMutex; the thread, holding FMutex, only tries a
// lease's mutex.
class TLeaseThread {
public:
    static TLeaseThread& Instance()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            FInstance = new TLeaseThread();
            // A forked child has no lease thread, and its copy of this one's
            // mutex and condition may be in a state only the parent's threads
            // could end: it starts afresh (the copy stays unused). The locks
            // its parent keeps are its parent's to let go.
            ::pthread_atfork([] { FInstance->FMutex.lock(); }, [] { FInstance->FMutex.unlock(); },
                [] { FInstance = new TLeaseThread(); });
        });
        return *FInstance;
    }

    // With lease's mutex held.
    void Watch(TLockLease* lease)
    {
        std::lock_guard lock(FMutex);
        FLeases.push_back(lease);
        if (!FRunning) {
            FRunning = true;
            std::thread([this] { Run(); }).detach();
        }
        FWake.notify_one();
    }

    // With lease's mutex held.
    void Forget(TLockLease* lease)
    {
        std::lock_guard lock(FMutex);
        FLeases.erase(std::remove(FLeases.begin(), FLeases.end(), lease), FLeases.end());
    }

    // The clock moved: the thread looks at every lease again.
    void Wake()
    {
        std::lock_guard lock(FMutex);
        FWake.notify_one();
    }

private:
    TLeaseThread() = default;

    void Run()
    {
        UseEveryCore();
        std::unique_lock lock(FMutex);
        for (;;) {
            if (FLeases.empty()) {
                FWake.wait(lock);
                continue;
            }
            const TClock::rep now = Now();
            TClock::rep next = std::numeric_limits<TClock::rep>::max();
            for (size_t i = 0; i < FLeases.size();) {
                TLockLease* lease = FLeases[i];
                TClock::rep until = lease->FIdleUntil.load(std::memory_order_relaxed);
                if (until <= now) {
                    std::unique_lock owner(lease->FMutex, std::try_to_lock);
                    if (!owner) {
                        // In use: it is renewed or let go when its owner is done.
                        until = now + std::chrono::duration_cast<TClock::duration>(std::chrono::milliseconds(1)).count();
                    } else {
                        until = lease->FIdleUntil.load(std::memory_order_relaxed);
                        if (until <= now) {
                            lease->ReleaseLocked();
                            FLeases.erase(FLeases.begin() + ptrdiff_t(i));
                            continue;
                        }
                    }
                }
                next = std::min(next, until);
                ++i;
            }
            // (a manual clock's time need not be the steady clock's)
            if (!FLeases.empty())
                FWake.wait_for(lock, TClock::duration(next - now));
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<TLockLease*> FLeases; // every lease that keeps its lock
    bool FRunning = false;
    // Never destroyed: leases of static objects may go after it would.
    static inline TLeaseThread* FInstance = nullptr;
};

TLockLease::TLockLease(std::chrono::milliseconds idle)
    : FIdle(idle)
{
}

TLockLease::~TLockLease()
{
    // Always under the mutex: the lease thread may be letting the lock go
    // this moment, and touches the lease until it lets the mutex go.
    std::lock_guard guard(FMutex);
    if (FHandle) {
        TLeaseThread::Instance().Forget(this);
        ReleaseLocked();
    }
}

bool TLockLease::Take(const TFileHandle& handle)
{
    {
        std::lock_guard guard(FMutex);
        if (FHandle)
            return true;
    }
    if (!handle.Lock())
        return false;
    std::lock_guard guard(FMutex);
    FHandle = &handle;
    FKept.store(true, std::memory_order_release);
    FOwner = ::getpid();
    Renew();
    TLeaseThread::Instance().Watch(this);
    return true;
}

void TLockLease::Renew() { FIdleUntil.store(Now() + FIdle.count(), std::memory_order_relaxed); }

void TLockLease::Release()
{
    if (!FKept.load(std::memory_order_acquire))
        return; // nothing kept (the common case: a move, a read)
    std::lock_guard guard(FMutex);
    if (!FHandle)
        return;
    TLeaseThread::Instance().Forget(this);
    ReleaseLocked();
}

void TLockLease::ReleaseLocked()
{
    // A forked child shares its parent's open files, and with them the
    // parent's locks: only the process that took the lock lets it go.
    if (FHandle && FOwner == ::getpid())
        FHandle->Unlock();
    FHandle = nullptr;
    FKept.store(false, std::memory_order_release);
}

TManualLeaseClock::TManualLeaseClock()
{
    ManualNow.store(TClock::now().time_since_epoch().count(), std::memory_order_release);
    ManualClock.store(true, std::memory_order_release);
}

TManualLeaseClock::~TManualLeaseClock()
{
    ManualClock.store(false, std::memory_order_release);
    TLeaseThread::Instance().Wake();
}

void TManualLeaseClock::Advance(std::chrono::milliseconds by)
{
    ManualNow.fetch_add(std::chrono::duration_cast<TClock::duration>(by).count(), std::memory_order_acq_rel);
    TLeaseThread::Instance().Wake();
}

} // namespace mirelo::platform
