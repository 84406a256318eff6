#pragma once

// Two small object kinds of formatted documents:
// - TSoundObject (style 3): a speaker button in the text. A click toggles its
//   open state (which switches the speaker picture); an object without sound
//   data of its own reports the click to the document's host, which plays the
//   sound it names (oiIDText). Stored form: the header, then oiSize bytes of
//   sound data unless linked. The data is carried and saved, never played here.
// - TCaptionObject (style 6): one large initial letter floating at the left,
//   drawn from the glyph of a system font in its own colour on an optional
//   background, cropped to its ink. Stored form: the header, then the 91-byte
//   TCaptionInfo.

#include "document/fe_objects.h"
#include "document/picture_hold.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace mirelo {

class TBitmap;

class TSoundObject : public TObjectItem {
public:
    // The icon's side: 36 with touch tracking, else 28.
    static int32_t IconSize();

    // A new button; the data is the host's when ARec has oiLink.
    TSoundObject(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, std::optional<QByteArray> AData);
    static std::unique_ptr<TSoundObject> CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    static std::unique_ptr<TSoundObject> InitFrom(TEditorInfo* AInfo, uint8_t AID, const TSoundObject& Obj);
    ~TSoundObject() override;

    // The sound data the object holds (empty: none).
    const QByteArray& SoundData() const { return FData; }
    bool IsOpen = false;
    uint16_t CurrentTime = 0;
    uint16_t CurrentFrame = 0;
    bool EnableActive = true;

    void Fit(float x, float AWidth, float AHeight) override {}
    void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint) override;
    void Action(TCanvas& ACanvas) override;
    void OnClick(int32_t x, int32_t y) override;
    void Reset() override;
    void SetActive(bool Value) override { EnableActive = Value; }
    uint32_t GetDataSize() const override;
    void WriteTo(TByteWriter& Out) override;

private:
    TSoundObject(TEditorInfo* AInfo, TStored);
    TSoundObject(TEditorInfo* AInfo, uint8_t AID, const TSoundObject& Obj);
    void SetIconSize();

    QByteArray FData;
};

class TCaptionObject : public TObjectItem {
public:
    // The largest font size (pixels at the document's scale) a caption renders.
    static constexpr float kMaxGlyphPixels = 1024;

    // Always floating at the left with text wrapped.
    TCaptionObject(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, const TCaptionInfo& AProps);
    // The 91 bytes after the header (the host's when linked and none follow).
    static std::unique_ptr<TCaptionObject> CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    static std::unique_ptr<TCaptionObject> InitFrom(TEditorInfo* AInfo, uint8_t AID, const TCaptionObject& Obj);
    ~TCaptionObject() override;

    const TCaptionInfo& Attributes() const { return FProps; }
    void SetAttributes(const TCaptionInfo& Value);
    // The rendered character; null before rendering or without a glyph.
    const TBitmap* Glyph() const { return FBitmap.get(); }

    void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint) override;
    uint32_t GetDataSize() const override { return uint32_t(TObjectInfo::kSize + TCaptionInfo::kSize); }
    void WriteTo(TByteWriter& Out) override;

private:
    TCaptionObject(TEditorInfo* AInfo, TStored);
    TCaptionObject(TEditorInfo* AInfo, uint8_t AID, const TCaptionObject& Obj);
    // Renders the character and takes its size (document pixels).
    void RenderGlyph();

    TCaptionInfo FProps;
    THeldPicture FBitmap;
};

} // namespace mirelo
