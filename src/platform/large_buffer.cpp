/*
 * Hands out memory from private anonymous mappings, and keeps at most one freed large mapping in a
 * process-wide spare, guarded by its own mutex, for reuse. Requests of at least one large page are
 * rounded up to whole large pages. They are taken from the spare when it is big enough; otherwise
 * they are carved from a bigger mapping so they start on a large-page boundary. Free offers a
 * mapping between kLargePage and kMaxSpare bytes to the spare, and ReleaseSpare unmaps it.
 */
#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <utility>

namespace mirelo::platform {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

// The buffer kept for reuse.
struct TSpare {
    std::mutex Lock;
    void* Mapped = nullptr;
    size_t Size = 0;
};

TSpare& Spare()
{
    static TSpare spare;
    return spare;
}

} // namespace

TLargeBuffer::~TLargeBuffer() { Free(); }

void TLargeBuffer::Free()
{
    if (!FMapped)
        return;
    void* gone = FMapped;
    size_t goneSize = FMappedSize;
    // Mappings below a large page or above kMaxSpare are never kept and go straight back to the
    // system.
    if (FMappedSize >= kLargePage && FMappedSize <= kMaxSpare) {
        // Kept in place of a smaller spare (or none).
        TSpare& spare = Spare();
        std::lock_guard guard(spare.Lock);
        // After the swap, gone holds the old spare, or null, and that is what is unmapped below.
        // For example, with a 4 MiB spare, freeing 8 MiB keeps the 8 MiB one and unmaps the 4 MiB
        // one.
        if (spare.Size <= FMappedSize) {
            std::swap(gone, spare.Mapped);
            std::swap(goneSize, spare.Size);
        }
    }
    if (gone)
        munmap(gone, goneSize);
    FMapped = nullptr;
    FData = nullptr;
}

void TLargeBuffer::ReleaseSpare()
{
    TSpare& spare = Spare();
    std::lock_guard guard(spare.Lock);
    if (spare.Mapped)
        munmap(spare.Mapped, spare.Size);
    spare.Mapped = nullptr;
    spare.Size = 0;
}

TLargeBuffer::TLargeBuffer(TLargeBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr))
    , FSize(std::exchange(other.FSize, 0))
    , FMapped(std::exchange(other.FMapped, nullptr))
    , FMappedSize(std::exchange(other.FMappedSize, 0))
{
}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& other) noexcept
{
    if (this != &other) {
        Free();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FMapped = std::exchange(other.FMapped, nullptr);
        FMappedSize = std::exchange(other.FMappedSize, 0);
    }
    return *this;
}

TLargeBuffer TLargeBuffer::Allocate(size_t bytes)
{
    TLargeBuffer buffer;
    // A request of zero still maps one byte so the buffer is not Empty; FSize stays 0.
    const size_t want = bytes == 0 ? 1 : bytes;
    // Small buffers in ordinary pages; large ones from a mapping with room
    // to start on a large page's boundary, the rest given back.
    const bool large = want >= kLargePage;
    // For example, 3 MiB plus one byte rounds to 4 MiB; a request near SIZE_MAX wraps and yields
    // an empty buffer.
    const size_t rounded = large ? (want + kLargePage - 1) / kLargePage * kLargePage : want;
    if (rounded < want)
        return buffer;
    if (large) {
        // The kept buffer, when it is large enough.
        TSpare& spare = Spare();
        std::lock_guard guard(spare.Lock);
        // The spare may be larger than asked; FMappedSize keeps its whole size so Free unmaps or
        // keeps all of it.
        if (spare.Mapped && spare.Size >= rounded) {
            buffer.FData = static_cast<char*>(spare.Mapped);
            buffer.FSize = bytes;
            buffer.FMapped = spare.Mapped;
            buffer.FMappedSize = spare.Size;
            spare.Mapped = nullptr;
            spare.Size = 0;
            return buffer;
        }
    }
    // One extra large page guarantees that an aligned run of rounded bytes fits inside the
    // mapping.
    const size_t mapped = large ? rounded + kLargePage : rounded;
    if (mapped < rounded)
        return buffer;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return buffer;
    char* start = static_cast<char*>(p);
    size_t size = mapped;
    if (large) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(start);
        // For example, a start 0x1F0000 past a boundary gives head 0x10000, and tail is 0x1F0000.
        // An aligned start gives head 0, and tail is the whole extra page.
        const size_t head = (kLargePage - at % kLargePage) % kLargePage;
        if (head > 0)
            munmap(start, head);
        const size_t tail = mapped - head - rounded;
        if (tail > 0)
            munmap(start + head + rounded, tail);
        start += head;
        size = rounded;
#ifdef MADV_HUGEPAGE
        madvise(start, size, MADV_HUGEPAGE); // a hint: ordinary pages when refused
#endif
    }
    buffer.FData = start;
    buffer.FSize = bytes;
    buffer.FMapped = start;
    buffer.FMappedSize = size;
    return buffer;
}

} // namespace mirelo::platform
