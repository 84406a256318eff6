#pragma once

// TWorkerJob: one piece of work on a thread of its own, reporting back to the
// user-interface thread through posted messages of the default message bus.
//
// Threads and ownership:
// - The job object belongs to the user-interface thread: Start, Cancel, the
//   destructor and every handler run there.
// - The body runs on the job's thread. It may read the cancel token, call
//   ReportProgress and write state the owner reads after OnFinished; it never
//   touches user-interface objects.
// - OnProgress and OnFinished arrive as posted messages, never called from the
//   body's thread. OnFinished comes once per Start, after the thread has been
//   joined, so everything the body wrote is visible there without locks. The
//   progress reports of a run all arrive before its OnFinished.
// - The destructor cancels a running body and joins its thread; no thread
//   outlives the job and no report reaches a job that is gone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace mirelo::platform {

// Set once by the owner's thread, read by the worker. A worker that waits in a
// system call registers a waker that the cancelling thread calls to interrupt
// the wait.
class TCancelToken {
public:
    void Cancel();
    bool IsCancelled() const { return FCancelled.load(std::memory_order_acquire); }
    const std::atomic<bool>* Flag() const { return &FCancelled; }
    // Installs (or, with an empty function, removes) the waker; a waker
    // installed after Cancel is called at once.
    void SetWaker(std::function<void()> waker);
    // Clears the flag for a new run (owner's thread, no run in progress).
    void Reset();

private:
    std::atomic<bool> FCancelled { false };
    std::mutex FLock;
    std::function<void()> FWaker;
};

// What the body gets.
class TWorkerContext {
public:
    const TCancelToken& Cancel() const { return FCancel; }
    bool IsCancelled() const { return FCancel.IsCancelled(); }
    TCancelToken& Token() { return FCancel; }
    // Asks for an OnProgress on the user-interface thread. Reports are merged:
    // while one is on its way, further calls add nothing, so the handler should
    // read the latest figures from state the body keeps in atomics.
    void ReportProgress();

private:
    friend class TWorkerJob;
    TWorkerContext(TCancelToken& cancel, class TWorkerJob& job)
        : FCancel(cancel)
        , FJob(job)
    {
    }
    TCancelToken& FCancel;
    TWorkerJob& FJob;
};

class TWorkerJob {
public:
    // Jobs running at once in the process; Start refuses beyond it.
    static constexpr int kMaxRunning = 16;

    TWorkerJob();
    ~TWorkerJob();
    TWorkerJob(const TWorkerJob&) = delete;
    TWorkerJob& operator=(const TWorkerJob&) = delete;

    // Runs body on a new thread. False (nothing started, no OnFinished) while a
    // previous run has not finished, or when kMaxRunning jobs run already.
    bool Start(std::function<void(TWorkerContext&)> body);
    // Asks the body to stop; OnFinished still follows. Does nothing when idle.
    void Cancel();
    // True from Start until OnFinished is delivered.
    bool Running() const { return FRunning; }
    bool Cancelled() const { return FCancel.IsCancelled(); }

    // Called on the user-interface thread with the job as it is; a handler
    // may destroy the job or start it again.
    std::function<void()> OnProgress;
    std::function<void()> OnFinished;

    // Jobs whose bodies run now (tests).
    static int RunningCount();

private:
    friend class TWorkerContext;
    struct TMessage;
    // The job's thread.
    void RunBody(uint64_t run, std::function<void(TWorkerContext&)> body);
    void Deliver(uint64_t run, bool finished);
    void PostProgress();
    void JoinThread();

    uint64_t FId;
    uint64_t FRun = 0;
    int32_t FSubscription = 0;
    bool FRunning = false;
    TCancelToken FCancel;
    std::atomic<bool> FProgressPosted { false };
    std::thread FThread;
};

} // namespace mirelo::platform
