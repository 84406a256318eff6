/*
 * Lays out and draws scripts, fractions and mixed numbers. Each element's CalcRect sizes and
 * places its own rows, then takes FRect from the rows' regions. The generic Invalidate skips these
 * rows because RelaysRow reports them, so CalcRect is what lays them out. Fractions place their
 * rows about an axis derived from the canvas baseline. ArrangeRows has to measure the rows before
 * it can place them, so each fraction row is laid out twice per layout: once to measure it and
 * once at its final point.
 */
#include "equation/eq_scripts.h"

#include "graphics/dib_canvas.h"

#include <algorithm>

namespace mirelo {

// Scripts

TEQSimpleSuperscript::TEQSimpleSuperscript()
{
    TEQSimpleSuperscript::Reset();
}

void TEQSimpleSuperscript::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleSuperscript;
    MakeRows(1);
}

void TEQSimpleSuperscript::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    FFontSize = Value;
}

void TEQSimpleSuperscript::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* row = GetItem(0);
    if (!row || !ACanvas)
        return;
    const float B = ACanvas->BaselineLocal();
    // The script row gets two thirds of the element's size; for example, size 12 gives a row at
    // size 8.
    row->ApplyFontSize(FFontSize * 2 / 3);
    // Y grows downward. With B = 12, a superscript's baseline sits 6 units above the element's,
    // and a subscript's sits 4 below.
    row->PlaceBasePoint({ FBasePoint.X, FBasePoint.Y + ScriptShift(B) });
    row->Invalidate(ACanvas);
    FRect = row->Region();
    // The row's layout leaves the canvas at the script size. Restoring the element's size lets the
    // siblings that follow measure at their own size.
    ACanvas->Font().SetSize(FFontSize);
}

void TEQSimpleSuperscript::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* row = GetItem(0);
    if (!row || !ACanvas)
        return;
    row->Draw(ACanvas);
    // Drawing the row leaves the script size on the canvas, so the element's size is restored here
    // as well.
    ACanvas->Font().SetSize(FFontSize);
}

void TEQSimpleSuperscript::Add(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

TEQSimpleSubscript::TEQSimpleSubscript()
{
    // The base constructor has already run the superscript Reset; this call then sets the
    // subscript code.
    TEQSimpleSubscript::Reset();
}

void TEQSimpleSubscript::Reset()
{
    TEQSimpleSuperscript::Reset();
    FEQStyle = eqSimpleSubscript;
}

// Fraction

TEQFraction::TEQFraction()
{
    TEQFraction::Reset();
}

void TEQFraction::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqFraction;
    // Both rows start at the base point, and ArrangeRows moves them to their final places.
    MakeRows(2, FBasePoint);
}

void TEQFraction::PlaceBasePoint(TPointF Value)
{
    // Unlike the base version, this neither skips an equal point nor moves the rows. NoteMoved
    // marks a change only when called outside a layout.
    NoteMoved();
    FBasePoint = Value;
}

float TEQFraction::Axis(TDibCanvas& ACanvas) const
{
    // For example, a BaselineLocal of 12 puts the axis 4 units above the base point.
    return FBasePoint.Y - ACanvas.BaselineLocal() / 3;
}

void TEQFraction::ArrangeRows(TDibCanvas* ACanvas)
{
    TEquation* num = GetItem(0);
    TEquation* den = GetItem(1);
    if (!num || !den || !ACanvas)
        return;
    const float a = Axis(*ACanvas);
    const float w = DefaultLineWidth();
    // The rows are laid out at their current points only to learn the widths and heights used to
    // place them.
    num->Invalidate(ACanvas);
    den->Invalidate(ACanvas);
    const float W = std::max(num->Width(), den->Width());
    // The numerator is centred in the wider width: with W 30 and a numerator 10 wide, it starts 10
    // units in. Its bottom edge sits w above the axis.
    num->PlaceBasePoint({ FBasePoint.X + (W - num->Width()) / 2, a - (num->BelowHeight() + w) });
    // The denominator's top edge sits w below the axis.
    den->PlaceBasePoint({ FBasePoint.X + (W - den->Width()) / 2, a + den->AboveHeight() + w });
}

void TEQFraction::SpanRowBounds()
{
    for (int32_t i = 0; i < 2; ++i)
        if (TEquation* row = GetItem(i))
            row->SetBoundsRect({ FRect.Left, row->Region().Top, FRect.Right, row->Region().Bottom });
}

void TEQFraction::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* num = GetItem(0);
    TEquation* den = GetItem(1);
    if (!num || !den || !ACanvas)
        return;
    const float a = Axis(*ACanvas);
    const float w = DefaultLineWidth();
    ArrangeRows(ACanvas);
    // ArrangeRows has moved the rows, so they are laid out again at their new points. A cached,
    // translatable layout is only shifted here.
    num->Invalidate(ACanvas);
    den->Invalidate(ACanvas);
    const float W = std::max(num->Width(), den->Width());
    // The box reaches a numerator height plus w above the axis and a denominator height plus w
    // below it, with FSpace added on the right.
    FRect = { FBasePoint.X, a - num->Height() - w, FBasePoint.X + W + FSpace, a + den->Height() + w };
    SpanRowBounds();
}

void TEQFraction::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas || !HasRows())
        return;
    const float a = Axis(*ACanvas);
    const float w = DefaultLineWidth();
    for (int32_t i = 0; i < Count(); ++i)
        if (TEquation* row = GetItem(i); row->Count() > 0)
            row->Draw(ACanvas);
    // The bar is w thick, its centre half a width below the axis, and it ends FSpace short of the
    // box's right edge.
    ACanvas->Line(FBasePoint.X, a + w / 2, FBasePoint.X + Width() - FSpace, a + w / 2, FColor, 1, w);
}

void TEQFraction::AddNumerator(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

void TEQFraction::AddDenomerator(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(1))
        row->Add(std::move(item));
}

// Mixed number

TEQFractionEx::TEQFractionEx()
{
    TEQFractionEx::Reset();
}

void TEQFractionEx::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqFractionEx;
    // Row 0 is the numerator, row 1 the denominator and row 2 the whole number.
    MakeRows(3, FBasePoint);
}

float TEQFractionEx::Gap(TDibCanvas& ACanvas) const
{
    // Font size over 20, times the canvas scale: size 12 at scale 2 gives 1.2. Unlike
    // DefaultLineWidth, there is no minimum of 1.
    return FFontSize / 200 * 10 * ACanvas.ScaleFactor();
}

void TEQFractionEx::ArrangeRows(TDibCanvas* ACanvas)
{
    TEquation* num = GetItem(0);
    TEquation* den = GetItem(1);
    TEquation* whole = GetItem(2);
    if (!num || !den || !whole || !ACanvas)
        return;
    const float a = Axis(*ACanvas);
    const float g = Gap(*ACanvas);
    const float X = FBasePoint.X;
    // All three rows are laid out at the base point to measure them; the whole-number row stays
    // there.
    for (TEquation* row : { num, den, whole }) {
        row->PlaceBasePoint(FBasePoint);
        row->Invalidate(ACanvas);
    }
    const float W = std::max(num->Width(), den->Width());
    // The offset given to an empty numerator or denominator: the larger of the two gap-padded
    // distances from the axis.
    const float h = std::max(num->BelowHeight() + g, den->AboveHeight() + g);
    // The fraction begins after the whole-number row plus one gap.
    const float l = whole->Width() + g;
    if (num->Count() > 0)
        num->PlaceBasePoint({ X + l + (W - num->Width()) / 2, a - (num->BelowHeight() + g) });
    else
        num->PlaceBasePoint({ X + l, a - h });
    if (den->Count() > 0)
        den->PlaceBasePoint({ X + l + (W - den->Width()) / 2, a + den->AboveHeight() + g });
    else
        den->PlaceBasePoint({ X + l, a + h });
}

void TEQFractionEx::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* num = GetItem(0);
    TEquation* den = GetItem(1);
    TEquation* whole = GetItem(2);
    if (!num || !den || !whole || !ACanvas)
        return;
    const float a = Axis(*ACanvas);
    const float g = Gap(*ACanvas);
    ArrangeRows(ACanvas);
    whole->Invalidate(ACanvas);
    const float f = whole->Width() + g;
    num->Invalidate(ACanvas);
    den->Invalidate(ACanvas);
    const float W = std::max(num->Width(), den->Width());
    // The width adds the whole-number part and its gap to the fraction's width.
    FRect = { FBasePoint.X, a - num->Height() - g, FBasePoint.X + (W + FSpace) + f, a + den->Height() + g };
    SpanRowBounds();
}

void TEQFractionEx::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* whole = GetItem(2);
    if (!ACanvas || !whole)
        return;
    const float a = Axis(*ACanvas);
    const float g = Gap(*ACanvas);
    for (int32_t i = 0; i < Count(); ++i)
        if (TEquation* row = GetItem(i); row->Count() > 0)
            row->Draw(ACanvas);
    // The bar starts after the whole-number row and its gap, and is g thick.
    ACanvas->Line(FBasePoint.X + whole->Width() + g, a + g / 2, FBasePoint.X + Width() - FSpace, a + g / 2, FColor, 1, g);
}

void TEQFractionEx::AddNumber(std::unique_ptr<TEquationItem> item)
{
    // Appends to the whole-number row (row 2), not to the numerator.
    if (TEquation* row = GetItem(2))
        row->Add(std::move(item));
}

} // namespace mirelo
