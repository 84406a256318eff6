/*
 * Holds a picture as a list of strips, each a bitmap with the region of the whole picture it
 * covers. Split and AddBitmapFromFile cut a bitmap along one axis into pieces of at most Limit().
 * Draw maps a source rectangle onto a destination, starting from the first strip that overlaps it.
 * A stored set is two i32 sizes, a u16 count, then each strip as a DEX block followed by its
 * 16-byte region. Loading reads this through a sub-reader and one picture budget shared by all
 * strips; one failing strip empties the whole set.
 */
#include "graphics/large_image.h"

#include "graphics/graphics_log.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/zlib_codec.h"

#include <QFileInfo>

#include <algorithm>

namespace mirelo {

namespace {

// A region is four i32 values (left, top, right, bottom), written and read in that order.
constexpr int32_t kRegionBytes = 16;
// The smallest stored strip: a DEX header with one picture byte, and a region.
constexpr size_t kMinStripBytes = size_t(TDibObject::kHeaderSize) + 1 + kRegionBytes;

// The part r of bm, cut at bm's right and bottom edges; region becomes the part
// actually copied.
std::unique_ptr<TBitmap> CopyPart(const TBitmap* bm, TRect& region)
{
    // A null bitmap counts as 0 by 0, so the region shrinks to nothing and an empty bitmap comes
    // back.
    const int32_t bw = bm ? bm->Width() : 0;
    const int32_t bh = bm ? bm->Height() : 0;
    // Example: a 1000-wide bitmap and region 800..1600 give w = min(800, 200) = 200, so Right
    // becomes 1000.
    const int64_t w = std::min<int64_t>(region.Width(), int64_t(bw) - region.Left);
    const int64_t h = std::min<int64_t>(region.Height(), int64_t(bh) - region.Top);
    // The 64-bit sums are clamped to the i32 range; a negative extent leaves Right at Left (or
    // Bottom at Top).
    region.Right = int32_t(std::clamp<int64_t>(region.Left + std::max<int64_t>(w, 0), INT32_MIN, INT32_MAX));
    region.Bottom = int32_t(std::clamp<int64_t>(region.Top + std::max<int64_t>(h, 0), INT32_MIN, INT32_MAX));
    if (!bm || w <= 0 || h <= 0)
        return std::make_unique<TBitmap>();
    // Pixels outside the source (a negative left or top) come out transparent.
    return std::make_unique<TBitmap>(bm->Copy(region.Left, region.Top, int32_t(w), int32_t(h)));
}

void WriteRegion(TByteWriter& w, const TRect& r)
{
    w.I32(r.Left);
    w.I32(r.Top);
    w.I32(r.Right);
    w.I32(r.Bottom);
}

TRect ReadRegion(TByteReader& r)
{
    TRect region;
    region.Left = r.I32();
    region.Top = r.I32();
    region.Right = r.I32();
    region.Bottom = r.I32();
    return region;
}

// A DEX writer over a borrowed bitmap, keeping no plane.
QByteArray StripDex(const TBitmap& bm, uint16_t Quality)
{
    QByteArray bytes;
    TDibObject dib(false);
    dib.BorrowBitmap(const_cast<TBitmap&>(bm)); // only read
    dib.SaveDexToBuffer(bytes, Quality);
    return bytes;
}

} // namespace

// TLargeImageItem

TLargeImageItem::TLargeImageItem() = default;
TLargeImageItem::~TLargeImageItem() = default;

// CopyPart clips Region to bm, so the stored region may be smaller than ARegion.
std::unique_ptr<TLargeImageItem> TLargeImageItem::CreateFromBitmap(const TBitmap& bm, const TRect& ARegion)
{
    auto item = std::make_unique<TLargeImageItem>();
    item->Region = ARegion;
    item->Image = CopyPart(&bm, item->Region);
    return item;
}

std::unique_ptr<TLargeImageItem> TLargeImageItem::CreateFromDib(const TDibObject& dib, const TRect& ARegion)
{
    auto item = std::make_unique<TLargeImageItem>();
    item->Region = ARegion;
    // A DIB with no image gives an empty strip through CopyPart.
    item->Image = CopyPart(dib.Image(), item->Region);
    return item;
}

int32_t TLargeImageItem::Width() const { return Image ? Image->Width() : 0; }
int32_t TLargeImageItem::Height() const { return Image ? Image->Height() : 0; }

void TLargeImageItem::Draw(TCanvas& Canvas, float x, float y, float scaleX, float scaleY, float AOpacity) const
{
    if (!Image || Image->IsEmpty())
        return;
    const float w = float(Width());
    const float h = float(Height());
    // The whole strip bitmap is stretched to its size times the scales, with its top-left at (x,
    // y).
    Canvas.DrawBitmap(*Image, TRectF { 0, 0, w, h }, TRectF { x, y, x + w * scaleX, y + h * scaleY }, AOpacity, false);
}

// The size is found by encoding the strip, which costs as much as saving it; an empty strip or one
// that does not encode counts 0.
uint32_t TLargeImageItem::GetImageSize(uint16_t Quality) const
{
    if (!Image || Image->IsEmpty())
        return 0;
    const QByteArray dex = StripDex(*Image, Quality);
    return dex.isEmpty() ? 0 : uint32_t(dex.size()) + kRegionBytes;
}

uint32_t TLargeImageItem::SaveToBuffer(QByteArray& out, uint16_t Quality) const
{
    if (!Image || Image->IsEmpty())
        return 0;
    const QByteArray dex = StripDex(*Image, Quality);
    if (dex.isEmpty())
        return 0;
    // Appends after whatever out already holds; the answer counts only this strip's bytes.
    TByteWriter w(out);
    w.Bytes(dex);
    WriteRegion(w, Region);
    return uint32_t(dex.size()) + kRegionBytes;
}

uint32_t TLargeImageItem::SaveToStream(TStream& f, uint16_t Quality) const
{
    QByteArray bytes;
    const uint32_t size = SaveToBuffer(bytes, Quality);
    // Nothing is written when the strip cannot be stored.
    if (size)
        f.WriteBytes(bytes);
    return size;
}

uint32_t TLargeImageItem::LoadFromBuffer(TByteReader& reader, TPictureBudget* budget)
{
    // A sub-reader over the rest of the data: the caller's reader advances only after the whole
    // strip reads.
    TByteReader r(reader.Data() + reader.Position(), reader.Remaining());
    TDibObject dib(false);
    try {
        // A block that fails, decodes empty or throws EInvalidGraphic gives 0, and this strip
        // keeps its old image and region.
        if (!dib.LoadFromBuffer(r, budget) || dib.IsEmpty())
            return 0;
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    const TRect region = ReadRegion(r);
    if (r.Err())
        return 0;
    // Image and Region change only once both the picture and its region have read whole.
    Image = dib.TakeImage();
    Region = region;
    reader.Skip(r.Position());
    return uint32_t(r.Position());
}

QByteArray TLargeImageItem::ReadStoredStrip(TStream& f)
{
    QByteArray bytes = TDibObject::ReadStoredBlock(f);
    QByteArray region(kRegionBytes, '\0');
    // A short read leaves fewer than 16 region bytes, which ReadRegion then reports through Err.
    region.resize(qsizetype(std::max<int64_t>(0, f.Read(region.data(), kRegionBytes))));
    return bytes + region;
}

uint32_t TLargeImageItem::LoadFromStream(TStream& f, TPictureBudget* budget)
{
    const int64_t start = f.Position();
    const QByteArray bytes = ReadStoredStrip(f);
    TByteReader r(bytes);
    const uint32_t answer = LoadFromBuffer(r, budget);
    // Only on success is the stream set just past the strip; on failure it stays where reading
    // stopped.
    if (answer != 0)
        f.SetPosition(start + answer);
    return answer;
}

// TLargeImage

TLargeImage::TLargeImage(int32_t AMax)
    : FMaxDimension(AMax)
{
}

TLargeImage::~TLargeImage() = default;

const TLargeImageItem* TLargeImage::Item(int32_t index) const
{
    // Negative and too-large indexes give null.
    return index < 0 || size_t(index) >= FList.size() ? nullptr : FList[size_t(index)].get();
}

void TLargeImage::Clear()
{
    FList.clear();
    FSourceDimension = {};
}

void TLargeImage::Split(const TBitmap& bm, int32_t W, int32_t H)
{
    // Cut along x when wider than the limit, else along y when taller: a picture over the limit on
    // both axes is cut only across its width, into full-height strips. Example: W = 5000 with a
    // limit of 2048 gives 0..2048, 2048..4096 and 4096..6144, which CopyPart clips to 4096..5000.
    const int64_t M = Limit();
    if (W > M) {
        for (int64_t x = 0; x < W; x += M)
            FList.push_back(TLargeImageItem::CreateFromBitmap(
                bm, TRect { int32_t(x), 0, int32_t(std::min<int64_t>(x + M, INT32_MAX)), H }));
    } else if (H > M) {
        for (int64_t y = 0; y < H; y += M)
            FList.push_back(TLargeImageItem::CreateFromBitmap(
                bm, TRect { 0, int32_t(y), W, int32_t(std::min<int64_t>(y + M, INT32_MAX)) }));
    } else {
        FList.push_back(TLargeImageItem::CreateFromBitmap(bm, TRect { 0, 0, W, H }));
    }
    FSourceDimension = { W, H };
}

void TLargeImage::SplitFromDib(const TDibObject& dib)
{
    // An empty DIB leaves no strips but still records its size.
    if (!dib.Image() || dib.IsEmpty()) {
        FSourceDimension = { dib.Width(), dib.Height() };
        return;
    }
    Split(*dib.Image(), dib.Width(), dib.Height());
}

void TLargeImage::SplitFromBitmap(const TBitmap& bm) { Split(bm, bm.Width(), bm.Height()); }

void TLargeImage::AddBitmap(const TBitmap& bm, const TRect& Rt)
{
    FList.push_back(TLargeImageItem::CreateFromBitmap(bm, Rt));
    // Strips stack downward: the width becomes the latest strip's and the height grows by each
    // one, clamped to the i32 range.
    FSourceDimension.cx = Rt.Width();
    FSourceDimension.cy
        = int32_t(std::clamp<int64_t>(int64_t(FSourceDimension.cy) + Rt.Height(), INT32_MIN, INT32_MAX));
}

bool TLargeImage::AddBitmapFromFile(const QString& AFile, bool AVertical)
{
    TBitmap bm;
    try {
        TFileStream f(AFile, fmOpenRead | fmShareDenyNone);
        // The whole file is read into memory, so a file over the inflate cap is refused before
        // reading.
        if (f.Size() > int64_t(platform::kDefaultInflateCap)) {
            LogGraphicsRefusal(QStringLiteral("strip set: picture file too large"), AFile, 0, f.Size());
            return false;
        }
        // The new strips and those already held keep within one set's budget.
        TPictureBudget budget;
        for (const auto& item : FList)
            budget.Take(item->Width(), item->Height());
        const QByteArray bytes = f.ReadBytes(f.Size());
        if (!DecodePictureWithin(bm,
                std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
                TPicturePlace { AFile, 0 }, &budget))
            return false;
    } catch (const EStreamError&) {
        // A file that cannot be opened or read gives false and leaves the set unchanged.
        return false;
    }
    const int32_t w = bm.Width();
    const int32_t h = bm.Height();
    const int32_t M = Limit();
    // A picture within the limit on both axes becomes one strip; otherwise it is cut along the
    // layout axis alone, even when the other side is also over the limit.
    if (w <= M && h <= M) {
        FList.push_back(TLargeImageItem::CreateFromBitmap(bm, TRect { 0, 0, w, h }));
    } else if (AVertical) {
        for (int64_t y = 0; y < h; y += M)
            FList.push_back(TLargeImageItem::CreateFromBitmap(
                bm, TRect { 0, int32_t(y), w, int32_t(std::min<int64_t>(y + M, INT32_MAX)) }));
    } else {
        for (int64_t x = 0; x < w; x += M)
            FList.push_back(TLargeImageItem::CreateFromBitmap(
                bm, TRect { int32_t(x), 0, int32_t(std::min<int64_t>(x + M, INT32_MAX)), h }));
    }
    // The regions from the cut are replaced: every strip, old and new, is placed end to end along
    // the layout axis.
    UpdateItemPositions(AVertical);
    // Example: horizontal strips of 300 by 200 and 500 by 250 give a source size of 800 by 250.
    int64_t along = 0;
    int32_t across = 0;
    for (const auto& item : FList) {
        along += AVertical ? item->Height() : item->Width();
        across = std::max(across, AVertical ? item->Width() : item->Height());
    }
    const int32_t total = int32_t(std::min<int64_t>(along, INT32_MAX));
    FSourceDimension = AVertical ? TSize { across, total } : TSize { total, across };
    return true;
}

void TLargeImage::LoadBitmapFromSequence(const QStringList& AList, bool AVertical)
{
    Clear();
    for (const QString& file : AList) {
        // Missing paths are skipped, and files that fail to load are skipped too, so the set may
        // end up empty.
        if (QFileInfo(file).isFile())
            AddBitmapFromFile(file, AVertical);
    }
}

void TLargeImage::UpdateItemPositions(bool AVertical)
{
    // The region's extent across the layout is the limit, whatever the strip's size.
    const int64_t M = FMaxDimension;
    // Example, vertical: heights 100 and 200 give regions with top 0..100 and 100..300, each the
    // limit wide.
    int64_t pos = 0;
    for (auto& item : FList) {
        const int64_t w = item->Width();
        const int64_t h = item->Height();
        auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        if (AVertical) {
            item->Region = TRect { 0, clamp(pos), clamp(M), clamp(pos + h) };
            pos += h;
        } else {
            item->Region = TRect { clamp(pos), 0, clamp(pos + w), clamp(M) };
            pos += w;
        }
    }
}

void TLargeImage::Draw(TCanvas& Canvas, const TRectF& SRt, const TRectF& DRt, float AOpacity) const
{
    // A zero, negative or NaN source extent draws nothing, which also keeps the scales below from
    // dividing by zero.
    if (FList.empty() || !(SRt.Width() > 0) || !(SRt.Height() > 0))
        return;
    const float scaleX = DRt.Width() / SRt.Width();
    const float scaleY = DRt.Height() / SRt.Height();
    // Strips are matched against the source rectangle rounded to whole units.
    const TRect s { Round(SRt.Left), Round(SRt.Top), Round(SRt.Right), Round(SRt.Bottom) };
    // When no strip overlaps, drawing starts at strip 0.
    size_t first = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        const TRect& r = FList[i]->Region;
        const int64_t w = std::min<int64_t>(r.Right, s.Right) - std::max<int64_t>(r.Left, s.Left);
        const int64_t h = std::min<int64_t>(r.Bottom, s.Bottom) - std::max<int64_t>(r.Top, s.Top);
        if (w > 0 && h > 0) {
            first = i;
            break;
        }
    }
    // Strips are drawn in list order, and drawing stops after the first strip whose top-left lands
    // beyond the destination's right or bottom; that strip has already been drawn.
    for (size_t i = first; i < FList.size(); ++i) {
        const TLargeImageItem& item = *FList[i];
        const float x = (float(item.Region.Left) - SRt.Left) * scaleX + DRt.Left;
        const float y = (float(item.Region.Top) - SRt.Top) * scaleY + DRt.Top;
        item.Draw(Canvas, x, y, scaleX, scaleY, AOpacity);
        if (x > DRt.Right || y > DRt.Bottom)
            break;
    }
}

uint32_t TLargeImage::GetImageSize(uint16_t Quality) const
{
    // The header counts kHeadSize, and the total is capped at UINT32_MAX.
    uint64_t size = kHeadSize;
    for (const auto& item : FList)
        size += item->GetImageSize(Quality);
    return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

uint32_t TLargeImage::SaveToBuffer(QByteArray& out, uint16_t Quality) const
{
    // Strips without pixels cannot be stored and are left out.
    QByteArray strips;
    uint16_t count = 0;
    for (const auto& item : FList) {
        // The count is a u16, so at most 65535 strips are stored and the rest are dropped.
        if (count == 0xFFFF)
            break;
        if (item->SaveToBuffer(strips, Quality))
            ++count;
    }
    // The answer counts only the bytes this call appends to out.
    const qsizetype start = out.size();
    TByteWriter w(out);
    w.I32(FSourceDimension.cx);
    w.I32(FSourceDimension.cy);
    w.U16(count);
    w.Bytes(strips);
    return uint32_t(out.size() - start);
}

uint32_t TLargeImage::SaveToStream(TStream& f, uint16_t Quality) const
{
    QByteArray bytes;
    const uint32_t size = SaveToBuffer(bytes, Quality);
    // Unlike a single strip, the set writes its header even with no strips.
    f.WriteBytes(bytes);
    return size;
}

uint32_t TLargeImage::LoadFromBuffer(TByteReader& reader)
{
    Clear();
    // A sub-reader again, so the caller's reader moves only on success.
    TByteReader r(reader.Data() + reader.Position(), reader.Remaining());
    const int32_t width = r.I32();
    const int32_t height = r.I32();
    const uint16_t count = r.U16();
    // Each strip needs at least kMinStripBytes, so a count that cannot fit in the remaining bytes
    // is refused before any strip is allocated.
    if (r.Err() || size_t(count) * kMinStripBytes > r.Remaining()) {
        LogGraphicsRefusal(QStringLiteral("strip set: strips pass the end of the data"), QString(),
            int64_t(reader.Position()), count);
        return 0;
    }
    // Strips are cut from the whole picture: a whole size beyond the set's
    // budget cannot be held, and is refused before any strip is decoded.
    if (count > 0 && PictureBytes(width, height) > kMaxSetPictureBytes) {
        LogGraphicsRefusal(QStringLiteral("strip set: whole picture of %1 x %2 is larger than a set may hold")
                               .arg(width)
                               .arg(height),
            QString(), int64_t(reader.Position()), count);
        return 0;
    }
    // One budget for all strips, so together they stay within a single set's limit.
    TPictureBudget budget;
    for (uint16_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TLargeImageItem>();
        const size_t at = r.Position();
        if (item->LoadFromBuffer(r, &budget) == 0) {
            LogGraphicsRefusal(QStringLiteral("strip set: strip %1 does not read").arg(i), QString(),
                int64_t(reader.Position() + at), count);
            // Any failing strip empties the set and resets the source size; answering 0 leaves the
            // caller's reader unmoved.
            Clear();
            return 0;
        }
        FList.push_back(std::move(item));
    }
    // The source size is set only after every strip has read.
    FSourceDimension = { width, height };
    reader.Skip(r.Position());
    return uint32_t(r.Position());
}

uint32_t TLargeImage::LoadFromStream(TStream& f)
{
    Clear();
    const int64_t start = f.Position();
    // Only as much of the stream is read as LoadFromBuffer needs: the header first, then one strip
    // at a time.
    QByteArray bytes(kHeadSize, '\0');
    bytes.resize(qsizetype(std::max<int64_t>(0, f.Read(bytes.data(), kHeadSize))));
    if (bytes.size() == kHeadSize) {
        TByteReader h(bytes);
        // Skips the width and height to reach the count.
        h.Skip(8);
        const uint16_t count = h.U16();
        // Never more strips than the stream could hold.
        if (int64_t(count) * int64_t(kMinStripBytes) <= f.Size() - f.Position()) {
            for (uint16_t i = 0; i < count; ++i) {
                const QByteArray strip = TLargeImageItem::ReadStoredStrip(f);
                bytes += strip;
                // A short strip means the stream ran out; the rest is left for LoadFromBuffer to
                // refuse.
                if (strip.size() < qsizetype(kMinStripBytes))
                    break;
            }
        }
    }
    TByteReader r(bytes);
    const uint32_t answer = LoadFromBuffer(r);
    // On failure the stream is not rewound to start and stays past what was read.
    if (answer != 0)
        f.SetPosition(start + answer);
    return answer;
}

} // namespace mirelo
