// The document viewer's fixed-column mode: switching it, the column list,
// the horizontal scroll range, drawing the columns on view and points in
// the columns.

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "view_fixtures.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TViewEvents;
using test::TViewFixture;

// "start-end" of every column.
std::string Columns(const TDocumentView& view)
{
    // Each column prints as its first and last line index, for example "0-8 9-17 18-24".
    QStringList out;
    for (int32_t k = 0; k < view.ColumnList().Count(); ++k)
        out << QStringLiteral("%1-%2").arg(view.ColumnList().GetItems(k)->startIndex).arg(view.ColumnList().GetItems(k)->endIndex);
    return out.join(u' ').toStdString();
}

// A control 450 x 95: columns of 200 hold 9 lines of 10 pixels.
struct TFixed : TViewFixture {
    explicit TFixed(int lines)
        : TViewFixture(450, 95)
    {
        // The document is filled with `lines` lines and laid out before any mode is switched.
        Lines(lines).Refresh();
    }
};

TEST(DocumentViewFixedColumns, TwoHundredPixelsOrMoreSwitchTheModeOn)
{
    TFixed f(25);
    // A width of 199 leaves the viewer in one scrolling column, and 200 is the least that switches
    // it on.
    f.View.SetFixColumnWidth(199);
    EXPECT_FALSE(f.View.UsingFixColumnWidth());
    f.View.SetFixColumnWidth(200);
    ASSERT_TRUE(f.View.UsingFixColumnWidth());
    // 25 lines at 9 per column: 0-8, 9-17 and 18-24.
    EXPECT_EQ(Columns(f.View), "0-8 9-17 18-24");
    EXPECT_EQ(f.View.Columns(), 3);
    EXPECT_EQ(f.Engine().eiBoundRect.Width(), 190) << "the column less the spacing";
    // Three columns of 200 make 600 pixels, less the 450-pixel control, which gives 150.
    EXPECT_EQ(f.View.GetMaxHScroll(), 150);
    EXPECT_EQ(f.View.MaxScroll(), 150);
    EXPECT_EQ(f.View.Scrollbar().Orientation(), TOrientation::Horizontal);
    // The horizontal bar lies at the control's bottom: 95 - 10.
    EXPECT_EQ(f.View.Scrollbar().Position().Y, 95 - 10);
    // The same width again rebuilds nothing.
    const TDocViewColumn* first = f.View.ColumnList().GetItems(0);
    TViewEvents events(f.View);
    f.View.SetFixColumnWidth(200);
    EXPECT_EQ(events.Take(), "");
    EXPECT_EQ(f.View.ColumnList().GetItems(0), first);
    // Back to one scrolling column.
    f.View.SetFixColumnWidth(150);
    EXPECT_FALSE(f.View.UsingFixColumnWidth());
    EXPECT_EQ(f.View.Columns(), 1);
    EXPECT_EQ(f.View.Scrollbar().Orientation(), TOrientation::Vertical);
    EXPECT_EQ(f.View.ColumnList().Count(), 0);
    EXPECT_EQ(f.Engine().eiBoundRect.Width(), 450);
}

TEST(DocumentViewFixedColumns, ScrollingIsKeptWithinTheColumns)
{
    TFixed f(25);
    f.View.SetFixColumnWidth(200);
    TViewEvents events(f.View);
    // 500 is clamped to the maximum of 150, which moves the viewport to -150 and reports a repaint
    // and the bar's new state.
    f.View.FixColumnWidthScrollTo(500);
    EXPECT_EQ(f.View.Viewport().X, -150);
    EXPECT_EQ(events.Take(), "Repaint Scrollbar(150,150,1)");
    f.View.FixColumnWidthScrollTo(-20);
    EXPECT_EQ(f.View.Viewport().X, 0);
    // Every column on view: nothing scrolls and the bar stays.
    TFixed g(5);
    g.View.SetFixColumnWidth(200);
    // Five lines fill one column, so the range is negative (200 - 450) and any scroll keeps the
    // viewport at 0 without events.
    EXPECT_EQ(g.View.GetMaxHScroll(), 200 - 450);
    const int32_t bar = g.View.Scrollbar().Value();
    TViewEvents quiet(g.View);
    g.View.FixColumnWidthScrollTo(50);
    EXPECT_EQ(g.View.Viewport().X, 0);
    EXPECT_EQ(quiet.Take(), "");
    EXPECT_EQ(g.View.Scrollbar().Value(), bar);
}

TEST(DocumentViewFixedColumns, OnlyTheColumnsOnViewAreDrawn)
{
    // 60 lines at 9 per column need 7 columns.
    TFixed f(60); // 7 columns
    f.View.SetFixColumnWidth(200);
    f.View.FixColumnWidthScrollTo(150);
    TRecordingCanvas canvas(450, 95);
    f.View.PaintColumns(canvas);
    QStringList lefts;
    for (const auto& r : canvas.Records())
        if (r.Op == TRecordingCanvas::TOp::DrawBitmap) {
            lefts << QString::number(r.Dst.Left);
            EXPECT_EQ(r.Dst.Width(), 199);
            EXPECT_EQ(r.Dst.Height(), 94);
        }
    // Scrolled by 150, columns 0, 1 and 2 start at 0 - 150, 200 - 150 and 400 - 150. Column 3
    // would start at 450, past the control, so it is neither drawn nor given a bitmap.
    EXPECT_EQ(lefts.join(u' ').toStdString(), "-150 50 250");
    EXPECT_NE(f.View.ColumnList().GetItems(2)->Bitmap(), nullptr);
    EXPECT_EQ(f.View.ColumnList().GetItems(3)->Bitmap(), nullptr) << "drawn only when it shows";
    EXPECT_EQ(f.View.ColumnList().GetItems(0)->Bitmap()->Width(), 200);
    EXPECT_EQ(f.View.ColumnList().GetItems(0)->Bitmap()->Height(), 95);
}

TEST(DocumentViewFixedColumns, SmallControlsAndEmptyDocuments)
{
    // A control narrower than a column, or only 19 high, paints nothing.
    for (const auto& [w, h] : { std::pair { 199, 95 }, std::pair { 450, 19 } }) {
        TFixed f(25);
        f.View.SetFixColumnWidth(200);
        f.View.SetBounds(0, 0, float(w), float(h));
        TRecordingCanvas canvas(450, 95);
        f.View.PaintColumns(canvas);
        EXPECT_TRUE(canvas.Records().empty()) << w << "x" << h;
    }
    // An empty document leaves the control able to paint.
    TFixed f(0);
    // An empty document still yields one column, with the view not left updating, and one draw
    // record.
    f.View.Clear();
    f.View.SetFixColumnWidth(300);
    EXPECT_FALSE(f.View.IsUpdating());
    EXPECT_EQ(f.View.ColumnList().Count(), 1);
    TRecordingCanvas canvas(450, 95);
    f.View.PaintColumns(canvas);
    EXPECT_EQ(canvas.Records().size(), 1u);
}

TEST(DocumentViewFixedColumns, ColumnBitmapsStayWithinTheirCaps)
{
    TViewFixture f(2100, 100);
    f.Lines(5).Refresh();
    f.View.SetScaleFactor(2);
    f.View.SetFixColumnWidth(2000);
    f.View.RenderFixedColumn(0);
    ASSERT_NE(f.View.ColumnList().GetItems(0)->Bitmap(), nullptr);
    // At scale 2 the 2000-wide column would need 4000 pixels. The bitmap width stops at 3000,
    // while its height is the full 100 × 2.
    EXPECT_EQ(f.View.ColumnList().GetItems(0)->Bitmap()->Width(), 3000);
    EXPECT_EQ(f.View.ColumnList().GetItems(0)->Bitmap()->Height(), 200);
}

TEST(DocumentViewFixedColumns, ALineTallerThanAColumnStandsInOneColumn)
{
    TViewFixture f(450, 95);
    // Fitting is turned off, so the 200-high inline object is laid out as a line taller than the
    // 95-high control.
    f.Engine().FEnableFitObjs = false;
    f.Add(QStringLiteral("ab\r\n"));
    test::AddInline(f.Engine(), 50, 200);
    f.Add(QStringLiteral("\r\ncd\r\nef"));
    f.Refresh();
    f.View.SetFixColumnWidth(200);
    // Lines are "ab", the object, "cd" and "ef". The object gets a column of its own, and the line
    // before it stands alone.
    EXPECT_EQ(Columns(f.View), "0-0 1-1 2-3");
}

TEST(DocumentViewFixedColumns, TopPositionAndScrollingToText)
{
    TFixed f(60);
    f.View.SetFixColumnWidth(200);
    f.View.FixColumnWidthScrollTo(230);
    EXPECT_EQ(f.View.TopPosIndex(), 9) << "the first line of the leftmost column on view";
    f.View.SetTopPosIndex(18);
    EXPECT_EQ(f.View.Viewport().X, -400);
    f.View.SetTopPosIndex(1000);
    EXPECT_EQ(f.View.Viewport().X, -400) << "no column starts there";
    f.View.ScrollToIndex(int32_t(f.Line(30).At));
    EXPECT_EQ(f.View.Viewport().X, -600);
}

TEST(DocumentViewFixedColumns, PointsFindTheLinesOfTheirColumn)
{
    TFixed f(25);
    f.View.SetFixColumnWidth(200);
    f.View.FixColumnWidthScrollTo(100);
    TRecordingCanvas canvas(450, 95);
    f.View.PaintColumns(canvas);
    const float x = float(f.Line(9).xLeft()) + 200 - 100 + 1;
    EXPECT_EQ(f.View.CharIndexAt({ x, 15 }), int32_t(f.Line(10).At)) << "column 1, second line";
    // Below a column's last line and right of the last column lie no lines.
    EXPECT_EQ(f.View.CharIndexAt({ float(f.Line(18).xLeft()) + 300 + 1, 85 }), -1);
    EXPECT_EQ(f.View.CharIndexAt({ 445, 5 }), -1);
    // The wheel and the keys scroll by half a column and by steps.
    f.View.ExternalMouseWheel(-120);
    EXPECT_EQ(f.View.Viewport().X, -150);
    f.View.ExternalMouseWheel(120);
    EXPECT_EQ(f.View.Viewport().X, -50);
    uint16_t key = vk::Right;
    QChar c;
    f.View.KeyDown(key, c, 0);
    // The Right key steps by 8, and End and Prior go to the two ends of the range.
    EXPECT_EQ(f.View.Viewport().X, -58);
    key = vk::End;
    f.View.KeyDown(key, c, 0);
    EXPECT_EQ(f.View.Viewport().X, -150);
    key = vk::Prior;
    f.View.KeyDown(key, c, 0);
    EXPECT_EQ(f.View.Viewport().X, 0);
}

} // namespace
} // namespace mirelo
