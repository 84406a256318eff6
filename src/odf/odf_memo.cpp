#include "odf/odf_memo.h"

#include "platform/byte_reader.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace mirelo {

namespace {

constexpr uint32_t kHeaderSize = TMemoFileHeader::StoredSize;
constexpr uint32_t kBlockHeaderSize = TMemoBlockHeader::StoredSize;


void WriteU32At(TStream& stream, int64_t offset, uint32_t value)
{
    stream.SetPosition(offset);
    stream.WriteU32(value);
}

void WriteBlockHeader(TStream& stream, int64_t offset, const TMemoBlockHeader& block)
{
    uint8_t b[kBlockHeaderSize];
    StoreLE<uint32_t>(b, block.mbCapacity);
    StoreLE<uint32_t>(b + 4, block.mbUsed);
    StoreLE<uint32_t>(b + 8, block.mbNext);
    stream.SetPosition(offset);
    stream.WriteBuffer(b, sizeof(b));
}

// Reads the block header at offset and checks that the block lies inside a
// file of fileSize bytes. With zeroUsedIsCapacity a free block reads as full
// (the rule of ReadMemo).
bool ReadBlock(TStream& stream, int64_t fileSize, int64_t offset, TMemoBlockHeader& block,
    bool zeroUsedIsCapacity = false)
{
    if (offset < kHeaderSize || offset + kBlockHeaderSize > fileSize)
        return false;
    uint8_t b[kBlockHeaderSize];
    stream.SetPosition(offset);
    stream.ReadBuffer(b, sizeof(b));
    block.mbCapacity = TByteReader(b, 4).U32();
    block.mbUsed = TByteReader(b + 4, 4).U32();
    block.mbNext = TByteReader(b + 8, 4).U32();
    if (zeroUsedIsCapacity && block.mbUsed == 0 && block.mbCapacity != 0)
        block.mbUsed = block.mbCapacity;
    return block.mbCapacity >= kBlockHeaderSize && offset + int64_t(block.mbCapacity) <= fileSize
        && block.mbUsed <= block.mbCapacity;
}

// The first block from offset 58 on with more than 12 bytes of room; 0 when
// none, or when the scan meets a block that fails the check.
uint32_t FindBlockWithRoom(TStream& stream, int64_t fileSize)
{
    int64_t offset = kHeaderSize;
    TMemoBlockHeader block;
    while (ReadBlock(stream, fileSize, offset, block)) {
        if (block.mbCapacity - block.mbUsed > kBlockHeaderSize)
            return uint32_t(offset);
        if (offset + block.mbCapacity >= fileSize)
            break;
        offset += block.mbCapacity;
    }
    return 0;
}

} // namespace

TMemoFileHeader ReadMemoFileHeader(TStream& Stream)
{
    uint8_t b[kHeaderSize];
    Stream.SetPosition(0);
    Stream.ReadBuffer(b, sizeof(b));
    TMemoFileHeader h;
    std::memcpy(h.mhLabel.data(), b, TMemoFileHeader::LabelSize);
    h.mhUsedBytes = TByteReader(b + 46, 4).U32();
    h.mhFileSize = TByteReader(b + 50, 4).U32();
    h.mhMemoCount = TByteReader(b + 54, 4).U32();
    return h;
}

void WriteMemoFileHeader(TStream& Stream, const TMemoFileHeader& Header)
{
    uint8_t b[kHeaderSize];
    std::memcpy(b, Header.mhLabel.data(), TMemoFileHeader::LabelSize);
    StoreLE<uint32_t>(b + 46, Header.mhUsedBytes);
    StoreLE<uint32_t>(b + 50, Header.mhFileSize);
    StoreLE<uint32_t>(b + 54, Header.mhMemoCount);
    Stream.SetPosition(0);
    Stream.WriteBuffer(b, sizeof(b));
}

bool CreateMemoFile(const QString& FileName)
{
    try {
        TCachedFileStream stream(FileName, fmCreate);
        TMemoFileHeader header;
        std::memcpy(header.mhLabel.data(), odfMemoLabel, sizeof(odfMemoLabel));
        WriteMemoFileHeader(stream, header);
        return stream.Flush();
    } catch (const EStreamError&) {
        return false;
    }
}

namespace {

// WriteMemo without the clean-up of a failure. first receives the chain's
// first block as soon as it is linked from nowhere else.
uint32_t WriteMemoChain(TStream& Stream, const void* Data, uint32_t& Size, uint32_t& first)
{
    TMemoFileHeader header = ReadMemoFileHeader(Stream);
    const uint32_t before = header.mhUsedBytes;
    const auto* data = static_cast<const uint8_t*>(Data);
    int64_t length = Stream.Size();
    // Bytes past the length the header records come from a write that never
    // finished (the header is written last): no record points at them, and a
    // block cut short there would overlap the next one. They go.
    if (header.mhFileSize >= kHeaderSize && length > int64_t(header.mhFileSize)) {
        Stream.SetSize(header.mhFileSize);
        length = header.mhFileSize;
    }
    // Offsets are 32-bit: the whole memo may at worst land at the end of the file.
    if (length + int64_t(Size) + 2 * kBlockHeaderSize > int64_t(UINT32_MAX))
        throw EWriteError(QStringLiteral("memo file: no room below 4 GiB for %1 bytes").arg(Size));
    if (Size && !data)
        throw EWriteError(QStringLiteral("memo file: no data"));

    // Every block is written data first, then its header, then the link to
    // it; the file header last. A crash between steps leaves blocks that
    // nothing points at, never a chain or header that points past the data.
    if (int64_t(header.mhUsedBytes) == int64_t(header.mhFileSize) - kHeaderSize) {
        // No free room anywhere: one block at the end of the file, in one write.
        const uint32_t used = Size + kBlockHeaderSize;
        QByteArray block(qsizetype(used), Qt::Uninitialized);
        auto* b = reinterpret_cast<uint8_t*>(block.data());
        StoreLE<uint32_t>(b, used);
        StoreLE<uint32_t>(b + 4, used);
        StoreLE<uint32_t>(b + 8, 0);
        if (Size)
            std::memcpy(b + kBlockHeaderSize, data, Size);
        first = uint32_t(length);
        Stream.SetPosition(first);
        Stream.WriteBuffer(block.constData(), block.size());
        header.mhUsedBytes += used;
    } else {
        int64_t remaining = Size;
        uint32_t previous = 0;
        for (;;) {
            length = Stream.Size();
            remaining += kBlockHeaderSize;
            uint32_t offset = FindBlockWithRoom(Stream, length);
            TMemoBlockHeader block;
            if (offset == 0) {
                offset = uint32_t(length);
                block = { uint32_t(remaining), 0, 0 };
            } else {
                ReadBlock(Stream, length, offset, block);
            }
            const uint32_t taken = uint32_t(std::min<int64_t>(remaining, block.mbCapacity - block.mbUsed));
            const uint32_t count = taken - kBlockHeaderSize;
            uint32_t target = offset;
            TMemoBlockHeader written { block.mbCapacity, taken, 0 };
            if (block.mbUsed != 0) {
                // Split: the block's spare tail becomes a block of its own.
                target = offset + block.mbUsed;
                written.mbCapacity = block.mbCapacity - block.mbUsed;
            }
            Stream.SetPosition(int64_t(target) + kBlockHeaderSize);
            Stream.WriteBuffer(data, count);
            WriteBlockHeader(Stream, target, written);
            if (block.mbUsed != 0)
                WriteBlockHeader(Stream, offset, { block.mbUsed, block.mbUsed, block.mbNext });
            if (previous != 0)
                WriteU32At(Stream, int64_t(previous) + 8, target);
            else
                first = target;
            data += count;
            remaining -= taken;
            header.mhUsedBytes += taken;
            if (remaining == 0)
                break;
            previous = target;
        }
    }
    ++header.mhMemoCount;
    header.mhFileSize = uint32_t(Stream.Size());
    WriteMemoFileHeader(Stream, header);
    Size = header.mhUsedBytes - before;
    return first;
}

} // namespace

uint32_t WriteMemo(TStream& Stream, const void* Data, uint32_t& Size)
{
    const int64_t length = Stream.Size();
    const TMemoFileHeader header = ReadMemoFileHeader(Stream);
    uint32_t first = 0;
    try {
        return WriteMemoChain(Stream, Data, Size, first);
    } catch (const EStreamError&) {
        // Undo: the blocks already taken go free again, the file gets its old
        // length and header back, so header and chains describe the file.
        try {
            if (first != 0)
                FreeMemoChain(Stream, first);
            if (Stream.Size() > length)
                Stream.SetSize(length);
            WriteMemoFileHeader(Stream, header);
        } catch (const EStreamError&) {
        }
        throw;
    }
}

uint32_t RewriteMemo(TStream& Stream, uint32_t OldPosition, const void* Data, uint32_t& Size)
{
    FreeMemoChain(Stream, OldPosition);
    return WriteMemo(Stream, Data, Size);
}

void FreeMemoChain(TStream& Stream, uint32_t Position)
{
    TMemoFileHeader header = ReadMemoFileHeader(Stream);
    const int64_t length = Stream.Size();
    bool freed = false;
    TMemoBlockHeader block;
    int64_t offset = Position;
    // A block already free ends the chain, so each step frees one block.
    while (offset != 0 && ReadBlock(Stream, length, offset, block) && block.mbUsed != 0) {
        header.mhUsedBytes -= std::min(block.mbUsed, header.mhUsedBytes);
        block.mbUsed = 0;
        WriteBlockHeader(Stream, offset, block);
        freed = true;
        offset = block.mbNext;
    }
    if (freed && header.mhMemoCount > 0)
        --header.mhMemoCount;
    WriteMemoFileHeader(Stream, header);
}

int64_t ReadMemo(TStream& Stream, void* Buffer, uint32_t BufferSize, uint32_t Position, uint32_t Size)
{
    const int64_t length = Stream.Size();
    auto* out = static_cast<uint8_t*>(Buffer);
    int64_t total = 0;
    int64_t left = Size; // used counts still expected; each step takes at least 13
    int64_t offset = Position;
    TMemoBlockHeader block;
    bool firstBlock = true;
    std::unordered_set<int64_t> visited;
    for (;;) {
        if (!ReadBlock(Stream, length, offset, block, true))
            return firstBlock ? -1 : total;
        firstBlock = false;
        visited.insert(offset);
        const int64_t count = int64_t(block.mbUsed) - kBlockHeaderSize;
        if (count <= 0)
            break;
        const int64_t copy = std::min<int64_t>(count, int64_t(BufferSize) - total);
        Stream.SetPosition(offset + kBlockHeaderSize);
        Stream.ReadBuffer(out + total, copy);
        total += copy;
        left -= block.mbUsed;
        if (copy < count || left <= 0 || block.mbNext == 0 || visited.count(block.mbNext) != 0)
            break; // the end, or a damaged chain that comes back to a block it passed
        offset = block.mbNext;
    }
    return total;
}

uint32_t CopyMemoToStream(TStream& Stream, TStream& Dest, uint32_t Position, uint32_t Size)
{
    const int64_t length = Stream.Size();
    // No chain holds more data than the file.
    const int64_t limit = std::min<int64_t>(Size, std::max<int64_t>(0, length - kHeaderSize));
    std::vector<uint8_t> chunk(64 * 1024);
    int64_t total = 0;
    int64_t left = Size;
    int64_t offset = Position;
    TMemoBlockHeader block;
    std::unordered_set<int64_t> visited;
    while (ReadBlock(Stream, length, offset, block)) {
        visited.insert(offset);
        int64_t count = std::min<int64_t>(int64_t(block.mbUsed) - kBlockHeaderSize, limit - total);
        if (count <= 0)
            break;
        Stream.SetPosition(offset + kBlockHeaderSize);
        const int64_t copied = count;
        while (count > 0) {
            const int64_t n = std::min<int64_t>(count, int64_t(chunk.size()));
            Stream.ReadBuffer(chunk.data(), n);
            Dest.WriteBuffer(chunk.data(), n);
            count -= n;
        }
        total += copied;
        left -= block.mbUsed;
        if (copied < int64_t(block.mbUsed) - kBlockHeaderSize || left <= 0 || block.mbNext == 0
            || visited.count(block.mbNext) != 0)
            break; // the end, or a damaged chain that comes back to a block it passed
        offset = block.mbNext;
    }
    return uint32_t(total);
}

uint32_t MemoDataPosition(TStream& Stream, uint32_t Position) { return Position + kBlockHeaderSize; }

bool MemoIsContiguous(TStream& Stream, uint32_t Position, uint32_t Size)
{
    TMemoBlockHeader block;
    return ReadBlock(Stream, Stream.Size(), Position, block) && block.mbUsed >= Size && block.mbNext == 0;
}

} // namespace mirelo
