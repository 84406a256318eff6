// TDibObject: state, sizes, copies, frames, hit tests and the alpha plane.
// Reading and writing are in vx_dib_obj_io.cpp, drawing in vx_dib_obj_draw.cpp.

#include "graphics/vx_dib_obj.h"

#include "graphics/large_image.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// Pixel copy of the rectangle (sx, sy, w, h) of src to (dx, dy) of dst, cut to
// both bitmaps.
void CopyPixels(const TBitmap& src, int32_t sx, int32_t sy, int32_t w, int32_t h, TBitmap& dst, int32_t dx, int32_t dy)
{
    // Cut at the source's and destination's left and top edges.
    auto cutLow = [&](int32_t& s, int32_t& d, int32_t& n) {
        // The shift is how far the more negative of the two starts lies below 0. For example, s =
        // -3, d = 1, n = 10 gives shift 3, so s = 0, d = 4, n = 7. When the shift uses up the
        // whole run, nothing is copied.
        const int64_t shift = std::max<int64_t>({ 0, -int64_t(s), -int64_t(d) });
        if (shift >= n) {
            n = 0;
            return;
        }
        s += int32_t(shift);
        d += int32_t(shift);
        n -= int32_t(shift);
    };
    cutLow(sx, dx, w);
    cutLow(sy, dy, h);
    // The right and bottom cuts are worked out in 64-bit, so Width() - sx cannot overflow. For
    // example, source width 100, sx 90, w 20 and destination width 50, dx 0 give w = min(20, 10,
    // 50) = 10.
    w = int32_t(std::min<int64_t>({ int64_t(w), int64_t(src.Width()) - sx, int64_t(dst.Width()) - dx }));
    h = int32_t(std::min<int64_t>({ int64_t(h), int64_t(src.Height()) - sy, int64_t(dst.Height()) - dy }));
    if (w <= 0 || h <= 0)
        return;
    // Rows are copied as w pixels of 4 bytes each, with no blending, so alpha is copied as it is.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(dst.ScanLine(dy + y) + dx, src.ScanLine(sy + y) + sx, size_t(w) * 4);
}

// Draws the whole of src into dst's rectangle (0, 0, w, h), interpolated.
void DrawScaled(const TBitmap& src, TBitmap& dst, float w, float h)
{
    // An empty source or destination draws nothing and leaves dst unchanged.
    if (src.IsEmpty() || dst.IsEmpty())
        return;
    TBitmapCanvas canvas(dst);
    if (!canvas.BeginScene())
        return;
    // The whole source is stretched over (0, 0, w, h) at full opacity.
    canvas.DrawBitmap(
        src, TRectF { 0, 0, float(src.Width()), float(src.Height()) }, TRectF { 0, 0, w, h }, 1.0f, false);
    canvas.EndScene();
}

} // namespace

TDibObject::TDibObject(bool UseAlphaBuffer)
    : FAlphaBufferNeeded(UseAlphaBuffer)
{
}

TDibObject::~TDibObject() { Clear(); }

void TDibObject::Clear()
{
    // Clear drops the frames, both image pointers, the plane, the sizes and the strip set.
    // FAlphaBufferNeeded from the constructor stays.
    FFrames.reset();
    FImage = nullptr;
    FOwnedImage.reset();
    FAlphaBuffer.clear();
    FWidth = 0;
    FHeight = 0;
    FLargeImage.reset();
}

// Only the bitmap is checked. FWidth, FHeight and any strip set are not consulted.
bool TDibObject::IsEmpty() const { return !FImage || FImage->IsEmpty(); }

// The object now owns bm. A null bm leaves no image and sizes 0. The alpha plane is not rebuilt
// here; callers call CreateAlphaBuffer afterwards.
void TDibObject::SetImage(std::unique_ptr<TBitmap> bm)
{
    // A borrowed bitmap is only let go of, never freed.
    FOwnedImage = std::move(bm);
    FImage = FOwnedImage.get();
    TakeSizes();
}

std::unique_ptr<TBitmap> TDibObject::TakeImage()
{
    std::unique_ptr<TBitmap> bm;
    // An owned image is handed over as it is. A borrowed one is copied, so the caller always owns
    // what it receives. Null comes back when there is no image.
    if (FImage && FImage == FOwnedImage.get())
        bm = std::move(FOwnedImage);
    else if (FImage)
        bm = std::make_unique<TBitmap>(*FImage);
    // Clearing afterwards also drops the frames and the plane, so the object is left empty.
    Clear();
    return bm;
}

void TDibObject::TakeSizes()
{
    FWidth = FImage ? FImage->Width() : 0;
    FHeight = FImage ? FImage->Height() : 0;
}

// Alpha plane

void TDibObject::CreateAlphaBuffer()
{
    // The plane is cleared first, so every early return leaves no plane.
    FAlphaBuffer.clear();
    if (!FImage || FImage->IsEmpty() || FImage->Width() != FWidth || FImage->Height() != FHeight)
        return;
    // The plane holds one byte per pixel in row order. The width is widened to qsizetype before
    // the multiply.
    QByteArray plane(qsizetype(FWidth) * FHeight, Qt::Uninitialized);
    uint8_t* out = reinterpret_cast<uint8_t*>(plane.data());
    // all is ANDed with every alpha and stays 0xFF only when each pixel is opaque. In that case no
    // plane is kept, so an empty FAlphaBuffer also stands for a fully opaque picture. A single
    // pixel of alpha 0x80 keeps the plane.
    uint32_t all = 0xFF;
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint32_t* row = FImage->ScanLine(y);
        for (int32_t x = 0; x < FWidth; ++x) {
            const uint32_t a = row[x] >> 24;
            *out++ = uint8_t(a);
            all &= a;
        }
    }
    if (all != 0xFF)
        FAlphaBuffer = std::move(plane);
}

void TDibObject::ApplyAlphaPlane(const uint8_t* plane)
{
    // The plane must hold FWidth * FHeight bytes in the row order CreateAlphaBuffer writes.
    if (!plane || !FImage || FWidth <= 0 || FHeight <= 0 || FImage->Width() != FWidth || FImage->Height() != FHeight)
        return;
    for (int32_t y = 0; y < FHeight; ++y) {
        uint32_t* row = FImage->ScanLine(y);
        const uint8_t* p = plane + size_t(y) * size_t(FWidth);
        for (int32_t x = 0; x < FWidth; ++x) {
            const uint32_t v = p[x];
            // A plane value of 255 leaves the pixel exactly as it was.
            if (v == 255)
                continue;
            const uint32_t px = row[x];
            const uint32_t a = px >> 24;
            uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // Colours are stored multiplied by alpha. A pixel with alpha 0 is set to all zero.
            if (a != 255) {
                if (a == 0) {
                    row[x] = 0;
                    continue;
                }
                // Back to straight colour first.
                r = std::min<uint32_t>(255, r * 255 / a);
                g = std::min<uint32_t>(255, g * 255 / a);
                b = std::min<uint32_t>(255, b * 255 / a);
            }
            // The colour at opacity v / 255: an opaque pixel gets alpha exactly v.
            const uint32_t na = a * v / 255;
            row[x] = (na << 24) | ((r * na / 255) << 16) | ((g * na / 255) << 8) | (b * na / 255);
        }
    }
}

// Sizes and copies

void TDibObject::SetSize(int32_t AWidth, int32_t AHeight)
{
    // Without an image, an owned empty bitmap is made first, so SetSize always leaves an owned or
    // existing image.
    if (!FImage)
        SetImage(std::make_unique<TBitmap>());
    FImage->SetSize(AWidth, AHeight);
    TakeSizes();
    // The cleared picture is transparent everywhere: its plane is all zero.
    CreateAlphaBuffer();
}

void TDibObject::ResizeTo(int32_t AWidth, int32_t AHeight)
{
    // An empty picture is only given the new size.
    if (IsEmpty()) {
        SetSize(AWidth, AHeight);
        return;
    }
    auto bm = std::make_unique<TBitmap>(AWidth, AHeight);
    // Old pixels go to the top-left, cut to the smaller of the two sizes. The rest of the new
    // bitmap stays as it was made. The frame table is not changed.
    if (!bm->IsEmpty())
        CopyPixels(*FImage, 0, 0, FWidth, FHeight, *bm, 0, 0);
    SetImage(std::move(bm));
    CreateAlphaBuffer();
}

void TDibObject::ScaleTo(int32_t AWidth, int32_t AHeight)
{
    if (IsEmpty()) {
        SetSize(AWidth, AHeight);
        return;
    }
    auto bm = std::make_unique<TBitmap>(AWidth, AHeight);
    // The whole picture is stretched to the new size. Frames are left as they are; Rescale scales
    // them.
    DrawScaled(*FImage, *bm, float(AWidth), float(AHeight));
    SetImage(std::move(bm));
    CreateAlphaBuffer();
}

void TDibObject::Rescale(float AScale)
{
    // Both axes use the same factor. For example, 100 x 60 at 0.5 gives 50 x 30, and the frame
    // table is scaled by the same 0.5.
    ScaleTo(Round(double(FWidth) * AScale), Round(double(FHeight) * AScale));
    if (FFrames)
        FFrames->Scale(AScale);
}

std::unique_ptr<TDibObject> TDibObject::CreateScale(int32_t w, int32_t h) const
{
    // The copy keeps the alpha-buffer flag but gets no frame table.
    auto dib = std::make_unique<TDibObject>(FAlphaBufferNeeded);
    dib->SetSize(w, h);
    if (FImage && dib->FImage)
        DrawScaled(*FImage, *dib->FImage, float(w), float(h));
    dib->CreateAlphaBuffer();
    return dib;
}

std::unique_ptr<TBitmap> TDibObject::CreateThumbnail(int32_t AWidth, int32_t AHeight) const
{
    // A bitmap of the requested size is returned even when nothing is drawn into it.
    auto bm = std::make_unique<TBitmap>(AWidth, AHeight);
    if (IsEmpty() || bm->IsEmpty())
        return bm;
    // One factor for both axes: the picture fits and is centred (small pictures
    // are enlarged as well).
    const float f = std::max(float(FWidth) / float(AWidth), float(FHeight) / float(AHeight));
    const float w = float(FWidth) / f;
    const float h = float(FHeight) / f;
    const float x = (float(AWidth) - w) / 2;
    const float y = (float(AHeight) - h) / 2;
    TBitmapCanvas canvas(*bm);
    if (canvas.BeginScene()) {
        canvas.DrawBitmap(
            *FImage, TRectF { 0, 0, float(FWidth), float(FHeight) }, TRectF { x, y, x + w, y + h }, 1.0f, false);
        canvas.EndScene();
    }
    return bm;
}

void TDibObject::CopyFrom(const TDibObject* Src)
{
    // Clearing comes first, so a null or empty Src leaves this object empty.
    Clear();
    if (!Src || Src == this || Src->IsEmpty())
        return;
    // The pixels are copied into an owned bitmap. A frame table is copied only when it has
    // entries.
    SetImage(std::make_unique<TBitmap>(*Src->FImage));
    if (Src->FFrames && Src->FFrames->Count() > 0) {
        FFrames = std::make_unique<TDexFrameList>();
        FFrames->Assign(*Src->FFrames);
    }
    CreateAlphaBuffer();
}

std::unique_ptr<TDibObject> TDibObject::CloneFrame(int32_t index) const
{
    // An unknown frame index gives null.
    const TDexFrameItem* e = GetFrameInfo(index);
    if (!e)
        return nullptr;
    auto dib = std::make_unique<TDibObject>(FAlphaBufferNeeded);
    // The new picture has the frame's untrimmed size. The trimmed pixels at Position, Size are
    // placed at Offset inside it, and everything around them is left as SetSize made it.
    dib->SetSize(e->OriginSize.cx, e->OriginSize.cy);
    if (FImage && dib->FImage && !dib->FImage->IsEmpty())
        CopyPixels(
            *FImage, e->Position.X, e->Position.Y, e->Size.cx, e->Size.cy, *dib->FImage, e->Offset.X, e->Offset.Y);
    // With the flag off, the clone gets no plane even where it has transparency.
    if (FAlphaBufferNeeded)
        dib->CreateAlphaBuffer();
    else
        dib->FAlphaBuffer.clear();
    return dib;
}

// Frames

void TDibObject::SetFrameDimension(int32_t AWidth, int32_t AHeight)
{
    if (!FFrames)
        FFrames = std::make_unique<TDexFrameList>();
    FFrames->SetDimension(AWidth, AHeight);
}

void TDibObject::AddFrameInfo(TPoint APos, TPoint AOfs, TSize ASize, TSize AOSize, const QString& AName)
{
    if (!FFrames)
        FFrames = std::make_unique<TDexFrameList>();
    FFrames->AddFrameInfo(APos, AOfs, ASize, AOSize, AName);
}

void TDibObject::AssignFrameInfo(const TDexFrameList* Source)
{
    // A null source removes the frame table. Assigning the table to itself does nothing.
    if (!Source) {
        FFrames.reset();
        return;
    }
    if (Source == FFrames.get())
        return;
    if (!FFrames)
        FFrames = std::make_unique<TDexFrameList>();
    FFrames->Assign(*Source);
}

void TDibObject::AssignFramesInfoFromDib(const TDibObject* ADib)
{
    if (ADib && ADib != this)
        AssignFrameInfo(ADib->FFrames.get());
}

void TDibObject::CreateFrames(int32_t ANumFrames, bool InHorizontal)
{
    // Each frame is a stored entry: at least 1, at most what the list stores.
    const int32_t n = EnsureRange<int32_t>(ANumFrames, 1, 0xFFFF);
    if (!FFrames)
        FFrames = std::make_unique<TDexFrameList>();
    FFrames->Clear();
    // Integer division can leave an unused remainder. For example, width 100 split into 3
    // horizontal frames gives cells 33 wide, and column 99 is in no frame.
    const TSize cell = InHorizontal ? TSize { FWidth / n, FHeight } : TSize { FWidth, FHeight / n };
    for (int32_t i = 0; i < n; ++i) {
        const TPoint pos = InHorizontal ? TPoint { cell.cx * i, 0 } : TPoint { 0, cell.cy * i };
        FFrames->AddFrameInfo(pos, TPoint {}, cell, cell, QStringLiteral("frame_%1").arg(i));
    }
    // The dimension is the cell size, and every entry has that as both trimmed and untrimmed size.
    FFrames->SetDimension(cell.cx, cell.cy);
}

// Hit tests. Mirrored coordinates are size - x, so x = 0 of a mirrored frame
// maps just outside it, and the last column and row of a table frame never
// hit: stored hit areas were made with these rules.

bool TDibObject::PosInFrame(
    TPoint SourcePt, int32_t AFrame, int32_t AMaxFrame, bool AVertical, int32_t dx, int32_t dy, TPoint& DesPt) const
{
    const int64_t x = SourcePt.X;
    const int64_t y = SourcePt.Y;
    if (AFrame < 0) {
        if (x < 0 || x >= FWidth || y < 0 || y >= FHeight)
            return false;
        // For example, width 64, x = 10 and dx < 0 give 54.
        DesPt = { int32_t(dx < 0 ? FWidth - x : x), int32_t(dy < 0 ? FHeight - y : y) };
        return true;
    }
    if (FFrames && FFrames->Count() > 0) {
        const TDexFrameItem* e = FFrames->GetFrameItem(AFrame);
        if (!e)
            return false;
        // dx greater than 0 reads Offset, any other dx reads flipOffset. The same holds for dy.
        const int64_t px = x - (dx > 0 ? e->Offset.X : e->flipOffset.X);
        const int64_t py = y - (dy > 0 ? e->Offset.Y : e->flipOffset.Y);
        // With Size.cx = 10, only px 0 to 8 hit.
        if (px < 0 || px >= int64_t(e->Size.cx) - 1 || py < 0 || py >= int64_t(e->Size.cy) - 1)
            return false;
        // The hit becomes a pixel of the stored picture, measured from the frame's Position.
        DesPt = { int32_t(e->Position.X + (dx < 0 ? e->Size.cx - px : px)),
            int32_t(e->Position.Y + (dy < 0 ? e->Size.cy - py : py)) };
        return true;
    }
    if (AMaxFrame <= 0)
        return false;
    // Without a table, the picture counts as AMaxFrame equal cells in a row, or in a column when
    // AVertical. For example, width 120 and 4 frames give cw = 30, and AFrame 2 with x = 5 maps to
    // 65.
    const int32_t cw = AVertical ? FWidth : FWidth / AMaxFrame;
    const int32_t ch = AVertical ? FHeight / AMaxFrame : FHeight;
    if (x < 0 || x >= cw || y < 0 || y >= ch)
        return false;
    const int64_t lx = dx < 0 ? cw - x : x;
    const int64_t ly = dy < 0 ? ch - y : y;
    const int64_t col = AVertical ? 0 : AFrame;
    const int64_t row = AVertical ? AFrame : 0;
    DesPt = { int32_t(lx + col * cw), int32_t(ly + row * ch) };
    return true;
}

// Strip set

void TDibObject::RequireForLargeImage(int32_t MaxSize)
{
    // The set is made once. A later call with another MaxSize keeps the existing one.
    if (FLargeImage)
        return;
    FLargeImage = std::make_unique<TLargeImage>(MaxSize);
    FLargeImage->SplitFromDib(*this);
    FUsingLargeImage = true;
}

void TDibObject::AddBitmapForLargeImage(const TBitmap& bm, const TRect& Rt)
{
    // A set made here has INT32_MAX as its size limit.
    if (!FLargeImage)
        FLargeImage = std::make_unique<TLargeImage>(INT32_MAX);
    FLargeImage->AddBitmap(bm, Rt);
    // The sizes now follow the strip set, not FImage.
    FWidth = FLargeImage->Width();
    FHeight = FLargeImage->Height();
    // The plane no longer matches the size.
    FAlphaBuffer.clear();
    FUsingLargeImage = true;
}

void TDibObject::ClearSubLargeImage()
{
    // The content is cleared but the object stays, so RequireForLargeImage will not split the
    // picture again.
    if (FLargeImage)
        FLargeImage->Clear();
}

} // namespace mirelo
