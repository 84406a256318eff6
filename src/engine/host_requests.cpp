/*
 * Keeps a bounded queue of closures that background threads post for the user-interface thread,
 * all guarded by one mutex. Post adds a request or drops it once MaxQueued are waiting. It logs
 * only the first drop until RunPosted or Clear resets the overflow flag. RunPosted takes the whole
 * queue under the lock and runs it outside the lock.
 */
#include "engine/host_requests.h"

#include "engine/engine_log.h"

namespace mirelo {

bool THostRequests::Post(std::function<void()> request, const QString& what)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (int32_t(FQueue.size()) >= MaxQueued) {
        // Every drop is counted, though only the first of an overflow is logged.
        ++FDropped;
        if (!FOverflowing) {
            FOverflowing = true;
            qCWarning(lcEngine).noquote()
                << QStringLiteral("background work asked the host for more than %1 things in one frame; %2 dropped")
                       .arg(MaxQueued)
                       .arg(what);
        }
        return false;
    }
    FQueue.push_back(std::move(request));
    return true;
}

int32_t THostRequests::RunPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // The batch is swapped out so that requests run without the lock held. A request may
        // therefore Post again without deadlock, and what it posts waits for the next call.
        batch.swap(FQueue);
        // Resetting here lets the next overflow log a line again.
        FOverflowing = false;
    }
    for (auto& request : batch)
        request();
    return int32_t(batch.size());
}

void THostRequests::Clear()
{
    // Declared before the lock, so the dropped closures are destroyed after the lock is released.
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(FLock);
    dropped.swap(FQueue);
    FOverflowing = false;
}

int32_t THostRequests::Count() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return int32_t(FQueue.size());
}

int64_t THostRequests::Dropped() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FDropped;
}

} // namespace mirelo
