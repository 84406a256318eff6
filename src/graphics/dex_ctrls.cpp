/*
 * Implements the picture holder TDEXBitmap and the strip component TDEXImage. TDEXBitmap owns one
 * TDibObject and a display scale. Every load path first clears the holder, then builds or fetches
 * a new picture, and ends in Changed, which refreshes the kept frame count and fires OnChanged;
 * loads that pass an error on to the caller also call Changed first. TDEXImage listens to its
 * holder's OnChanged, copies the frame-table count into FNum, and announces each change by a
 * TDexImageMessage and its own OnChanged. All drawing goes through DrawPart, which maps a pixel
 * rectangle of the picture, either a frame-table entry or an equal-width slice of the strip, onto
 * a destination rectangle.
 */
#include "graphics/dex_ctrls.h"

#include "graphics/dex_frame_list.h"
#include "graphics/graphics_log.h"
#include "graphics/resource_file.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_file.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/stream.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// True only when all four edges are finite numbers; a NaN or infinite edge makes DrawPart draw
// nothing.
bool Finite(const TRectF& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// Gives the canvas an opacity in 0..1: NaN and both infinities become 0, so such a draw is fully
// transparent, and values above 1 become 1.
float Opacity01(float opacity)
{
    if (!std::isfinite(opacity))
        return 0;
    return std::clamp(opacity, 0.0f, 1.0f);
}

// Draws the part src of bitmap into dst, interpolated. A source that reaches
// past the bitmap (a frame entry that points outside the sheet) is cut to the
// bitmap, and the destination with it in proportion, so that nothing is read
// from outside the pixels.
void DrawPart(TCanvas& canvas, const TBitmap& bitmap, TRectF src, TRectF dst, float opacity)
{
    // Empty or non-finite rectangles draw nothing; with an empty source ruled out, the source
    // width and height used as divisors below are meant to be non-zero.
    if (bitmap.IsEmpty() || !Finite(src) || !Finite(dst) || src.IsEmpty() || dst.IsEmpty())
        return;
    const TRectF bounds { 0, 0, float(bitmap.Width()), float(bitmap.Height()) };
    if (src.Left < bounds.Left || src.Top < bounds.Top || src.Right > bounds.Right || src.Bottom > bounds.Bottom) {
        // Destination units per source pixel on each axis, taken before the cut so the trimmed
        // destination keeps the same scale. Example: a source 0..100 wide drawn to a destination
        // 0..200 gives kx 2; cutting the source to 0..80 because the bitmap is 80 wide moves
        // dst.Right in by 20 × 2, to 160.
        const float kx = dst.Width() / src.Width();
        const float ky = dst.Height() / src.Height();
        TRectF cut { std::max(src.Left, bounds.Left), std::max(src.Top, bounds.Top), std::min(src.Right, bounds.Right),
            std::min(src.Bottom, bounds.Bottom) };
        // A source lying wholly outside the bitmap leaves nothing to draw.
        if (cut.IsEmpty())
            return;
        dst = TRectF { dst.Left + (cut.Left - src.Left) * kx, dst.Top + (cut.Top - src.Top) * ky,
            dst.Right - (src.Right - cut.Right) * kx, dst.Bottom - (src.Bottom - cut.Bottom) * ky };
        src = cut;
    }
    canvas.DrawBitmap(bitmap, src, dst, Opacity01(opacity), false);
}

// Builds a rectangle from its top-left corner and its size.
TRectF RectAt(float x, float y, float w, float h) { return TRectF { x, y, x + w, y + h }; }

// Saves the canvas state and multiplies a mirror (or scale) about centre c
// onto the matrix; restores the state when it goes out of scope.
class TMirrorScope {
public:
    TMirrorScope(TCanvas& canvas, TPointF c, float sx, float sy, bool active)
        : FCanvas(canvas)
        , FActive(active)
    {
        // An inactive scope touches neither the state nor the matrix, and its destructor restores
        // nothing, so SaveState and RestoreState stay paired.
        if (!FActive)
            return;
        FCanvas.SaveState();
        // Translate c to the origin, scale, then translate back, so the scale or mirror turns
        // about c rather than about the canvas origin.
        FCanvas.MultiplyMatrix(TMatrix::CreateTranslation(-c.X, -c.Y) * TMatrix::CreateScaling(sx, sy)
            * TMatrix::CreateTranslation(c.X, c.Y));
    }
    ~TMirrorScope()
    {
        if (FActive)
            FCanvas.RestoreState();
    }
    // Not copyable, so each SaveState is matched by exactly one RestoreState.
    TMirrorScope(const TMirrorScope&) = delete;
    TMirrorScope& operator=(const TMirrorScope&) = delete;

private:
    TCanvas& FCanvas;
    bool FActive;
};

} // namespace

// ---------------------------------------------------------------------------
// TDEXBitmap

TDEXBitmap::TDEXBitmap() = default;

TDEXBitmap::~TDEXBitmap() = default;

void TDEXBitmap::SetDEX(std::unique_ptr<TDibObject> dib)
{
    // The old picture is freed here; Changed then takes the kept frame count from the new one.
    FDib = std::move(dib);
    Changed();
}

int32_t TDEXBitmap::FrameCount() const { return FDib ? FDib->FrameCount() : 0; }

void TDEXBitmap::SetFrameCount(int32_t value)
{
    // Negative values become 0. Any later Changed overwrites this count with the picture's own,
    // which drops the value set here.
    if (FDib && FDib->FrameCount() == 0)
        FFrameCount = std::max(value, 0);
}

void TDEXBitmap::SetScale(float value)
{
    if (std::isfinite(value) && value > 0)
        FScale = value;
}

// Example: a 300-pixel picture at Scale 2 is 150 display units wide; SetScale keeps Scale from
// reaching 0.
int32_t TDEXBitmap::Width() const { return Empty() ? 0 : Round(double(FDib->Width()) / FScale); }

int32_t TDEXBitmap::Height() const { return Empty() ? 0 : Round(double(FDib->Height()) / FScale); }

int32_t TDEXBitmap::FrameWidth() const { return Empty() ? 0 : FDib->FrameWidth(); }

int32_t TDEXBitmap::FrameHeight() const { return Empty() ? 0 : FDib->FrameHeight(); }

const TDexFrameItem* TDEXBitmap::Frames(int32_t Index) const
{
    return Empty() ? nullptr : FDib->GetFrameInfo(Index);
}

uint8_t TDEXBitmap::AlphaValue(float X, float Y) const
{
    if (Empty())
        return 0;
    // Display coordinates go back to pixels by multiplying with Scale, the inverse of Width and
    // Height.
    return FDib->AlphaAt(Round(double(X) * FScale), Round(double(Y) * FScale));
}

void TDEXBitmap::Clear()
{
    // Clear itself fires no Changed; the load methods call it once they end.
    FDib.reset();
    FFrameCount = 0;
}

bool TDEXBitmap::Empty() const { return !FDib || FDib->IsEmpty(); }

void TDEXBitmap::Changed()
{
    // An empty holder, or a picture whose frame count is 0, resets the kept count to 0.
    FFrameCount = FDib ? FDib->FrameCount() : 0;
    if (OnChanged)
        OnChanged(this);
}

void TDEXBitmap::LoadFromStream(TStream& stream)
{
    // The old picture is dropped before reading, so a failed read never leaves it in place.
    Clear();
    FDib = std::make_unique<TDibObject>();
    try {
        FDib->LoadFromStream(stream);
    } catch (...) {
        // The old picture is gone: the holder is empty, and its listeners hear
        // of it before the error goes on to the caller.
        FDib.reset();
        Changed();
        throw;
    }
    Changed();
}

void TDEXBitmap::SaveToStream(TStream& stream) const
{
    if (Empty())
        return;
    // A zero result from the writer means the block was not written; it becomes an EWriteError.
    if (FDib->SaveDibExToStream(stream, 100) == 0)
        throw EWriteError(QStringLiteral("picture: the DEX block could not be written"));
}

void TDEXBitmap::LoadFromFile(const QString& filename)
{
    Clear();
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(filename, fmOpenRead | fmShareDenyNone);
    } catch (...) {
        // The holder is already cleared when opening fails, so listeners hear of the empty holder
        // before the error passes on.
        Changed();
        throw;
    }
    // LoadFromStream clears the holder again and calls Changed itself.
    LoadFromStream(*file);
}

void TDEXBitmap::SaveToFile(const QString& filename) const
{
    QByteArray bytes;
    // An empty holder writes an empty file rather than leaving the file alone.
    if (!Empty() && FDib->SaveDexToBuffer(bytes, 100) == 0)
        throw EWriteError(QStringLiteral("picture: the DEX block could not be made for %1").arg(filename));
    if (!platform::SaveFileAtomic(filename, bytes))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(filename));
}

void TDEXBitmap::LoadFromAnyFile(const QString& filename)
{
    Clear();
    FDib = std::make_unique<TDibObject>();
    try {
        const QString suffix = QFileInfo(filename).suffix().toLower();
        // The extension picks the reader, in any letter case: dex and kqi go to the DEX reader,
        // every other extension to the general file reader.
        if (suffix == QLatin1String("dex") || suffix == QLatin1String("kqi"))
            FDib->LoadFromDEXFile(filename);
        else
            FDib->LoadFromFile(filename);
    } catch (...) {
        FDib.reset();
        Changed();
        throw;
    }
    Changed();
}

void TDEXBitmap::LoadFromLib(const QString& ALib, int32_t ID)
{
    Clear();
    {
        // The package object lives only inside this block, so it is destroyed before Changed runs.
        TKRVResourceFile package(ALib);
        if (package.IsValid()) {
            try {
                // Errors are logged with the entry's position instead of thrown; the holder stays
                // empty, as it also does when the package is not valid.
                FDib = package.GetDibObject(ID);
            } catch (const std::exception& e) {
                FDib.reset();
                LogGraphicsRefusal(QStringLiteral("picture of package entry %1: %2").arg(ID).arg(QString::fromUtf8(e.what())),
                    ALib, int64_t(package.Resources(ID).Position));
            }
        }
    }
    Changed();
}

void TDEXBitmap::LoadFromResource(TKRVResourceFile* ARes, int32_t ID)
{
    Clear();
    // A null package gives an empty holder, still followed by Changed.
    if (ARes) {
        try {
            FDib = ARes->GetDibObject(ID);
        } catch (const std::exception& e) {
            FDib.reset();
            LogGraphicsRefusal(QStringLiteral("picture of package entry %1: %2").arg(ID).arg(QString::fromUtf8(e.what())),
                QString(), int64_t(ARes->Resources(ID).Position));
        }
    }
    Changed();
}

void TDEXBitmap::LoadFromMemo(TODFFile* odf, uint32_t idx, const QString& AFieldname)
{
    Clear();
    // With no table the method returns without calling Changed, unlike the other load paths.
    if (!odf)
        return;
    const uint32_t before = odf->RecNo();
    // Moves to idx only when the table is not already there.
    if (before != idx)
        odf->Go(idx);
    // A record the table does not have gives no picture (rather than the
    // memo of whatever record is current).
    std::optional<QByteArray> data;
    // Record 0 is never read, and a failed move (RecNo not idx afterwards) gives no data.
    if (odf->RecNo() == idx && idx != 0)
        data = odf->ReadFromMemo(AFieldname);
    if (data && !data->isEmpty()) {
        FDib = std::make_unique<TDibObject>();
        TByteReader reader(*data);
        try {
            // A false return keeps the picture object in whatever state the failed load left it,
            // while an exception frees it; both cases are logged with the memo file, the field's
            // position and the byte count.
            if (!FDib->LoadFromBuffer(reader))
                LogGraphicsRefusal(QStringLiteral("picture in memo field %1 of record %2: no valid DEX block")
                                       .arg(AFieldname)
                                       .arg(idx),
                    odf->MemoFileName(), odf->MemoPositionInFile(AFieldname), int64_t(data->size()));
        } catch (const std::exception& e) {
            FDib.reset();
            LogGraphicsRefusal(QStringLiteral("picture in memo field %1 of record %2: %3")
                                   .arg(AFieldname)
                                   .arg(idx)
                                   .arg(QString::fromUtf8(e.what())),
                odf->MemoFileName(), odf->MemoPositionInFile(AFieldname), int64_t(data->size()));
        }
    }
    // The caller's table stays where it was.
    if (before != 0 && odf->RecNo() != before)
        odf->Go(before);
    Changed();
}

void TDEXBitmap::MakeFromFiles(const QStringList& FileList)
{
    Clear();
    FDib = std::make_unique<TDibObject>();
    try {
        // Errors are handled as in LoadFromStream: empty holder, Changed, then the error goes to
        // the caller.
        FDib->MakeFramesFromFiles(&FileList);
    } catch (...) {
        FDib.reset();
        Changed();
        throw;
    }
    Changed();
}

bool TDEXBitmap::Assign(const TObject* Source)
{
    // Any other source type is refused without touching the holder or calling Changed.
    const auto* src = dynamic_cast<const TDEXBitmap*>(Source);
    if (!src)
        return false;
    // The copy is made before the old picture goes, so that assigning a holder
    // to itself keeps its picture.
    std::unique_ptr<TDibObject> copy;
    // An empty source leaves copy null, so the holder becomes empty.
    if (!src->Empty()) {
        copy = std::make_unique<TDibObject>();
        copy->CopyFrom(src->FDib.get());
    }
    FDib = std::move(copy);
    Changed();
    return true;
}

void TDEXBitmap::AssignDib(const TDibObject* Value)
{
    std::unique_ptr<TDibObject> copy;
    if (Value && !Value->IsEmpty()) {
        copy = std::make_unique<TDibObject>();
        copy->CopyFrom(Value);
    }
    FDib = std::move(copy);
    Changed();
}

void TDEXBitmap::Add(const TDibObject* dib)
{
    // A null or empty piece changes nothing and fires no Changed.
    if (!dib || dib->IsEmpty())
        return;
    if (Empty()) {
        AssignDib(dib);
        return;
    }
    const int32_t oldWidth = FDib->Width();
    // The sum is taken in 64 bits, so two widths near the limit cannot overflow before the
    // comparison.
    const int64_t newWidth = int64_t(oldWidth) + dib->Width();
    if (newWidth > TDibObject::kMaxDimension) {
        LogGraphicsRefusal(QStringLiteral("picture strip wider than %1 pixels").arg(TDibObject::kMaxDimension),
            QString(), oldWidth, newWidth);
        return;
    }
    // Adding the holder's own picture: keep its pixels before the resize.
    const TBitmap source = *dib->Image();
    // The new width adds room on the right; the piece is drawn starting at x = oldWidth.
    FDib->ResizeTo(int32_t(newWidth), FDib->Height());
    if (TBitmap* target = FDib->Image()) {
        TBitmapCanvas canvas(*target);
        if (canvas.BeginScene()) {
            canvas.DrawBitmap(source, TRectF { 0, 0, float(source.Width()), float(source.Height()) },
                RectAt(float(oldWidth), 0, float(source.Width()), float(source.Height())), 1.0f, true);
            canvas.EndScene();
        }
        FDib->CreateAlphaBuffer();
    }
    Changed();
}

void TDEXBitmap::Reduce(int32_t AWidth)
{
    // An AWidth equal to the full width is allowed and resizes the picture to width 0.
    if (Empty() || AWidth <= 0 || FDib->Width() < AWidth)
        return;
    FDib->ResizeTo(FDib->Width() - AWidth, FDib->Height());
    Changed();
}

// AMerge 100 maps to opacity 1.
void TDEXBitmap::Draw(TCanvas& ACanvas, int32_t X, int32_t Y) const { DrawMerge(ACanvas, X, Y, 100); }

void TDEXBitmap::DrawMerge(TCanvas& ACanvas, int32_t X, int32_t Y, uint16_t AMerge) const
{
    if (Empty())
        return;
    const TBitmap& bm = *FDib->Image();
    // AMerge is a percentage, so 50 gives opacity 0.5; the destination size is the pixels divided
    // by Scale without the rounding that Width() does.
    DrawPart(ACanvas, bm, RectAt(0, 0, float(bm.Width()), float(bm.Height())),
        RectAt(float(X), float(Y), float(bm.Width()) / FScale, float(bm.Height()) / FScale), float(AMerge) / 100.0f);
}

void TDEXBitmap::StretchDraw(TCanvas& ACanvas, const TRect& Rt) const
{
    if (Empty())
        return;
    const TBitmap& bm = *FDib->Image();
    // Scale plays no part here: the whole picture fills Rt.
    DrawPart(ACanvas, bm, RectAt(0, 0, float(bm.Width()), float(bm.Height())),
        TRectF { float(Rt.Left), float(Rt.Top), float(Rt.Right), float(Rt.Bottom) }, 1.0f);
}

void TDEXBitmap::DrawFrame(TCanvas& ACanvas, float X, float Y, int32_t Index, float AOpacity, float AScale) const
{
    if (Empty())
        return;
    const TBitmap& bm = *FDib->Image();
    // An index outside the kept count falls back to frame 0 instead of drawing nothing.
    if (Index < 0 || Index >= FFrameCount)
        Index = 0;
    // Without a table the picture is drawn at the rounded display size Width() × Height(), with
    // position and size both multiplied by AScale.
    if (FDib->FrameCount() == 0) {
        // The whole picture, whatever the index.
        DrawPart(ACanvas, bm, RectAt(0, 0, float(bm.Width()), float(bm.Height())),
            RectAt(X * AScale, Y * AScale, float(Width()) * AScale, float(Height()) * AScale), AOpacity);
        return;
    }
    const TDexFrameItem* e = FDib->GetFrameInfo(Index);
    if (!e)
        return;
    // k turns frame pixels into destination units. Example: Scale 2 and AScale 1 give k 0.5, so a
    // frame with Offset.X 10 and Size.cx 40 drawn at X 5 starts at 10 × 0.5 + 5 = 10 and is 20
    // wide.
    const float k = AScale / FScale;
    DrawPart(ACanvas, bm,
        RectAt(float(e->Position.X), float(e->Position.Y), float(e->Size.cx), float(e->Size.cy)),
        RectAt(float(e->Offset.X) * k + X * AScale, float(e->Offset.Y) * k + Y * AScale, float(e->Size.cx) * k,
            float(e->Size.cy) * k),
        AOpacity);
}

void TDEXBitmap::DrawFrameAbsolute(TCanvas& ACanvas, TPointF Pt, int32_t Index, float AOpacity, float AScale) const
{
    // Unlike DrawFrame, an out-of-range index draws nothing, and the frame's Offset is not used;
    // Pt itself is multiplied by k.
    if (Empty() || Index < 0 || Index >= FFrameCount)
        return;
    const TDexFrameItem* e = FDib->GetFrameInfo(Index);
    if (!e)
        return;
    const float k = AScale / FScale;
    DrawPart(ACanvas, *FDib->Image(),
        RectAt(float(e->Position.X), float(e->Position.Y), float(e->Size.cx), float(e->Size.cy)),
        RectAt(Pt.X * k, Pt.Y * k, float(e->Size.cx) * k, float(e->Size.cy) * k), AOpacity);
}

// ---------------------------------------------------------------------------
// TDEXImage

TDEXImage::TDEXImage(TComponent* AOwner)
    : TComponent(AOwner)
    , FBitmap(std::make_unique<TDEXBitmap>())
{
    // The holder reports each of its changes to this component through BitmapChanged.
    FBitmap->OnChanged = [this](TObject*) { BitmapChanged(); };
}

TDEXImage::~TDEXImage()
{
    // Cleared so the lambda, which captures this, cannot run while the component is being
    // destroyed.
    FBitmap->OnChanged = nullptr;
}

namespace {

// The frame table of a holder's picture, null without one (or an empty table).
const TDexFrameList* FrameTable(const TDEXBitmap& bitmap)
{
    const TDibObject* dib = bitmap.DEX();
    return dib && dib->FrameCount() > 0 ? dib->Frames() : nullptr;
}

} // namespace

int32_t TDEXImage::Width() const
{
    // With a frame table the cell size comes from the table; otherwise the strip is divided evenly
    // by FNum, never by less than 1. Example: a strip 300 units wide with Count 3 gives 100.
    if (FrameTable(*FBitmap))
        return Round(FrameWidth());
    return FBitmap->Width() / std::max(FNum, 1);
}

int32_t TDEXImage::Height() const
{
    if (FrameTable(*FBitmap))
        return Round(FrameHeight());
    return FBitmap->Height();
}

float TDEXImage::FrameWidth() const
{
    // Table sizes are pixels, so dividing by FScale gives display units.
    if (const TDexFrameList* table = FrameTable(*FBitmap))
        return float(table->Width()) / FScale;
    return float(Width());
}

float TDEXImage::FrameHeight() const
{
    if (const TDexFrameList* table = FrameTable(*FBitmap))
        return float(table->Height()) / FScale;
    return float(Height());
}

void TDEXImage::SetCount(int32_t Value)
{
    // With a frame table the requested value is ignored and Count follows the table, without
    // Changed.
    if (const TDexFrameList* table = FrameTable(*FBitmap)) {
        FNum = table->Count();
        return;
    }
    // Counts below 1 become 1; an unchanged value fires nothing.
    Value = std::max(Value, 1);
    if (Value == FNum)
        return;
    FNum = Value;
    Changed();
}

void TDEXImage::SetDEXBitmap(const TDEXBitmap& Value)
{
    // Assign already reaches Changed through the holder's OnChanged and BitmapChanged; this call
    // announces the change a second time.
    FBitmap->Assign(&Value);
    Changed();
}

void TDEXImage::SetScale(float Value)
{
    // Kept in step with the holder's scale; invalid or unchanged values do nothing and fire no
    // Changed.
    if (!std::isfinite(Value) || Value <= 0 || Value == FScale)
        return;
    FScale = Value;
    FBitmap->SetScale(Value);
}

bool TDEXImage::IsEmpty() const { return FBitmap->Empty(); }

void TDEXImage::AssignDib(const TDibObject* Value)
{
    FBitmap->AssignDib(Value);
    Changed();
}

std::unique_ptr<TBitmap> TDEXImage::CreateNewBitmap() const
{
    if (IsEmpty())
        return nullptr;
    // A copy of the pixels, owned by the caller.
    return std::make_unique<TBitmap>(*FBitmap->DEX()->Image());
}

void TDEXImage::Add(const TDibObject* DEX)
{
    if (!DEX || DEX->IsEmpty())
        return;
    const bool wasEmpty = IsEmpty();
    // Pixel width before adding, used to see whether the holder's Add grew the strip, since it
    // refuses pieces that would pass the maximum width.
    const int32_t widthBefore = wasEmpty ? 0 : FBitmap->DEX()->Width();
    FBitmap->Add(DEX);
    // With a frame table the count is set by BitmapChanged instead.
    if (!FrameTable(*FBitmap)) {
        if (wasEmpty)
            FNum = 1; // the first picture of the strip
        else if (FBitmap->DEX()->Width() != widthBefore)
            ++FNum;
    }
    Changed();
}

void TDEXImage::Remove(int32_t Num)
{
    // At least one picture stays; a frame table keeps its own count.
    Num = std::min(Num, FNum - 1);
    if (Num <= 0 || IsEmpty() || FrameTable(*FBitmap))
        return;
    const int32_t widthBefore = FBitmap->DEX()->Width();
    // Picture i of the strip starts at i × Width × Scale pixels.
    FBitmap->Reduce(Round(double(Num) * Width() * FScale));
    // Count drops only when the cut really happened.
    if (!IsEmpty() && FBitmap->DEX()->Width() != widthBefore)
        FNum -= Num;
    Changed();
}

void TDEXImage::Draw(TCanvas& ACanvas, float X, float Y, int32_t Index) const
{
    Draw(ACanvas, X, Y, Index, 1.0f, 1.0f);
}

void TDEXImage::Draw(TCanvas& ACanvas, float X, float Y, int32_t Index, float AOpacity, float AScale) const
{
    // IndexValid also rejects an empty holder, so DEX() below is not null.
    if (!IndexValid(Index))
        return;
    const TBitmap& bm = *FBitmap->DEX()->Image();
    if (FrameTable(*FBitmap)) {
        const TDexFrameItem* e = FBitmap->Frames(Index);
        if (!e)
            return;
        const float k = AScale / FScale;
        DrawPart(ACanvas, bm,
            RectAt(float(e->Position.X), float(e->Position.Y), float(e->Size.cx), float(e->Size.cy)),
            RectAt(float(e->Offset.X) * k + X * AScale, float(e->Offset.Y) * k + Y * AScale, float(e->Size.cx) * k,
                float(e->Size.cy) * k),
            AOpacity);
        return;
    }
    const float w = float(Width());
    const float h = float(Height());
    // Slice Index of the strip, in pixels: with Width 50 display units and Scale 2, picture 3
    // starts at 3 × 50 × 2 = 300 and is 100 pixels wide.
    DrawPart(ACanvas, bm, RectAt(float(Index) * w * FScale, 0, w * FScale, h * FScale),
        RectAt(X * AScale, Y * AScale, w * AScale, h * AScale), AOpacity);
}

void TDEXImage::DrawInRect(
    TCanvas& ACanvas, const TRectF& Rt, uint16_t AOpacity, int32_t Index, int32_t AFlipX, int32_t AFlipY) const
{
    if (!IndexValid(Index))
        return;
    const TDexFrameItem* e = nullptr;
    if (FrameTable(*FBitmap)) {
        e = FBitmap->Frames(Index);
        // Entries without an original size are skipped, since the fit below divides by it.
        if (!e || e->OriginSize.cx <= 0 || e->OriginSize.cy <= 0)
            return;
    }
    const TBitmap& bm = *FBitmap->DEX()->Image();
    // Flip values below 1 mirror that axis about the centre of Rt, so the picture stays in the
    // same rectangle.
    const float sx = AFlipX >= 1 ? 1.0f : -1.0f;
    const float sy = AFlipY >= 1 ? 1.0f : -1.0f;
    const TPointF centre { (Rt.Left + Rt.Right) / 2, (Rt.Top + Rt.Bottom) / 2 };
    // The state is saved only when an axis is mirrored, and restored when the method returns.
    TMirrorScope mirror(ACanvas, centre, sx, sy, sx < 0 || sy < 0);
    const float opacity = float(AOpacity) / 100.0f;
    if (e) {
        // Rt stands for the frame's whole original size, and the trimmed frame is placed inside it
        // by its offset. Example: OriginSize.cx 100 in a 50-wide Rt gives ex 0.5, so Offset.X 20
        // starts 10 units in.
        const float ex = Rt.Width() / float(e->OriginSize.cx);
        const float ey = Rt.Height() / float(e->OriginSize.cy);
        DrawPart(ACanvas, bm,
            RectAt(float(e->Position.X), float(e->Position.Y), float(e->Size.cx), float(e->Size.cy)),
            RectAt(Rt.Left + float(e->Offset.X) * ex, Rt.Top + float(e->Offset.Y) * ey, float(e->Size.cx) * ex,
                float(e->Size.cy) * ey),
            opacity);
        return;
    }
    const float w = float(Width());
    const float h = float(Height());
    // Without a table the slice is stretched to fill Rt.
    DrawPart(ACanvas, bm, RectAt(float(Index) * w * FScale, 0, w * FScale, h * FScale), Rt, opacity);
}

void TDEXImage::DrawEx(TCanvas& ACanvas, float X, float Y, float dx, float dy, int32_t Index) const
{
    DrawMergeEx(ACanvas, X, Y, 100, dx, dy, Index);
}

void TDEXImage::DrawMergeEx(
    TCanvas& ACanvas, float X, float Y, uint16_t AMerge, float dx, float dy, int32_t Index) const
{
    // dx and dy are scale factors about the picture's centre (-1 mirrors); non-finite values draw
    // nothing.
    if (!IndexValid(Index) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    const TPointF centre { X + float(Width()) / 2, Y + float(Height()) / 2 };
    TMirrorScope scope(ACanvas, centre, dx, dy, true);
    // Drawn at AScale 1, so the centre computed from X, Y, Width and Height lies on the drawn
    // picture.
    Draw(ACanvas, X, Y, Index, float(AMerge) / 100.0f, 1.0f);
}

void TDEXImage::DrawOnContext(
    TVXDibContext& dib, float X, float Y, uint16_t AMerge, float dx, float dy, int32_t Index) const
{
    if (!IndexValid(Index))
        return;
    const float w = float(Width());
    // The source slice is given in display units (Index × Width); dx, dy and AMerge are passed on
    // unchanged.
    dib.DrawDib(FBitmap->DEX(), TPointF { X, Y }, TPointF { float(Index) * w, 0 }, TSizeF { w, float(Height()) },
        TPointF { dx, dy }, AMerge);
}

void TDEXImage::BitmapChanged()
{
    // Keeps Count equal to the table's entry count whenever the holder changes; without a table
    // FNum stays as it was.
    if (const TDexFrameList* table = FrameTable(*FBitmap))
        FNum = table->Count();
    Changed();
}

void TDEXImage::Changed()
{
    // Each change goes first to the default message manager, then to OnChanged.
    TMessageManager::DefaultManager().SendMessage(this, std::make_unique<TDexImageMessage>());
    if (OnChanged)
        OnChanged(this);
}

// Valid means 0 ≤ Index < Count and a picture present.
bool TDEXImage::IndexValid(int32_t Index) const { return Index >= 0 && Index <= FNum - 1 && !IsEmpty(); }

} // namespace mirelo
