#include "script/scene_threads.h"

#include "engine/vx_scene.h"
#include "platform/paint_threads.h"
#include "script/script_caps.h"
#include "script/script_log.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace mirelo {

namespace {

thread_local TBackgroundLineGate* tCurrentGate = nullptr;

// How long a body waits between tries for the monitor. The frame loop holds
// it while a pass runs; a short sleep keeps the waiting body cheap without
// delaying it by more than a fraction of a frame.
constexpr auto kMonitorRetry = std::chrono::microseconds(200);

} // namespace

TBackgroundLineGate::TBackgroundLineGate(TVXScene& scene, TVXObjBase* runningObject)
    : FScene(scene)
    , FObject(runningObject)
    , FHadObject(runningObject != nullptr)
{
}

bool TBackgroundLineGate::EnterLine()
{
    TSceneMonitor& monitor = FScene.Monitor();
    for (;;) {
        if (FStop.load())
            return false;
        // Behind a frame loop that waits for it: a busy body never keeps
        // the user-interface thread out.
        if (monitor.TryEnterBehindWaiters())
            break;
        std::this_thread::sleep_for(kMonitorRetry);
    }
    // Objects are freed only under the monitor, so the running object is read
    // safely here.
    if (FStop.load() || (FHadObject && FObject.IsEmpty())) {
        FStop.store(true);
        monitor.unlock();
        return false;
    }
    return true;
}

void TBackgroundLineGate::LeaveLine()
{
    FScene.Monitor().unlock();
}

TBackgroundLineGate* CurrentLineGate()
{
    return tCurrentGate;
}

TScriptLineGuard::TScriptLineGuard()
    : FGate(tCurrentGate)
{
    if (FGate)
        FAllowed = FGate->EnterLine();
}

TScriptLineGuard::~TScriptLineGuard()
{
    if (FGate && FAllowed)
        FGate->LeaveLine();
}

struct TSceneThreads::TTask {
    std::unique_ptr<TBackgroundLineGate> FGate;
    std::thread FThread;
    std::atomic<bool> FDone{false};
};

TSceneThreads::TSceneThreads(TVXScene& scene)
    : FScene(scene)
{
}

TSceneThreads::~TSceneThreads()
{
    Shutdown();
    // A body that shut its own scene down cannot be joined by itself.
    // Its task stays allocated: the thread still reads its gate.
    for (auto& task : FTasks) {
        if (task->FThread.joinable()) {
            task->FThread.detach();
            task->FGate->RequestStop();
            (void)task.release();
        }
    }
}

void TSceneThreads::Reap()
{
    for (size_t i = 0; i < FTasks.size();) {
        if (FTasks[i]->FDone.load()) {
            if (FTasks[i]->FThread.joinable())
                FTasks[i]->FThread.join();
            FTasks.erase(FTasks.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

bool TSceneThreads::Start(TBody body, TVXObjBase* runningObject)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FShutdown || FStopping > 0) {
        qCWarning(lcScript) << "DoThread refused: the scene is closing";
        return false;
    }
    Reap();
    if (int32_t(FTasks.size()) >= kMaxSceneThreads) {
        qCWarning(lcScript).noquote() << QStringLiteral("DoThread refused: %1 background runs already in scene %2")
                                             .arg(kMaxSceneThreads)
                                             .arg(FScene.SceneFilename);
        return false;
    }
    auto task = std::make_unique<TTask>();
    task->FGate = std::make_unique<TBackgroundLineGate>(FScene, runningObject);
    TTask* raw = task.get();
    try {
        task->FThread = std::thread([raw, body = std::move(body), scene = &FScene]() {
            platform::UseEveryCore();
            // What would reach the host or the player from here is posted
            // to the scene's request queue instead.
            TBackgroundThreadScope background(*scene);
            tCurrentGate = raw->FGate.get();
            try {
                body();
            } catch (const std::exception& e) {
                qCWarning(lcScript) << "background run ended by an error:" << e.what();
            } catch (...) {
                qCWarning(lcScript) << "background run ended by an error";
            }
            tCurrentGate = nullptr;
            raw->FDone.store(true);
        });
    } catch (const std::system_error& e) {
        qCWarning(lcScript) << "DoThread refused: no thread:" << e.what();
        return false;
    }
    FTasks.push_back(std::move(task));
    return true;
}

void TSceneThreads::StopAll()
{
    std::vector<std::unique_ptr<TTask>> tasks;
    {
        // No body starts another while the bodies are being stopped.
        std::lock_guard<std::mutex> lock(FLock);
        ++FStopping;
        tasks.swap(FTasks);
    }
    for (auto& task : tasks)
        task->FGate->RequestStop();
    std::vector<std::unique_ptr<TTask>> own;
    for (auto& task : tasks) {
        if (!task->FThread.joinable())
            continue;
        if (task->FThread.get_id() == std::this_thread::get_id()) {
            // The calling body: it stops at its next line; it is joined later.
            own.push_back(std::move(task));
            continue;
        }
        task->FThread.join();
    }
    std::lock_guard<std::mutex> lock(FLock);
    for (auto& task : own)
        FTasks.push_back(std::move(task));
    --FStopping;
}

void TSceneThreads::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FShutdown = true;
    }
    StopAll();
}

int32_t TSceneThreads::Running() const
{
    std::lock_guard<std::mutex> lock(FLock);
    int32_t n = 0;
    for (const auto& task : FTasks) {
        if (!task->FDone.load())
            ++n;
    }
    return n;
}

} // namespace mirelo
