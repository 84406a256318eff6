/*
 * Chooses once per process how painting is held together, and remembers what it narrowed.
 * PaintThreadsMode reads the mode from the environment. KeepPaintingOnOneCore does what that mode
 * asks: it limits Qt's global pool to one thread and pins the calling thread to the core it is on
 * now, saving the core set the thread had before. UseEveryCore and EveryCoreCount read that saved
 * set under a lock, from any thread.
 */
#include "platform/paint_threads.h"

#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <pthread.h>
#include <sched.h>

namespace mirelo::platform {

namespace {

// The cores the process could use before the painting thread kept to one,
// once it has.
std::mutex gCoresLock;
bool gKept = false;
cpu_set_t gEveryCore;

// An unset variable, or any value other than the three exact lower-case names, gives the default.
TPaintThreads ModeOfEnvironment()
{
    const char* mode = std::getenv("MIRELO_PAINT_THREADS");
    if (!mode)
        return TPaintThreads::OneCoreOneHelper;
    if (std::strcmp(mode, "pooled") == 0)
        return TPaintThreads::Pooled;
    if (std::strcmp(mode, "one-helper") == 0)
        return TPaintThreads::OneHelper;
    if (std::strcmp(mode, "one-core") == 0)
        return TPaintThreads::OneCore;
    return TPaintThreads::OneCoreOneHelper;
}

} // namespace

TPaintThreads PaintThreadsMode()
{
    // Read on first use only.
    static const TPaintThreads mode = ModeOfEnvironment();
    return mode;
}

bool KeepPaintingOnOneCore()
{
    static std::once_flag once;
    static bool kept = false;
    std::call_once(once, [] {
        const TPaintThreads mode = PaintThreadsMode();
        if (mode == TPaintThreads::Pooled)
            return;
        if (mode == TPaintThreads::OneHelper || mode == TPaintThreads::OneCoreOneHelper) {
            // Qt's raster engine hands the parts of a large fill to the global pool.
            QThreadPool::globalInstance()->setMaxThreadCount(1);
            // True for the pool limit alone, even if pinning below then fails.
            kept = true;
        }
        if (mode == TPaintThreads::OneHelper)
            return;
        cpu_set_t every;
        CPU_ZERO(&every);
        const int cpu = ::sched_getcpu();
        // Nothing is pinned without a known current core or a readable core set.
        if (cpu < 0 || cpu >= CPU_SETSIZE || ::pthread_getaffinity_np(::pthread_self(), sizeof every, &every) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        std::lock_guard lock(gCoresLock);
        if (::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0) {
            gEveryCore = every;
            // gKept is set only once pinning has succeeded.
            gKept = kept = true;
        }
    });
    return kept;
}

int EveryCoreCount()
{
    std::lock_guard lock(gCoresLock);
    return gKept ? CPU_COUNT(&gEveryCore) : 0;
}

void UseEveryCore()
{
    cpu_set_t every;
    {
        std::lock_guard lock(gCoresLock);
        if (!gKept)
            return; // nothing was narrowed: the thread has what the process has
        every = gEveryCore;
    }
    ::pthread_setaffinity_np(::pthread_self(), sizeof every, &every);
}

} // namespace mirelo::platform
