/*
 * Checks how a symbol object turns a numbered outline from a symbol source into a scaled path with
 * a height, a baseline and bounds. Any number the source lacks falls back to the built-in dot. The
 * free tests build in-memory sources and cover scaling, alignment, drawing and the binary path
 * buffer. The fixture tests write a real archive into a temporary executable folder and let the
 * default source read it. The ODF area table, the executable folder and the installed source are
 * global, so the fixture resets them around each test.
 */
#include "equation/symbol_object.h"

#include "equation/geometry.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>

#include <cstring>
#include <limits>

using namespace mirelo;

namespace {

using K = TPathPointKind;

// Symbol 1: a 100 × 200 box; 2: a 100 × 100 box away from the origin; 3: a triangle.
std::unique_ptr<TMemorySymbolSource> ThreeSymbols()
{
    // Outline coordinates share units with height and baseline; every value is multiplied by the
    // size's scale, such as 0.08 at 12 points.
    auto source = std::make_unique<TMemorySymbolSource>();
    source->Add({ QStringLiteral("M0,0 L100,0 L100,200 L0,200 Z"), 250, 200 });
    source->Add({ QStringLiteral("M50,25 L150,25 L150,125 L50,125 Z"), 150, 100 });
    source->Add({ QStringLiteral("M0,100 L50,0 L100,100 Z"), 100, 100 });
    return source;
}

// All four edges are compared within a tolerance, since scaled values such as 100 × 0.065 are
// float products that need not be exact.
void ExpectRect(const TRectF& r, float l, float t, float rt, float b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(r.Left, l, tolerance);
    EXPECT_NEAR(r.Top, t, tolerance);
    EXPECT_NEAR(r.Right, rt, tolerance);
    EXPECT_NEAR(r.Bottom, b, tolerance);
}

// Tests that read the process's source from the executable's folder.
class SymbolTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears table state left by an earlier test before this test writes its own archive.
        ResetODFAreaTableForTesting();
        // The default source reads its table from this folder, so each fixture test sees only the
        // archives it wrote.
        platform::SetExecutableFolderForTesting(FFolder.Path());
        // With no installed source, lookups go to the table in the executable folder.
        SetSymbolSource(nullptr);
    }
    void TearDown() override
    {
        // An empty path undoes the redirection for the tests that follow.
        platform::SetExecutableFolderForTesting(QString());
        ResetODFAreaTableForTesting();
    }

    // "Symbols.oda" made by the table writer: record N holds symbol N.
    void MakeSymbolsArchive(const std::vector<TSymbolRecord>& records)
    {
        // Name is a 10-character field left blank, Data holds the outline as a memo, and Height
        // and Baseline are stored as double and real. A failed ASSERT here leaves only this
        // helper, so the calling test goes on.
        auto s = std::make_unique<TODFStructure>();
        EXPECT_TRUE(s->Add(odfString, QStringLiteral("Name"), 10, 0));
        EXPECT_TRUE(s->Add(odfMemo, QStringLiteral("Data"), 0, 0));
        EXPECT_TRUE(s->Add(odfDouble, QStringLiteral("Height"), 0, 2));
        EXPECT_TRUE(s->Add(odfReal, QStringLiteral("Baseline"), 0, 3));
        s->UpdatePosition();
        // The table is built in the temporary folder and then packed into the archive at the path
        // the default source reads.
        auto t = TODFFile::CreateNew(FFolder.File(QStringLiteral("symbols.odf")), std::move(s));
        ASSERT_EQ(t->State(), 0);
        for (const TSymbolRecord& r : records) {
            ASSERT_TRUE(t->AppendBlank());
            // The outline is stored as Latin-1 bytes, so it must hold only Latin-1 characters.
            const QByteArray text = r.Data.toLatin1();
            ASSERT_EQ(t->SaveToMemo(u"Data", text.constData(), uint32_t(text.size()), 1), 0);
            t->Setfe(u"Height", r.Height);
            t->Setfr(u"Baseline", r.Baseline);
        }
        ASSERT_TRUE(t->CreateArchive(SymbolsFilePath()));
    }

    test::TempFolder FFolder;
};

} // namespace

TEST(SymbolObject, ScalesTheOutlineToThePointSize)
{
    const auto source = ThreeSymbols();
    const TSymbolObject box(1, 12, *source);
    EXPECT_EQ(box.Size(), 12);
    EXPECT_FLOAT_EQ(box.Height(), 20); // 250 × 0.08
    EXPECT_FLOAT_EQ(box.Baseline(), 16);
    ExpectRect(box.BoundRect(), 0, 0, 8, 16);
    EXPECT_FLOAT_EQ(box.Width(), 8);
    EXPECT_EQ(box.Path().Count(), 5);
    // The third point is the L100,200 corner: (100 × 0.08, 200 × 0.08) = (8, 16).
    EXPECT_EQ(box.Path().Points(2).Point, (TPointF { 8, 16 }));

    // s = Round(pointSize × 96 / 72) / 200, halves to even.
    struct Case {
        float size;
        float scale;
    };
    // Traced: 10 pt is 13.33 px, which rounds to 13, giving 0.065. At 0.375 pt, 0.5 px rounds to
    // even 0, so the triangle collapses to a zero box. Both 1.125 pt (1.5 px) and 1.875 pt (2.5
    // px) round to 2, giving 0.01.
    const Case cases[] = { { 12, 0.08f }, { 10, 0.065f }, { 9, 0.06f }, { 7.5f, 0.05f }, { 0.375f, 0 }, { 1.125f, 0.01f },
        { 1.875f, 0.01f }, { 72, 0.48f }, { 0, 0 } };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TSymbolObject::ScaleForSize(c.size), c.scale) << c.size;
        const TSymbolObject s(3, c.size, *source);
        // The triangle spans 0 to 100 on both axes, so its bounds are 100 times the scale.
        ExpectRect(s.BoundRect(), 0, 0, 100 * c.scale, 100 * c.scale);
    }
}

// Index 0, a negative index or one past the table: the built-in dot.
TEST(SymbolObject, MissingSymbolsAreTheBuiltInDot)
{
    const auto source = ThreeSymbols();
    const TMemorySymbolSource empty;
    for (int32_t index : { 0, -1, 4, 1000 }) {
        // A filled source and an empty one must give the same dot, so the fallback does not depend
        // on the source's size.
        for (const TSymbolSource* s : { static_cast<const TSymbolSource*>(source.get()), static_cast<const TSymbolSource*>(&empty) }) {
            const TSymbolObject dot(index, 12, *s);
            EXPECT_FLOAT_EQ(dot.Height(), 19.6f) << index;
            EXPECT_FLOAT_EQ(dot.Baseline(), 16.08f) << index;
            ExpectRect(dot.BoundRect(), 0.828125f, 8.7265625f, 6.5390625f, 14.4375f);
            EXPECT_EQ(dot.Path().Count(), 26);
            // The text lookup falls back as well and returns the dot's outline text.
            EXPECT_EQ(TSymbolObject::GetSymbolData(index, *s), QString::fromLatin1(kBuiltInSymbolData));
        }
    }
    EXPECT_EQ(TSymbolObject::GetSymbolData(2, *source), QStringLiteral("M50,25 L150,25 L150,125 L50,125 Z"));
    EXPECT_EQ(TSymbolObject::GetSymbolCount(*source), 3);
    EXPECT_EQ(TSymbolObject::GetSymbolCount(empty), 0);

    // Heights beyond single precision, or not numbers, count as 0.
    TMemorySymbolSource odd;
    // A height of 1e300 overflows a float and the baseline is NaN, so both read as 0 whatever the
    // scale.
    odd.Add({ QStringLiteral("M0,0 L1,1"), 1e300, std::numeric_limits<double>::quiet_NaN() });
    const TSymbolObject o(1, 12, odd);
    EXPECT_EQ(o.Height(), 0);
    EXPECT_EQ(o.Baseline(), 0);
}

// The fittings index fixed entries: the dot has ten segments, so a caller
// reading entry 23 checks Count first, and moves past the end do nothing.
TEST(SymbolObject, BuiltInDotAsAnEditablePathHasTenEntries)
{
    const TMemorySymbolSource none;
    const TSymbolObject dot(38, 12, none);
    TPathDataEx ex;
    ex.PathFrom(dot.Path());
    // The dot's path has 26 points but only ten editable entries, because each cubic counts as one
    // entry together with its control points.
    ASSERT_EQ(ex.Count(), 10);
    EXPECT_EQ(ex.GetPoints(0).Kind, K::MoveTo);
    EXPECT_EQ(ex.GetPoints(9).Kind, K::Close);
    // An entry index past Count throws instead of giving a default point.
    EXPECT_THROW((void)ex.GetPoints(23), EListError);
    const QString before = ex.Data();
    for (int32_t i = 10; i <= 27; ++i)
        ex.MoveRelPointTo(i, 5, 0);
    EXPECT_EQ(ex.Data(), before);
}

TEST(SymbolObject, AlignmentsMoveTheOutlineAndKeepTheBaseline)
{
    const auto source = ThreeSymbols();
    // Symbol 2 at 12 points: bounds (4, 2, 12, 10), height 12, baseline 8.
    TSymbolObject h(2, 12, *source);
    ExpectRect(h.BoundRect(), 4, 2, 12, 10);
    // Shifts left by the 4-unit left edge; only the outline and its bounds move.
    h.AlignHorizonToZero();
    ExpectRect(h.BoundRect(), 0, 2, 8, 10);
    ExpectRect(h.Path().GetBounds(), 0, 2, 8, 10);
    EXPECT_FLOAT_EQ(h.Height(), 12) << "the horizontal move keeps the height";

    TSymbolObject v(2, 12, *source);
    // Shifts up by the 2-unit top; the expected height drops from 12 to 8, while the baseline
    // stays 8.
    v.AlignVerticalToZero();
    ExpectRect(v.BoundRect(), 4, 0, 12, 8);
    ExpectRect(v.Path().GetBounds(), 4, 0, 12, 8);
    EXPECT_FLOAT_EQ(v.Height(), 8);
    EXPECT_FLOAT_EQ(v.Baseline(), 8);

    const TMemorySymbolSource none;
    TSymbolObject o(1, 12, none);
    // Both edges move to zero; the height becomes the bound height, and the baseline keeps the
    // dot's 16.08.
    o.AlignOriginToZero();
    ExpectRect(o.BoundRect(), 0, 0, 6.5390625f - 0.828125f, 14.4375f - 8.7265625f);
    ExpectRect(o.Path().GetBounds(), 0, 0, o.BoundRect().Right, o.BoundRect().Bottom);
    EXPECT_NEAR(o.Height(), 14.4375f - 8.7265625f, 1e-4);
    EXPECT_FLOAT_EQ(o.Baseline(), 16.08f);
}

TEST(SymbolObject, DrawFillsAtThePointAndRestoresTheCanvas)
{
    TMemorySymbolSource source;
    source.Add({ QStringLiteral("M0,0 L100,0 L100,100 L0,100 Z"), 100, 100 }); // 8 × 8 at 12 points
    const TSymbolObject box(1, 12, source);
    TBitmap target(20, 20);
    TBitmapCanvas canvas(target);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0);
    // The canvas translation adds 1 on x, so drawing at (3, 4) fills pixels 4 to 11 on both axes.
    canvas.SetMatrix(TMatrix::CreateTranslation(1, 0));
    canvas.Fill().Color = 0xFF00FF00u;
    // The color is ARGB, so 0xFFFF0000 is opaque red; the canvas's own fill color and matrix must
    // survive the call.
    box.Draw(canvas, { 3, 4 }, 0xFFFF0000u, 1);
    EXPECT_EQ(canvas.Matrix(), TMatrix::CreateTranslation(1, 0));
    EXPECT_EQ(canvas.Fill().Color, 0xFF00FF00u);
    canvas.EndScene();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The square's edges fall on whole pixels, so the check can demand exact colors with
            // no partial coverage.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            EXPECT_EQ(target.ScanLine(y)[x], inside ? qRgba(255, 0, 0, 255) : 0u) << x << "," << y;
        }
}

TEST(SymbolObject, PathDataBufferLayout)
{
    TPathData p;
    ASSERT_TRUE(p.SetData(QStringLiteral("M1,2 L3,-4 C0,0 0.5,1 5,6 Z")));
    const QByteArray buf = TSymbolObject::GetPathDataBuffer(p);
    // A two-byte count is followed by twelve bytes per point; the cubic adds three points, which
    // makes six entries.
    ASSERT_EQ(buf.size(), 12 * 6 + 2);
    // The count is stored low byte first: 6, then 0.
    EXPECT_EQ(uint8_t(buf[0]), 6);
    EXPECT_EQ(uint8_t(buf[1]), 0);
    const uint8_t kinds[] = { 0, 1, 2, 2, 2, 3 };
    for (int i = 0; i < 6; ++i) {
        // Each entry holds a kind byte (0 move, 1 line, 2 cubic point, 3 close), three zero bytes,
        // then x and y as raw floats.
        const char* e = buf.constData() + 2 + 12 * i;
        EXPECT_EQ(uint8_t(e[0]), kinds[i]) << i;
        EXPECT_EQ(e[1] | e[2] | e[3], 0) << "no stray bytes";
        float x = 0, y = 0;
        std::memcpy(&x, e + 4, 4);
        std::memcpy(&y, e + 8, 4);
        EXPECT_EQ((TPointF { x, y }), p.Points(i).Point) << i;
    }
    // An empty path still writes its header, with a count of zero.
    EXPECT_EQ(TSymbolObject::GetPathDataBuffer(TPathData()), QByteArray(2, '\0'));
}

TEST_F(SymbolTable, ReadsTheArchiveInTheExecutableFolder)
{
    MakeSymbolsArchive({
        { QStringLiteral("M0,0 L100,0 L100,50 Z"), 60.5, 40.25 },
        { QStringLiteral("M0,0 C0,100 100,100 100,0 Z"), 125, 75.5 },
    });
    EXPECT_EQ(TSymbolObject::GetSymbolCount(), 2);
    EXPECT_EQ(TSymbolObject::GetSymbolData(2), QStringLiteral("M0,0 C0,100 100,100 100,0 Z"));
    const TSymbolObject two(2, 12);
    // 125 × 0.08 = 10 and 75.5 × 0.08 = 6.04.
    EXPECT_FLOAT_EQ(two.Height(), 10);
    EXPECT_FLOAT_EQ(two.Baseline(), 6.04f);
    // The bounds include the cubic's control points at y = 100, so the curve fills an 8 × 8 box.
    ExpectRect(two.BoundRect(), 0, 0, 8, 8);
    // 24 pt is 32 px, and 32 / 200 = 0.16.
    const auto one = CreateSymbolObject(1, 24); // s = 0.16
    EXPECT_FLOAT_EQ(one->Height(), 60.5f * 0.16f);
    EXPECT_FLOAT_EQ(one->Baseline(), 40.25f * 0.16f);
    const auto path = CreateSymbolPath(1, 24);
    // The factory's path must match the object's path entry for entry.
    EXPECT_EQ(path->Entries(), one->Path().Entries());
    // Past the records and below 1: the dot, with the table present.
    for (int32_t index : { 0, -3, 3 }) {
        // With two records, index 3 is already past the table.
        const TSymbolObject dot(index, 12);
        EXPECT_FLOAT_EQ(dot.Height(), 19.6f) << index;
        EXPECT_EQ(dot.Path().Count(), 26) << index;
    }
    // A replaced source wins until it is dropped.
    {
        // While the scoped source lives it hides the archive; once the scope ends, the archive is
        // read again.
        TScopedSymbolSource scoped(ThreeSymbols());
        EXPECT_EQ(TSymbolObject::GetSymbolCount(), 3);
        EXPECT_FLOAT_EQ(TSymbolObject(1, 12).Height(), 20);
    }
    EXPECT_EQ(TSymbolObject::GetSymbolCount(), 2);
}

TEST_F(SymbolTable, ASymbolTableReplacedOnDiskIsReadAgain)
{
    MakeSymbolsArchive({ { QStringLiteral("M0,0 L100,0 L100,50 Z"), 60, 40 } });
    EXPECT_EQ(TSymbolObject::GetSymbolData(1), QStringLiteral("M0,0 L100,0 L100,50 Z"));
    // A second lookup must return the same text as the first.
    EXPECT_EQ(TSymbolObject::GetSymbolData(1), QStringLiteral("M0,0 L100,0 L100,50 Z")) << "asked again";
    EXPECT_EQ(TSymbolObject::GetSymbolCount(), 1);

    // A new table in its place (other records, another size): its records.
    QFile::remove(SymbolsFilePath());
    // The path is the same but the content and record count are new; later lookups must report the
    // new records, not the earlier ones.
    MakeSymbolsArchive({
        { QStringLiteral("M0,0 L10,0 L10,10 L0,10 Z"), 10, 8 },
        { QStringLiteral("M0,0 L20,20 Z"), 20, 20 },
    });
    EXPECT_EQ(TSymbolObject::GetSymbolCount(), 2);
    EXPECT_EQ(TSymbolObject::GetSymbolData(1), QStringLiteral("M0,0 L10,0 L10,10 L0,10 Z"));
    EXPECT_FLOAT_EQ(TSymbolObject(1, 12).Height(), 10 * 0.08f);

    // Gone: the dot again.
    ASSERT_TRUE(QFile::remove(SymbolsFilePath()));
    // With no file the count is 1, the lone dot, and record 1 gives the dot's text.
    EXPECT_EQ(TSymbolObject::GetSymbolCount(), 1);
    EXPECT_EQ(TSymbolObject::GetSymbolData(1), QString::fromLatin1(kBuiltInSymbolData));
}

TEST_F(SymbolTable, MissingOrDamagedTableGivesTheDot)
{
    EXPECT_EQ(TSymbolObject::GetSymbolCount(), 1) << "no file";
    EXPECT_EQ(TSymbolObject::GetSymbolData(1), QString::fromLatin1(kBuiltInSymbolData));
    const TSymbolObject dot(1, 12);
    EXPECT_FLOAT_EQ(dot.Height(), 19.6f);

    // An empty file, plain text and 600 patterned bytes each fail to read as a table, which leaves
    // the dot in place.
    for (const QByteArray& bytes : { QByteArray(), QByteArray("not a table at all"), test::PatternBytes(600, 3) }) {
        FFolder.Write(QStringLiteral("Symbols.oda"), bytes);
        EXPECT_EQ(TSymbolObject::GetSymbolCount(), 1);
        const TSymbolObject d(1, 12);
        EXPECT_EQ(d.Path().Count(), 26);
        EXPECT_FLOAT_EQ(d.Baseline(), 16.08f);
    }
}
