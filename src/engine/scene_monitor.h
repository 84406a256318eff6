#pragma once

// The scene's monitor and the background work that shares a scene with the
// frame loop.
//
// Everything that runs scripts or changes scene state holds the monitor: the
// player's frames (action passes, drawing, the task queue), loading, input,
// the viewer's painting, and each line of a background run (DoThread). The
// player's two scenes share one monitor, so a frame and a background line of
// either scene never overlap.
//
// The monitor is re-entrant for the thread that holds it. The user-interface
// thread waits for it with lock(); background work takes it only with
// TryEnterBehindWaiters, which leaves it to a waiting user-interface thread
// first, so a busy background loop cannot starve the frame loop.
//
// A thread that runs background work of a scene says so with
// TBackgroundThreadScope. Code that would reach the host or the player (events
// for the host, scene tasks) asks InBackgroundThread() and posts its request to
// the scene's request queue instead (TVXScene::ToHost), which the frame loop
// runs on the user-interface thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace mirelo {

class TVXScene;

class TSceneMonitor {
public:
    TSceneMonitor() = default;
    TSceneMonitor(const TSceneMonitor&) = delete;
    TSceneMonitor& operator=(const TSceneMonitor&) = delete;

    // Waits for the monitor (the user-interface side); a background thread
    // that wants it meanwhile waits behind.
    void lock();
    bool try_lock();
    void unlock();
    // Takes the monitor unless another thread holds it or a thread waits in
    // lock(); always when this thread holds it already.
    bool TryEnterBehindWaiters();
    bool HeldByThisThread() const { return FOwner.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    // Threads waiting in lock() now.
    int32_t Waiting() const { return FWaiting.load(std::memory_order_acquire); }

private:
    void Took();

    std::mutex FMutex;
    std::atomic<std::thread::id> FOwner{};
    int32_t FDepth = 0;
    std::atomic<int32_t> FWaiting{0};
};

using TSceneLock = std::lock_guard<TSceneMonitor>;

// True on a thread that runs background work of a scene (a DoThread body).
bool InBackgroundThread();
// The scene whose background work this thread runs; none elsewhere.
TVXScene* BackgroundScene();

// Marks the calling thread as running background work of scene for its life.
class TBackgroundThreadScope {
public:
    explicit TBackgroundThreadScope(TVXScene& scene);
    ~TBackgroundThreadScope();
    TBackgroundThreadScope(const TBackgroundThreadScope&) = delete;
    TBackgroundThreadScope& operator=(const TBackgroundThreadScope&) = delete;

private:
    TVXScene* FOuter;
};

} // namespace mirelo
