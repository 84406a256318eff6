/*
 * Lays out, draws and stores single symbol glyphs, stretched fences with optional scripts, and
 * bars around a body. TEQSymbolChar turns a character code into a symbol index (UpdateCharID) and
 * loads the glyph at font size times canvas scale (LoadSymbol). Its CalcRect reloads the glyph
 * whenever the canvas scale differs from the stored one. TEQFence loads its left and right glyphs
 * the same way and reserves room for them around the body row in CalcRect; at draw time
 * FitFenceOutline fits each glyph to the body's pixel height. TEQFence and TEQAbsolute both keep
 * the body in row 0 and optional scripts in rows 1 and 2, which PlaceScripts places and DrawRows
 * draws according to their flags.
 */
#include "equation/eq_fences.h"

#include "base/general_types.h"
#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/stream.h"

#include <algorithm>
#include <exception>
#include <vector>
#include <utility>

namespace mirelo {

namespace {

// A scale the layout can divide by: a canvas never has a scale of 0, but an
// element's own copy is data.
float Divisor(float scale)
{
    return scale > 0 ? scale : 1;
}

// Rows 1 and 2 of a fence or of bars: each, when its flag is set and it holds
// elements, at two thirds of the size with its left edge at x, the upper one
// centred on the box's top, the lower one on its bottom; the box grows to hold them.
void PlaceScripts(TEquationItem& item, TDibCanvas& c, float fontSize, float x, bool super, bool sub, TRectF& r)
{
    // Each script row is measured at its new size before it is placed and measured again
    // afterwards, so its region reflects the new position.
    TEquation* up = item.GetItem(1);
    if (super && up && up->Count() > 0) {
        up->ApplyFontSize(fontSize * 2 / 3);
        up->Invalidate(&c);
        // A baseline half the row's above-height below the box top puts the row's upper half above
        // the box: top 10 and above-height 8 give baseline 14 and a row top of 6.
        up->PlaceBasePoint({ x, r.Top + up->AboveHeight() / 2 });
        up->Invalidate(&c);
        r.Top = up->Region().Top;
        // Plain assignment is enough because the row starts at x, which both callers put at or
        // right of the box's right edge.
        r.Right = up->Region().Right;
    }
    TEquation* down = item.GetItem(2);
    if (sub && down && down->Count() > 0) {
        down->ApplyFontSize(fontSize * 2 / 3);
        down->Invalidate(&c);
        // The lower row straddles the bottom edge the same way, and the box only grows.
        down->PlaceBasePoint({ x, r.Bottom + down->AboveHeight() / 2 });
        down->Invalidate(&c);
        r.Bottom = std::max(r.Bottom, down->Region().Bottom);
        r.Right = std::max(r.Right, down->Region().Right);
    }
}

void DrawRows(TEquationItem& item, TDibCanvas& c, bool super, bool sub)
{
    // Row 0 is always drawn; rows 1 and 2 are drawn by their flags, whether or not they hold
    // elements.
    const bool shown[3] = { true, super, sub };
    for (int32_t i = 0; i < 3; ++i)
        if (TEquation* row = item.GetItem(i); row && shown[i])
            row->Draw(&c);
}

// Entries moved by one step of a fence fitting: the reference entry is moved
// (with the others) so that its end point's y becomes the target.
struct TFenceMove {
    // Index of the entry whose y decides the shift.
    int32_t Reference;
    // True moves the reference to the box bottom, false to the box top.
    bool ToBottom;
    // Inclusive range of entries shifted by the same amount.
    int32_t First, Last;
};

} // namespace

int32_t FenceSymbolIndex(uint8_t CharCode)
{
    // Maps a fence character code to a symbol index; any unlisted code gets the same index as code
    // 40.
    switch (CharCode) {
    case 40: return 140;
    case 41: return 141;
    case 91: return 142;
    case 93: return 143;
    case 123: return 36;
    case 125: return 37;
    case 225: return 144;
    case 241: return 145;
    default: return 140;
    }
}

TPathData FitFenceOutline(const TPathData& Glyph, uint8_t CharCode, const TRectF& B)
{
    // The glyph path is copied, so the symbol's own path is left as it is.
    TPathData copy = Glyph;
    const TRectF g = copy.GetBounds();
    const float h = g.Height();

    // The strokes that move with the box's bottom (and top, for braces).
    std::vector<TFenceMove> moves;
    std::vector<int32_t> extra; // single entries moved with the first step
    bool centred = false;
    switch (CharCode) {
    case 91:
        moves = { { 0, true, 0, 1 } };
        extra = { 6, 7, 8 };
        break;
    case 93:
        moves = { { 2, true, 2, 5 } };
        break;
    case 123:
        moves = { { 9, false, 3, 13 }, { 23, true, 18, 28 } };
        centred = true;
        break;
    case 125:
        moves = { { 24, false, 20, 28 }, { 10, true, 4, 14 } };
        centred = true;
        break;
    default:
        // Parentheses and angle brackets are stretched as a whole.
        // (a glyph of no height, a line, keeps its height)
        if (h > 1e-3f)
            copy.Scale(1, B.Height() / h);
        {
            const TRectF s = copy.GetBounds();
            copy.Translate(B.Left - s.Left, B.Top - s.Top);
        }
        return copy;
    }

    // Codes 91, 93, 123 and 125 keep their natural size and are only moved, left-aligned and at
    // the box top (centred vertically for 123 and 125), before chosen strokes are pulled to the
    // edges.
    const float top = centred ? B.Top + (B.Height() - h) / 2 : B.Top;
    copy.Translate(B.Left - g.Left, top - g.Top);

    TPathDataEx fit;
    try {
        fit.PathFrom(copy);
    } catch (const std::exception&) {
        return copy; // a curve cut short: drawn as it is
    }
    // needed is the highest entry any step touches; an outline without that entry is returned
    // unstretched.
    int32_t needed = 0;
    for (const TFenceMove& m : moves)
        needed = std::max({ needed, m.Reference, m.Last });
    for (int32_t i : extra)
        needed = std::max(needed, i);
    if (needed >= fit.Count())
        return copy; // a short outline (the built-in dot) stays unfitted

    bool first = true;
    for (const TFenceMove& m : moves) {
        const float target = m.ToBottom ? B.Bottom : B.Top;
        // dy is taken before anything moves, so the reference ends exactly on the target even
        // inside its own range. For code 91 with the box bottom at 100 and entry 0 at 60, entries
        // 0, 1 and 6 to 8 move down 40.
        const float dy = target - fit.GetPoints(m.Reference).Point.Y;
        for (int32_t i = m.First; i <= m.Last; ++i)
            fit.MoveRelPointTo(i, 0, dy);
        if (first)
            for (int32_t i : extra)
                fit.MoveRelPointTo(i, 0, dy);
        first = false;
    }
    return fit.ToPathData();
}

// TEQSymbolChar

TEQSymbolChar::TEQSymbolChar()
{
    TEQSymbolChar::Reset();
}

TEQSymbolChar::~TEQSymbolChar() = default;

void TEQSymbolChar::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSymbolChar;
    FFontHeight = 16;
    FCharCode = 32;
    FCharID = 0;
    // Scale 2 until CalcRect sees the canvas, and no glyph, so the first CalcRect loads one.
    FScaleFactor = 2;
    FLockFontSize = true;
    FLockPosition = false;
    FSymbol.reset();
}

int32_t TEQSymbolChar::CharIDOf(uint8_t Code)
{
    // Codes 97 to 122 map by offset, e.g. 97 gives 40 and 122 gives 65; other codes are looked up
    // in the table.
    if (Code >= 97 && Code <= 122)
        return Code - 57;
    static constexpr std::pair<uint8_t, uint8_t> kTable[] = {
        { 34, 115 }, { 35, 73 }, { 36, 116 }, { 37, 129 }, { 38, 75 }, { 39, 74 },
        { 42, 92 }, { 43, 89 }, { 45, 90 }, { 47, 93 }, { 58, 94 }, { 60, 124 },
        { 61, 125 }, { 62, 123 }, { 64, 127 }, { 68, 84 }, { 70, 66 }, { 71, 67 },
        { 81, 68 }, { 84, 70 }, { 86, 69 }, { 88, 71 }, { 89, 72 }, { 94, 87 },
        { 126, 128 }, { 137, 130 }, { 163, 119 }, { 165, 76 }, { 171, 23 }, { 172, 22 },
        { 173, 24 }, { 174, 21 }, { 175, 25 }, { 176, 77 }, { 177, 134 }, { 179, 120 },
        { 180, 91 }, { 184, 135 }, { 185, 121 }, { 186, 126 }, { 187, 122 }, { 198, 118 },
        { 199, 105 }, { 200, 106 }, { 201, 117 }, { 202, 112 }, { 203, 108 }, { 204, 107 },
        { 205, 111 }, { 206, 109 }, { 207, 110 }, { 208, 86 }, { 209, 85 }, { 217, 113 },
        { 218, 114 }, { 219, 102 }, { 220, 101 }, { 221, 103 }, { 222, 100 }, { 223, 104 },
    };
    for (const auto& [code, index] : kTable)
        if (code == Code)
            return index;
    // An unknown code gives 0, which LoadSymbol treats as no glyph, so CalcRect falls back to the
    // canvas text metrics.
    return 0;
}

void TEQSymbolChar::UpdateCharID()
{
    FCharID = CharIDOf(FCharCode);
}

void TEQSymbolChar::LoadSymbol()
{
    // The old glyph is always dropped; a new one is made only for a positive index, at size times
    // scale, e.g. 12 on a scale of 2 gives 24.
    FSymbol.reset();
    if (FCharID > 0) {
        FSymbol = CreateSymbolObject(FCharID, FFontSize * FScaleFactor);
        FSymbol->AlignHorizonToZero();
    }
}

void TEQSymbolChar::SetCharCode(uint8_t Value)
{
    // Marked changed even for the same code, but the glyph is reloaded only when the code differs.
    Changed();
    if (Value == FCharCode)
        return;
    FCharCode = Value;
    UpdateCharID();
    LoadSymbol();
}

void TEQSymbolChar::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    // An unchanged size keeps the loaded glyph; a new size reloads it.
    if (Value == FFontSize)
        return;
    TEquationItem::ApplyFontSize(Value);
    LoadSymbol();
}

void TEQSymbolChar::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    // A different canvas scale, or no glyph yet, reloads the glyph at the canvas scale.
    if (ACanvas->ScaleFactor() != FScaleFactor || !FSymbol) {
        FScaleFactor = ACanvas->ScaleFactor();
        LoadSymbol();
    }
    const float X = FBasePoint.X;
    const float Y = FBasePoint.Y;
    if (FSymbol) {
        // Glyph metrics are in pixels and are divided back to layout units: a glyph 30 wide on
        // scale 2 gives a width of 15 plus FSpace.
        const float s = Divisor(FScaleFactor);
        FRect.Left = X;
        FRect.Top = Y - FSymbol->Baseline() / s;
        FRect.Right = FRect.Left + FSymbol->Width() / s + FSpace;
        FRect.Bottom = FRect.Top + FSymbol->Height() / s;
    } else {
        // Without a glyph the box takes the canvas text height and baseline, and is only FSpace
        // wide.
        FRect.Left = X;
        FRect.Top = Y - ACanvas->BaselineLocal();
        FRect.Right = X + FSpace;
        FRect.Bottom = FRect.Top + ACanvas->TextHeight();
    }
}

void TEQSymbolChar::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    if (FSymbol) {
        if (TCanvas* canvas = ACanvas->Canvas()) {
            // Layout units are multiplied by the scale and offset by the canvas origin to give the
            // glyph's pixel position.
            const TPointF o = EqOriginPixels(*ACanvas);
            FSymbol->Draw(*canvas, { FRect.Left * FScaleFactor + o.X, FRect.Top * FScaleFactor + o.Y },
                ColorToAlphaColor(FColor), 1);
        }
    } else if (FOnDrawRegion) {
        FOnDrawRegion(this, FRect);
    }
}

int64_t TEQSymbolChar::GetObjectSize() const
{
    // Subclasses change what the field methods store through GetFieldsSize, which keeps this sum
    // matching what Write emits.
    return TEquationItem::GetObjectSize() + GetFieldsSize();
}

void TEQSymbolChar::ReadFields(TEqStreamIn& In)
{
    // Character code, font height, lock flag: the order every writer and reader here uses.
    FCharCode = In.U8();
    FFontHeight = In.I32();
    FLockFontSize = In.U8() != 0;
}

void TEQSymbolChar::WriteFields(TStream& Stream) const
{
    Stream.WriteU8(FCharCode);
    Stream.WriteI32(FFontHeight);
    Stream.WriteU8(FLockFontSize ? 1 : 0);
}

void TEQSymbolChar::LoadFields(TEqBufferIn& In)
{
    FCharCode = In.U8();
    FFontHeight = In.I32();
    FLockFontSize = In.U8() != 0;
}

void TEQSymbolChar::SaveFields(TByteWriter& Out) const
{
    Out.U8(FCharCode);
    Out.I32(FFontHeight);
    Out.U8(FLockFontSize ? 1 : 0);
}

void TEQSymbolChar::ExportFields(TEqTextOut& Out) const
{
    Out.Number(FCharCode);
    Out.Number(FFontHeight);
    Out.Number(FLockFontSize ? 1 : 0);
}

void TEQSymbolChar::ImportFields(TEqTextIn& In)
{
    FCharCode = uint8_t(In.Number());
    FFontHeight = In.Number();
    FLockFontSize = In.Number() != 0;
}

void TEQSymbolChar::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    ReadFields(In);
    // Derives the symbol index from the fields just read; the glyph itself is not loaded here.
    UpdateCharID();
}

void TEQSymbolChar::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    WriteFields(Stream);
}

void TEQSymbolChar::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    LoadFields(In);
    UpdateCharID();
}

void TEQSymbolChar::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    SaveFields(Out);
}

void TEQSymbolChar::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    ExportFields(Out);
}

void TEQSymbolChar::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    ImportFields(In);
    UpdateCharID();
}

// TEQFence

TEQFence::TEQFence()
{
    TEQFence::Reset();
}

TEQFence::~TEQFence() = default;

void TEQFence::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqFence;
    // Style 1 with codes 40 and 41 and both scripts shown; the glyphs load at the first layout or
    // drawing.
    FFenceStyle = 1;
    FSub = true;
    FSuper = true;
    FLCharCode = 40;
    FRCharCode = 41;
    MakeRows(3);
    FLeftSymbol.reset();
    FRightSymbol.reset();
    FScaleFactor = 2;
}

void TEQFence::SetFenceStyle(uint8_t Value)
{
    Changed();
    // Marked changed even for the same style, which keeps its current codes.
    if (Value == FFenceStyle)
        return;
    FFenceStyle = Value;
    switch (Value) {
    case 1: FLCharCode = 40, FRCharCode = 41; break;
    case 2: FLCharCode = 91, FRCharCode = 93; break;
    case 3: FLCharCode = 123, FRCharCode = 125; break;
    // Styles 4 and 5 mix the two shapes; any other value, 0 included, gives codes 225 and 241.
    case 4: FLCharCode = 91, FRCharCode = 41; break;
    case 5: FLCharCode = 40, FRCharCode = 93; break;
    default: FLCharCode = 225, FRCharCode = 241; break;
    }
    // The glyphs follow the codes at the next layout.
    FLeftSymbol.reset();
    FRightSymbol.reset();
}

void TEQFence::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

void TEQFence::ApplyFontSize(float Value)
{
    if (Value != FFontSize)
        Changed();
    // Dropping the glyphs makes the next CalcRect or DrawContent load them at the new size.
    if (Value != FFontSize) {
        FLeftSymbol.reset();
        FRightSymbol.reset();
    }
    TEquationItem::ApplyFontSize(Value);
}

void TEQFence::LoadFenceSymbols()
{
    // Both glyphs are built at size times scale in pixels and aligned to their origin.
    FLeftSymbol = CreateSymbolObject(FenceSymbolIndex(FLCharCode), FFontSize * FScaleFactor);
    FLeftSymbol->AlignOriginToZero();
    FRightSymbol = CreateSymbolObject(FenceSymbolIndex(FRCharCode), FFontSize * FScaleFactor);
    FRightSymbol->AlignOriginToZero();
}

bool TEQFence::RelaysRow(int32_t index) const
{
    // the scripts only when shown (PlaceScripts)
    if (index == 0)
        return true;
    const TEquation* row = GetItem(index);
    // Matches PlaceScripts: a script row counts only when it holds elements and its flag is set;
    // any index beyond 2 gives false.
    return row && row->Count() > 0 && (index == 1 ? FSuper : index == 2 && FSub);
}

void TEQFence::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* body = GetItem(0);
    if (!ACanvas || !body)
        return;
    // A different canvas scale, or a missing glyph, reloads both glyphs at the canvas scale.
    if (ACanvas->ScaleFactor() != FScaleFactor || !FLeftSymbol || !FRightSymbol) {
        FScaleFactor = ACanvas->ScaleFactor();
        LoadFenceSymbols();
    }
    const float gap = DefaultCharSpace();
    // Both sides reserve the right glyph's width.
    const float e = FRightSymbol->Width() / Divisor(FScaleFactor);
    body->ApplyFontSize(FFontSize);
    // With a right glyph 12 pixels wide on scale 2 and a gap of 2, e is 6 and the body starts at X
    // + 8.
    body->PlaceBasePoint({ FBasePoint.X + e + gap, FBasePoint.Y });
    body->Invalidate(ACanvas);
    FRect = body->Region();
    FRect.Left -= e + gap;
    FRect.Right += e + gap;
    // Scripts start at the box's right edge, after the right glyph and the gap.
    PlaceScripts(*this, *ACanvas, FFontSize, FRect.Right, FSuper, FSub, FRect);
    FRect.Right += FSpace;
    ACanvas->Font().SetSize(FFontSize);
}

void TEQFence::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* body = GetItem(0);
    if (!ACanvas || !body)
        return;
    // Loads the glyphs when drawing comes before any layout, or after a size or style change
    // dropped them.
    if (!FLeftSymbol || !FRightSymbol)
        LoadFenceSymbols();
    // Drawing works in pixels, so the body region is scaled and each glyph is fitted to a box of
    // its own pixel width that touches the body on its side.
    const TRectF R = ScaleRectF(body->Region(), ACanvas->ScaleFactor());
    const float lw = FLeftSymbol->Width();
    const float rw = FRightSymbol->Width();
    FillEqOutline(*ACanvas, FitFenceOutline(FLeftSymbol->Path(), FLCharCode, { R.Left - lw, R.Top, R.Left, R.Bottom }), FColor);
    FillEqOutline(*ACanvas, FitFenceOutline(FRightSymbol->Path(), FRCharCode, { R.Right, R.Top, R.Right + rw, R.Bottom }), FColor);
    DrawRows(*this, *ACanvas, FSuper, FSub);
    ACanvas->Font().SetSize(FFontSize);
}

void TEQFence::Add(std::unique_ptr<TEquationItem> item)
{
    // Adds to the body row; without that row the item is destroyed when the pointer leaves scope,
    // as in AddSuper and AddSub.
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

void TEQFence::AddSuper(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(1))
        row->Add(std::move(item));
}

void TEQFence::AddSub(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(2))
        row->Add(std::move(item));
}

int64_t TEQFence::GetObjectSize() const
{
    // Three bytes: style, superscript flag, subscript flag.
    return TEquationItem::GetObjectSize() + 3;
}

void TEQFence::ReadStyle(uint8_t style, bool super, bool sub)
{
    // Goes through SetFenceStyle so the character codes follow the style and the glyphs are
    // dropped.
    SetFenceStyle(style);
    FSuper = super;
    FSub = sub;
}

void TEQFence::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    // The three bytes are read into locals first and applied together by ReadStyle.
    const uint8_t style = In.U8();
    const bool super = In.U8() != 0;
    const bool sub = In.U8() != 0;
    ReadStyle(style, super, sub);
}

void TEQFence::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteU8(FFenceStyle);
    Stream.WriteU8(FSuper ? 1 : 0);
    Stream.WriteU8(FSub ? 1 : 0);
}

void TEQFence::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    const uint8_t style = In.U8();
    const bool super = In.U8() != 0;
    const bool sub = In.U8() != 0;
    ReadStyle(style, super, sub);
}

void TEQFence::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.U8(FFenceStyle);
    Out.U8(FSuper ? 1 : 0);
    Out.U8(FSub ? 1 : 0);
}

void TEQFence::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FFenceStyle);
    Out.Number(FSuper ? 1 : 0);
    Out.Number(FSub ? 1 : 0);
}

void TEQFence::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    const uint8_t style = uint8_t(In.Number());
    // Here a flag is true only above 0, so a negative number reads as false.
    const bool super = In.Number() > 0;
    const bool sub = In.Number() > 0;
    ReadStyle(style, super, sub);
}

// TEQAbsolute

TEQAbsolute::TEQAbsolute()
{
    TEQAbsolute::Reset();
}

void TEQAbsolute::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqAbsolute;
    MakeRows(3);
    // Scripts hidden and one bar until read or set.
    FSuper = false;
    FSub = false;
    FNumClass = 1;
}

int32_t TEQAbsolute::BarCount() const
{
    // FNumClass is clamped to at least 1, e.g. 0 draws one bar.
    return std::clamp<int32_t>(FNumClass, 1, kEqMaxBars);
}

void TEQAbsolute::PlaceBasePoint(TPointF Value)
{
    NoteMoved();
    FBasePoint = Value;
}

bool TEQAbsolute::RelaysRow(int32_t index) const
{
    // the scripts only when shown (PlaceScripts)
    if (index == 0)
        return true;
    const TEquation* row = GetItem(index);
    return row && row->Count() > 0 && (index == 1 ? FSuper : index == 2 && FSub);
}

void TEQAbsolute::CalcRect(TDibCanvas* ACanvas)
{
    TEquation* body = GetItem(0);
    if (!ACanvas || !body)
        return;
    // Each side reserves one line width plus one character space per bar: two bars of width 1 with
    // a space of 2 reserve 6.
    const float a = BarCount() * (DefaultLineWidth() + DefaultCharSpace());
    body->ApplyFontSize(FFontSize);
    body->PlaceBasePoint({ FBasePoint.X + a, FBasePoint.Y });
    body->Invalidate(ACanvas);
    FRect = body->Region();
    FRect.Left -= a;
    FRect.Right += a;
    // Scripts start one character space right of the right bars.
    PlaceScripts(*this, *ACanvas, FFontSize, FRect.Right + DefaultCharSpace(), FSuper, FSub, FRect);
    FRect.Right += FSpace;
    ACanvas->Font().SetSize(FFontSize);
}

void TEQAbsolute::DrawContent(TDibCanvas* ACanvas)
{
    TEquation* body = GetItem(0);
    if (!ACanvas || !body)
        return;
    const float lw = DefaultLineWidth();
    const float cs = DefaultCharSpace();
    const int32_t n = BarCount();
    const TRectF R = body->Region();
    // x is the first bar's centre. With two bars, width 1, space 2 and the body's left at 10, the
    // bars are centred at 4.5 and 7.5, and the second ends at 8, one space before the body.
    float x = R.Left - n * (lw + cs) + lw / 2;
    for (int32_t i = 0; i < n; ++i, x += lw + cs)
        ACanvas->Line(x, R.Top, x, R.Bottom, FColor, 1, lw);
    // The right bars start one space after the body's right edge.
    x = R.Right + cs + lw / 2;
    for (int32_t i = 0; i < n; ++i, x += lw + cs)
        ACanvas->Line(x, R.Top, x, R.Bottom, FColor, 1, lw);
    DrawRows(*this, *ACanvas, FSuper, FSub);
    ACanvas->Font().SetSize(FFontSize);
}

void TEQAbsolute::Add(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(0))
        row->Add(std::move(item));
}

void TEQAbsolute::AddSuper(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(1))
        row->Add(std::move(item));
}

void TEQAbsolute::AddSub(std::unique_ptr<TEquationItem> item)
{
    if (TEquation* row = GetItem(2))
        row->Add(std::move(item));
}

int64_t TEQAbsolute::GetObjectSize() const
{
    return TEquationItem::GetObjectSize() + 3;
}

void TEQAbsolute::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    // Flags first and the bar count last, unlike the fence's style-first order; SetNumClass takes
    // the count.
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
    SetNumClass(In.U8());
}

void TEQAbsolute::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    Stream.WriteU8(FSuper ? 1 : 0);
    Stream.WriteU8(FSub ? 1 : 0);
    Stream.WriteU8(FNumClass);
}

void TEQAbsolute::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    FSuper = In.U8() != 0;
    FSub = In.U8() != 0;
    SetNumClass(In.U8());
}

void TEQAbsolute::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    Out.U8(FSuper ? 1 : 0);
    Out.U8(FSub ? 1 : 0);
    Out.U8(FNumClass);
}

void TEQAbsolute::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.Number(FSuper ? 1 : 0);
    Out.Number(FSub ? 1 : 0);
    Out.Number(FNumClass);
}

void TEQAbsolute::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    FSuper = In.Number() != 0;
    FSub = In.Number() != 0;
    SetNumClass(uint8_t(In.Number()));
}

} // namespace mirelo
