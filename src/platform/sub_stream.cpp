/*
 * Implements a fixed window onto a parent stream. The constructor clamps start and size to the
 * parent's size. Each transfer seeks the parent to the window start plus the window's own
 * position, and caps the count at what is left in the window.
 */
#include "platform/sub_stream.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <cstdint>

namespace mirelo {

TSubStream::TSubStream(TStream& parent, int64_t start, int64_t size)
    : FParent(parent)
{
    const int64_t parentSize = parent.Size();
    // With a parent of 100 bytes, start 90 and size 50 give a 10-byte window; start 120 gives
    // start 100 and size 0.
    FStart = std::clamp<int64_t>(start, 0, parentSize);
    FSize = std::clamp<int64_t>(size, 0, parentSize - FStart);
}

TSubStream TSubStream::FromPosition(TStream& parent, int64_t size)
{
    return TSubStream(parent, parent.Position(), size);
}

int64_t TSubStream::Read(void* buffer, int64_t count)
{
    // A position at or past the window's end leaves nothing to move, so the parent is not touched.
    const int64_t n = std::clamp<int64_t>(count, 0, FSize - std::min(FPosition, FSize));
    if (n == 0)
        return 0;
    FParent.SetPosition(FStart + FPosition);
    const int64_t got = FParent.Read(buffer, n);
    // Advances only by what the parent actually moved.
    FPosition += got;
    return got;
}

int64_t TSubStream::Write(const void* buffer, int64_t count)
{
    const int64_t n = std::clamp<int64_t>(count, 0, FSize - std::min(FPosition, FSize));
    if (n == 0)
        return 0;
    FParent.SetPosition(FStart + FPosition);
    const int64_t put = FParent.Write(buffer, n);
    FPosition += put;
    return put;
}

int64_t TSubStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::Current)
        base = FPosition;
    else if (origin == TSeekOrigin::End)
        base = FSize;
    int64_t target = 0;
    // An overflowing sum saturates to 0 or INT64_MAX instead of wrapping.
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? 0 : INT64_MAX;
    FPosition = std::max<int64_t>(0, target);
    return FPosition;
}

void TSubStream::SetSize(int64_t)
{
    throw EStreamError(QStringLiteral("a stream window cannot be resized"));
}

} // namespace mirelo
