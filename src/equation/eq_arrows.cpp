/*
 * Lays out, draws and stores arrows with text rows, the horizontal brace, and symbol glyphs picked
 * by a style number. For TEQArrow and TEQHorzBracket, CalcRect first measures an outline (the
 * arrow head or a sample brace) on the canvas. ArrangeRows then places the two rows from those
 * sizes and the base point, and CalcRect builds FRect from the placed rows. DrawContent relies on
 * the sizes and rectangles stored by that pass. Each serialising pair writes the base item first
 * and its own fields after it in one fixed order, which the matching reader follows.
 * TEQSpecialArrow and TEQSign reuse the symbol character's layout and drawing, and only choose the
 * glyph index from their style byte.
 */
#include "equation/eq_arrows.h"

#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "graphics/dib_canvas.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

namespace {

// Draws each row that holds at least one element and skips empty ones; the arrow and the brace
// both use it.
void DrawFilledRows(TEquationItem& item, TDibCanvas& c)
{
    for (int32_t i = 0; i < item.Count(); ++i)
        if (TEquation* row = item.GetItem(i); row->Count() > 0)
            row->Draw(&c);
}

} // namespace

// TEQArrow

TEQArrow::TEQArrow()
{
    // Only this class's reset runs here; a TEQArrowEx is then reset again by its own constructor,
    // which repeats this one and changes the style.
    TEQArrow::Reset();
}

void TEQArrow::Reset()
{
    TEQFraction::Reset();
    FEQStyle = eqArrow;
    FTextStyle = 1;
    FArrowStyle = 1;
    // Rows may not exist yet, hence the null check; each present row gets three quarters of the
    // size, e.g. 16 gives 12.
    for (int32_t i = 0; i < 2; ++i)
        if (TEquation* row = GetItem(i))
            row->ApplyFontSize(FFontSize * 3 / 4);
    // Placeholder head sizes until CalcRect measures the head outline.
    FArrowHeadWidth = 6;
    FArrowHeadHeight = 0;
}

void TEQArrow::PlaceBasePoint(TPointF Value)
{
    // NoteMoved runs while FBasePoint still holds the old point.
    NoteMoved();
    FBasePoint = Value;
}

void TEQArrow::ApplyFontSize(float Value)
{
    // Only a real size change marks the element as changed; the rows are resized in either case.
    if (Value != FFontSize)
        Changed();
    TEquationItem::ApplyFontSize(Value);
    for (int32_t i = 0; i < 2; ++i)
        if (TEquation* row = GetItem(i))
            row->ApplyFontSize(FFontSize * 3 / 4);
}

float TEQArrow::Gap(TDibCanvas& ACanvas) const
{
    // Equal to FFontSize / 20 times the scale, e.g. size 20 on a scale of 2 gives 2.
    return FFontSize / 200 * 10 * ACanvas.ScaleFactor();
}

float TEQArrow::ShaftLength() const
{
    const TEquation* top = GetItem(0);
    const TEquation* bottom = GetItem(1);
    const float w = std::max(top ? top->Width() : 0, bottom ? bottom->Width() : 0);
    // When the head is wider than both rows a fixed 32 is used: rows 10 wide with a head 12 wide
    // give 32, rows 40 wide give 40.
    return FArrowHeadWidth > w ? 32 : w;
}

void TEQArrow::ArrangeRows(TDibCanvas* ACanvas)
{
    TEquation* top = GetItem(0);
    TEquation* bottom = GetItem(1);
    if (!top || !bottom || !ACanvas)
        return;
    const float a = Axis(*ACanvas);
    const float g = Gap(*ACanvas);
    const float X = FBasePoint.X;
    // Both rows are measured before their widths and heights are read below.
    top->Invalidate(ACanvas);
    bottom->Invalidate(ACanvas);
    // L is the full arrow length, shaft plus three head widths; each non-empty row is centred over
    // it, e.g. L 50 and a row 20 wide start at X + 15.
    const float L = ShaftLength() + 3 * FArrowHeadWidth;
    // The top row's bottom ends one gap above the axis and the bottom row's top starts one gap
    // below it; an empty row stays at X.
    top->PlaceBasePoint({ top->Count() == 0 ? X : X + (L - top->Width()) / 2, a - (top->BelowHeight() + g) });
    bottom->PlaceBasePoint({ bottom->Count() == 0 ? X : X + (L - bottom->Width()) / 2, a + (bottom->AboveHeight() + g) });
}

void TEQArrow::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* top = GetItem(0);
    TEquation* bottom = GetItem(1);
    if (!top || !bottom || !ACanvas)
        return;
    // The head must be measured before ArrangeRows, which reads FArrowHeadWidth; only half the
    // outline's height is kept.
    const TRectF head = ArrowHeadOutline(*ACanvas)->GetBounds();
    FArrowHeadWidth = head.Width();
    FArrowHeadHeight = head.Height() / 2;
    ArrangeRows(ACanvas);
    // Measured again after placement, so the regions used for FRect reflect the new positions.
    top->Invalidate(ACanvas);
    bottom->Invalidate(ACanvas);
    const float X = FBasePoint.X;
    // FRect runs from the top row's top to the bottom row's bottom, as wide as the arrow plus
    // FSpace.
    FRect = { X, top->Region().Top, X + ShaftLength() + 3 * FArrowHeadWidth + FSpace, bottom->Region().Bottom };
    ACanvas->Font().SetSize(FFontSize);
}

void TEQArrow::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas || !HasRows())
        return;
    // The arrow itself is drawn for every text style; only the rows need a style above 0.
    if (FTextStyle > 0)
        DrawFilledRows(*this, *ACanvas);
    // The outline at the element's size, as measured in CalcRect.
    ACanvas->Font().SetSize(FFontSize);
    const float a = Axis(*ACanvas);
    // The outline box is FArrowHeadHeight tall, which is half the head outline's height, centred
    // on the axis, and spans the arrow length without FSpace.
    const TRectF box { FRect.Left, a - FArrowHeadHeight / 2, FRect.Right - FSpace, a + FArrowHeadHeight / 2 };
    FillEqOutline(*ACanvas, *ArrowOutline(*ACanvas, box, FArrowStyle), FColor);
    // Leaves the canvas font at the element's size after the outline is built.
    ACanvas->Font().SetSize(FFontSize);
}

int64_t TEQArrow::GetObjectSize() const
{
    // Eight bytes for the two 32-bit styles written after the base item.
    return TEquationItem::GetObjectSize() + 8;
}

void TEQArrow::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    // Text style, then arrow style: the order Write, SaveObj and ExportObj use.
    FTextStyle = In.I32();
    FArrowStyle = In.I32();
}

void TEQArrow::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteI32(FTextStyle);
    Stream.WriteI32(FArrowStyle);
}

void TEQArrow::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FTextStyle = In.I32();
    FArrowStyle = In.I32();
}

void TEQArrow::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.I32(FTextStyle);
    Out.I32(FArrowStyle);
}

void TEQArrow::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FTextStyle);
    Out.Number(FArrowStyle);
}

void TEQArrow::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FTextStyle = In.Number();
    FArrowStyle = In.Number();
}

// TEQArrowEx

TEQArrowEx::TEQArrowEx()
{
    TEQArrowEx::Reset();
}

void TEQArrowEx::Reset()
{
    TEQArrow::Reset();
    FEQStyle = eqArrowEx;
}

void TEQArrowEx::DrawContent(TDibCanvas* ACanvas)
{
    TEQArrow::DrawContent(ACanvas);
    // Only arrow styles 1 and 2 get the bar; every other style draws the arrow alone.
    if (!ACanvas || !HasRows() || (FArrowStyle != 1 && FArrowStyle != 2))
        return;
    const float a = Axis(*ACanvas);
    const float g = Gap(*ACanvas);
    // A scale of 0 or less is taken as 1, so the division below stays defined.
    const float s = ACanvas->ScaleFactor() > 0 ? ACanvas->ScaleFactor() : 1;
    // Style 1 puts the bar half a gap inside the left end; style 2 puts it half a gap inside the
    // right end, before FSpace.
    const float x = FArrowStyle == 1 ? FRect.Left + g / 2 : FRect.Right - FSpace - g / 2;
    // The bar runs from the head height divided by the scale above the axis down to that distance
    // plus one gap below it, and is one gap wide.
    ACanvas->Line(x, a - FArrowHeadHeight / s, x, a + FArrowHeadHeight / s + g, FColor, 1, g);
}

// TEQHorzBracket

TEQHorzBracket::TEQHorzBracket()
{
    TEQHorzBracket::Reset();
}

void TEQHorzBracket::Reset()
{
    TEQFraction::Reset();
    FEQStyle = eqHorzBracket;
    FTextStyle = 1;
    // Cleared until ArrangeRows computes it from the brace height that CalcRect measures.
    FRectBracket = {};
    FBracketHeight = 0;
}

void TEQHorzBracket::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

void TEQHorzBracket::ArrangeRows(TDibCanvas* ACanvas)
{
    TEquation* body = GetItem(0);
    TEquation* text = GetItem(1);
    if (!body || !text || !ACanvas)
        return;
    const float X = FBasePoint.X;
    const float Y = FBasePoint.Y;
    // The text row is shrunk to two thirds before it is measured, e.g. 18 gives 12.
    text->ApplyFontSize(FFontSize * 2 / 3);
    // Both rows are first put at the base point only so their widths can be measured; e is the
    // wider of the two.
    text->PlaceBasePoint(FBasePoint);
    body->PlaceBasePoint(FBasePoint);
    body->Invalidate(ACanvas);
    text->Invalidate(ACanvas);
    const float e = std::max(body->Width(), text->Width());
    // The body is centred over e; only its x changes, and its baseline stays at Y.
    body->PlaceBasePoint({ body->Count() == 0 ? X : X + (e - body->Width()) / 2, Y });
    body->Invalidate(ACanvas);
    // With a non-zero text style the brace hangs under the body's bottom; with style 0 it is
    // centred on the baseline Y.
    if (FTextStyle != 0) {
        const float top = body->Region().Bottom;
        FRectBracket = { X, top, X + e, top + FBracketHeight };
    } else {
        FRectBracket = { X, Y - FBracketHeight / 2, X + e, Y + FBracketHeight / 2 };
    }
    // An empty text row stands where a filled one would, at X: under the
    // brace, never a second base line's height further down.
    const float x = text->Count() == 0 ? X : X + (e - text->Width()) / 2;
    // The text row's top lands at the brace's vertical middle: a brace from 20 to 30 puts the text
    // top at 25.
    text->PlaceBasePoint({ x, FRectBracket.Bottom + text->AboveHeight() - FBracketHeight / 2 });
    text->Invalidate(ACanvas);
}

void TEQHorzBracket::TranslateOwn(float dx, float dy)
{
    // Keeps the brace rectangle in step when the element is shifted by dx and dy.
    FRectBracket.Left += dx;
    FRectBracket.Right += dx;
    FRectBracket.Top += dy;
    FRectBracket.Bottom += dy;
}

void TEQHorzBracket::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* body = GetItem(0);
    TEquation* text = GetItem(1);
    if (!body || !text || !ACanvas)
        return;
    ACanvas->Font().SetSize(FFontSize);
    // The brace height is taken from a sample 120 by 20 brace at the element's size, and must be
    // known before ArrangeRows places the brace.
    FBracketHeight = BraceOutline(*ACanvas, { 0, 0, 120, 20 })->GetBounds().Height();
    ArrangeRows(ACanvas);
    const float X = FBasePoint.X;
    const TRectF b = FRectBracket;
    const TRectF r0 = body->Region();
    const TRectF r1 = text->Region();
    if (FTextStyle == 1)
        FRect = { X, r0.Top, r0.Right, b.Bottom };
    else if (FTextStyle == 2)
        FRect = { X, b.Top, r1.Right, r1.Bottom };
    else if (FTextStyle > 0)
        // 3, and any larger value, which draws every row as 3 does
        FRect = { X, r0.Top, std::max(r0.Right, r1.Right), r1.Bottom };
    else
        // 0, and any negative value, which draws no row as 0 does
        FRect = b;
    FRect.Right += FSpace;
    SpanRowBounds();
}

void TEQHorzBracket::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas || !HasRows())
        return;
    if (FTextStyle > 0)
        DrawFilledRows(*this, *ACanvas);
    ACanvas->Font().SetSize(FFontSize);
    // The brace is drawn for every text style, even when no row is.
    FillEqOutline(*ACanvas, *BraceOutline(*ACanvas, FRectBracket), FColor);
}

int64_t TEQHorzBracket::GetObjectSize() const
{
    // Four bytes for the text style written after the base item.
    return TEquationItem::GetObjectSize() + 4;
}

void TEQHorzBracket::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    FTextStyle = In.I32();
}

void TEQHorzBracket::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteI32(FTextStyle);
}

void TEQHorzBracket::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FTextStyle = In.I32();
}

void TEQHorzBracket::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.I32(FTextStyle);
}

void TEQHorzBracket::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FTextStyle);
}

void TEQHorzBracket::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FTextStyle = In.Number();
}

// TEQSpecialArrow

TEQSpecialArrow::TEQSpecialArrow()
{
    TEQSpecialArrow::Reset();
}

void TEQSpecialArrow::Reset()
{
    TEQSymbolChar::Reset();
    FEQStyle = eqSpecialArrow;
    // Style 1 picks the second table entry in UpdateCharID.
    FStyle = 1;
    // A new element shows the symbol of its style, as a read one does.
    UpdateCharID();
}

void TEQSpecialArrow::SetStyle(uint8_t Value)
{
    // Marked changed even when the style is unchanged, and the glyph is reloaded each time.
    Changed();
    FStyle = Value;
    UpdateCharID();
    LoadSymbol();
}

void TEQSpecialArrow::UpdateCharID()
{
    static constexpr int32_t kArrows[] = { 95, 96, 97, 98, 99, 100 };
    // Styles 0 to 5 index the table; any larger style falls back to the first entry's value.
    FCharID = FStyle < std::size(kArrows) ? kArrows[FStyle] : 95;
}

void TEQSpecialArrow::ReadFields(TEqStreamIn& In)
{
    // Only the style byte is stored, in place of the symbol character's code, height and lock
    // fields; Read then derives the glyph index from the style through UpdateCharID.
    FStyle = In.U8();
}

void TEQSpecialArrow::WriteFields(TStream& Stream) const
{
    Stream.WriteU8(FStyle);
}

void TEQSpecialArrow::LoadFields(TEqBufferIn& In)
{
    FStyle = In.U8();
}

void TEQSpecialArrow::SaveFields(TByteWriter& Out) const
{
    Out.U8(FStyle);
}

void TEQSpecialArrow::ExportFields(TEqTextOut& Out) const
{
    Out.Number(FStyle);
}

void TEQSpecialArrow::ImportFields(TEqTextIn& In)
{
    // Truncated to a byte, so 257 reads as style 1.
    FStyle = uint8_t(In.Number());
}

// TEQSign

TEQSign::TEQSign()
{
    TEQSign::Reset();
}

void TEQSign::Reset()
{
    TEQSpecialArrow::Reset();
    FEQStyle = eqSign;
}

void TEQSign::UpdateCharID()
{
    static constexpr int32_t kSigns[] = { 131, 132, 133, 78, 79, 80, 81, 82, 83 };
    // Nine entries for styles 0 to 8; a larger style falls back to the fifth entry's value. Style
    // 1, set by the inherited Reset, picks the second entry.
    FCharID = FStyle < std::size(kSigns) ? kSigns[FStyle] : 79;
}

} // namespace mirelo
