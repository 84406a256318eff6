#pragma once

// TDibObject: the picture object of the whole system. A bitmap (32-bit
// premultiplied), an optional 8-bit alpha plane beside it for hit tests, an
// optional frame table that cuts the picture into sprite-sheet frames, and an
// optional strip set for pictures too large to draw in one piece.
//
// DEX block (little-endian, packed): a 24-byte header
//   0 u32 signature 0x0000DE0A, 4 u32 version (0x00030000 written),
//   8 u32 total size, 12 u16 picture kind (24 JPEG + plane, 32 PNG),
//   14 u32 picture bytes, 18 u32 plane bytes, 22 u8 header size (24),
//   23 u8 has frames,
// then the picture block (a JPEG or PNG file), the zlib-compressed alpha plane
// (width x height bytes, top row first) when plane bytes is not 0, and the frame
// list when has frames is 1. Versions below 0x00030000 hold a headerless DIB
// and an 8-bit DIB plane instead (zlib streams when the version is exactly
// 0x00020000).

#include "graphics/dex_frame_list.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace mirelo {

class TBitmap;
class TByteReader;
class TCanvas;
class TLargeImage;
class TPictureBudget;
class TStream;

// Line offset table of the line-wise draws, indexed modulo 2048 (entry 2048 is
// never read).
using TLinePoint = std::array<int16_t, 2049>;
using PLinePoint = TLinePoint*;

class TDibObject {
public:
    static constexpr uint32_t kSignature = 0x0000DE0A;
    static constexpr uint32_t kVersion = 0x00030000;
    static constexpr uint32_t kVersionZlib = 0x00020000;
    static constexpr uint16_t kKindJPEG = 24;
    static constexpr uint16_t kKindPNG = 32;
    static constexpr int32_t kHeaderSize = 24;
    // Largest picture side accepted from data or callers.
    static constexpr int32_t kMaxDimension = 16384;

    // UseAlphaBuffer: keep the alpha plane after loads.
    explicit TDibObject(bool UseAlphaBuffer = false);
    ~TDibObject();
    TDibObject(const TDibObject&) = delete;
    TDibObject& operator=(const TDibObject&) = delete;

    // LoadFromDEXFile for ".dex" and ".kqi" (any case), else LoadFromFile;
    // errors of the load leave (raise out of) the constructor.
    static std::unique_ptr<TDibObject> CreateFromFile(const QString& AFilename, bool UseAlphaBuffer);

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // The pixels; null when empty. Owned by the object or borrowed (see
    // BorrowBitmap).
    TBitmap* Image() const { return FImage; }
    // Takes the picture out of the object, which is left empty: the owned
    // bitmap itself, or a copy of a borrowed one; null when there is none.
    std::unique_ptr<TBitmap> TakeImage();
    bool IsEmpty() const;
    bool HasAlphaChannel() const { return !FAlphaBuffer.isEmpty(); }
    // The alpha plane (Width x Height bytes, top row first), null without one.
    const uint8_t* AlphaBuffer() const
    {
        return FAlphaBuffer.isEmpty() ? nullptr : reinterpret_cast<const uint8_t*>(FAlphaBuffer.constData());
    }
    bool AlphaBufferNeeded() const { return FAlphaBufferNeeded; }

    // Frame table (null until a frame operation or a load creates it).
    TDexFrameList* Frames() const { return FFrames.get(); }
    int32_t FrameCount() const { return FFrames ? FFrames->Count() : 0; }
    // The table's cell size; the picture size without a table.
    int32_t FrameWidth() const { return FFrames ? FFrames->Width() : FWidth; }
    int32_t FrameHeight() const { return FFrames ? FFrames->Height() : FHeight; }
    // Entry Index of the frame table; null without a table or out of range.
    const TDexFrameItem* GetFrameInfo(int32_t Index) const { return FFrames ? FFrames->GetFrameItem(Index) : nullptr; }

    // Widths of the fixed left, top, right and bottom borders of Draw9Patches.
    TRect CapInsets() const { return FCapInsets; }
    void SetCapInsets(const TRect& value) { FCapInsets = value; }
    // Set by the buffer reader when the data had the old layout.
    bool IsOldFormat() const { return FOldFormat; }
    // True unless the picture is a borrowed bitmap.
    bool OwnImage() const { return !FImage || FOwnedImage.get() == FImage; }

    // Loading. Every load first clears the object and leaves it either holding
    // the new picture or empty.

    // One DEX block at the reader's position; moves the reader past the blocks
    // read. False, and the reader unchanged, for an invalid header or blocks that
    // do not fit in the reader's window. Pictures the codecs cannot decode, or
    // larger than a picture may be (picture_budget.h), and old-layout blocks that
    // do not inflate raise EInvalidGraphic, except that such a picture in the
    // PNG form leaves the object empty and answers true, the reader past the
    // whole block. A budget, when given, also counts the decoded picture.
    bool LoadFromBuffer(TByteReader& reader, TPictureBudget* budget = nullptr);
    // One DEX block at the stream's position: its bytes are read (as the header
    // says, never beyond the stream's end) and read by LoadFromBuffer, so it
    // answers and raises exactly as that does. An invalid header leaves the
    // stream after the 24 header bytes; a block that does not fit leaves it
    // where it was; otherwise it stands after the block.
    bool LoadFromStream(TStream& f, TPictureBudget* budget = nullptr);
    // The bytes of one DEX block at the stream's position, as its header says:
    // the header alone when it is invalid or the blocks pass the stream's end,
    // the frame list up to where the stream ends.
    static QByteArray ReadStoredBlock(TStream& f);
    // The size in bytes of the DEX block at the stream's position, found from
    // its header and frame list without reading its picture and plane blocks;
    // -1 when the header is invalid, the blocks pass the stream's end or the
    // frame list is damaged. The stream is left after the block, or somewhere
    // inside it on -1.
    static int64_t StoredBlockSize(TStream& f);
    // The file through LoadFromStream; answers its result. A file that cannot be
    // opened raises EFOpenError.
    bool LoadFromDEXFile(const QString& AName);
    // Any picture file the codecs know (backslashes become '/'). True when a
    // non-empty picture loaded; a file that does not decode, or holds a picture
    // larger than a picture may be, raises EInvalidGraphic, one that cannot be
    // opened EFOpenError.
    bool LoadFromFile(const QString& AName);
    // A device-independent bitmap without its 14-byte file header. Data that is
    // not a valid DIB raises EInvalidGraphic and leaves the object empty.
    void AssignDib(const uint8_t* p, uint32_t dataSize);
    // Clears the object and takes bm as its own picture (null: empty).
    void AssignBitmap(std::unique_ptr<TBitmap> bm);
    // Clears the object and draws from bm without owning it: the caller keeps
    // bm alive while the object uses it. Operations that make a new bitmap
    // (ResizeTo, ScaleTo, loads) replace it by an owned one and leave bm alone.
    void BorrowBitmap(TBitmap& bm);

    // Saving. Quality below 100 writes the JPEG form, 100 or more the PNG form.

    // Answers the bytes written, 0 without a bitmap or when a write failed.
    uint32_t SaveDibExToStream(TStream& f, uint16_t Quality);
    // Appends the same bytes; answers their count, 0 without a bitmap.
    uint32_t SaveDexToBuffer(QByteArray& out, uint16_t Quality) const;
    // The size a save at Quality produces; 0 without a bitmap.
    uint32_t GetDEXSize(uint16_t Quality);
    // Creates or overwrites the file (EFCreateError when it cannot be created);
    // true when something was written.
    bool SaveToDexFile(const QString& AName, uint16_t Quality);
    // ".dex"/".kqi": SaveToDexFile at quality 100; else the codecs by extension.
    bool SaveToFile(const QString& AName);

    // Size and copies.

    void SetSize(int32_t AWidth, int32_t AHeight);
    void ResizeTo(int32_t AWidth, int32_t AHeight);
    void ScaleTo(int32_t AWidth, int32_t AHeight);
    void Rescale(float AScale);
    std::unique_ptr<TDibObject> CreateScale(int32_t w, int32_t h) const;
    std::unique_ptr<TBitmap> CreateThumbnail(int32_t AWidth, int32_t AHeight) const;
    void CopyFrom(const TDibObject* Src);
    // Frame index as a whole untrimmed picture; null when there is no such frame.
    std::unique_ptr<TDibObject> CloneFrame(int32_t index) const;
    // A horizontal strip of the listed picture files (missing ones skipped).
    void MakeFramesFromFiles(const QStringList* Files);
    void CreateAlphaBuffer();
    void UpdateAlphaChannel() { CreateAlphaBuffer(); }

    // Frames.

    void SetFrameDimension(int32_t AWidth, int32_t AHeight);
    void AddFrameInfo(TPoint APos, TPoint AOfs, TSize ASize, TSize AOSize, const QString& AName);
    // A copy of Source, or no table when Source is null.
    void AssignFrameInfo(const TDexFrameList* Source);
    void AssignFramesInfoFromDib(const TDibObject* ADib);
    // ANumFrames (at least 1) equal cells side by side or one below the other.
    void CreateFrames(int32_t ANumFrames, bool InHorizontal);

    // Hit tests.

    // Maps SourcePt, relative to the top-left of a drawn frame (AFrame below 0:
    // the whole picture; without a table: cell AFrame of AMaxFrame equal cells),
    // to the picture pixel under it; dx, dy are the flip signs of the drawing.
    // False when the point lies outside the frame.
    bool PosInFrame(TPoint SourcePt, int32_t AFrame, int32_t AMaxFrame, bool AVertical, int32_t dx, int32_t dy,
        TPoint& DesPt) const;
    // 0 outside the picture, 255 without a plane, else the plane's byte.
    uint8_t AlphaAt(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
            return 0;
        if (FAlphaBuffer.isEmpty())
            return 255;
        return uint8_t(FAlphaBuffer.constData()[qsizetype(y) * FWidth + x]);
    }

    // Drawing onto a canvas under its current matrix, interpolated; opacity 0..1.

    void Draw(TCanvas& ACanvas, TPointF pt, float AScale, float AOpacity) const;
    void DrawFrame(TCanvas& ACanvas, TPointF pt, int32_t FrameIdx, float AScale, float AOpacity) const;
    void Draw9Patches(TCanvas& Canvas, const TRectF& Rt, float AScale, float AOpacity) const;

    // Strip set.

    bool UsingLargeImage() const { return FUsingLargeImage; }
    TLargeImage* LargeImage() const { return FLargeImage.get(); }
    void RequireForLargeImage(int32_t MaxSize);
    void AddBitmapForLargeImage(const TBitmap& bm, const TRect& Rt);
    void ClearSubLargeImage();
    void DrawLargeImage(TCanvas& Canvas, const TRectF& SRt, const TRectF& DRt, float AOpacity) const;

private:
    void Clear();
    // Replaces the picture by an owned bitmap and takes its sizes.
    void SetImage(std::unique_ptr<TBitmap> bm);
    // Reads one DEX block; place names it in refusal lines.
    bool ReadBlock(TByteReader& reader, const QString& file, int64_t base, TPictureBudget* budget);
    void TakeSizes();
    // Applies a Width x Height plane to the pixels (alpha scaled by plane / 255).
    void ApplyAlphaPlane(const uint8_t* plane);
    // Keeps an applied plane when the object keeps planes.
    void KeepPlane(QByteArray plane);
    // Decodes the picture and plane blocks of one DEX block; raises
    // EInvalidGraphic for pictures that do not decode.
    struct TDecodePlace;
    void DecodeBlocks(uint32_t version, uint16_t kind, std::span<const uint8_t> picture,
        std::span<const uint8_t> plane, const TDecodePlace& place);
    void DecodeOldLayout(
        bool zlib, std::span<const uint8_t> picture, std::span<const uint8_t> plane, const TDecodePlace& place);
    // Decodes an encoded picture into the object; false when it does not decode
    // or is too large.
    bool DecodePicture(std::span<const uint8_t> data, const TDecodePlace& place);
    // Appends one DEX block; answers its size, 0 when nothing can be written.
    uint32_t WriteDex(QByteArray& out, uint16_t Quality) const;

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::unique_ptr<TDexFrameList> FFrames;
    // The picture in use: FOwnedImage's, or a borrowed one.
    TBitmap* FImage = nullptr;
    std::unique_ptr<TBitmap> FOwnedImage;
    QByteArray FAlphaBuffer;
    TRect FCapInsets;
    bool FAlphaBufferNeeded = false;
    bool FOldFormat = false;
    std::unique_ptr<TLargeImage> FLargeImage;
    bool FUsingLargeImage = false;
};

} // namespace mirelo
