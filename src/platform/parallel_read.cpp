/*
 * Splits one positioned read into up to four page-aligned parts that are read at the same time.
 * Parts after the first run on new threads, which first take back every core. Part 0, and any part
 * left without a thread, are read on the caller.
 */
#include "platform/parallel_read.h"

#include "platform/paint_threads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace mirelo::platform {

namespace {

constexpr int64_t kMinPart = int64_t(4) << 20;
constexpr unsigned kMaxThreads = 4;

} // namespace

bool PReadAllSplit(const TFileHandle& file, void* data, int64_t count, int64_t offset)
{
    char* bytes = static_cast<char*>(data);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // With 8 cores and count 9,000,000: parts = min(4, 2) = 2, and part = 4,501,504 after rounding
    // up to whole pages. Part 1 then reads the last 4,498,496 bytes.
    const int64_t parts = std::min<int64_t>({ int64_t(std::min(cores, kMaxThreads)), count / kMinPart });
    if (parts <= 1)
        return file.PReadAll(bytes, count, offset) == count;
    // Parts of whole 4 KiB pages but the last.
    const int64_t part = (count / parts + 4095) / 4096 * 4096;
    std::vector<int64_t> done(size_t(parts), -1);
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts - 1));
    const auto read = [&](int64_t i) {
        const int64_t at = i * part;
        const int64_t size = std::max<int64_t>(0, std::min(part, count - at));
        done[size_t(i)] = file.PReadAll(bytes + at, size, offset + at) == size ? 1 : 0;
    };
    for (int64_t i = 1; i < parts; ++i) {
        try {
            // Started from the painting thread they would share its one core.
            threads.emplace_back([&read, i] {
                UseEveryCore();
                read(i);
            });
        } catch (const std::system_error&) {
            break; // no thread to be had: the rest on this one
        }
    }
    for (int64_t i = int64_t(threads.size()) + 1; i < parts; ++i)
        read(i);
    read(0);
    for (std::thread& t : threads)
        t.join();
    // True only when every part read its full size.
    return std::all_of(done.begin(), done.end(), [](int64_t d) { return d == 1; });
}

} // namespace mirelo::platform
