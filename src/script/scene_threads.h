#pragma once

// Background runs of a scene (the DoThread command).
//
// A background body never touches scene state at the same time as the frame
// loop: before each line it runs it takes the scene's monitor and gives it
// back when the line is done (TScriptLineGuard, which the interpreter puts
// around every line; on the user-interface thread it does nothing). It waits
// behind the frame loop for the monitor, and never reaches the player, the
// host or another scene: what it asks of them goes to the scene's request
// queue (TVXScene::ToHost), which the frame loop runs. Between lines the body
// can be asked to stop: the scene asks every body to stop and joins them when
// it is emptied or freed, so no body outlives the objects it could reach. A
// body whose running object goes away stops at its next line. At most
// kMaxSceneThreads bodies run at once per scene; more are refused. Each body
// runs on a budget of lines and time of its own (script_run.h).

#include "engine/vx_weak.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelo {

class TVXObjBase;
class TVXScene;

// What a background run asks between its lines; one per running body.
class TBackgroundLineGate {
public:
    TBackgroundLineGate(TVXScene& scene, TVXObjBase* runningObject);
    TBackgroundLineGate(const TBackgroundLineGate&) = delete;
    TBackgroundLineGate& operator=(const TBackgroundLineGate&) = delete;

    // Waits for the scene's monitor and takes it; false (monitor not taken)
    // when the body has been asked to stop or its running object is gone.
    bool EnterLine();
    // Gives back the monitor taken by EnterLine.
    void LeaveLine();

    void RequestStop() { FStop.store(true); }
    bool StopRequested() const { return FStop.load(); }

private:
    TVXScene& FScene;
    TVXObjRef FObject;
    bool FHadObject;
    std::atomic<bool> FStop{false};
};

// The gate of the background body running on this thread; null elsewhere.
TBackgroundLineGate* CurrentLineGate();

// Put around one line by the interpreter. On a background thread it holds
// the scene's monitor for the line; Allowed() is false when the run must stop
// (the line is then not run).
class TScriptLineGuard {
public:
    TScriptLineGuard();
    ~TScriptLineGuard();
    TScriptLineGuard(const TScriptLineGuard&) = delete;
    TScriptLineGuard& operator=(const TScriptLineGuard&) = delete;

    bool Allowed() const { return FAllowed; }

private:
    TBackgroundLineGate* FGate;
    bool FAllowed = true;
};

class TSceneThreads {
public:
    using TBody = std::function<void()>;

    explicit TSceneThreads(TVXScene& scene);
    // Stops and joins every body.
    ~TSceneThreads();
    TSceneThreads(const TSceneThreads&) = delete;
    TSceneThreads& operator=(const TSceneThreads&) = delete;

    // Runs body on a new thread with a gate for the running object. False,
    // with a log line, when the scene has kMaxSceneThreads bodies running,
    // is shut down, or the thread cannot be made.
    bool Start(TBody body, TVXObjBase* runningObject);
    // Asks every body to stop and waits until each has ended. Called from a
    // body itself, it does not wait for that body.
    void StopAll();
    // StopAll, and no body starts afterwards.
    void Shutdown();
    // Bodies that have not ended.
    int32_t Running() const;

private:
    struct TTask;
    void Reap();

    TVXScene& FScene;
    mutable std::mutex FLock;
    std::vector<std::unique_ptr<TTask>> FTasks;
    bool FShutdown = false;
    int32_t FStopping = 0;
};

} // namespace mirelo
