/*
 * Lays out and draws the large operators: summation, product, integral, union and intersection,
 * with an upper and a lower limit row beside the main row. The glyph comes from CreateSymbolPath.
 * CalcRect loads it when none is held or the canvas scale has changed; MeasureSymbol records its
 * size in units and moves it to the origin. FittedSymbol places it in pixels left of the main row
 * and stretches chosen entry ranges with Fit so that it spans the row. DrawContent does nothing
 * until CalcRect has loaded a glyph. Storage is the header, the code byte and two flag bytes; the
 * integral adds an int32 style, and the multiple integral adds two flag bytes and an int32 level
 * count.
 */
#include "equation/eq_operators.h"

#include "base/general_types.h"
#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/path_data.h"
#include "platform/stream.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace mirelo {

namespace {

// One fitting of a glyph: the reference entry's Y goes to the target, and the
// listed entry ranges (first, last) move by the same amount.
using TEntryRanges = std::initializer_list<std::pair<int32_t, int32_t>>;

// Moves the ranges by the reference entry's offset to target; an outline
// without the reference entry is left as it is, and entries past its end are
// skipped.
void Fit(TPathDataEx& path, int32_t reference, float target, TEntryRanges ranges)
{
    // For a reference Y of 40 and a target of 30, d is -10, and every entry in the ranges moves up
    // 10 pixels.
    if (reference >= path.Count())
        return;
    const float d = target - path.GetPoints(reference).Point.Y;
    for (const auto& [first, last] : ranges)
        for (int32_t i = first; i <= last; ++i)
            path.MoveRelPointTo(i, 0, d);
}

// The outline moved to (x, y) and made editable; false when it does not make
// an editable path (a cubic cut short).
bool Editable(const TPathData& outline, float x, float y, TPathData& placed, TPathDataEx& edit)
{
    // placed keeps the translated copy even when the conversion fails, so callers can still draw
    // it unfitted.
    placed = outline;
    placed.Translate(x, y);
    try {
        // Only EListError is caught; any other exception passes to the caller.
        edit.PathFrom(placed);
    } catch (const EListError&) {
        return false;
    }
    return true;
}

} // namespace

int32_t OperatorSymbolID(uint8_t CharCode)
{
    switch (CharCode) {
    case kOpSummation:
        return 137;
    case kOpProduct:
        return 138;
    case kOpIntegral:
        return 139;
    case kOpIntersection:
        return 105;
    case kOpUnion:
        return 106;
    default:
        // Any other code has no glyph; 0 makes LoadSymbol load nothing, so nothing is drawn.
        return 0;
    }
}

// TEQTripleElementItem

TEQTripleElementItem::~TEQTripleElementItem() = default;

void TEQTripleElementItem::Reset()
{
    TEquationItem::Reset();
    DropSymbol();
    FScaleFactor = 2.0f;
    FCharCode = 0;
    FCharID = 0;
    FSuper = false;
    FSub = false;
    // Three rows: 0 is the main expression, 1 the upper limit and 2 the lower limit.
    MakeRows(3, FBasePoint);
}

void TEQTripleElementItem::DropSymbol()
{
    FSymbol.reset();
    // Clearing the size as well means the layout treats the glyph as empty until CalcRect finds
    // FSymbol null and reloads it.
    FSymbolSize = {};
}

void TEQTripleElementItem::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

void TEQTripleElementItem::ApplyFontSize(float Value)
{
    // The glyph was built at the old size, so it is dropped on a change. The rows are not resized
    // here; CalcRect sizes them.
    if (Value != FFontSize)
        Changed();
    if (Value == FFontSize)
        return;
    DropSymbol();
    FFontSize = Value;
}

void TEQTripleElementItem::StoreCharCode(uint8_t Value)
{
    Changed();
    FCharCode = Value;
    // This does not drop a glyph already held.
    FCharID = OperatorSymbolID(Value);
}

void TEQTripleElementItem::SetCharCode(uint8_t Value)
{
    // Changed is signalled even when the code is the same.
    Changed();
    if (Value == FCharCode)
        return;
    DropSymbol();
    StoreCharCode(Value);
}

void TEQTripleElementItem::LoadSymbol()
{
    // With no glyph index this returns early and leaves FSymbol as it is.
    if (FCharID <= 0)
        return;
    FSymbol.reset();
    // The integral is built 6 points larger. At size 12 and scale 2 that is 36 pixels, against 24
    // for the other operators.
    const float points = FCharCode == kOpIntegral ? FFontSize + 6 : FFontSize;
    FSymbol = CreateSymbolPath(FCharID, points * FScaleFactor);
    MeasureSymbol();
}

void TEQTripleElementItem::MeasureSymbol()
{
    if (!FSymbol)
        return;
    const TRectF b = FSymbol->GetBounds();
    const float s = FScaleFactor;
    // Pixel bounds divided by the scale give units. Operators other than the integral get one
    // character space more width as a gap before the main row.
    FSymbolSize = { b.Width() / s + (FCharCode == kOpIntegral ? 0 : DefaultCharSpace()), b.Height() / s };
    // The glyph's top left moves to (0, 0); FittedSymbol depends on this when it translates the
    // glyph to its box.
    FSymbol->Translate(-b.Left, -b.Top);
}

void TEQTripleElementItem::AddMainExpr(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

void TEQTripleElementItem::AddSuperExpr(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(1))
        row->Add(std::move(item));
}

void TEQTripleElementItem::AddSubExpr(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(2))
        row->Add(std::move(item));
}

// TEQTripleExpression

TEQTripleExpression::TEQTripleExpression()
{
    TEQTripleExpression::Reset();
}

void TEQTripleExpression::Reset()
{
    TEQTripleElementItem::Reset();
    FEQStyle = eqTripleExpression;
}

void TEQTripleExpression::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* main = GetItem(0);
    TEquation* upper = GetItem(1);
    TEquation* lower = GetItem(2);
    if (!ACanvas || !main || !upper || !lower)
        return;
    const float s = ACanvas->ScaleFactor();
    // The glyph is made in pixels, so a change of canvas scale needs a new glyph.
    if (s != FScaleFactor || !FSymbol) {
        FScaleFactor = s;
        LoadSymbol();
    }
    const float X = FBasePoint.X;
    const float Y = FBasePoint.Y;
    const float cx = FSymbolSize.Width;
    const float cy = FSymbolSize.Height;
    float wU = 0;
    float wL = 0;
    // Each limit is first laid out at the base point at two thirds of the size, only to measure
    // its width.
    if (FSuper) {
        upper->PlaceBasePoint({ X, Y });
        upper->ApplyFontSize(FFontSize * 2 / 3);
        upper->Invalidate(ACanvas);
        wU = upper->Width();
    }
    if (FSub) {
        lower->PlaceBasePoint({ X, Y });
        lower->ApplyFontSize(FFontSize * 2 / 3);
        lower->Invalidate(ACanvas);
        wL = lower->Width();
    }
    // The operator column: the glyph centred in it, the main row after the glyph.
    const float g = std::max({ wU, wL, cx });
    main->ApplyFontSize(FFontSize);
    // With g = 30 and cx = 20, the main row starts at X + 25, and the glyph, centred in the
    // column, spans X + 5 to X + 25.
    main->PlaceBasePoint({ X + g / 2 + cx / 2, Y });
    main->Invalidate(ACanvas);
    FRect = main->Region();
    FRect.Left = X;
    TRectF r = FRect;
    // r is the main region grown on both sides by the glyph's extra height, so the limits clear
    // the glyph: height 20 and glyph 30 give 10 above and 10 below.
    if (cy > r.Height()) {
        const float grow = cy - r.Height();
        r.Top -= grow;
        r.Bottom += grow;
    }
    if (FSuper) {
        // The baseline is chosen so that the upper limit's bottom rests on r.Top; the lower
        // limit's top likewise meets r.Bottom.
        upper->PlaceBasePoint({ X + (g - wU) / 2, r.Top - upper->BelowHeight() });
        upper->Invalidate(ACanvas);
        FRect.Top = upper->Region().Top;
    }
    if (FSub) {
        lower->PlaceBasePoint({ X + (g - wL) / 2, r.Bottom + lower->AboveHeight() });
        lower->Invalidate(ACanvas);
        FRect.Bottom = lower->Region().Bottom;
    }
    FRect.Right += FSpace;
    ACanvas->Font().SetSize(FFontSize);
}

void TEQTripleExpression::DrawContent(TDibCanvas* ACanvas)
{
    // Rows 0 to 2 are used without a null check once Count() is at least 3.
    if (!ACanvas || !FSymbol || Count() < 3)
        return;
    DrawSymbol(ACanvas);
    GetItem(0)->Draw(ACanvas);
    if (FSuper)
        GetItem(1)->Draw(ACanvas);
    if (FSub)
        GetItem(2)->Draw(ACanvas);
    ACanvas->Font().SetSize(FFontSize);
}

void TEQTripleExpression::DrawSymbol(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    // FittedSymbol returns null for a code outside the five operators, and then nothing is drawn.
    if (auto glyph = FittedSymbol(ACanvas->ScaleFactor()))
        FillEqOutline(*ACanvas, *glyph, FColor);
}

TRectF TEQTripleExpression::GrownMainRegion() const
{
    // The same growth that CalcRect applies before placing the limits.
    TRectF r = GetItem(0)->Region();
    const float cy = FSymbolSize.Height;
    if (cy > r.Height()) {
        const float grow = cy - r.Height();
        r.Top -= grow;
        r.Bottom += grow;
    }
    return r;
}

std::unique_ptr<TPathData> TEQTripleExpression::FittedIntegral(float Scale) const
{
    if (!FSymbol || !GetItem(0))
        return nullptr;
    TRectF r = GrownMainRegion();
    r.Left -= FSymbolSize.Width;
    r = ScaleRectF(r, Scale);
    // The glyph starts centred on the grown region. Entry 3 is then moved to the top, carrying
    // entries 1 to 12, and entry 16 to the bottom, carrying entries 14 to 25.
    const float y0 = r.Top + (r.Height() - FSymbolSize.Height * Scale) / 2;
    auto placed = std::make_unique<TPathData>();
    TPathDataEx fit;
    if (!Editable(*FSymbol, r.Left, y0, *placed, fit))
        return placed;
    Fit(fit, 3, r.Top, { { 1, 12 } });
    Fit(fit, 16, r.Bottom, { { 14, 25 } });
    return std::make_unique<TPathData>(fit.ToPathData());
}

std::unique_ptr<TPathData> TEQTripleExpression::FittedSymbol(float Scale) const
{
    if (!FSymbol || !GetItem(0))
        return nullptr;
    switch (FCharCode) {
    case kOpIntegral:
        return FittedIntegral(Scale);
    case kOpSummation:
    case kOpProduct:
    case kOpUnion:
    case kOpIntersection:
        break;
    default:
        return nullptr;
    }
    TRectF r = GetItem(0)->Region();
    r.Left -= FSymbolSize.Width;
    r = ScaleRectF(r, Scale);
    const float h = FSymbolSize.Height * Scale;
    // Vertical start by code: the summation is centred, the union rests on the bottom, and the
    // product and intersection hang from the top. Fit then moves the listed entry ranges to the
    // opposite edge.
    float y0 = r.Top;
    if (FCharCode == kOpSummation)
        y0 = r.Top + (r.Height() - h) / 2;
    else if (FCharCode == kOpUnion)
        y0 = r.Bottom - h;
    auto placed = std::make_unique<TPathData>();
    TPathDataEx fit;
    if (!Editable(*FSymbol, r.Left, y0, *placed, fit))
        return placed;
    switch (FCharCode) {
    case kOpSummation:
        Fit(fit, 16, r.Top, { { 0, 0 }, { 15, 25 } });
        Fit(fit, 12, r.Bottom, { { 3, 13 } });
        break;
    case kOpProduct:
        Fit(fit, 11, r.Bottom, { { 6, 17 }, { 20, 31 } });
        break;
    case kOpUnion:
        Fit(fit, 0, r.Top, { { 0, 1 }, { 7, 8 } });
        break;
    case kOpIntersection:
        Fit(fit, 5, r.Bottom, { { 5, 6 }, { 12, 13 } });
        break;
    default:
        break;
    }
    return std::make_unique<TPathData>(fit.ToPathData());
}

int64_t TEQTripleExpression::GetObjectSize() const
{
    // 3 bytes: the code and the two limit flags.
    return TEquationItem::GetObjectSize() + 3;
}

void TEQTripleExpression::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    StoreCharCode(In.U8());
    // Any nonzero byte sets a flag; the text form below needs a positive number.
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
}

void TEQTripleExpression::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteU8(FCharCode);
    Stream.WriteU8(FSuper ? 1 : 0);
    Stream.WriteU8(FSub ? 1 : 0);
}

void TEQTripleExpression::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    StoreCharCode(In.U8());
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
}

void TEQTripleExpression::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.U8(FCharCode);
    Out.U8(FSuper ? 1 : 0);
    Out.U8(FSub ? 1 : 0);
}

void TEQTripleExpression::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FCharCode);
    Out.Number(FSuper ? 1 : 0);
    Out.Number(FSub ? 1 : 0);
}

void TEQTripleExpression::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    StoreCharCode(uint8_t(In.Number()));
    FSuper = In.Number() > 0;
    FSub = In.Number() > 0;
}

// TEQIntegral

TEQIntegral::TEQIntegral()
{
    TEQIntegral::Reset();
}

void TEQIntegral::Reset()
{
    TEQTripleExpression::Reset();
    FEQStyle = eqIntegral;
    // The base Reset has already cleared both limit flags, which agrees with style 0.
    StoreCharCode(kOpIntegral);
    FStyle = 0;
}

void TEQIntegral::UpdateLimits()
{
    // Any positive style shows both limits; 0 or a negative style hides both.
    FSub = FStyle > 0;
    FSuper = FStyle > 0;
}

void TEQIntegral::SetStyle(int32_t Value)
{
    // Changed is signalled even for the same style.
    Changed();
    if (Value == FStyle)
        return;
    FStyle = Value;
    UpdateLimits();
}

int64_t TEQIntegral::GetObjectSize() const
{
    // 4 bytes: the int32 style.
    return TEQTripleExpression::GetObjectSize() + 4;
}

void TEQIntegral::Read(TEqStreamIn& In)
{
    TEQTripleExpression::Read(In);
    FStyle = In.I32();
    // The flags derived from the style replace those that the base reader has just read.
    UpdateLimits();
}

void TEQIntegral::Write(TStream& Stream) const
{
    TEQTripleExpression::Write(Stream);
    Stream.WriteI32(FStyle);
}

void TEQIntegral::LoadObj(TEqBufferIn& In)
{
    TEQTripleExpression::LoadObj(In);
    FStyle = In.I32();
    UpdateLimits();
}

void TEQIntegral::SaveObj(TByteWriter& Out)
{
    TEQTripleExpression::SaveObj(Out);
    Out.I32(FStyle);
}

void TEQIntegral::ExportObj(TEqTextOut& Out) const
{
    TEQTripleExpression::ExportObj(Out);
    Out.Number(FStyle);
}

void TEQIntegral::ImportObj(TEqTextIn& In)
{
    TEQTripleExpression::ImportObj(In);
    FStyle = In.Number();
    UpdateLimits();
}

// TEQMultiIntegral

TEQMultiIntegral::TEQMultiIntegral()
{
    TEQMultiIntegral::Reset();
}

void TEQMultiIntegral::Reset()
{
    TEQIntegral::Reset();
    FEQStyle = eqMultiIntegral;
    // A new multiple integral starts at two levels.
    FLevelCount = 2;
}

void TEQMultiIntegral::SetLevelCount(int32_t Value)
{
    Changed();
    if (Value == FLevelCount)
        return;
    // The stored count is at least 1. The glyph is dropped because MeasureSymbol's width depends
    // on the number of levels.
    FLevelCount = std::max(Value, 1);
    DropSymbol();
}

int32_t TEQMultiIntegral::DrawnLevels() const
{
    // A count of 0 or below draws 1 level; a larger count is capped at kEqMaxIntegralLevels.
    return std::clamp(FLevelCount, 1, kEqMaxIntegralLevels);
}

void TEQMultiIntegral::MeasureSymbol()
{
    if (!FSymbol)
        return;
    const TRectF b = FSymbol->GetBounds();
    const float s = FScaleFactor;
    const int32_t n = DrawnLevels();
    // Copies overlap by a third of a glyph: 3 glyphs 12 units wide give 36 - 2 * 4 = 28. No
    // character space is added, unlike the base.
    float width = b.Width() / s * float(n);
    if (n > 1)
        width -= float(n - 1) * b.Width() / 3 / s;
    FSymbolSize = { width, b.Height() / s };
    FSymbol->Translate(-b.Left, -b.Top);
}

void TEQMultiIntegral::DrawSymbol(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    auto glyph = FittedIntegral(ACanvas->ScaleFactor());
    if (!glyph)
        return;
    const float w = glyph->GetBounds().Width();
    for (int32_t i = 0; i < DrawnLevels(); ++i) {
        FillEqOutline(*ACanvas, *glyph, FColor);
        // Each copy moves right by two thirds of the fitted width, the same overlap that
        // MeasureSymbol allows for.
        glyph->Translate(w - w / 3, 0);
    }
}

int64_t TEQMultiIntegral::GetObjectSize() const
{
    // 6 bytes: the second pair of flag bytes and the int32 level count.
    return TEQIntegral::GetObjectSize() + 6;
}

void TEQMultiIntegral::Read(TEqStreamIn& In)
{
    TEQIntegral::Read(In);
    // These flags are read after the style and replace the flags that UpdateLimits derived, so the
    // limits can differ from the style.
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
    // The count is stored as read, even below 1; DrawnLevels clamps it for layout and drawing.
    FLevelCount = In.I32();
}

void TEQMultiIntegral::Write(TStream& Stream) const
{
    TEQIntegral::Write(Stream);
    Stream.WriteU8(FSuper ? 1 : 0);
    Stream.WriteU8(FSub ? 1 : 0);
    Stream.WriteI32(FLevelCount);
}

void TEQMultiIntegral::LoadObj(TEqBufferIn& In)
{
    TEQIntegral::LoadObj(In);
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
    FLevelCount = In.I32();
}

void TEQMultiIntegral::SaveObj(TByteWriter& Out)
{
    TEQIntegral::SaveObj(Out);
    Out.U8(FSuper ? 1 : 0);
    Out.U8(FSub ? 1 : 0);
    Out.I32(FLevelCount);
}

void TEQMultiIntegral::ExportObj(TEqTextOut& Out) const
{
    TEQIntegral::ExportObj(Out);
    Out.Number(FSuper ? 1 : 0);
    Out.Number(FSub ? 1 : 0);
    Out.Number(FLevelCount);
}

void TEQMultiIntegral::ImportObj(TEqTextIn& In)
{
    TEQIntegral::ImportObj(In);
    FSuper = In.Number() != 0;
    FSub = In.Number() != 0;
    FLevelCount = In.Number();
}

} // namespace mirelo
