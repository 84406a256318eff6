/*
 * Tests for the big-operator elements: summation, product, union, intersection, integral, multiple
 * integral, evaluation bar and limit word. They check how a glyph outline is fitted to the main
 * row entry by entry and where the limits are placed. They also check how stored flags, level
 * counts and alignment read back in each storage form, and that missing tables and damaged bytes
 * still lay out and draw. Each test installs one outline for every symbol through Outline and lays
 * out with the fixture's own Layout, using spacing unit 2. Fills, lines and bitmaps are captured
 * through a path recorder on the scale-2 canvas. TearDown removes the symbol source so that one
 * test's table does not reach the next.
 */
#include "eq_canvas_support.h"
#include "eq_path_recorder.h"
#include "eq_test_support.h"

#include "equation/eq_operators.h"
#include "equation/equation_forms.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mirelo {

namespace {

using test::Entries;
using test::MakeRun;
using test::TFixedBox;

// A zigzag of 33 entries: entry k at x = 3.125 k, y = 0 for even k and 100
// for odd k (design units). At 12 points and scale 2 (0.16 px per unit) it is
// 16 x 16 pixels; the integral sign, 6 points larger (0.24), 24 x 24.
QString Zigzag()
{
    // The zigzag spans 100 units wide, since 32 * 3.125 = 100. Having one entry per step lets a
    // test check every point after fitting.
    QString s = QStringLiteral("M0,0");
    for (int k = 1; k <= 32; ++k)
        s += QStringLiteral(" L%1,%2").arg(k * 3.125).arg(k % 2 * 100);
    return s;
}

// Wraps one item in a new top-level equation, which owns it.
std::unique_ptr<TEquation> RowOf(std::unique_ptr<TEquationItem> item)
{
    auto e = std::make_unique<TEquation>();
    e->Add(std::move(item));
    return e;
}

class EqOperators : public test::SynthCanvasTest {
protected:
    void TearDown() override
    {
        // Cleared before the base teardown, because the source is set through a static call and
        // would otherwise outlive the test.
        SetSymbolSource(nullptr);
        SynthCanvasTest::TearDown();
    }
    // Every symbol the same outline.
    static void Outline(const QString& path) { SetSymbolSource(test::SymbolsWith({}, 140, path)); }
    // Sets the base point, font size and spacing unit itself, then recomputes through Invalidate
    // with the canvas. The tests read regions straight after this call.
    static void Layout(TEquation& e, TDibCanvas& c, TPointF at, float fontSize = 12)
    {
        e.SetBasePoint(at);
        e.ApplyFontSize(fontSize);
        e.UpdateSpacing(2);
        e.Invalidate(&c);
    }
};

// The Reference entry is moved onto the row's top, or onto its bottom when ToBottom is set. Every
// entry in Moved shifts by that same distance.
struct TFitting {
    int32_t Reference;
    bool ToBottom;
    std::vector<int32_t> Moved;
};

// Inclusive a..b appended after more. For example, Range(15, 25, {0}) gives 0, 15, 16, …, 25.
std::vector<int32_t> Range(int32_t a, int32_t b, std::vector<int32_t> more = {})
{
    std::vector<int32_t> out = std::move(more);
    for (int32_t i = a; i <= b; ++i)
        out.push_back(i);
    return out;
}

} // namespace

TEST_F(EqOperators, GlyphsAreFittedToTheMainRowMovingExactlyTheirListedEntries)
{
    Outline(Zigzag());
    struct TGlyph {
        uint8_t Code;
        std::vector<TFitting> Fittings;
        float Step, Height; // of the placed zigzag, pixels
    } glyphs[] = {
        { kOpSummation, { { 16, false, Range(15, 25, { 0 }) }, { 12, true, Range(3, 13) } }, 0.5f, 16 },
        { kOpProduct, { { 11, true, Range(20, 31, Range(6, 17)) } }, 0.5f, 16 },
        { kOpUnion, { { 0, false, { 0, 1, 7, 8 } } }, 0.5f, 16 },
        { kOpIntersection, { { 5, true, { 5, 6, 12, 13 } } }, 0.5f, 16 },
        { kOpIntegral, { { 3, false, Range(1, 12) }, { 16, true, Range(14, 25) } }, 0.75f, 24 },
    };
    // The main row at base point (10 + glyph width, 50): a box 20 wide from 30
    // above to 10 below (taller than every glyph), or from 4 above to 1 below
    // (lower: the summation is squeezed to it, the integral spans it grown by
    // its own height less the row's on both sides).
    struct TRow {
        const char* Name;
        float Top, Bottom;
    } rows[] = { { "tall row", -30, 10 }, { "low row", -4, 1 } };
    for (const TRow& row : rows) {
        for (const TGlyph& g : glyphs) {
            SCOPED_TRACE(testing::Message() << row.Name << ", code " << int(g.Code));
            auto c = Canvas();
            test::TPathRecorder& rec = test::RecordPaths(*c);
            auto op = std::make_unique<TEQTripleExpression>();
            op->SetCharCode(g.Code);
            op->AddMainExpr(std::make_unique<TFixedBox>(0, row.Top, 20, row.Bottom));
            op->SetColor(0x102030);
            TEQTripleExpression* item = op.get();
            auto e = RowOf(std::move(op));
            Layout(*e, *c, { 10, 50 });
            e->Draw(c.get());
            ASSERT_EQ(rec.Fills.size(), 1u);
            // The colour 0x102030 is recorded with its outer bytes swapped and alpha 0xFF.
            EXPECT_EQ(rec.Fills[0].Color, 0xFF302010u);

            // where the glyph was placed, in pixels: the main row's box less the glyph width
            float top = (50 + row.Top) * 2;
            float bottom = (50 + row.Bottom) * 2;
            const float h = g.Height;
            float y0 = top;
            // On the low row the integral's box is 10 pixels against a 24-pixel glyph. It grows by
            // 14 on each side, to 78..116.
            if (g.Code == kOpIntegral && bottom - top < h) {
                const float grow = h - (bottom - top);
                top -= grow;
                bottom += grow;
            }
            // Summation and integral are centred vertically, union sits on the bottom, and product
            // and intersection start at the top.
            if (g.Code == kOpSummation || g.Code == kOpIntegral)
                y0 = top + (bottom - top - h) / 2;
            else if (g.Code == kOpUnion)
                y0 = bottom - h;
            const float x0 = (item->GetItem(0)->Region().Left - item->SymbolSize().Width) * 2;
            EXPECT_FLOAT_EQ(x0, 20) << "the glyph starts at the element's left edge";

            const TPathDataEx got = Entries(rec.Fills[0].Path);
            ASSERT_EQ(got.Count(), 33);
            std::vector<float> moved(33, 0);
            for (const TFitting& f : g.Fittings) {
                const float target = f.ToBottom ? bottom : top;
                // d is the distance the reference entry moved. Odd entries lie a full height below
                // even ones, so the reference's placed y depends on its parity.
                const float d = target - (y0 + float(f.Reference % 2) * h);
                EXPECT_NEAR(got.GetPoints(f.Reference).Point.Y, target, 1e-3) << "entry " << f.Reference;
                // When a later fitting lists the same entry, its shift replaces the earlier one.
                for (int32_t i : f.Moved)
                    moved[size_t(i)] = d;
            }
            // x never changes from the placed step. y is the placed zigzag plus the entry's shift,
            // which is 0 for entries no fitting lists.
            for (int32_t k = 0; k < 33; ++k) {
                const TPointF p = got.GetPoints(k).Point;
                EXPECT_NEAR(p.X, x0 + float(k) * g.Step, 1e-3) << "entry " << k;
                EXPECT_NEAR(p.Y, y0 + float(k % 2) * h + moved[size_t(k)], 1e-3) << "entry " << k;
            }
        }
    }
}

TEST_F(EqOperators, LimitsAreCentredInTheOperatorColumn)
{
    // integral sign at 9 points: 0.2 px per unit, so 200 units are 20 canvas
    // units wide (no gap) and 160 units 16 high
    Outline(QStringLiteral("M0,0 L200,0 L200,160 L0,160 Z"));
    auto c = Canvas();
    auto op = std::make_unique<TEQIntegral>();
    op->SetStyle(1);
    op->AddMainExpr(std::make_unique<TFixedBox>(0, -8, 20, 2)); // 10 high
    op->AddSuperExpr(std::make_unique<TFixedBox>(0, -5, 10, 1));
    op->AddSubExpr(std::make_unique<TFixedBox>(0, -5, 30, 1));
    TEQIntegral* item = op.get();
    auto e = RowOf(std::move(op));
    Layout(*e, *c, { 10, 50 }, 9);
    // 200 and 160 units at 0.2 px per unit give 40 x 32 pixels, which is 20 x 16 canvas units.
    ASSERT_EQ(item->SymbolSize(), (TSizeF { 20, 16 }));
    const TEquation* main = item->GetItem(0);
    const TEquation* upper = item->GetItem(1);
    const TEquation* lower = item->GetItem(2);
    // Two thirds of 9 points.
    EXPECT_EQ(upper->FontSize(), 6.0f);
    EXPECT_EQ(main->Region().Left, 10 + 25.0f) << "column 30: half of it plus half the glyph";
    // The 10-wide upper limit is centred in the 30-wide column at (30 - 10) / 2 = 10, and the
    // 30-wide lower limit fills the column from 0.
    EXPECT_EQ(upper->Region().Left, 10 + 10.0f);
    EXPECT_EQ(lower->Region().Left, 10.0f);
    // the glyph is 6 higher than the row: the limits stand 6 off its edges
    EXPECT_EQ(upper->Region().Bottom, main->Region().Top - 6);
    EXPECT_EQ(lower->Region().Top, main->Region().Bottom + 6);
    // The main row starts at 35 and is 20 wide, plus the spacing unit: right edge 57.
    EXPECT_EQ(item->Rect(), (TRectF { 10, upper->Region().Top, 10 + 25 + 20 + 2, lower->Region().Bottom }));

    // without limits the box is the main row's, however tall the glyph
    item->SetStyle(0);
    e->Invalidate(c.get());
    EXPECT_FALSE(item->HasSuper());
    // The box -8..2 around base 50 spans 42..52. The column is now the glyph's 20, so the right
    // edge is 10 + 20 + 20 + 2 = 52.
    EXPECT_EQ(item->Rect(), (TRectF { 10, 42, 10 + 20 + 20 + 2, 52 }));
}

TEST_F(EqOperators, CodesWithoutGlyphDrawNothingAtAll)
{
    Outline(Zigzag());
    struct TCase {
        uint8_t Code;
        int32_t Fills;
    } cases[] = { { 65, 0 }, { 0, 0 }, { 228, 0 }, { kOpSummation, 1 }, { kOpUnion, 1 } };
    for (const TCase& k : cases) {
        SCOPED_TRACE(int(k.Code));
        auto c = Canvas();
        test::TPathRecorder& rec = test::RecordPaths(*c);
        auto op = std::make_unique<TEQTripleExpression>();
        op->SetCharCode(k.Code);
        op->SetHasSuper(true);
        op->AddMainExpr(MakeRun(QStringLiteral("x")));
        op->AddSuperExpr(MakeRun(QStringLiteral("n")));
        TEQTripleExpression* item = op.get();
        auto e = RowOf(std::move(op));
        Layout(*e, *c, { 10, 50 });
        e->Draw(c.get());
        EXPECT_EQ(int32_t(rec.Fills.size()), k.Fills);
        if (k.Fills == 0) {
            EXPECT_EQ(item->SymbolSize(), (TSizeF {}));
            EXPECT_EQ(rec.Bitmaps, 0) << "not even the rows";
            EXPECT_EQ(item->GetItem(0)->Region().Left, 10 + 3.0f / 2) << "a column as wide as the limit (3)";
        } else {
            EXPECT_GT(rec.Bitmaps, 0);
        }
    }
}

TEST_F(EqOperators, MissingTableOrShortOutlineDrawsTheUnfittedGlyph)
{
    // without a table every glyph is the built-in dot (ten entries): fittings
    // whose reference entry is missing leave it as placed; a triangle has
    // fewer entries still
    for (bool table : { false, true }) {
        // false installs an empty source, so every glyph falls back to the built-in dot.
        if (table)
            Outline(QStringLiteral("M0,0 L100,100 L0,100 Z"));
        else
            SetSymbolSource(std::make_unique<TMemorySymbolSource>());
        for (uint8_t code : { kOpSummation, kOpProduct, kOpUnion, kOpIntersection, kOpIntegral }) {
            SCOPED_TRACE(testing::Message() << (table ? "triangle" : "dot") << ", code " << int(code));
            auto c = Canvas();
            test::TPathRecorder& rec = test::RecordPaths(*c);
            auto op = std::make_unique<TEQTripleExpression>();
            op->SetCharCode(code);
            op->AddMainExpr(std::make_unique<TFixedBox>(0, -30, 20, 10));
            auto e = RowOf(std::move(op));
            Layout(*e, *c, { 10, 50 });
            EXPECT_NO_THROW(e->Draw(c.get()));
            ASSERT_EQ(rec.Fills.size(), 1u);
            EXPECT_FALSE(rec.Fills[0].Path.IsEmpty());
            // In these cases no fitting finds its reference entry, so the filled path keeps the
            // outline's own height. The 24 and 36 are the 12 and 18 point sizes doubled by the
            // scale.
            if (code == kOpSummation || code == kOpProduct || (table && code == kOpIntersection)) {
                // no reference entry: the outline as loaded, only moved
                const float points = code == kOpIntegral ? 36 : 24;
                auto outline = CreateSymbolPath(OperatorSymbolID(code), points);
                EXPECT_FLOAT_EQ(rec.Fills[0].Path.GetBounds().Height(), outline->GetBounds().Height());
            }
        }
    }
    // the multiple integral too
    SetSymbolSource(std::make_unique<TMemorySymbolSource>());
    auto c = Canvas();
    test::TPathRecorder& rec = test::RecordPaths(*c);
    // Uses the default level count of two, so two fills are expected from the dot.
    auto m = std::make_unique<TEQMultiIntegral>();
    m->AddMainExpr(MakeRun(QStringLiteral("x")));
    auto e = RowOf(std::move(m));
    Layout(*e, *c, { 10, 50 });
    e->Draw(c.get());
    EXPECT_EQ(rec.Fills.size(), 2u);
}

TEST_F(EqOperators, MultipleIntegralOverlapsItsSignsAndClampsItsLevelCount)
{
    // one sign 9 units wide at 9 points (90 design units at 0.2 px)
    Outline(QStringLiteral("M0,0 L90,0 L90,160 L0,160 Z"));
    struct TCase {
        int32_t Stored;
        int32_t Fills;
        float Width;
    } cases[] = {
        { 3, 3, 9 * 3 - 2 * 3 },
        { 1, 1, 9 },
        { 1000000, kEqMaxIntegralLevels, 9 * 8 - 7 * 3 },
        { 0, 1, 9 }, // stored 0 or less: one sign, never a negative width
        { -5, 1, 9 },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Stored);
        // stored data, read back through the stream form with the count patched in
        TEquation written;
        auto m = std::make_unique<TEQMultiIntegral>();
        m->AddMainExpr(MakeRun(QStringLiteral("x")));
        m->SetLevelCount(7);
        written.Add(std::move(m));
        TMemoryStream s;
        written.Write(s);
        QByteArray bytes = s.Bytes();
        TByteWriter patch(bytes);
        // Patching the bytes bypasses SetLevelCount, which the end of this test shows raising
        // values below 1 to 1.
        patch.ValueAt<int32_t>(size_t(bytes.size()) - 4, k.Stored); // LevelCount, the last field
        TMemoryStream in(bytes);
        TEquation e;
        ASSERT_TRUE(e.Read(in));
        auto* item = static_cast<TEQMultiIntegral*>(e[0]);
        // Nothing is clamped on read; the cap and the floor of one sign apply only at layout and
        // drawing.
        EXPECT_EQ(item->LevelCount(), k.Stored) << "kept as stored";

        auto c = Canvas();
        test::TPathRecorder& rec = test::RecordPaths(*c);
        e.UpdateSpacing(2);
        Layout(e, *c, { 10, 50 }, 9);
        EXPECT_FLOAT_EQ(item->SymbolSize().Width, k.Width);
        e.Draw(c.get());
        ASSERT_EQ(int32_t(rec.Fills.size()), k.Fills);
        for (size_t i = 0; i < rec.Fills.size(); ++i)
            EXPECT_FLOAT_EQ(rec.Fills[i].Path.GetBounds().Left, 20 + 12 * float(i)) << "6 units apart";
    }
    TEQMultiIntegral m;
    // The default is two levels. Setting 0 or a negative count stores 1.
    EXPECT_EQ(m.LevelCount(), 2);
    for (int32_t v : { 0, -3 }) {
        m.SetLevelCount(v);
        EXPECT_EQ(m.LevelCount(), 1) << v;
    }
}

TEST_F(EqOperators, StoredLimitFlagsFollowEachFamilysRule)
{
    // Integral: Style decides, whatever the flag bytes say. Multiple integral:
    // its second flag pair decides, Style has no say.
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TEQIntegral>()> Build;
        bool Limits;
    } cases[] = {
        { "integral Style 0, flags 1", [] {
             auto i = std::make_unique<TEQIntegral>();
             i->SetHasSuper(true);
             i->SetHasSub(true);
             return i;
         },
            false },
        { "integral Style 3, flags 0", [] {
             auto i = std::make_unique<TEQIntegral>();
             i->SetStyle(3);
             i->SetHasSuper(false);
             i->SetHasSub(false);
             return i;
         },
            true },
        { "multiple integral Style 0, flags 1", [] {
             auto i = std::make_unique<TEQMultiIntegral>();
             i->SetHasSuper(true);
             i->SetHasSub(true);
             return std::unique_ptr<TEQIntegral>(std::move(i));
         },
            true },
        { "multiple integral Style 2, flags 0", [] {
             auto i = std::make_unique<TEQMultiIntegral>();
             i->SetStyle(2);
             i->SetHasSuper(false);
             i->SetHasSub(false);
             return std::unique_ptr<TEQIntegral>(std::move(i));
         },
            false },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TEquation e;
        e.Add(k.Build());
        // Three read-backs of the same element, through stream, buffer and text, each checked
        // below.
        std::vector<std::unique_ptr<TEquation>> back;
        TMemoryStream s;
        e.Write(s);
        // Rewind, since Write leaves the position at the end.
        s.SetPosition(0);
        back.push_back(std::make_unique<TEquation>());
        ASSERT_TRUE(back.back()->Read(s));
        const QByteArray block = e.SaveToBuffer(nullptr);
        back.push_back(std::make_unique<TEquation>());
        ASSERT_TRUE(back.back()->LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
        QString st;
        int32_t index = 0;
        e.ExportTo(st, index);
        index = 0;
        back.push_back(std::make_unique<TEquation>());
        ASSERT_TRUE(back.back()->ImportFrom(st, index));
        for (const auto& b : back) {
            const auto* item = static_cast<const TEQIntegral*>(b->GetItem(0));
            EXPECT_EQ(item->HasSuper(), k.Limits);
            EXPECT_EQ(item->HasSub(), k.Limits);
            // Both integral kinds read back with the same CharID.
            EXPECT_EQ(item->CharID(), 139);
        }
    }
}

TEST_F(EqOperators, TextFormFlagsAndAlignmentReadAsStored)
{
    // The last fields of each element's text, replaced: a flag of -1 is off
    // in the first pair of the glyph families and on everywhere else; the
    // alignment takes the low byte of its number.
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TEquationItem>()> Build;
        QString Tail; // replaces the text's last fields
        QString Expected; // the Dump line's own fields
    } cases[] = {
        { "sum", [] {
             auto t = std::make_unique<TEQTripleExpression>();
             t->SetCharCode(kOpSummation);
             return std::unique_ptr<TEquationItem>(std::move(t));
         },
            QStringLiteral("003485" "002-1" "003300"), QStringLiteral(" char 229 id 137 super 0 sub 1") },
        { "evaluation bar", [] { return std::unique_ptr<TEquationItem>(std::make_unique<TEQRightIntegral>()); },
            QStringLiteral("002-1" "0010"), QStringLiteral(" super 1 sub 0") },
        { "limit word", [] { return std::unique_ptr<TEquationItem>(std::make_unique<TEQMinMax>()); },
            QStringLiteral("0010" "002-1" "003258"), QStringLiteral(" super 0 sub 1 align 2") },
        { "multiple integral", [] { return std::unique_ptr<TEquationItem>(std::make_unique<TEQMultiIntegral>()); },
            QStringLiteral("003242" "002-1" "002-1" "0010" "002-1" "0010" "0011"), QStringLiteral(" char 242 id 139 super 1 sub 0 style 0 levels 1") },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        auto item = k.Build();
        // build the text by hand: one element of the family with its rows
        QString st = QStringLiteral("0011") + QStringLiteral("%1%2").arg(QString::number(item->ItemStyle()).size(), 3, 10, QChar(u'0')).arg(item->ItemStyle())
            + QStringLiteral("0010" "0010" "0013" "0010" "0010" "0010") + k.Tail;
        TEquation back;
        int32_t index = 0;
        ASSERT_TRUE(back.ImportFrom(st, index));
        // The import must consume the whole text, so the tail's longer numbers did not throw off
        // the fields after them.
        EXPECT_EQ(index, st.size()) << st.toStdString();
        QString line;
        test::DumpOperatorFields(*back[0], line);
        EXPECT_EQ(line, k.Expected) << line.toStdString();
    }
}

TEST_F(EqOperators, OwnFieldsAddTheirBytesToTheObjectSize)
{
    struct TCase {
        std::unique_ptr<TEquationItem> Item;
        int64_t Own;
    };
    TCase cases[] = {
        { std::make_unique<TEQTripleExpression>(), 3 },
        { std::make_unique<TEQIntegral>(), 7 },
        { std::make_unique<TEQMultiIntegral>(), 13 },
        { std::make_unique<TEQRightIntegral>(), 2 },
        { std::make_unique<TEQMinMax>(), 3 },
    };
    for (TCase& k : cases) {
        SCOPED_TRACE(k.Item->ItemStyle());
        // Every family here starts with three rows.
        EXPECT_EQ(k.Item->Count(), 3);
        // Each family's own fields add a fixed number of bytes beyond its header and rows.
        EXPECT_EQ(k.Item->GetObjectSize(), k.Item->GetHeaderSize() + k.Item->GetRowsSize() + k.Own);
        // and the buffer writer writes exactly that
        QByteArray bytes;
        TByteWriter w(bytes);
        k.Item->SaveObj(w);
        // Ties the size calculation to the writer, so adding a field to one without the other
        // fails here.
        EXPECT_EQ(bytes.size(), k.Item->GetObjectSize());
    }
}

TEST_F(EqOperators, EvaluationBarPlacesItsLimitsRightOfTheBar)
{
    auto c = Canvas();
    struct TCase {
        const char* Name;
        bool Rows;
    } cases[] = { { "empty limit rows", false }, { "limits", true } };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        test::TPathRecorder& rec = test::RecordPaths(*c);
        auto r = std::make_unique<TEQRightIntegral>();
        r->SetHasSuper(true);
        r->SetHasSub(true);
        r->Add(std::make_unique<TFixedBox>(0, -10, 20, 4));
        if (k.Rows) {
            r->AddSuper(std::make_unique<TFixedBox>(0, -6, 8, 2));
            r->AddSub(std::make_unique<TFixedBox>(0, -6, 12, 2));
        }
        r->SetColor(0x0000FF);
        TEQRightIntegral* item = r.get();
        auto e = RowOf(std::move(r));
        Layout(*e, *c, { 10, 50 });
        // 10 + 20 + 1 + 1.333 ≈ 32.33: the row, the bar's width and a gap.
        const float a = 10 + 20 + 1 + 12.0f / 12 * 96 / 72; // after the bar's width and a gap
        if (!k.Rows) {
            // With empty limit rows the box is the row plus 1 for the bar, with no spacing unit:
            // 10..31 by 40..54.
            EXPECT_EQ(item->Rect(), (TRectF { 10, 40, 31, 54 })) << "one line width wider, no spacing unit";
        } else {
            // Each limit's baseline sits 3 below its bar end, the row's top 40 or bottom 54, with
            // its box spanning -6..2 around that baseline.
            EXPECT_EQ(item->GetItem(1)->Region(), (TRectF { a, 40 + 3 - 6, a + 8, 40 + 3 + 2 }));
            EXPECT_EQ(item->GetItem(2)->Region(), (TRectF { a, 54 + 3 - 6, a + 12, 54 + 3 + 2 }));
            EXPECT_EQ(item->Rect(), (TRectF { 10, 37, a + 12, 59 }));
        }
        e->Draw(c.get());
        ASSERT_EQ(rec.Lines.size(), 1u);
        // (30 + 1.333 + 0.5) * 2 ≈ 63.67. The bar runs over the row's 40..54 in pixels.
        const float x = (30 + 12.0f / 12 * 96 / 72 + 0.5f) * 2;
        EXPECT_FLOAT_EQ(rec.Lines[0].P1.X, x);
        EXPECT_EQ(rec.Lines[0].P1.Y, 80.0f);
        EXPECT_EQ(rec.Lines[0].P2.Y, 108.0f);
        // One unit thick at scale 2, in the element's colour with red and blue swapped.
        EXPECT_EQ(rec.Lines[0].Thickness, 2.0f);
        EXPECT_EQ(rec.Lines[0].Color, 0xFFFF0000u);
    }
}

TEST_F(EqOperators, LimitWordAlignments)
{
    // the word a box 20 wide, 10 above and 2 below its baseline; limits 6
    // above and 2 below theirs
    struct TCase {
        const char* Name;
        uint8_t Align;
        float Upper, Lower; // widths, 0 for no row
        float WordLeft, UpperLeft, LowerLeft;
        float Right; // of the box, without the spacing unit
    };
    const float gap = 12.0f / 12 * 96 / 72;
    // Alignment 0 centres the limits over the word and 1 puts them right of it. 2 puts them left
    // of it, and the word follows after a gap. Any other value leaves all three at the left edge.
    const TCase cases[] = {
        { "under a wider limit", 0, 0, 40, 0, 0, 0, 40 },
        { "centred", 0, 10, 14, 0, 5, 3, 20 },
        { "at the right", 1, 10, 14, 0, 20 + gap, 20 + gap, 20 + gap + 14 },
        { "at the left", 2, 10, 14, 14 + gap, 4, 0, 14 + gap + 20 },
        { "at the left, no limits", 2, 0, 0, 0, 0, 0, 20 },
        { "any other alignment", 7, 10, 14, 0, 0, 0, 20 },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        auto c = Canvas();
        auto m = std::make_unique<TEQMinMax>();
        m->SetAlignment(k.Align);
        m->Add(std::make_unique<TFixedBox>(0, -10, 20, 2));
        if (k.Upper > 0) {
            m->SetHasSuper(true);
            m->AddSuper(std::make_unique<TFixedBox>(0, -6, k.Upper, 2));
        }
        if (k.Lower > 0) {
            m->SetHasSub(true);
            m->AddSub(std::make_unique<TFixedBox>(0, -6, k.Lower, 2));
        }
        TEQMinMax* item = m.get();
        auto e = RowOf(std::move(m));
        Layout(*e, *c, { 10, 50 });
        EXPECT_FLOAT_EQ(item->GetItem(0)->Region().Left, 10 + k.WordLeft);
        if (k.Upper > 0)
            EXPECT_FLOAT_EQ(item->GetItem(1)->Region().Left, 10 + k.UpperLeft);
        if (k.Lower > 0)
            EXPECT_FLOAT_EQ(item->GetItem(2)->Region().Left, 10 + k.LowerLeft);
        EXPECT_FLOAT_EQ(item->Rect().Left, 10);
        EXPECT_FLOAT_EQ(item->Rect().Right, 10 + k.Right + 2);
        if (k.Align == 0 && k.Lower > 0) {
            // 52 is the word's bottom: base 50 plus its 2 below the baseline.
            EXPECT_EQ(item->GetItem(2)->Region().Top, 52.0f) << "under the word";
            EXPECT_EQ(item->Rect().Bottom, item->GetItem(2)->Region().Bottom);
        }
        if (k.Align == 0 && k.Upper > 0)
            EXPECT_EQ(item->GetItem(1)->Region().Bottom, 40 + 2.0f) << "its baseline on the word's top";
    }
}

TEST_F(EqOperators, DamagedStoredOperatorsStillLayOutAndDraw)
{
    // each of the last 16 bytes of a sample's stream form (the top element's
    // own fields and its last row) set to 0x80 in turn: huge or negative
    // counts, styles and alignments, unknown codes. What is read lays
    // out and draws without running away or reading past a path.
    Outline(Zigzag());
    std::vector<test::TFamilyCase> cases;
    test::AddOperatorCases(cases);
    auto c = Canvas();
    test::TPathRecorder& rec = test::RecordPaths(*c);
    for (const test::TFamilyCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMemoryStream s;
        k.Build()->Write(s);
        const QByteArray bytes = s.Bytes();
        // The last 16 bytes, or every byte when the stream is shorter.
        for (qsizetype i = std::max<qsizetype>(bytes.size() - 16, 0); i < bytes.size(); ++i) {
            QByteArray damaged = bytes;
            damaged[i] = char(0x80);
            TMemoryStream in(damaged);
            TEquation e;
            // The read result is ignored, because damaged data may fail partway; whatever was read
            // must still lay out.
            e.Read(in);
            Layout(e, *c, { 10, 50 });
            e.Draw(c.get());
            // Bounds the fills, so a damaged count cannot multiply the drawing without limit.
            EXPECT_LE(rec.Fills.size(), size_t(kEqMaxIntegralLevels) * 4);
            // The recorder is shared across every damaged copy, so its fills are cleared before
            // the next one.
            rec.Fills.clear();
        }
    }
}

} // namespace mirelo
