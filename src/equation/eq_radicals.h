#pragma once

// Elements that enclose one row:
// - TEQSquareRoot (code 3): a radical sign (symbol 136) over the radicand
//   (row 0), with an index row (row 1, e.g. the 3 of a cube root) over the
//   sign's left part when Style is above 0. At drawing the sign is reshaped so
//   that its bar lies on the radicand's top edge and reaches its right edge,
//   and its stem reaches the radicand's bottom.
// - TEQSimpleRect (code 44): row 0 inside an outlined rectangle, or inside a
//   square when Style is 1.
// Both store Style after the element header and rows (a signed 32-bit value,
// in the text form a number field for the radical only: a box read from the
// text form has Style 0, which existing content relies on).

#include "equation/equation.h"

#include <memory>

namespace mirelo {

class TPathData;

// The symbol number of the radical sign.
constexpr int32_t kSymRadical = 136;

class TEQSquareRoot : public TEquationItem {
public:
    TEQSquareRoot();
    ~TEQSquareRoot() override;

    void Reset() override;
    // Stores the point only; CalcRect places the rows.
    void PlaceBasePoint(TPointF Value) override;
    // A new size drops the sign (the next layout loads it again); the rows are
    // sized by CalcRect.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override { return index == 0 || (index == 1 && FStyle > 0); }
    void TranslateOwn(float dx, float dy) override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // The radicand (row 0).
    void Add(std::unique_ptr<TEquationItem> item);
    void Insert(int32_t index, std::unique_ptr<TEquationItem> item);
    void Delete(int32_t index);
    // The index (row 1).
    void AddExponent(std::unique_ptr<TEquationItem> item);

    // 0 or less: a plain radical; above 0: the index row is shown. Takes
    // effect at the next layout.
    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t Value) { FStyle = Value; Changed(); }

    // Of the last layout: the radicand's region, and where the sign starts
    // (canvas units); the sign's size in canvas units.
    const TRectF& RectText() const { return FRectText; }
    TPointF SymbolPos() const { return FSymbolPos; }
    TSizeF SymbolSize() const { return FSymbolSize; }
    bool HasSymbol() const { return FSymbol != nullptr; }

    // The sign as drawn: the kept outline placed at SymbolPos and fitted to
    // RectText, in pixels of the canvas scale. An outline without the entries
    // the fitting moves (a missing symbol table gives a dot) is placed but
    // not fitted. Null without a sign.
    std::unique_ptr<TPathData> FittedSymbol(float Scale) const;

private:
    // Loads symbol 136 at the font size for FScaleFactor and moves it to (0, 0).
    void LoadSymbol();

    int32_t FStyle = 0;
    TRectF FRectText;
    TSizeF FSymbolSize;
    std::unique_ptr<TPathData> FSymbol;
    TPointF FSymbolPos;
    float FScaleFactor = 2.0f;
};

class TEQSimpleRect : public TEquationItem {
public:
    TEQSimpleRect();

    void Reset() override;
    // Stores the point and gives it to row 0.
    void PlaceBasePoint(TPointF Value) override;
    // Stores a new size and gives it to row 0.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    // Its box's edges are rounded to whole units.
    bool SnapsToPixels() const override { return true; }
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    void Add(std::unique_ptr<TEquationItem> item);

    // 1: a square box; any other value: a rectangle fitted to the row.
    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t Value) { FStyle = Value; Changed(); }

private:
    int32_t FStyle = 0;
};

} // namespace mirelo
