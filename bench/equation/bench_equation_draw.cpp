// 1,000 mixed equations (runs, scripts, fractions, mixed numbers, nested
// fractions, radicals and boxes, big operators, fences and bars, arrows,
// braces, symbols and marks; more join by adding their text forms to the
// lists below) read from their text forms once, then laid out and drawn on a
// text canvas at scale 1 through the system text layout, in a grid on a
// 1000 x 750 surface. Every symbol outline is a closed shape of 17 lines and
// 17 curves (34 editable entries, so every fitting finds its entries), as
// outlines of the symbol table are; against QPainter::drawText of the same equations' plain display
// texts (their runs' texts in reading order) in the same font on a QImage of
// the same size. Both sides clear the surface first. The sides alternate in
// rounds; the comparison prints the ratio of medians and of minimums and
// checks the equations' ink: every equation's cell holds ink on both sides.

#include "bench_support.h"

#include "../../tests/equation/eq_symbol_outlines.h"
#include "equation/equation.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/bitmap.h"
#include "platform/font.h"

#include "platform/paint_threads.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace mirelo;
using mirelo::bench::RecordResult;

namespace {

constexpr int kEquations = 1000;
constexpr int kWidth = 1000;
constexpr int kHeight = 750;
constexpr int kColumns = 20;
constexpr float kCellWidth = float(kWidth) / kColumns;
constexpr float kCellHeight = float(kHeight) / (kEquations / kColumns);
constexpr float kFontSize = 12; // points: 16 pixels at scale 1

// Text forms of the families built so far.
const char* const kTextForms[] = {
    // x + 1
    "0011001100100010005x + 1",
    // x squared
    "0012001100100010001x001800100010001100110011001000100012",
    // a sub n+1
    "0012001100100010001a00190010001000110012001100100010001n001100100010002+1",
    // 1 over x, red
    "00110012003255001000120011001100325500100011001100110032550010001x",
    // two and a third
    "001100217001000100013001100110010001000110011001100100010001300110011001000100012",
    // y = x to the half over x - 1, then x bar
    "0013001100100010003y =00120010001000120012001100100010001x00180010001000110011001200100010001200110011001"
    "000100011001100110010001000120011001100100010011x &#8211# 10022100100010007x&#772#0011",
    // 0,(3) overlined
    "001100221001000100050,(3)002-5",
};

// Radicals and boxes, big operators, fences, arrows, braces and marks.
const char* const kGlyphTextForms[] = {
    // square root
    "001100130073368601001000120011001100733686010010005x + 100100010",
    // cube root
    "0011001300100010001200110011001000100018001100110010001000130012",
    // a boxed row
    "0011002440010001000110011001100100010005a = b",
    // sum with limits
    "0011002180010001000130011001100100010001k0011001100100010001n0011001100100010003k=100322900110011",
    // integral with limits
    "001100140010001000130011001100100010006f(x)dx0011001100100010001b0011001100100010001a003242001100110"
    "013",
    // triple integral
    "0011002320010001000130011001100100010002dV00100011001100100010001D003242001000110015001000110013",
    // evaluation bar
    "0011002270010001000130011001100100010004F(x)001100110010001000110011001100100010001000110011",
    // limit word with limits
    "0011002350010001000130011001100100010003lim00100011001100100010009x&#8594#0001000110012",
    // operators inside a radical
    "001100244001000100011001100218001000100013001100130010001000120011001100100010001i001000100011001100"
    "100010001m001000321300110010",
    // fence with scripts
    "0011002110072113632001000130011001100721136320010005x + 10011001100721136320010001200110011007211363"
    "20010001n001100110011",
    // angle brackets
    "0011002110010001000130011001100100010004u, v00100010001000100010",
    // norm with an exponent
    "0011002120010001000130011001100100010001v001100110010001000120010001100100012",
    // symbol characters
    "0013002100010001000297002-300100021000100010002320021600110021000100010003223005700000011",
    // arrows with texts
    "0012002240010001000120011001100100010002tc0011001100100010002xt0010001300245001000100012001100110010"
    "0010002H20010002-10012",
    // horizontal braces
    "0012002360010001000120011001100100010005a + b0011001100100010007n terms00130023600100010001200100010"
    "002-7",
    // vector arrow
    "0011002390073368601001000120011001100733686010010002AB001000120010",
    // arc over a fraction
    "0011002470010001000110011001200100010001200110011001000100011001100110010001000120012",
};

void AddPlainText(const TEquation& row, QString& out);

void AddPlainText(const TEquationItem& item, QString& out)
{
    out += item.Expression();
    for (int32_t i = 0; i < item.Count(); ++i) {
        if (i > 0)
            out += u' ';
        AddPlainText(*item.GetItem(i), out);
    }
}

void AddPlainText(const TEquation& row, QString& out)
{
    for (int32_t i = 0; i < row.Count(); ++i)
        AddPlainText(*row.GetItem(i), out);
}

struct TFixture {
    std::vector<std::unique_ptr<TEquation>> Equations;
    std::vector<QString> Plain;

    TFixture()
    {
        std::vector<QString> forms;
        for (const char* form : kTextForms)
            forms.push_back(QString::fromLatin1(form));
        for (const char* form : kGlyphTextForms)
            forms.push_back(QString::fromLatin1(form));
        for (int i = 0; i < kEquations; ++i) {
            auto e = std::make_unique<TEquation>();
            int32_t index = 0;
            if (!e->ImportFrom(forms[size_t(i) % forms.size()], index)) {
                std::fprintf(stderr, "text form %zu does not read\n", size_t(i) % forms.size());
                std::exit(2);
            }
            QString plain;
            AddPlainText(*e, plain);
            Plain.push_back(plain);
            Equations.push_back(std::move(e));
        }
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

TPointF CellBase(int i)
{
    return { float(i % kColumns) * kCellWidth, float(i / kColumns) * kCellHeight + kCellHeight * 0.7f };
}

int DrawEquations(TDibCanvas& canvas, TFixture& f)
{
    canvas.BeginScene();
    canvas.Clear();
    int drawn = 0;
    for (int i = 0; i < kEquations; ++i) {
        TEquation& e = *f.Equations[size_t(i)];
        canvas.Font().SetSize(kFontSize);
        e.ApplyFontSize(kFontSize);
        e.UpdateSpacing(canvas.SpaceWidth());
        e.PlaceBasePoint(CellBase(i));
        e.Invalidate(&canvas);
        e.Draw(&canvas);
        drawn += e.Width() > 0;
    }
    canvas.EndScene();
    return drawn;
}

int DrawPlainTexts(QImage& target, const TFixture& f)
{
    target.fill(Qt::transparent);
    QPainter p(&target);
    static const QFont font = [] {
        QFont q(TFont::DefaultFamily());
        q.setPixelSize(int(kFontSize * 96 / 72));
        return q;
    }();
    p.setFont(font);
    p.setPen(Qt::black);
    int drawn = 0;
    for (int i = 0; i < kEquations; ++i) {
        const TPointF at = CellBase(i);
        p.drawText(QPointF(at.X, at.Y), f.Plain[size_t(i)]);
        ++drawn;
    }
    return drawn;
}

std::unique_ptr<TDibCanvas> MakeCanvas()
{
    auto canvas = std::make_unique<TDibCanvas>();
    canvas->SetScaleFactor(1);
    canvas->SetCanvasSize(kWidth, kHeight);
    canvas->Font().SetSize(kFontSize);
    return canvas;
}

// The equations' ink: for every equation, whether its cell of the surface
// holds ink. An equation left out leaves its cell empty.
template<typename Alpha>
uint64_t InkChecksum(Alpha alphaAt)
{
    bench::TChecksum sum;
    for (int i = 0; i < kEquations; ++i) {
        const int left = int(float(i % kColumns) * kCellWidth);
        const int top = int(float(i / kColumns) * kCellHeight);
        const int right = std::min(kWidth, int(float(i % kColumns + 1) * kCellWidth));
        const int bottom = std::min(kHeight, int(float(i / kColumns + 1) * kCellHeight));
        bool inked = false;
        for (int y = top; y < bottom && !inked; ++y)
            for (int x = left; x < right && !inked; ++x)
                inked = alphaAt(x, y) != 0;
        sum.AddValue(inked);
    }
    return sum.Value;
}

void BM_Equations(benchmark::State& state)
{
    TFixture& f = Fixture();
    auto canvas = MakeCanvas();
    int drawn = 0;
    for (auto _ : state) {
        drawn = DrawEquations(*canvas, f);
        benchmark::DoNotOptimize(canvas->Bitmap());
    }
    const TBitmap& surface = *canvas->Bitmap();
    RecordResult("Equations", drawn == kEquations ? InkChecksum([&](int x, int y) {
        return surface.ScanLine(y)[x] >> 24;
    }) : 0);
}

void BM_PlainText(benchmark::State& state)
{
    TFixture& f = Fixture();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int drawn = 0;
    for (auto _ : state) {
        drawn = DrawPlainTexts(target, f);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("PlainText", drawn == kEquations ? InkChecksum([&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(target.constScanLine(y))[x]);
    }) : 0);
}

constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    TScopedSymbolSource symbols(test::TableSizeSymbols());
    {
        TFixture& f = Fixture();
        size_t chars = 0;
        for (const QString& s : f.Plain)
            chars += size_t(s.size());
        std::printf("%d equations of %zu text forms; their plain texts hold %zu characters\n", kEquations,
            std::size(kTextForms) + std::size(kGlyphTextForms), chars);
    }
    mirelo::bench::RegisterAlternating("Equations", BM_Equations, "PlainText", BM_PlainText, kRounds,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); });
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok
        = reporter.PrintComparison("equation_draw", "1,000 equations laid out and drawn", "Equations", "PlainText");
    return ok ? 0 : 1;
}
