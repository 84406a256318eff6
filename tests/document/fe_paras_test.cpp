// Paragraph formats: finding a paragraph's format and alignment from a text
// position, the line regions, border boxes, bullets, storing and merging
// formats (the last paragraph included), and the border drawing.

#include "doc_builders.h"
#include "document/fe_borders.h"
#include "platform/canvas.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::AppendText;
using test::EndDocument;
using test::EndParagraph;

class ParaTest : public ::testing::Test {
protected:
    ParaTest()
        : Info(nullptr, TRectF { 0, 0, 600, 800 })
    {
    }
    TEditorInfo Info;
    // Info is declared first, so it is built before this reference binds to its table.
    TEditorParagraphs& Paras = *Info.eiParas;

    // Three paragraphs "aaa", "bbb", "ccc" of formats p0, p1, p2.
    void ThreeParagraphs(uint8_t p0, uint8_t p1, uint8_t p2)
    {
        // Builds "aaa" at 0 to 2 with its CR at 3 and LF at 4, "bbb" at 5 to 9 and "ccc" from 10.
        // The format byte sits at each paragraph's CR and the last argument, the alignment, at its
        // LF. The last paragraph keeps both in the bytes from TextLength() on.
        AppendText(Info, QStringLiteral("aaa"), 0);
        EndParagraph(Info, p0, 0);
        AppendText(Info, QStringLiteral("bbb"), 0);
        EndParagraph(Info, p1, 1);
        AppendText(Info, QStringLiteral("ccc"), 0);
        EndDocument(Info, p2, 2);
    }
    static TParaFormat WithLeft(double left)
    {
        TParaFormat f = TParagraphItem::DefaultFormat();
        f.ptIndent.inLeft = left;
        return f;
    }
};

TEST_F(ParaTest, FormatNumbersBeyondTheTableAreClampedAndWrittenBack)
{
    Paras.Add(TParagraphItem::InitFrom(WithLeft(1)));
    Paras.Add(TParagraphItem::InitFrom(WithLeft(2)));
    ThreeParagraphs(200, 1, 0);
    // The fixture's table holds three formats (0, 1, 2), so the out-of-range 200 reads as 2, the
    // highest index, and is stored back into the CR byte at 3.
    EXPECT_EQ(Paras.GetParaAttr(1), 2);
    EXPECT_EQ(Info.FormatBuffer()[3], 2);
    EXPECT_EQ(Paras.GetParaOfIndex(1), Paras.GetFormatItem(2));
}

TEST_F(ParaTest, TheLastParagraphUsesTheTerminatorsBytes)
{
    ThreeParagraphs(0, 1, 2);
    // Position 10 is in "ccc", whose alignment 2 comes from the terminator bytes after the text,
    // not from a CR LF pair.
    EXPECT_EQ(Paras.GetParaAlign(10), 2);
    EXPECT_EQ(Paras.GetParaAlign(4), 1);
    EXPECT_EQ(Paras.GetParaWord(0), 0);
    Paras.SetParaAlign(10, 3);
    EXPECT_EQ(Info.FormatBuffer()[Info.TextLength() + 1], 3);

    // A text ending in CR LF: setting its last CR sets the empty last paragraph too.
    Info.eiBuffers->Clear();
    AppendText(Info, QStringLiteral("x"), 0);
    EndParagraph(Info, 0, 0);
    // "x" at 0, CR at 1, LF at 2, then the empty last paragraph whose format and alignment bytes
    // are at 3 and 4.
    Paras.SetParaAttr(0, 5);
    Paras.SetParaAlign(0, 1);
    EXPECT_EQ(Info.FormatBuffer()[1], 5);
    EXPECT_EQ(Info.FormatBuffer()[3], 5);
    EXPECT_EQ(Info.FormatBuffer()[4], 1);
}

TEST_F(ParaTest, ParagraphStartsAndEnds)
{
    ThreeParagraphs(0, 0, 0);
    EXPECT_EQ(Paras.StartParaIndex(2), 0);
    EXPECT_EQ(Paras.StartParaIndex(5), 5); // just after a CR LF pair
    EXPECT_EQ(Paras.StartParaIndex(4), 0); // the LF belongs to the paragraph it ends
    EXPECT_EQ(Paras.StartParaIndex(9), 5);
    EXPECT_EQ(Paras.EndOfParaIndex(0), 4);
    // In "ccc" the end is 14; in "aaa" it is the LF at 4.
    EXPECT_EQ(Paras.EndOfParaIndex(11), 14);
    // An empty paragraph starts at its own CR, also after a leading empty one.
    Info.eiBuffers->Clear();
    // Two empty paragraphs: CR LF at 0 and 1, CR LF at 2 and 3, then "x" at 4.
    EndParagraph(Info, 0);
    EndParagraph(Info, 0);
    AppendText(Info, QStringLiteral("x"), 0);
    EXPECT_EQ(Paras.StartParaIndex(0), 0);
    EXPECT_EQ(Paras.StartParaIndex(2), 2);
    EXPECT_EQ(Paras.StartParaIndex(4), 4);
}

TEST_F(ParaTest, NeighbouringParagraphFormats)
{
    Paras.Add(TParagraphItem::InitFrom(WithLeft(1)));
    Paras.Add(TParagraphItem::InitFrom(WithLeft(2)));
    ThreeParagraphs(0, 1, 9);
    // From 6, in "bbb", the previous paragraph is "aaa" with format 0; from 1 there is none, so
    // -1.
    EXPECT_EQ(Paras.GetPrevParaIndex(6), 0);
    EXPECT_EQ(Paras.GetPrevParaIndex(1), -1);
    EXPECT_EQ(Paras.GetNextParaIndex(1), 1);
    // GetNextParaIndex returns -1 for a format past the table, while GetParaAttr clamps it.
    EXPECT_EQ(Paras.GetNextParaIndex(6), -1); // 9 is beyond the table
    EXPECT_EQ(Paras.GetNextParaIndex(11), -1);
}

TEST_F(ParaTest, LineRegionsFollowIndentsBulletAndBorder)
{
    TParaFormat f = TParagraphItem::DefaultFormat();
    // At 96 pixels per inch, 0.5 inch is 48 and 0.25 inch is 24; the line regions below are built
    // from these values.
    f.ptIndent = { -0.25, 0.5, 0.25 };
    Paras.GetFormatItem(0)->SetFormat(f);
    AppendText(Info, QStringLiteral("text"), 0);
    const TLineInfo& line = Info.eiCurrentLine;
    Paras.GetParaInfo(0, true);
    // For the first line the paragraph region starts at 48 - 24 = 24. The text region adds a
    // further 5 on each side, so the right edge is 600 - 24 - 5.
    EXPECT_EQ(line.tmParaRegion.Left, 48 - 24);
    EXPECT_EQ(line.tmRegion.Left, 48 - 24 + 5);
    EXPECT_EQ(line.tmRegion.Right, 600 - 24 - 5);
    EXPECT_EQ(line.tmLeftIndent, 48 + 5);
    EXPECT_EQ(line.tmLineRegion.Left, 29);
    // With false the first-line offset is not applied, so the region starts at the left indent 48
    // plus 5.
    Paras.GetParaInfo(0, false);
    EXPECT_EQ(line.tmRegion.Left, 48 + 5);
    f.ptBullet.blPresent = 1; // hanging by default
    f.ptBorder.btLeft.beStyle = 1;
    Paras.GetFormatItem(0)->SetFormat(f);
    // With a hanging bullet and a left border, even the first line starts at 48 + 5. The border
    // adds 2 more, to both the region and the left indent.
    Paras.GetParaInfo(0, true);
    EXPECT_EQ(line.tmRegion.Left, 48 + 5 + 2);
    EXPECT_EQ(line.tmLeftIndent, 48 + 5 + 2);
}

TEST_F(ParaTest, AdjacentBoxedParagraphsShareOneBox)
{
    TParaFormat boxed = TParagraphItem::DefaultFormat();
    for (TBorderEdge* e : { &boxed.ptBorder.btLeft, &boxed.ptBorder.btTop, &boxed.ptBorder.btRight, &boxed.ptBorder.btBottom })
        e->beStyle = 0x11;
    // ptBefore 3 and ptAfter 6 are points; at 96/72 they become 4 and 8 pixels.
    boxed.ptAfter = 6;
    boxed.ptBefore = 3;
    Paras.Add(TParagraphItem::InitFrom(boxed));
    Paras.Add(TParagraphItem::InitFrom(boxed));
    // "aaa" and "bbb" use two different table entries with the same boxed format; "ccc" uses the
    // unboxed format 0.
    ThreeParagraphs(1, 2, 0);
    TLineInfo& line = Info.eiCurrentLine;
    TRect rect;
    TBorder edges;

    // The first paragraph's one line: top, sides, no bottom (the next shares the box).
    TParagraphItem* first = Paras.GetParaInfo(0, true);
    line.tmBreakPara = true;
    line.tmParaRegion.Top = 100;
    line.tmParaRegion.Bottom = 120;
    first->GetLineBorder(rect, edges);
    EXPECT_TRUE(line.tmBottomBorder);
    EXPECT_NE(edges.btTop.beStyle, 0);
    EXPECT_EQ(edges.btBottom.beStyle, 0);
    // 100 minus the 4 pixels of space before gives a top of 96.
    EXPECT_EQ(rect.Top, 100 - 3 * 96 / 72);
    EXPECT_EQ(rect.Bottom, 120); // no space after inside a shared box
    // The second: no top edge; its bottom edge stays (the last paragraph is unboxed).
    TParagraphItem* second = Paras.GetParaInfo(5, true);
    line.tmBreakPara = true;
    second->GetLineBorder(rect, edges);
    EXPECT_TRUE(line.tmTopBorder);
    EXPECT_EQ(edges.btTop.beStyle, 0);
    EXPECT_NE(edges.btBottom.beStyle, 0);
    // The box ends here because "ccc" is unboxed, so the 8 pixels of space after are added below
    // the region.
    EXPECT_EQ(rect.Bottom, line.tmParaRegion.Bottom + 6 * 96 / 72);
    // A middle line of a paragraph has neither.
    line.tmFirstLine = false;
    line.tmBreakPara = false;
    second->GetLineBorder(rect, edges);
    EXPECT_EQ(edges.btTop.beStyle, 0);
    EXPECT_EQ(edges.btBottom.beStyle, 0);
    EXPECT_NE(edges.btLeft.beStyle, 0);
}

TEST_F(ParaTest, GetFormatRewritesInPlaceOnlyWhenNoOtherParagraphUsesIt)
{
    ThreeParagraphs(0, 0, 0);
    Info.eiIndex = 6;
    // The current paragraph (index 6) asks for a format equal to its own, so format 0 is kept and
    // no entry is added.
    EXPECT_EQ(Paras.GetFormat(0, TParagraphItem::DefaultFormat()), 0);
    EXPECT_EQ(Paras.Count(), 1);
    // Format 0 is used by the other paragraphs: a new format.
    EXPECT_EQ(Paras.GetFormat(0, WithLeft(1)), 1);
    // Now only the middle paragraph uses format 1: it changes in place.
    Paras.SetParaAttr(6, 1);
    EXPECT_EQ(Paras.GetFormat(1, WithLeft(2)), 1);
    EXPECT_EQ(Paras.GetFormatItem(1)->Format().ptIndent.inLeft, 2);
}

TEST_F(ParaTest, StoringFormatsStopsAt128AndReusesUnusedSlots)
{
    AppendText(Info, QStringLiteral("x"), 0);
    // Formats 1 to 127 are added next to the default 0, filling 128 entries; the only paragraph
    // uses the last one.
    for (int i = 1; i < 128; ++i)
        Paras.Add(TParagraphItem::InitFrom(WithLeft(i)));
    EndDocument(Info, 127);
    // A full table adds nothing and returns 128, one past the last index.
    EXPECT_EQ(Paras.AddParaFormat(WithLeft(500)), 128);
    EXPECT_EQ(Paras.Count(), 128);
    // With room, the lowest format no paragraph (the last included) uses is reused.
    TEditorInfo small;
    AppendText(small, QStringLiteral("x"), 0);
    small.eiParas->Add(TParagraphItem::InitFrom(WithLeft(1)));
    EndDocument(small, 0);
    // Format 1 is unused, because the only paragraph uses 0, so it is rewritten instead of a new
    // entry being added.
    EXPECT_EQ(small.eiParas->AddParaFormat(WithLeft(3)), 1);
    EXPECT_EQ(small.eiParas->Count(), 2);
    EndDocument(small, 1);
    // The paragraph now uses 1, which leaves format 0 free for reuse.
    EXPECT_EQ(small.eiParas->AddParaFormat(WithLeft(4)), 0);
}

TEST_F(ParaTest, RemoveSamesMergesNearlyEqualFormatsIncludingTheLastParagraph)
{
    Paras.Add(TParagraphItem::InitFrom(WithLeft(1))); // B
    TParaFormat a2 = TParagraphItem::DefaultFormat();
    a2.ptIndent.inLeft = 0.005; // A' within 0.009 of A
    Paras.Add(TParagraphItem::InitFrom(a2));
    Paras.Add(TParagraphItem::InitFrom(WithLeft(7))); // unused
    // Entries: 0 A, 1 B, 2 A', 3 unused. The paragraphs use A', B and A'.
    ThreeParagraphs(2, 1, 2);
    Paras.RemoveSames();
    // A' folds into A and the unused entry 3 is dropped, leaving A and B.
    ASSERT_EQ(Paras.Count(), 2);
    EXPECT_EQ(Paras.GetFormatItem(1)->Format().ptIndent.inLeft, 1);
    EXPECT_EQ(Info.FormatBuffer()[3], 0);
    EXPECT_EQ(Info.FormatBuffer()[8], 1);
    EXPECT_EQ(Info.FormatBuffer()[Info.TextLength()], 0); // the last paragraph followed A'
}

TEST_F(ParaTest, DeletingAFormatRenumbersTheLastParagraphToo)
{
    Paras.Add(TParagraphItem::InitFrom(WithLeft(1)));
    Paras.Add(TParagraphItem::InitFrom(WithLeft(2)));
    ThreeParagraphs(1, 2, 2);
    // Entries after the deleted one move down by one, and so do the paragraph bytes that name
    // them: 2 becomes 1.
    Paras.DeleteFormat(1);
    EXPECT_EQ(Info.FormatBuffer()[3], 0);
    EXPECT_EQ(Info.FormatBuffer()[8], 1);
    EXPECT_EQ(Info.FormatBuffer()[Info.TextLength()], 1);
    EXPECT_EQ(Paras.GetFormatItem(1)->Format().ptIndent.inLeft, 2);
}

TEST_F(ParaTest, ScalingMovesIndentsAndTheAuthorsStops)
{
    TParaFormat f = WithLeft(0.5);
    f.ptIndent.inFirst = 0.25;
    f.ptIndent.inRight = 1;
    // Stop 3 is marked as not a default stop. After scaling, the test expects it at 3.0 and the
    // default stop 4 at 2.0.
    f.ptTabs[3].tbDefault = 0;
    Paras.GetFormatItem(0)->SetFormat(f);
    Paras.Scale(2);
    const TParaFormat& s = Paras.GetFormatItem(0)->Format();
    EXPECT_EQ(s.ptIndent.inLeft, 1);
    EXPECT_EQ(s.ptIndent.inFirst, 0.5);
    // The right indent stays at 1 while the left and first-line indents double.
    EXPECT_EQ(s.ptIndent.inRight, 1);
    EXPECT_EQ(s.ptTabs[3].tbPosition, 3.0);
    EXPECT_EQ(s.ptTabs[4].tbPosition, 2.0);
    EXPECT_EQ(s.ptBullet.blIndent, 0.3);
}

TEST_F(ParaTest, BulletSizesFollowTheScaleOnlyWhenSet)
{
    // Returns the width of the first filled path the bullet draws, or -1 if none is drawn.
    auto bulletWidth = [](int16_t size, float scale) {
        TEditorInfo info;
        info.eiScale = scale;
        TParaFormat f = TParagraphItem::DefaultFormat();
        f.ptBullet.blPresent = 1;
        f.ptBullet.blSize = size;
        info.eiParas->GetFormatItem(0)->SetFormat(f);
        TRecordingCanvas canvas(200, 200);
        info.eiParas->GetFormatItem(0)->DrawBullet(canvas, 50, 10, 16);
        for (const auto& r : canvas.Records())
            if (r.Op == TRecordingCanvas::TOp::FillPath)
                return r.Dst.Width();
        return -1.0f;
    };
    EXPECT_GT(bulletWidth(0, 1), 0);
    // Size 0 gives a bullet width that does not change with the scale.
    EXPECT_FLOAT_EQ(bulletWidth(0, 2), bulletWidth(0, 1));
    // A set size is scaled: 10 at scale 2 draws as wide as 20 at scale 1.
    EXPECT_FLOAT_EQ(bulletWidth(10, 2), bulletWidth(20, 1));
}

TEST_F(ParaTest, DescriptionsAndColourReductions)
{
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptShading = 0x102030;
    f.ptBorder.btTop.beStyle = 1;
    f.ptBorder.btTop.beColor = 0xF0F0F0;
    f.ptTabs[2].tbDefault = 0;
    f.ptLineSpacing = 1;
    Paras.GetFormatItem(0)->SetFormat(f);
    const QString d = Paras.GetFormatItem(0)->EnglishDescription();
    // Shading 0x102030 is listed low byte first: 0x30, 0x20, 0x10 give 48,32,16.
    EXPECT_TRUE(d.contains(QStringLiteral("     Shading: 48,32,16; Borders: Top \r\n"))) << qPrintable(d);
    // Only stop 2 is marked as not a default, so the description counts one stop.
    EXPECT_TRUE(d.contains(QStringLiteral("Tab count: 1"))) << qPrintable(d);
    EXPECT_TRUE(d.endsWith(QStringLiteral("Line spacing: 1.5 lines"))) << qPrintable(d);
    Paras.Monochrome();
    // Monochrome turns the shading colour 0x102030 into 0 and the border colour 0xF0F0F0 into
    // 0xFFFFFF.
    EXPECT_EQ(Paras.GetParaColor(0), 0u);
    EXPECT_EQ(Paras.GetFormatItem(0)->Format().ptBorder.btTop.beColor, 0xFFFFFFu);
    EXPECT_EQ(Paras.GetParaColor(5), 0xFFFFFFu);
}

TEST_F(ParaTest, TablesRoundTripThroughStreams)
{
    Paras.Add(TParagraphItem::InitFrom(WithLeft(1.5)));
    TMemoryStream stream;
    Paras.SaveToStream(stream);
    // Two entries (the default and the added one), each written as 722 bytes.
    EXPECT_EQ(stream.Size(), 2 * 722);
    TEditorInfo other;
    stream.SetPosition(0);
    ASSERT_TRUE(other.eiParas->Read(stream, 2));
    EXPECT_EQ(other.eiParas->GetFormatItem(1)->Format(), Paras.GetFormatItem(1)->Format());
    // After Read, OriginFormat equals the format that was loaded.
    EXPECT_EQ(other.eiParas->GetFormatItem(1)->OriginFormat(), Paras.GetFormatItem(1)->Format());
    EXPECT_EQ(Paras.Size(), 2u * 722);
}

// Border drawing

int LinesOf(const TRecordingCanvas& c)
{
    // Counts only DrawLine records; fills and other operations are ignored.
    int n = 0;
    for (const auto& r : c.Records())
        n += r.Op == TRecordingCanvas::TOp::DrawLine;
    return n;
}

TEST(Borders, EdgeStylesDrawTheirLines)
{
    struct Case {
        uint8_t Style;
        int Lines;
    };
    // Every case sets all four edges: one line per edge gives 4, two per edge gives 8, and styles
    // 11 and 0 draw nothing.
    const Case cases[] = { { 1, 4 }, { 5, 4 }, { 6, 8 }, { 7, 8 }, { 8, 4 }, { 9, 8 }, { 10, 8 }, { 11, 0 }, { 0, 0 } };
    for (const Case& c : cases) {
        TBorder b;
        for (TBorderEdge* e : { &b.btLeft, &b.btTop, &b.btRight, &b.btBottom })
            e->beStyle = c.Style;
        TRecordingCanvas canvas(200, 200);
        DrawBorder(canvas, TRect { 10, 10, 100, 60 }, b, 1);
        EXPECT_EQ(LinesOf(canvas), c.Lines) << int(c.Style);
    }
}

TEST(Borders, AShadowBitAddsFiveShadowSteps)
{
    TBorder b;
    b.btLeft.beStyle = b.btTop.beStyle = 1;
    b.btRight.beStyle = 0x21;
    TRecordingCanvas canvas(200, 200);
    DrawBorder(canvas, TRect { 10, 10, 100, 60 }, b, 1);
    // Three edges, then five right-hand shadow lines (no bottom edge: no bottom shadow).
    EXPECT_EQ(LinesOf(canvas), 3 + 5);
    const auto& last = canvas.Records().back();
    // The shadow lines come after the edge lines; the last one is opaque black at opacity 0.05.
    EXPECT_FLOAT_EQ(last.Opacity, 0.05f);
    EXPECT_EQ(last.Color, 0xFF000000u);
}

TEST(Borders, DoubleEdgesStopTheirInnerLinesAtEachOther)
{
    TBorder b;
    for (TBorderEdge* e : { &b.btLeft, &b.btTop, &b.btRight, &b.btBottom })
        e->beStyle = 6;
    TRecordingCanvas canvas(200, 200);
    DrawBorder(canvas, TRect { 10, 10, 100, 60 }, b, 1);
    const auto& r = canvas.Records();
    ASSERT_EQ(LinesOf(canvas), 8);
    // Left edge: the outer line runs the whole height, the inner one from 12 to 58.
    EXPECT_FLOAT_EQ(r[0].P1.Y, 10);
    EXPECT_FLOAT_EQ(r[0].P2.Y, 60);
    // At thickness 1 the inner line starts 2 below the top (10 + 2) and ends 2 above the bottom
    // (60 - 2).
    EXPECT_FLOAT_EQ(r[1].P1.Y, 12);
    EXPECT_FLOAT_EQ(r[1].P2.Y, 58);
}

TEST(Borders, FrameKindsNineAndTenPairThinAndThickLines)
{
    TRecordingCanvas nine(200, 200);
    DrawFrame(nine, TRect { 0, 0, 50, 50 }, 9, 0x0000FF, 1);
    const auto& r = nine.Records();
    ASSERT_EQ(LinesOf(nine), 8);
    EXPECT_FLOAT_EQ(r[0].Thickness, 1); // left: thin, then thick
    EXPECT_FLOAT_EQ(r[1].Thickness, 3);
    EXPECT_FLOAT_EQ(r[4].Thickness, 3); // right: thick, then thin
    EXPECT_FLOAT_EQ(r[5].Thickness, 1);
    // The frame colour 0x0000FF reaches the canvas as 0xFFFF0000, with red and blue swapped and
    // full alpha added.
    EXPECT_EQ(r[0].Color, 0xFFFF0000u);
    TRecordingCanvas none(200, 200);
    // Frame kind 11 draws no lines at all.
    DrawFrame(none, TRect { 0, 0, 50, 50 }, 11, 0, 1);
    EXPECT_EQ(LinesOf(none), 0);
}

} // namespace
} // namespace mirelo
