#pragma once

// Pictures held as strips: each strip an ordinary bitmap no larger than a limit
// along the cut direction, with where it lies in the whole picture.
//
// Stored form (little-endian, packed): i32 whole width, i32 whole height,
// u16 strip count n, then n strips, each one DEX block holding the strip's
// picture followed by its region as four i32 (left, top, right, bottom).

#include "platform/types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TByteReader;
class TCanvas;
class TDibObject;
class TPictureBudget;
class TStream;

class TLargeImageItem {
public:
    // A strip holding a copy of the part ARegion of the picture (cut at the
    // picture's right and bottom edges).
    static std::unique_ptr<TLargeImageItem> CreateFromDib(const TDibObject& dib, const TRect& ARegion);
    static std::unique_ptr<TLargeImageItem> CreateFromBitmap(const TBitmap& bm, const TRect& ARegion);
    TLargeImageItem();
    ~TLargeImageItem();

    // The strip's pixels; null after a failed read.
    std::unique_ptr<TBitmap> Image;
    // Where the strip lies in the whole picture.
    TRect Region;

    int32_t Width() const;
    int32_t Height() const;

    // The whole strip into (x, y, Width x scaleX, Height x scaleY), interpolated.
    void Draw(TCanvas& Canvas, float x, float y, float scaleX, float scaleY, float AOpacity) const;

    // One stored strip; answer its stored size (0 when nothing could be written,
    // or, for the readers, when the strip's data is refused: an invalid or cut
    // DEX block, a picture that does not decode or passes the budget, a cut
    // region). The stream form reads the strip's bytes and hands them to the
    // buffer form; it stands after the strip when it answers its size.
    uint32_t SaveToBuffer(QByteArray& out, uint16_t Quality) const;
    uint32_t SaveToStream(TStream& f, uint16_t Quality) const;
    uint32_t LoadFromBuffer(TByteReader& reader, TPictureBudget* budget = nullptr);
    uint32_t LoadFromStream(TStream& f, TPictureBudget* budget = nullptr);
    // The bytes of one stored strip at the stream's position (fewer where the
    // stream ends or the DEX header is invalid).
    static QByteArray ReadStoredStrip(TStream& f);
    uint32_t GetImageSize(uint16_t Quality) const;
};

class TLargeImage {
public:
    static constexpr int32_t kHeadSize = 10;

    // AMax: the strip limit in pixels; values below 1 are taken as 1 by the
    // cutting operations.
    explicit TLargeImage(int32_t AMax);
    ~TLargeImage();
    TLargeImage(const TLargeImage&) = delete;
    TLargeImage& operator=(const TLargeImage&) = delete;

    int32_t Width() const { return FSourceDimension.cx; }
    int32_t Height() const { return FSourceDimension.cy; }
    int32_t MaxDimension() const { return FMaxDimension; }
    uint16_t SubImageCount() const { return uint16_t(FList.size()); }
    const TLargeImageItem* Item(int32_t index) const;
    uint32_t ImageSize() const { return GetImageSize(); }
    bool IsEmpty() const { return FList.empty(); }

    void SplitFromDib(const TDibObject& dib);
    void SplitFromBitmap(const TBitmap& bm);
    void AddBitmap(const TBitmap& bm, const TRect& Rt);
    // Loads the picture file, appends its strips and lays all strips out again.
    // False (nothing appended) when the file does not load as a picture or the
    // set would then hold more than one set's budget of pixels
    // (picture_budget.h).
    bool AddBitmapFromFile(const QString& AFile, bool AVertical);
    void LoadBitmapFromSequence(const QStringList& AList, bool AVertical);
    void UpdateItemPositions(bool AVertical);
    void Clear();

    // The part SRt of the whole picture into DRt.
    void Draw(TCanvas& Canvas, const TRectF& SRt, const TRectF& DRt, float AOpacity) const;

    uint32_t GetImageSize() const { return GetImageSize(100); }
    uint32_t GetImageSize(uint16_t Quality) const;
    // Write the stored form; answer its size.
    uint32_t SaveToBuffer(QByteArray& out, uint16_t Quality) const;
    uint32_t SaveToStream(TStream& f, uint16_t Quality) const;
    // Empty the set and read the stored form. Answer the bytes read, head
    // included, or 0 when the data is refused (truncated, a strip that does not
    // read, a whole size or strips together larger than one set's budget of
    // pixels); the set is then empty. The buffer form moves the reader past what
    // it read, and leaves it unchanged on 0. The stream form reads the set's
    // bytes and hands them to the buffer form; it stands after the set when it
    // answers its size.
    uint32_t LoadFromBuffer(TByteReader& reader);
    uint32_t LoadFromStream(TStream& f);

private:
    void Split(const TBitmap& bm, int32_t w, int32_t h);
    int32_t Limit() const { return FMaxDimension < 1 ? 1 : FMaxDimension; }

    std::vector<std::unique_ptr<TLargeImageItem>> FList;
    int32_t FMaxDimension;
    TSize FSourceDimension;
};

} // namespace mirelo
