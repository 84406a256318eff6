#pragma once

// Memo files (".odm"): the variable-length data of a table's memo fields.
//
// A 58-byte header (label, used bytes, file size, memo count) is followed by
// blocks back to back. A block is a 12-byte header {capacity, used, next}
// and room for capacity - 12 data bytes; used counts the header too, 0 marks
// a free block, next links the blocks of one memo (0 ends the chain). Freed
// blocks are reused and a block with spare room lends its tail to the next
// write; blocks are never merged or moved and the file never shrinks.
//
// These operations work on an open memo stream and raise the stream's read
// and write errors. Every block they follow is checked first: it must lie
// inside the file (offset >= 58, offset + capacity <= file size), hold at
// least its header and use no more than its capacity; a block that fails
// ends a scan or a chain. Chains cannot loop: every step consumes part of a
// bounded count, and a chain that comes back to a block it passed ends there.
//
// Writes keep the file describable at every moment: a block's data, then its
// header, then the link to it, and the file header last.

#include <QString>

#include <array>
#include <cstdint>

namespace mirelo {

class TStream;

struct TMemoFileHeader {
    static constexpr int32_t StoredSize = 58;
    static constexpr int32_t LabelSize = 46;

    std::array<char, LabelSize> mhLabel {}; // written when the file is made, never read
    uint32_t mhUsedBytes = 0;               // used counts of all blocks in use, headers included
    uint32_t mhFileSize = StoredSize;       // the file's length after the last write
    uint32_t mhMemoCount = 0;               // memos stored
};

struct TMemoBlockHeader {
    static constexpr int32_t StoredSize = 12;

    uint32_t mbCapacity = 0;
    uint32_t mbUsed = 0;
    uint32_t mbNext = 0;
};

// The label of the memo files this program makes.
inline constexpr char odfMemoLabel[] = "Mirelo table memo file";

// Creates the file (replacing any file of that name) holding a new header;
// false when it cannot be created. FileName is a full path.
bool CreateMemoFile(const QString& FileName);

// Reads the header at offset 0 (EReadError when the stream is shorter).
TMemoFileHeader ReadMemoFileHeader(TStream& Stream);
void WriteMemoFileHeader(TStream& Stream, const TMemoFileHeader& Header);

// Stores Size data bytes as a new chain; answers the first block's offset
// and replaces Size by the bytes the chain uses (the memo reference's mfSize).
// Raises EWriteError when the file would pass 4 GiB, and the stream's error
// when a write fails; the blocks it took are then free again and the file has
// its old length and header back.
uint32_t WriteMemo(TStream& Stream, const void* Data, uint32_t& Size);
// FreeMemoChain(OldPosition), then WriteMemo.
uint32_t RewriteMemo(TStream& Stream, uint32_t OldPosition, const void* Data, uint32_t& Size);
// Marks every block of the chain free and counts one memo less. Stops at a
// block that is already free or fails the check.
void FreeMemoChain(TStream& Stream, uint32_t Position);
// Copies the chain's data into Buffer (BufferSize bytes at most); answers
// the data bytes copied, or -1 when the first block fails the check. The
// copy ends at a block using 12 bytes or less, at next 0, or when the used
// counts reach Size.
int64_t ReadMemo(TStream& Stream, void* Buffer, uint32_t BufferSize, uint32_t Position, uint32_t Size);
// Appends the chain's data to Dest at its position, at most Size bytes and
// never more than the file holds; answers the bytes copied.
uint32_t CopyMemoToStream(TStream& Stream, TStream& Dest, uint32_t Position, uint32_t Size);
// Position + 12, the offset of the memo's first data byte.
uint32_t MemoDataPosition(TStream& Stream, uint32_t Position);
// True when the first block holds the whole memo: used >= Size and next 0.
bool MemoIsContiguous(TStream& Stream, uint32_t Position, uint32_t Size);

} // namespace mirelo
