#pragma once

// Elements that place child rows about the baseline:
// - TEQSimpleSuperscript (code 8) and TEQSimpleSubscript (code 9): one row set
//   at two thirds of the element's size, raised by half the canvas baseline or
//   lowered by a third of it; the script stands after the element it belongs to;
// - TEQFraction (code 2): numerator (row 0) over denominator (row 1) with a bar
//   on the axis a third of the baseline above the base point;
// - TEQFractionEx (code 17): a mixed number, a whole-number row (row 2) before
//   a fraction.
// They store only the element header and their row section.

#include "equation/equation.h"

namespace mirelo {

class TEQSimpleSuperscript : public TEquationItem {
public:
    TEQSimpleSuperscript();

    void Reset() override;
    // Stores the size only; the script row gets two thirds of it in CalcRect.
    void ApplyFontSize(float Value) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override { return index == 0; }
    void DrawContent(TDibCanvas* ACanvas) override;

    // Appends to the script row.
    void Add(std::unique_ptr<TEquationItem> item);

protected:
    // The script row's baseline offset from the element's: -B / 2 raised.
    virtual float ScriptShift(float B) const { return -B / 2; }
};

class TEQSimpleSubscript : public TEQSimpleSuperscript {
public:
    TEQSimpleSubscript();
    void Reset() override;

protected:
    float ScriptShift(float B) const override { return B / 3; }
};

class TEQFraction : public TEquationItem {
public:
    TEQFraction();

    void Reset() override;
    // Stores the point only; ArrangeRows places the rows.
    void PlaceBasePoint(TPointF Value) override;
    void ArrangeRows(TDibCanvas* ACanvas) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override { return index == 0 || index == 1; }
    void DrawContent(TDibCanvas* ACanvas) override;

    void AddNumerator(std::unique_ptr<TEquationItem> item);
    void AddDenomerator(std::unique_ptr<TEquationItem> item);

protected:
    // The fraction axis: a third of the canvas baseline above the base point.
    float Axis(TDibCanvas& ACanvas) const;
    // Numerator and denominator bounds span the box's width.
    void SpanRowBounds();
};

class TEQFractionEx : public TEQFraction {
public:
    TEQFractionEx();

    void Reset() override;
    void ArrangeRows(TDibCanvas* ACanvas) override;
    void CalcRect(TDibCanvas* ACanvas) override;
    bool RelaysRow(int32_t index) const override { return index >= 0 && index <= 2; }
    void DrawContent(TDibCanvas* ACanvas) override;

    void AddNumber(std::unique_ptr<TEquationItem> item);

private:
    // Gap and bar width: the font size over 20, in pixels of the canvas scale.
    float Gap(TDibCanvas& ACanvas) const;
};

} // namespace mirelo
