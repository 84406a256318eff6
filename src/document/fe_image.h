#pragma once

// TImageObj: a picture in a formatted document (header style 1; stored styles
// 5 and 10 load the same way and keep their code). Stored form: the header
// with the picture's natural size, then oiSize bytes of DEX data (none for a
// linked picture, whose data comes from the host). The display size is the
// natural size divided by oiScale (1 or 2).
//
// A picture loaded from DEX data keeps those bytes and writes them back while
// the picture is unchanged (the same picture, without encoding it again);
// pictures from other data, files or bitmaps are written as DEX at quality 100,
// encoded once.

#include "document/fe_objects.h"
#include "document/image_view.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace mirelo {

class TBitmap;

class TImageObj : public TObjectItem {
public:
    // A new picture from data (the host's when ARec has oiLink); 10 x 10
    // without data.
    TImageObj(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, std::optional<QByteArray> AData);
    static std::unique_ptr<TImageObj> CreateFromBitmap(
        TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, const TBitmap& ABitmap);
    // From a stored header and the data bytes that followed it.
    static std::unique_ptr<TImageObj> CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    // The whole file as its data (the header's own size when it does not exist).
    static std::unique_ptr<TImageObj> CreateFromFile(
        TEditorInfo* AInfo, const QString& Path, uint8_t AID, const TObjectInfo* ARec);
    // A copy with the same picture.
    static std::unique_ptr<TImageObj> InitFrom(TEditorInfo* AInfo, uint8_t AID, const TImageObj& Obj);
    ~TImageObj() override;

    TKRVImage& Image() { return FImage; }
    const TKRVImage& Image() const { return FImage; }
    bool IsOldFormat() const { return FOldFormat; }

    void ResetImageFromFile(const QString& Filename);
    void ResetImageFromBitmap(const TBitmap* Bm);

    void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint) override;
    uint32_t GetDataSize() const override;
    void WriteTo(TByteWriter& Out) override;
    void SetDarkMode(bool Value) override;
    void CopyToClipboard() {}

    // The largest picture file a picture object reads.
    static constexpr int64_t kMaxFileSize = TKRVImage::kMaxFileSize;

private:
    TImageObj(TEditorInfo* AInfo, TStored);
    TImageObj(TEditorInfo* AInfo, uint8_t AID, const TImageObj& Obj);
    void SetUp();
    // Decodes a data block and takes the picture's size.
    void TakeData(const QByteArray& Block);
    // The picture's DEX data at quality 100 (the stored bytes while unchanged).
    const QByteArray& EncodedData();

    TKRVImage FImage;
    bool FOldFormat = false;
    QByteArray FStoredData;
};

} // namespace mirelo
