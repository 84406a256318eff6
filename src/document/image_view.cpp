/*
 * TKRVImage keeps a document picture in a THeldPicture, charged against the document picture
 * budget, and a dark-mode inverted copy that is built lazily. Every loader releases both holders
 * before decoding, so a failed decode leaves no picture; DEX blocks decode through TDibObject,
 * everything else through TBitmap::Decode. The inverted copy is dropped whenever the picture
 * changes and rebuilt by Draw on the next dark-mode draw. LoadFromStream and LoadFromMemo fire
 * OnChanged only through SetImageData, and only when they obtained bytes.
 */
#include "document/image_view.h"

#include "document/document_log.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_comps.h"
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

namespace mirelo {

TKRVImage::TKRVImage() = default;
TKRVImage::~TKRVImage() = default;

bool TKRVImage::IsDexData(const uint8_t* p, size_t Size)
{
    // Size > 24 is tested before any byte is read, so indexing p[22] stays inside the buffer.
    return p && Size > 24 && p[0] == 0x0A && p[1] == 0xDE && p[22] == 24;
}

void TKRVImage::Changed()
{
    if (OnChanged)
        OnChanged();
}

int32_t TKRVImage::Width() const { return FImage ? FImage->Width() : 0; }
int32_t TKRVImage::Height() const { return FImage ? FImage->Height() : 0; }

void TKRVImage::SetImage(const TBitmap* Value)
{
    // Hold resets first and may refuse a picture over the budget, leaving no picture; OnChanged
    // fires either way.
    FImage.Hold(Value ? std::make_unique<TBitmap>(*Value) : std::make_unique<TBitmap>());
    FInvertImage.Reset();
    Changed();
}

void TKRVImage::SetImageData(const uint8_t* p, size_t Size)
{
    // Releasing the old picture first gives its budget back before the new one is charged.
    FImage.Reset();
    // Empty input returns before Changed, so OnChanged does not fire.
    if (Size == 0 || !p) {
        FInvertImage.Reset();
        return;
    }
    if (IsDexData(p, Size)) {
        TDibObject dib;
        TByteReader reader(p, Size);
        try {
            // FOldFormat changes only when the DEX block loads; an exception from the loader is
            // logged and the picture stays empty, but OnChanged still fires.
            if (dib.LoadFromBuffer(reader)) {
                FOldFormat = dib.IsOldFormat();
                if (dib.Image() && !dib.Image()->IsEmpty())
                    FImage.Hold(dib.TakeImage());
            }
        } catch (const Exception& e) {
            qCWarning(lcDocument).noquote() << QStringLiteral("picture: %1").arg(e.Message());
        }
    } else {
        // Data that the codecs cannot decode leaves the picture empty.
        auto bitmap = std::make_unique<TBitmap>();
        if (bitmap->Decode(p, Size))
            FImage.Hold(std::move(bitmap));
    }
    FInvertImage.Reset();
    Changed();
}

void TKRVImage::LoadFromStream(TStream* AStream, uint32_t dataSize)
{
    FImage.Reset();
    FInvertImage.Reset();
    if (!AStream || dataSize == 0)
        return;
    // The request is clamped to what the stream still holds: size 100, position 90 and dataSize 50
    // read 10 bytes; a position past the end reads none.
    const int64_t available = std::max<int64_t>(0, AStream->Size() - AStream->Position());
    const QByteArray bytes = AStream->ReadBytes(std::min<int64_t>(dataSize, available));
    SetImageData(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

void TKRVImage::LoadImageFromFile(const QString& AFile)
{
    QString name = AFile;
    name.replace(u'\\', u'/');
    if (!QFileInfo(name).isFile())
        return;
    // A failed bounded read raises EReadError.
    const auto bytes = platform::ReadFileBounded(name, kMaxFileSize);
    if (!bytes)
        throw EReadError(QStringLiteral("Cannot read picture file \"%1\"").arg(name));
    auto bitmap = std::make_unique<TBitmap>();
    // FImage is replaced only after decoding, so a file that fails to decode raises and keeps the
    // previous picture.
    if (!bitmap->Decode(*bytes))
        throw EInvalidGraphic(QStringLiteral("Unknown picture file format: \"%1\"").arg(name));
    FImage.Hold(std::move(bitmap));
    FInvertImage.Reset();
    Changed();
}

void TKRVImage::LoadFromMemo(TODFObj* odf, const QString& AFieldname, int32_t recno)
{
    FImage.Reset();
    FInvertImage.Reset();
    if (!odf || !odf->Active() || !odf->ODF())
        return;
    // A negative record number is moved to record 0.
    odf->ODF()->Go(uint32_t(std::max(recno, 0)));
    const auto data = odf->ODF()->ReadFromMemo(AFieldname);
    if (data && !data->isEmpty())
        SetImageData(reinterpret_cast<const uint8_t*>(data->constData()), size_t(data->size()));
}

void TKRVImage::Clear()
{
    FImage.Reset();
    FInvertImage.Reset();
    Changed();
}

bool TKRVImage::Empty() const { return !FImage || FImage->IsEmpty(); }

void TKRVImage::Draw(TCanvas& ACanvas, const TRectF& Rt, float AOpacity)
{
    const TBitmap* picture = FImage.get();
    // In dark mode the inverted copy is built on first use; when it cannot be built, nothing is
    // drawn.
    if (FDarkMode) {
        if (!FInvertImage)
            MakeInvertImage();
        picture = FInvertImage.get();
    }
    if (!picture || picture->IsEmpty())
        return;
    const TRectF source { 0, 0, float(picture->Width()), float(picture->Height()) };
    ACanvas.DrawBitmap(*picture, source, Rt, AOpacity, false);
}

TSize TKRVImage::FitSize(int32_t w, int32_t h) const
{
    const int32_t W = Width();
    const int32_t H = Height();
    if (W <= w && H <= h)
        return { W, H };
    // Width too large: fit the width first. 400 x 200 into 100 x 100 gives 100 x round(200 / 400 ×
    // 100) = 100 x 50.
    if (W > w) {
        TSize s { w, Round(double(H) / W * w) };
        // If the fitted height still exceeds h, the height is fitted instead.
        if (s.cy > h)
            s = { Round(double(W) / H * h), h };
        return s;
    }
    // Only the height is too large: 50 x 300 into 100 x 100 gives round(50 / 300 × 100) x 100 = 17
    // x 100.
    TSize s { Round(double(W) / H * h), h };
    if (s.cx > w)
        s = { w, Round(double(H) / W * w) };
    return s;
}

std::unique_ptr<TBitmap> TKRVImage::CreateThumbnail(int32_t w, int32_t h)
{
    // Goes through Draw, so in dark mode the thumbnail shows the inverted copy and may build it.
    const TSize size = FitSize(w, h);
    auto bitmap = std::make_unique<TBitmap>(size.cx, size.cy);
    // A zero-size fit returns the empty bitmap without drawing.
    if (bitmap->IsEmpty())
        return bitmap;
    TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
    if (canvas.BeginScene()) {
        Draw(canvas, TRectF { 0, 0, float(size.cx), float(size.cy) }, 1);
        canvas.EndScene();
    }
    return bitmap;
}

// Draws FImage directly, ignoring dark mode; with no picture it returns a blank bitmap of the
// fitted size.
std::unique_ptr<TBitmap> TKRVImage::CreateThumbnailImage(int32_t w, int32_t h)
{
    const TSize size = FitSize(w, h);
    auto bitmap = std::make_unique<TBitmap>(size.cx, size.cy);
    if (bitmap->IsEmpty() || Empty())
        return bitmap;
    TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
    if (canvas.BeginScene()) {
        canvas.DrawBitmap(*FImage, TRectF { 0, 0, float(Width()), float(Height()) },
            TRectF { 0, 0, float(size.cx), float(size.cy) }, 1, false);
        canvas.EndScene();
    }
    return bitmap;
}

void TKRVImage::MakeInvertImage()
{
    if (Empty())
        return;
    // The copy is charged against the budget; when refused, no inverted copy exists and Draw shows
    // nothing in dark mode.
    if (!FInvertImage.Hold(std::make_unique<TBitmap>(*FImage)))
        return;
    TBitmap& b = *FInvertImage;
    for (int32_t y = 0; y < b.Height(); ++y) {
        uint32_t* row = b.ScanLine(y);
        for (int32_t x = 0; x < b.Width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t a = AlphaOf(p);
            // Fully transparent pixels are left alone, which also keeps the division by a away
            // from zero.
            if (a == 0)
                continue;
            // Straight colour, inverted, premultiplied again.
            auto invert = [a](uint32_t channel) { return 255 - std::min<uint32_t>(255, (channel * 255 + a / 2) / a); };
            row[x] = PremultiplyColor(MakeAlphaColor(invert(RedOf(p)), invert(GreenOf(p)), invert(BlueOf(p)), a));
        }
    }
}

} // namespace mirelo
