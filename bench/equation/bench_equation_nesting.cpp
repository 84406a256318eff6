// Deeply nested equations: a fraction 20 levels deep (each numerator holds
// "1+" and the next fraction, each denominator "y") and fences 50 levels deep
// (each holding "1+" and the next fence), each against a flat row of the same
// elements side by side (the fractions or fences each holding their own "1+"
// and "y"). Every round reads the equation anew from its text form (a kept
// layout would make a second layout free) and lays it out as the documents
// do: measured at (0, 0), then again at the place of its box. Both sides
// record the same checksum when the layout was made: every element's type
// code, and for every text run its width in hundredths of a
// unit (the runs are the same on both sides and at the same size), taken in
// sorted order as the two sides hold the same elements in another order. The
// nested sides must stay under 50 ms: each level used to lay its rows out two
// or three times, 3^20 row layouts for the fraction.

#include "bench_support.h"

#include "../../tests/equation/eq_symbol_outlines.h"
#include "equation/eq_fences.h"
#include "equation/eq_scripts.h"
#include "equation/eq_text_run.h"
#include "equation/equation.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"

#include "platform/paint_threads.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace mirelo;
using mirelo::bench::RecordResult;

namespace {

constexpr int kFractionDepth = 20;
constexpr int kFenceDepth = 50;
constexpr float kFontSize = 12;

std::unique_ptr<TEQSimpleExpression> Run(const char* text)
{
    return std::make_unique<TEQSimpleExpression>(QString::fromLatin1(text));
}

std::unique_ptr<TEquationItem> Level(bool fraction)
{
    if (fraction)
        return std::make_unique<TEQFraction>();
    return std::make_unique<TEQFence>();
}

// Each level holds "1+" and the level below in row 0 (and "y" in the
// denominator of a fraction); the last holds "x".
QString Nested(int depth, bool fraction)
{
    std::unique_ptr<TEquationItem> inner = Run("x");
    for (int i = 0; i < depth; ++i) {
        auto level = Level(fraction);
        level->GetItem(0)->Add(Run("1+"));
        level->GetItem(0)->Add(std::move(inner));
        if (fraction)
            level->GetItem(1)->Add(Run("y"));
        inner = std::move(level);
    }
    TEquation e;
    e.Add(std::move(inner));
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    return st;
}

// "x", then depth levels side by side, each holding its own "1+" (and "y").
QString Flat(int depth, bool fraction)
{
    TEquation e;
    e.Add(Run("x"));
    for (int i = 0; i < depth; ++i) {
        auto level = Level(fraction);
        level->GetItem(0)->Add(Run("1+"));
        if (fraction)
            level->GetItem(1)->Add(Run("y"));
        e.Add(std::move(level));
    }
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    return st;
}

// Every element as its type code and, for a text run, its width in
// hundredths of a unit.
void AddItems(const TEquation& row, std::vector<std::pair<int32_t, int64_t>>& out);

void AddItem(const TEquationItem& item, std::vector<std::pair<int32_t, int64_t>>& out)
{
    out.emplace_back(item.ItemStyle(),
        item.ItemStyle() == eqSimpleExpression ? std::llround(double(item.Width()) * 100) : 0);
    for (int32_t i = 0; i < item.Count(); ++i)
        AddItems(*item.GetItem(i), out);
}

void AddItems(const TEquation& row, std::vector<std::pair<int32_t, int64_t>>& out)
{
    for (int32_t i = 0; i < row.Count(); ++i)
        AddItem(*row.GetItem(i), out);
}

// What one round does: read, lay out twice; the checksum of the layout, with
// the element count.
uint64_t ReadAndLayOut(const QString& textForm, TDibCanvas& canvas)
{
    TEquation e;
    int32_t index = 0;
    if (!e.ImportFrom(textForm, index))
        return 0;
    canvas.Font().SetSize(kFontSize);
    e.ApplyFontSize(kFontSize);
    e.UpdateSpacing(canvas.SpaceWidth());
    e.Invalidate(&canvas);
    const TRectF r = e.Region();
    e.PlaceBasePoint({ 4 - r.Left, 4 - r.Top });
    e.Invalidate(&canvas);
    std::vector<std::pair<int32_t, int64_t>> items;
    AddItems(e, items);
    if (!(e.Width() > 0) || !std::isfinite(e.Height()))
        return 0;
    std::sort(items.begin(), items.end());
    bench::TChecksum sum;
    for (const auto& [code, width] : items) {
        sum.AddValue(uint64_t(code));
        sum.AddValue(uint64_t(width));
    }
    sum.AddValue(uint64_t(items.size()));
    return sum.Value;
}

std::unique_ptr<TDibCanvas> MakeCanvas()
{
    auto canvas = std::make_unique<TDibCanvas>();
    canvas->SetScaleFactor(2);
    canvas->Font().SetSize(kFontSize);
    return canvas;
}

struct TCase {
    QString Nested;
    QString Flat;
};

TCase& FractionCase()
{
    static TCase c { Nested(kFractionDepth, true), Flat(kFractionDepth, true) };
    return c;
}

TCase& FenceCase()
{
    static TCase c { Nested(kFenceDepth, false), Flat(kFenceDepth, false) };
    return c;
}

void RunSide(benchmark::State& state, const char* side, const QString& textForm)
{
    auto canvas = MakeCanvas();
    uint64_t result = 0;
    for (auto _ : state) {
        result = ReadAndLayOut(textForm, *canvas);
        benchmark::DoNotOptimize(result);
    }
    RecordResult(side, result);
}

void BM_NestedFraction(benchmark::State& state) { RunSide(state, "NestedFraction", FractionCase().Nested); }
void BM_FlatFractions(benchmark::State& state) { RunSide(state, "FlatFractions", FractionCase().Flat); }
void BM_NestedFences(benchmark::State& state) { RunSide(state, "NestedFences", FenceCase().Nested); }
void BM_FlatFences(benchmark::State& state) { RunSide(state, "FlatFences", FenceCase().Flat); }

constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    TScopedSymbolSource symbols(test::TableSizeSymbols());
    std::printf("nested fraction %d deep: %lld characters; fences %d deep: %lld characters\n", kFractionDepth,
        static_cast<long long>(FractionCase().Nested.size()), kFenceDepth,
        static_cast<long long>(FenceCase().Nested.size()));
    auto configure = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.2); };
    mirelo::bench::RegisterAlternating("NestedFraction", BM_NestedFraction, "FlatFractions", BM_FlatFractions, kRounds,
        configure);
    mirelo::bench::RegisterAlternating("NestedFences", BM_NestedFences, "FlatFences", BM_FlatFences, kRounds, configure);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = reporter.PrintComparison("equation_nested_fraction", "a fraction 20 levels deep read and laid out",
        "NestedFraction", "FlatFractions");
    ok &= reporter.PrintComparison("equation_nested_fences", "fences 50 levels deep read and laid out", "NestedFences",
        "FlatFences");
    return ok ? 0 : 1;
}
