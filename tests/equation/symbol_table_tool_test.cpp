// Our own symbol table (tools/symbol_table): its outlines carry the entries
// the fittings move at the places they move them, the table file reads back
// as made, and a square root, a sum with limits and parentheses drawn with it
// put their ink on the boxes their outlines are fitted to, in the shapes they
// name (where the built-in dot of a missing table does not).

#include "eq_test_support.h"

#include "eq_render/eq_render.h"
#include "equation/eq_fences.h"
#include "equation/eq_operators.h"
#include "equation/eq_radicals.h"
#include "equation/geometry.h"
#include "graphics/dib_canvas.h"
#include "odf/odf_file.h"
#include "platform/bitmap.h"
#include "platform/path_data.h"
#include "support/test_support.h"
#include "symbol_table/symbol_table.h"

#include <QFileInfo>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace mirelo {

namespace {

using namespace tools;

// An outline's editable entries (a cubic is one) and the bounds of its points.
struct TEditable {
    TPathDataEx Entries;
    TRectF Bounds;
};

TEditable Editable(int32_t symbol)
{
    TPathData path;
    path.SetData(SymbolTableRecord(symbol).Data);
    TEditable e;
    e.Entries.PathFrom(path);
    e.Bounds = path.GetBounds();
    return e;
}

// Text runs in red, glyphs in black: a pixel whose red is lowered carries a
// glyph's ink (red text over white keeps its red at 255).
constexpr TColor kBlack = 0x000000;
constexpr TColor kRed = 0x0000FF;

struct TPicture {
    TBitmap Bitmap;
    float Scale = 2;

    bool Glyph(int32_t x, int32_t y) const { return RedOf(Bitmap.Pixel(x, y)) < 128; }
    bool Text(int32_t x, int32_t y) const
    {
        const uint32_t p = Bitmap.Pixel(x, y);
        return RedOf(p) > 200 && GreenOf(p) < 128;
    }
    // The bounds of the pixels that pass, in whole pixels; empty when none.
    template <typename F> QRect InkBox(F passes) const
    {
        QRect box;
        for (int32_t y = 0; y < Bitmap.Height(); ++y)
            for (int32_t x = 0; x < Bitmap.Width(); ++x)
                if (passes(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The runs of glyph ink on row y between x0 and x1 (pixels), as [from, to).
    std::vector<std::pair<int32_t, int32_t>> Runs(int32_t y, int32_t x0, int32_t x1) const
    {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (int32_t x = std::max(0, x0); x < std::min(x1, Bitmap.Width()); ++x) {
            if (!Glyph(x, y))
                continue;
            if (!runs.empty() && runs.back().second == x)
                runs.back().second = x + 1;
            else
                runs.push_back({ x, x + 1 });
        }
        return runs;
    }
    // The mean x of the glyph ink on row y between x0 and x1; NaN without ink.
    double MeanX(int32_t y, int32_t x0, int32_t x1) const
    {
        double sum = 0;
        int n = 0;
        for (const auto& [from, to] : Runs(y, x0, x1))
            for (int32_t x = from; x < to; ++x, ++n)
                sum += x;
        return n ? sum / n : std::nan("");
    }
};

// The row laid out as every equation user does (24 points, DejaVu Sans, scale
// 2) with its top left at (4, 4), drawn on white.
TPicture Draw(TEquation& e)
{
    TPicture out;
    TDibCanvas c;
    c.SetScaleFactor(out.Scale);
    c.Font().SetFamily(QStringLiteral("DejaVu Sans"));
    const float size = 24;
    auto layout = [&] {
        c.Font().SetSize(size);
        e.ApplyFontSize(size);
        e.UpdateSpacing(c.SpaceWidth());
        e.Invalidate(&c);
    };
    e.SetColor(kBlack);
    e.SetTextColor(kRed);
    e.SetBasePoint({ 0, 0 });
    layout();
    const TRectF r = e.Region();
    e.SetBasePoint({ 4 - r.Left, 4 - r.Top });
    layout();
    c.SetCanvasSize(int32_t(std::ceil((r.Width() + 8) * out.Scale)), int32_t(std::ceil((r.Height() + 8) * out.Scale)));
    EXPECT_TRUE(c.BeginScene());
    c.Canvas()->Clear(0xFFFFFFFFu);
    e.Draw(&c);
    c.EndScene();
    out.Bitmap = *c.Bitmap();
    return out;
}

std::string Box(const QRect& b)
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(b.left()).arg(b.top()).arg(b.right() + 1).arg(b.bottom() + 1).toStdString();
}

// Whether the ink box's edges lie within a pixel of the expected edges (in pixels).
std::optional<std::string> EdgesAt(const QRect& ink, double left, double top, double right, double bottom)
{
    if (ink.isEmpty())
        return "no glyph ink";
    const double tolerance = 1.01;
    if (std::abs(ink.left() - left) > tolerance || std::abs(ink.top() - top) > tolerance
        || std::abs(ink.right() + 1 - right) > tolerance || std::abs(ink.bottom() + 1 - bottom) > tolerance)
        return "glyph ink " + Box(ink) + ", expected (" + std::to_string(left) + ", " + std::to_string(top) + ")-("
            + std::to_string(right) + ", " + std::to_string(bottom) + ")";
    return std::nullopt;
}

// A square root over "x+1": the sign spans from where it starts to the
// radicand's right edge and from its top to its bottom; its bar runs along the
// radicand's top edge; its stem ends in a narrow point inside the sign's own
// columns; the tick floats at mid height on the left.
std::optional<std::string> SquareRootProblem()
{
    TEquation e;
    auto owned = std::make_unique<TEQSquareRoot>();
    TEQSquareRoot& root = *owned;
    root.Add(test::MakeRun(QStringLiteral("x+1")));
    e.Add(std::move(owned));
    const TPicture p = Draw(e);
    const float s = p.Scale;
    const TRectF text = root.RectText();
    const double left = root.SymbolPos().X * s, top = text.Top * s, right = text.Right * s, bottom = text.Bottom * s;
    const QRect ink = p.InkBox([&](int32_t x, int32_t y) { return p.Glyph(x, y); });
    if (auto problem = EdgesAt(ink, left, top, right, bottom))
        return problem;
    // the bar, one pixel below the top edge, over the whole radicand
    const auto bar = p.Runs(ink.top() + 1, ink.left(), ink.right() + 1);
    if (bar.empty() || bar.back().first > text.Left * s || bar.back().second < right - 1)
        return "no bar over the radicand";
    // the stem's end: one narrow run left of the radicand
    const double signWidth = text.Left * s - left;
    const auto end = p.Runs(ink.bottom(), ink.left(), ink.right() + 1);
    if (end.size() != 1 || end[0].second - end[0].first > signWidth / 3 || end[0].first <= left + 1
        || end[0].second > text.Left * s)
        return "the stem does not end in a point on the radicand's bottom edge";
    // the tick: the leftmost column's ink well away from the top and bottom
    const QRect tick = p.InkBox([&](int32_t x, int32_t y) { return x == ink.left() && p.Glyph(x, y); });
    if (tick.top() < top + (bottom - top) / 4 || tick.bottom() > bottom - (bottom - top) / 8)
        return "no tick at mid height on the left: " + Box(tick);
    return std::nullopt;
}

// A summation sign with limits: the sign spans the main row's height exactly,
// left of the main row; its top and bottom edges are wide bars, its middle a
// narrow point near the middle of its width; the limits stand over and under
// it.
std::optional<std::string> SummationProblem()
{
    TEquation e;
    auto owned = std::make_unique<TEQTripleExpression>();
    TEQTripleExpression& sum = *owned;
    sum.SetCharCode(kOpSummation);
    sum.SetHasSuper(true);
    sum.SetHasSub(true);
    sum.AddMainExpr(test::MakeRun(QStringLiteral("i")));
    sum.AddSuperExpr(test::MakeRun(QStringLiteral("n")));
    sum.AddSubExpr(test::MakeRun(QStringLiteral("i=1")));
    e.Add(std::move(owned));
    const TPicture p = Draw(e);
    const float s = p.Scale;
    const TRectF main = sum.GetItem(0)->Region();
    const double left = (main.Left - sum.SymbolSize().Width) * s;
    const double right = (main.Left - sum.DefaultCharSpace()) * s;
    const QRect ink = p.InkBox([&](int32_t x, int32_t y) { return p.Glyph(x, y); });
    if (auto problem = EdgesAt(ink, left, main.Top * s, right, main.Bottom * s))
        return problem;
    const int32_t w = ink.width();
    auto widest = [&](int32_t y) {
        int32_t most = 0;
        for (const auto& [from, to] : p.Runs(y, ink.left(), ink.right() + 1))
            most = std::max(most, to - from);
        return most;
    };
    if (widest(ink.top() + 1) < w * 3 / 4 || widest(ink.bottom() - 1) < w * 3 / 4)
        return "no bars on the top and bottom edges";
    const int32_t middle = (ink.top() + ink.bottom()) / 2;
    const auto point = p.Runs(middle, ink.left(), ink.right() + 1);
    if (point.size() != 1 || point[0].second - point[0].first > w * 2 / 5 || point[0].first < ink.left() + w / 4
        || point[0].second > ink.right() + 1 - w / 4)
        return "no point in the middle";
    const QRect upper = p.InkBox([&](int32_t x, int32_t y) { return y < ink.top() && p.Text(x, y); });
    const QRect lower = p.InkBox([&](int32_t x, int32_t y) { return y > ink.bottom() && p.Text(x, y); });
    if (upper.isEmpty() || lower.isEmpty() || upper.right() < ink.left() || upper.left() > ink.right()
        || lower.right() < ink.left() || lower.left() > ink.right())
        return "the limits are not over and under the sign";
    return std::nullopt;
}

// Parentheses around "a+b": each spans the body's height beside it; "(" has
// its ends right of its middle, ")" left of it.
std::optional<std::string> ParenthesesProblem()
{
    TEquation e;
    auto owned = std::make_unique<TEQFence>();
    TEQFence& fence = *owned;
    fence.SetFenceStyle(1);
    fence.SetHasSuper(false);
    fence.SetHasSub(false);
    fence.Add(test::MakeRun(QStringLiteral("a+b")));
    e.Add(std::move(owned));
    const TPicture p = Draw(e);
    const float s = p.Scale;
    const TRectF body = fence.GetItem(0)->Region();
    const int32_t bodyLeft = int32_t(std::floor(body.Left * s)), bodyRight = int32_t(std::ceil(body.Right * s));
    for (const bool leftSide : { true, false }) {
        const QRect ink = p.InkBox([&](int32_t x, int32_t y) {
            return (leftSide ? x < bodyLeft : x >= bodyRight) && p.Glyph(x, y);
        });
        if (ink.isEmpty())
            return leftSide ? "no left parenthesis" : "no right parenthesis";
        if (std::abs(ink.top() - body.Top * s) > 1.01 || std::abs(ink.bottom() + 1 - body.Bottom * s) > 1.01)
            return "a parenthesis does not span the body: " + Box(ink);
        if (leftSide ? ink.left() < fence.Rect().Left * s - 1 : ink.right() + 1 > (fence.Rect().Right - fence.Spacing()) * s + 1)
            return "a parenthesis outside the element's box: " + Box(ink);
        const double ends = (p.MeanX(ink.top() + 1, ink.left(), ink.right() + 1)
                                + p.MeanX(ink.bottom() - 1, ink.left(), ink.right() + 1))
            / 2;
        const double middle = p.MeanX((ink.top() + ink.bottom()) / 2, ink.left(), ink.right() + 1);
        const double bow = leftSide ? ends - middle : middle - ends;
        if (!(bow > ink.width() / 3.0))
            return leftSide ? "the left one is no \"(\"" : "the right one is no \")\"";
    }
    return std::nullopt;
}

class OwnSymbolTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetODFAreaTableForTesting();
        QString error;
        ASSERT_TRUE(WriteSymbolTable(FTable, error)) << error.toStdString();
    }
    void TearDown() override
    {
        SetSymbolSource(nullptr);
        ResetODFAreaTableForTesting();
    }

    test::TempFolder FDir;
    const QString FTable = FDir.File(QStringLiteral("Symbols.oda"));
};

} // namespace

// Each fitting moves its outline by the offset of a reference entry from the
// box's edge: that entry must lie on the outline's edge, or the fitted glyph
// spills over its box or falls short of it.
TEST(OwnSymbolOutlines, ReferenceEntriesLieOnTheEdgesTheirFittingsMove)
{
    enum TEdge { Left, Top, Right, Bottom };
    struct TCase {
        int32_t Symbol;
        int32_t Entry;
        TEdge Edge;
        int32_t Entries; // at least, for every entry a fitting moves
    };
    const TCase cases[] = {
        { sym::Radical, 3, Top, 8 },        { sym::Radical, 3, Right, 8 },     { sym::Radical, 6, Bottom, 8 },
        { sym::Summation, 16, Top, 26 },    { sym::Summation, 12, Bottom, 26 }, { sym::Product, 11, Bottom, 32 },
        { sym::Integral, 3, Top, 26 },      { sym::Integral, 16, Bottom, 26 }, { sym::Union, 0, Top, 9 },
        { sym::Intersection, 5, Bottom, 14 }, { sym::BracketLeft, 0, Bottom, 9 }, { sym::BracketRight, 2, Bottom, 6 },
        { sym::BraceLeft, 9, Top, 29 },     { sym::BraceLeft, 23, Bottom, 29 }, { sym::BraceRight, 24, Top, 29 },
        { sym::BraceRight, 10, Bottom, 29 }, { sym::ArrowRight, 1, Left, 3 },   { sym::ArrowRight, 2, Left, 3 },
        { sym::ArrowLeft, 1, Right, 3 },    { sym::ArrowLeft, 2, Right, 3 },   { sym::ArrowBoth, 5, Right, 25 },
        { sym::Bar, 1, Right, 3 },          { sym::Bar, 2, Right, 3 },         { sym::Angle, 1, Right, 6 },
        { sym::Angle, 5, Left, 6 },         { sym::HorizontalBrace, 9, Left, 28 }, { sym::HorizontalBrace, 23, Right, 28 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "symbol " << c.Symbol << " entry " << c.Entry);
        const TEditable e = Editable(c.Symbol);
        ASSERT_GE(e.Entries.Count(), c.Entries);
        const TPointF p = e.Entries.GetPoints(c.Entry).Point;
        const float edge[] = { e.Bounds.Left, e.Bounds.Top, e.Bounds.Right, e.Bounds.Bottom };
        EXPECT_FLOAT_EQ(c.Edge == Left || c.Edge == Right ? p.X : p.Y, edge[c.Edge]);
    }
    // Every other number is the built-in dot.
    EXPECT_FALSE(IsDrawnSymbol(1));
    EXPECT_FALSE(IsDrawnSymbol(40));
    EXPECT_EQ(SymbolTableRecord(40).Data, QString::fromLatin1(kBuiltInSymbolData));
}

TEST_F(OwnSymbolTable, ReadsBackRecordByRecordThroughTheTableComponent)
{
    const TTableSymbolSource table(FTable);
    ASSERT_EQ(table.SymbolCount(), kSymbolTableSize);
    for (int32_t n = 1; n <= kSymbolTableSize; ++n) {
        const std::optional<TSymbolRecord> read = table.Symbol(n);
        const TSymbolRecord made = SymbolTableRecord(n);
        ASSERT_TRUE(read) << n;
        EXPECT_EQ(read->Data, made.Data) << n;
        EXPECT_DOUBLE_EQ(read->Height, made.Height) << n;
        EXPECT_DOUBLE_EQ(read->Baseline, made.Baseline) << n;
    }
    EXPECT_TRUE(QFileInfo(FTable).permissions().testFlag(QFile::ReadOther));
    QString error;
    EXPECT_FALSE(WriteSymbolTable(FDir.File(QStringLiteral("no/such/folder/Symbols.oda")), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(OwnSymbolTable, RootSumAndParenthesesInkTheBoxesTheyAreFittedTo)
{
    for (const auto& [name, problem] : { std::pair { "square root", &SquareRootProblem },
                                         std::pair { "sum with limits", &SummationProblem },
                                         std::pair { "parentheses", &ParenthesesProblem } }) {
        SetSymbolSource(std::make_unique<TTableSymbolSource>(FTable));
        const std::optional<std::string> withTable = problem();
        EXPECT_FALSE(withTable) << name << ": " << *withTable;
        // The same checks tell the built-in dot of a missing table apart.
        SetSymbolSource(std::make_unique<TMemorySymbolSource>());
        EXPECT_TRUE(problem()) << name << " drawn with the built-in dot passes";
    }
}

} // namespace mirelo
