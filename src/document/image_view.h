#pragma once

// TKRVImage: a picture holder for documents. It decodes DEX blocks and any
// picture format the codecs read, loads from files, table memos and streams,
// keeps an inverted copy for dark mode (made on demand, dropped whenever the
// picture changes) and makes thumbnails. Decoded pictures stay within the
// picture limits of the graphics layer.

#include "document/picture_hold.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;
class TCanvas;
class TODFObj;
class TStream;

class TKRVImage {
public:
    // The largest picture file LoadImageFromFile reads.
    static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

    TKRVImage();
    ~TKRVImage();
    TKRVImage(const TKRVImage&) = delete;
    TKRVImage& operator=(const TKRVImage&) = delete;

    // Size > 24, first 16 bits $DE0A and the byte at 22 is 24.
    static bool IsDexData(const uint8_t* p, size_t Size);

    // Null without a picture.
    TBitmap* Image() const { return FImage.get(); }
    // Copies Value into the picture (an empty picture for null); OnChanged.
    void SetImage(const TBitmap* Value);
    int32_t Width() const;
    int32_t Height() const;
    bool IsOldFormat() const { return FOldFormat; }
    bool DarkMode() const { return FDarkMode; }
    void SetDarkMode(bool Value) { FDarkMode = Value; }
    // Fired after the picture was replaced.
    std::function<void()> OnChanged;

    // Decodes DEX or codec data; data that does not decode leaves the picture
    // empty. Size 0 empties the picture without OnChanged.
    void SetImageData(const uint8_t* p, size_t Size);
    // Reads dataSize bytes (what the stream has of them) and decodes them.
    void LoadFromStream(TStream* AStream, uint32_t dataSize);
    // Backslashes become '/'; nothing when the file does not exist. A file
    // that does not decode raises EInvalidGraphic, one too large EReadError.
    void LoadImageFromFile(const QString& AFile);
    // The memo of field AFieldname of record recno of the table component's
    // table (nothing decoded when the component is not active or the memo is
    // empty).
    void LoadFromMemo(TODFObj* odf, const QString& AFieldname, int32_t recno);
    void Clear();
    bool Empty() const;

    // The picture (the inverted copy in dark mode) drawn whole into Rt,
    // interpolated; AOpacity 0..1.
    void Draw(TCanvas& ACanvas, const TRectF& Rt, float AOpacity);
    // The picture's size fitted into w x h, keeping its proportions (never enlarged).
    TSize FitSize(int32_t w, int32_t h) const;
    // A new bitmap of FitSize(w, h) with the picture drawn into it.
    std::unique_ptr<TBitmap> CreateThumbnail(int32_t w, int32_t h);
    // A copy of the picture resized to FitSize(w, h).
    std::unique_ptr<TBitmap> CreateThumbnailImage(int32_t w, int32_t h);
    // Makes the dark-mode copy: colours inverted, alpha kept.
    void MakeInvertImage();
    const TBitmap* InvertImage() const { return FInvertImage.get(); }

private:
    void Changed();

    THeldPicture FImage;
    THeldPicture FInvertImage;
    bool FOldFormat = false;
    bool FDarkMode = false;
};

} // namespace mirelo
