// The document viewer's columns, pages and text positions: the page list and
// its events, page turning, the column flow, and points mapped to lines,
// text indices, words, sentences and paragraphs.

#include "document/fe_buffer.h"
#include "document/fe_pages.h"
#include "document/fe_paras.h"
#include "platform/canvas.h"
#include "view_fixtures.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TViewEvents;
using test::TViewFixture;

// "AtLine:Index" of every page.
std::string Pages(TDocumentView& view)
{
    QStringList out;
    const TEditorPages& pages = *view.Engine().eiPages;
    for (int32_t k = 0; k < pages.Count(); ++k)
        out << QStringLiteral("%1:%2").arg(pages[k]->AtLine).arg(pages[k]->Index);
    return out.join(u' ').toStdString();
}

// 25 lines of 10 pixels in pages 95 high: 9 lines a page.
struct TPaged : TViewFixture {
    TPaged()
        : TViewFixture(300, 95)
    {
        Lines(25).Refresh();
    }
};

TEST(DocumentViewPages, PageModeBuildsThePageListAndShowsThePageOfTheTopLine)
{
    TPaged f;
    EXPECT_EQ(f.View.PageCount(), 0) << "no pages outside page mode";
    f.View.ScrollToLine(12);
    TViewEvents events(f.View);
    f.View.SetViewByPage(true);
    EXPECT_EQ(events.TakeQuiet(), "PageCount(3) PageChanged(2)");
    EXPECT_EQ(Pages(f.View), QStringLiteral("0:0 9:%1 18:%2").arg(f.Line(9).At).arg(f.Line(18).At).toStdString());
    EXPECT_EQ(f.View.PageIndex(), 2);
    EXPECT_EQ(f.View.TopIndex(), 9);
    EXPECT_FALSE(f.View.Scrollbar().Visible());
    // Building pages outside page mode leaves the list empty, without an event.
    f.View.SetViewByPage(false);
    events.Take();
    f.View.BuildPages();
    EXPECT_EQ(f.View.PageCount(), 0);
    EXPECT_EQ(events.Take(), "");
}

TEST(DocumentViewPages, TurningPastEitherEndAsksTheHost)
{
    TPaged f;
    f.View.SetViewByPage(true);
    TViewEvents events(f.View);
    struct TCase {
        int Page;
        const char* Log;
        int Shown;
    };
    for (const TCase c : { TCase { 4, "QueryNextPage(1)", 1 }, TCase { 0, "QueryNextPage(-1)", 1 },
             TCase { 7, "", 1 }, TCase { 3, "PageChanged(3)", 3 }, TCase { 3, "", 3 } }) {
        f.View.SetPageIndex(c.Page);
        EXPECT_EQ(events.TakeQuiet(), c.Log) << c.Page;
        EXPECT_EQ(f.View.PageIndex(), c.Shown) << c.Page;
    }
    EXPECT_EQ(f.View.TopIndex(), 18);
    f.View.OnQueryNextPage = nullptr;
    f.View.SetPageIndex(4);
    f.View.SetPageIndex(0);
    EXPECT_EQ(events.TakeQuiet(), "") << "without a handler nothing happens";
    EXPECT_EQ(f.View.PageIndex(), 3);
}

TEST(DocumentViewPages, APageOfTwoColumnsEndsAfterTheSecond)
{
    TPaged f;
    f.View.SetColumns(2);
    f.View.SetViewByPage(true);
    EXPECT_EQ(Pages(f.View), QStringLiteral("0:0 18:%1").arg(f.Line(18).At).toStdString());
    EXPECT_EQ(f.View.ColumnStartLine(2), 9);
    EXPECT_EQ(f.View.GetLinePosInView(12), (TPoint { f.View.ColumnWidth(), 30 }));
}

TEST(DocumentViewPages, ALineTallerThanThePageTakesAPageOfItsOwn)
{
    TViewFixture f(300, 95);
    f.Engine().FEnableFitObjs = false;
    test::AddInline(f.Engine(), 50, 200);
    f.Add(QStringLiteral("\r\nab\r\ncd"));
    f.Refresh();
    ASSERT_EQ(f.LineTable().Count(), 3);
    f.View.SetViewByPage(true);
    EXPECT_EQ(Pages(f.View), "0:0 1:3") << "no empty page before the tall line";
    TRecordingCanvas canvas(300, 95);
    f.View.PaintScroll(canvas);
    EXPECT_TRUE(f.Line(0).Visible) << "the tall line is drawn on its page";
    EXPECT_FALSE(f.Line(1).Visible);
    // In two columns the tall line takes a column of its own.
    f.View.SetViewByPage(false);
    f.View.SetColumns(2);
    f.View.SetViewByPage(true);
    EXPECT_EQ(Pages(f.View), "0:0");
    EXPECT_EQ(f.View.ColumnStartLine(2), 1);
}

TEST(DocumentViewPages, PageOfRangeTakesThePageHoldingMoreOfIt)
{
    TPaged f;
    f.View.SetViewByPage(true);
    const int32_t third = int32_t(f.Line(18).At);
    EXPECT_EQ(f.View.PageOfIndex(0), 1);
    EXPECT_EQ(f.View.PageOfIndex(third - 1), 2);
    EXPECT_EQ(f.View.PageOfIndex(third), 3);
    EXPECT_EQ(f.View.PageOfIndex(f.Engine().TextLength()), 3);
    EXPECT_EQ(f.View.PageOfIndex(f.Engine().TextLength() + 1), 0);
    EXPECT_EQ(f.View.PageOfRange(third - 10, third + 29), 3) << "10 on page 2, 30 on page 3";
    EXPECT_EQ(f.View.PageOfRange(third - 30, third + 9), 2) << "30 on page 2, 10 on page 3";
}

TEST(DocumentViewPages, HighlightInPageModeTurnsToItsPage)
{
    TPaged f;
    f.View.SetViewByPage(true);
    TViewEvents events(f.View);
    const int32_t third = int32_t(f.Line(20).At);
    f.View.SetHighlight(third + 2, third, false);
    EXPECT_EQ(events.TakeQuiet(), "PageChanged(3)");
    EXPECT_EQ(f.Engine().eiHighStart, third);
    EXPECT_EQ(f.Engine().eiHighEnd, third + 2);
    f.View.SetHighlight(5, 5, false);
    EXPECT_EQ(f.Engine().eiHighStart, f.Engine().eiHighEnd);
    EXPECT_EQ(f.View.PageIndex(), 3) << "no highlight: the page stays";
}

TEST(DocumentViewPages, PointsMapToDrawnLinesOnly)
{
    TViewFixture f(300, 400);
    f.Add(QStringLiteral("Hello world. Second one.\r\nab"));
    test::AddInline(f.Engine(), 16, 10);
    f.Add(QStringLiteral("cd. Next"));
    f.Refresh();
    const float x0 = float(f.Line(0).xLeft());
    const TPointF onE { x0 + 8 + 1, 5 }; // over the "e" of "Hello"
    EXPECT_EQ(f.View.CharIndexAt(onE), -1) << "not drawn yet";
    TRecordingCanvas canvas(300, 400);
    f.View.PaintNormal(canvas);
    EXPECT_EQ(f.View.CharIndexAt(onE), 1);
    int32_t index = -2;
    EXPECT_EQ(f.View.WordAtPos(onE, &index), QStringLiteral("Hello"));
    EXPECT_EQ(index, 1);
    TPoint range;
    EXPECT_EQ(f.View.SentenceAtPos(onE, &range), QStringLiteral("Hello world."));
    EXPECT_EQ(range, (TPoint { 0, 11 }));
    // The object in the second paragraph reads as a blank.
    const TPointF onB { float(f.Line(1).xLeft()) + 9, 15 };
    EXPECT_EQ(f.View.SentenceAtPos(onB), QStringLiteral("ab cd."));
    EXPECT_EQ(f.View.ParaIDAtPos(onB), 0);
    // Left of the text and below the last line: no index.
    EXPECT_EQ(f.View.CharIndexAt({ 1, 5 }), -1);
    EXPECT_EQ(f.View.CharIndexAt({ 10, 300 }), -1);
    EXPECT_EQ(f.View.WordAtPos({ 10, 300 }, &index), QString());
    EXPECT_EQ(index, -1);
    // Offsets inside a line measure what the line drawer draws.
    EXPECT_EQ(f.View.CharOffsetInLine(0, 3).X, x0 + 24);
    EXPECT_EQ(f.View.CharOffsetAtX(0, int32_t(x0) + 17), 2);
}

TEST(DocumentViewPages, TheLastColumnOfAScrollingViewMayRunPastTheBottom)
{
    TViewFixture f(300, 95);
    f.Lines(40).Refresh();
    f.View.SetColumns(2);
    EXPECT_EQ(f.View.ColumnStartLine(1), 0);
    EXPECT_EQ(f.View.ColumnStartLine(2), 9);
    EXPECT_EQ(f.View.GetLinePosInView(18), (TPoint { f.View.ColumnWidth(), 90 })) << "crosses the bottom edge";
    // Lines past it count as the last column's; the column after the view
    // starts at the first of them.
    EXPECT_EQ(f.View.GetLinePosInView(19), (TPoint { f.View.ColumnWidth(), 100 }));
    EXPECT_EQ(f.View.ColumnStartLine(3), 19);
    // A short document leaves the second column empty.
    TViewFixture g(300, 95);
    g.Lines(5).Refresh();
    g.View.SetColumns(2);
    EXPECT_EQ(g.View.ColumnStartLine(2), -1);
}

} // namespace
} // namespace mirelo
