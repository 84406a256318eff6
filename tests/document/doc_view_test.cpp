// The document viewer: bounds and columns, the scroll range, the band cache
// of the scrolling view and its drawing, loading, refreshing and whole
// document pictures.

#include "document/fe_buffer.h"
#include "document/fe_marks.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "graphics/small_scroll_bar.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/messages.h"
#include "support/test_support.h"
#include "view_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace mirelo {
namespace {

using test::TViewEvents;
using test::TViewFixture;

// The DrawBitmap calls of a paint, as "dst.top:dst.bottom".
QStringList BandDraws(const TRecordingCanvas& canvas)
{
    // Keeps only the DrawBitmap records, in paint order; other operations of the same paint are
    // left out.
    QStringList out;
    for (const auto& r : canvas.Records())
        if (r.Op == TRecordingCanvas::TOp::DrawBitmap)
            out << QStringLiteral("%1:%2").arg(r.Dst.Top).arg(r.Dst.Bottom);
    return out;
}

TEST(DocumentView, ConstructionDefaults)
{
    // A bare viewer is 300 by 450, with one column and a line between columns, spacing 10, page 1,
    // and no timer running.
    TDocumentView view;
    EXPECT_EQ(view.Width(), 300);
    EXPECT_EQ(view.Height(), 450);
    EXPECT_EQ(view.Options(), TEditorOptions(eoObjectClick));
    EXPECT_EQ(view.Columns(), 1);
    EXPECT_TRUE(view.LineBetween());
    EXPECT_EQ(view.LineBetweenColor(), 0x50000000u);
    EXPECT_EQ(view.Spacing(), 10);
    EXPECT_EQ(view.SelectionColor(), 0xFF0050A0u);
    EXPECT_EQ(view.HighlightColor(), 255u);
    EXPECT_EQ(view.PageIndex(), 1);
    EXPECT_FALSE(view.ViewByPage());
    EXPECT_FALSE(view.UsingFixColumnWidth());
    EXPECT_EQ(view.ScrollbarSize(), 10);
    EXPECT_EQ(view.Scrollbar().Orientation(), TOrientation::Vertical);
    EXPECT_FALSE(view.TapTimer().Enabled());
    EXPECT_FALSE(view.DblClickTimer().Enabled());
    EXPECT_FALSE(view.SwipeTimer().Enabled());
    // These are the times the input tests count with: a tap 100 ms after the release, a 500 ms
    // double-press guard, and swipe ticks of 2 ms.
    EXPECT_EQ(view.TapTimer().Interval(), 100u);
    EXPECT_EQ(view.DblClickTimer().Interval(), 500u);
    EXPECT_EQ(view.SwipeTimer().Interval(), 2u);
    EXPECT_FALSE(view.StartSelector().Visible());
}

TEST(DocumentView, ScrollRangeOfADocumentTallerThanTheControl)
{
    TViewFixture f(300, 400);
    f.Lines(100).Refresh(); // 100 lines of 10 pixels
    ASSERT_EQ(f.View.DocumentHeight(), 1000);
    EXPECT_EQ(f.View.MaxScroll(), 616) << "1000 - 400 + 16";
    EXPECT_TRUE(f.View.Scrollbar().Visible());
    TViewEvents events(f.View);
    f.View.SetOriginY(5000);
    EXPECT_EQ(f.View.Viewport().Y, 616);
    EXPECT_EQ(f.View.TopIndex(), 61) << "the line at 616";
    // One Scrollbar(max,pos,1) event comes first, then the repaint request.
    EXPECT_EQ(events.Take(), "Scrollbar(616,616,1) Repaint");
    f.View.SetOriginY(616);
    EXPECT_EQ(events.Take(), "") << "no move, no event";
    // A negative origin is cut to 0.
    f.View.SetOriginY(-3);
    EXPECT_EQ(f.View.Viewport().Y, 0);
    EXPECT_EQ(f.View.TopIndex(), 0);
}

TEST(DocumentView, ADocumentThatFitsDoesNotScroll)
{
    TViewFixture f(300, 400);
    // 5 lines take 50 of the 400 pixels, so there is no range to scroll and SetOriginY keeps 0.
    f.Lines(5).Refresh();
    EXPECT_EQ(f.View.MaxScroll(), 0);
    EXPECT_FALSE(f.View.Scrollbar().Visible());
    f.View.SetOriginY(50);
    EXPECT_EQ(f.View.Viewport().Y, 0);
}

TEST(DocumentView, ColumnsFallBackInANarrowControl)
{
    struct TCase {
        int Width;
        int Asked;
        int Columns;
        int BoundsWidth;
    };
    // Each case gives the control width, the columns asked, the columns kept and a column's bound
    // width; ColumnWidth is the bounds plus the spacing of 10. Asked for 3 columns, 150 pixels
    // keep 2 and 100 pixels keep 1, while INT32_MAX in 400 pixels keeps 5.
    for (const TCase c : { TCase { 150, 3, 2, 70 }, TCase { 100, 3, 1, 100 }, TCase { 400, 3, 3, 126 },
             TCase { 400, INT32_MAX, 5, 72 } }) {
        TViewFixture f(c.Width, 300);
        f.View.SetColumns(c.Asked);
        EXPECT_EQ(f.View.Columns(), c.Columns) << c.Width;
        EXPECT_EQ(f.Engine().eiBoundRect.Width(), c.BoundsWidth) << c.Width;
        EXPECT_EQ(f.View.ColumnWidth(), c.BoundsWidth + 10) << c.Width;
    }
    TViewFixture f;
    // Asking for 0 columns gives 1.
    f.View.SetColumns(0);
    EXPECT_EQ(f.View.Columns(), 1);
}

TEST(DocumentView, BandsExistOnlyForControlsFrom16To3000PixelsHigh)
{
    // 400 lines make 4000 pixels, so every height scrolls; the 3100-pixel canvas holds even the
    // 3001-pixel view.
    for (const int h : { 15, 16, 3000, 3001 }) {
        TViewFixture f(300, h);
        f.Lines(400).Refresh();
        const bool bands = h >= 16 && h <= 3000;
        EXPECT_EQ(f.View.BandCount() > 0, bands) << h;
        TRecordingCanvas canvas(300, 3100);
        f.View.PaintNormal(canvas);
        EXPECT_EQ(BandDraws(canvas).isEmpty(), !bands) << h;
    }
}

TEST(DocumentView, BandsAreDrawnWhenFirstShownAndOneToOne)
{
    TViewFixture f(300, 400);
    f.Lines(100).Refresh();
    EXPECT_EQ(f.View.BandCount(), 3) << "1000 pixels in bands of 400";
    EXPECT_EQ(f.View.Band(0), nullptr) << "nothing drawn before it shows";
    TRecordingCanvas canvas(300, 400);
    f.View.PaintNormal(canvas);
    EXPECT_EQ(BandDraws(canvas), QStringList { QStringLiteral("0:400") });
    ASSERT_NE(f.View.Band(0), nullptr);
    ASSERT_NE(f.View.Band(0)->Bitmap(), nullptr);
    // Band 0's bitmap is the view's 300 by 400 plus a pixel on every side: 302 by 402.
    EXPECT_EQ(f.View.Band(0)->Bitmap()->Width(), 302);
    EXPECT_EQ(f.View.Band(0)->Bitmap()->Height(), 402);
    EXPECT_EQ(f.View.Band(1), nullptr);
    // The bitmap holds a pixel more on every side; the band shows its own
    // rows, a pixel of the bitmap to a pixel of the view.
    EXPECT_EQ(canvas.Records().back().Src, (TRectF { 0, 1, 300, 401 }));
    EXPECT_EQ(canvas.Records().back().Dst, (TRectF { 0, 0, 300, 400 }));

    // At origin 250, band 0 (0 to 400) shows at -250 to 150 and band 1 (400 to 800) at 150 to 550;
    // band 2, from 800, is off view and gets no bitmap.
    f.View.SetOriginY(250);
    canvas.ClearRecords();
    f.View.PaintNormal(canvas);
    EXPECT_EQ(BandDraws(canvas), (QStringList { QStringLiteral("-250:150"), QStringLiteral("150:550") }));
    EXPECT_NE(f.View.Band(1), nullptr);
    EXPECT_EQ(f.View.Band(2), nullptr);

    // Hiding the control frees the band bitmaps; they come back when shown.
    f.View.SetVisible(false);
    EXPECT_EQ(f.View.Band(0), nullptr);
    // Shown again, the view still has its 3 bands.
    f.View.SetVisible(true);
    EXPECT_EQ(f.View.BandCount(), 3);
}

TEST(DocumentView, BandsShowWhatTheWholeDocumentPictureShows)
{
    // Bands and the whole-document picture draw the same lines at the same
    // places: a band shows its stretch of the document without a shift or a squeeze.
    TViewFixture f(200, 120);
    for (int i = 0; i < 30; ++i)
        f.Add(QStringLiteral("%1 Lorem ipsum\r\n").arg(i));
    f.Refresh();
    // The whole-document picture is made once; the view at each origin is then compared with the
    // matching slice of it.
    const std::unique_ptr<TBitmap> whole = f.View.RenderToBitmap();
    ASSERT_EQ(whole->Height(), f.View.DocumentHeight());
    // Origins off the 10-pixel line grid as well as on it.
    for (const int origin : { 0, 37, 130, 241 }) {
        f.View.SetOriginY(origin);
        TBitmap shown(200, 120);
        shown.Clear(0);
        TBitmapCanvas canvas(shown, TCanvasQuality::HighQuality);
        canvas.BeginScene();
        f.View.PaintNormal(canvas);
        canvas.EndScene();
        // The view may cut an origin to its range, so the slice starts at the origin actually set.
        const int y = f.View.Viewport().Y;
        EXPECT_TRUE(shown.SamePixels(whole->Copy(0, y, 200, 120))) << "origin " << y;
    }
}

TEST(DocumentView, RenderToBitmapCutsATallDocumentAt2048)
{
    TViewFixture f(250, 100);
    f.Lines(300).Refresh(); // 3000 pixels
    // The picture is as wide as the view and stops after 2048 of the 3000 rows.
    const std::unique_ptr<TBitmap> picture = f.View.RenderToBitmap();
    EXPECT_EQ(picture->Width(), 250);
    EXPECT_EQ(picture->Height(), 2048);
    EXPECT_EQ(f.Engine().eiBoundRect.Height(), 100) << "the bounds come back";
}

TEST(DocumentView, EnableUpdateRefreshesOnceWhenSwitchedBackOn)
{
    TViewFixture f;
    TViewEvents events(f.View);
    f.View.SetEnableUpdate(true);
    EXPECT_EQ(events.Take(), "") << "an unchanged value does nothing";
    f.View.SetEnableUpdate(false);
    // With updates off, the new lines, the new spacing and the refresh all wait, and the line
    // table keeps the single line it had.
    f.Lines(60);
    f.View.SetSpacing(20);
    f.View.Refresh();
    EXPECT_EQ(f.LineTable().Count(), 1) << "no layout while updates are off";
    // Switching updates back on lays out once: 60 lines of 10 pixels, MaxScroll 600 - 400 + 16 =
    // 216.
    f.View.SetEnableUpdate(true);
    EXPECT_EQ(f.LineTable().Count(), 60);
    EXPECT_EQ(f.View.MaxScroll(), 600 - 400 + 16);
}

TEST(DocumentView, ScrollbarSizeIsKeptWithinItsRange)
{
    TDocumentView view;
    // Sizes are cut to the range 6 to 25: 3 becomes 6 and 40 becomes 25, and the bar sits against
    // the right edge of the 300-pixel control, at x = 275.
    view.SetScrollbarSize(3);
    EXPECT_EQ(view.ScrollbarSize(), 6);
    view.SetScrollbarSize(40);
    EXPECT_EQ(view.ScrollbarSize(), 25);
    EXPECT_EQ(view.Scrollbar().Width(), 25);
    EXPECT_EQ(view.Scrollbar().Position().X, 300 - 25);
}

TEST(DocumentView, LoadDocumentChecksTheFileFirst)
{
    test::TempFolder dir;
    TViewFixture f;
    f.Add(QStringLiteral("kept")).Refresh();
    const QByteArray good = [] {
        TEditorInfo info;
        test::AppendText(info, QStringLiteral("Xin chào"), 0);
        return info.eiBuffers->GetData();
    }();
    // Four refused cases: only the first 23 bytes of a good block, 24 bytes with a bad id, a block
    // missing its last 3 bytes, and a file never written.
    dir.Write(QStringLiteral("short"), good.left(23));
    dir.Write(QStringLiteral("bad-id"), QByteArray(24, '\x7F'));
    QByteArray cut = good;
    cut.chop(3);
    dir.Write(QStringLiteral("cut"), cut);
    dir.Write(QStringLiteral("good"), good);
    for (const char* name : { "short", "bad-id", "cut", "missing" }) {
        EXPECT_FALSE(f.View.LoadDocument(dir.File(QString::fromLatin1(name)))) << name;
        // A refused load leaves the loaded text as it was.
        EXPECT_EQ(f.Engine().eiBuffers->Text(), QStringLiteral("kept")) << name;
    }
    EXPECT_TRUE(f.View.LoadDocument(dir.File(QStringLiteral("good"))));
    EXPECT_EQ(f.Engine().eiBuffers->Text(), QStringLiteral("Xin chào"));
}

TEST(DocumentView, AFileTooLargeToReadShowsTheMemoryMessage)
{
    test::TempFolder dir;
    TViewFixture f;
    f.Add(QStringLiteral("kept")).Refresh();
    QStringList messages;
    // Error messages from the default manager are collected, and each one is checked to come from
    // this view.
    const int32_t id = TMessageManager::DefaultManager().SubscribeToMessage<TDocumentErrorMessage>(
        [&](TObject* Sender, const TMessageBase& m) {
            EXPECT_EQ(Sender, &f.View);
            messages << static_cast<const TDocumentErrorMessage&>(m).Text;
        });
    TEditorInfo info;
    test::AppendText(info, QStringLiteral("Xin chào"), 0);
    // These are the same first 23 bytes of a good block that the previous test's "short" file
    // refuses on their own.
    const QByteArray header = info.eiBuffers->GetData().left(23);
    // Sparse files one byte past the 256 MiB the viewer reads: one with a
    // document's header, one with another's.
    auto huge = [&](const QString& name, const QByteArray& head) {
        QFile file(dir.File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(head);
        // 256 * 1024 * 1024 + 1 = 268435457 bytes.
        EXPECT_TRUE(file.resize(int64_t(256) * 1024 * 1024 + 1));
        return file.fileName();
    };
    EXPECT_FALSE(f.View.LoadDocument(huge(QStringLiteral("huge-doc"), header)));
    // A document header on a file too large to read gives exactly one message, the memory text,
    // and keeps the old text.
    EXPECT_EQ(messages, QStringList { QStringLiteral("Not enough memory to do this operation!") });
    EXPECT_EQ(f.Engine().eiBuffers->Text(), QStringLiteral("kept"));
    // A file that is no document is refused before its size counts.
    messages.clear();
    EXPECT_FALSE(f.View.LoadDocument(huge(QStringLiteral("huge-other"), QByteArray(23, '\x7F'))));
    EXPECT_TRUE(messages.isEmpty());
    // Unsubscribing before the test ends stops the lambda, which holds references to f and
    // messages, from running after they are gone.
    TMessageManager::DefaultManager().Unsubscribe(id);
    EXPECT_EQ(f.Engine().eiBuffers->Text(), QStringLiteral("kept"));
}

TEST(DocumentView, HidingAParentFreesTheCachedBitmaps)
{
    // A chain of window, panel and viewer, so hiding reaches the viewer through two levels.
    TControl window;
    TControl panel;
    panel.SetParent(&window);
    TViewFixture f(300, 400);
    f.View.SetParent(&panel);
    f.Lines(100).Refresh();
    TRecordingCanvas canvas(300, 400);
    f.View.PaintNormal(canvas);
    ASSERT_NE(f.View.Band(0), nullptr);
    // Hiding the window two levels up: the viewer stays Visible itself but
    // shows no more, and its band bitmaps go (the bands stay).
    window.SetVisible(false);
    EXPECT_TRUE(f.View.Visible());
    EXPECT_EQ(f.View.Band(0), nullptr);
    EXPECT_EQ(f.View.BandCount(), 3);
    window.SetVisible(true);
    f.View.PaintNormal(canvas);
    ASSERT_NE(f.View.Band(0), nullptr);
    // Showing a parent again keeps what was drawn since; hiding the nearer
    // one frees it too, and the page bitmap of page mode as well.
    panel.SetVisible(true);
    EXPECT_NE(f.View.Band(0), nullptr);
    panel.SetVisible(false);
    EXPECT_EQ(f.View.Band(0), nullptr);
    panel.SetVisible(true);
    f.View.SetViewByPage(true);
    // In page mode, PaintScroll makes the page bitmap that hiding the window frees next.
    f.View.PaintScroll(canvas);
    ASSERT_NE(f.View.PageImage(), nullptr);
    window.SetVisible(false);
    EXPECT_EQ(f.View.PageImage(), nullptr);
}

TEST(DocumentView, SetDataResetsThePlaceAndTheOverlays)
{
    TViewFixture f;
    f.Lines(100).Refresh();
    f.View.SetOriginY(300);
    f.View.SetSelect(2, 5);
    f.View.SetHighlight(10, 20, false);
    f.View.Marks().SetMarkAt(1, 4);
    ASSERT_EQ(f.View.MarkViewer().Count(), 1);
    const QByteArray block = f.Engine().eiBuffers->GetData();
    TViewEvents events(f.View);
    // Reloads the view's own block: the log starts with Recolor, and the place, selection,
    // highlight, marks and page all go back to their start.
    f.View.SetData(block);
    EXPECT_EQ(events.TakeQuiet().rfind("Recolor", 0), 0u) << "after the load";
    EXPECT_EQ(f.View.Viewport().Y, 0);
    EXPECT_EQ(f.View.TopIndex(), 0);
    EXPECT_EQ(f.View.SelLength(), 0);
    EXPECT_EQ(f.Engine().eiHighStart, f.Engine().eiHighEnd);
    EXPECT_EQ(f.View.Marks().Count(), 0u);
    EXPECT_EQ(f.View.MarkViewer().Count(), 0);
    EXPECT_EQ(f.View.PageIndex(), 1);
    EXPECT_EQ(f.LineTable().Count(), 100);

    // A block the document refuses changes nothing.
    f.View.SetOriginY(200);
    // The first 40 bytes are refused, so the origin of 200 and the 100 lines stay, and the only
    // event logged is the Scrollbar event of the SetOriginY above.
    f.View.SetData(block.left(40));
    EXPECT_EQ(f.View.Viewport().Y, 200);
    EXPECT_EQ(f.LineTable().Count(), 100);
    EXPECT_EQ(events.TakeQuiet(), "Scrollbar(616,200,1)");
}

TEST(DocumentView, ScrollingToLinesAndTextPositions)
{
    TViewFixture f(300, 400);
    f.Lines(100).Refresh();
    // The top line is the first whose bottom reaches the origin: at 300 the
    // line that ends there.
    f.View.ScrollToLine(30);
    EXPECT_EQ(f.View.Viewport().Y, 300);
    EXPECT_EQ(f.View.TopIndex(), 29);
    EXPECT_EQ(f.View.TopPosIndex(), int32_t(f.Line(29).At));
    f.View.SetTopIndex(int32_t(f.Line(45).At) + 1);
    EXPECT_EQ(f.View.Viewport().Y, 450);
    f.View.ScrollToIndex(int32_t(f.Line(3).At));
    EXPECT_EQ(f.View.Viewport().Y, 30);
    f.View.ScrollToLine(1000);
    EXPECT_EQ(f.View.Viewport().Y, 616) << "the last line, within the range";
    // A range above the view comes to the top; one below it comes up.
    f.View.ScrollToLine(50);
    f.View.ScrollInView(int32_t(f.Line(20).At), int32_t(f.Line(21).At));
    EXPECT_EQ(f.View.Viewport().Y, 200);
    f.View.ScrollInView(int32_t(f.Line(70).At), int32_t(f.Line(70).At));
    EXPECT_EQ(f.View.Viewport().Y, 700 > 616 ? 616 : 700);
}

TEST(DocumentView, RefreshKeepsTheTopLineAndTheOriginWithIt)
{
    TViewFixture f(300, 400);
    f.Lines(100).Refresh();
    f.View.ScrollToLine(40);
    // Three relayouts at scale 1 in a row; none of them may move the origin.
    for (int k = 0; k < 3; ++k)
        f.View.ScaleParagraphs(1.0f);
    EXPECT_EQ(f.View.Viewport().Y, 400) << "a layout that moves nothing keeps the place";
    // Wider spacing moves the lines: the origin follows the top line.
    TParaFormat spaced = TParagraphItem::DefaultFormat();
    spaced.ptAfter = 6; // 8 pixels
    f.Engine().eiParas->GetFormatItem(0)->SetFormat(spaced);
    f.View.Refresh();
    EXPECT_EQ(f.View.Viewport().Y, 39 * 18 + 10);
    // Fewer lines: the origin stays within the new range.
    f.Engine().eiBuffers->DeleteBuffer(0, int32_t(f.Line(90).At));
    f.View.Refresh();
    EXPECT_EQ(f.View.Viewport().Y, 0);
    EXPECT_EQ(f.View.MaxScroll(), 0);
}

TEST(DocumentView, PaintingGoesThroughTheHostsHandlerWhenThereIsOne)
{
    TViewFixture f(300, 400);
    f.Lines(10).Refresh();
    TRecordingCanvas canvas(300, 400);
    // Without OnPaint, the tree paint draws the bands itself.
    f.View.PaintTree(canvas);
    EXPECT_FALSE(BandDraws(canvas).isEmpty());
    canvas.ClearRecords();
    int painted = 0;
    f.View.OnPaint = [&](TObject*, TCanvas&, const TRectF& r) {
        ++painted;
        EXPECT_EQ(r, f.View.LocalRect());
    };
    // With OnPaint set, the handler is called once with the local rectangle and no band is drawn.
    f.View.PaintTree(canvas);
    EXPECT_EQ(painted, 1);
    EXPECT_TRUE(BandDraws(canvas).isEmpty());
}

// The document scene object keeps the viewer hidden: it loads a template and
// a document on it, lets a script change fonts as they are made, paints the
// viewer into its own picture whenever it asks, follows its scroll range with
// a scroll bar and passes presses, drags and the wheel in.
TEST(DocumentViewHost, AHiddenViewerAsTheDocumentObjectUsesIt)
{
    test::TempFolder dir;
    TEditorInfo source;
    // An 18-point Arial format in the source's font table, passed with every line below.
    const uint8_t big = uint8_t(source.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), 18)));
    for (int i = 0; i < 40; ++i) {
        test::AppendText(source, QStringLiteral("Dòng %1 của bài đọc").arg(i), big);
        test::EndParagraph(source, 0);
    }
    // The same source is saved twice: as a template file, and as the block of a document on that
    // template.
    source.eiEditorType = dtTemplate;
    dir.Write(QStringLiteral("lesson.tpl"), source.eiBuffers->GetData());
    source.eiEditorType = dtUseTemplate;
    const QByteArray onTemplate = source.eiBuffers->GetData();

    TDocumentView view;
    view.SetVisible(false);
    view.SetBounds(0, 0, 250, 300);
    view.SetOptions(0);
    view.SetScaleFactor(1);
    view.Engine().SetFontMetrics(std::make_shared<test::TFixedMetrics>());
    std::vector<int16_t> heights;
    view.OnCreateFont = [&](TObject*, TCharFormatHelper& f) {
        heights.push_back(f.ftHeight);
        if (f.ftHeight == 18)
            f.ftHeight = 8; // lines of 10 pixels
    };
    TBitmap picture(250, 300);
    int repaints = 0;
    // Each repaint request clears the host's picture and paints the text, selection and highlight
    // into it, inside a 1-pixel border.
    view.OnDocRepaint = [&](TObject*) {
        ++repaints;
        picture.Clear(0);
        TBitmapCanvas canvas(picture);
        canvas.BeginScene();
        canvas.IntersectClipRect({ 1, 1, 249, 299 });
        view.PaintNormal(canvas);
        view.PaintSelection(canvas);
        view.PaintHighlighting(canvas);
        canvas.EndScene();
    };
    int barMax = -1;
    int barPos = -1;
    view.OnUpdateScrollbar = [&](TObject*, int32_t aMax, int32_t aPos, bool) {
        barMax = aMax;
        barPos = aPos;
    };
    view.SetDocumentType(dtUseTemplate);
    // LoadTemplate returns 1 for the file and brings in 2 fonts.
    EXPECT_EQ(view.LoadTemplate(dir.File(QStringLiteral("lesson.tpl"))), 1);
    EXPECT_EQ(view.FontCount(), 2);
    view.SetData(onTemplate);
    EXPECT_NE(std::find(heights.begin(), heights.end(), 18), heights.end()) << "the script saw the template's font";
    EXPECT_EQ(view.DocumentHeight(), 400 + 13) << "40 lines of 10 pixels and the last, empty one";
    // The host's bar gets 413 - 300 + 16 = 129 as its maximum.
    EXPECT_EQ(barMax, 413 - 300 + 16);
    EXPECT_GT(repaints, 0);
    int inked = 0;
    // Every second pixel in both directions is sampled; more than 100 inked samples show that text
    // was painted.
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 250; x += 2)
            inked += picture.Pixel(x, y) != 0;
    EXPECT_GT(inked, 100) << "the host's picture shows the text";

    // A host drag of 50 pixels up scrolls 50 with no threshold, and the host's bar follows to 50.
    view.ExternalMouseDown(100, 200);
    view.ExternalMouseMove(100, 150);
    view.ExternalMouseUp(100, 150);
    EXPECT_EQ(view.Viewport().Y, 50);
    EXPECT_EQ(barPos, 50);
    // One notch of -120 adds 16, giving 66.
    view.ExternalMouseWheel(-120);
    EXPECT_EQ(view.Viewport().Y, 66);
    view.SetHighlight(20, 25, true);
    EXPECT_EQ(view.Highlighting().Count(), 1);
    // Scaling lays the document out again; the highlight survives it.
    view.ScaleParagraphs(1.5f);
    EXPECT_EQ(view.Highlighting().Count(), 1) << "the highlight stays through a refresh";
    view.SetViewByPage(true);
    EXPECT_EQ(view.PageCount(), 2);
    view.SetPageIndex(2);
    EXPECT_EQ(view.PageIndex(), 2);
    view.SetViewByPage(false);
    view.SetFixColumnWidth(200);
    EXPECT_TRUE(view.UsingFixColumnWidth());
    // A scroll far past the end is cut to the largest horizontal scroll, shown as a negative X.
    view.FixColumnWidthScrollTo(1000);
    EXPECT_EQ(view.Viewport().X, -view.GetMaxHScroll());
    view.Clear();
    EXPECT_EQ(view.Engine().TextLength(), 0);
    EXPECT_EQ(view.FontCount(), 2) << "on a template the tables stay";
}

// The document object's settings, its repaint in each view mode (the mode's
// own paint operation, then the overlays), and a word picked by a double
// click, read and dropped again by a tap.
TEST(DocumentViewHost, TheDocumentObjectPaintsEveryModeAndReadsTheSelection)
{
    TViewFixture f(250, 120);
    QString text;
    for (int i = 0; i < 30; ++i)
        text += (i ? QStringLiteral("\r\n") : QString()) + QStringLiteral("câu %1 đọc").arg(i);
    f.Add(text);
    const QByteArray block = f.Engine().eiBuffers->GetData();
    TDocumentView& view = f.View;
    view.SetVisible(false);
    view.SetOptions(0);
    view.SetUseDibFont(false);
    view.SetDocumentType(dtNormal);
    view.SetLineBetween(true);
    view.SetLineBetweenColor(0xFF000000u);
    view.SetSpacing(10);
    view.SetSelectionColor(0xFF0050A0u);
    view.SetHighlightColor(0x0000FF); // clRed as a TColor
    EXPECT_EQ(view.Highlighting().Color(), 0xFFFF0000u) << "the highlight takes the colour opaque";
    TViewEvents events(view);
    TBitmap picture(250, 120);
    QStringList painted;
    view.OnDocRepaint = [&](TObject*) {
        picture.Clear(0);
        TBitmapCanvas canvas(picture);
        canvas.BeginScene();
        canvas.IntersectClipRect({ 1, 1, 249, 119 });
        // The repaint follows the mode, checking fixed columns first, then page mode, else bands;
        // the selection and the highlight are painted over every mode.
        if (view.UsingFixColumnWidth()) {
            painted << QStringLiteral("columns");
            view.PaintColumns(canvas);
        } else if (view.ViewByPage()) {
            painted << QStringLiteral("page");
            view.PaintScroll(canvas);
        } else {
            painted << QStringLiteral("bands");
            view.PaintNormal(canvas);
        }
        view.PaintSelection(canvas);
        view.PaintHighlighting(canvas);
        canvas.EndScene();
    };
    // Counts every non-zero pixel of the picture.
    const auto inked = [&] {
        int n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 250; ++x)
                n += picture.Pixel(x, y) != 0;
        return n;
    };
    // Loading asks for a repaint, in bands, since neither other mode is on.
    view.SetData(block);
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_EQ(painted.last(), QStringLiteral("bands"));
    EXPECT_GT(inked(), 200);

    // Switching to page mode repaints at once with the page paint.
    view.SetViewByPage(true);
    EXPECT_EQ(painted.last(), QStringLiteral("page"));
    EXPECT_GT(inked(), 200);
    EXPECT_EQ(view.PageCount(), 3) << "12 lines of 10 pixels a page";
    events.Take();
    view.SetPageIndex(2);
    EXPECT_EQ(events.TakeQuiet(), "PageChanged(2)");
    view.SetHighlight(int32_t(text.indexOf(QStringLiteral("câu 25"))), int32_t(text.indexOf(QStringLiteral("câu 25"))) + 3, true);
    EXPECT_EQ(view.PageIndex(), 3) << "the highlight turns to its page";

    view.SetViewByPage(false);
    // A 200-pixel column is accepted, and the next repaint uses the column paint.
    view.SetFixColumnWidth(200);
    ASSERT_TRUE(view.UsingFixColumnWidth());
    EXPECT_EQ(painted.last(), QStringLiteral("columns"));
    EXPECT_GT(inked(), 200);
    view.SetFixColumnWidth(150);
    EXPECT_FALSE(view.UsingFixColumnWidth()) << "a column narrower than 200 is refused";
    EXPECT_FALSE(view.ViewByPage());

    // "câu 0 đọc" on the first line: letters 8 pixels wide from x = 5.
    view.ExternalDblClick(5 + 8 * 7, 5);
    EXPECT_EQ(view.GetSelText(), QStringLiteral("đọc"));
    EXPECT_GT(view.Selection().Count(), 0);
    // A host press and release at (20, 60), then Deselect: no selected text and no rectangles
    // remain.
    view.ExternalMouseDown(20, 60);
    view.ExternalMouseUp(20, 60);
    view.Deselect();
    EXPECT_EQ(view.GetSelText(), QString());
    EXPECT_EQ(view.Selection().Count(), 0);
}

// The table memos fill a viewer through the interface the table database
// declares (odf/format_editor.h).
TEST(DocumentViewHost, TableMemosFillTheViewerThroughTheirInterface)
{
    TViewFixture f;
    TEditorInfo source;
    test::AppendText(source, QStringLiteral("Bài đọc từ bảng"), 0);
    const QByteArray block = source.eiBuffers->GetData();
    // The viewer is used through IFormatEditor, which takes a raw pointer and a size instead of a
    // QByteArray.
    IFormatEditor& editor = f.View;
    editor.SetData(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()));
    EXPECT_EQ(f.Engine().eiBuffers->Text(), QStringLiteral("Bài đọc từ bảng"));
    EXPECT_EQ(f.LineTable().Count(), 1);
    // Clear through the interface empties the text.
    editor.Clear();
    EXPECT_EQ(f.Engine().TextLength(), 0);
}

// The exercise holder turns a stored document into a picture: the viewer 100
// high, its text whole.
TEST(DocumentViewHost, TheExerciseHolderRendersAWholeDocument)
{
    TViewFixture f(320, 100);
    f.Lines(30).Refresh();
    // After a scale of 1 the picture holds the whole document, 30 lines of 10 pixels, not just the
    // 100-pixel view.
    f.View.ScaleParagraphs(1);
    const std::unique_ptr<TBitmap> picture = f.View.RenderToBitmap();
    EXPECT_EQ(picture->Width(), 320);
    EXPECT_EQ(picture->Height(), 300);
}

} // namespace
} // namespace mirelo
