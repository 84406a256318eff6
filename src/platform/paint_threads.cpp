#include "platform/paint_threads.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <pthread.h>
#include <sched.h>

namespace mirelo::platform {

bool KeepPaintingOnOneCore()
{
    static std::once_flag once;
    static bool kept = false;
    std::call_once(once, [] {
        const char* mode = std::getenv("MIRELO_PAINT_THREADS");
        if (mode && std::strcmp(mode, "pooled") == 0)
            return;
        const int cpu = ::sched_getcpu();
        if (cpu < 0 || cpu >= CPU_SETSIZE)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        kept = ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
    });
    return kept;
}

} // namespace mirelo::platform
