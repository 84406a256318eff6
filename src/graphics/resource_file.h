#pragma once

// TKRVResourceFile: a read-only resource package ("GUI.rsf") of up to 1000
// numbered entries, DEX pictures and named blocks of data.
//
// File layout (little-endian, packed): a 9012-byte header
//   0 u32 ID (0xADB6 current, 0xADB5 old version), 4 u16 StructSize (9012),
//   6 u32 FileSize, 10 u16 ResourceCount, 12 1000 x TResourceInfo (9 bytes:
//   u32 Position, u32 Size, u8 Style), entry n describing ID n.
// An image entry (Style 0 or 1) holds one DEX block, followed in a current
// package by one skipped byte and the cap insets (4 x i32 left, top, right,
// bottom). A named data entry holds a 41-byte name (8-bit, zero-ended) and
// Size - 41 bytes of data.

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace mirelo {

class TBitmap;
class TDibObject;
class TFileStream;
class TStream;

struct TResourceInfo {
    uint32_t Position = 0;
    uint32_t Size = 0;
    uint8_t Style = 0;
    friend bool operator==(const TResourceInfo&, const TResourceInfo&) = default;
};

struct TResourceFileHeader {
    uint32_t ID = 0;
    uint16_t StructSize = 0;
    uint32_t FileSize = 0;
    uint16_t ResourceCount = 0;
    std::array<TResourceInfo, 1000> Resources {};
};

class TKRVResourceFile {
public:
    static constexpr uint32_t kID = 0xADB6;
    static constexpr uint32_t kOldID = 0xADB5;
    static constexpr int32_t kHeaderSize = 9012;
    static constexpr int32_t kMaxResources = 1000;
    static constexpr int32_t kNameSize = 41;

    // Opens the package; a missing or bad file gives a package that is not valid.
    explicit TKRVResourceFile(const QString& AFile);
    ~TKRVResourceFile();
    TKRVResourceFile(const TKRVResourceFile&) = delete;
    TKRVResourceFile& operator=(const TKRVResourceFile&) = delete;

    bool IsValid() const { return FFile != nullptr; }
    bool OldVersion() const { return FOldVersion; }
    // ResourceCount, or 0 when not valid.
    int32_t Count() const { return IsValid() ? FHeader.ResourceCount : 0; }
    // The entry of ID Index (1..1000); all zero when not valid or out of range.
    TResourceInfo Resources(int32_t Index) const;

    // A new picture object (keeping no plane) read from image entry ID; null
    // when not valid, ID out of range or the entry is not an image. An entry
    // without a valid DEX block gives an object without a picture; pictures that
    // do not decode raise EInvalidGraphic.
    std::unique_ptr<TDibObject> GetDibObject(int32_t ID);
    // The bitmap of GetDibObject, taken out of the object.
    std::unique_ptr<TBitmap> GetBitmap(int32_t ID);
    // The data of named entry ID (the style is not checked); AName receives the
    // entry's name and ADataSize (when given) the data size. Empty (and the
    // name untouched, the size 0) when there is no data or the entry does not
    // lie inside the file.
    QByteArray GetResourceData(int32_t ID, QString& AName, uint32_t* ADataSize = nullptr);
    // The package's own stream, positioned just after the name of entry ID;
    // owned by the package and good until the next call. Null when not valid,
    // out of range or the entry's name does not lie inside the file.
    TStream* GetResourceDataStream(int32_t ID);

    // True when the file opens, its ID is one of the two signatures, its
    // FileSize equals the file's size and its StructSize is 9012.
    static bool IsValidResourceFile(const QString& AFile);

private:
    // The entry of an in-range ID, else null.
    const TResourceInfo* Entry(int32_t ID) const;
    // True when [Position, Position + length) lies inside the file.
    bool InFile(uint64_t position, uint64_t length) const;

    bool FOldVersion = false;
    TResourceFileHeader FHeader;
    std::unique_ptr<TFileStream> FFile;
};

// A new bitmap decoded from an encoded picture in memory (any format the codecs
// read); raises EInvalidGraphic when it does not decode or is larger than a
// picture may be (picture_budget.h).
std::unique_ptr<TBitmap> BitmapFromBuffer(const uint8_t* Buffer, size_t Count);

} // namespace mirelo
