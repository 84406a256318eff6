// The document viewer's overlays: the rectangles of the selection, the
// highlight and the marked ranges in scrolling, page and fixed-column mode,
// where they are painted, the mark bits, and the selection handles.

#include "document/fe_buffer.h"
#include "document/fe_marks.h"
#include "platform/canvas.h"
#include "view_fixtures.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TViewEvents;
using test::TViewFixture;

// One "left,top-right,bottom" for each rectangle in List order, joined by spaces; an empty
// selection gives "".
std::string Rects(const TDocumentSelection& s)
{
    QStringList out;
    for (const TRectF& r : s.List)
        out << QStringLiteral("%1,%2-%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    return out.join(u' ').toStdString();
}

TEST(DocumentSelection, RectanglesDrawMovedByTheOrigin)
{
    TDocumentSelection s;
    // An empty selection's start and end points are both zero.
    EXPECT_EQ(s.GetSelStartPoint(), (TPointF {}));
    EXPECT_EQ(s.GetSelEndPoint(), (TPointF {}));
    s.AddRect({ 10, 20, 50, 30 });
    s.AddRect({ 5, 30, 25, 40 });
    // The start point is the first rectangle's top left and the end point the last one's bottom
    // right, both moved by the origin: (10,20) + (1,-10) = (11,10) and (25,40) + (1,-10) =
    // (26,30).
    s.SetOrigin({ 1, -10 });
    s.SetColor(0xFF112233u);
    EXPECT_EQ(s.GetSelStartPoint(), (TPointF { 11, 10 }));
    EXPECT_EQ(s.GetSelEndPoint(), (TPointF { 26, 30 }));
    TRecordingCanvas canvas(100, 100);
    // Each rectangle is drawn once, moved by the origin, in the set colour at 0.3 opacity.
    s.Draw(canvas);
    ASSERT_EQ(canvas.Records().size(), 2u);
    EXPECT_EQ(canvas.Records()[0].Dst, (TRectF { 11, 10, 51, 20 }));
    EXPECT_EQ(canvas.Records()[1].Color, 0xFF112233u);
    EXPECT_FLOAT_EQ(canvas.Records()[1].Opacity, 0.3f);
    // Clear empties the list and resets the origin.
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.Origin(), (TPointF {}));
}

TEST(DocumentViewOverlays, SelectionEndsAndLengths)
{
    TViewFixture f;
    f.Add(QStringLiteral("abcdefghijklmnop")).Refresh();
    f.View.SetSelect(5, 0);
    EXPECT_EQ(f.View.SelLength(), 0);
    f.View.SetSelect(5, 3);
    EXPECT_EQ(f.Engine().eiSelStart, 5u);
    EXPECT_EQ(f.Engine().eiSelEnd, 8u);
    // Ends in either order give the same selection: start 4, length 6.
    for (const auto& [a, b] : { std::pair { 10, 4 }, std::pair { 4, 10 } }) {
        f.View.SetSelText(a, b);
        EXPECT_EQ(f.View.SelStart(), 4);
        EXPECT_EQ(f.View.SelLength(), 6);
    }
    EXPECT_EQ(f.View.SelFormatID(), 0);
    // Deselect leaves a zero-length selection at the caret, eiIndex.
    f.View.Deselect();
    EXPECT_EQ(f.View.SelLength(), 0);
    EXPECT_EQ(f.View.SelStart(), int32_t(f.Engine().eiIndex));
}

TEST(DocumentViewOverlays, TheHighlightCoversItsEndAndEqualEndsShowNothing)
{
    TViewFixture f;
    f.Add(QStringLiteral("abcdefghijklmnop")).Refresh();
    const float x0 = float(f.Line(0).xLeft());
    TViewEvents events(f.View);
    // The end is included: letters 7 to 9, 8 pixels each, run from x0 + 56 to x0 + 80; equal ends
    // give no rectangle.
    f.View.SetHighlight(7, 9, false);
    EXPECT_EQ(Rects(f.View.Highlighting()), QStringLiteral("%1,0-%2,10").arg(x0 + 56).arg(x0 + 80).toStdString());
    EXPECT_EQ(events.Take(), "Repaint");
    f.View.SetHighlight(7, 7, false);
    EXPECT_EQ(f.View.Highlighting().Count(), 0);
}

TEST(DocumentViewOverlays, ASelectionOverLinesGivesARectangleALine)
{
    TViewFixture f(300, 400);
    f.Lines(20).Refresh();
    // The selection starts one past Line(1).At and is Line(3).At - Line(1).At long, so it ends one
    // past Line(3).At.
    f.View.SetSelect(int32_t(f.Line(1).At) + 1, int32_t(f.Line(3).At) - int32_t(f.Line(1).At));
    const float x0 = float(f.Line(1).xLeft());
    // Line 1 from its second letter to its end, line 2 whole, line 3 up to its second letter.
    EXPECT_EQ(Rects(f.View.Selection()),
        QStringLiteral("%1,10-%2,20 %3,20-%2,30 %3,30-%1,40").arg(x0 + 8).arg(x0 + 16).arg(x0).toStdString());
    // Painted at the scroll position.
    f.Lines(100).Refresh();
    f.View.SetSelect(int32_t(f.Line(50).At), 2);
    f.View.SetOriginY(480);
    TRecordingCanvas canvas(300, 400);
    f.View.PaintSelection(canvas);
    ASSERT_EQ(canvas.Records().size(), 1u);
    EXPECT_EQ(canvas.Records()[0].Dst.Top, 500 - 480);
    EXPECT_EQ(canvas.Records()[0].Color, f.View.SelectionColor());
}

TEST(DocumentViewOverlays, MarkBitsSkipParagraphEnds)
{
    TViewFixture f;
    f.Add(QStringLiteral("ab\r\ncd")).Refresh();
    // Indices 2 and 3 are the CR and LF; their format bytes are saved so the test can check that
    // they stay untouched.
    const uint8_t cr = f.Engine().FormatBuffer()[2];
    const uint8_t lf = f.Engine().FormatBuffer()[3];
    TViewEvents events(f.View);
    // Both ends count: 1 and 4 get the mark bit, while the paragraph end between them keeps its
    // bytes.
    f.View.MarkRange(1, 4);
    EXPECT_EQ(f.Engine().FormatBuffer()[1], 0x80);
    EXPECT_EQ(f.Engine().FormatBuffer()[2], cr);
    EXPECT_EQ(f.Engine().FormatBuffer()[3], lf);
    EXPECT_EQ(f.Engine().FormatBuffer()[4], 0x80);
    EXPECT_EQ(events.Take(), "Repaint") << "refreshed";
    // The range is cut to the text, so index 0 is marked; UnMarkRange(4, 4) then clears index 4
    // alone.
    f.View.MarkRange(-5, 1000);
    f.View.UnMarkRange(4, 4);
    EXPECT_EQ(f.Engine().FormatBuffer()[0], 0x80);
    EXPECT_EQ(f.Engine().FormatBuffer()[4], 0);
    f.View.ClearMarks();
    EXPECT_EQ(f.Engine().FormatBuffer()[5], 0);
}

TEST(DocumentViewOverlays, MarkedRangesShowInScrollingAndPageMode)
{
    TViewFixture f(300, 95);
    f.Lines(25).Refresh();
    f.View.Marks().SetMarkAt(f.Line(1).At, f.Line(1).At + 1);
    f.View.Marks().SetMarkAt(f.Line(4).At, f.Line(5).At + 1);
    EXPECT_EQ(f.View.MarkViewer().Count(), 3) << "one line, then two";
    f.View.SetViewByPage(true);
    EXPECT_EQ(f.View.MarkViewer().Count(), 3);
    f.View.SetPageIndex(2);
    EXPECT_EQ(f.View.MarkViewer().Count(), 0) << "not on this page";
    // Drawn straight onto a canvas, opaque.
    f.View.SetPageIndex(1);
    TRecordingCanvas canvas(300, 95);
    f.View.DrawMarks(canvas, f.View.Marks(), 0xFFFF0000u);
    ASSERT_EQ(canvas.Records().size(), 3u);
    EXPECT_EQ(canvas.Records()[0].Opacity, 1);
    EXPECT_EQ(canvas.Records()[0].Dst.Top, 10);
}

TEST(DocumentViewOverlays, SelectionsInFixedColumnsAndPages)
{
    TViewFixture f(450, 95);
    f.Lines(25).Refresh();
    f.View.SetFixColumnWidth(200);
    f.View.SetSelect(int32_t(f.Line(10).At), 1);
    const float x0 = float(f.Line(10).xLeft());
    EXPECT_EQ(Rects(f.View.Selection()), QStringLiteral("%1,10-%2,20").arg(200 + x0).arg(208 + x0).toStdString());
    f.View.SetFixColumnWidth(0);
    f.View.SetViewByPage(true);
    f.View.SetPageIndex(2);
    f.View.SetSelect(int32_t(f.Line(10).At), 1);
    EXPECT_EQ(Rects(f.View.Selection()), QStringLiteral("%1,10-%2,20").arg(x0).arg(x0 + 8).toStdString())
        << "in page coordinates";
}

TEST(DocumentViewOverlays, HandlesShowOnlyWhenAsked)
{
    TViewFixture f;
    f.Add(QStringLiteral("abcdefghijklmnop qrstuvw")).Refresh();
    f.View.SetSelect(4, 4);
    // Without auto show, a new selection shows no handles.
    EXPECT_FALSE(f.View.StartSelector().Visible());
    EXPECT_FALSE(f.View.EndSelector().Visible());
    f.View.SetAutoShowSelectors(true);
    f.View.SetSelect(4, 4);
    ASSERT_TRUE(f.View.StartSelector().Visible());
    ASSERT_TRUE(f.View.EndSelector().Visible());
    const float w = f.View.StartSelector().Width();
    const float h = f.View.StartSelector().Height();
    const TPointF start = f.View.Selection().GetSelStartPoint();
    // The start handle is centred on the selection's start point and raised by two thirds of its
    // height.
    EXPECT_EQ(f.View.StartSelector().Position(), (TPointF { start.X - w / 2, start.Y - 2 * h / 3 }));
    f.View.Deselect();
    EXPECT_FALSE(f.View.StartSelector().Visible());
}

TEST(DocumentViewOverlays, DraggingAHandlePastTheOtherKeepsOneCharacter)
{
    TViewFixture f;
    f.Add(QStringLiteral("abcdefghijklmnop")).Refresh();
    TRecordingCanvas canvas(300, 400);
    // A paint comes first, so the lines answer the handles' hit tests.
    f.View.PaintNormal(canvas);
    f.View.SetAutoShowSelectors(true);
    f.View.SetSelect(4, 4); // 4..8
    TViewEvents events(f.View);
    TSelectionControl& start = f.View.StartSelector();
    const float w = start.Width();
    const float h = start.Height();
    const float x0 = float(f.Line(0).xLeft());
    // The start handle's point is its middle, 2 pixels above its bottom.
    start.SetPosition({ x0 + 12 * 8 + 1 - w / 2, 5 - h + 2 });
    // The handle's point, x0 + 97, lies in letter 12, past the selection's end at 8; the start
    // stops at 7, one character before the end, and the Select event gives that point rounded.
    start.OnTrack(&start);
    EXPECT_EQ(f.Engine().eiSelStart, 7u);
    EXPECT_EQ(f.Engine().eiSelEnd, 8u);
    EXPECT_EQ(events.TakeQuiet(), QStringLiteral("Select(%1,5)").arg(qRound(x0 + 97)).toStdString());
    TSelectionControl& end = f.View.EndSelector();
    // The end handle, dragged to letter 0 before the start, leaves 7..8 as it was.
    end.SetPosition({ x0 + 1 - w / 2, 0 });
    end.OnTrack(&end);
    EXPECT_EQ(f.Engine().eiSelStart, 7u);
    EXPECT_EQ(f.Engine().eiSelEnd, 8u) << "the end stays after the start";
}

} // namespace
} // namespace mirelo
