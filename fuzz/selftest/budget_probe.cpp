// A target for the replay program's own tests. An input starting with "sleep"
// never finishes in time, one starting with "spin" keeps a core busy for as
// long, one starting with "grow" touches 256 MiB (past the memory budget its
// test sets), one starting with "crash" writes through a null pointer; any
// other input does nothing.

#include "fuzz_support.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* word)
{
    const size_t n = std::strlen(word);
    return size >= n && std::memcmp(data, word, n) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (StartsWith(data, size, "sleep")) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
    } else if (StartsWith(data, size, "spin")) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        volatile uint64_t turns = 0;
        while (std::chrono::steady_clock::now() < until)
            turns = turns + 1;
    } else if (StartsWith(data, size, "grow")) {
        // touched in steps, as a decoder fills a picture row by row
        std::vector<char*> blocks;
        for (int i = 0; i < 32; ++i) {
            char* block = static_cast<char*>(std::malloc(size_t(8) << 20));
            if (!block)
                break;
            std::memset(block, i + 1, size_t(8) << 20);
            blocks.push_back(block);
        }
        for (char* block : blocks)
            std::free(block);
    } else if (StartsWith(data, size, "crash")) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds() { return { QByteArray("quiet"), QByteArray("still quiet") }; }
