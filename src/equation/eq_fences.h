#pragma once

// Elements drawn with glyphs of the symbol table (symbol_object.h):
// - TEQSymbolChar (code 10; older data also stores it under 42, which is read
//   as this class and written back as 10): one glyph chosen by a character
//   code of the Symbol encoding; a code without a glyph is a blank one spacing
//   unit wide. Stored after the header: the code (1 byte), a font height
//   (signed 32-bit) and a lock flag (1 byte), none of which but the code
//   changes the layout.
// - TEQFence (code 11): an expression (row 0) between a left and a right fence
//   glyph stretched to its height, with an upper (row 1) and a lower (row 2)
//   script at the right of the closing fence. Stored: style, upper and lower
//   flags, one byte each.
// - TEQAbsolute (code 12): an expression between NumClass vertical bars on each
//   side, drawn as lines, with the same script rows. Stored: upper and lower
//   flags and NumClass, one byte each.

#include "equation/equation.h"
#include "platform/path_data.h"

#include <memory>

namespace mirelo {

class TSymbolObject;

// The symbol table index of a fence's character code; 140 (the parenthesis)
// for a code that is no fence.
int32_t FenceSymbolIndex(uint8_t CharCode);

// A copy of a fence glyph's outline (pixels) placed into box B (pixels) and
// reshaped for its character code: the square brackets and braces move the
// entries of their straight strokes so that the glyph spans B's height with
// its stroke ends kept; parentheses, angle brackets and any other code are
// stretched as a whole. An outline that lacks an entry the fitting reads (the
// built-in dot of a missing table) is placed at B's top left, unfitted.
TPathData FitFenceOutline(const TPathData& Glyph, uint8_t CharCode, const TRectF& B);

// Bars on each side of TEQAbsolute are at most this many, whatever is stored.
constexpr int32_t kEqMaxBars = 8;

class TEQSymbolChar : public TEquationItem {
public:
    TEQSymbolChar();
    ~TEQSymbolChar() override;

    void Reset() override;
    // Stores the size when it differs and reloads the glyph at once.
    void ApplyFontSize(float Value) override;
    // The glyph's box from its baseline at the base point, or with no glyph a
    // blank one spacing unit wide and one text line high.
    void CalcRect(TDibCanvas* ACanvas) override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    uint8_t CharCode() const { return FCharCode; }
    // Stores a changed code, derives the glyph index and reloads the glyph.
    void SetCharCode(uint8_t Value);
    // The symbol table index shown; 0 for none.
    int32_t CharID() const { return FCharID; }
    int32_t FontHeight() const { return FFontHeight; }
    void SetFontHeight(int32_t Value) { FFontHeight = Value; Changed(); }
    bool LockFontSize() const { return FLockFontSize; }
    void SetLockFontSize(bool Value) { FLockFontSize = Value; Changed(); }
    bool LockPosition() const { return FLockPosition; }
    void SetLockPosition(bool Value) { FLockPosition = Value; Changed(); }
    const TSymbolObject* Symbol() const { return FSymbol.get(); }

    // The symbol table index of a character code; 0 for a code without a glyph.
    static int32_t CharIDOf(uint8_t Code);

protected:
    // The family's own data and how it chooses its glyph; the symbol character
    // stores code, font height and lock flag and maps the code by CharIDOf.
    virtual void UpdateCharID();
    virtual void ReadFields(TEqStreamIn& In);
    virtual void WriteFields(TStream& Stream) const;
    virtual void LoadFields(TEqBufferIn& In);
    virtual void SaveFields(TByteWriter& Out) const;
    virtual void ExportFields(TEqTextOut& Out) const;
    virtual void ImportFields(TEqTextIn& In);
    virtual int64_t GetFieldsSize() const { return 6; }

    // Frees the glyph and, for an index above 0, loads it at the font size
    // times the scale with its left bound at 0.
    void LoadSymbol();

    std::unique_ptr<TSymbolObject> FSymbol;
    uint8_t FCharCode = 32;
    float FScaleFactor = 2;
    int32_t FFontHeight = 16;
    bool FLockFontSize = true;
    bool FLockPosition = false;
    int32_t FCharID = 0;
};

class TEQFence : public TEquationItem {
public:
    TEQFence();
    ~TEQFence() override;

    void Reset() override;
    void PlaceBasePoint(TPointF Value) override;
    // Frees both glyphs when the size differs, then stores and passes it on.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    void Add(std::unique_ptr<TEquationItem> item);
    void AddSuper(std::unique_ptr<TEquationItem> item);
    void AddSub(std::unique_ptr<TEquationItem> item);

    uint8_t FenceStyle() const { return FFenceStyle; }
    // 1 ( ), 2 [ ], 3 { }, 4 [ ), 5 ( ]; any other value angle brackets.
    void SetFenceStyle(uint8_t Value);
    bool HasSuper() const { return FSuper; }
    void SetHasSuper(bool Value) { FSuper = Value; Changed(); }
    bool HasSub() const { return FSub; }
    void SetHasSub(bool Value) { FSub = Value; Changed(); }
    uint8_t LCharCode() const { return FLCharCode; }
    uint8_t RCharCode() const { return FRCharCode; }

private:
    void LoadFenceSymbols();
    void ReadStyle(uint8_t style, bool super, bool sub);

    uint8_t FFenceStyle = 1;
    bool FSub = true;
    bool FSuper = true;
    uint8_t FLCharCode = 40;
    uint8_t FRCharCode = 41;
    std::unique_ptr<TSymbolObject> FLeftSymbol;
    std::unique_ptr<TSymbolObject> FRightSymbol;
    float FScaleFactor = 2;
};

class TEQAbsolute : public TEquationItem {
public:
    TEQAbsolute();

    void Reset() override;
    void PlaceBasePoint(TPointF Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    void Add(std::unique_ptr<TEquationItem> item);
    void AddSuper(std::unique_ptr<TEquationItem> item);
    void AddSub(std::unique_ptr<TEquationItem> item);

    uint8_t NumClass() const { return FNumClass; }
    // Bars on each side; 0 is stored as 1. Layout and drawing use at most
    // kEqMaxBars; the stored value is kept as it is.
    void SetNumClass(uint8_t Value) { FNumClass = Value == 0 ? 1 : Value; Changed(); }
    bool HasSuper() const { return FSuper; }
    void SetHasSuper(bool Value) { FSuper = Value; Changed(); }
    bool HasSub() const { return FSub; }
    void SetHasSub(bool Value) { FSub = Value; Changed(); }
    // The bars drawn on each side: NumClass clamped to 1..kEqMaxBars.
    int32_t BarCount() const;

private:
    uint8_t FNumClass = 1;
    bool FSuper = false;
    bool FSub = false;
};

} // namespace mirelo
