// The line table: lookups by text index and by height, the visible lines,
// paragraph boundaries, the lines' stored information (alignment and
// justification) and laying one line out again.

#include "layout_fixtures.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TLaidOutDoc;

// A table of lines starting at the given indices with the given heights.
void FillLines(TEditorLines& lines, std::initializer_list<std::pair<int, int>> startsAndHeights)
{
    // Clearing first lets each call replace the whole table, and the y positions are worked out
    // once all lines are in, giving the tops 0, 10, 30 and 60 used below.
    lines.Clear();
    for (auto [at, height] : startsAndHeights)
        lines.Add(std::make_unique<TLineItem>(at, 100, height, nullptr));
    lines.UpdateYPosOfLines();
}

TEST(LineTable, FindsLinesByTextIndexAndByHeight)
{
    TEditorInfo doc;
    TEditorLines& lines = *doc.eiLines;
    EXPECT_EQ(lines.GetLinePos(5), 0);
    // The tops are 0, 10, 30 and 60, and the document is 100 high.
    FillLines(lines, { { 0, 10 }, { 5, 20 }, { 12, 30 }, { 20, 40 } });
    const std::pair<int, int> byIndex[] = { { -3, 0 }, { 0, 0 }, { 4, 0 }, { 5, 1 }, { 19, 2 }, { 20, 3 }, { 1000, 3 } };
    for (auto [idx, line] : byIndex)
        EXPECT_EQ(lines.GetLinePos(idx), line) << idx;
    const std::pair<int, int> byAbsY[] = { { -5, 0 }, { 0, 0 }, { 10, 0 }, { 11, 1 }, { 30, 1 }, { 31, 2 }, { 5000, 3 } };
    for (auto [y, line] : byAbsY)
        EXPECT_EQ(lines.GetLineAtAbsPos(y), line) << y;
    EXPECT_EQ(lines.GetAbsPos(2), 30);
    // Past the table it gives the last line's top, 60.
    EXPECT_EQ(lines.GetAbsPos(99), 60);
    EXPECT_EQ(lines.DocumentHeight(), 100u);

    lines.SetTopLine(2);
    EXPECT_EQ(lines.AbsTopLinePos(), 30);
    // Relative to the top line's top; above it negative.
    const std::pair<int, int> onWindow[] = { { 2, 0 }, { 3, 30 }, { 1, -20 }, { 0, -30 }, { 9, 30 }, { -4, -30 } };
    for (auto [line, y] : onWindow)
        EXPECT_EQ(lines.GetLineOnWindow(line), y) << line;
    const std::pair<int, int> atPoint[]
        = { { 0, 2 }, { 30, 2 }, { 31, 3 }, { 70, 3 }, { 71, -1 }, { -1, 1 }, { -20, 1 }, { -21, 0 }, { -30, 0 }, { -31, -1 } };
    for (auto [y, line] : atPoint)
        EXPECT_EQ(lines.GetLineAtPoint(y), line) << y;

    // SetTopLine clamps to the last line, and on an empty table it leaves no top line, -1.
    lines.SetTopLine(99);
    EXPECT_EQ(lines.TopLine(), 3);
    EXPECT_EQ(lines.AbsTopLinePos(), 60);
    lines.Clear();
    lines.SetTopLine(2);
    EXPECT_EQ(lines.TopLine(), -1);
}

TEST(LineTable, BottomLineIsTheLastThatStartsInView)
{
    TEditorInfo doc(nullptr, TRectF { 0, 0, 100, 45 });
    TEditorLines& lines = *doc.eiLines;
    FillLines(lines, { { 0, 10 }, { 5, 20 }, { 12, 30 }, { 20, 40 } });
    lines.UpdateBottomLine();
    EXPECT_EQ(lines.BottomLine(), 2); // 10 + 20 < 45 <= 60
    lines.SetTopLine(3);
    lines.UpdateBottomLine();
    EXPECT_EQ(lines.BottomLine(), 3);
    // Setting the bottom line by item looks the item up in the table; an item not in it gives -1.
    lines.SetBottomLineItem(lines.GetItems(1));
    EXPECT_EQ(lines.BottomLine(), 1);
    TLineItem stray(0, 0, 0, nullptr);
    lines.SetBottomLineItem(&stray);
    EXPECT_EQ(lines.BottomLine(), -1);
    lines.SetLinesVisible(true);
    EXPECT_TRUE(lines.GetItems(0)->Visible && lines.GetItems(3)->Visible);
}

TEST(LineTable, ALineWithoutHeightCountsAs16)
{
    TLineItem line(0, 100, 0, nullptr);
    EXPECT_EQ(line.LineHeight(), 16);
    EXPECT_EQ(line.TextHeight(), 16);
    const TLineRegion pushed { 0, 100, 7 };
    // The region's third value, 7, adds to the 16, giving 23.
    EXPECT_EQ(TLineItem(0, 100, 0, &pushed).Height(), 23);
}

TEST(LineTable, ParagraphBoundaries)
{
    TLaidOutDoc d(40); // one word per line
    d.Add(QStringLiteral("ab cd ef\r\ngh ij")).Layout();
    ASSERT_EQ(d.Starts(), QStringLiteral("0:3 3:3 6:2 10:3 13:2"));
    const char16_t* text = d.Doc.TextBuffer();
    const TEditorLines& lines = *d.Doc.eiLines;
    const bool ends[] = { false, false, true, false, true };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines.LineEndsPara(i, text), ends[i]) << i;
    // Past the table counts as a paragraph end; StartOfParaFrom gives the first line of the
    // paragraph holding a line, and past the table it gives the line count, 5.
    EXPECT_TRUE(lines.LineEndsPara(99, text));
    EXPECT_EQ(lines.StartOfParaFrom(0), 0);
    EXPECT_EQ(lines.StartOfParaFrom(2), 0);
    EXPECT_EQ(lines.StartOfParaFrom(4), 3);
    EXPECT_EQ(lines.StartOfParaFrom(99), 5);
    EXPECT_TRUE(d.Line(3).LineInfo.tmFirstLine);
    EXPECT_FALSE(d.Line(4).LineInfo.tmFirstLine);

    // A first line of a single character and its blank does not end its paragraph.
    TLaidOutDoc shortFirst(20);
    shortFirst.Add(QStringLiteral("a b c")).Layout();
    ASSERT_EQ(shortFirst.Starts(), QStringLiteral("0:2 2:2 4:1"));
    EXPECT_FALSE(shortFirst.Line(0).LineInfo.tmBreakPara);
    EXPECT_FALSE(shortFirst.Line(1).LineInfo.tmFirstLine);
}

TEST(LineTable, StoredInformationPlacesLinesByAlignment)
{
    const struct {
        const char* Name;
        int Width;
        int16_t FontHeight;
        const char16_t* Text;
        uint8_t Alignment;
        int Left; // of the first line
        int Right;
    } cases[] = {
        { "left", 141, 10, u"abc", 0, 5, 35 },
        { "centred, 101 narrower", 141, 10, u"abc", 1, 55, 85 },
        { "centred, 1 wider", 30, 21, u"a", 1, 5, 26 },
        { "right", 141, 10, u"abc", 2, 106, 136 },
    };
    // The region runs from 5 to width - 5, so at width 141 it is 131 wide against 30 for "abc";
    // centred, it starts at 5 + 101 / 2 rounded down, 55. A text 1 wider than its region (21
    // against 20) starts at the region's left, 5.
    for (const auto& c : cases) {
        TLaidOutDoc d(c.Width);
        d.Add(QString::fromUtf16(c.Text), d.Font(c.FontHeight));
        test::EndDocument(d.Doc, 0, c.Alignment);
        d.Layout();
        EXPECT_EQ(d.Line(0).xLeft(), c.Left) << c.Name;
        EXPECT_EQ(d.Line(0).xRight(), c.Right) << c.Name;
    }
}

TEST(LineTable, JustifiedLinesStretchTheirInnerBlanksUnlessTheyEndTheParagraphOrHoldATab)
{
    TLaidOutDoc d(80); // usable width 70
    d.Add(QStringLiteral("ab cd efgh ij\r\nk\tl mn op qr st uv"));
    test::EndParagraph(d.Doc, 0, 3);
    d.Add(QStringLiteral("end"));
    test::EndDocument(d.Doc, 0, 3);
    d.Doc.FormatBuffer()[14] = 3; // the first paragraph's layout byte (its LF)
    d.Layout();
    ASSERT_EQ(d.Starts(), QStringLiteral("0:6 6:7 15:4 19:6 25:8 35:3"));
    const struct {
        int BreakCount;
        int JustifyWidth; // -1: not looked at
        int Right;
    } expected[] = {
        { 1, 20, 75 }, // "ab cd ": 70 - 50 over its one inner blank, up to the region's right
        { 0, -1, 70 }, // ends its paragraph
        { 0, -1, 75 }, // holds a tab: no blanks stretched, but it does not end the paragraph
        { 1, 20, 75 }, // "mn op "
        { 0, -1, 75 }, // ends its paragraph, exactly full
        { 0, -1, 35 }, // ends the document
    };
    for (int i = 0; i < 6; ++i) {
        const TLineInfo& info = d.Line(i).LineInfo;
        EXPECT_EQ(info.tmBreakCount, expected[i].BreakCount) << i;
        if (expected[i].JustifyWidth >= 0)
            EXPECT_EQ(info.tmJustifyWidth, expected[i].JustifyWidth) << i;
        EXPECT_EQ(d.Line(i).xRight(), expected[i].Right) << i;
        // Every line keeps the paragraph's alignment and its own start as tmIndex, whether it is
        // stretched or not.
        EXPECT_EQ(info.tmAlignment, 3) << i;
        EXPECT_EQ(info.tmIndex, d.Line(i).At) << i;
    }
}

TEST(LineTable, LineInfoExPreparesTheCurrentLineRecord)
{
    TLaidOutDoc d(70);
    d.Add(QStringLiteral("ab cd efgh")).Layout();
    TParagraphItem* para = d.Doc.eiLines->GetLineInfoEx(1, 40);
    EXPECT_EQ(para, d.Doc.eiParas->GetFormatItem(0));
    const TLineInfo& rec = d.Doc.eiCurrentLine;
    EXPECT_EQ(rec.tmIndex, 6u);
    EXPECT_EQ(rec.tmLength, 4);
    EXPECT_EQ(rec.tmParaRegion.Top, 40);
    EXPECT_EQ(rec.tmParaRegion.Bottom, 52);
    EXPECT_EQ(rec.tmBkgndRegion.Bottom, 52);
    EXPECT_EQ(d.Doc.eiLines->GetLineInfoEx(2, 0), nullptr);
}

TEST(LineTable, UpdateLineLaysALineOutAgainInPlace)
{
    TLaidOutDoc d(70);
    d.Add(QStringLiteral("ab cd efgh ij kl mn"));
    test::EndDocument(d.Doc, 0, 3);
    d.Layout();
    ASSERT_GE(d.Lines(), 3);
    // This is a copy, because the line's record is read again after UpdateLine rewrites it in
    // place.
    const TLineInfo before = d.Line(1).LineInfo;
    d.Doc.eiLines->SetTopLine(1);
    // UpdateLine returns the line's paragraph item, format 0 here, and leaves every stored field
    // as the first layout made it.
    EXPECT_EQ(d.Doc.eiLines->UpdateLine(1), d.Doc.eiParas->GetFormatItem(0));
    const TLineInfo& after = d.Line(1).LineInfo;
    EXPECT_EQ(after.tmIndex, before.tmIndex);
    EXPECT_EQ(after.tmLength, before.tmLength);
    EXPECT_EQ(after.tmWidth, before.tmWidth);
    EXPECT_EQ(after.tmLeft, before.tmLeft);
    EXPECT_EQ(after.tmBreakCount, before.tmBreakCount);
    EXPECT_EQ(after.tmJustifyWidth, before.tmJustifyWidth);
    EXPECT_EQ(after.tmLineRegion, before.tmLineRegion);
    EXPECT_EQ(d.Doc.eiCurrentLine.tmWindowPosition, 12);
    EXPECT_EQ(d.Doc.eiCurrentLine.tmDocPosition, 24);
    EXPECT_EQ(d.Doc.eiLines->UpdateLine(7), nullptr);
}

} // namespace
} // namespace mirelo
