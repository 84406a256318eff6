#pragma once

// Two floating, resizable object kinds of formatted documents:
// - TTextObject (style 9): a text box with its own character format,
//   optional background fill and frame, and aligned, wrapped text. Stored
//   form: the header (oiSize = 100 + n), the 96-byte TTextInfo, n as 32 bits
//   (0 for an empty text, else 2 x the UTF-16 units + 4), then the text, its
//   NUL and two zero bytes. Readers go by n, not by the stored oiSize.
// - TDrawingObj (style 7): a line, rectangle or ellipse with line and fill
//   colours; a line remembers its direction. Stored form: the header
//   (oiSize 21), then the 21-byte TDrawingInfo.

#include "document/fe_objects.h"

#include <QString>

#include <memory>

namespace mirelo {

class TFontItem;

class TTextObject : public TObjectItem {
public:
    // The stored data before the text: the attributes and the text's byte count.
    static constexpr uint32_t kFixedDataSize = uint32_t(TTextInfo::kSize) + 4;

    TTextObject(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, const TTextInfo& AProps, const QString& AText);
    // The stored data after the header (the host's when linked and none
    // follows); the text ends at its first NUL within its count n, and
    // oiSize becomes n + 100 whatever was stored.
    static std::unique_ptr<TTextObject> CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    static std::unique_ptr<TTextObject> InitFrom(TEditorInfo* AInfo, uint8_t AID, const TTextObject& Obj);
    ~TTextObject() override;

    const TTextInfo& Attributes() const { return FProps; }
    void SetAttributes(const TTextInfo& Value);
    const QString& Text() const { return FContent; }
    void SetText(const QString& Value) { FContent = Value; }
    TFontItem* Font() const { return FFont.get(); }
    // Makes (once) and rebuilds the font of tiFormat.
    void UpdateFont();

    void ResetSize(int32_t AWidth, int32_t AHeight) override;
    void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint) override;
    uint32_t GetDataSize() const override;
    void WriteTo(TByteWriter& Out) override;

private:
    TTextObject(TEditorInfo* AInfo, TStored);
    TTextObject(TEditorInfo* AInfo, uint8_t AID, const TTextObject& Obj);
    // 0 for an empty text, else 2 x length + 4.
    uint32_t TextBytes() const;

    TTextInfo FProps;
    QString FContent;
    std::unique_ptr<TFontItem> FFont;
};

class TDrawingObj : public TObjectItem {
public:
    // A shape over ARect (document pixels, as drawn: its direction counts).
    TDrawingObj(TEditorInfo* AInfo, uint8_t AID, const TRect& ARect, const TDrawingInfo& AProps, const TObjectInfo* ARec);
    static std::unique_ptr<TDrawingObj> CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    static std::unique_ptr<TDrawingObj> InitFrom(TEditorInfo* AInfo, uint8_t AID, const TDrawingObj& Obj);
    ~TDrawingObj() override;

    const TDrawingInfo& Attributes() const { return FProps; }
    void SetAttributes(const TDrawingInfo& Value) { FProps = Value; }

    void ResetSize(int32_t AWidth, int32_t AHeight) override;
    void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint) override;
    uint32_t GetDataSize() const override { return uint32_t(TObjectInfo::kSize + TDrawingInfo::kSize); }
    void WriteTo(TByteWriter& Out) override;

    // Draws the shape into Rt (document pixels; a line runs from its left-top
    // to its right-bottom corner as given), multiplied by AScale.
    static void DoDrawObject(TCanvas& ACanvas, const TRectF& Rt, const TDrawingInfo& AAttr, float AScale);

private:
    TDrawingObj(TEditorInfo* AInfo, TStored);
    TDrawingObj(TEditorInfo* AInfo, uint8_t AID, const TDrawingObj& Obj);

    TDrawingInfo FProps;
};

} // namespace mirelo
