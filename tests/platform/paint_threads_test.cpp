// The painting thread keeps to the core it ran on, and threads it starts
// afterwards (Qt's painting helpers) inherit that core; a worker job, which
// does not paint, takes every core back as it starts.

#include "platform/paint_threads.h"
#include "platform/worker_job.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace mirelo {

namespace {

int CoresOfThisThread()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::pthread_getaffinity_np(::pthread_self(), sizeof set, &set) != 0)
        return -1;
    return CPU_COUNT(&set);
}

} // namespace

TEST(PaintThreads, PaintingKeepsToOneCoreAndWorkersTakeEveryCoreBack)
{
    using platform::TPaintThreads;
    const TPaintThreads mode = platform::PaintThreadsMode();
    if (mode == TPaintThreads::Pooled)
        GTEST_SKIP() << "pooled painting asked for";
    ASSERT_TRUE(platform::KeepPaintingOnOneCore());
    EXPECT_TRUE(platform::KeepPaintingOnOneCore()) << "a second call keeps it so";
    if (mode == TPaintThreads::OneHelper || mode == TPaintThreads::OneCoreOneHelper)
        EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
    if (mode == TPaintThreads::OneHelper)
        return;

    EXPECT_EQ(CoresOfThisThread(), 1);
    int helper = 0;
    std::thread([&helper] { helper = CoresOfThisThread(); }).join();
    EXPECT_EQ(helper, 1) << "a thread started from the painting thread inherits its core";

    // A worker job started from it (a download, speech) takes back every
    // core the process had.
    std::atomic<int> worker { 0 };
    {
        platform::TWorkerJob job;
        ASSERT_TRUE(job.Start([&worker](platform::TWorkerContext&) { worker = CoresOfThisThread(); }));
        for (int i = 0; i < 5000 && worker == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } // joined
    const int cores = platform::EveryCoreCount();
    EXPECT_EQ(worker, cores);
    if (cores > 1)
        EXPECT_GT(worker, 1) << "the worker runs on more than one core";
}

} // namespace mirelo
