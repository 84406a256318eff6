/*
 * Lays out and draws the radical sign and the framed box. TEQSquareRoot keeps the radicand in row
 * 0 and an index in row 1, and shows the index when Style is above 0. CalcRect loads the sign's
 * outline at the font size times the canvas scale, places the radicand after the sign and records
 * where the sign and the radicand's region sit. DrawContent reloads the outline if it was dropped
 * or the scale changed, fits it onto that recorded region and fills it before drawing the rows.
 * TEQSimpleRect frames one row with a space-wide margin, squared when Style is 1. Both store Style
 * as a 32-bit value in the binary forms.
 */
#include "equation/eq_radicals.h"

#include "base/general_types.h"
#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/path_data.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

// TEQSquareRoot

TEQSquareRoot::TEQSquareRoot()
{
    TEQSquareRoot::Reset();
}

TEQSquareRoot::~TEQSquareRoot() = default;

void TEQSquareRoot::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSquareRoot;
    FStyle = 0;
    FSymbol.reset();
    FSymbolSize = {};
    FScaleFactor = 2.0f;
    MakeRows(2, FBasePoint);
    // Example: a font size of 12 gives the index 9 here. CalcRect sets the index to two thirds of
    // the size (8) when it is shown.
    GetItem(1)->ApplyFontSize(FFontSize * 3 / 4);
}

void TEQSquareRoot::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

// Only a different size has any effect. It drops the outline so the next CalcRect or DrawContent
// reloads it; the rows get their sizes in CalcRect.
void TEQSquareRoot::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    if (Value == FFontSize)
        return;
    FSymbol.reset();
    FFontSize = Value;
}

void TEQSquareRoot::LoadSymbol()
{
    // The path is built in pixels (font size × scale), and its size is divided back into canvas
    // units. Example: size 12 at scale 2 builds at 24, and a 20-pixel-wide outline gives a width
    // of 10. The translation puts its top-left at the origin.
    FSymbol = CreateSymbolPath(kSymRadical, FFontSize * FScaleFactor);
    const TRectF b = FSymbol->GetBounds();
    FSymbolSize = { b.Width() / FScaleFactor, b.Height() / FScaleFactor };
    FSymbol->Translate(-b.Left, -b.Top);
}

// Keeps the recorded radicand region and sign position in step with a move of (dx, dy).
// FittedSymbol reads both.
void TEQSquareRoot::TranslateOwn(float dx, float dy)
{
    FRectText.Left += dx;
    FRectText.Right += dx;
    FRectText.Top += dy;
    FRectText.Bottom += dy;
    FSymbolPos.X += dx;
    FSymbolPos.Y += dy;
}

void TEQSquareRoot::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* radicand = GetItem(0);
    TEquation* index = GetItem(1);
    if (!ACanvas || !radicand || !index)
        return;
    const float s = ACanvas->ScaleFactor();
    if (s != FScaleFactor || !FSymbol) {
        FScaleFactor = s;
        LoadSymbol();
    }
    const float X = FBasePoint.X;
    const float Y = FBasePoint.Y;
    const float cx = FSymbolSize.Width;
    const bool shown = FStyle > 0;
    // o is the radicand's offset from X. Example: a sign width of 10 and an index width of 8 give
    // o = 13, so the sign starts at X + 3 and its left half lies under the index.
    float o = cx;
    if (shown) {
        index->ApplyFontSize(FFontSize * 2 / 3);
        index->Invalidate(ACanvas);
        o = index->Width() + cx / 2;
    }
    radicand->ApplyFontSize(FFontSize);
    radicand->PlaceBasePoint({ X + o, Y });
    radicand->Invalidate(ACanvas);
    const TRectF& r = radicand->Region();
    FRect = { X, r.Top, r.Right + FSpace, r.Bottom };
    // The sign's top-left is put just left of the radicand and level with its top.
    FSymbolPos = { r.Left - cx, r.Top };
    FRectText = r;
    if (shown) {
        // y0 is the outline's first point in pixels, and dividing by s turns it into units. The
        // index's descent then ends at that height of the sign. An empty outline counts as 0.
        const float y0 = FSymbol->IsEmpty() ? 0 : FSymbol->Points(0).Point.Y;
        index->PlaceBasePoint({ X, FSymbolPos.Y + y0 / s - index->BelowHeight() });
        index->Invalidate(ACanvas);
        FRect.Top = index->Region().Top;
    }
    ACanvas->Font().SetSize(FFontSize);
}

std::unique_ptr<TPathData> TEQSquareRoot::FittedSymbol(float Scale) const
{
    if (!FSymbol)
        return nullptr;
    // A copy is used, so the stored outline stays at the origin for the next draw.
    auto placed = std::make_unique<TPathData>(*FSymbol);
    placed->Translate(FSymbolPos.X * Scale, FSymbolPos.Y * Scale);
    // The fitting moves entries 1 to 7 of the editable path (a cubic is one entry).
    TPathDataEx fit;
    try {
        fit.PathFrom(*placed);
    } catch (const EListError&) {
        return placed;
    }
    // The fitting moves entries up to 7, so a failed conversion or a shorter path returns the sign
    // placed but not fitted.
    if (fit.Count() < 8)
        return placed;
    const TRectF r = ScaleRectF(FRectText, Scale);
    const auto Y = [&](int32_t i) { return fit.GetPoints(i).Point.Y; };
    // the bar on the radicand's top edge
    float d = r.Top - Y(3);
    for (int32_t i = 2; i <= 5; ++i)
        fit.MoveRelPointTo(i, 0, d);
    // the stem's end on its bottom edge; the inner corner follows five sixths
    d = r.Bottom - Y(6);
    // Example: d = 12 moves entry 1 down by 10, and entries 6 and 7 by 12.
    fit.MoveRelPointTo(1, 0, d - d / 6);
    fit.MoveRelPointTo(6, 0, d);
    fit.MoveRelPointTo(7, 0, d);
    // the bar to its right edge
    d = r.Right - fit.GetPoints(3).Point.X;
    fit.MoveRelPointTo(3, d, 0);
    fit.MoveRelPointTo(4, d, 0);
    return std::make_unique<TPathData>(fit.ToPathData());
}

void TEQSquareRoot::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* radicand = GetItem(0);
    TEquation* index = GetItem(1);
    if (!ACanvas || !radicand || !index)
        return;
    const float s = ACanvas->ScaleFactor();
    if (!FSymbol || s != FScaleFactor) {
        // A font size or scale change since the layout: the sign at the new
        // size, placed where the layout put it.
        FScaleFactor = s;
        LoadSymbol();
    }
    // The outline is placed from FSymbolPos of the last CalcRect.
    if (auto sign = FittedSymbol(s))
        FillEqOutline(*ACanvas, *sign, FColor);
    radicand->Draw(ACanvas);
    if (FStyle > 0)
        index->Draw(ACanvas);
    ACanvas->Font().SetSize(FFontSize);
}

// Add, Insert and Delete work on the radicand row. If the row is missing, an added item is
// destroyed.
void TEQSquareRoot::Add(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

void TEQSquareRoot::Insert(int32_t index, std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Insert(index, std::move(item));
}

void TEQSquareRoot::Delete(int32_t index)
{
    if (TEquation* row = GetItem(0))
        row->Delete(index);
}

void TEQSquareRoot::AddExponent(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(1))
        row->Add(std::move(item));
}

int64_t TEQSquareRoot::GetObjectSize() const
{
    // Adds four bytes for the 32-bit Style.
    return TEquationItem::GetObjectSize() + 4;
}

void TEQSquareRoot::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    // Style is kept as read; any value above 0 shows the index.
    FStyle = In.I32();
}

void TEQSquareRoot::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteI32(FStyle);
}

void TEQSquareRoot::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FStyle = In.I32();
}

void TEQSquareRoot::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.I32(FStyle);
}

void TEQSquareRoot::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FStyle);
}

void TEQSquareRoot::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FStyle = In.Number();
}

// TEQSimpleRect

TEQSimpleRect::TEQSimpleRect()
{
    TEQSimpleRect::Reset();
}

void TEQSimpleRect::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleRect;
    FStyle = 0;
    MakeRows(1, FBasePoint);
}

void TEQSimpleRect::PlaceBasePoint(TPointF Value)
{
    // The row goes to the base point itself; CalcRect later shifts it one space width to the
    // right.
    NoteMoved();
    FBasePoint = Value;
    if (TEquation* row = GetItem(0))
        row->PlaceBasePoint(Value);
}

void TEQSimpleRect::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    if (Value == FFontSize)
        return;
    FFontSize = Value;
    if (TEquation* row = GetItem(0))
        row->ApplyFontSize(Value);
}

void TEQSimpleRect::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* row = GetItem(0);
    if (!ACanvas || !row)
        return;
    // The width of a space in the canvas's current font is used as the margin on every side.
    const float w = ACanvas->TextWidth(QStringLiteral(" "));
    row->PlaceBasePoint({ FBasePoint.X + w, FBasePoint.Y });
    row->Invalidate(ACanvas);
    const TRectF& r = row->Region();
    FRect = { r.Left - w, r.Top - w, r.Right + w, r.Bottom + w };
    // Example: a 50 × 30 frame becomes 50 × 50, with its top raised by 10. A taller frame widens
    // to the right and keeps its top.
    if (FStyle == 1) {
        const float height = FRect.Height();
        const float side = std::max(FRect.Width(), height);
        FRect.Right = FRect.Left + side;
        FRect.Top += (height - side) / 2;
        FRect.Bottom = FRect.Top + side;
    }
    // The edges are rounded before FSpace is added, so the trailing gap stays outside the frame.
    FRect = { float(Round(FRect.Left)), float(Round(FRect.Top)), float(Round(FRect.Right)), float(Round(FRect.Bottom)) };
    FRect.Right += FSpace;
}

void TEQSimpleRect::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* row = GetItem(0);
    if (!ACanvas || !row)
        return;
    row->Draw(ACanvas);
    // FSpace is taken off again, so the frame does not cover the trailing gap.
    ACanvas->Rectangle(FRect.Left, FRect.Top, FRect.Right - FSpace, FRect.Bottom, FColor, DefaultLineWidth(), 1);
}

void TEQSimpleRect::Add(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

int64_t TEQSimpleRect::GetObjectSize() const
{
    return TEquationItem::GetObjectSize() + 4;
}

void TEQSimpleRect::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    FStyle = In.I32();
}

void TEQSimpleRect::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteI32(FStyle);
}

void TEQSimpleRect::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FStyle = In.I32();
}

void TEQSimpleRect::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.I32(FStyle);
}

void TEQSimpleRect::ExportObj(TEqTextOut& Out) const
{
    // The text form holds the header and the rows only.
    TEquationItem::ExportObj(Out);
}

// Only the header and the rows are read, so Style keeps whatever value it had before.
void TEQSimpleRect::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
}

} // namespace mirelo
