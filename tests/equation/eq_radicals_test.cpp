#include "eq_canvas_support.h"
#include "eq_path_recorder.h"
#include "eq_test_support.h"

#include "equation/eq_radicals.h"
#include "equation/equation_forms.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

namespace {

using test::Entries;
using test::MakeRun;
using test::TFixedBox;

// The radical sign in design units, 100 x 100 (16 x 16 pixels, 8 x 8 units at
// 12 points and scale 2): entry 0 the left tip, 1 the inner corner of the
// stem, 2 to 5 the bar, 6 (a cubic) and 7 the stem's end, 8 the close. The
// first point lies 75 units (12 pixels) below the top.
const QString kRadical = QStringLiteral("M0,75 L25,75 L50,0 L100,25 L100,50 L50,50 C50,75 50,100 25,100 L0,100 Z");

class EqRadicals : public test::SynthCanvasTest {
protected:
    void SetUp() override
    {
        SynthCanvasTest::SetUp();
        SetSymbolSource(test::SymbolsWith({ { kSymRadical, kRadical } }));
    }
    void TearDown() override
    {
        SetSymbolSource(nullptr);
        SynthCanvasTest::TearDown();
    }
    static void Layout(TEquation& e, TDibCanvas& c, TPointF at)
    {
        e.SetBasePoint(at);
        e.ApplyFontSize(c.Font().Size());
        e.UpdateSpacing(c.SpaceWidth());
        e.Invalidate(&c);
    }
};

std::unique_ptr<TEquation> RowOf(std::unique_ptr<TEquationItem> item)
{
    auto e = std::make_unique<TEquation>();
    e->Add(std::move(item));
    return e;
}

} // namespace

TEST_F(EqRadicals, RadicandFollowsTheSignAndTheIndexStandsOverItsLeftPart)
{
    // Style 0 and -1: no index; Style 1: an index 6 wide (two letters at 8
    // points) before the sign's middle. The sign is 8 wide; X = 10, Y = 40.
    struct TCase {
        int32_t Style;
        float RadicandLeft, SignLeft;
        bool IndexShown;
    } cases[] = { { 0, 18, 10, false }, { -1, 18, 10, false }, { 1, 20, 12, true } };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Style);
        auto c = Canvas();
        auto r = std::make_unique<TEQSquareRoot>();
        r->Add(std::make_unique<TFixedBox>(0, -20, 30, 6));
        r->AddExponent(MakeRun(QStringLiteral("ab")));
        r->SetStyle(k.Style);
        TEQSquareRoot* root = r.get();
        auto e = RowOf(std::move(r));
        Layout(*e, *c, { 10, 40 });
        EXPECT_EQ(root->SymbolSize(), (TSizeF { 8, 8 }));
        EXPECT_EQ(root->RectText(), (TRectF { k.RadicandLeft, 20, k.RadicandLeft + 30, 46 }));
        EXPECT_EQ(root->SymbolPos(), (TPointF { k.SignLeft, 20 })) << "the sign ends where the radicand begins";
        EXPECT_EQ(root->Rect().Left, 10.0f);
        EXPECT_EQ(root->Rect().Right, k.RadicandLeft + 30 + c->SpaceWidth());
        EXPECT_EQ(root->Rect().Bottom, 46.0f);
        TEquation* index = root->GetItem(1);
        if (k.IndexShown) {
            EXPECT_EQ(index->FontSize(), 8.0f) << "two thirds";
            EXPECT_EQ(index->Region().Left, 10.0f);
            // its bottom at the sign's first point: 20 + 12 px / 2, less the
            // index's 1 unit below its baseline
            EXPECT_FLOAT_EQ(index->BasePoint().Y, 20 + 6 - 1);
            EXPECT_FLOAT_EQ(root->Rect().Top, index->Region().Top);
            EXPECT_LT(root->Rect().Top, 20.0f);
        } else {
            EXPECT_EQ(root->Rect().Top, 20.0f) << "the radicand's top";
        }
    }
}

TEST_F(EqRadicals, SignIsFittedToTheRadicandMovingOnlyItsBarAndStem)
{
    // Sign placed at (20, 40) px: entries 0 (20,52) 1 (24,52) 2 (28,40) 3 (36,44)
    // 4 (36,48) 5 (28,48) 6 (24,56) 7 (20,56). Expected moves, in pixels:
    // bar to the top (-4 for a top at 40 px) and to the right edge (entries 3
    // and 4), stem end to the bottom, entry 1 five sixths of that.
    struct TCase {
        const char* Name;
        float Top, Bottom; // of the radicand's box, relative to the baseline
        float Bar, Stem; // the vertical moves of entries 2-5 and 6-7
    } cases[] = {
        { "taller radicand", -20, 6, -4, 36 }, // bottom 46 -> 92 px: stem 56 -> 92
        { "lower radicand", -4, 2, -4, -4 }, // top 72 px, bottom 84: stem 88 -> 84
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        auto c = Canvas();
        test::TPathRecorder& rec = test::RecordPaths(*c);
        auto r = std::make_unique<TEQSquareRoot>();
        r->Add(std::make_unique<TFixedBox>(0, k.Top, 30, k.Bottom));
        r->SetColor(0x0000FF);
        TEQSquareRoot* root = r.get();
        auto e = RowOf(std::move(r));
        Layout(*e, *c, { 10, 40 });
        e->Draw(c.get());
        ASSERT_EQ(rec.Fills.size(), 1u);
        EXPECT_EQ(rec.Fills[0].Color, 0xFFFF0000u);
        EXPECT_EQ(rec.Fills[0].Opacity, 1.0f);
        const float top = (40 + k.Top) * 2; // the radicand's top in pixels
        const TPathDataEx got = Entries(rec.Fills[0].Path);
        ASSERT_EQ(got.Count(), 9);
        const TPointF placed[] = { { 20, 12 }, { 24, 12 }, { 28, 0 }, { 36, 4 }, { 36, 8 }, { 28, 8 }, { 24, 16 }, { 20, 16 } };
        const float right = (root->RectText().Right) * 2 - 36; // move of entries 3 and 4
        const float dx[] = { 0, 0, 0, right, right, 0, 0, 0 };
        const float dy[] = { 0, k.Stem - k.Stem / 6, k.Bar, k.Bar, k.Bar, k.Bar, k.Stem, k.Stem };
        for (int32_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const TPointF p = got.GetPoints(i).Point;
            EXPECT_NEAR(p.X, placed[i].X + dx[i], 1e-4);
            EXPECT_NEAR(p.Y, top + placed[i].Y + dy[i], 1e-4);
        }
        EXPECT_NEAR(got.GetPoints(3).Point.Y, top, 1e-4) << "the bar on the radicand's top";
        EXPECT_NEAR(got.GetPoints(3).Point.X, root->RectText().Right * 2, 1e-4) << "reaching its right edge";
        EXPECT_NEAR(got.GetPoints(6).Point.Y, root->RectText().Bottom * 2, 1e-4) << "the stem on its bottom";
        // the cubic's handles move with it
        EXPECT_NEAR(got.GetPoints(6).CtrPoint1.Y, top + 12 + k.Stem, 1e-4);
        EXPECT_NEAR(got.GetPoints(6).CtrPoint2.Y, top + 16 + k.Stem, 1e-4);
    }
}

TEST_F(EqRadicals, ShortOrMissingOutlinesStillDraw)
{
    // a triangle (five entries) is placed but not fitted; without a table the
    // built-in dot is drawn; nothing reads past an outline's entries
    struct TCase {
        const char* Name;
        bool Table;
        QString Outline;
    } cases[] = {
        { "short outline", true, QStringLiteral("M0,0 L100,100 L0,100 Z") },
        { "no symbol table", false, {} },
        { "empty outline", true, QStringLiteral("") },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        if (k.Table)
            SetSymbolSource(test::SymbolsWith({ { kSymRadical, k.Outline } }));
        else
            SetSymbolSource(std::make_unique<TMemorySymbolSource>());
        auto c = Canvas();
        test::TPathRecorder& rec = test::RecordPaths(*c);
        auto r = std::make_unique<TEQSquareRoot>();
        r->Add(MakeRun(QStringLiteral("x")));
        r->AddExponent(MakeRun(QStringLiteral("3")));
        r->SetStyle(1);
        TEQSquareRoot* root = r.get();
        auto e = RowOf(std::move(r));
        Layout(*e, *c, { 10, 40 });
        e->Draw(c.get());
        EXPECT_GE(rec.Bitmaps, 2) << "radicand and index are drawn";
        if (k.Name == std::string("short outline")) {
            ASSERT_EQ(rec.Fills.size(), 1u);
            auto expected = CreateSymbolPath(kSymRadical, 24);
            const TRectF b = expected->GetBounds();
            expected->Translate(root->SymbolPos().X * 2 - b.Left, root->SymbolPos().Y * 2 - b.Top);
            EXPECT_EQ(rec.Fills[0].Path.Entries(), expected->Entries()) << "unfitted";
        }
    }
}

TEST_F(EqRadicals, SignIsRebuiltWhenTheFontSizeChangesBeforeDrawing)
{
    auto c = Canvas();
    test::TPathRecorder& rec = test::RecordPaths(*c);
    auto r = std::make_unique<TEQSquareRoot>();
    r->Add(MakeRun(QStringLiteral("x")));
    TEQSquareRoot* root = r.get();
    auto e = RowOf(std::move(r));
    Layout(*e, *c, { 10, 40 });
    ASSERT_TRUE(root->HasSymbol());
    root->SetFontSize(24);
    EXPECT_FALSE(root->HasSymbol()) << "a new size drops the sign";
    e->Draw(c.get()); // no layout in between
    EXPECT_EQ(rec.Fills.size(), 1u);
    EXPECT_GE(rec.Bitmaps, 1);
    EXPECT_TRUE(root->HasSymbol());
    // a new scale reloads it at the next layout
    rec.Fills.clear();
    c->SetScaleFactor(3);
    e->Invalidate(c.get());
    e->Draw(c.get());
    ASSERT_EQ(rec.Fills.size(), 1u);
    EXPECT_NEAR(rec.Fills[0].Path.GetBounds().Left, root->SymbolPos().X * 3, 1e-3);
}

TEST_F(EqRadicals, BoxPadsTheRowByABlankAndSquaresOnStyleOne)
{
    // a row 40 x 10 with a blank 2 wide: padded 44 x 14; the square is 44 x 44,
    // its top 15 above the padded top; edges rounded halves to even
    struct TCase {
        int32_t Style;
        TPointF At;
        TRectF Box; // before the spacing unit
    } cases[] = {
        { 0, { 10, 40 }, { 10, 28, 54, 42 } },
        { 2, { 10, 40 }, { 10, 28, 54, 42 } },
        { 1, { 10, 40 }, { 10, 13, 54, 57 } },
        { 0, { 0.5f, 40.5f }, { 0, 28, 44, 42 } }, // 0.5 -> 0, 44.5 -> 44, 28.5 -> 28, 42.5 -> 42
        { 0, { 1.5f, 40 }, { 2, 28, 46, 42 } }, // 1.5 -> 2, 45.5 -> 46
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Style << " at " << k.At.X);
        auto c = Canvas();
        test::TPathRecorder& rec = test::RecordPaths(*c);
        auto b = std::make_unique<TEQSimpleRect>();
        b->Add(std::make_unique<TFixedBox>(0, -10, 40, 0));
        b->SetStyle(k.Style);
        b->SetColor(0x00FF00);
        TEQSimpleRect* box = b.get();
        auto e = RowOf(std::move(b));
        e->ApplyFontSize(12);
        e->UpdateSpacing(2);
        e->SetBasePoint(k.At);
        e->Invalidate(c.get());
        EXPECT_EQ(box->GetItem(0)->Region().Left, k.At.X + 2) << "the row after one blank";
        EXPECT_EQ(box->Rect(), (TRectF { k.Box.Left, k.Box.Top, k.Box.Right + 2, k.Box.Bottom }));
        e->Draw(c.get());
        ASSERT_EQ(rec.Rects.size(), 1u);
        EXPECT_EQ(rec.Rects[0].Rect, (TRectF { k.Box.Left * 2 + 1, k.Box.Top * 2 + 1, k.Box.Right * 2 - 1, k.Box.Bottom * 2 - 1 }))
            << "outlined inside the box, without the spacing unit";
        EXPECT_EQ(rec.Rects[0].Thickness, 2.0f) << "one unit at 12 points";
        EXPECT_EQ(rec.Rects[0].Color, 0xFF00FF00u);
    }
}

TEST_F(EqRadicals, BoxWithoutCanvasDrawsNothingAndItsStyleIsLostOnlyByTheTextForm)
{
    TEQSimpleRect box;
    box.DrawContent(nullptr);
    box.CalcRect(nullptr);

    TEquation e;
    auto b = std::make_unique<TEQSimpleRect>();
    b->SetStyle(1);
    e.Add(std::move(b));
    // stream and buffer keep it
    TMemoryStream s;
    e.Write(s);
    s.SetPosition(0);
    TEquation fromStream;
    ASSERT_TRUE(fromStream.Read(s));
    EXPECT_EQ(static_cast<TEQSimpleRect*>(fromStream[0])->Style(), 1);
    const QByteArray block = e.SaveToBuffer(nullptr);
    TEquation fromBuffer;
    ASSERT_TRUE(fromBuffer.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
    EXPECT_EQ(static_cast<TEQSimpleRect*>(fromBuffer[0])->Style(), 1);
    EXPECT_EQ(e.GetObjectSize(), 4 + 4 + 12 + 4 + 4 + 4) << "header, one empty row, Style";
    // the text form holds only the header and the rows
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    TEquation fromText;
    index = 0;
    ASSERT_TRUE(fromText.ImportFrom(st, index));
    EXPECT_EQ(static_cast<TEQSimpleRect*>(fromText[0])->Style(), 0);
    EXPECT_EQ(index, st.size()) << "nothing after the rows";
}

} // namespace mirelo
