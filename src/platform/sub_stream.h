#pragma once

// A bounded window over another stream: positions 0..Size() of the window are
// Start..Start+Size of the parent. Reads stop at the window's end, so a reader
// given a window cannot reach the bytes of the record next to it. The window
// borrows its parent, which must outlive it, and seeks the parent before every
// transfer, so other users of the parent may move it in between.

#include "platform/stream.h"

#include <cstdint>

namespace mirelo {

class TSubStream final : public TStream {
public:
    // A window of size bytes from start; the window is cut to what the parent
    // holds (a start past the end gives an empty window).
    TSubStream(TStream& parent, int64_t start, int64_t size);
    // The window from the parent's position over the next size bytes.
    static TSubStream FromPosition(TStream& parent, int64_t size);

    int64_t Read(void* buffer, int64_t count) override;
    // Writes inside the window only; answers how much was written.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // A window cannot be resized: raises EStreamError.
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return FSize; }

    int64_t Start() const { return FStart; }
    // The parent's position just after the window; readers that consume a
    // window step the parent there.
    int64_t End() const { return FStart + FSize; }

private:
    TStream& FParent;
    int64_t FStart = 0;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

} // namespace mirelo
