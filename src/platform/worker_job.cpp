/*
 * Runs a body on a std::thread of its own and reports to the user-interface thread by posting
 * messages tagged with the job id and run number; the job's subscription drops those meant for
 * other jobs or older runs. A process-wide counter caps how many bodies run at once. Cancelling
 * sets an atomic flag and calls any waker the body registered.
 */
#include "platform/worker_job.h"

#include "platform/log.h"
#include "platform/messages.h"
#include "platform/paint_threads.h"

#include <exception>
#include <memory>
#include <system_error>

namespace mirelo::platform {

namespace {

// Counts the bodies running across all jobs; Start raises it, and it drops when a body ends.
std::atomic<int> gRunning { 0 };
std::atomic<uint64_t> gNextJobId { 1 };

} // namespace

struct TWorkerJob::TMessage : TMessageBase {
    TMessage(uint64_t job, uint64_t run, bool finished)
        : Job(job)
        , Run(run)
        , Finished(finished)
    {
    }
    uint64_t Job;
    uint64_t Run;
    bool Finished;
};

void TCancelToken::Cancel()
{
    // The flag is set before the lock so polling bodies see it at once; the waker runs under the
    // lock, so SetWaker({}) waits for a call in progress.
    FCancelled.store(true, std::memory_order_release);
    std::lock_guard lock(FLock);
    if (FWaker)
        FWaker();
}

void TCancelToken::SetWaker(std::function<void()> waker)
{
    std::lock_guard lock(FLock);
    FWaker = std::move(waker);
    // Covers a Cancel that came before the waker was installed.
    if (FWaker && IsCancelled())
        FWaker();
}

void TCancelToken::Reset()
{
    std::lock_guard lock(FLock);
    FWaker = {};
    FCancelled.store(false, std::memory_order_release);
}

void TWorkerContext::ReportProgress() { FJob.PostProgress(); }

TWorkerJob::TWorkerJob()
    : FId(gNextJobId.fetch_add(1))
{
    FSubscription = TMessageManager::DefaultManager().SubscribeToMessage<TMessage>(
        [this](TObject*, const TMessageBase& message) {
            const auto& m = static_cast<const TMessage&>(message);
            if (m.Job == FId)
                Deliver(m.Run, m.Finished);
        });
}

TWorkerJob::~TWorkerJob()
{
    TMessageManager::DefaultManager().Unsubscribe(FSubscription);
    FCancel.Cancel();
    JoinThread();
}

bool TWorkerJob::Start(std::function<void(TWorkerContext&)> body)
{
    if (FRunning || !body)
        return false;
    // Adds first, then checks the old count: with 16 running, fetch_add answers 16, so the start
    // is refused and the add undone.
    if (gRunning.fetch_add(1) >= kMaxRunning) {
        gRunning.fetch_sub(1);
        qCWarning(lcPlatform) << "background job refused:" << kMaxRunning << "jobs run already";
        return false;
    }
    // Joins any thread left from an earlier run, since reassigning a joinable std::thread
    // terminates the process.
    JoinThread();
    FCancel.Reset();
    FProgressPosted.store(false);
    const uint64_t run = ++FRun;
    FRunning = true;
    try {
        FThread = std::thread(&TWorkerJob::RunBody, this, run, std::move(body));
    } catch (const std::system_error& e) {
        gRunning.fetch_sub(1);
        FRunning = false;
        qCWarning(lcPlatform) << "background job refused: no thread:" << e.what();
        return false;
    }
    return true;
}

void TWorkerJob::RunBody(uint64_t run, std::function<void(TWorkerContext&)> body)
{
    UseEveryCore(); // a worker does not paint (the threads it starts inherit every core too)
    TWorkerContext context(FCancel, *this);
    // Exceptions are caught here, since one leaving the thread function terminates the process.
    try {
        body(context);
    } catch (const std::exception& e) {
        qCWarning(lcPlatform) << "background job failed:" << e.what();
    } catch (...) {
        qCWarning(lcPlatform) << "background job failed";
    }
    // The waker is removed before the finish is posted, so a later Cancel does not call into the
    // body.
    FCancel.SetWaker({});
    gRunning.fetch_sub(1);
    TMessageManager::DefaultManager().PostMessage(std::make_unique<TMessage>(FId, run, true));
}

void TWorkerJob::Cancel()
{
    if (FRunning)
        FCancel.Cancel();
}

int TWorkerJob::RunningCount() { return gRunning.load(); }

void TWorkerJob::PostProgress()
{
    // FRun is written only by Start, before the thread exists.
    if (!FProgressPosted.exchange(true))
        TMessageManager::DefaultManager().PostMessage(std::make_unique<TMessage>(FId, FRun, false));
}

void TWorkerJob::Deliver(uint64_t run, bool finished)
{
    // Drops messages from an earlier run, or ones that arrive after the job has stopped.
    if (run != FRun || !FRunning)
        return;
    if (!finished) {
        FProgressPosted.store(false);
        if (auto handler = OnProgress)
            handler();
        return;
    }
    JoinThread();
    // Cleared before the handler so OnFinished may Start the job again.
    FRunning = false;
    // A copy: the handler may destroy the job (and its OnFinished) or start it
    // again; nothing of the job is touched after it.
    if (auto handler = OnFinished)
        handler();
}

void TWorkerJob::JoinThread()
{
    if (FThread.joinable())
        FThread.join();
}

} // namespace mirelo::platform
