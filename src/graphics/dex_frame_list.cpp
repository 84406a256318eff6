/*
 * Reads and writes the stored frame table of a DEX picture: a header, then Count entries, each a
 * fixed part of eight 32-bit values and a 16-bit name-byte count, followed by that many bytes of
 * zero-ended UTF-16LE name. Buffer loads parse on a copy of the caller's reader and advance the
 * caller's reader only when the parse succeeds. Stream loads first collect the bytes that the
 * header and the entries claim, stopping where the stream ends, then parse them as a buffer.
 * Writing caps the entry count and name lengths so the 16-bit count fields can hold them, and each
 * entry's flip offset is recomputed whenever its geometry changes.
 */
#include "graphics/dex_frame_list.h"

#include "graphics/graphics_log.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// Entries and name lengths beyond what the stored fields can hold are cut when
// writing, so that what is written always reads back.
constexpr size_t kMaxEntries = 0xFFFF;

// The name-bytes count of an entry's fixed part.
uint16_t NameBytes(const QByteArray& fixed)
{
    // The name-byte count is the last two bytes of the fixed part.
    TByteReader r(fixed);
    r.Skip(TDexFrameItem::kFixedSize - 2);
    return r.U16();
}

// Up to count bytes from the stream's position: fewer where the stream ends.
QByteArray ReadUpTo(TStream& f, int64_t count)
{
    // n is clamped to 0..count, so a position past the end reads nothing and a short stream gives
    // fewer bytes.
    const int64_t n = std::clamp<int64_t>(f.Size() - f.Position(), 0, count);
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    // Shrinks to what Read returned; a negative result gives an empty array.
    bytes.resize(qsizetype(std::max<int64_t>(0, f.Read(bytes.data(), n))));
    return bytes;
}
// 32766 characters: with the zero end, 2 × 32767 = 65534 bytes still fits the 16-bit name count.
constexpr qsizetype kMaxNameChars = 0xFFFF / 2 - 1;

QString StoredName(const QString& name) { return name.size() > kMaxNameChars ? name.left(kMaxNameChars) : name; }

// Parses one entry from exactly 34 + n bytes (n already known to be there).
bool ParseEntry(TByteReader& r, TDexFrameItem& item, size_t& consumed)
{
    // The fixed part is taken as a sub-reader; input too short for it fails here before anything
    // changes.
    TByteReader fixed = r.Sub(TDexFrameItem::kFixedSize);
    if (fixed.Err())
        return false;
    TDexFrameItem e;
    e.Position.X = fixed.I32();
    e.Position.Y = fixed.I32();
    e.Offset.X = fixed.I32();
    e.Offset.Y = fixed.I32();
    e.Size.cx = fixed.I32();
    e.Size.cy = fixed.I32();
    e.OriginSize.cx = fixed.I32();
    e.OriginSize.cy = fixed.I32();
    const uint16_t n = fixed.U16();
    auto name = r.Span(n);
    // A name count that runs past the end of the input fails the whole entry.
    if (r.Err())
        return false;
    if (n > 0) {
        // The name must end with a zero character inside its bytes.
        const size_t units = n / 2;
        size_t len = 0;
        while (len < units && (name[2 * len] | name[2 * len + 1]) != 0)
            ++len;
        if (len == units)
            return false;
        // UTF-16LE units; the host is little-endian and the bytes may be unaligned.
        e.Name = QString(qsizetype(len), Qt::Uninitialized);
        std::memcpy(e.Name.data(), name.data(), len * 2);
    }
    e.CalculateFlip();
    // item is written only on success, so a failed parse leaves it as it was.
    item = std::move(e);
    consumed = TDexFrameItem::kFixedSize + size_t(n);
    return true;
}

void WriteEntry(TByteWriter& w, const TDexFrameItem& e)
{
    w.I32(e.Position.X);
    w.I32(e.Position.Y);
    w.I32(e.Offset.X);
    w.I32(e.Offset.Y);
    w.I32(e.Size.cx);
    w.I32(e.Size.cy);
    w.I32(e.OriginSize.cx);
    w.I32(e.OriginSize.cy);
    const QString name = StoredName(e.Name);
    if (name.isEmpty()) {
        w.U16(0);
        return;
    }
    // The count includes the zero end: a 3-character name stores 8.
    w.U16(uint16_t(2 * (name.size() + 1)));
    w.Bytes(name.utf16(), size_t(name.size()) * 2);
    w.U16(0);
}

} // namespace

// TDexFrameItem

int32_t TDexFrameItem::DataSize() const
{
    const qsizetype chars = StoredName(Name).size();
    // Must give the same size as WriteEntry writes, the zero end included.
    return chars == 0 ? kFixedSize : kFixedSize + 2 * int32_t(chars + 1);
}

int32_t TDexFrameItem::WriteToBuffer(QByteArray& out) const
{
    TByteWriter w(out);
    WriteEntry(w, *this);
    return DataSize();
}

int32_t TDexFrameItem::WriteToStream(TStream& f) const
{
    QByteArray bytes;
    WriteToBuffer(bytes);
    f.WriteBytes(bytes);
    return DataSize();
}

int32_t TDexFrameItem::ReadFromBuffer(TByteReader& reader)
{
    // Parses on a copy, so reader moves only past a whole entry; 0 means failure, and reader stays
    // where it was.
    TByteReader r(reader.Data() + reader.Position(), reader.Remaining());
    size_t consumed = 0;
    if (!ParseEntry(r, *this, consumed))
        return 0;
    reader.Skip(consumed);
    return int32_t(consumed);
}

int32_t TDexFrameItem::ReadFromStream(TStream& f)
{
    QByteArray bytes = ReadUpTo(f, kFixedSize);
    // Name bytes are read only when the whole fixed part came; a short buffer makes the parse fail
    // and return 0.
    if (bytes.size() == kFixedSize)
        bytes += ReadUpTo(f, NameBytes(bytes));
    TByteReader r(bytes);
    return ReadFromBuffer(r);
}

void TDexFrameItem::CalculateFlip()
{
    // Wrapping arithmetic: the values come from data and may be anything.
    flipOffset.X = int32_t(uint32_t(OriginSize.cx) - uint32_t(Offset.X) - uint32_t(Size.cx));
    flipOffset.Y = int32_t(uint32_t(OriginSize.cy) - uint32_t(Offset.Y) - uint32_t(Size.cy));
}

// TDexFrameList

TDexFrameItem* TDexFrameList::AddFrameInfo(TPoint APos, TPoint AOfs, TSize ASize, TSize AOSize, const QString& AName)
{
    auto item = std::make_unique<TDexFrameItem>();
    item->Position = APos;
    item->Offset = AOfs;
    item->Size = ASize;
    item->OriginSize = AOSize;
    item->Name = AName;
    item->CalculateFlip();
    FList.push_back(std::move(item));
    return FList.back().get();
}

TDexFrameItem* TDexFrameList::GetFrameItem(int32_t Index)
{
    return Index < 0 || Index >= Count() ? nullptr : FList[size_t(Index)].get();
}

const TDexFrameItem* TDexFrameList::GetFrameItem(int32_t Index) const
{
    return Index < 0 || Index >= Count() ? nullptr : FList[size_t(Index)].get();
}

void TDexFrameList::Assign(const TDexFrameList& AList)
{
    // Copying into itself would clear the list before reading it, so it is skipped.
    if (&AList == this)
        return;
    FList.clear();
    FWidth = AList.FWidth;
    FHeight = AList.FHeight;
    // Entries are copied through AddFrameInfo, which also recomputes each flip offset.
    for (const auto& e : AList.FList)
        AddFrameInfo(e->Position, e->Offset, e->Size, e->OriginSize, e->Name);
}

void TDexFrameList::Scale(float AScale)
{
    // Positions, offsets, FWidth and FHeight use Round; sizes use the lambda below.
    auto scaleRound = [AScale](int32_t v) { return Round(double(v) * double(AScale)); };
    // Sizes are scaled in single precision and rounded halves up.
    auto scaleTrunc = [AScale](int32_t v) { return Trunc(double(float(v) * AScale + 0.5f)); };
    for (auto& e : FList) {
        e->Position = { scaleRound(e->Position.X), scaleRound(e->Position.Y) };
        e->Offset = { scaleRound(e->Offset.X), scaleRound(e->Offset.Y) };
        e->Size = { scaleTrunc(e->Size.cx), scaleTrunc(e->Size.cy) };
        e->OriginSize = { scaleTrunc(e->OriginSize.cx), scaleTrunc(e->OriginSize.cy) };
        // Flip offsets are recomputed from the scaled values, not scaled themselves.
        e->CalculateFlip();
    }
    FWidth = scaleRound(FWidth);
    FHeight = scaleRound(FHeight);
}

int32_t TDexFrameList::DataSize() const
{
    int32_t size = kHeaderSize;
    // Only the first 65535 entries count, as only these are written.
    const size_t n = std::min(FList.size(), kMaxEntries);
    for (size_t i = 0; i < n; ++i)
        size += FList[i]->DataSize();
    return size;
}

int32_t TDexFrameList::SaveToBuffer(QByteArray& out) const
{
    const size_t n = std::min(FList.size(), kMaxEntries);
    const int32_t size = DataSize();
    out.reserve(out.size() + size);
    TByteWriter w(out);
    w.U32(kSignature);
    w.I32(FWidth);
    w.I32(FHeight);
    w.U16(uint16_t(kHeaderSize));
    // The stored list size is what DataSize gives, header included.
    w.U32(uint32_t(size));
    w.U16(uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        WriteEntry(w, *FList[i]);
    return size;
}

int32_t TDexFrameList::SaveToStream(TStream& f) const
{
    QByteArray bytes;
    const int32_t size = SaveToBuffer(bytes);
    f.WriteBytes(bytes);
    return size;
}

int32_t TDexFrameList::LoadFromBuffer(TByteReader& reader)
{
    FList.clear();
    // Reads from a copy, so the caller's reader moves only after the whole list is parsed.
    TByteReader r(reader.Data() + reader.Position(), reader.Remaining());
    const uint32_t signature = r.U32();
    const int32_t width = r.I32();
    const int32_t height = r.I32();
    const uint16_t headerSize = r.U16();
    r.U32(); // list size: not used, the entries say how long they are
    const uint16_t count = r.U16();
    // A bad header returns 0, with the list empty and the old width and height kept.
    if (r.Err() || signature != kSignature || headerSize != kHeaderSize)
        return 0;
    FWidth = width;
    FHeight = height;
    // Each entry needs at least its fixed part, so a count the remaining bytes cannot hold is
    // refused before reserving room.
    if (size_t(count) * TDexFrameItem::kFixedSize > r.Remaining())
        return 0;
    FList.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TDexFrameItem>();
        size_t consumed = 0;
        if (!ParseEntry(r, *item, consumed)) {
            // One damaged entry discards every entry read so far, while FWidth and FHeight keep
            // the new header's values.
            FList.clear();
            return 0;
        }
        FList.push_back(std::move(item));
    }
    reader.Skip(r.Position());
    return int32_t(r.Position());
}

QByteArray TDexFrameList::ReadStoredList(TStream& f)
{
    QByteArray bytes = ReadUpTo(f, kHeaderSize);
    // A short header is returned as it is; LoadFromBuffer then refuses it.
    if (bytes.size() != kHeaderSize)
        return bytes;
    TByteReader h(bytes);
    const uint32_t signature = h.U32();
    // Skips the width and height.
    h.Skip(8);
    const uint16_t headerSize = h.U16();
    h.U32();
    const uint16_t count = h.U16();
    if (signature != kSignature || headerSize != kHeaderSize)
        return bytes;
    // Reads entry by entry as the stored name counts say, so only the list's own bytes are taken
    // from the stream; a short read stops the loop and leaves the partial bytes for the parse to
    // refuse.
    for (uint16_t i = 0; i < count; ++i) {
        const QByteArray fixed = ReadUpTo(f, TDexFrameItem::kFixedSize);
        bytes += fixed;
        if (fixed.size() != TDexFrameItem::kFixedSize)
            break;
        const uint16_t n = NameBytes(fixed);
        const QByteArray name = ReadUpTo(f, n);
        bytes += name;
        if (name.size() != n)
            break;
    }
    return bytes;
}

int32_t TDexFrameList::LoadFromStream(TStream& f)
{
    const int64_t start = f.Position();
    const QByteArray bytes = ReadStoredList(f);
    TByteReader r(bytes);
    const int32_t answer = LoadFromBuffer(r);
    // 0 means the list was refused; this is logged with the stream's file name, the start position
    // and the byte count, and the stream stays after the bytes read.
    if (answer == 0)
        LogGraphicsRefusal(QStringLiteral("frame list: invalid header or damaged entry"), StreamFileName(f), start,
            bytes.size());
    return answer;
}

} // namespace mirelo
