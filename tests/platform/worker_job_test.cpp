/*
 * Tests for TWorkerJob, which runs a body on another thread with a TWorkerContext. It delivers
 * OnProgress and OnFinished on the thread that started it, through that thread's event loop, which
 * test::PumpEventsUntil runs until a condition holds. Start refuses while the job runs, or while
 * the cap on running jobs, counted over all instances, is reached. Destroying or cancelling a
 * running job is checked too.
 */
#include "platform/worker_job.h"

#include "support/test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace mirelo::platform {
namespace {

TEST(WorkerJob, ReportsComeOnTheOwnThreadAndFinishedComesLastAfterTheJoin)
{
    TWorkerJob job;
    const std::thread::id own = std::this_thread::get_id();
    // This is atomic because the body writes it on the worker thread while OnProgress reads it on
    // the starting thread.
    std::atomic<int> step { 0 };
    std::vector<int> seen;
    bool finished = false;
    bool wrongThread = false;
    job.OnProgress = [&] {
        wrongThread |= std::this_thread::get_id() != own;
        EXPECT_FALSE(finished);
        seen.push_back(step.load());
    };
    job.OnFinished = [&] {
        wrongThread |= std::this_thread::get_id() != own;
        EXPECT_FALSE(job.Running());
        finished = true;
    };
    int written = 0; // plain: the join makes it visible in OnFinished
    ASSERT_TRUE(job.Start([&](TWorkerContext& context) {
        for (int i = 1; i <= 200; ++i) {
            step.store(i);
            context.ReportProgress();
        }
        written = 42;
    }));
    EXPECT_TRUE(job.Running());
    EXPECT_FALSE(job.Start([](TWorkerContext&) {}));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return finished; }));
    EXPECT_EQ(written, 42);
    EXPECT_FALSE(wrongThread);
    // Merged, in order, and the last one saw the last step.
    ASSERT_FALSE(seen.empty());
    // Reports may be merged, so 200 calls give between 1 and 200 deliveries.
    EXPECT_LE(seen.size(), 200u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 200);
    // Finished: it may run again.
    EXPECT_TRUE(job.Start([](TWorkerContext&) {}));
    // Waits for the second run to end before the job leaves scope.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !job.Running(); }));
}

TEST(WorkerJob, DestroyingARunningJobCancelsAndJoinsWithoutReports)
{
    bool reported = false;
    std::atomic<bool> bodyEnded { false };
    {
        TWorkerJob job;
        job.OnFinished = [&] { reported = true; };
        job.OnProgress = [&] { reported = true; };
        ASSERT_TRUE(job.Start([&](TWorkerContext& context) {
            context.ReportProgress();
            while (!context.IsCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bodyEnded = true;
        }));
    }
    // This is true right after the scope: the destructor cancelled the body and waited for it to
    // return.
    EXPECT_TRUE(bodyEnded);
    QCoreApplication::processEvents();
    // The report the body queued before the destruction is never delivered.
    EXPECT_FALSE(reported);
}

TEST(WorkerJob, CancelWakesAWaitingBodyAndAHandlerMayDestroyTheJob)
{
    auto job = std::make_unique<TWorkerJob>();
    std::atomic<bool> woken { false };
    // The handler destroys the very job that calls it; the pump below waits for that.
    job->OnFinished = [&] { job.reset(); };
    ASSERT_TRUE(job->Start([&](TWorkerContext& context) {
        context.Token().SetWaker([&] { woken = true; });
        while (!context.IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        context.Token().SetWaker({});
    }));
    // Cancel also calls the waker that the body set on its token.
    job->Cancel();
    EXPECT_TRUE(test::PumpEventsUntil([&] { return !job; }));
    EXPECT_TRUE(woken);
}

TEST(WorkerJob, NoMoreThanTheCapRunAtOnce)
{
    std::atomic<bool> release { false };
    std::vector<std::unique_ptr<TWorkerJob>> jobs;
    const int before = TWorkerJob::RunningCount();
    // The cap counts the jobs of every instance, so starting from those already running fills it
    // exactly.
    for (int i = before; i < TWorkerJob::kMaxRunning; ++i) {
        jobs.push_back(std::make_unique<TWorkerJob>());
        ASSERT_TRUE(jobs.back()->Start([&](TWorkerContext&) {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    }
    TWorkerJob extra;
    EXPECT_FALSE(extra.Start([](TWorkerContext&) {}));
    release = true;
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return std::none_of(jobs.begin(), jobs.end(), [](const auto& j) { return j->Running(); });
    }));
    // Once all have ended there is room again.
    EXPECT_TRUE(extra.Start([](TWorkerContext&) {}));
    EXPECT_TRUE(test::PumpEventsUntil([&] { return !extra.Running(); }));
}

} // namespace
} // namespace mirelo::platform
