/*
 * Tests the equation renderer in three ways: through its command-line entry point, through its
 * library calls for equation and markup texts, and as the built program run in its own process.
 * Each test builds equations in memory and exports them to the text form, which is what the
 * renderer reads. The resulting pictures are either decoded from the PNG files written or received
 * as bitmaps. They are then checked for size, white background, ink, colour and scale. For refused
 * inputs the tests check the exit code, that an error text was given and that no output file was
 * written.
 */
#include "eq_test_support.h"

#include "eq_render/eq_render.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/bitmap.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

namespace {

using tools::TEqRenderOptions;

// Exports from index 0 into an empty string, so the whole row becomes one text form, as passed to
// --equation or RenderEquationText.
QString TextForm(const TEquation& e)
{
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    return st;
}

// Whether drawing the row puts anything on the picture: every element but a
// blank plain run and an operator whose code has no glyph (which draws not even
// its rows) draws something (a glyph, a bar, a mark).
bool DrawsInk(const TEquation& row)
{
    for (int32_t i = 0; i < row.Count(); ++i) {
        const TEquationItem& item = *row.GetItem(i);
        // An operator with CharID 0 is skipped before the style check, so it never counts as ink,
        // although its style is not a plain run.
        if (const auto* op = dynamic_cast<const TEQTripleElementItem*>(&item); op && op->CharID() == 0)
            continue;
        // Any other element that is not a plain run (a fraction, a root, a box) is taken to draw.
        if (item.ItemStyle() != eqSimpleExpression)
            return true;
        // A plain run draws only if something is left after trimming blanks, so a row of blank
        // runs gives false.
        if (!TEQSimpleExpression::TrimBlanks(item.Expression()).isEmpty())
            return true;
    }
    return false;
}

// Counts every pixel that is not opaque white, the background expected at (0, 0). Any tinted edge
// pixel counts as ink.
int32_t Inked(const TBitmap& b)
{
    int32_t n = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) != 0xFFFFFFFFu)
                ++n;
    return n;
}

// The size the picture must cover: the equation's region measured on its own
// canvas, plus the margin on every side, in pixels.
std::pair<double, double> BoxPixels(const QString& textForm, const TEqRenderOptions& o)
{
    // Re-imports the text form instead of measuring the built equation, so the size comes from
    // what the renderer itself reads. A failed import fails the calling test but still returns a
    // size.
    TEquation e;
    int32_t index = 0;
    EXPECT_TRUE(e.ImportFrom(textForm, index));
    TDibCanvas c;
    // The canvas takes the scale, font family and size from the same options the render uses, so
    // the layout matches.
    c.SetScaleFactor(o.Scale);
    c.Font().SetFamily(o.FontFamily);
    c.Font().SetSize(o.FontSize);
    // Same order as elsewhere in these tests: font size, then spacing from the canvas's blank
    // width, then Invalidate to lay out.
    e.ApplyFontSize(o.FontSize);
    e.UpdateSpacing(c.SpaceWidth());
    e.Invalidate(&c);
    const TRectF r = e.Region();
    // For example, a region 40 wide with a margin of 2 at scale 1.5 gives (40 + 2 * 2) * 1.5 = 66
    // pixels.
    return { (double(r.Width()) + 2 * o.Margin) * o.Scale, (double(r.Height()) + 2 * o.Margin) * o.Scale };
}

} // namespace

TEST(EqRender, EveryFamilyRendersToAPngOfItsBoxWithInk)
{
    test::TempFolder dir;
    TEqRenderOptions options;
    // These must match the --size 16 and --scale 1.5 given to the program below, or BoxPixels
    // would measure another layout.
    options.FontSize = 16;
    options.Scale = 1.5f;
    int n = 0;
    for (const test::TFamilyCase& fc : test::FamilyCases()) {
        SCOPED_TRACE(fc.Name);
        auto e = fc.Build();
        const QString text = TextForm(*e);
        // Each family gets its own file, so one case cannot pass on a picture left by another.
        const QString path = dir.File(QStringLiteral("family%1.png").arg(n++));
        QString out, err;
        const int code = tools::RunEqRender({ QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--scale"),
                                                QStringLiteral("1.5"), QStringLiteral("--equation"), text, path },
            out, err);
        ASSERT_EQ(code, 0) << err.toStdString();
        ASSERT_TRUE(QFileInfo(path).isFile());
        TBitmap png;
        ASSERT_TRUE(png.Decode(dir.Read(QFileInfo(path).fileName())));
        // whole pixels covering the box, less than one more
        const auto [w, h] = BoxPixels(text, options);
        EXPECT_GE(png.Width(), w - 1e-2);
        EXPECT_LT(png.Width(), w + 1);
        EXPECT_GE(png.Height(), h - 1e-2);
        EXPECT_LT(png.Height(), h + 1);
        EXPECT_EQ(png.Pixel(0, 0), 0xFFFFFFFFu) << "white background";
        // A family that draws nothing must leave every pixel white.
        if (DrawsInk(*e))
            EXPECT_GT(Inked(png), 0);
        else
            EXPECT_EQ(Inked(png), 0);
    }
}

TEST(EqRender, ColourAndScaleReachThePicture)
{
    auto e = std::make_unique<TEquation>();
    e->Add(test::MakeRun(QStringLiteral("Mx")));
    const QString text = TextForm(*e);
    TEqRenderOptions o;
    o.Color = 0xFF0000; // blue as $00BBGGRR
    TBitmap one, two;
    QString err;
    o.Scale = 1;
    ASSERT_TRUE(tools::RenderEquationText(text, o, one, err)) << err.toStdString();
    o.Scale = 2;
    ASSERT_TRUE(tools::RenderEquationText(text, o, two, err)) << err.toStdString();
    // A tolerance of 2 allows for each picture being rounded up to whole pixels on its own.
    EXPECT_NEAR(two.Width(), 2 * one.Width(), 2);
    EXPECT_NEAR(two.Height(), 2 * one.Height(), 2);
    bool blue = false;
    for (int32_t y = 0; y < two.Height() && !blue; ++y)
        for (int32_t x = 0; x < two.Width() && !blue; ++x) {
            const uint32_t p = two.Pixel(x, y);
            // The thresholds find a pixel close to pure blue. Edge pixels mixed with white fail
            // them, so at least one fully covered pixel must exist.
            blue = BlueOf(p) > 200 && RedOf(p) < 60 && GreenOf(p) < 60;
        }
    EXPECT_TRUE(blue) << "fully covered pixels in the chosen colour";
    TColor parsed = 0;
    EXPECT_TRUE(tools::ParseRgbColor(QStringLiteral("#1020A0"), parsed));
    // The input is read as red, green, blue and stored with blue in the high byte, so 10 20 A0
    // becomes 0xA02010.
    EXPECT_EQ(parsed, 0xA02010u);
}

TEST(EqRender, RefusedInputsWriteNoFile)
{
    test::TempFolder dir;
    const QString out = dir.File(QStringLiteral("out.png"));
    const QString good = QStringLiteral("0010"); // an empty row
    struct TCase {
        const char* Name;
        QStringList Args;
        int Code;
    };
    auto eq = [&](const QString& text) { return QStringList { QStringLiteral("--equation"), text, out }; };
    // Exit code 2 is given for missing, conflicting, unknown or out-of-range arguments, including
    // a symbol table path that isn't there. Exit code 1 is given for an input file that can't be
    // read, a text form that doesn't parse or has characters left over, and a picture over the
    // size limit.
    const TCase cases[] = {
        { "no output", { QStringLiteral("--equation"), good }, 2 },
        { "no input", { out }, 2 },
        { "both inputs", { QStringLiteral("--markup"), QStringLiteral("a"), QStringLiteral("--equation"), good, out }, 2 },
        { "two equations", { QStringLiteral("--equation"), good, QStringLiteral("--equation"), good, out }, 2 },
        { "no such input file", { QStringLiteral("--equation-file"), dir.File(QStringLiteral("none.txt")), out }, 1 },
        { "missing value", { out, QStringLiteral("--size") }, 2 },
        { "unknown option", QStringList { QStringLiteral("--frobnicate"), QStringLiteral("1") } + eq(good), 2 },
        { "size not a number", QStringList { QStringLiteral("--size"), QStringLiteral("big") } + eq(good), 2 },
        { "size zero", QStringList { QStringLiteral("--size"), QStringLiteral("0") } + eq(good), 2 },
        { "scale not finite", QStringList { QStringLiteral("--scale"), QStringLiteral("nan") } + eq(good), 2 },
        { "scale too large", QStringList { QStringLiteral("--scale"), QStringLiteral("100") } + eq(good), 2 },
        { "colour not hex", QStringList { QStringLiteral("--color"), QStringLiteral("12345G") } + eq(good), 2 },
        { "no symbol table there", QStringList { QStringLiteral("--symbols"), dir.File(QStringLiteral("none.oda")) } + eq(good), 2 },
        { "unknown element code", eq(QStringLiteral("0011" "00299")), 1 },
        { "text ends inside the row", eq(QStringLiteral("0012" "0011" "0010")), 1 },
        { "characters after the row", eq(good + QStringLiteral("x")), 1 },
        { "picture too large",
            QStringList { QStringLiteral("--size"), QStringLiteral("200"), QStringLiteral("--scale"), QStringLiteral("8") }
                + eq(QStringLiteral("0011" "0011" "0010" "0010" "010WWWWWWWWWW")),
            1 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString stdOut, err;
        // Every case shares the same output path, so a file written by any case would also fail
        // the cases after it.
        EXPECT_EQ(tools::RunEqRender(c.Args, stdOut, err), c.Code);
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A text cut inside its last field is read in full by the reader, which
// counts the field's length past the end: the refusal says the text ends
// early (never a negative count of characters that follow).
TEST(EqRender, TextsCutInsideAFieldAreRefusedAsEndingEarly)
{
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // The messages are compared exactly, so any change to the renderer's wording must be made here
    // too. "0010xy" is a complete empty row followed by two characters.
    const TCase cases[] = {
        { "0", "the equation text ends inside a field (2 characters missing)" },
        { "001", "the equation text ends inside a field (1 characters missing)" },
        { "0020", "the equation text ends inside a field (1 characters missing)" },
        { "0010xy", "2 characters follow the equation text" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TBitmap out;
        QString error;
        EXPECT_FALSE(tools::RenderEquationText(QString::fromLatin1(c.Text), TEqRenderOptions(), out, error));
        EXPECT_EQ(error, QString::fromLatin1(c.Message));
    }
}

// The help explains the text form with worked examples, and those examples
// are what they say: a fraction, a square root and a sum with limits, also
// when read from a file that ends with a line break.
TEST(EqRender, HelpExamplesAreTheEquationsTheyName)
{
    QString out, err;
    // Help exits with 0 and writes nothing to err; its text in out is searched for each example.
    EXPECT_EQ(tools::RunEqRender({ QStringLiteral("--help") }, out, err), 0);
    EXPECT_TRUE(err.isEmpty());
    struct TExample {
        const char* Text;
        int32_t Kind;
    };
    const TExample examples[] = { { tools::kEqExampleFraction, eqFraction },
                                  { tools::kEqExampleSquareRoot, eqSquareRoot },
                                  { tools::kEqExampleSum, eqTripleExpression } };
    test::TempFolder dir;
    for (const TExample& x : examples) {
        SCOPED_TRACE(x.Text);
        EXPECT_TRUE(out.contains(QLatin1String(x.Text)));
        TEquation e;
        int32_t index = 0;
        ASSERT_TRUE(e.ImportFrom(QLatin1String(x.Text), index));
        // The import must consume the whole example, so no example carries trailing characters.
        EXPECT_EQ(index, int32_t(qstrlen(x.Text)));
        ASSERT_EQ(e.Count(), 1);
        EXPECT_EQ(e.GetItem(0)->ItemStyle(), x.Kind);

        // The trailing line break checks that reading from a file accepts a text ending with one.
        dir.Write(QStringLiteral("eq.txt"), QByteArray(x.Text) + "\n");
        const QString png = dir.File(QStringLiteral("eq.png"));
        EXPECT_EQ(tools::RunEqRender({ QStringLiteral("--equation-file"), dir.File(QStringLiteral("eq.txt")), png }, out, err), 0)
            << err.toStdString();
        // Only checks that a non-empty PNG was written; the element kind was already checked on
        // the import above.
        EXPECT_TRUE(QFileInfo(png).size() > 0);
    }
    TEquation row;
    int32_t index = 0;
    ASSERT_TRUE(row.ImportFrom(QLatin1String(tools::kEqExampleSum), index));
    const auto* sum = dynamic_cast<const TEQTripleExpression*>(row.GetItem(0));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->CharCode(), kOpSummation);
    EXPECT_TRUE(sum->HasSuper() && sum->HasSub());
}

// The program reads "Symbols.oda" beside it, which the build writes there:
// its square root is the one the table draws, not the built-in dot's.
TEST(EqRenderProgram, DrawsWithTheSymbolTableBesideIt)
{
    // The path of the built program, supplied by the build as a macro.
    const QString program = QStringLiteral(MIRELO_EQ_RENDER_PROGRAM);
    const QString table = QFileInfo(program).absolutePath() + QStringLiteral("/Symbols.oda");
    ASSERT_TRUE(QFileInfo(table).isFile());
    auto e = std::make_unique<TEquation>();
    auto root = std::make_unique<TEQSquareRoot>();
    root->Add(test::MakeRun(QStringLiteral("x")));
    e->Add(std::move(root));
    const QString text = TextForm(*e);

    test::TempFolder dir;
    const QString out = dir.File(QStringLiteral("root.png"));
    QProcess run;
    run.start(program, { QStringLiteral("--equation"), text, out });
    // Waits up to 30 seconds; a hang fails the test instead of blocking it.
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    TBitmap drawn;
    ASSERT_TRUE(drawn.Decode(dir.Read(QStringLiteral("root.png"))));

    // Installs the given symbol source only for this render and renders with default options,
    // which is what the program uses when given no options.
    auto render = [&](std::unique_ptr<TSymbolSource> source) {
        TScopedSymbolSource scoped(std::move(source));
        TBitmap b;
        QString err;
        EXPECT_TRUE(tools::RenderEquationText(text, TEqRenderOptions(), b, err)) << err.toStdString();
        return b.OpaqueCopy();
    };
    // Equal to the render with the table beside the program and unlike the render with an empty
    // memory source, so the program must have loaded that table.
    EXPECT_TRUE(drawn.OpaqueCopy().SamePixels(render(std::make_unique<TTableSymbolSource>(table))));
    EXPECT_FALSE(drawn.OpaqueCopy().SamePixels(render(std::make_unique<TMemorySymbolSource>())));
}

TEST(EqRender, MarkupTextsWithAnEmbeddedEquation)
{
    TBitmap plain;
    TBitmap withEquation;
    QString err;
    TEqRenderOptions o;
    // A markup text without an equation gives the baseline width and ink.
    ASSERT_TRUE(tools::RenderMarkupText(QStringLiteral("Hello, ~Bworld"), o, plain, err)) << err.toStdString();
    EXPECT_GT(plain.Width(), 0);
    EXPECT_GT(Inked(plain), 0);
    // The same text with a fraction after it: wider and more ink.
    TEquation fraction;
    auto f = std::make_unique<TEQFraction>();
    f->AddNumerator(test::MakeRun(QStringLiteral("1")));
    f->AddDenomerator(test::MakeRun(QStringLiteral("2")));
    fraction.Add(std::move(f));
    const QString form = TextForm(fraction);
    // The fraction's text form is placed between ~E and ~e in the markup.
    ASSERT_TRUE(tools::RenderMarkupText(QStringLiteral("Hello, ~Bworld ~E%1~e").arg(form), o, withEquation, err))
        << err.toStdString();
    // More ink than the plain text shows that the embedded fraction was drawn, not just accepted.
    EXPECT_GT(Inked(withEquation), Inked(plain));
}

} // namespace mirelo
