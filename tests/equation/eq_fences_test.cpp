/*
 * Tests fence, bar and symbol-character elements, from the outline fitting of a single fence glyph
 * up to whole rows that are laid out, drawn to a recording canvas and read back from every stored
 * form. Symbols builds an in-memory table of plain rectangles, with optional overrides, and
 * TScopedSymbolSource installs it for one test. Polyline gives outlines whose entries can each be
 * told apart, and Points flattens any path so that entries can be compared by index. Holding
 * places one element in a row at base point (10, 40), and the expected left edges and baselines
 * are worked out from that point. Canvas tests run Layout before Record and Draw, and they compare
 * against pixels at scale 2.
 */
#include "eq_canvas_support.h"
#include "eq_test_support.h"

#include "base/general_types.h"
#include "equation/eq_fences.h"
#include "equation/equation_codecs.h"
#include "equation/equation_forms.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace mirelo {

namespace {

using test::Dump;
using test::MakeRun;
using TOp = TRecordingCanvas::TOp;

// The rectangle every symbol is unless a test says otherwise: 100 x 50 design
// units, baseline 40; at 12 points on a canvas of scale 2 (0.16 pixels per
// unit) 16 x 8 pixels.
const QString kRect = QStringLiteral("M0,0 L100,0 L100,50 L0,50 L0,0 Z");

// Adds 150 records in order, and the map's keys count them from 1, so a key outside 1..150 is
// ignored. Every record not named in the map gets kRect.
std::unique_ptr<TMemorySymbolSource> Symbols(std::map<int, QString> special = {})
{
    auto source = std::make_unique<TMemorySymbolSource>();
    for (int i = 1; i <= 150; ++i) {
        const auto it = special.find(i);
        source->Add({ it != special.end() ? it->second : kRect, 50, 40 });
    }
    return source;
}

// A polyline of n editable entries, each at its own place: entry k at
// (3k, (37k) mod 50 + 10), so no two entries share a point.
TPathData Polyline(int n)
{
    TPathData p;
    p.MoveTo({ 0, 10 });
    // Entry k sits at x = 3k, with y in 10..59. For example, k = 1 gives (3, 47) and k = 2 gives
    // (6, 34). With n = 1 only the MoveTo entry exists.
    for (int k = 1; k < n; ++k)
        p.LineTo({ 3.0f * k, float((37 * k) % 50 + 10) });
    return p;
}

// Reads one point per entry, in entry order, through TPathDataEx, so the tests can check entry i
// of the input against entry i of a fitted path.
std::vector<TPointF> Points(const TPathData& p)
{
    TPathDataEx ex;
    ex.PathFrom(p);
    std::vector<TPointF> out;
    for (int32_t i = 0; i < ex.Count(); ++i)
        out.push_back(ex.GetPoints(i).Point);
    return out;
}

// The rectangles of Symbols(), counting the symbols read.
class TCountingSource final : public TSymbolSource {
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the source.
    explicit TCountingSource(int& reads)
        : FReads(reads)
    {
    }
    int32_t SymbolCount() const override { return FInner->SymbolCount(); }
    std::optional<TSymbolRecord> Symbol(int32_t Index) const override
    {
        // Counts every lookup, including repeated ones, but SymbolCount is not counted, so the
        // tests see only the glyph reads.
        ++FReads;
        return FInner->Symbol(Index);
    }

private:
    std::unique_ptr<TMemorySymbolSource> FInner = Symbols();
    int& FReads;
};

class EqFences : public test::SynthCanvasTest {};

// A row holding one element, which the test keeps a pointer to.
template<typename T>
std::unique_ptr<TEquation> Holding(std::unique_ptr<T> item, T*& keep)
{
    // The pointer is taken before ownership moves into the row. It stays valid only while the
    // returned equation lives.
    keep = item.get();
    auto e = std::make_unique<TEquation>();
    e->SetBasePoint({ 10, 40 });
    e->Add(std::move(item));
    return e;
}

} // namespace

// Fitting a fence glyph: exactly the listed entries move, by the amount that
// brings the reference entry to the box's edge; all others keep their place.
TEST(EqFenceFitting, EachCodeMovesExactlyItsEntries)
{
    // Reference is the entry whose Y is brought to the box's bottom (ToBottom) or top, and every
    // entry in Moved shifts by that same amount.
    struct TStep {
        int Reference;
        bool ToBottom;
        std::set<int> Moved;
    };
    // Centred means the glyph is first placed halfway down the box rather than at its top, before
    // any step moves entries.
    struct TCase {
        uint8_t Code;
        bool Centred;
        std::vector<TStep> Steps;
    };
    // The brackets (91, 93) take one step. The braces take two steps, whose moved sets do not
    // overlap, so each half stretches on its own.
    const TCase cases[] = {
        { 91, false, { { 0, true, { 0, 1, 6, 7, 8 } } } },
        { 93, false, { { 2, true, { 2, 3, 4, 5 } } } },
        { 123, true, { { 9, false, { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 } }, { 23, true, { 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28 } } } },
        { 125, true, { { 24, false, { 20, 21, 22, 23, 24, 25, 26, 27, 28 } }, { 10, true, { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } } } },
    };
    const TPathData glyph = Polyline(30);
    const TRectF g = glyph.GetBounds();
    // The box is twice the glyph's height, so each step has room to move. With Polyline(30), y
    // spans 10..59, so g.Height() is 49 and box.Bottom is 298.
    const TRectF box { 100, 200, 100 + g.Width(), 200 + 2 * g.Height() }; // twice the glyph's height
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Code));
        // When centred, the glyph's top lands at box.Top + h/2, which leaves h/2 free above and
        // below it.
        const float top = c.Centred ? box.Top + (box.Height() - g.Height()) / 2 : box.Top;
        std::vector<TPointF> expected = Points(glyph);
        for (TPointF& p : expected)
            p = { p.X - g.Left + box.Left, p.Y - g.Top + top };
        for (const TStep& s : c.Steps) {
            // Steps run in order on the already-shifted points. For code 91, entry 0 (y = 10, the
            // glyph's top) is placed at 200, so dy = 298 - 200 = 98 and the entry lands on the
            // bottom edge.
            const float dy = (s.ToBottom ? box.Bottom : box.Top) - expected[size_t(s.Reference)].Y;
            for (int i : s.Moved)
                expected[size_t(i)].Y += dy;
        }
        const std::vector<TPointF> got = Points(FitFenceOutline(glyph, c.Code, box));
        // Fitting only moves entries. It must neither add nor drop any.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].X, expected[i].X) << "entry " << i;
            EXPECT_FLOAT_EQ(got[i].Y, expected[i].Y) << "entry " << i;
        }
        // the reference entries end on the box's edges
        for (const TStep& s : c.Steps)
            EXPECT_FLOAT_EQ(got[size_t(s.Reference)].Y, s.ToBottom ? box.Bottom : box.Top);
    }
}

TEST(EqFenceFitting, ParenthesesAndOtherCodesStretchTheWholeGlyph)
{
    const TPathData glyph = Polyline(12);
    const TRectF g = glyph.GetBounds();
    const TRectF box { 5, 7, 5 + g.Width(), 7 + 3 * g.Height() };
    // Every code other than the bracket and brace codes, including 0 and 200, scales the whole
    // outline onto the box. Its bounds must equal the box exactly, even though the box is three
    // times the glyph's height.
    for (int code : { 40, 41, 225, 241, 0, 200 }) {
        const TPathData fitted = FitFenceOutline(glyph, uint8_t(code), box);
        EXPECT_EQ(fitted.GetBounds(), box) << code;
        EXPECT_EQ(fitted.Count(), glyph.Count()) << code;
    }
}

TEST(EqFenceFitting, ShortOutlinesArePlacedUnfitted)
{
    // the built-in dot of a missing table has ten entries: braces would read
    // entries 23 and 24, a short bracket entry 8
    const TRectF box { 40, 60, 80, 160 };
    // Each outline has fewer entries than the fitting for its code would read or move. The outline
    // therefore keeps its size and is only placed at the box's left edge.
    for (auto [code, entries] : { std::pair { 123, 10 }, std::pair { 125, 10 }, std::pair { 91, 8 }, std::pair { 93, 3 } }) {
        const TPathData glyph = Polyline(entries);
        const TPathData fitted = FitFenceOutline(glyph, uint8_t(code), box);
        ASSERT_EQ(fitted.Count(), glyph.Count()) << code;
        const TRectF g = glyph.GetBounds();
        const TRectF f = fitted.GetBounds();
        EXPECT_FLOAT_EQ(f.Width(), g.Width()) << code;
        EXPECT_FLOAT_EQ(f.Height(), g.Height()) << code << " keeps its shape";
        EXPECT_FLOAT_EQ(f.Left, box.Left) << code;
    }
    // An empty outline stays empty rather than failing.
    EXPECT_TRUE(FitFenceOutline(TPathData(), 123, box).IsEmpty());
}

TEST(EqFenceStyles, StyleChoosesTheCharacterCodes)
{
    struct TCase {
        int Style, Left, Right;
    };
    // Styles 1 to 5 have their own pairs of codes. Style 0 and any style above 5 give 225 and 241.
    const TCase cases[] = { { 1, 40, 41 }, { 2, 91, 93 }, { 3, 123, 125 }, { 4, 91, 41 }, { 5, 40, 93 }, { 0, 225, 241 },
        { 6, 225, 241 }, { 9, 225, 241 }, { 255, 225, 241 } };
    for (const TCase& c : cases) {
        TEQFence f;
        f.SetFenceStyle(uint8_t(c.Style));
        EXPECT_EQ(f.LCharCode(), c.Left) << c.Style;
        EXPECT_EQ(f.RCharCode(), c.Right) << c.Style;
        // a read style gives the same codes
        auto e = std::make_unique<TEquation>();
        e->Add(std::make_unique<TEQFence>());
        // The style is set through the row, because the element was moved into it. The stream
        // round trip then checks that the codes come back from the stored style.
        static_cast<TEQFence*>(e->GetItem(0))->SetFenceStyle(uint8_t(c.Style));
        TMemoryStream s;
        e->Write(s);
        s.SetPosition(0);
        TEquation back;
        ASSERT_TRUE(back.Read(s));
        const auto* r = dynamic_cast<const TEQFence*>(back.GetItem(0));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->LCharCode(), c.Left) << c.Style;
        EXPECT_EQ(r->RCharCode(), c.Right) << c.Style;
    }
    // Codes that are not fence codes (0, 60, 255) get the same symbol index as 40.
    const std::map<int, int> glyphs { { 40, 140 }, { 41, 141 }, { 91, 142 }, { 93, 143 }, { 123, 36 }, { 125, 37 }, { 225, 144 },
        { 241, 145 }, { 0, 140 }, { 60, 140 }, { 255, 140 } };
    for (auto [code, glyph] : glyphs)
        EXPECT_EQ(FenceSymbolIndex(uint8_t(code)), glyph) << code;
}

TEST_F(EqFences, BothSidesReserveTheRightGlyphAndEmptyScriptsAreNotShown)
{
    // left "[" 150 units wide (24 pixels), right ")" 50 wide (8 pixels)
    TScopedSymbolSource scope(Symbols({ { 142, QStringLiteral("M0,50 L150,50 L150,0 L0,0 L0,0 L0,0 L0,50 L0,50 L0,50 Z") },
        { 141, QStringLiteral("M0,0 L50,0 L50,50 L0,50 Z") } }));
    auto c = Canvas();
    TEQFence* f = nullptr;
    auto e = Holding(std::make_unique<TEQFence>(), f);
    // Style 4 pairs left code 91 with right code 41, which are looked up as symbols 142 and 141.
    f->SetFenceStyle(4);
    f->Add(MakeRun(QStringLiteral("ab")));
    // A new fence starts with both script flags on, even though its script rows are empty.
    ASSERT_TRUE(f->HasSuper() && f->HasSub());
    Layout(*e, *c);
    const TRectF body = f->GetItem(0)->Region();
    // 8 pixels at scale 2 is 4 canvas units, and the right glyph's width is reserved on both sides
    // of the body.
    const float e4 = 8 / 2.0f; // the right glyph in canvas units
    // The gap is one spacing unit at 12 points: 12 / 12 * 96 / 72 = 4/3 canvas units.
    const float gap = 12.0f / 12 * 96 / 72;
    EXPECT_FLOAT_EQ(body.Left, 10 + e4 + gap);
    EXPECT_FLOAT_EQ(body.Width(), 6.0f);
    EXPECT_FLOAT_EQ(f->Rect().Left, body.Left - (e4 + gap));
    // Empty scripts add nothing to the right or to the height. The box only gains its trailing
    // spacing of 2.
    EXPECT_FLOAT_EQ(f->Rect().Right, body.Right + e4 + gap + 2) << "plus the spacing";
    EXPECT_EQ(f->Rect().Top, body.Top);
    EXPECT_EQ(f->Rect().Bottom, body.Bottom);

    // drawn: the left glyph at its own width, ending at the expression; the
    // right one from the expression's right edge; both span its height
    auto& rec = Record(*c);
    f->SetColor(0x000000FF);
    e->Draw(c.get());
    const auto fills = Of(rec, TOp::FillPath);
    ASSERT_EQ(fills.size(), 2u);
    // The recorded fills are in pixels, so the body is doubled to compare against them.
    const TRectF R = ScaleRectF(body, 2);
    // The left glyph is drawn 24 pixels wide, its own width, with its right edge on the body. The
    // layout itself reserved only 4 units (8 pixels) plus the gap on that side.
    EXPECT_EQ(fills[0].Dst, (TRectF { R.Left - 24, R.Top, R.Left, R.Bottom }));
    EXPECT_EQ(fills[1].Dst, (TRectF { R.Right, R.Top, R.Right + 8, R.Bottom }));
    EXPECT_EQ(fills[0].Color, ColorToAlphaColor(0x000000FF));
}

TEST_F(EqFences, ScriptsStandRightOfTheClosingFence)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEQFence* f = nullptr;
    auto e = Holding(std::make_unique<TEQFence>(), f);
    f->Add(MakeRun(QStringLiteral("x")));
    f->AddSuper(MakeRun(QStringLiteral("2")));
    f->AddSub(MakeRun(QStringLiteral("n")));
    Layout(*e, *c);
    const TRectF body = f->GetItem(0)->Region();
    const TEquation* up = f->GetItem(1);
    const TEquation* down = f->GetItem(2);
    // The closing fence takes the default rectangle's 16 pixels (8 units) plus one gap, and both
    // scripts start where it ends.
    const float fence = body.Right + 16 / 2.0f + 12.0f / 12 * 96 / 72;
    EXPECT_FLOAT_EQ(up->Region().Left, fence);
    EXPECT_FLOAT_EQ(down->Region().Left, fence);
    // Scripts are laid out at 8 points when the row is at 12.
    EXPECT_EQ(up->FontSize(), 8.0f);
    // Each script's baseline sits half its above height below the body's top (superscript) or
    // bottom (subscript).
    EXPECT_FLOAT_EQ(up->BasePoint().Y, body.Top + up->AboveHeight() / 2);
    EXPECT_FLOAT_EQ(down->BasePoint().Y, body.Bottom + down->AboveHeight() / 2);
    EXPECT_EQ(f->Rect().Top, up->Region().Top);
    EXPECT_EQ(f->Rect().Bottom, down->Region().Bottom);
    EXPECT_FLOAT_EQ(f->Rect().Right, std::max(up->Region().Right, down->Region().Right) + 2);

    auto& rec = Record(*c);
    e->Draw(c.get());
    // The record count with scripts drawn is kept, to check that fewer ops remain once the flags
    // are off.
    const size_t withScripts = rec.Records().size();
    // flags off: the rows are neither placed into the box nor drawn
    f->SetHasSuper(false);
    f->SetHasSub(false);
    // Invalidate lays the row out again, so the box shrinks back to the body height and to fence +
    // 2 wide.
    e->Invalidate(c.get());
    EXPECT_EQ(f->Rect().Top, body.Top);
    EXPECT_FLOAT_EQ(f->Rect().Right, fence + 2);
    rec.ClearRecords();
    e->Draw(c.get());
    EXPECT_LT(rec.Records().size(), withScripts);
    for (const auto& r : rec.Records())
        EXPECT_LE(r.DeviceBounds().Right, fence * 2 + 1e-3) << "nothing right of the closing fence";
}

TEST_F(EqFences, MissingSymbolTableDrawsEveryFenceUnfitted)
{
    // An empty source has no fence symbols. Every style, the fallback style 0 included, must still
    // draw one fill per side with some height.
    TScopedSymbolSource scope(std::make_unique<TMemorySymbolSource>());
    auto c = Canvas();
    for (int style : { 1, 2, 3, 4, 5, 0 }) {
        TEQFence* f = nullptr;
        auto e = Holding(std::make_unique<TEQFence>(), f);
        f->SetFenceStyle(uint8_t(style));
        f->Add(MakeRun(QStringLiteral("abc")));
        Layout(*e, *c);
        auto& rec = Record(*c);
        e->Draw(c.get());
        const auto fills = Of(rec, TOp::FillPath);
        ASSERT_EQ(fills.size(), 2u) << style;
        for (const auto& r : fills)
            EXPECT_GT(r.Dst.Height(), 0.0f) << style;
    }
}

TEST_F(EqFences, BarsStandOneSpacingOutAndFurtherBarsFurtherOut)
{
    auto c = Canvas();
    TEQAbsolute* a = nullptr;
    auto e = Holding(std::make_unique<TEQAbsolute>(), a);
    a->SetNumClass(2);
    a->Add(MakeRun(QStringLiteral("ab")));
    Layout(*e, *c);
    // Each bar takes line width 1 plus one spacing, 7/3 units, on each side. Two bars make a band
    // of 14/3 units.
    const float lw = 1, cs = 12.0f / 12 * 96 / 72, band = 2 * (lw + cs);
    const TRectF R = a->GetItem(0)->Region();
    EXPECT_FLOAT_EQ(R.Left, 10 + band);
    EXPECT_FLOAT_EQ(a->Rect().Left, 10);
    EXPECT_FLOAT_EQ(a->Rect().Right, R.Right + band + 2);
    auto& rec = Record(*c);
    e->Draw(c.get());
    const auto lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 4u);
    // The inner bar's centre stands cs + lw/2 out from the body, about 1.83 units. The outer one
    // stands a further lw + cs out, about 4.17 units.
    const float xs[] = { R.Left - (cs + lw / 2) - (lw + cs), R.Left - (cs + lw / 2), R.Right + cs + lw / 2,
        R.Right + cs + lw / 2 + lw + cs };
    const float got[] = { lines[0].P1.X, lines[1].P1.X, lines[2].P1.X, lines[3].P1.X };
    for (int i = 0; i < 4; ++i) {
        // Line points are in pixels at scale 2, so the expected x values are doubled.
        EXPECT_NEAR(got[i], xs[i] * 2, 1e-3) << i;
        EXPECT_NEAR(lines[size_t(i)].P1.Y, R.Top * 2, 1e-3);
        EXPECT_NEAR(lines[size_t(i)].P2.Y, R.Bottom * 2, 1e-3);
    }
}

TEST_F(EqFences, BarCountsAreClampedAndZeroIsOne)
{
    auto c = Canvas();
    struct TCase {
        int Stored, Kept, Drawn;
    };
    // A stored 0 becomes 1. Counts above 8 are kept as stored but drawn only kEqMaxBars times, and
    // the band follows the drawn count.
    for (const TCase& k : { TCase { 0, 1, 1 }, TCase { 1, 1, 1 }, TCase { 8, 8, 8 }, TCase { 9, 9, kEqMaxBars }, TCase { 255, 255, kEqMaxBars } }) {
        TEQAbsolute* a = nullptr;
        auto e = Holding(std::make_unique<TEQAbsolute>(), a);
        a->Add(MakeRun(QStringLiteral("x")));
        a->SetNumClass(uint8_t(k.Stored));
        // the stored byte goes through the same writer
        TMemoryStream s;
        e->Write(s);
        QByteArray bytes = s.Bytes();
        // The bar count is the last byte written, so overwriting it reads back an arbitrary stored
        // count through the normal reader.
        bytes[bytes.size() - 1] = char(k.Stored);
        TMemoryStream in(bytes);
        TEquation back;
        ASSERT_TRUE(back.Read(in));
        back.SetBasePoint({ 10, 40 });
        auto* r = dynamic_cast<TEQAbsolute*>(back.GetItem(0));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->NumClass(), k.Kept) << k.Stored;
        // SetNumClass applies the same rule, so the element in memory also turns 0 into 1.
        EXPECT_EQ(a->NumClass(), k.Kept) << k.Stored;
        Layout(back, *c);
        auto& rec = Record(*c);
        back.Draw(c.get());
        EXPECT_EQ(Of(rec, TOp::DrawLine).size(), size_t(2 * k.Drawn)) << k.Stored;
        // The left band is one line width plus one spacing per drawn bar.
        const float band = k.Drawn * (1 + 12.0f / 12 * 96 / 72);
        EXPECT_FLOAT_EQ(r->GetItem(0)->Region().Left, 10 + band) << k.Stored;
    }
}

TEST_F(EqFences, SymbolCharactersShowTheirGlyphOrABlank)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    struct TCase {
        int Code, Glyph;
    };
    // The codes with a glyph map to their listed symbol indices. Codes 32, 96 and 255 map to 0 and
    // are shown as a blank.
    for (const TCase& k : { TCase { 97, 40 }, TCase { 122, 65 }, TCase { 137, 130 }, TCase { 34, 115 }, TCase { 223, 104 },
             TCase { 32, 0 }, TCase { 96, 0 }, TCase { 255, 0 } }) {
        TEQSymbolChar* s = nullptr;
        auto e = Holding(std::make_unique<TEQSymbolChar>(), s);
        s->SetCharCode(uint8_t(k.Code));
        EXPECT_EQ(s->CharID(), k.Glyph) << k.Code;
        EXPECT_EQ(TEQSymbolChar::CharIDOf(uint8_t(k.Code)), k.Glyph) << k.Code;
        int events = 0;
        // Counts the draw-region events. Only a blank element raises one, and a drawn glyph raises
        // none.
        e->SetDrawRegionEvent([&](TEquationItem*, const TRectF&) { ++events; });
        Layout(*e, *c);
        auto& rec = Record(*c);
        e->Draw(c.get());
        const auto fills = Of(rec, TOp::FillPath);
        if (k.Glyph > 0) {
            // 16 x 8 pixels, baseline 6.4 pixels below the top
            EXPECT_FLOAT_EQ(s->Rect().Top, 40 - 3.2f) << k.Code;
            EXPECT_FLOAT_EQ(s->Rect().Width(), 8 + 2.0f) << k.Code;
            EXPECT_FLOAT_EQ(s->Rect().Height(), 4.0f) << k.Code;
            ASSERT_EQ(fills.size(), 1u) << k.Code;
            // In pixels, x runs from 20 (the base point 10 doubled) to 36.
            EXPECT_EQ(fills[0].DeviceBounds(), (TRectF { 20, 2 * (40 - 3.2f), 36, 2 * (40 - 3.2f) + 8 })) << k.Code;
            EXPECT_EQ(events, 0);
        } else {
            EXPECT_EQ(s->Rect(), (TRectF { 10, 40 - 11, 12, 40 - 11 + 12 })) << k.Code << ": a blank one spacing unit wide";
            EXPECT_TRUE(fills.empty()) << k.Code;
            EXPECT_EQ(events, 1) << k.Code;
        }
    }
}

TEST_F(EqFences, SymbolCharacterReloadsItsGlyphForANewSizeOrScale)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEQSymbolChar* s = nullptr;
    auto e = Holding(std::make_unique<TEQSymbolChar>(), s);
    s->SetCharCode(97);
    Layout(*e, *c);
    EXPECT_FLOAT_EQ(s->Symbol()->Width(), 16);
    // A new size reloads the glyph at once, without a layout: 24 points at scale 2 is 32 pixels
    // wide.
    s->ApplyFontSize(24);
    EXPECT_FLOAT_EQ(s->Symbol()->Width(), 32) << "at once";
    c->SetScaleFactor(1);
    // A scale change takes effect on the next layout: 24 points at scale 1 gives 16 pixels, which
    // is also 16 canvas units.
    e->Invalidate(c.get());
    EXPECT_FLOAT_EQ(s->Symbol()->Width(), 16) << "24 points at scale 1";
    EXPECT_FLOAT_EQ(s->Rect().Width(), 16 + 2.0f);
}

TEST_F(EqFences, FenceGlyphsAreReadOnlyWhenMissingOrStale)
{
    int reads = 0;
    TScopedSymbolSource scope(std::make_unique<TCountingSource>(reads));
    auto c = Canvas();
    TEQFence* f = nullptr;
    auto e = Holding(std::make_unique<TEQFence>(), f);
    f->SetFenceStyle(3);
    f->Add(MakeRun(QStringLiteral("x")));
    Layout(*e, *c);
    // The first layout reads one glyph for each side of the fence.
    EXPECT_EQ(reads, 2);
    e->Invalidate(c.get());
    e->Draw(c.get());
    e->Draw(c.get());
    // Layouts and draws with the same size, scale and codes reuse the glyphs already read.
    EXPECT_EQ(reads, 2) << "kept across layouts and draws";
    const TRectF first = f->Rect();
    e->ApplyFontSize(24);
    e->Invalidate(c.get());
    EXPECT_EQ(reads, 4) << "a new size";
    c->SetScaleFactor(1);
    e->Invalidate(c.get());
    EXPECT_EQ(reads, 6) << "a new scale";
    f->SetFenceStyle(2);
    e->Invalidate(c.get());
    // A change of size, scale or fence codes rereads both glyphs, adding 2 reads each time.
    EXPECT_EQ(reads, 8) << "new codes";
    EXPECT_NE(f->Rect(), first);
}

// The older code 42 is read as a symbol character, in every form, and written back as 10.
TEST(EqSymbolChar, LegacyCodeIsReadAndWrittenBackAsTheSymbolCharacter)
{
    TEquation e;
    auto s = std::make_unique<TEQSymbolChar>();
    s->SetCharCode(100);
    s->SetFontHeight(-20);
    s->SetLockFontSize(false);
    e.Add(std::move(s));
    // The dump of the element as built is the reference that every reread form must match.
    const QString current = Dump(e);

    TMemoryStream out;
    e.Write(out);
    QByteArray stream = out.Bytes();
    // In the stream, bytes 4 to 7 hold the type code 10 as a little-endian 32-bit number, and only
    // its low byte is replaced by 42.
    ASSERT_EQ(stream.mid(4, 4), QByteArray::fromHex("0a000000"));
    stream[4] = 42;
    QByteArray block = e.SaveToBuffer(nullptr);
    // In the buffer form, the same type code follows the font ID block and 4 more bytes.
    ASSERT_EQ(block.mid(TFontID::kSize + 4, 4), QByteArray::fromHex("0a000000"));
    block[TFontID::kSize + 4] = 42;
    QString text;
    int32_t index = 0;
    // Writes the text form with type code 42 in place of 10, followed by the same character code,
    // font height and lock flag as the element built above.
    for (int32_t n : { 1, 42, 0, 0, 100, -20, 0 })
        WriteEqNumber(text, index, n);

    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form);
        TEquation back;
        if (form == 0) {
            TMemoryStream in(stream);
            ASSERT_TRUE(back.Read(in));
        } else if (form == 1) {
            ASSERT_TRUE(back.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
        } else {
            int32_t at = 0;
            ASSERT_TRUE(back.ImportFrom(text, at));
        }
        EXPECT_EQ(Dump(back), current);
        TMemoryStream again;
        back.Write(again);
        // Whichever form the element came from, it is written back with type code 10.
        EXPECT_EQ(again.Bytes().mid(4, 4), QByteArray::fromHex("0a000000"));
    }
}

TEST(EqSymbolChar, TextFormFlagsFollowTheirFamiliesRules)
{
    // Builds a text form from the listed numbers and imports it from index 0. It fails the test,
    // rather than returning nothing, when the import fails.
    auto import = [](std::initializer_list<int32_t> numbers) {
        QString text;
        int32_t index = 0;
        for (int32_t n : numbers)
            WriteEqNumber(text, index, n);
        auto e = std::make_unique<TEquation>();
        int32_t at = 0;
        EXPECT_TRUE(e->ImportFrom(text, at));
        return e;
    };
    // the symbol character's flag: any number but 0 is true
    for (auto [n, lock] : { std::pair { 5, true }, std::pair { -1, true }, std::pair { 0, false } }) {
        // The character code 97 gives glyph 40, and the last number is the lock flag.
        auto e = import({ 1, 10, 0, 0, 97, 16, n });
        const auto* s = dynamic_cast<const TEQSymbolChar*>(e->GetItem(0));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->LockFontSize(), lock) << n;
        EXPECT_EQ(s->CharID(), 40);
    }
    // the fence's flags: true above 0 only; the bars': any number but 0
    for (auto [n, flag] : { std::pair { 5, true }, std::pair { -1, false }, std::pair { 0, false } }) {
        // Style 2 gives left code 91, and the last two numbers are the script flags, which are
        // true only when positive.
        auto e = import({ 1, 11, 0, 0, 3, 0, 0, 0, 2, n, n });
        const auto* f = dynamic_cast<const TEQFence*>(e->GetItem(0));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->HasSuper(), flag) << n;
        EXPECT_EQ(f->HasSub(), flag) << n;
        EXPECT_EQ(f->LCharCode(), 91);
        // The bar element's script flag is true for any nonzero number, and its trailing 0 is read
        // as one bar.
        auto b = import({ 1, 12, 0, 0, 3, 0, 0, 0, n, n, 0 });
        const auto* a = dynamic_cast<const TEQAbsolute*>(b->GetItem(0));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->HasSuper(), n != 0) << n;
        EXPECT_EQ(a->NumClass(), 1) << "0 read as 1";
    }
}

} // namespace mirelo
