/*
 * Lays out and draws outline marks over an expression row. Each CalcRect starts from
 * ProvisionalBox, places row 0 at the base point and lays it out with Invalidate. It then raises
 * the box's top by the height the mark needs and adds FSpace on the right. DrawContent draws row 0
 * and fills or strokes an outline fitted to the row's region or to FRect, so CalcRect must run
 * first on the same canvas. The vector and the stacked bars share TEQScriptedMark's storage of
 * FStyle and then FSuper, in the same order in the stream, buffer and text forms; the arc stores
 * FStyle alone.
 */
#include "equation/eq_marks.h"

#include "base/general_types.h"
#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/matrix.h"
#include "platform/path_data.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

namespace {

// The box every CalcRect starts from: 16 units wide at the base point, one
// text line high about the baseline. It stays for an element without rows.
TRectF ProvisionalBox(TDibCanvas& ACanvas, TPointF at)
{
    const float h = ACanvas.TextHeight();
    // With a text height of 20 at (100, 50) the box is {100, 40, 116, 60}.
    return { at.X, at.Y - h / 2, at.X + 16, at.Y + h / 2 };
}

TRectF Normalized(const TRectF& r)
{
    // Swaps the edges so that Left <= Right and Top <= Bottom; a rectangle with Top 60 and Bottom
    // 40 becomes Top 40 and Bottom 60.
    return { std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
        std::max(r.Top, r.Bottom) };
}

// The distance between stacked bars, in pixels, for a bar outline H pixels high.
float BarPitch(float H, float scale)
{
    // H = 2 at scale 2 gives Round(6) + 1 = 7; H = 0 gives 0 + 1, which is raised to the minimum
    // of 2, one unit in pixels.
    return std::max(float(Round(3 * H)) + scale / 2, scale);
}

// GetItem returns null for a row that does not exist; the item is then not added and is destroyed
// when the unique_ptr leaves scope.
void AddTo(TEquationItem& owner, int32_t row, std::unique_ptr<TEquationItem> item)
{
    if (TEquation* r = owner.GetItem(row))
        r->Add(std::move(item));
}

} // namespace

// TEQSimpleVectorEx

// Marks with a style and a superscript flag

int64_t TEQScriptedMark::GetObjectSize() const
{
    // 5 bytes: the int32 FStyle and the one-byte FSuper, matching what Write and SaveObj emit.
    return TEquationItem::GetObjectSize() + 5;
}

void TEQScriptedMark::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    // All four readers and writers keep the same order, style first and then the flag; changing
    // the order in one form shifts every later field of that form.
    FStyle = In.I32();
    FSuper = In.U8();
}

void TEQScriptedMark::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteI32(FStyle);
    Stream.WriteU8(FSuper);
}

void TEQScriptedMark::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FStyle = In.I32();
    FSuper = In.U8();
}

void TEQScriptedMark::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.I32(FStyle);
    Out.U8(FSuper);
}

void TEQScriptedMark::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FStyle);
    Out.Number(FSuper);
}

void TEQScriptedMark::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FStyle = In.Number();
    // Narrowing to uint8_t keeps the number modulo 256, so 257 reads as 1. FStyle takes the number
    // unchanged.
    FSuper = uint8_t(In.Number());
}

void TEQScriptedMark::Add(std::unique_ptr<TEquationItem> item)
{
    // Row 0 is the expression under the mark; Add1 appends to row 1, the superscript.
    AddTo(*this, 0, std::move(item));
}

void TEQScriptedMark::Add1(std::unique_ptr<TEquationItem> item)
{
    AddTo(*this, 1, std::move(item));
}

TEQSimpleVectorEx::TEQSimpleVectorEx()
{
    // The qualified call runs this class's Reset without virtual dispatch. Inside a constructor an
    // override in a further derived class would not run anyway.
    TEQSimpleVectorEx::Reset();
}

void TEQSimpleVectorEx::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleVectorEx;
    FStyle = 1;
    FSuper = 0;
    // Two rows: 0 for the expression and 1 for the superscript. Row 1 is sized at once to two
    // thirds, so 18 gives 12.
    MakeRows(2, FBasePoint);
    GetItem(1)->ApplyFontSize(FFontSize * 2 / 3);
}

void TEQSimpleVectorEx::PlaceBasePoint(TPointF Value)
{
    // The rows are not moved here; CalcRect places them from FBasePoint.
    NoteMoved();
    FBasePoint = Value;
}

void TEQSimpleVectorEx::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    FFontSize = Value;
    if (TEquation* row = GetItem(0))
        row->ApplyFontSize(Value);
    if (TEquation* row = GetItem(1))
        row->ApplyFontSize(Value * 2 / 3);
}

void TEQSimpleVectorEx::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    FRect = ProvisionalBox(*ACanvas, FBasePoint);
    TEquation* expr = GetItem(0);
    if (!expr) {
        FRect.Right += FSpace;
        return;
    }
    const float X = FBasePoint.X;
    // The width of "m" is the least width of the mark, so that a narrow or empty expression still
    // gets a usable arrow.
    const float m = ACanvas->TextWidth(QStringLiteral("m"));
    expr->PlaceBasePoint(FBasePoint);
    expr->Invalidate(ACanvas);
    // t is the top of row 0: its baseline Y minus the height above the baseline.
    const float t = expr->BasePoint().Y - expr->AboveHeight();
    // The arrow is built on a zero-height box 16 wide at t. Its pixel height is turned into units
    // by dividing by the scale, and 0.65 of it is the rise above the row. DrawContent moves the
    // arrow up by the same fraction, in pixels.
    const float f = ArrowOutline(*ACanvas, { X, t, X + 16, t }, FStyle)->GetBounds().Height() / ACanvas->ScaleFactor()
        * 0.65f;
    TEquation* super = FSuper ? GetItem(1) : nullptr;
    if (super) {
        // The first Invalidate measures the superscript so that AboveHeight is known. It is then
        // placed right of the wider of the row and "m", with a gap of one character space, and
        // laid out again at that point. A row top of 30, f = 6 and AboveHeight 8 give a baseline
        // of 28.
        super->Invalidate(ACanvas);
        super->PlaceBasePoint({ X + std::max(expr->Width(), m) + DefaultCharSpace(),
            expr->Region().Top - f + super->AboveHeight() / 2 });
        super->Invalidate(ACanvas);
    }
    FRect = Normalized(expr->Region());
    // A row narrower than "m" gets a box from X to X + m.
    if (m > FRect.Width()) {
        FRect.Left = X;
        FRect.Right = X + m;
    }
    FRect.Top = t - f;
    // The box grows to take in the superscript's right edge and top after it is laid out at two
    // thirds of the size.
    if (super) {
        super->ApplyFontSize(FFontSize * 2 / 3);
        super->Invalidate(ACanvas);
        FRect.Right = std::max(FRect.Right, super->Region().Right);
        FRect.Top = std::min(FRect.Top, super->Region().Top);
    }
    ACanvas->Font().SetSize(FFontSize);
    FRect.Right += FSpace;
}

void TEQSimpleVectorEx::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* expr = GetItem(0);
    if (!ACanvas || !expr)
        return;
    expr->Draw(ACanvas);
    // The arrow is fitted to the row's region in pixels and lifted by 0.65 of its own height,
    // matching f in CalcRect.
    auto arrow = ArrowOutline(*ACanvas, expr->Region(), FStyle);
    arrow->Translate(0, -arrow->GetBounds().Height() * 0.65f);
    FillEqOutline(*ACanvas, *arrow, FColor);
    // Row 1 is always kept and stored, but it is drawn only while FSuper is nonzero.
    if (TEquation* super = GetItem(1); super && FSuper)
        super->Draw(ACanvas);
    ACanvas->Font().SetSize(FFontSize);
}


// TEQSimpleAngleEx

TEQSimpleAngleEx::TEQSimpleAngleEx()
{
    TEQSimpleAngleEx::Reset();
}

void TEQSimpleAngleEx::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleAngleEx;
    MakeRows(1, FBasePoint);
}

void TEQSimpleAngleEx::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    FFontSize = Value;
    if (TEquation* row = GetItem(0))
        row->ApplyFontSize(Value);
}

void TEQSimpleAngleEx::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    FRect = ProvisionalBox(*ACanvas, FBasePoint);
    if (TEquation* expr = GetItem(0)) {
        expr->PlaceBasePoint(FBasePoint);
        expr->Invalidate(ACanvas);
        FRect = expr->Region();
        // H is the angle outline's pixel height on the row's region. Divided by the scale and
        // taken at 0.65, it is how far the box rises above the row.
        const float H = AngleOutline(*ACanvas, FRect)->GetBounds().Height();
        FRect.Top = expr->Region().Top - H / ACanvas->ScaleFactor() * 0.65f;
    }
    FRect.Right += FSpace;
}

void TEQSimpleAngleEx::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* expr = GetItem(0);
    if (!ACanvas || !expr)
        return;
    expr->Draw(ACanvas);
    // FSpace, added on the right in CalcRect, is taken off so that the mark spans the content
    // only. The raised Top is kept, so the outline fills the space that CalcRect reserved.
    const TRectF box { FRect.Left, FRect.Top, FRect.Right - FSpace, FRect.Bottom };
    FillEqOutline(*ACanvas, *AngleOutline(*ACanvas, box), FColor);
}

void TEQSimpleAngleEx::Add(std::unique_ptr<TEquationItem> item)
{
    AddTo(*this, 0, std::move(item));
}

// TEQSimpleArcEx

TEQSimpleArcEx::TEQSimpleArcEx()
{
    TEQSimpleArcEx::Reset();
}

void TEQSimpleArcEx::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleArcEx;
    FStyle = 0;
    MakeRows(1, FBasePoint);
}

void TEQSimpleArcEx::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    FRect = ProvisionalBox(*ACanvas, FBasePoint);
    if (TEquation* expr = GetItem(0)) {
        expr->PlaceBasePoint(FBasePoint);
        expr->Invalidate(ACanvas);
        FRect = expr->Region();
        // The arc needs only a sixth of the canvas's BaselineLocal() above the row.
        FRect.Top = expr->Region().Top - ACanvas->BaselineLocal() / 6;
    }
    FRect.Right += FSpace;
}

void TEQSimpleArcEx::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* expr = GetItem(0);
    if (!ACanvas || !expr)
        return;
    expr->Draw(ACanvas);
    const float scale = ACanvas->ScaleFactor();
    const TRectF r = { FRect.Left, FRect.Top, FRect.Right - FSpace, FRect.Bottom };
    // The box is converted to pixels, and its bottom is lifted by a third of Baseline(), so the
    // arc stays in the upper part of the box.
    TRectF box { r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale };
    box.Bottom -= float(ACanvas->Baseline()) / 3;
    const auto arc = ArcOutline(*ACanvas, box);
    // The stroke width grows with the font size: size 20 at scale 2 gives 20 / 200 * 18 * 2 = 3.6
    // pixels.
    StrokeEqOutline(*ACanvas, *arc, FColor, FFontSize / 200 * 18 * scale);
    // Only style 1 gets a head, and only when the arc has at least two entries to take the point
    // from.
    if (FStyle != 1 || arc->Count() < 2)
        return;
    // The head's right middle goes to the origin, it turns by 40 degrees and
    // lands at the arc's last control point, which a small square covers.
    const TPointF P = arc->Points(arc->Count() - 2).Point;
    auto head = ArrowHeadOutline(*ACanvas);
    const TRectF b = head->GetBounds();
    const float w = b.Width();
    const float h = b.Height();
    head->Translate(-w, -h / 2);
    head->ApplyMatrix(TMatrix::CreateRotation(0.6981317f));
    head->Translate(P.X + w / 2, P.Y + h / 4);
    FillEqOutline(*ACanvas, *head, FColor);
    TPathData square;
    square.AddRectangle({ P.X, P.Y, P.X + 4, P.Y + 4 });
    FillEqOutline(*ACanvas, square, FColor);
}

int64_t TEQSimpleArcEx::GetObjectSize() const
{
    // 4 bytes: FStyle as int32.
    return TEquationItem::GetObjectSize() + 4;
}

void TEQSimpleArcEx::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    FStyle = In.I32();
}

void TEQSimpleArcEx::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteI32(FStyle);
}

void TEQSimpleArcEx::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FStyle = In.I32();
}

void TEQSimpleArcEx::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.I32(FStyle);
}

void TEQSimpleArcEx::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FStyle);
}

void TEQSimpleArcEx::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FStyle = In.Number();
}

void TEQSimpleArcEx::Add(std::unique_ptr<TEquationItem> item)
{
    AddTo(*this, 0, std::move(item));
}

// TEQSimpleValueEx

TEQSimpleValueEx::TEQSimpleValueEx()
{
    TEQSimpleValueEx::Reset();
}

void TEQSimpleValueEx::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleValueEx;
    FStyle = 1;
    FSuper = 0;
    // Unlike the vector, this Reset gives row 1 no size; ArrangeRows sizes both rows on each
    // layout pass.
    MakeRows(2, FBasePoint);
}

void TEQSimpleValueEx::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

void TEQSimpleValueEx::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    FFontSize = Value;
}

int32_t TEQSimpleValueEx::BarCount() const
{
    // A style of 0 draws 1 bar, and a style of 12 draws kEqMaxValueBars (8).
    return std::clamp(FStyle, 1, kEqMaxValueBars);
}

void TEQSimpleValueEx::ArrangeRows(TDibCanvas* ACanvas)
{
    TEquation* expr = GetItem(0);
    if (!ACanvas || !expr)
        return;
    const float d = DefaultCharSpace();
    expr->ApplyFontSize(FFontSize);
    expr->PlaceBasePoint(FBasePoint);
    expr->Invalidate(ACanvas);
    TEquation* super = GetItem(1);
    if (!super || !FSuper)
        return;
    super->ApplyFontSize(FFontSize * 2 / 3);
    // The superscript sits right of the row plus one character space. Its baseline rises 2d per
    // bar, less one d: 2 bars with d = 3 and a row top of 30 give 30 - 12 + 3 = 21.
    super->PlaceBasePoint(
        { FBasePoint.X + expr->Width() + d, expr->Region().Top - float(BarCount()) * 2 * d + d });
    super->Invalidate(ACanvas);
}

void TEQSimpleValueEx::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    FRect = ProvisionalBox(*ACanvas, FBasePoint);
    TEquation* expr = GetItem(0);
    if (!expr) {
        FRect.Right += FSpace;
        return;
    }
    ArrangeRows(ACanvas);
    expr->PlaceBasePoint(FBasePoint);
    expr->Invalidate(ACanvas);
    FRect = expr->Region();
    if (FStyle < 1)
        FStyle = 1;
    // The box reaches the top of the highest bar as drawn: n pitches above the
    // row's top (minus a pixel each).
    const float scale = ACanvas->ScaleFactor();
    // The bar outline is built on the same region that DrawContent uses, so H here equals the
    // height DrawContent measures.
    const float H = BarOutline(*ACanvas, FRect)->GetBounds().Height();
    // Each bar moves up by one pitch less one pixel. H = 2 at scale 2 gives a pitch of 7, so 2
    // bars rise 2 * 6 / 2 = 6 units.
    const float rise = float(BarCount()) * (BarPitch(H, scale) - 1) / scale;
    FRect.Top = std::min(FRect.Top, expr->Region().Top - rise);
    FRect.Top = float(Round(FRect.Top));
    if (TEquation* super = GetItem(1); super && FSuper) {
        super->ApplyFontSize(FFontSize * 2 / 3);
        super->Invalidate(ACanvas);
        FRect.Right = std::max(FRect.Right, super->Region().Right);
        FRect.Top = std::min(FRect.Top, super->Region().Top);
    }
    ACanvas->Font().SetSize(FFontSize);
    FRect.Right += FSpace;
}

void TEQSimpleValueEx::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* expr = GetItem(0);
    if (!ACanvas || !expr)
        return;
    expr->Draw(ACanvas);
    const float scale = ACanvas->ScaleFactor();
    auto bar = BarOutline(*ACanvas, expr->Region());
    const float p = BarPitch(bar->GetBounds().Height(), scale);
    // Each bar is moved before it is filled, so the first bar already lies one step above the row
    // and the n-th lies n steps above.
    for (int32_t i = 0; i < BarCount(); ++i) {
        bar->Translate(0, -(p - 1));
        FillEqOutline(*ACanvas, *bar, FColor);
    }
    if (TEquation* super = GetItem(1); super && FSuper)
        super->Draw(ACanvas);
    ACanvas->Font().SetSize(FFontSize);
}


} // namespace mirelo
