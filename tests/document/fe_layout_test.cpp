// The layout engine: line breaks, widths and heights with fixed metrics,
// line and paragraph spacing, tabs, CJK text, floating objects, paragraph
// marks, the step-by-step layout, and a few checks with the system's fonts.

#include "layout_fixtures.h"
#include "document/fe_line_draw.h"
#include "platform/ui_timer.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TLaidOutDoc;

struct TBreakCase {
    const char* Name;
    const char16_t* Text;
    int Width; // of the bounds; the usable width is Width - 10
    const char* Starts; // "At:length" of each line
    std::vector<int> Widths;
};

TEST(Layout, BreaksLinesWhereTheRulesSay)
{
    const TBreakCase cases[] = {
        // 20 + 5 + 20 + 5 fit in 60, the third word not: the line ends after the second blank.
        { "words", u"ab cd efgh", 70, "0:6 6:4", { 50, 40 } },
        // A word longer than the line is cut one character before the first that does not fit.
        { "long word, 3 fit", u"abcdefgh", 45, "0:2 2:2 4:2 6:2", { 30, 30, 30, 20 } },
        { "long word, 2 fit", u"abc", 35, "0:1 1:2", { 20, 20 } },
        // A usable width of 10 counts as 24.
        { "narrow", u"abc", 20, "0:1 1:2", { 20, 20 } },
        // A word that with its blank exactly fills what committed text left moves on...
        { "exact fill after text", u"ab cd ef", 60, "0:3 3:5", { 25, 45 } },
        // ...the last word of a paragraph that exactly fills it stays.
        { "exact fill at the end", u"ab cd", 55, "0:5", { 45 } },
        // A first word that fits while its blank does not: the next line starts with the blank.
        { "blank does not fit", u"abcd ef", 52, "0:4 4:3", { 40, 25 } },
        // A first word that fills the line exactly with its blank stays on it.
        { "first word fills", u"abcd ef", 55, "0:5 5:2", { 45, 20 } },
        // A run of CJK characters breaks anywhere.
        { "CJK run", u"日本語", 60, "0:2 2:1", { 40, 20 } },
        // A CJK line start, letters, then a CJK character that does not fit:
        // the first character alone, the letters on the next line.
        { "CJK after letters", u"日abcd本", 60, "0:1 1:3 4:2", { 20, 40, 30 } },
        // No hyphenation: a hyphen or a slash is no break.
        { "hyphen", u"ab-cd/ef gh", 70, "0:5 5:6", { 60, 55 } },
        // A tab moves to the next default stop (48 pixels) and is no width of its own.
        { "tab", u"ab\tc", 200, "0:4", { 58 } },
        // A stop beyond the usable width ends the line after the tab.
        { "tab past the end", u"ab\tcd", 50, "0:3 3:2", { 48, 20 } },
    };
    for (const TBreakCase& c : cases) {
        TLaidOutDoc d(c.Width);
        d.Add(QString::fromUtf16(c.Text)).Layout();
        EXPECT_EQ(d.Starts(), QLatin1String(c.Starts)) << c.Name;
        std::vector<int> widths;
        for (int i = 0; i < d.Lines(); ++i)
            widths.push_back(d.Line(i).FWidth);
        EXPECT_EQ(widths, c.Widths) << c.Name;
    }
}

TEST(Layout, EveryLineTakesACharacterEvenWhenNoneFits)
{
    TLaidOutDoc d(20);
    const uint8_t wide = d.Font(30); // letters 30 wide, the usable width 24
    d.Add(QStringLiteral("ab"), wide).Layout();
    ASSERT_EQ(d.Starts(), QStringLiteral("0:1 1:1 2:0"));
    EXPECT_EQ(d.Line(0).FWidth, 0);
    EXPECT_EQ(d.Line(1).FWidth, 0);
}

TEST(Layout, EmptyDocumentsAndParagraphsAre13High)
{
    TLaidOutDoc empty(100);
    empty.Layout();
    ASSERT_EQ(empty.Lines(), 1);
    EXPECT_EQ(empty.Line(0).FHeight, 13);
    EXPECT_EQ(empty.Line(0).FTextHeight, 13);
    EXPECT_TRUE(empty.Line(0).LineInfo.tmBreakPara);

    TLaidOutDoc para(100);
    para.Add(QStringLiteral("\r\nab")).Layout();
    ASSERT_EQ(para.Starts(), QStringLiteral("0:0 2:2"));
    EXPECT_EQ(para.Line(0).FHeight, 13);
    EXPECT_EQ(para.Line(1).FHeight, 12);
    EXPECT_EQ(para.Line(1).FBaseLine, 10);
}

TEST(Layout, LoneParagraphMarksEndLinesWithoutSkippingText)
{
    const struct {
        const char16_t* Text;
        const char* Starts;
    } cases[] = {
        { u"ab\ncd", "0:2 3:2" },
        { u"ab\rcd", "0:2 3:2" },
        { u"ab\r\ncd", "0:2 4:2" },
        { u"ab\n", "0:2 3:0" },
        { u"\n\r\n\r", "0:0 1:0 3:0 4:0" },
    };
    for (const auto& c : cases) {
        TLaidOutDoc d(100);
        d.Add(QString::fromUtf16(c.Text)).Layout();
        EXPECT_EQ(d.Starts(), QLatin1String(c.Starts)) << QString::fromUtf16(c.Text).toUtf8().toHex().constData();
        for (int i = 1; i < d.Lines(); ++i)
            EXPECT_TRUE(d.Line(i).LineInfo.tmFirstLine) << i;
        EXPECT_EQ(int(d.Line(d.Lines() - 1).At + d.Line(d.Lines() - 1).LineInfo.tmLength), d.Doc.TextLength());
    }
}

TEST(Layout, TallerFontsRaiseTheLineAndItsBaseline)
{
    TLaidOutDoc d(300);
    const uint8_t big = d.Font(20);
    d.Add(QStringLiteral("ab "), 0).Add(QStringLiteral("CD"), big).Layout();
    ASSERT_EQ(d.Lines(), 1);
    EXPECT_EQ(d.Line(0).FHeight, 22);
    EXPECT_EQ(d.Line(0).FBaseLine, 20);
    EXPECT_EQ(d.Line(0).FWidth, 25 + 40);

    // A word carried to the next line does not count toward this line's height.
    TLaidOutDoc carried(70);
    const uint8_t big2 = carried.Font(20);
    carried.Add(QStringLiteral("ab cd "), 0).Add(QStringLiteral("EF"), big2).Layout();
    ASSERT_EQ(carried.Starts(), QStringLiteral("0:6 6:2"));
    EXPECT_EQ(carried.Line(0).FHeight, 12);
    EXPECT_EQ(carried.Line(1).FHeight, 22);
}

TEST(Layout, InlineObjectsStandOnTheBaseline)
{
    TLaidOutDoc d(300);
    d.Add(QStringLiteral("ab "));
    test::AddInline(d.Doc, 30, 40, 6);
    d.Add(QStringLiteral(" c")).Layout();
    ASSERT_EQ(d.Lines(), 1);
    // Ascent 40 (the object), descent max(2, 6).
    EXPECT_EQ(d.Line(0).FBaseLine, 40);
    EXPECT_EQ(d.Line(0).FHeight, 46);
    EXPECT_EQ(d.Line(0).FWidth, 25 + 30 + 15);
}

TEST(Layout, LineSpacingKinds)
{
    const struct {
        uint32_t Kind;
        uint32_t Value;
        int TextHeight;
        int Baseline;
    } cases[] = {
        { 0, 0, 12, 10 },
        { 1, 0, 18, 15 },
        { 2, 0, 24, 20 },
        { 3, 20, 26, 10 }, // at least 20 points
        { 3, 6, 12, 10 }, // the text is higher than 6 points
        { 4, 6, 8, 7 }, // exactly 6 points, the baseline scaled
        { 5, 15, 18, 15 }, // 1.5 times (tenths above 10)
        { 5, 10, 120, 100 }, // ten times
        { 5, 2, 24, 20 },
    };
    for (const auto& c : cases) {
        TLaidOutDoc d(300);
        TParaFormat f = TParagraphItem::DefaultFormat();
        f.ptLineSpacing = (c.Value << 16) | c.Kind;
        d.Add(QStringLiteral("ab"));
        test::EndDocument(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)));
        d.Layout();
        ASSERT_EQ(d.Lines(), 1);
        EXPECT_EQ(d.Line(0).FTextHeight, c.TextHeight) << c.Kind << "/" << c.Value;
        EXPECT_EQ(d.Line(0).FHeight, c.TextHeight) << c.Kind << "/" << c.Value;
        EXPECT_EQ(d.Line(0).FBaseLine, c.Baseline) << c.Kind << "/" << c.Value;
    }
}

TEST(Layout, ParagraphSpacingAndBorderSpaceGoAboveTheFirstAndBelowTheLastLine)
{
    TLaidOutDoc d(70);
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptBefore = 6; // 8 pixels
    f.ptAfter = 3; // 4 pixels
    f.ptBorder.btTop = { 1, 3.0, 0 }; // 4 pixels
    f.ptBorder.btBottom = { 0x11, 3.0, 0 }; // 4 + 2 pixels
    d.Add(QStringLiteral("ab cd ef"));
    test::EndDocument(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)));
    d.Layout();
    ASSERT_EQ(d.Starts(), QStringLiteral("0:6 6:2"));
    EXPECT_EQ(d.Line(0).FHeight, 12 + 4 + 8);
    EXPECT_EQ(d.Line(0).FBaseLine, 10 + 4 + 8);
    EXPECT_EQ(d.Line(0).FTextHeight, 12);
    EXPECT_EQ(d.Line(1).FHeight, 12 + 6 + 4);
    EXPECT_EQ(d.Line(1).FBaseLine, 10);
    EXPECT_EQ(d.Doc.DocumentHeight(), 24u + 22u);
}

TEST(Layout, TabStops)
{
    TTabArray tabs = TParagraphItem::DefaultFormat().ptTabs;
    EXPECT_EQ(TabStopIndex(0, tabs), 1); // stop 0 lies at 0
    EXPECT_EQ(TabStopIndex(47.6f, tabs), 2); // Round(47.6) = 48 is not left of stop 1 at 48
    EXPECT_EQ(TabStopIndex(47.4f, tabs), 1);
    EXPECT_EQ(TabStopIndex(48, tabs), 2);
    EXPECT_EQ(TabStopIndex(2400, tabs), 50); // past stop 49: the last stop
    EXPECT_EQ(LastTabIndex(u"a\tb\tc", 5), 3);
    EXPECT_EQ(LastTabIndex(u"a\tb\tc", 3), 1);
    EXPECT_EQ(LastTabIndex(u"abc", 3), -1);
    EXPECT_EQ(CountBlanks(u"a b c  ", 7), 2);
    EXPECT_EQ(CountBlanks(u" ", 1), 0);

    // After a right-aligned stop the rest of the paragraph adds no width.
    TLaidOutDoc d(110);
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptTabs[0] = { 1.0, 2, 0, 0 };
    d.Add(QStringLiteral("ab\tcdefghij klmnopqrstuv wxyz"));
    test::EndDocument(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)));
    d.Layout();
    ASSERT_EQ(d.Lines(), 1);
    EXPECT_EQ(d.Line(0).FWidth, 96);
}

TEST(Layout, ContentSizedIndentsAndTabStopsStayInRange)
{
    // Indents and stops of any size a stored format may hold lay out and
    // measure without overflow; the regions stay within what a line holds.
    for (double size : { 1e180, -1e180, 1e9, -1e9 }) {
        TLaidOutDoc d(200);
        TParaFormat f = TParagraphItem::DefaultFormat();
        f.ptIndent = { size, size, -size };
        f.ptTabs[0].tbPosition = size;
        f.ptTabs[0].tbAlign = 2;
        d.Add(QStringLiteral("ab\tcd ef"));
        test::EndDocument(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)));
        d.Layout();
        ASSERT_GE(d.Lines(), 1) << size;
        for (int i = 0; i < d.Lines(); ++i) {
            TParagraphItem* para = d.Doc.eiLines->GetLineInfoEx(i, 0);
            (void)XToCharCount(int32_t(d.Line(i).At), 100, para, d.Doc);
            (void)TextIndexToX(int32_t(d.Line(i).At), 5, para, d.Doc);
        }
    }
}

TEST(Layout, FloatingObjectsNarrowLinesOrPushThemBelow)
{
    const struct {
        int ObjectWidth;
        uint8_t Side;
        TLineRegion Region;
    } cases[] = {
        { 147, 0, { 147, 195, 0 } }, // 48 pixels remain beside it
        { 148, 0, { 5, 195, 30 } }, // 47 remain: the line goes below (30 high)
        { 100, 1, { 5, 100, 0 } }, // at the right
    };
    for (const auto& c : cases) {
        TLaidOutDoc d(200);
        d.Add(QStringLiteral("ab cd"));
        TObjectItem* obj = test::AddFloat(d.Doc, c.ObjectWidth, 30, 0, c.Side);
        d.Layout();
        EXPECT_EQ(d.Line(0).FRegion, c.Region) << c.ObjectWidth;
        EXPECT_FALSE(obj->PositionInvalid());
        EXPECT_EQ(obj->Position(), 0);
    }
}

TEST(Layout, AFloatingObjectTakesTheYOfTheLineOfItsAnchor)
{
    TLaidOutDoc d(200);
    d.Add(QStringLiteral("ab\r\ncd\r\nef ef ef ef ef ef ef ef ef ef ef ef ef ef ef ef ef"));
    TObjectItem* obj = test::AddFloat(d.Doc, 100, 30, 9);
    TObjectItem* never = test::AddFloat(d.Doc, 100, 30, 100000);
    d.Layout();
    ASSERT_GE(d.Lines(), 4);
    EXPECT_EQ(obj->Position(), 24); // the third line's top
    EXPECT_EQ(d.Line(1).FRegion, (TLineRegion { 5, 195, 0 }));
    EXPECT_EQ(d.Line(2).FRegion, (TLineRegion { 100, 195, 0 }));
    EXPECT_TRUE(never->PositionInvalid()); // wraps nothing
    EXPECT_EQ(d.Doc.DocumentHeight(), uint32_t(d.Doc.eiLines->DocumentHeight()));
}

TEST(Layout, StepByStepLayoutRunsALinePerTickAndCanStop)
{
    platform::TManualTimers timers;
    test::TRecordingView view;
    view.SetJustRepaginating(true);
    int finished = 0;
    view.OnFinishLoading = [&](TObject* sender) { ++finished; };
    TLaidOutDoc d(30, 1000, &view);
    d.Add(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne"));
    d.Layout();
    EXPECT_EQ(d.Lines(), 0);
    EXPECT_TRUE(d.Doc.Calculating());
    timers.Advance(1);
    EXPECT_EQ(d.Lines(), 1);
    timers.Advance(1);
    EXPECT_EQ(d.Lines(), 2);
    d.Doc.KeepCalculatingLines = false;
    timers.Advance(5);
    EXPECT_EQ(d.Lines(), 3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(d.Doc.Calculating());
    EXPECT_TRUE(view.Take().contains(QStringLiteral("BuildPages")));

    d.Layout(); // again, to the end
    timers.Advance(100);
    EXPECT_EQ(d.Starts(), QStringLiteral("0:1 3:1 6:1 9:1 12:1"));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(d.Doc.DocumentHeight(), 5u * 12u);
}

TEST(Layout, LayoutResetsCaretSelectionAndTopLineAndTellsTheView)
{
    test::TRecordingView view;
    TLaidOutDoc d(100, 30, &view);
    d.Add(QStringLiteral("a\r\nb\r\nc\r\nd"));
    d.Doc.eiIndex = 4;
    d.Doc.eiSelecting = true;
    d.Layout();
    EXPECT_EQ(view.Take(), QStringLiteral("UpdateScrollRange SetCaretIndex(4) BuildPages"));
    EXPECT_EQ(d.Doc.eiIndex, 0u);
    EXPECT_FALSE(d.Doc.eiSelecting);
    EXPECT_EQ(d.Doc.eiLines->TopLine(), 0);
    EXPECT_EQ(d.Doc.eiLines->BottomLine(), 2); // 12 + 12 < 30 <= 36
    EXPECT_EQ(d.Line(3).FYPosInDoc, 36);
}

TEST(Layout, SystemFontsCoverTheTextAndStayWithinTheWidth)
{
    // Vietnamese text in Times New Roman (its metric-compatible face), and
    // format heights of 0 and below, which draw at one pixel.
    TEditorProcessor doc(nullptr, TRectF { 0, 0, 240, 1000 });
    const uint8_t tiny = uint8_t(doc.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), -5)));
    test::AppendText(doc,
        QStringLiteral("Các em đọc đoạn văn này rồi trả lời câu hỏi. Tiếng Việt có sáu thanh: ngang, huyền, sắc, "
                       "hỏi, ngã, nặng.\r\n"),
        0);
    test::AppendText(doc, QStringLiteral("nhỏ xíu"), tiny);
    doc.CalculateLines();
    const TEditorLines& lines = *doc.eiLines;
    ASSERT_GE(lines.Count(), 4);
    const char16_t* text = doc.TextBuffer();
    for (int i = 0; i < lines.Count(); ++i) {
        const TLineItem& line = *lines.GetItems(i);
        EXPECT_GT(line.FHeight, 0) << i;
        EXPECT_LE(line.FWidth, 230) << i;
        // Only paragraph marks lie between a line's characters and the next line.
        const uint32_t next = i + 1 < lines.Count() ? lines.GetItems(i + 1)->At : uint32_t(doc.TextLength());
        for (uint32_t p = line.At + uint32_t(line.LineInfo.tmLength); p < next; ++p)
            EXPECT_TRUE(text[p] == 13 || text[p] == 10) << i << " " << p;
    }
}

} // namespace
} // namespace mirelo
