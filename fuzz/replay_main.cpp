// Replays a fuzz target over its seeds, over fixed truncations and byte changes
// of each seed, and over the files of its regression folder. A crash, a
// sanitizer report, or an input over its budget fails the run, and the message
// names the input (seed and variant, or file).
//
//   fuzz_replay_<name> <regression-folder> [folder-or-file...]
//   fuzz_replay_<name> --write-seeds <folder>
//
// Every folder given must exist; files named README* or starting with '.' in a
// folder are skipped. A file given by itself is replayed whatever its name.
//
// Budgets, per input (0 turns one off):
//   MIRELO_FUZZ_TIME_LIMIT     seconds of processor time an input may use (all
//                              the process's threads; default 5), and ten
//                              times as long it may run in all (an input that
//                              waits for something that never comes)
//   MIRELO_FUZZ_RSS_LIMIT_MB   resident size the process may reach while an
//                              input runs, in MiB (default 512)
// Processor time rather than wall time is the budget because the test command
// runs many tests at once: an input that waits for a core meanwhile uses none.
// Resident size rather than address space is measured because sanitizer builds
// reserve terabytes of address space up front. A watchdog thread samples the
// resident size and the input's times every 10 milliseconds (catching an
// input that never returns or keeps growing); after every input the peak
// resident size of the process is checked as well (catching a short spike).
//
// Variants of each seed (MIRELO_FUZZ_VARIANTS):
//   short (default)  truncations at every length up to 32 and at 8 spread
//                    points; single-byte changes at the first 32 offsets and
//                    16 spread ones (what the test command replays)
//   full             truncations up to 64 and at 16 spread points; changes at
//                    the first 64 offsets and 32 spread ones

#include "fuzz_support.h"

#include "platform/file_handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MIRELO_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRELO_REPLAY_ASAN 1
#endif
#endif

#ifdef MIRELO_REPLAY_ASAN
#include <sanitizer/common_interface_defs.h>

// Defaults that ASAN_OPTIONS and UBSAN_OPTIONS still override. Freed blocks
// wait in the quarantine (256 MiB by default) and stay resident; a smaller one
// keeps earlier inputs from counting against the memory budget of a later one.
// A report ends in abort(), so that the replay's handler can name the input
// (the undefined-behaviour runtime has its own copy of the death callback).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }
#endif

namespace {

using TClock = std::chrono::steady_clock;

struct TBudget {
    double Seconds = 5; // of processor time
    uint64_t RssBytes = uint64_t(512) << 20;
    // Of wall time.
    double WallSeconds() const { return Seconds * 10; }
};

double EnvNumber(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    if (end == v || *end != '\0' || !(d >= 0)) {
        std::fprintf(stderr, "%s: not a number of 0 or more: \"%s\"; using %g\n", name, v, fallback);
        return fallback;
    }
    return d;
}

TBudget BudgetFromEnvironment()
{
    TBudget b;
    b.Seconds = EnvNumber("MIRELO_FUZZ_TIME_LIMIT", b.Seconds);
    b.RssBytes = uint64_t(EnvNumber("MIRELO_FUZZ_RSS_LIMIT_MB", double(b.RssBytes >> 20)) * 1048576.0);
    return b;
}

uint64_t CurrentRss()
{
    // /proc/self/statm: size resident shared text lib data dt, in pages
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return n == 2 ? uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

uint64_t PeakRss()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return uint64_t(u.ru_maxrss) * 1024; // KiB on Linux
}

double MiB(uint64_t bytes) { return double(bytes) / 1048576.0; }

// Processor time of every thread of the process, in nanoseconds.
int64_t ProcessorNs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The input being replayed: written by the main thread before the input runs,
// read by the watchdog and by the crash reporters.
char gLabel[512] = "(before the first input)";
std::mutex gLabelMutex;

void SetLabel(const std::string& label)
{
    std::lock_guard lock(gLabelMutex);
    std::snprintf(gLabel, sizeof gLabel, "%s", label.c_str());
}

std::string Label()
{
    std::lock_guard lock(gLabelMutex);
    return gLabel;
}

// Async-signal-safe: names the input a crash happened in (once).
volatile std::sig_atomic_t gCrashReported = 0;

void WriteCrashLabel()
{
    if (gCrashReported)
        return;
    gCrashReported = 1;
    static const char head[] = "\nfuzz replay: crashed while replaying ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    ignored = write(STDERR_FILENO, gLabel, strnlen(gLabel, sizeof gLabel));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

void OnFatalSignal(int sig)
{
    WriteCrashLabel();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void InstallCrashReporters()
{
#ifdef MIRELO_REPLAY_ASAN
    // The sanitizers handle the faults themselves: after the report they call
    // the death callback and then abort().
    __sanitizer_set_death_callback(WriteCrashLabel);
    const int fatalSignals[] = { SIGABRT };
#else
    const int fatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
#endif
    for (int sig : fatalSignals) {
        struct sigaction sa {};
        sa.sa_handler = OnFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigaction(sig, &sa, nullptr);
    }
}

[[noreturn]] void FailInput(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "fuzz replay: %s: %s\n", Label().c_str(), what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Why an input that used processor seconds and ran wall seconds is over the
// budget, or empty.
std::string OverTime(double processor, double wall, const TBudget& b)
{
    char s[200] = "";
    if (b.Seconds > 0 && processor > b.Seconds)
        std::snprintf(s, sizeof s,
            "used %.2f s of processor time, over the budget of %.2f s per input (MIRELO_FUZZ_TIME_LIMIT)", processor,
            b.Seconds);
    else if (b.Seconds > 0 && wall > b.WallSeconds())
        std::snprintf(s, sizeof s,
            "ran for %.2f s, over the budget of %.2f s per input (ten times MIRELO_FUZZ_TIME_LIMIT)", wall,
            b.WallSeconds());
    return s;
}

std::string OverMemory(uint64_t rss, const TBudget& b)
{
    char s[200];
    std::snprintf(s, sizeof s,
        "grew the process to %.0f MiB resident, over the budget of %.0f MiB (MIRELO_FUZZ_RSS_LIMIT_MB)", MiB(rss),
        MiB(b.RssBytes));
    return s;
}

// Watches the running input: its time and the resident size of the process.
class TWatchdog {
public:
    explicit TWatchdog(const TBudget& budget)
        : FBudget(budget)
    {
        if (FBudget.Seconds > 0 || FBudget.RssBytes > 0)
            FThread = std::thread([this] { Watch(); });
    }
    ~TWatchdog()
    {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    void Begin()
    {
        FStartProcessor.store(ProcessorNs(), std::memory_order_relaxed);
        FStart.store(TClock::now().time_since_epoch().count(), std::memory_order_release);
    }
    void End() { FStart.store(0, std::memory_order_release); }

private:
    void Watch()
    {
        std::unique_lock lock(FMutex);
        while (!FWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return FStop; })) {
            const auto start = FStart.load(std::memory_order_acquire);
            if (start == 0)
                continue;
            if (FBudget.RssBytes > 0) {
                const uint64_t rss = CurrentRss();
                if (rss > FBudget.RssBytes)
                    FailInput(OverMemory(rss, FBudget));
            }
            if (FBudget.Seconds > 0) {
                const auto now = TClock::now().time_since_epoch().count();
                const double wall = std::chrono::duration<double>(TClock::duration(now - start)).count();
                const double processor
                    = double(ProcessorNs() - FStartProcessor.load(std::memory_order_relaxed)) / 1e9;
                if (const std::string over = OverTime(processor, wall, FBudget); !over.empty())
                    FailInput(over);
            }
        }
    }

    TBudget FBudget;
    std::atomic<TClock::rep> FStart { 0 };
    std::atomic<int64_t> FStartProcessor { 0 };
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

struct TVariants {
    qsizetype Head = 32;
    qsizetype Spread = 8;
};

TVariants VariantsFromEnvironment()
{
    const char* v = std::getenv("MIRELO_FUZZ_VARIANTS");
    if (v && std::strcmp(v, "full") == 0)
        return { 64, 16 };
    return {};
}

class TReplay {
public:
    explicit TReplay(const TBudget& budget)
        : FBudget(budget)
        , FWatchdog(budget)
    {
    }

    int Runs() const { return FRuns; }

    void Run(const QByteArray& input, const std::string& label)
    {
        SetLabel(label);
        const auto start = TClock::now();
        const int64_t startProcessor = ProcessorNs();
        FWatchdog.Begin();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        FWatchdog.End();
        const double wall = std::chrono::duration<double>(TClock::now() - start).count();
        if (const std::string over = OverTime(double(ProcessorNs() - startProcessor) / 1e9, wall, FBudget);
            !over.empty())
            FailInput(over);
        if (FBudget.RssBytes > 0) {
            const uint64_t peak = PeakRss();
            if (peak > FBudget.RssBytes)
                FailInput(OverMemory(peak, FBudget));
        }
        ++FRuns;
    }

    // Truncations at every length up to Head and then at Spread points;
    // single-byte changes at the first Head offsets and 2 x Spread spread ones.
    void RunVariants(const QByteArray& seed, size_t index, const TVariants& v)
    {
        const std::string name = "seed " + std::to_string(index);
        const qsizetype n = seed.size();
        for (qsizetype len = 0; len < n; ++len) {
            if (len > v.Head && (len % std::max<qsizetype>(1, n / v.Spread)) != 0)
                continue;
            Run(seed.left(len), name + " cut to " + std::to_string(len) + " bytes");
        }
        static constexpr uint8_t kValues[] = { 0x00, 0xFF, 0x7F, 0x80, 0x01 };
        for (qsizetype i = 0; i < n; ++i) {
            if (i >= v.Head && (i % std::max<qsizetype>(1, n / (2 * v.Spread))) != 0)
                continue;
            for (uint8_t v : kValues) {
                if (uint8_t(seed[i]) == v)
                    continue;
                QByteArray changed = seed;
                changed[i] = char(v);
                char what[64];
                std::snprintf(what, sizeof what, " with byte %lld set to 0x%02X", static_cast<long long>(i), v);
                Run(changed, name + what);
            }
        }
    }

    void RunFile(const QString& path)
    {
        const std::string label = "file " + path.toStdString();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            SetLabel(label);
            FailInput("cannot be read");
        }
        Run(f.readAll(), label);
    }

private:
    TBudget FBudget;
    TWatchdog FWatchdog;
    int FRuns = 0;
};

bool SkippedInFolder(const QString& name) { return name.startsWith(u'.') || name.startsWith(QLatin1String("README")); }

int WriteSeeds(const std::vector<QByteArray>& seeds, const QString& folder)
{
    QDir().mkpath(folder);
    int i = 0;
    for (const QByteArray& seed : seeds) {
        QFile f(QStringLiteral("%1/seed-%2").arg(folder).arg(i++, 3, 10, QChar(u'0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size()) {
            std::fprintf(stderr, "fuzz replay: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    std::printf("wrote %d seeds to %s\n", i, qPrintable(folder));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirelo::fuzz::EnsureApplication();
    const std::vector<QByteArray> seeds = MireloFuzzSeeds();

    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0)
        return WriteSeeds(seeds, QString::fromLocal8Bit(argv[2]));

    InstallCrashReporters();
    // Inputs that save files would wait for the disk thousands of times.
    mirelo::platform::SetDiskSyncForTesting(qEnvironmentVariableIsSet("MIRELO_TEST_DISK_SYNC"));
    // Thousands of inputs allocate and free picture-sized blocks; by default the
    // allocator hands many of them back to the system and faults them in again,
    // which costs far more than the inputs themselves. Keep up to 128 MiB of
    // freed memory for reuse; blocks of 32 MiB and more are still mapped and
    // unmapped on their own, so one input's huge picture does not stay
    // resident and count against the next input.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    const TBudget budget = BudgetFromEnvironment();
    if (budget.RssBytes > 0 && PeakRss() > budget.RssBytes) {
        SetLabel("the seed corpus");
        FailInput("building it " + OverMemory(PeakRss(), budget));
    }
    TReplay replay(budget);
    const TVariants variants = VariantsFromEnvironment();
    for (size_t i = 0; i < seeds.size(); ++i) {
        replay.Run(seeds[i], "seed " + std::to_string(i));
        replay.RunVariants(seeds[i], i, variants);
    }
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        const QString path = QString::fromLocal8Bit(argv[a]);
        const QFileInfo info(path);
        if (info.isFile()) {
            replay.RunFile(path);
            ++files;
            continue;
        }
        if (!info.isDir()) {
            std::fprintf(stderr,
                "fuzz replay: regression folder %s is missing (every target keeps one, with a README while it is "
                "empty)\n",
                qPrintable(path));
            return 1;
        }
        QDir dir(path);
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (SkippedInFolder(entry))
                continue;
            replay.RunFile(dir.filePath(entry));
            ++files;
        }
    }
    std::printf("replayed %zu seeds and %d files, %d inputs; peak resident size %.0f MiB (budget %.0f MiB, %.2f s of "
                "processor time per input)\n",
        seeds.size(), files, replay.Runs(), MiB(PeakRss()), MiB(budget.RssBytes), budget.Seconds);
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz replay: the target has no seeds\n");
        return 1;
    }
    return 0;
}
