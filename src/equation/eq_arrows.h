#pragma once

// Arrows, the horizontal brace and sign symbols:
// - TEQArrow (code 24): a stretched arrow on the fraction axis with a text row
//   above (row 0) and below (row 1) it, both at three quarters of the size;
//   TEQArrowEx (code 45) adds a bar across the tail. Stored after the rows:
//   text style and arrow style, signed 32-bit each.
// - TEQHorzBracket (code 36): a brace under an expression (row 0) with a text
//   row (row 1) under the brace. Stored after the rows: the text style,
//   signed 32-bit.
// - TEQSpecialArrow (code 25) and TEQSign (code 37): one glyph of the symbol
//   table chosen by a style number, measured and drawn as a symbol character.
//   Stored after the header: the style, one byte.

#include "equation/eq_fences.h"
#include "equation/eq_scripts.h"

namespace mirelo {

class TEQArrow : public TEQFraction {
public:
    TEQArrow();

    void Reset() override;
    void PlaceBasePoint(TPointF Value) override;
    void ArrangeRows(TDibCanvas* ACanvas) override;
    // The base behaviour, then both rows at three quarters of the size.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // Rows are drawn when above 0.
    int32_t TextStyle() const { return FTextStyle; }
    void SetTextStyle(int32_t Value) { FTextStyle = Value; Changed(); }
    // 2 points right, 3 both ways, any other value left.
    int32_t ArrowStyle() const { return FArrowStyle; }
    void SetArrowStyle(int32_t Value) { FArrowStyle = Value; Changed(); }
    // Set by layout from the head outline, in pixels.
    float ArrowHeadWidth() const { return FArrowHeadWidth; }
    float ArrowHeadHeight() const { return FArrowHeadHeight; }

protected:
    // The gap between the arrow and its rows: FFontSize / 20 in pixels of the scale.
    float Gap(TDibCanvas& ACanvas) const;
    // The drawn length without heads: the wider row, at least 32 when the head is wider.
    float ShaftLength() const;

    int32_t FTextStyle = 1;
    int32_t FArrowStyle = 1;
    float FArrowHeadWidth = 6;
    float FArrowHeadHeight = 0;
};

class TEQArrowEx : public TEQArrow {
public:
    TEQArrowEx();
    void Reset() override;
    // The arrow, then for arrow style 1 or 2 a bar across its tail.
    void DrawContent(TDibCanvas* ACanvas) override;
};

class TEQHorzBracket : public TEQFraction {
public:
    TEQHorzBracket();

    void Reset() override;
    void PlaceBasePoint(TPointF Value) override;
    void ArrangeRows(TDibCanvas* ACanvas) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    void TranslateOwn(float dx, float dy) override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // 0 the brace alone on the baseline; 1 expression and brace; 2 brace and
    // text; 3 all three. Rows holding elements are drawn for any value above 0.
    int32_t TextStyle() const { return FTextStyle; }
    void SetTextStyle(int32_t Value) { FTextStyle = Value; Changed(); }
    const TRectF& BracketRect() const { return FRectBracket; }
    float BracketHeight() const { return FBracketHeight; }

private:
    int32_t FTextStyle = 1;
    TRectF FRectBracket;
    float FBracketHeight = 0;
};

class TEQSpecialArrow : public TEQSymbolChar {
public:
    TEQSpecialArrow();

    void Reset() override;
    uint8_t Style() const { return FStyle; }
    // Stores the style, chooses the symbol and reloads the glyph.
    void SetStyle(uint8_t Value);

protected:
    void UpdateCharID() override;
    void ReadFields(TEqStreamIn& In) override;
    void WriteFields(TStream& Stream) const override;
    void LoadFields(TEqBufferIn& In) override;
    void SaveFields(TByteWriter& Out) const override;
    void ExportFields(TEqTextOut& Out) const override;
    void ImportFields(TEqTextIn& In) override;
    int64_t GetFieldsSize() const override { return 1; }

    uint8_t FStyle = 1;
};

class TEQSign : public TEQSpecialArrow {
public:
    TEQSign();
    void Reset() override;

protected:
    void UpdateCharID() override;
};

} // namespace mirelo
