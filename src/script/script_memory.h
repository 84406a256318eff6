#pragma once

// TScriptMemory: the bytes one scene's scripts hold - arrays and data buffers
// of the handle table and the texts of their variables - against a budget
// (kMaxScriptMemory). What would pass the budget is refused; the refusal is
// logged once per run.

#include "script/script_caps.h"

#include <atomic>
#include <cstdint>

namespace mirelo {

class TScriptMemory {
public:
    explicit TScriptMemory(int64_t limit = kMaxScriptMemory)
        : FLimit(limit)
    {
    }
    TScriptMemory(const TScriptMemory&) = delete;
    TScriptMemory& operator=(const TScriptMemory&) = delete;

    // Takes bytes from the budget; false (nothing taken, one log line per
    // run naming what) when they do not fit.
    bool Take(int64_t bytes, const char* what);
    // Whether bytes would fit now (nothing taken).
    bool Fits(int64_t bytes) const { return bytes <= FLimit - FUsed.load(std::memory_order_relaxed); }
    void Give(int64_t bytes) { FUsed.fetch_sub(bytes, std::memory_order_relaxed); }
    // Takes bytes whether they fit or not (what must not fail).
    void Force(int64_t bytes) { FUsed.fetch_add(bytes, std::memory_order_relaxed); }
    int64_t Used() const { return FUsed.load(std::memory_order_relaxed); }
    int64_t Limit() const { return FLimit; }
    void SetLimit(int64_t limit) { FLimit = limit; }
    // Logs a refusal of what (once per run).
    void Refused(int64_t bytes, const char* what) const;

private:
    std::atomic<int64_t> FUsed{0};
    int64_t FLimit;
};

} // namespace mirelo
