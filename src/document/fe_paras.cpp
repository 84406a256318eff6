/*
 * Keeps the paragraph formats of a document and maps text positions to them. Each paragraph mark
 * (a CR, or the terminator at TextLength) carries in its format byte the index of a TParagraphItem
 * in TEditorParagraphs, and the byte after the mark holds the alignment in its low two bits.
 * Lookups walk the text to the mark and read or write those bytes; GetParaInfo then fills the
 * editor's current line with regions and border sharing. Storing a format reuses an equal or
 * unused one, and deleting a format renumbers the marks so the bytes keep pointing at the same
 * formats. Each TParagraphItem keeps its format plus a cached bullet symbol, which is rebuilt
 * after the format or bullet size changes.
 */
#include "document/fe_paras.h"

#include "base/general_types.h"
#include "document/fe_borders.h"
#include "document/fe_buffer.h"
#include "document/fe_info.h"
#include "equation/symbol_object.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Used as the "no shading" value: white.
constexpr TColor kNoShading = 0xFFFFFF;

// Where the document's text and format bytes are.
struct TTextView {
    const char16_t* Text;
    uint8_t* Formats;
    int32_t Length;
};

// Requires eiBuffers to be set; the format buffer is indexed up to and past Length.
TTextView ViewOf(TEditorInfo* info)
{
    TEditorBuffer& b = *info->eiBuffers;
    return { b.TextBuffer(), b.FormatBuffer(), b.TextLength() };
}

// A paragraph mark of the text: a CR, or the terminator.
bool IsParaMark(const TTextView& v, int32_t p) { return p >= v.Length || v.Text[p] == 13; }

// Maps a colour to the grey of its lightness.
TColor Grey(TColor c)
{
    const uint32_t l = uint32_t(ColorLightness(c));
    return RGBToColor(l, l, l);
}

// Lightness 128 and above becomes white; anything lower becomes black.
TColor BlackOrWhite(TColor c) { return ColorLightness(c) >= 128 ? 0xFFFFFF : 0; }

// Tab positions compare as written with three decimals.
bool SameTabPosition(double a, double b) { return QString::number(a, 'f', 3) == QString::number(b, 'f', 3); }

// Compares all three fields even when the style is 0 (no edge).
bool SameEdgeExactly(const TBorderEdge& a, const TBorderEdge& b)
{
    return a.beStyle == b.beStyle && a.beSpace == b.beSpace && a.beColor == b.beColor;
}

// Every one of the kTabCount slots must match. Positions compare at three decimals, so 0.5 and
// 0.5004 match (both "0.500"), but 0.5 and 0.5006 ("0.501") do not.
bool SameTabs(const TParaFormat& a, const TParaFormat& b)
{
    for (int32_t i = 0; i < kTabCount; ++i) {
        const TTab& x = a.ptTabs[size_t(i)];
        const TTab& y = b.ptTabs[size_t(i)];
        if (!SameTabPosition(x.tbPosition, y.tbPosition) || x.tbAlign != y.tbAlign || x.tbLeader != y.tbLeader
            || x.tbDefault != y.tbDefault)
            return false;
    }
    return true;
}

// The reserved field takes part, so two formats that differ only there are kept apart.
bool SameSpacing(const TParaFormat& a, const TParaFormat& b)
{
    return a.ptBefore == b.ptBefore && a.ptAfter == b.ptAfter && a.ptLineSpacing == b.ptLineSpacing
        && a.ptReserved == b.ptReserved;
}

// Indents are inches; differences up to 0.009 count as equal, absorbing rounding in stored values.
bool SameIndents(const TParaFormat& a, const TParaFormat& b)
{
    return std::abs(a.ptIndent.inFirst - b.ptIndent.inFirst) <= 0.009
        && std::abs(a.ptIndent.inLeft - b.ptIndent.inLeft) <= 0.009
        && std::abs(a.ptIndent.inRight - b.ptIndent.inRight) <= 0.009;
}

// The face names are compared over at most 51 characters.
bool SameBulletDetails(const TBullet& a, const TBullet& b)
{
    return std::abs(a.blIndent - b.blIndent) <= 0.009 && a.blSize == b.blSize && a.blColor == b.blColor
        && a.blHanging == b.blHanging && AnsiBufCompareTextN(a.blFaceName.data(), b.blFaceName.data(), 51) == 0
        && a.blChar == b.blChar;
}

// i runs 0..3 in the order left, top, right, bottom.
const TBorderEdge* Edges(const TBorder& b, int i)
{
    const TBorderEdge* e[] = { &b.btLeft, &b.btTop, &b.btRight, &b.btBottom };
    return e[i];
}

} // namespace

// Only the upper four bits of an edge's style count here. For example, style 0x11 forms a box but
// 0x01 does not, though UpdateHasBorder counts both as a border.
bool HasBoxBorder(const TBorder& Border)
{
    return ((Border.btLeft.beStyle | Border.btTop.beStyle | Border.btRight.beStyle | Border.btBottom.beStyle) & 0xF0)
        != 0;
}

// Decides whether two adjacent paragraphs draw inside one shared box, so that the edge between
// them is left out. The left extent includes a hanging first line and is rounded to hundredths:
// left 1.0 with first -0.25 gives 0.75. The right indent and all four edges must match exactly,
// and both paragraphs must have a box border.
bool SameBorderBox(const TParagraphItem* A, const TParagraphItem* B)
{
    if (!A || !B)
        return false;
    const TParaFormat& a = A->Format();
    const TParaFormat& b = B->Format();
    auto leftExtent = [](const TIndent& i) {
        const double x = i.inFirst < 0 ? i.inLeft + i.inFirst : i.inLeft;
        return Round(x * 100) / 100.0;
    };
    if (leftExtent(a.ptIndent) != leftExtent(b.ptIndent) || a.ptIndent.inRight != b.ptIndent.inRight)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!SameEdgeExactly(*Edges(a.ptBorder, i), *Edges(b.ptBorder, i)))
            return false;
    return HasBoxBorder(a.ptBorder) && HasBoxBorder(b.ptBorder);
}

// TParagraphItem

TParaFormat TParagraphItem::DefaultFormat()
{
    TParaFormat f;
    for (TBorderEdge* e : { &f.ptBorder.btLeft, &f.ptBorder.btTop, &f.ptBorder.btRight, &f.ptBorder.btBottom }) {
        e->beStyle = 0;
        e->beColor = 0;
        e->beSpace = 2.0;
    }
    f.ptShading = kNoShading;
    f.ptBullet.blPresent = 0;
    StrToAnsiField(QStringLiteral("Symbol"), f.ptBullet.blFaceName);
    f.ptBullet.blChar = 183;
    f.ptBullet.blSize = 0;
    f.ptBullet.blColor = 0;
    f.ptBullet.blHanging = 1;
    f.ptBullet.blIndent = 0.3;
    for (int32_t i = 0; i < kTabCount; ++i)
        f.ptTabs[size_t(i)] = TTab { i * 0.5, 0, 0, 1 };
    return f;
}

// Builds on DefaultFormat, so tabs and bullet take their defaults. The original attributes start
// empty here, unlike the constructor from a full format.
TParagraphItem::TParagraphItem(const TIndent& Indent, uint8_t Align, const TBorder& Border, TColor Shading)
    : FAttributes(DefaultFormat())
    , FOriginAttributes()
    , FEmShading(Shading)
    , FEmBorder(Border)
{
    FAttributes.ptIndent = Indent;
    FAttributes.ptAlign = Align;
    FAttributes.ptBorder = Border;
    FAttributes.ptShading = Shading;
    UpdateHasBorder();
}

// The Em fields copy shading, bullet colour, border and spacing as they stood when the item was
// made.
TParagraphItem::TParagraphItem(const TParaFormat& Para)
    : FAttributes(Para)
    , FOriginAttributes(Para)
    , FEmShading(Para.ptShading)
    , FEmBulletColor(Para.ptBullet.blColor)
    , FEmBorder(Para.ptBorder)
    , FEmLineSpacing(Para.ptLineSpacing)
{
    UpdateHasBorder();
}

TParagraphItem::~TParagraphItem() = default;

std::unique_ptr<TParagraphItem> TParagraphItem::InitFrom(const TParaFormat& Para)
{
    return std::make_unique<TParagraphItem>(Para);
}

// Reads one record of TParaFormat::kSize bytes from In.
std::unique_ptr<TParagraphItem> TParagraphItem::Read(TByteReader& In)
{
    TParaFormat f;
    f.Read(In);
    return InitFrom(f);
}

void TParagraphItem::Write(TByteWriter& Out) const { FAttributes.Write(Out); }

// Any non-zero style counts here, unlike HasBoxBorder, which needs the upper bits.
void TParagraphItem::UpdateHasBorder()
{
    const TBorder& b = FAttributes.ptBorder;
    FHasBorder = b.btLeft.beStyle != 0 || b.btTop.beStyle != 0 || b.btRight.beStyle != 0 || b.btBottom.beStyle != 0;
}

// Drops the cached bullet so the next draw builds it from the new character and size.
void TParagraphItem::SetFormat(const TParaFormat& Value)
{
    FAttributes = Value;
    UpdateHasBorder();
    FBullet.reset();
}

void TParagraphItem::SetBorder(const TBorder& Value)
{
    FAttributes.ptBorder = Value;
    UpdateHasBorder();
}

// Stricter than SameAs: edge spacing and colour are compared even for edges with no style, and
// bullet details even when there is no bullet. RemoveSames merges only formats equal by this test.
bool TParagraphItem::CompareWith(const TParagraphItem& Para) const
{
    const TParaFormat& a = FAttributes;
    const TParaFormat& b = Para.FAttributes;
    if (!SameIndents(a, b) || a.ptShading != b.ptShading || !SameSpacing(a, b))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!SameEdgeExactly(*Edges(a.ptBorder, i), *Edges(b.ptBorder, i)))
            return false;
    if (a.ptBullet.blPresent != b.ptBullet.blPresent || !SameBulletDetails(a.ptBullet, b.ptBullet))
        return false;
    return SameTabs(a, b);
}

// Edge spacing and colour matter only where an edge is drawn, and bullet details only when a
// bullet is present, so formats that differ only in unseen fields match.
bool TParagraphItem::SameAs(const TParaFormat& Para) const
{
    const TParaFormat& a = FAttributes;
    const TParaFormat& b = Para;
    if (!SameIndents(a, b) || a.ptShading != b.ptShading || !SameSpacing(a, b))
        return false;
    for (int i = 0; i < 4; ++i) {
        const TBorderEdge& x = *Edges(a.ptBorder, i);
        const TBorderEdge& y = *Edges(b.ptBorder, i);
        if (x.beStyle != y.beStyle)
            return false;
        if (x.beStyle != 0 && (x.beSpace != y.beSpace || x.beColor != y.beColor))
            return false;
    }
    if (a.ptBullet.blPresent != b.ptBullet.blPresent)
        return false;
    if (a.ptBullet.blPresent && !SameBulletDetails(a.ptBullet, b.ptBullet))
        return false;
    return SameTabs(a, b);
}

// Size is blSize scaled and rounded (10 at scale 1.5 gives 15); a size of 0 uses 12. The shape is
// kept until SetFormat or EnlargeReduceSize clears it.
TSymbolObject* TParagraphItem::CreateBullet()
{
    if (!FBullet) {
        const float scale = EditorInfo ? EditorInfo->eiScale : 1.0f;
        const TBullet& b = FAttributes.ptBullet;
        const float size = b.blSize > 0 ? float(Round(b.blSize * scale)) : 12.0f;
        FBullet = CreateSymbolObject(b.blChar, size);
        if (FBullet)
            FBullet->AlignOriginToZero();
    }
    return FBullet.get();
}

// Centres the bullet in the blIndent gap left of x. For example, blIndent 0.3 is 28.8 px; with an
// 8 px symbol, left = x - (28.8 - 8) / 2 - 8 = x - 18.4, then scaled. Vertically it is centred in
// LineHeight.
void TParagraphItem::DrawBullet(TCanvas& Canvas, float x, float y, int32_t LineHeight)
{
    TSymbolObject* shape = CreateBullet();
    if (!shape)
        return;
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TBullet& b = FAttributes.ptBullet;
    const float w = shape->Width() / s;
    const float left = (x - float(b.blIndent * 96 - w) / 2 - w) * s;
    const float top = y * s + (float(LineHeight) - shape->Height()) / 2;
    shape->Draw(Canvas, { left, top }, ColorToAlphaColor(b.blColor), 1.0f);
}

// Places the bullet left of the line's text region, as above. Its bottom sits on the baseline plus
// the line's extra height.
void TParagraphItem::DrawBullet(TCanvas& Canvas, float y, const TLineInfo& ALine)
{
    TSymbolObject* shape = CreateBullet();
    if (!shape)
        return;
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TBullet& b = FAttributes.ptBullet;
    const float w = shape->Width() / s;
    const float left = float(ALine.tmRegion.Left) - float(b.blIndent * 96 - w) / 2 - w;
    const float top = y + ALine.tmBaseline + ALine.tmLineRegion.MoreHeight - shape->Height() / s;
    shape->Draw(Canvas, { left * s, top * s }, ColorToAlphaColor(b.blColor), 1.0f);
}

// tmTopBorder and tmBottomBorder say the neighbouring paragraph shares this box, so that edge is
// hidden. Independently, a line that is not the paragraph's first hides its top, and one that does
// not end the paragraph hides its bottom; a one-line paragraph keeps both. Requires EditorInfo to
// be set.
void TParagraphItem::GetLineBorder(TRect& Rect, TBorder& Edges) const
{
    const TLineInfo& line = EditorInfo->eiCurrentLine;
    Edges = FAttributes.ptBorder;
    bool noTop = line.tmTopBorder;
    bool noBottom = line.tmBottomBorder;
    const bool endsPara = line.tmBreakPara || line.tmEndOfDoc;
    if (line.tmFirstLine && !endsPara)
        noBottom = true;
    else if (!line.tmFirstLine && endsPara)
        noTop = true;
    else if (!line.tmFirstLine && !endsPara)
        noTop = noBottom = true;
    if (noTop)
        Edges.btTop.beStyle = 0;
    if (noBottom)
        Edges.btBottom.beStyle = 0;
    Rect = line.tmParaRegion;
    // When the box ends here, the rectangle grows by the space after, converted from points to
    // pixels: 6 pt gives 8 px. The space before is added the same way on a first line.
    if (!line.tmBottomBorder && line.tmBreakPara)
        Rect.Bottom += FAttributes.ptAfter * 96 / 72;
    if (!line.tmTopBorder && line.tmFirstLine)
        Rect.Top -= FAttributes.ptBefore * 96 / 72;
}

void TParagraphItem::DrawParaBorder(TCanvas& Canvas)
{
    if (!EditorInfo)
        return;
    TRect rect;
    TBorder edges;
    GetLineBorder(rect, edges);
    DrawBorder(Canvas, rect, edges, EditorInfo->eiScale);
}

// Only explicit sizes change; a size of 0 keeps its default 12.
void TParagraphItem::EnlargeReduceSize(int32_t AInc)
{
    if (FAttributes.ptBullet.blSize > 0) {
        FAttributes.ptBullet.blSize = int16_t(FAttributes.ptBullet.blSize + AInc);
        FBullet.reset();
    }
}

// Maps the shading, the bullet colour and all four edge colours through Map.
void TParagraphItem::MapColours(TColor (*Map)(TColor))
{
    FAttributes.ptShading = Map(FAttributes.ptShading);
    FAttributes.ptBullet.blColor = Map(FAttributes.ptBullet.blColor);
    for (TBorderEdge* e : { &FAttributes.ptBorder.btLeft, &FAttributes.ptBorder.btTop, &FAttributes.ptBorder.btRight,
             &FAttributes.ptBorder.btBottom })
        e->beColor = Map(e->beColor);
}

void TParagraphItem::Monochrome() { MapColours(BlackOrWhite); }

void TParagraphItem::GrayScale() { MapColours(Grey); }

// The right indent is not scaled, and default tabs stay at their fixed positions.
void TParagraphItem::Scale(double Value)
{
    FAttributes.ptIndent.inFirst *= Value;
    FAttributes.ptIndent.inLeft *= Value;
    ScaleTabs(Value);
}

void TParagraphItem::ScaleTabs(double Value)
{
    for (TTab& tab : FAttributes.ptTabs)
        if (!tab.tbDefault)
            tab.tbPosition *= Value;
}

// Draws a miniature of the paragraph. k maps document pixels onto the preview's width: a 205 px
// preview of an 800 px page gives k = 0.25, so a 1-inch left indent shows as 24 px. A grey ruler
// fills the top 8 px, the shaded, bordered box starts at row 9, three sample lines follow at rows
// 18, 26 and 34 (the last 18 px shorter), and custom tabs are ticked on the ruler. Width 0 makes k
// 0, so all indents collapse.
void TParagraphItem::PreviewPara(TCanvas& ACanvas, const TRect& Rt, int32_t Width)
{
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TParaFormat& f = FAttributes;
    const double k = Width > 0 ? (Rt.Width() - 5) / double(Width) : 0;
    const double L = f.ptIndent.inLeft * 96 * k;
    const double R = f.ptIndent.inRight * 96 * k;
    const double F = f.ptIndent.inFirst * 96 * k;
    const bool hangingBullet = f.ptBullet.blPresent && f.ptBullet.blHanging;
    auto fill = [&](double l, double t, double r, double b, TAlphaColor color) {
        ACanvas.Fill().Kind = TBrushKind::Solid;
        ACanvas.Fill().Color = color;
        ACanvas.FillRect(TRectF { float(l * s), float(t * s), float(r * s), float(b * s) }, 0, 0, crAll, 1);
    };
    fill(Rt.Left, Rt.Top, Rt.Right, Rt.Top + 8, 0xFFC0C0C0u);
    // The box starts where the paragraph's leftmost ink starts: before the bullet gap for a
    // hanging bullet, at left + first for a negative first indent, or at the left indent
    // otherwise.
    const double x0 = hangingBullet ? Rt.Left + L - f.ptBullet.blIndent * 96 * k : F < 0 ? Rt.Left + L + F : Rt.Left + L;
    fill(x0, Rt.Top + 9, Rt.Right, Rt.Bottom, ColorToAlphaColor(f.ptShading));
    DrawBorder(ACanvas, TRect { Round(x0), Rt.Top + 9, Rt.Right, Rt.Bottom }, f.ptBorder, s);

    TStrokeBrush& stroke = ACanvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.SetDash(TStrokeDash::Solid);
    stroke.Color = 0xFFC0C0C0u;
    stroke.Thickness = 3 * s;
    // Sample lines keep 8 px inside a drawn left or right edge.
    const double B = f.ptBorder.btLeft.beStyle != 0 ? L + 8 : L;
    const double C = f.ptBorder.btRight.beStyle != 0 ? R + 8 : R;
    auto sample = [&](double y, double x1, double x2) {
        const float yy = float(y * s) + stroke.Thickness / 2;
        ACanvas.DrawLine({ float(x1 * s), yy }, { float(x2 * s), yy }, 1);
    };
    sample(Rt.Top + 18, Rt.Left + B + (hangingBullet ? 0 : F), Rt.Right - C - 2);
    sample(Rt.Top + 26, Rt.Left + B, Rt.Right - C - 2);
    sample(Rt.Top + 34, Rt.Left + B, Rt.Right - C - 20);
    // The bullet is drawn on the second sample line.
    if (f.ptBullet.blPresent)
        DrawBullet(ACanvas, float(Rt.Left + B), float(Rt.Top + 27), 16);
    stroke.Color = 0xFFFFFFFFu;
    stroke.Thickness = s;
    for (const TTab& tab : f.ptTabs) {
        if (tab.tbDefault)
            continue;
        const float x = float((Rt.Left + tab.tbPosition * 96 * k) * s);
        ACanvas.DrawLine({ x, float((Rt.Top + 6) * s) }, { x, float((Rt.Top + 8) * s) }, 1);
    }
}

namespace {

// The localised pieces of a paragraph description. Kinds is indexed by the line spacing kind 0..5.
struct TParaDescriptionTexts {
    const char16_t* Shading;
    const char16_t* Borders;
    const char16_t* Edges[4];
    const char16_t* Bullet;
    const char16_t* BulletYes;
    const char16_t* BulletNo;
    const char16_t* TabCount;
    const char16_t* Before;
    const char16_t* After;
    const char16_t* LineSpacing;
    const char16_t* Kinds[6];
};

constexpr TParaDescriptionTexts kEnglishParaTexts = { u"     Shading: ", u"; Borders: ",
    { u"Left ", u"Top ", u"Right ", u"Bottom " }, u"     Bullet: ", u"Yes; Bullet character: ", u"No.",
    u"     Tab count: ", u"     Before: ", u"pt; After: ", u"pt; Line spacing: ",
    { u"Single", u"1.5 lines", u"Double", u"At least", u"Exactly", u"Multiply" } };
constexpr TParaDescriptionTexts kVietnameseParaTexts = { u"     Màu nền: ", u"; Khung: ",
    { u"Trái ", u"Trên ", u"Phải ", u"Dưới " }, u"     Hoa thị: ", u"Có; Ký tự hoa thị: ", u"Không.",
    u"     Số vị trí tab: ", u"     Đầu đoạn:", u" pt; Cuối đoạn:", u" pt; Khoảng cách dòng: ",
    { u"Đơn", u"Gấp rưỡi", u"Gấp đôi", u"Tối thiểu", u"Quy định", u"Gấp bội" } };

// Builds a multi-line description using ~B ... ~b markers around the heading. The heading and the
// margins line are in English in both languages. Indents print in inches and shading as R,G,B.
// Only edges with a style are listed, and only non-default tabs are counted. A line spacing kind
// of 6 or more appends no name.
QString DescribePara(const TParaFormat& f, const TParaDescriptionTexts& t)
{
    auto s = [](const char16_t* text) { return QString::fromUtf16(text); };
    auto number = [](double v) { return QString::number(v, 'g', 7); };
    QString d = QStringLiteral("~BParagraph format:~b\r\n");
    d += QStringLiteral("     Margins: First line: ") + number(f.ptIndent.inFirst) + QStringLiteral("\"; Left: ")
        + number(f.ptIndent.inLeft) + QStringLiteral("\"; Right: ") + number(f.ptIndent.inRight)
        + QStringLiteral("\"\r\n");
    d += s(t.Shading) + QString::number(GetRValue(f.ptShading)) + u',' + QString::number(GetGValue(f.ptShading)) + u','
        + QString::number(GetBValue(f.ptShading)) + s(t.Borders);
    for (int i = 0; i < 4; ++i)
        if (Edges(f.ptBorder, i)->beStyle != 0)
            d += s(t.Edges[i]);
    d += QStringLiteral("\r\n") + s(t.Bullet);
    if (f.ptBullet.blPresent)
        d += s(t.BulletYes) + QString::number(f.ptBullet.blChar) + QStringLiteral("; Font: ") + f.ptBullet.FaceName();
    else
        d += s(t.BulletNo);
    const auto tabs = std::count_if(f.ptTabs.begin(), f.ptTabs.end(), [](const TTab& tab) { return !tab.tbDefault; });
    d += QStringLiteral("\r\n") + s(t.TabCount) + QString::number(tabs);
    d += QStringLiteral("\r\n") + s(t.Before) + QString::number(f.ptBefore) + s(t.After) + QString::number(f.ptAfter)
        + s(t.LineSpacing);
    const uint16_t kind = LoWord(f.ptLineSpacing);
    if (kind < 6)
        d += s(t.Kinds[kind]);
    return d;
}

} // namespace

// The Vietnamese form; EnglishDescription below gives the same content in English.
QString TParagraphItem::Description() const { return DescribePara(FAttributes, kVietnameseParaTexts); }

QString TParagraphItem::EnglishDescription() const { return DescribePara(FAttributes, kEnglishParaTexts); }

// TEditorParagraphs

TEditorParagraphs::TEditorParagraphs(TEditorInfo* AInfo)
    : FEditorInfo(AInfo)
{
}

TEditorParagraphs::~TEditorParagraphs() = default;

// Starts from alignment 3, no indents, no edges (each with 2-point spacing) and no shading. Only
// tabs, bullet and spacing come from the editor's defaults, or from DefaultFormat when there is no
// editor.
void TEditorParagraphs::CreateDefaultPara()
{
    TBorder border;
    for (TBorderEdge* e : { &border.btLeft, &border.btTop, &border.btRight, &border.btBottom })
        e->beSpace = 2.0;
    auto item = std::make_unique<TParagraphItem>(TIndent {}, uint8_t(3), border, kNoShading);
    const TParaFormat defaults = FEditorInfo ? FEditorInfo->GetDefaultParaFormat() : TParagraphItem::DefaultFormat();
    TParaFormat f = item->Format();
    f.ptTabs = defaults.ptTabs;
    f.ptBullet = defaults.ptBullet;
    f.ptBefore = defaults.ptBefore;
    f.ptAfter = defaults.ptAfter;
    f.ptLineSpacing = defaults.ptLineSpacing;
    item->SetFormat(f);
    item->EditorInfo = FEditorInfo;
    FList.push_back(std::move(item));
}

// Attaches the item to this table's editor, which DrawBullet and DrawParaBorder read.
void TEditorParagraphs::Add(std::unique_ptr<TParagraphItem> Para)
{
    Para->EditorInfo = FEditorInfo;
    FList.push_back(std::move(Para));
}

// An index outside the table falls back to format 0; only an empty table throws.
TParagraphItem* TEditorParagraphs::GetFormatItem(int32_t Index) const
{
    if (FList.empty())
        throw EListError(QStringLiteral("Argument out of range"));
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : FList[0].get();
}

TParagraphItem* TEditorParagraphs::GetParaOfIndex(int32_t Position) { return GetFormatItem(GetParaAttr(Position)); }

// Answers the first paragraph mark at or after idx, or Length when none follows. In "ab\r\ncd",
// index 0 gives 2; index 3, the LF, gives 6, the terminator.
int32_t TEditorParagraphs::MarkAt(int32_t idx) const
{
    const TTextView v = ViewOf(FEditorInfo);
    int32_t p = std::clamp(idx, 0, v.Length);
    while (!IsParaMark(v, p))
        ++p;
    return p;
}

// A byte past the table is clamped to the last format and written back. With 3 formats, a byte of
// 7 becomes 2 in the text too. An empty table leaves the byte as it is.
uint8_t TEditorParagraphs::GetParaAttr(int32_t idx)
{
    const TTextView v = ViewOf(FEditorInfo);
    const int32_t p = MarkAt(idx);
    uint8_t b = v.Formats[p];
    if (!FList.empty() && int32_t(b) + 1 > Count()) {
        b = uint8_t(Count() - 1);
        v.Formats[p] = b;
    }
    return b;
}

void TEditorParagraphs::SetParaAttr(int32_t idx, uint8_t ParaIndex)
{
    const TTextView v = ViewOf(FEditorInfo);
    const int32_t p = MarkAt(idx);
    v.Formats[p] = ParaIndex;
    // When the mark is a CR LF that ends the text, the empty paragraph after it, whose mark is the
    // terminator, takes the same format. For example, in "ab\r\n" (length 4) the marks at 2 and 4
    // are both set.
    if (p < v.Length && p + 2 == v.Length)
        v.Formats[p + 2] = ParaIndex;
}

// At the terminator this reads the byte at Length + 1.
uint8_t TEditorParagraphs::GetParaAlign(int32_t idx) const
{
    const TTextView v = ViewOf(FEditorInfo);
    return v.Formats[MarkAt(idx) + 1] & 3;
}

void TEditorParagraphs::SetParaAlign(int32_t idx, uint8_t Align)
{
    const TTextView v = ViewOf(FEditorInfo);
    const int32_t p = MarkAt(idx);
    // Keeps the upper six bits of the byte; the same CR LF case mirrors the alignment to the
    // terminator's byte at p + 3.
    v.Formats[p + 1] = uint8_t((v.Formats[p + 1] & ~3) | (Align & 3));
    if (p < v.Length && p + 2 == v.Length)
        v.Formats[p + 3] = uint8_t((v.Formats[p + 3] & ~3) | (Align & 3));
}

uint16_t TEditorParagraphs::GetParaWord(int32_t idx) const
{
    const TTextView v = ViewOf(FEditorInfo);
    const int32_t p = MarkAt(idx);
    // The format index is the low byte and the alignment byte the high one: format 4 with
    // alignment byte 2 gives 0x0204.
    return uint16_t(v.Formats[p] | (v.Formats[p + 1] << 8));
}

void TEditorParagraphs::SetParaWord(int32_t idx, uint16_t WordAttr)
{
    const TTextView v = ViewOf(FEditorInfo);
    const int32_t p = MarkAt(idx);
    v.Formats[p] = uint8_t(WordAttr);
    v.Formats[p + 1] = uint8_t(WordAttr >> 8);
}

// Answers the index just after the previous CR, skipping its LF. In "ab\r\ncd", index 5 gives 4;
// index 3 (the LF) steps back to the CR, so the search starts before it and gives 0.
int32_t TEditorParagraphs::StartParaIndex(int32_t idx) const
{
    const TTextView v = ViewOf(FEditorInfo);
    int32_t i = std::clamp(idx, 0, v.Length);
    // An LF belongs to the CR before it.
    if (i > 0 && i < v.Length && v.Text[i] == 10 && v.Text[i - 1] == 13)
        --i;
    for (int32_t j = i - 1; j >= 0; --j)
        if (v.Text[j] == 13)
            return j + (j + 1 < v.Length && v.Text[j + 1] == 10 ? 2 : 1);
    return 0;
}

// One past the mark, so for a CR LF this is the LF: in "ab\r\ncd", index 0 gives 3.
int32_t TEditorParagraphs::EndOfParaIndex(int32_t idx) const { return MarkAt(idx) + 1; }

// Walks back to the nearest LF and reads the format byte of the CR before it, which ends the
// previous paragraph. In "ab\r\ncd", index 5 finds the LF at 3 and answers the byte at 2. Index 1
// finds no LF and answers -1, as does a byte past the table.
int32_t TEditorParagraphs::GetPrevParaIndex(int32_t idx) const
{
    const TTextView v = ViewOf(FEditorInfo);
    int32_t i = std::clamp(idx, 0, v.Length);
    while (i > 0 && v.Text[i] != 10)
        --i;
    if (v.Text[i] == 10 && i > 0) {
        const uint8_t b = v.Formats[i - 1];
        return b < Count() ? b : -1;
    }
    return -1;
}

// Finds this paragraph's mark, then the next mark after it (MarkAt skips the LF). It answers -1
// from the last paragraph or past the text.
int32_t TEditorParagraphs::GetNextParaIndex(int32_t idx) const
{
    const TTextView v = ViewOf(FEditorInfo);
    if (idx >= v.Length)
        return -1;
    const int32_t p = MarkAt(idx);
    if (p >= v.Length)
        return -1;
    const int32_t q = MarkAt(p + 1);
    const uint8_t b = v.Formats[q];
    return b <= Count() - 1 ? b : -1;
}

// Resolves the paragraph's format and fills eiCurrentLine with its alignment, whether the box is
// shared with the previous and next paragraphs, and the text, paragraph and background regions.
// FList.at throws only when the table is empty, since GetParaAttr otherwise clamps the byte.
TParagraphItem* TEditorParagraphs::GetParaInfo(int32_t idx, bool FirstLine)
{
    TLineInfo& line = FEditorInfo->eiCurrentLine;
    TParagraphItem* item = FList.at(size_t(GetParaAttr(idx))).get();
    line.tmAlignment = GetParaAlign(idx);
    const int32_t prevIndex = GetPrevParaIndex(idx);
    const int32_t nextIndex = GetNextParaIndex(idx);
    TParagraphItem* prev = prevIndex >= 0 ? FList[size_t(prevIndex)].get() : nullptr;
    TParagraphItem* next = nextIndex >= 0 ? FList[size_t(nextIndex)].get() : nullptr;
    line.tmTopBorder = SameBorderBox(prev, item);
    line.tmBottomBorder = SameBorderBox(next, item);
    line.tmSamePrevPara = prev == item;
    line.tmSameNextPara = next == item;

    const TParaFormat& f = item->Format();
    // Indents come from stored formats: they are kept within what a line
    // region holds, so that no sum below overflows.
    auto pixels = [](double inches) { return int64_t(std::clamp(Round(inches * 96), -32768, 32767)); };
    auto edge = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    const TRect& bounds = FEditorInfo->eiBoundRect;
    const int64_t left = int64_t(bounds.Left) + pixels(f.ptIndent.inLeft);
    const int64_t right = int64_t(bounds.Right) - pixels(f.ptIndent.inRight);
    const int64_t first = pixels(f.ptIndent.inFirst);
    // 2 * 96 / 72 is integer arithmetic and gives 2 px.
    const int64_t leftBorder = f.ptBorder.btLeft.beStyle != 0 ? 2 * 96 / 72 : 0;
    const int64_t rightBorder = f.ptBorder.btRight.beStyle != 0 ? 2 : 0;
    const bool indentFirst = FirstLine && (!f.ptBullet.blPresent || !f.ptBullet.blHanging);
    line.tmRegion = bounds;
    // With bounds.Left 0, a 0.5-inch left indent (48 px), a 0.25-inch first indent (24 px) and a
    // left edge, the first line starts at 48 + 24 + 5 + 2 = 79 and later lines at 55. A hanging
    // bullet keeps the first line at 55 too.
    line.tmRegion.Left = edge(left + (indentFirst ? first : 0) + 5 + leftBorder);
    line.tmRegion.Right = edge(right - 5 - rightBorder);
    line.tmLeftIndent = edge(left + 5 + leftBorder);
    // A negative first indent widens the paragraph region leftward: 48 - 24 = 24 for a first
    // indent of -0.25 inch.
    line.tmParaRegion.Left = edge(first <= 0 ? left + first : left);
    line.tmParaRegion.Right = edge(right);
    line.tmBkgndRegion = bounds;
    line.tmFirstLine = FirstLine;
    line.tmLineRegion.Left = int16_t(line.tmRegion.Left);
    line.tmLineRegion.Right = int16_t(line.tmRegion.Right);
    line.tmLineRegion.MoreHeight = 0;
    return item;
}

int32_t TEditorParagraphs::AddParaFormat(const TParaFormat& Para)
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->SameAs(Para))
            return int32_t(i);
    return StoreFormat(Para);
}

// An equal format is reused. When the table holds kMaxParagraphFormats this answers Count(), an
// index past the table that GetParaAttr later clamps to the last format. A document that uses a
// template gets its last format and never a new one. Other non-template documents overwrite the
// first format no mark uses; a template document always appends.
uint8_t TEditorParagraphs::StoreFormat(const TParaFormat& Format)
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->SameAs(Format))
            return uint8_t(i);
    if (Count() >= kMaxParagraphFormats)
        return uint8_t(Count());
    if (FEditorInfo && FEditorInfo->eiEditorType == dtUseTemplate)
        return uint8_t(std::max(0, Count() - 1));
    if (!FEditorInfo || FEditorInfo->eiEditorType != dtTemplate) {
        const int32_t slot = FirstUnusedFormat();
        if (slot >= 0) {
            FList[size_t(slot)]->SetFormat(Format);
            return uint8_t(slot);
        }
    }
    Add(TParagraphItem::InitFrom(Format));
    return uint8_t(Count() - 1);
}

// Scans every mark, the terminator included.
bool TEditorParagraphs::IsFormatUsed(int32_t ID) const
{
    if (!FEditorInfo)
        return false;
    const TTextView v = ViewOf(FEditorInfo);
    for (int32_t p = 0; p <= v.Length; ++p)
        if (IsParaMark(v, p) && v.Formats[p] == ID)
            return true;
    return false;
}

int32_t TEditorParagraphs::FirstUnusedFormat() const
{
    // The terminator counts: the last paragraph's format is in use too.
    for (int32_t id = 0; id < Count(); ++id)
        if (!IsFormatUsed(id))
            return id;
    return -1;
}

// Marks from the start of the caret's (or selection's) first paragraph to one past its last
// paragraph's mark are ignored, so only uses elsewhere count. A document using a template always
// answers true.
bool TEditorParagraphs::IsFormatUsedOutside(int32_t ID)
{
    if (FEditorInfo->eiEditorType == dtUseTemplate)
        return true;
    int32_t low = int32_t(FEditorInfo->eiIndex);
    int32_t high = low;
    if (FEditorInfo->eiSelecting) {
        low = int32_t(std::min(FEditorInfo->eiSelStart, FEditorInfo->eiSelEnd));
        high = int32_t(std::max(FEditorInfo->eiSelStart, FEditorInfo->eiSelEnd));
    }
    const int32_t S = StartParaIndex(low);
    const int32_t E = EndOfParaIndex(high);
    const TTextView v = ViewOf(FEditorInfo);
    for (int32_t p = 0; p <= v.Length; ++p) {
        if (p >= S && p <= E)
            continue;
        if (IsParaMark(v, p) && v.Formats[p] == ID)
            return true;
    }
    return false;
}

// Changes the format of the paragraphs at the caret or selection, whose current format is ID. An
// equal format is reused. If ID is also used elsewhere a separate format is stored; otherwise
// format ID is rewritten in place. For example, if format 2 is used only by the selection, format
// 2 itself changes.
uint8_t TEditorParagraphs::GetFormat(int32_t ID, const TParaFormat& Format)
{
    const uint32_t caret = FEditorInfo->eiSelecting ? FEditorInfo->eiSelStart : FEditorInfo->eiIndex;
    // Clamps the caret paragraph's format byte to the table before any comparison.
    GetParaAttr(int32_t(std::min<uint32_t>(caret, uint32_t(FEditorInfo->TextLength()))));
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->SameAs(Format))
            return uint8_t(i);
    if (IsFormatUsedOutside(ID))
        return StoreFormat(Format);
    if (ID < 0 || ID >= Count())
        throw EListError(QStringLiteral("Argument out of range"));
    FList[size_t(ID)]->SetFormat(Format);
    return uint8_t(ID);
}

TColor TEditorParagraphs::GetParaColor(int32_t Index) const
{
    if (Index < 0)
        throw EListError(QStringLiteral("Argument out of range"));
    // An index past the table reads as no shading, and setting one is ignored below.
    return Index < Count() ? FList[size_t(Index)]->Shading() : kNoShading;
}

void TEditorParagraphs::SetParaColor(int32_t Index, TColor AColor)
{
    if (Index < 0)
        throw EListError(QStringLiteral("Argument out of range"));
    if (Index < Count())
        FList[size_t(Index)]->SetShading(AColor);
}

void TEditorParagraphs::EnlargeReduceSize(int32_t AInc)
{
    for (auto& item : FList)
        item->EnlargeReduceSize(AInc);
}

void TEditorParagraphs::Monochrome()
{
    for (auto& item : FList)
        item->Monochrome();
}

void TEditorParagraphs::GrayScale()
{
    for (auto& item : FList)
        item->GrayScale();
}

void TEditorParagraphs::Scale(double Value)
{
    for (auto& item : FList)
        item->Scale(Value);
}

void TEditorParagraphs::ScaleTabs(double Value)
{
    for (auto& item : FList)
        item->ScaleTabs(Value);
}

// Marks on ID fall back to format 0 and higher ones move down by one, so they keep naming the same
// formats. Deleting 1 from [A, B, C] turns marks 2 into 1 (still C) and marks 1 into 0 (A).
void TEditorParagraphs::DeleteFormat(int32_t ID)
{
    if (ID < 0 || ID >= Count())
        return;
    if (FEditorInfo) {
        // Every paragraph mark, the terminator's included.
        const TTextView v = ViewOf(FEditorInfo);
        for (int32_t p = 0; p <= v.Length; ++p) {
            if (!IsParaMark(v, p))
                continue;
            if (v.Formats[p] == ID)
                v.Formats[p] = 0;
            else if (v.Formats[p] > ID)
                --v.Formats[p];
        }
    }
    FList.erase(FList.begin() + ID);
}

void TEditorParagraphs::ReplaceFormatIndex(int32_t From, int32_t To)
{
    const TTextView v = ViewOf(FEditorInfo);
    for (int32_t p = 0; p <= v.Length; ++p)
        if (IsParaMark(v, p) && v.Formats[p] == From)
            v.Formats[p] = uint8_t(To);
}

// Working from the end, each format equal by CompareWith to another has its marks moved there and
// is deleted. When the match j lies above i, DeleteFormat's renumbering moves those marks to j -
// 1, which is where that format now sits. Then unused formats are dropped from the end, always
// keeping at least one.
void TEditorParagraphs::RemoveSames()
{
    if (Count() <= 1)
        return;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // Deletions earlier in the loop can leave i past the end of the shortened table.
        if (i >= Count())
            continue;
        for (int32_t j = 0; j < Count(); ++j) {
            if (j == i || !FList[size_t(i)]->CompareWith(*FList[size_t(j)]))
                continue;
            if (FEditorInfo)
                ReplaceFormatIndex(i, j);
            if (Count() > 1)
                DeleteFormat(i);
            break;
        }
    }
    if (Count() == 1)
        return;
    for (int32_t id = Count() - 1; id >= 0; --id)
        if (id < Count() && Count() > 1 && !IsFormatUsed(id))
            DeleteFormat(id);
}

// Written in table order, so the format bytes in the text stay valid indexes after reading back.
void TEditorParagraphs::SaveTo(TByteWriter& Out) const
{
    for (const auto& item : FList)
        item->Write(Out);
}

void TEditorParagraphs::SaveToStream(TStream& AStream) const
{
    QByteArray bytes;
    TByteWriter out(bytes);
    SaveTo(out);
    AStream.WriteBytes(bytes);
}

// Replaces the table only; the marks' format bytes are not changed.
void TEditorParagraphs::Assign(const std::vector<TParaFormat>& Records)
{
    std::vector<std::unique_ptr<TParagraphItem>> items;
    items.reserve(Records.size());
    for (const TParaFormat& f : Records) {
        auto item = TParagraphItem::InitFrom(f);
        item->EditorInfo = FEditorInfo;
        items.push_back(std::move(item));
    }
    FList = std::move(items);
}

// Checks that the stream holds all ACount records before reading any of them; a short stream
// answers false and leaves the table as it was. A count of 0 empties the table.
bool TEditorParagraphs::Read(TStream& f, uint16_t ACount)
{
    const int64_t bytes = int64_t(ACount) * int64_t(TParaFormat::kSize);
    if (f.Size() - f.Position() < bytes)
        return false;
    const QByteArray block = f.ReadBytes(bytes);
    TByteReader in(block);
    std::vector<TParaFormat> records(ACount);
    for (TParaFormat& r : records)
        r.Read(in);
    Assign(records);
    return true;
}

} // namespace mirelo
