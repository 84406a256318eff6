#pragma once

// Marks over an expression. Row 0 of each is the expression under the mark;
// row 1, where there is one, a superscript at two thirds of the element's size,
// shown only while the element's superscript flag is set (it is stored either way).
// - TEQSimpleVectorEx (code 39; data under the older code 13 reads as this
//   family): a stretched arrow over the expression, FStyle choosing the arrow
//   (2 pointing right, 3 both ways, anything else left), an optional superscript;
// - TEQSimpleAngleEx (code 43): the angle mark over the expression;
// - TEQSimpleArcEx (code 47; older code 20): an arc over the expression, with an
//   arrow head at its right end for FStyle 1 (any other style is the plain arc);
// - TEQSimpleValueEx (code 38): FStyle bars stacked over the expression (at
//   least 1, at most kEqMaxValueBars drawn), an optional superscript.
//
// Stored after the element header and the row section: FStyle (int32 LE or a
// number field) for the vector, arc and value families, then FSuper (one byte,
// or a number field whose value is kept modulo 256) for the vector and value.
// Writers always write the family's own code.
//
// The marks are outlines of the symbol table stretched to the expression
// (equation_outlines.h), built in pixels. They are placed from the canvas's
// origin as the text is, so an equation drawn on a canvas with a view port
// keeps its marks over its text.

#include "equation/equation.h"

namespace mirelo {

// The most bars TEQSimpleValueEx lays out and draws, whatever its data says.
constexpr int32_t kEqMaxValueBars = 8;

// The vector and the stacked bars: a style and a superscript flag, stored
// alike, with the expression in row 0 and the superscript in row 1.
class TEQScriptedMark : public TEquationItem {
public:
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // Append to the expression (row 0) and to the superscript (row 1).
    void Add(std::unique_ptr<TEquationItem> item);
    void Add1(std::unique_ptr<TEquationItem> item);

    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t Value) { FStyle = Value; Changed(); }
    uint8_t Super() const { return FSuper; }
    void SetSuper(uint8_t Value) { FSuper = Value; Changed(); }

protected:
    int32_t FStyle = 1;
    uint8_t FSuper = 0;
};

class TEQSimpleVectorEx : public TEQScriptedMark {
public:
    TEQSimpleVectorEx();

    void Reset() override;
    // Stores the point only; the rows are placed in CalcRect.
    void PlaceBasePoint(TPointF Value) override;
    // Row 0 gets the size, row 1 two thirds of it, changed or not.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    void DrawContent(TDibCanvas* ACanvas) override;
};

class TEQSimpleAngleEx : public TEquationItem {
public:
    TEQSimpleAngleEx();

    void Reset() override;
    // Stores the size and gives it to the row, changed or not.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    void DrawContent(TDibCanvas* ACanvas) override;

    void Add(std::unique_ptr<TEquationItem> item);
};

class TEQSimpleArcEx : public TEquationItem {
public:
    TEQSimpleArcEx();

    void Reset() override;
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

    // 0 the plain arc, 1 with an arrow head.
    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t Value) { FStyle = Value; Changed(); }

private:
    int32_t FStyle = 0;
};

class TEQSimpleValueEx : public TEQScriptedMark {
public:
    TEQSimpleValueEx();

    void Reset() override;
    // Stores the point only; ArrangeRows places the rows.
    void PlaceBasePoint(TPointF Value) override;
    // Stores the size only; ArrangeRows sizes the rows.
    void ApplyFontSize(float Value) override;
    void ArrangeRows(TDibCanvas* ACanvas) override;
    // Also raises a style below 1 to 1 (the stored value changes).
    void CalcRect(TDibCanvas* ACanvas) override;
    // Its box's top is rounded to a whole unit.
    bool SnapsToPixels() const override { return true; }
    void DrawContent(TDibCanvas* ACanvas) override;

    // The bars laid out and drawn: the style (the number of bars as stored)
    // within 1..kEqMaxValueBars.
    int32_t BarCount() const;
};

} // namespace mirelo
