// Kept row layouts: a row is laid out once per change and moved as a whole
// afterwards, so the results must equal those of laying everything out anew,
// and the number of row layouts must grow with the size of the equation.

#include "eq_layout_snapshot.h"
#include "eq_symbol_outlines.h"
#include "eq_test_support.h"

#include "eq_render/eq_render.h"
#include "equation/eq_fences.h"
#include "equation/eq_radicals.h"
#include "equation/equation_forms.h"
#include "graphics/dib_canvas.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

namespace {

QString TextForm(const TEquation& e)
{
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    return st;
}

using test::SameLayout;
using test::Snapshot;

tools::TEqRenderOptions RenderOptions()
{
    tools::TEqRenderOptions o;
    o.FontSize = 16;
    o.Scale = 1.5f;
    return o;
}

void SetUpCanvas(TDibCanvas& c, const tools::TEqRenderOptions& o)
{
    c.SetScaleFactor(o.Scale);
    c.Font().SetFamily(o.FontFamily);
    c.Font().SetSize(o.FontSize);
}

void Layout(TEquation& e, TDibCanvas& c, float size)
{
    e.ApplyFontSize(size);
    e.UpdateSpacing(c.SpaceWidth());
    e.Invalidate(&c);
}

// The equations of every family, on their own and inside elements that place
// their rows about their own base point (so that kept rows are moved).
struct TWrapped {
    std::string Name;
    QString Text;
};

QString Wrap(const QString& inner, int how)
{
    TEquation top;
    int32_t index = 0;
    switch (how) {
    case 0:
        return inner;
    case 1: {
        auto f = std::make_unique<TEQFraction>();
        f->AddDenomerator(test::MakeRun(QStringLiteral("y+1")));
        EXPECT_TRUE(f->GetItem(0)->ImportFrom(inner, index));
        top.Add(test::MakeRun(QStringLiteral("a=")));
        top.Add(std::move(f));
        top.Add(test::MakeRun(QStringLiteral("-b")));
        break;
    }
    case 2: {
        auto r = std::make_unique<TEQSquareRoot>();
        EXPECT_TRUE(r->GetItem(0)->ImportFrom(inner, index));
        index = 0;
        EXPECT_TRUE(r->GetItem(1)->ImportFrom(inner, index));
        r->SetStyle(1);
        top.Add(std::move(r));
        break;
    }
    default: {
        auto f = std::make_unique<TEQFence>();
        EXPECT_TRUE(f->GetItem(0)->ImportFrom(inner, index));
        f->AddSuper(test::MakeRun(QStringLiteral("2")));
        auto outer = std::make_unique<TEQFraction>();
        outer->AddNumerator(std::move(f));
        outer->AddDenomerator(test::MakeRun(QStringLiteral("q")));
        top.Add(std::move(outer));
        break;
    }
    }
    return TextForm(top);
}

std::vector<TWrapped> WrappedCases()
{
    std::vector<TWrapped> out;
    static const char* const kHow[] = { "", "InFraction", "InRadical", "InFenceInFraction" };
    for (const test::TFamilyCase& fc : test::FamilyCases()) {
        auto e = fc.Build();
        const QString text = TextForm(*e);
        for (int how = 0; how < 4; ++how)
            out.push_back({ std::string(fc.Name) + kHow[how], Wrap(text, how) });
    }
    return out;
}

// The layout of a case as the programs make it: measured at (0, 0), then laid
// out again at a point off the origin; then the picture eq_render draws (its
// size and a digest on the last line).
QStringList CaseLines(const TWrapped& c, TBitmap& picture)
{
    const tools::TEqRenderOptions o = RenderOptions();
    QStringList lines;
    TEquation e;
    int32_t index = 0;
    EXPECT_TRUE(e.ImportFrom(c.Text, index));
    TDibCanvas canvas;
    SetUpCanvas(canvas, o);
    Layout(e, canvas, o.FontSize);
    lines << Snapshot(e);
    e.SetBasePoint({ 13.37f, 41.9f });
    Layout(e, canvas, o.FontSize);
    lines << Snapshot(e);
    QString error;
    EXPECT_TRUE(tools::RenderEquationText(c.Text, o, picture, error)) << error.toStdString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int32_t y = 0; y < picture.Height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(picture.ScanLine(y)), 4 * picture.Width()));
    lines << QStringLiteral("ink %1 x %2 %3")
                 .arg(picture.Width())
                 .arg(picture.Height())
                 .arg(QString::fromLatin1(hash.result().toHex()));
    return lines;
}

QString GoldenPath() { return QStringLiteral(MIRELO_EQ_TEST_DATA "/layout_golden.txt"); }

QString PicturePath(const TWrapped& c)
{
    return QStringLiteral(MIRELO_EQ_TEST_DATA "/layout_pictures/%1.png").arg(QString::fromStdString(c.Name));
}

int Grey(uint32_t argb)
{
    const int a = int(argb >> 24);
    const int grey = (int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF)) / 3;
    return 255 - a + a * grey / 255;
}

// The same picture but for edges moved by up to a pixel: a position that
// differs in its last bit may round to the next pixel where a glyph is placed.
// Every pixel of one, but for a stray few, must have a pixel of like shade in
// the 3 x 3 pixels about it in the other, both ways.
::testing::AssertionResult SamePicture(const TBitmap& expected, const TBitmap& actual)
{
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return ::testing::AssertionFailure() << "sizes " << expected.Width() << " x " << expected.Height() << " and "
                                             << actual.Width() << " x " << actual.Height();
    auto near = [](const TBitmap& a, const TBitmap& b, int32_t& misses) {
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x) {
                const int g = Grey(a.Pixel(x, y));
                bool found = false;
                for (int32_t dy = -1; dy <= 1 && !found; ++dy)
                    for (int32_t dx = -1; dx <= 1 && !found; ++dx) {
                        const int32_t u = x + dx, v = y + dy;
                        found = u >= 0 && v >= 0 && u < b.Width() && v < b.Height() && std::abs(Grey(b.Pixel(u, v)) - g) <= 64;
                    }
                misses += !found;
            }
    };
    int32_t misses = 0;
    near(expected, actual, misses);
    near(actual, expected, misses);
    // a stray pixel of a glyph's anti-aliased edge
    if (misses > 4)
        return ::testing::AssertionFailure() << misses << " pixels without a like one near them";
    return ::testing::AssertionSuccess();
}

// The recorded results, per case: the lines after "case NAME".
std::map<std::string, QStringList> ReadGolden()
{
    std::map<std::string, QStringList> golden;
    QFile f(GoldenPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return golden;
    QStringList* current = nullptr;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QStringLiteral("case ")))
            current = &golden[line.mid(5).toStdString()];
        else if (current)
            *current << line;
    }
    return golden;
}

class EqLayoutKeep : public ::testing::Test {
protected:
    TScopedSymbolSource FSymbols { test::TableSizeSymbols() };
};

} // namespace

// The results recorded from the layout that laid every row out anew on every
// call, before rows kept their layouts. MIRELO_EQ_RECORD_LAYOUT=1 writes the
// file again from the current code instead of comparing.
TEST_F(EqLayoutKeep, ResultsEqualTheRecordedOnes)
{
    const std::vector<TWrapped> cases = WrappedCases();
    ASSERT_GT(cases.size(), 100u);
    if (qEnvironmentVariableIsSet("MIRELO_EQ_RECORD_LAYOUT")) {
        QFile f(GoldenPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        QTextStream out(&f);
        QDir().mkpath(QStringLiteral(MIRELO_EQ_TEST_DATA "/layout_pictures"));
        for (const TWrapped& c : cases) {
            out << "case " << QString::fromStdString(c.Name) << "\n";
            TBitmap picture;
            for (const QString& line : CaseLines(c, picture))
                out << line << "\n";
            QString error;
            ASSERT_TRUE(tools::SavePng(picture, PicturePath(c), error)) << error.toStdString();
        }
        GTEST_SKIP() << "recorded " << cases.size() << " cases";
    }
    const auto golden = ReadGolden();
    ASSERT_EQ(golden.size(), cases.size());
    for (const TWrapped& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto it = golden.find(c.Name);
        ASSERT_NE(it, golden.end());
        TBitmap picture;
        const QStringList lines = CaseLines(c, picture);
        ASSERT_FALSE(lines.isEmpty());
        // the numbers and the picture up to rounding
        EXPECT_TRUE(SameLayout(it->second.mid(0, it->second.size() - 1), lines.mid(0, lines.size() - 1)));
        QFile png(PicturePath(c));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        TBitmap recorded;
        ASSERT_TRUE(recorded.Decode(png.readAll()));
        EXPECT_TRUE(SamePicture(recorded, picture));
    }
}

} // namespace mirelo
