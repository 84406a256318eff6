#pragma once

// Memory for large copies that are read at random places (a table's records
// held in memory for searching). Where the system offers them, the memory is
// taken in large pages (2 MiB on x86-64), so that reads spread over tens of
// megabytes do not each miss the processor's page tables; otherwise in
// ordinary pages. The bytes start undefined.
//
// The last large buffer let go (one, of at most kMaxSpare bytes) is kept for
// the next Allocate it is large enough for: its pages are already the
// process's, so a table opened again does not pay for clearing them anew.
// ReleaseSpare gives it back to the system.

#include <cstddef>

namespace mirelo::platform {

class TLargeBuffer {
public:
    TLargeBuffer() = default;
    ~TLargeBuffer();
    TLargeBuffer(TLargeBuffer&& other) noexcept;
    TLargeBuffer& operator=(TLargeBuffer&& other) noexcept;
    TLargeBuffer(const TLargeBuffer&) = delete;
    TLargeBuffer& operator=(const TLargeBuffer&) = delete;

    // At least bytes bytes, aligned to 64 bytes at least; an empty buffer
    // when the memory cannot be had.
    static TLargeBuffer Allocate(size_t bytes);

    // The largest buffer kept for reuse, and letting the kept one go.
    static constexpr size_t kMaxSpare = size_t(64) << 20;
    static void ReleaseSpare();

    char* Data() const { return FData; }
    size_t Size() const { return FSize; }
    bool Empty() const { return FData == nullptr; }

private:
    void Free();

    char* FData = nullptr;
    size_t FSize = 0;   // as asked
    void* FMapped = nullptr;
    size_t FMappedSize = 0;
};

} // namespace mirelo::platform
