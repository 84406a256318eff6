#pragma once

// Operators with limits. Every family owns three rows: row 0 the main row (the
// governed expression, or the operator word of TEQMinMax), row 1 the upper
// limit, row 2 the lower limit; stored rows beyond those are kept but never
// drawn.
// - TEQTripleElementItem: the operator glyph of a Symbol-font character code,
//   an outline of the symbol table loaded at the first layout and kept until
//   the font size, code, sign count or canvas scale changes;
// - TEQTripleExpression (code 18): a summation, product, union, intersection
//   or integral sign stretched to the main row's height, limits centred over
//   and under it, the main row at its right;
// - TEQIntegral (code 4): the integral sign; Style above 0 shows both limits;
// - TEQMultiIntegral (code 32): LevelCount integral signs, each overlapping the
//   previous one by a third of its width;
// - TEQRightIntegral (code 27): an expression, a vertical bar, the limits at
//   the bar's right top and bottom;
// - TEQMinMax (code 35): an operator word with limits under and over it, at
//   its right or at its left.
// Own stored fields follow the element header and the rows: bytes for codes
// and flags (0 or 1), signed 32-bit values for Style and LevelCount, one number
// field each in the text form.

#include "equation/equation.h"

#include <memory>

namespace mirelo {

class TPathData;

// Character codes of the operator glyphs.
constexpr uint8_t kOpSummation = 229;
constexpr uint8_t kOpProduct = 213;
constexpr uint8_t kOpIntegral = 242;
constexpr uint8_t kOpIntersection = 199;
constexpr uint8_t kOpUnion = 200;
// Integral signs drawn at most by a TEQMultiIntegral, whatever its data says.
constexpr int32_t kEqMaxIntegralLevels = 8;

// The symbol table's outline of a character code; 0 for a code without glyph.
int32_t OperatorSymbolID(uint8_t CharCode);

class TEQTripleElementItem : public TEquationItem {
public:
    ~TEQTripleElementItem() override;

    void Reset() override;
    // Stores the point only; CalcRect places the rows.
    void PlaceBasePoint(TPointF Value) override;
    // A new size drops the outline; the rows are sized by CalcRect.
    void ApplyFontSize(float Value) override;
    // Sets the glyph size from the loaded outline and moves it to (0, 0).
    virtual void MeasureSymbol();

    void AddMainExpr(std::unique_ptr<TEquationItem> item);
    void AddSuperExpr(std::unique_ptr<TEquationItem> item);
    void AddSubExpr(std::unique_ptr<TEquationItem> item);

    uint8_t CharCode() const { return FCharCode; }
    // A new code drops the outline and sets CharID.
    void SetCharCode(uint8_t Value);
    int32_t CharID() const { return FCharID; }
    bool HasSuper() const { return FSuper; }
    void SetHasSuper(bool Value) { FSuper = Value; Changed(); }
    bool HasSub() const { return FSub; }
    void SetHasSub(bool Value) { FSub = Value; Changed(); }
    // Width (with the gap after the glyph) and height in canvas units.
    TSizeF SymbolSize() const { return FSymbolSize; }
    bool HasSymbol() const { return FSymbol != nullptr; }

protected:
    TEQTripleElementItem() = default;
    // Loads the outline at the layout's scale (nothing for CharID 0).
    void LoadSymbol();
    void DropSymbol();
    // Sets the code and its outline number as the readers do.
    void StoreCharCode(uint8_t Value);

    uint8_t FCharCode = 0;
    int32_t FCharID = 0;
    bool FSuper = false;
    bool FSub = false;
    std::unique_ptr<TPathData> FSymbol;
    TSizeF FSymbolSize;
    float FScaleFactor = 2.0f;
};

class TEQTripleExpression : public TEQTripleElementItem {
public:
    TEQTripleExpression();

    void Reset() override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override { return index == 0 || (index == 1 && FSuper) || (index == 2 && FSub); }
    // Nothing at all without an outline; otherwise the glyph, then the rows.
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // Fills the glyph fitted to the main row.
    virtual void DrawSymbol(TDibCanvas* ACanvas);
    // The glyph as one fill draws it: placed left of the main row and fitted
    // to its height, in pixels of the canvas scale Scale; null without an
    // outline or for a code without glyph. An outline lacking a reference
    // entry of a fitting is placed but not fitted by it.
    std::unique_ptr<TPathData> FittedSymbol(float Scale) const;

protected:
    // The main row's region, grown to the glyph's height when it is lower.
    TRectF GrownMainRegion() const;
    // The fitting of the integral sign on the grown region (Scale: pixels per unit).
    std::unique_ptr<TPathData> FittedIntegral(float Scale) const;
};

class TEQIntegral : public TEQTripleExpression {
public:
    TEQIntegral();

    void Reset() override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // Both limits shown exactly when Style is above 0.
    virtual void UpdateLimits();
    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t Value);

protected:
    int32_t FStyle = 0;
};

class TEQMultiIntegral : public TEQIntegral {
public:
    TEQMultiIntegral();

    void Reset() override;
    void MeasureSymbol() override;
    // The fitted sign filled once per level, each a third of its width into
    // the one before.
    void DrawSymbol(TDibCanvas* ACanvas) override;
    // The flags are stored on their own: Style does not set them.
    void UpdateLimits() override { }
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // As stored (read data is kept as it is); a value of 0 or less set here
    // becomes 1.
    int32_t LevelCount() const { return FLevelCount; }
    void SetLevelCount(int32_t Value);
    // The signs measured and drawn: LevelCount within 1..kEqMaxIntegralLevels.
    int32_t DrawnLevels() const;

protected:
    int32_t FLevelCount = 2;
};

class TEQRightIntegral : public TEquationItem {
public:
    TEQRightIntegral();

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

    bool HasSuper() const { return FSuper; }
    void SetHasSuper(bool Value) { FSuper = Value; Changed(); }
    bool HasSub() const { return FSub; }
    void SetHasSub(bool Value) { FSub = Value; Changed(); }

protected:
    bool FSuper = false;
    bool FSub = false;
};

class TEQMinMax : public TEquationItem {
public:
    TEQMinMax();

    void Reset() override;
    void PlaceBasePoint(TPointF Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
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

    bool HasSuper() const { return FSuper; }
    void SetHasSuper(bool Value) { FSuper = Value; Changed(); }
    bool HasSub() const { return FSub; }
    void SetHasSub(bool Value) { FSub = Value; Changed(); }
    // 0: limits centred under and over the word; 1: at its right; 2: at its left.
    uint8_t Alignment() const { return FAlign; }
    void SetAlignment(uint8_t Value) { FAlign = Value; Changed(); }

protected:
    bool FSub = false;
    bool FSuper = false;
    uint8_t FAlign = 0;
};

} // namespace mirelo
