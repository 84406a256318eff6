#pragma once

// The frame table of a sprite sheet: named frames cut out of one picture,
// each possibly trimmed (the sheet holds only part of the frame's full box).
//
// Stored form (little-endian, packed): a 20-byte header
//   0 u32 signature 0x00DEFDEF, 4 i32 cell width, 8 i32 cell height,
//   12 u16 header size (20), 14 u32 list size, 18 u16 entry count,
// then the entries, each 34 bytes plus its name:
//   Position.X, Position.Y, Offset.X, Offset.Y, Size.cx, Size.cy,
//   OriginSize.cx, OriginSize.cy (i32 each), u16 name bytes n, n bytes of
//   UTF-16LE name followed by one zero character (n = 0 for no name).

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TStream;

class TDexFrameItem {
public:
    static constexpr int32_t kFixedSize = 34;

    // Top-left of the frame's pixels in the sheet.
    TPoint Position;
    // Top-left of those pixels inside the untrimmed frame box.
    TPoint Offset;
    // Size of the frame's pixels in the sheet (the trimmed size).
    TSize Size;
    // Size of the untrimmed frame box.
    TSize OriginSize;
    // Where the pixels sit in the box when the frame is drawn mirrored; always
    // computed by CalculateFlip, never stored.
    TPoint flipOffset;
    QString Name;

    // Stored size of the entry: 34 for no name, else 36 + 2 x characters.
    int32_t DataSize() const;
    // Writes the entry; answers DataSize. Stream errors raise.
    int32_t WriteToStream(TStream& f) const;
    // Appends the entry; answers DataSize.
    int32_t WriteToBuffer(QByteArray& out) const;
    // Reads one entry and computes flipOffset. Answers the bytes consumed
    // (34 + the stored name bytes), or 0 when the entry is truncated or its name
    // does not end with a zero character inside the entry; the item is then
    // unchanged. The stream form reads the entry's bytes and hands them to the
    // buffer form: a stream that ends inside the entry answers 0 as well.
    int32_t ReadFromStream(TStream& f);
    int32_t ReadFromBuffer(TByteReader& reader);
    void CalculateFlip();
};

class TDexFrameList {
public:
    static constexpr uint32_t kSignature = 0x00DEFDEF;
    static constexpr int32_t kHeaderSize = 20;

    TDexFrameList() = default;
    TDexFrameList(const TDexFrameList&) = delete;
    TDexFrameList& operator=(const TDexFrameList&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetDimension(int32_t width, int32_t height)
    {
        FWidth = width;
        FHeight = height;
    }
    int32_t Count() const { return int32_t(FList.size()); }

    void Clear() { FList.clear(); }
    TDexFrameItem* AddFrameInfo(TPoint APos, TPoint AOfs, TSize ASize, TSize AOSize, const QString& AName);
    // Entry Index, or null when Index is below 0 or not below Count.
    TDexFrameItem* GetFrameItem(int32_t Index);
    const TDexFrameItem* GetFrameItem(int32_t Index) const;
    // Empties this list and copies AList's cell size and entries.
    void Assign(const TDexFrameList& AList);
    // Scales every entry and the cell size.
    void Scale(float AScale);

    // Stored size: 20 + the entries' DataSize.
    int32_t DataSize() const;
    // Writes header and entries; answers the list size. Stream errors raise.
    int32_t SaveToStream(TStream& f) const;
    int32_t SaveToBuffer(QByteArray& out) const;

    // Empties the list and reads a stored list. Answers the bytes consumed
    // (20 + each entry's 34 + stored name bytes), or 0 for an invalid header
    // (the cell size then stays as it was) or a damaged entry (the list is then
    // left empty). The buffer form reads from the reader's position and moves
    // the reader past what it consumed; on 0 the reader's position is unchanged.
    // The stream form reads the list's bytes (header, then entry by entry) and
    // hands them to the buffer form, so both answer the same: a stream that ends
    // inside the list answers 0. It leaves the stream after the list when it
    // answers the list's size, and somewhere inside the list on 0.
    int32_t LoadFromStream(TStream& f);
    int32_t LoadFromBuffer(TByteReader& reader);

    // The bytes of one stored list at the stream's position: the header, then
    // each entry as its stored sizes say, stopping early at an invalid header or
    // where the stream ends. Never reads past the list.
    static QByteArray ReadStoredList(TStream& f);

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<std::unique_ptr<TDexFrameItem>> FList;
};

} // namespace mirelo
