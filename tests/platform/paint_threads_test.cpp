// The painting thread keeps to the core it ran on, and threads it starts
// afterwards (Qt's painting helpers) inherit that core.

#include "platform/paint_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

TEST(PaintThreads, ThePaintingThreadAndTheThreadsItStartsKeepToOneCore)
{
    if (const char* mode = std::getenv("MIRELO_PAINT_THREADS"); mode && std::strcmp(mode, "pooled") == 0)
        GTEST_SKIP() << "pooled painting asked for";
    ASSERT_TRUE(platform::KeepPaintingOnOneCore());
    EXPECT_EQ(CoresOfThisThread(), 1);
    int helper = 0;
    std::thread([&helper] { helper = CoresOfThisThread(); }).join();
    EXPECT_EQ(helper, 1);
    EXPECT_TRUE(platform::KeepPaintingOnOneCore()) << "a second call keeps it so";
}

} // namespace mirelo
