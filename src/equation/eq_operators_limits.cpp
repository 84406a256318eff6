// The operator families without a glyph: the evaluation bar and the operator
// word with limits.

#include "equation/eq_operators.h"

#include "equation/equation_forms.h"
#include "graphics/dib_canvas.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

namespace {

// Appends the element to row index of the item. If that row does not exist, the element is
// destroyed when this function returns, because it is never moved any further.
void AddTo(TEquationItem& item, int32_t index, std::unique_ptr<TEquationItem> element)
{
    if (TEquation* row = item.GetItem(index))
        row->Add(std::move(element));
}

// Lays a limit row out once at two thirds of the size, to measure it.
void MeasureLimit(TEquation& row, float fontSize, TDibCanvas* ACanvas)
{
    // Example: a font size of 12 gives the limit a size of 8. The Invalidate call lays the row out
    // with the canvas, so its Width, AboveHeight and Region are up to date before the caller
    // places it.
    row.ApplyFontSize(fontSize * 2 / 3);
    row.Invalidate(ACanvas);
}

// Moves the row and then lays it out again, so that its Region gives the new position. Every
// caller reads Region straight after this.
void Place(TEquation& row, TPointF at, TDibCanvas* ACanvas)
{
    row.PlaceBasePoint(at);
    row.Invalidate(ACanvas);
}

} // namespace

// TEQRightIntegral

TEQRightIntegral::TEQRightIntegral()
{
    TEQRightIntegral::Reset();
}

void TEQRightIntegral::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqRightIntegral;
    FSuper = false;
    FSub = false;
    // Row 0 is the expression, row 1 the upper limit and row 2 the lower limit.
    MakeRows(3, FBasePoint);
}

void TEQRightIntegral::PlaceBasePoint(TPointF Value)
{
    // The rows are not moved here. CalcRect places them all from FBasePoint, so a layout must
    // follow a move.
    NoteMoved();
    FBasePoint = Value;
}

bool TEQRightIntegral::RelaysRow(int32_t index) const
{
    // the limits only when shown
    if (index == 0)
        return true;
    // A limit is relayed only when its row exists, holds at least one item and its flag is set.
    // Any index above 2 gives false, because neither flag test can match it.
    const TEquation* row = GetItem(index);
    return row && row->Count() > 0 && (index == 1 ? FSuper : index == 2 && FSub);
}

void TEQRightIntegral::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* main = GetItem(0);
    TEquation* upper = GetItem(1);
    TEquation* lower = GetItem(2);
    // Without a canvas or any of the three rows, nothing is laid out and FRect keeps its old
    // value.
    if (!ACanvas || !main || !upper || !lower)
        return;
    main->ApplyFontSize(FFontSize);
    Place(*main, FBasePoint, ACanvas);
    FRect = main->Region();
    FRect.Right += DefaultLineWidth();
    // The limits start at the bar's right edge. DrawContent puts the bar's centre at the main
    // right plus a char space plus half a line width, so its stroke ends exactly at a.
    const float a = FRect.Right + DefaultCharSpace();
    if (FSuper && upper->Count() > 0) {
        MeasureLimit(*upper, FFontSize, ACanvas);
        // The upper baseline sits half the limit's ascent below the main row's top. FRect.Top and
        // FRect.Right are then taken over from the upper limit outright, not by a max.
        Place(*upper, { a, FRect.Top + upper->AboveHeight() / 2 }, ACanvas);
        FRect.Top = upper->Region().Top;
        FRect.Right = upper->Region().Right;
    }
    if (FSub && lower->Count() > 0) {
        MeasureLimit(*lower, FFontSize, ACanvas);
        // The lower baseline sits half its ascent below the main row's bottom, mirroring the upper
        // limit.
        Place(*lower, { a, FRect.Bottom + lower->AboveHeight() / 2 }, ACanvas);
        FRect.Bottom = std::max(FRect.Bottom, lower->Region().Bottom);
        FRect.Right = std::max(FRect.Right, lower->Region().Right);
    }
    // Limits are laid out at two thirds of the size, so the canvas font is set back to the
    // element's size.
    ACanvas->Font().SetSize(FFontSize);
}

void TEQRightIntegral::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* main = GetItem(0);
    // The Count check stands in for null checks on rows 1 and 2, which are fetched below without
    // one.
    if (!ACanvas || !main || Count() < 3)
        return;
    const TRectF& R = main->Region();
    const float lw = DefaultLineWidth();
    const float x = R.Right + DefaultCharSpace() + lw / 2;
    // The bar spans the main row's full height, from its top to its bottom.
    ACanvas->Line(x, R.Top, x, R.Bottom, FColor, 1, lw);
    main->Draw(ACanvas);
    // Unlike CalcRect, drawing checks only the flags and not whether the rows are empty.
    if (FSuper)
        GetItem(1)->Draw(ACanvas);
    if (FSub)
        GetItem(2)->Draw(ACanvas);
    ACanvas->Font().SetSize(FFontSize);
}

void TEQRightIntegral::Add(std::unique_ptr<TEquationItem> item) { AddTo(*this, 0, std::move(item)); }
void TEQRightIntegral::AddSuper(std::unique_ptr<TEquationItem> item) { AddTo(*this, 1, std::move(item)); }
void TEQRightIntegral::AddSub(std::unique_ptr<TEquationItem> item) { AddTo(*this, 2, std::move(item)); }

int64_t TEQRightIntegral::GetObjectSize() const
{
    // Adds two bytes, one for each flag.
    return TEquationItem::GetObjectSize() + 2;
}

void TEQRightIntegral::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    // Any nonzero byte reads as true, while the writers emit only 0 or 1. The order is header,
    // super, sub, and it must match Write, SaveObj and ExportObj.
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
}

void TEQRightIntegral::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteU8(FSuper ? 1 : 0);
    Stream.WriteU8(FSub ? 1 : 0);
}

void TEQRightIntegral::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
}

void TEQRightIntegral::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.U8(FSuper ? 1 : 0);
    Out.U8(FSub ? 1 : 0);
}

void TEQRightIntegral::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FSuper ? 1 : 0);
    Out.Number(FSub ? 1 : 0);
}

void TEQRightIntegral::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FSuper = In.Number() != 0;
    FSub = In.Number() != 0;
}

// TEQMinMax

TEQMinMax::TEQMinMax()
{
    TEQMinMax::Reset();
}

void TEQMinMax::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqMinMax;
    FSuper = false;
    FSub = false;
    FAlign = 0;
    // Row 0 holds the operator word, row 1 the upper limit and row 2 the lower limit.
    MakeRows(3, FBasePoint);
}

void TEQMinMax::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

void TEQMinMax::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* word = GetItem(0);
    TEquation* upper = GetItem(1);
    TEquation* lower = GetItem(2);
    if (!ACanvas || !word || !upper || !lower)
        return;
    const float X = FBasePoint.X;
    const float Y = FBasePoint.Y;
    word->ApplyFontSize(FFontSize);
    // The word is laid out first at the base point. Its width and region seed the element's
    // rectangle.
    Place(*word, FBasePoint, ACanvas);
    const float w = word->Width();
    FRect = word->Region();
    float a = 0;
    float b = 0;
    if (FSuper) {
        // Each flagged limit is laid out at the base point only to learn its width (a or b). The
        // switch below sets its final place. This happens even when the row is empty.
        upper->ApplyFontSize(FFontSize * 2 / 3);
        Place(*upper, { X, Y }, ACanvas);
        a = upper->Width();
    }
    if (FSub) {
        lower->ApplyFontSize(FFontSize * 2 / 3);
        Place(*lower, { X, Y }, ACanvas);
        b = lower->Width();
    }
    switch (FAlign) {
    case 0: {
        // Under and over: the limits centred in the widest of the three; the
        // word stays at X.
        const float c = std::max({ w, a, b });
        // Example: w = 30, a = 12 and b = 40 give c = 40. The upper limit then goes at X + 14, the
        // lower at X, and the rectangle becomes 40 wide.
        FRect.Right = FRect.Left + c;
        if (FSuper) {
            Place(*upper, { X + (c - a) / 2, word->Region().Top }, ACanvas);
            FRect.Top = std::min(FRect.Top, upper->Region().Top);
        }
        if (FSub) {
            // The lower baseline is a full ascent below the word's bottom edge, where alignments 1
            // and 2 use half. Case 0 places flagged limits even when they are empty.
            Place(*lower, { X + (c - b) / 2, word->Region().Bottom + lower->AboveHeight() }, ACanvas);
            FRect.Bottom = std::max(FRect.Bottom, lower->Region().Bottom);
        }
        break;
    }
    case 1: {
        // Both limits start one char space to the right of the word.
        const float at = FRect.Right + DefaultCharSpace();
        if (FSuper && upper->Count() > 0) {
            Place(*upper, { at, FRect.Top + upper->AboveHeight() / 2 }, ACanvas);
            FRect.Top = std::min(FRect.Top, upper->Region().Top);
            FRect.Right = upper->Region().Right;
        }
        if (FSub && lower->Count() > 0) {
            Place(*lower, { at, FRect.Bottom + lower->AboveHeight() / 2 }, ACanvas);
            FRect.Bottom = std::max(FRect.Bottom, lower->Region().Bottom);
            FRect.Right = std::max(FRect.Right, lower->Region().Right);
        }
        break;
    }
    case 2: {
        // At the left: the limits end flush at the column's right edge.
        const float c = std::max(a, b);
        // With both widths at 0 the word stays at X, with no gap before it.
        if (c > 0)
            Place(*word, { X + c + DefaultCharSpace(), Y }, ACanvas);
        // FRect.Left is still the word's original left, so the rectangle spans the limit column as
        // well as the moved word.
        FRect.Right = word->Region().Right;
        if (FSuper && upper->Count() > 0) {
            Place(*upper, { X + c - a, FRect.Top + upper->AboveHeight() / 2 }, ACanvas);
            FRect.Top = std::min(FRect.Top, upper->Region().Top);
        }
        if (FSub && lower->Count() > 0) {
            Place(*lower, { X + c - b, FRect.Bottom + lower->AboveHeight() / 2 }, ACanvas);
            FRect.Bottom = std::max(FRect.Bottom, lower->Region().Bottom);
        }
        break;
    }
    // Any other alignment value keeps the word's region, and flagged limits stay where they were
    // measured, at the base point.
    default:
        break;
    }
    // The trailing space is added once, after every alignment.
    FRect.Right += FSpace;
    ACanvas->Font().SetSize(FFontSize);
}

void TEQMinMax::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas || Count() < 3)
        return;
    // The Count check guards the three GetItem calls, none of which is null-checked.
    GetItem(0)->Draw(ACanvas);
    if (FSuper)
        GetItem(1)->Draw(ACanvas);
    if (FSub)
        GetItem(2)->Draw(ACanvas);
    ACanvas->Font().SetSize(FFontSize);
}

void TEQMinMax::Add(std::unique_ptr<TEquationItem> item) { AddTo(*this, 0, std::move(item)); }
void TEQMinMax::AddSuper(std::unique_ptr<TEquationItem> item) { AddTo(*this, 1, std::move(item)); }
void TEQMinMax::AddSub(std::unique_ptr<TEquationItem> item) { AddTo(*this, 2, std::move(item)); }

int64_t TEQMinMax::GetObjectSize() const
{
    // Adds three bytes: two flags and the alignment.
    return TEquationItem::GetObjectSize() + 3;
}

void TEQMinMax::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
    // The alignment byte is kept as read, so values above 2 fall to the default case in CalcRect.
    FAlign = In.U8();
}

void TEQMinMax::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteU8(FSuper ? 1 : 0);
    Stream.WriteU8(FSub ? 1 : 0);
    Stream.WriteU8(FAlign);
}

void TEQMinMax::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
    FAlign = In.U8();
}

void TEQMinMax::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.U8(FSuper ? 1 : 0);
    Out.U8(FSub ? 1 : 0);
    Out.U8(FAlign);
}

void TEQMinMax::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FSuper ? 1 : 0);
    Out.Number(FSub ? 1 : 0);
    Out.Number(FAlign);
}

void TEQMinMax::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FSuper = In.Number() != 0;
    FSub = In.Number() != 0;
    // The number is converted to uint8_t, which wraps it modulo 256. For example, 258 becomes 2.
    FAlign = uint8_t(In.Number());
}

} // namespace mirelo
