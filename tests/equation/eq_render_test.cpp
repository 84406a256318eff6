#include "eq_test_support.h"

#include "eq_render/eq_render.h"
#include "graphics/dib_canvas.h"
#include "platform/bitmap.h"
#include "support/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

namespace {

using tools::TEqRenderOptions;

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
        if (const auto* op = dynamic_cast<const TEQTripleElementItem*>(&item); op && op->CharID() == 0)
            continue;
        if (item.ItemStyle() != eqSimpleExpression)
            return true;
        if (!TEQSimpleExpression::TrimBlanks(item.Expression()).isEmpty())
            return true;
    }
    return false;
}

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
    TEquation e;
    int32_t index = 0;
    EXPECT_TRUE(e.ImportFrom(textForm, index));
    TDibCanvas c;
    c.SetScaleFactor(o.Scale);
    c.Font().SetFamily(o.FontFamily);
    c.Font().SetSize(o.FontSize);
    e.ApplyFontSize(o.FontSize);
    e.UpdateSpacing(c.SpaceWidth());
    e.Invalidate(&c);
    const TRectF r = e.Region();
    return { (double(r.Width()) + 2 * o.Margin) * o.Scale, (double(r.Height()) + 2 * o.Margin) * o.Scale };
}

} // namespace

TEST(EqRender, EveryFamilyRendersToAPngOfItsBoxWithInk)
{
    test::TempFolder dir;
    TEqRenderOptions options;
    options.FontSize = 16;
    options.Scale = 1.5f;
    int n = 0;
    for (const test::TFamilyCase& fc : test::FamilyCases()) {
        SCOPED_TRACE(fc.Name);
        auto e = fc.Build();
        const QString text = TextForm(*e);
        const QString path = dir.File(QStringLiteral("family%1.png").arg(n++));
        QString err;
        const int code = tools::RunEqRender({ QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--scale"),
                                                QStringLiteral("1.5"), QStringLiteral("--equation"), text, path },
            err);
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
    EXPECT_NEAR(two.Width(), 2 * one.Width(), 2);
    EXPECT_NEAR(two.Height(), 2 * one.Height(), 2);
    bool blue = false;
    for (int32_t y = 0; y < two.Height() && !blue; ++y)
        for (int32_t x = 0; x < two.Width() && !blue; ++x) {
            const uint32_t p = two.Pixel(x, y);
            blue = BlueOf(p) > 200 && RedOf(p) < 60 && GreenOf(p) < 60;
        }
    EXPECT_TRUE(blue) << "fully covered pixels in the chosen colour";
    TColor parsed = 0;
    EXPECT_TRUE(tools::ParseRgbColor(QStringLiteral("#1020A0"), parsed));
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
    const TCase cases[] = {
        { "no output", { QStringLiteral("--equation"), good }, 2 },
        { "no input", { out }, 2 },
        { "both inputs", { QStringLiteral("--markup"), QStringLiteral("a"), QStringLiteral("--equation"), good, out }, 2 },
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
        QString err;
        EXPECT_EQ(tools::RunEqRender(c.Args, err), c.Code);
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(EqRender, MarkupTextsWithAnEmbeddedEquation)
{
    TBitmap plain;
    TBitmap withEquation;
    QString err;
    TEqRenderOptions o;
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
    ASSERT_TRUE(tools::RenderMarkupText(QStringLiteral("Hello, ~Bworld ~E%1~e").arg(form), o, withEquation, err))
        << err.toStdString();
    EXPECT_GT(Inked(withEquation), Inked(plain));
}

} // namespace mirelo
