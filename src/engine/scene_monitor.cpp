/*
 * Builds a re-entrant monitor on a plain mutex: the holder's thread id and a depth count turn
 * nested entry by the same thread into an increment. A count of threads blocked in lock() lets
 * TryEnterBehindWaiters step aside for them. A thread-local pointer names the scene whose
 * background work this thread runs, and nested scopes save and restore it.
 */
#include "engine/scene_monitor.h"

namespace mirelo {

namespace {

thread_local TVXScene* tBackgroundScene = nullptr;

} // namespace

void TSceneMonitor::Took()
{
    FOwner.store(std::this_thread::get_id(), std::memory_order_release);
    FDepth = 1;
}

void TSceneMonitor::lock()
{
    if (HeldByThisThread()) {
        ++FDepth;
        return;
    }
    FWaiting.fetch_add(1, std::memory_order_acq_rel);
    FMutex.lock();
    FWaiting.fetch_sub(1, std::memory_order_acq_rel);
    Took();
}

bool TSceneMonitor::try_lock()
{
    if (HeldByThisThread()) {
        ++FDepth;
        return true;
    }
    if (!FMutex.try_lock())
        return false;
    Took();
    return true;
}

bool TSceneMonitor::TryEnterBehindWaiters()
{
    if (HeldByThisThread()) {
        ++FDepth;
        return true;
    }
    if (FWaiting.load(std::memory_order_acquire) > 0)
        return false;
    return try_lock();
}

void TSceneMonitor::unlock()
{
    if (--FDepth > 0)
        return;
    // The owner is cleared before the mutex is released; otherwise a later lock() on this thread
    // would see itself as holder and skip the mutex.
    FOwner.store(std::thread::id(), std::memory_order_release);
    FMutex.unlock();
}

bool InBackgroundThread()
{
    return tBackgroundScene != nullptr;
}

TVXScene* BackgroundScene()
{
    return tBackgroundScene;
}

TBackgroundThreadScope::TBackgroundThreadScope(TVXScene& scene)
    : FOuter(tBackgroundScene)
{
    tBackgroundScene = &scene;
}

TBackgroundThreadScope::~TBackgroundThreadScope()
{
    tBackgroundScene = FOuter;
}

} // namespace mirelo
