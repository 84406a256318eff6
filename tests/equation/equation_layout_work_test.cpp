// Layout work: every row is laid out once per change, so that nesting costs
// in proportion to the number of rows; kept layouts follow every change; and
// the readers refuse equations of more elements than the budget.

#include "eq_layout_snapshot.h"
#include "eq_symbol_outlines.h"
#include "eq_test_support.h"

#include "equation/eq_fences.h"
#include "equation/eq_operators.h"
#include "equation/eq_radicals.h"
#include "equation/equation_forms.h"
#include "graphics/dib_canvas.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace mirelo {

namespace {

using test::MakeRun;

// A run at the size the equations of these tests are laid out at: an element
// added to a laid-out row keeps its own size until the size changes (the
// elements pass a size on only when it differs from theirs).
std::unique_ptr<TEQSimpleExpression> SizedRun(const char* text, float size = 16)
{
    auto run = MakeRun(QString::fromLatin1(text));
    run->ApplyFontSize(size);
    return run;
}

int32_t CountRows(const TEquation& row);

int32_t CountRows(const TEquationItem& item)
{
    int32_t n = 0;
    for (int32_t i = 0; i < item.Count(); ++i)
        n += CountRows(*item.GetItem(i));
    return n;
}

int32_t CountRows(const TEquation& row)
{
    int32_t n = 1;
    for (int32_t i = 0; i < row.Count(); ++i)
        n += CountRows(*row.GetItem(i));
    return n;
}

// The innermost row, following row 0 of the first element with rows.
TEquation& Innermost(TEquation& row)
{
    TEquation* at = &row;
    for (;;) {
        TEquation* next = nullptr;
        for (int32_t i = 0; i < at->Count() && !next; ++i)
            if (at->GetItem(i)->Count() > 0)
                next = at->GetItem(i)->GetItem(0);
        if (!next)
            return *at;
        at = next;
    }
}

// depth levels of one family, each holding the next in row 0 with a run
// beside it; the last holds a run.
std::unique_ptr<TEquation> Nested(int depth, const std::function<std::unique_ptr<TEquationItem>()>& make)
{
    std::unique_ptr<TEquationItem> inner = MakeRun(QStringLiteral("x"));
    for (int i = 0; i < depth; ++i) {
        std::unique_ptr<TEquationItem> level = make();
        TEquation* row = level->GetItem(0);
        row->Add(MakeRun(QStringLiteral("1+")));
        row->Add(std::move(inner));
        if (TEquation* second = level->GetItem(1); second && level->ItemStyle() == eqFraction)
            second->Add(MakeRun(QStringLiteral("y")));
        inner = std::move(level);
    }
    auto e = std::make_unique<TEquation>();
    e->Add(std::move(inner));
    return e;
}

struct TFamily {
    const char* Name;
    std::function<std::unique_ptr<TEquationItem>()> Make;
};

std::vector<TFamily> NestingFamilies()
{
    return {
        { "fraction", [] { return std::make_unique<TEQFraction>(); } },
        { "fence", [] { return std::make_unique<TEQFence>(); } },
        { "radical", [] { return std::make_unique<TEQSquareRoot>(); } },
        { "radical with index",
            [] {
                auto r = std::make_unique<TEQSquareRoot>();
                r->SetStyle(1);
                r->AddExponent(MakeRun(QStringLiteral("3")));
                return r;
            } },
        { "superscript", [] { return std::make_unique<TEQSimpleSuperscript>(); } },
        { "bars", [] { return std::make_unique<TEQAbsolute>(); } },
        { "sum", [] {
             auto s = std::make_unique<TEQTripleExpression>();
             s->SetCharCode(229);
             s->SetHasSuper(true);
             s->AddSuperExpr(MakeRun(QStringLiteral("n")));
             return s;
         } },
    };
}

class EqLayoutWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        FCanvas.SetScaleFactor(1.5f);
        FCanvas.Font().SetSize(16);
    }
    void Layout(TEquation& e, TPointF at = {}, float size = 16)
    {
        FCanvas.Font().SetSize(size);
        e.SetBasePoint(at);
        e.ApplyFontSize(size);
        e.UpdateSpacing(FCanvas.SpaceWidth());
        e.Invalidate(&FCanvas);
    }
    // Row layouts made by f.
    static uint64_t Layouts(const std::function<void()>& f)
    {
        const uint64_t before = EqRowLayoutCount();
        f();
        return EqRowLayoutCount() - before;
    }

    TScopedSymbolSource FSymbols { test::TableSizeSymbols() };
    TDibCanvas FCanvas;
};

} // namespace

// Each row once for a new equation, none for a move, the rows from an edit up
// to the top for an edit; whatever the nesting (the rows used to be laid out
// two or three times per level, 3^depth in all).
TEST_F(EqLayoutWork, RowLayoutsGrowWithTheRowsNotWithTheNesting)
{
    for (const TFamily& f : NestingFamilies()) {
        for (int depth : { 4, 16, 60 }) {
            SCOPED_TRACE(::testing::Message() << f.Name << " " << depth << " deep");
            auto e = Nested(depth, f.Make);
            const int32_t rows = CountRows(*e);
            EXPECT_EQ(Layouts([&] { Layout(*e); }), uint64_t(rows));
            // the programs' second layout at the place of the box: moved as a whole
            EXPECT_EQ(Layouts([&] { Layout(*e, { 4.5f, 17.25f }); }), 0u);
            EXPECT_EQ(Layouts([&] { Layout(*e, { 4.5f, 17.25f }); }), 0u);
            // an edit at the bottom: its row and those above it, and the rows
            // beside them that are not shown when what they see changed (a
            // radical's index row saw its radicand at the size it had before
            // the radical's first layout)
            Innermost(*e).Add(SizedRun("z"));
            EXPECT_LE(Layouts([&] { Layout(*e, { 4.5f, 17.25f }); }), uint64_t(2 * depth + 1));
            Innermost(*e).Add(SizedRun("w"));
            EXPECT_LE(Layouts([&] { Layout(*e, { 4.5f, 17.25f }); }), uint64_t(depth + 1));
            // another size: every row at most once (rows not shown, laid out
            // where they stand, only when what they see changed)
            const uint64_t resized = Layouts([&] { Layout(*e, { 4.5f, 17.25f }, 20); });
            EXPECT_LE(resized, uint64_t(rows));
            EXPECT_GE(resized, uint64_t(depth));
        }
    }
}

// The count is linear in the depth of a nested fraction: 2 rows a level.
TEST_F(EqLayoutWork, NestedFractionLayoutsAreLinearInDepth)
{
    auto fraction = [] { return std::make_unique<TEQFraction>(); };
    for (int depth : { 10, 20, 40, 64 }) {
        auto e = Nested(depth, fraction);
        EXPECT_EQ(Layouts([&] { Layout(*e); }), uint64_t(2 * depth + 1)) << depth;
    }
}

// What a kept layout must follow: after each change, a layout of the changed
// equation equals that of a new equation built with the change.
TEST_F(EqLayoutWork, KeptLayoutsFollowEveryChange)
{
    struct TChange {
        const char* Name;
        std::function<void(TEquation&)> Apply;
        float Size = 16;
    };
    auto firstRowOfFirst = [](TEquation& e) -> TEquation* {
        for (int32_t i = 0; i < e.Count(); ++i)
            if (e.GetItem(i)->Count() > 0)
                return e.GetItem(i)->GetItem(0);
        return nullptr;
    };
    const std::vector<TChange> changes = {
        { "font size", [](TEquation&) {}, 22 },
        { "an element added inside",
            [&](TEquation& e) {
                if (TEquation* row = firstRowOfFirst(e))
                    row->Add(SizedRun("w+"));
            } },
        { "an element taken out inside",
            [&](TEquation& e) {
                if (TEquation* row = firstRowOfFirst(e); row && row->Count() > 0)
                    row->Delete(0);
            } },
        { "an element inserted at the front", [](TEquation& e) { e.Insert(0, MakeRun(QStringLiteral("(A)"))); } },
        { "text of a run inside",
            [&](TEquation& e) {
                if (TEquation* row = firstRowOfFirst(e); row && row->Count() > 0)
                    row->GetItem(0)->SetExpression(QStringLiteral("longer text"));
            } },
        { "colours", [](TEquation& e) { e.SetColor(0x000000FF); } },
    };
    for (const test::TFamilyCase& fc : test::FamilyCases()) {
        for (const TChange& change : changes) {
            SCOPED_TRACE(::testing::Message() << fc.Name << ", " << change.Name);
            auto kept = fc.Build();
            Layout(*kept);
            Layout(*kept, { 3, 30 });
            change.Apply(*kept);
            Layout(*kept, { 3, 30 }, change.Size);
            // the same layouts (some families measure rows at the size the
            // layout before left them), the change made before any of them
            auto fresh = fc.Build();
            change.Apply(*fresh);
            Layout(*fresh);
            Layout(*fresh, { 3, 30 });
            Layout(*fresh, { 3, 30 }, change.Size);
            EXPECT_EQ(test::Dump(*kept), test::Dump(*fresh));
            EXPECT_TRUE(test::SameLayout(test::Snapshot(*fresh), test::Snapshot(*kept)));
        }
    }
}

// The canvas is part of what a layout depends on: another scale, family or
// canvas lays the rows out again.
TEST_F(EqLayoutWork, AnotherCanvasStateLaysOutAgain)
{
    auto e = Nested(3, [] { return std::make_unique<TEQFraction>(); });
    const int32_t rows = CountRows(*e);
    Layout(*e);
    const float width = e->Width();
    FCanvas.SetScaleFactor(3);
    EXPECT_EQ(Layouts([&] { Layout(*e); }), uint64_t(rows));
    FCanvas.SetScaleFactor(1.5f);
    EXPECT_EQ(Layouts([&] { Layout(*e); }), uint64_t(rows));
    EXPECT_FLOAT_EQ(e->Width(), width);
    FCanvas.Font().SetFamily(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Layouts([&] { Layout(*e); }), uint64_t(rows));
    TDibCanvas other;
    other.SetScaleFactor(1.5f);
    other.Font().SetSize(16);
    EXPECT_EQ(Layouts([&] {
        e->ApplyFontSize(16);
        e->Invalidate(&other);
    }),
        uint64_t(rows));
}

// Family fields change the layout of the rows that hold the element.
TEST_F(EqLayoutWork, FamilyFieldsChangeTheLayout)
{
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TEquationItem>()> Make;
        std::function<void(TEquationItem&)> Change;
    };
    const std::vector<TCase> cases = {
        { "radical index shown",
            [] {
                auto r = std::make_unique<TEQSquareRoot>();
                r->Add(MakeRun(QStringLiteral("x")));
                r->AddExponent(MakeRun(QStringLiteral("3")));
                return r;
            },
            [](TEquationItem& i) { static_cast<TEQSquareRoot&>(i).SetStyle(1); } },
        { "box made square",
            [] {
                auto b = std::make_unique<TEQSimpleRect>();
                b->Add(MakeRun(QStringLiteral("wide text")));
                return b;
            },
            [](TEquationItem& i) { static_cast<TEQSimpleRect&>(i).SetStyle(1); } },
        { "fence scripts hidden",
            [] {
                auto f = std::make_unique<TEQFence>();
                f->Add(MakeRun(QStringLiteral("a")));
                f->AddSuper(MakeRun(QStringLiteral("2")));
                return f;
            },
            [](TEquationItem& i) { static_cast<TEQFence&>(i).SetHasSuper(false); } },
        { "two bars",
            [] {
                auto b = std::make_unique<TEQAbsolute>();
                b->Add(MakeRun(QStringLiteral("v")));
                return b;
            },
            [](TEquationItem& i) { static_cast<TEQAbsolute&>(i).SetNumClass(2); } },
        { "symbol code",
            [] {
                auto s = std::make_unique<TEQSymbolChar>();
                s->SetCharCode(97);
                return s;
            },
            [](TEquationItem& i) { static_cast<TEQSymbolChar&>(i).SetCharCode(32); } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto build = [&](bool changed) {
            auto f = std::make_unique<TEQFraction>();
            auto item = c.Make();
            if (changed)
                c.Change(*item);
            f->AddNumerator(std::move(item));
            f->AddDenomerator(MakeRun(QStringLiteral("q")));
            auto e = std::make_unique<TEquation>();
            e->Add(MakeRun(QStringLiteral("k=")));
            e->Add(std::move(f));
            e->Add(MakeRun(QStringLiteral("+1")));
            return e;
        };
        auto kept = build(false);
        Layout(*kept);
        const TRectF before = kept->Region();
        c.Change(*kept->GetItem(1)->GetItem(0)->GetItem(0));
        Layout(*kept);
        auto fresh = build(true);
        Layout(*fresh);
        EXPECT_TRUE(kept->Region().Width() != before.Width() || kept->Region().Height() != before.Height());
        // a box rounds its edges where its row is measured, which differs by
        // a part of a unit between the two (as it did before rows were kept)
        EXPECT_NEAR(kept->Width(), fresh->Width(), 1.01);
        EXPECT_NEAR(kept->Height(), fresh->Height(), 1.01);
        EXPECT_NEAR(kept->GetItem(2)->Rect().Left, fresh->GetItem(2)->Rect().Left, 1.01);
    }
}

// A box's edges stay whole numbers when the rows holding it move by a part of
// a unit: such rows are laid out again, not moved.
TEST_F(EqLayoutWork, BoxesStayOnWholeUnitsWhenMoved)
{
    auto e = std::make_unique<TEquation>();
    auto f = std::make_unique<TEQFraction>();
    auto box = std::make_unique<TEQSimpleRect>();
    box->Add(MakeRun(QStringLiteral("a")));
    f->AddNumerator(std::move(box));
    f->AddDenomerator(MakeRun(QStringLiteral("b")));
    e->Add(std::move(f));
    Layout(*e);
    Layout(*e, { 0.3f, 10.45f });
    const TRectF r = e->GetItem(0)->GetItem(0)->GetItem(0)->Rect();
    const float space = e->GetItem(0)->GetItem(0)->GetItem(0)->Spacing();
    EXPECT_EQ(r.Left, std::round(r.Left));
    EXPECT_EQ(r.Top, std::round(r.Top));
    EXPECT_EQ(r.Bottom, std::round(r.Bottom));
    EXPECT_EQ(r.Right - space, std::round(r.Right - space));
}

// Budget: an equation of more elements than kEqMaxElements, at any depth, is
// refused by every reader as too deep nesting is; one of exactly that many is
// read whole.
TEST(EqElementBudget, EveryReaderRefusesMoreElementsThanTheBudget)
{
    // n elements: fractions of two runs each, in a row (3 elements a fraction), and runs
    auto build = [](int32_t n) {
        auto e = std::make_unique<TEquation>();
        int32_t made = 0;
        while (made + 3 <= n && made < n / 2) {
            auto f = std::make_unique<TEQFraction>();
            f->AddNumerator(MakeRun(QStringLiteral("1")));
            f->AddDenomerator(MakeRun(QStringLiteral("2")));
            e->Add(std::move(f));
            made += 3;
        }
        while (made < n) {
            e->Add(MakeRun(QStringLiteral("a")));
            ++made;
        }
        return e;
    };
    for (const int32_t n : { kEqMaxElements, kEqMaxElements + 1 }) {
        SCOPED_TRACE(n);
        const bool fits = n <= kEqMaxElements;
        auto e = build(n);
        QString st;
        int32_t index = 0;
        e->ExportTo(st, index);
        TEquation fromText;
        index = 0;
        EXPECT_EQ(fromText.ImportFrom(st, index), fits);

        TMemoryStream written;
        e->Write(written);
        TMemoryStream s(written.Bytes());
        TEquation fromStream;
        EXPECT_EQ(fromStream.Read(s), fits);

        const QByteArray block = e->SaveToBuffer(nullptr);
        TEquation fromBuffer;
        EXPECT_EQ(fromBuffer.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr),
            fits);
        if (fits) {
            EXPECT_EQ(fromText.Count(), e->Count());
            EXPECT_EQ(fromStream.Count(), e->Count());
            EXPECT_EQ(fromBuffer.Count(), e->Count());
        } else {
            // the elements before the one past the budget are kept
            EXPECT_LT(fromText.Count(), e->Count());
            EXPECT_LT(fromStream.Count(), e->Count());
        }
    }
}

} // namespace mirelo
