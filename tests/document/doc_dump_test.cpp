// The dump and render tools: what they print and draw of a stored document,
// as laid out and as the viewer shows it (offscreen, and in a real window
// under a virtual display), and their refusals.

#include "doc_builders.h"
#include "doc_dump/doc_dump.h"
#include "doc_render/doc_render.h"
#include "document/fe_lines.h"
#include "document/fe_main.h"
#include "platform/bitmap.h"
#include "support/test_support.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

TEST(DocDump, PrintsHeaderTablesRunsObjectsAndLinks)
{
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    test::TempFolder dir;
    // The stored block is written exactly as the model's GetData() returns it, so the tool reads
    // the same bytes the builder's operations produced.
    dir.Write(QStringLiteral("rich.fed"), rich.eiBuffers->GetData());
    QString out;
    QString err;
    ASSERT_EQ(tools::RunDocDump({ dir.File(QStringLiteral("rich.fed")) }, out, err), 0) << qPrintable(err);
    // The expected lines follow the builder: the second added font (Arial) prints as f1 with its
    // colour 0x0000C0 shown as c00000, the mono font's 0x80 bit prints as "marked", and borders
    // 0x11 and 0x21 appear as hex. There are six objects in all: picture, sound, caption, drawing,
    // text box and equation. The picture's oiScale of 2 and the text box's 160 x 60 header come
    // through, and the two SetHyperLinkAt calls give link 0 (with a target) and comment 1 (with a
    // note).
    for (const char* expected : {
             "identifier 0x0701",
             "3 fonts, 2 paragraph formats, 6 objects, links 1",
             "  1 Font(Fontname:Arial;Height:12;Attr:1;Color:c00000;",
             "  1 indents first -0.25 left 0.5 right 0.25; align 0; shading e0f0ff; border 11 11 21 21; bullet char 183 size 10",
             "  [f1] \"Đây là <bài đọc> số 1.\"",
             "  [para p1 layout 1]",
             "  [f2 marked] \"Tiếng Việt: ắ ằ ẳ ẵ ặ ệ ồ ữ\"",
             "  [f0] \"\\tNghe: \"",
             "  [object 1]",
             "  [end p1 layout 2]",
             "  0 picture (style 1) id 1 \"\": 40 x 30 scale 2, inline",
             "  4 text box (style 9) id 5 \"\": 160 x 60 scale 0, floating left at 0, anchor 0, stored data 128 bytes, text \"Ô chữ: a > b\"",
             "  0 link 17..24 data 7 target \"page2>x\"",
             "  1 comment 40..45 data -3 \"Ghi chú <1>\"",
         })
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(out);
    // With --text only the document's characters are printed. The test expects out to be replaced
    // rather than appended to, since it is reused from the first run.
    ASSERT_EQ(tools::RunDocDump({ QStringLiteral("--text"), dir.File(QStringLiteral("rich.fed")) }, out, err), 0);
    EXPECT_EQ(out, rich.eiBuffers->Text());
}

// Exit code 1 means an input that cannot be read (bad bytes or a missing file), while 2 means bad
// arguments (no file, an unknown option).
TEST(DocDump, RefusesWhatItCannotRead)
{
    test::TempFolder dir;
    // These 18 bytes do not begin a stored document the tool accepts.
    dir.Write(QStringLiteral("bad.fed"), QByteArray("\x04\x07 not a document", 18));
    QString out;
    QString err;
    EXPECT_EQ(tools::RunDocDump({ dir.File(QStringLiteral("bad.fed")) }, out, err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("not a stored document")));
    EXPECT_EQ(tools::RunDocDump({ dir.File(QStringLiteral("missing.fed")) }, out, err), 1);
    EXPECT_EQ(tools::RunDocDump({}, out, err), 2);
    EXPECT_EQ(tools::RunDocDump({ QStringLiteral("--bogus"), QStringLiteral("x") }, out, err), 2);
}

TEST(DocDump, LayoutPrintsTheLineTable)
{
    TEditorInfo long_;
    // Three paragraphs and no pictures (pictures 0 makes the builder's step 0), so the text is
    // just two fonts and two CR LF ends.
    test::BuildLongDocument(long_, 3, 0, 0);
    test::TempFolder dir;
    dir.Write(QStringLiteral("long.fed"), long_.eiBuffers->GetData());
    const QString file = dir.File(QStringLiteral("long.fed"));
    QString out;
    QString err;
    ASSERT_EQ(tools::RunDocDump({ QStringLiteral("--layout"), QStringLiteral("--width"), QStringLiteral("300"), file }, out, err), 0)
        << qPrintable(err);
    // The test lays out the same data itself at width 300, with a bound rect tall enough to hold
    // it, to get the line count and height the tool should report.
    TEditorProcessor doc;
    ASSERT_TRUE(doc.eiBuffers->LoadData(long_.eiBuffers->GetData()));
    doc.eiBoundRect = { 0, 0, 300, 1000 };
    doc.CalculateLines();
    const QStringList lines = out.split(u'\n');
    // A header line and one line per layout line. Splitting on '\n' yields Count() + 1 parts, so
    // the output has no newline after its last line.
    ASSERT_EQ(lines.size(), doc.eiLines->Count() + 1);
    EXPECT_EQ(lines[0], QStringLiteral("layout at width 300: %1 lines, document height %2").arg(doc.eiLines->Count()).arg(doc.DocumentHeight()));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  0 at 0 length "))) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("[first]: \"Đoạn 1: "))) << qPrintable(lines[1]);
    // The second layout line's start, length and y position must be printed as the engine computed
    // them.
    const TLineItem& second = *doc.eiLines->GetItems(1);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("  1 at %1 length %2 y %3 ").arg(second.At).arg(second.LineInfo.tmLength).arg(second.FYPosInDoc)))
        << qPrintable(lines[2]);
    // One "para end" per paragraph, the last included, though the builder writes no CR LF after
    // the final paragraph and the document's terminator ends it instead.
    EXPECT_EQ(out.count(QStringLiteral("para end")), 3);
    // A width too small, one that is not a number and one too large are all refused as bad
    // arguments.
    for (const QString& width : { QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("99999") })
        EXPECT_EQ(tools::RunDocDump({ QStringLiteral("--layout"), QStringLiteral("--width"), width, file }, out, err), 2) << qPrintable(width);
    // --text and --layout together are refused.
    EXPECT_EQ(tools::RunDocDump({ QStringLiteral("--text"), QStringLiteral("--layout"), file }, out, err), 2);
}

TEST(DocRender, DrawsTheDocumentAtItsWidth)
{
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    test::TempFolder dir;
    dir.Write(QStringLiteral("rich.fed"), rich.eiBuffers->GetData());
    const QString file = dir.File(QStringLiteral("rich.fed"));
    const QString png = dir.File(QStringLiteral("rich.png"));
    QString out;
    QString err;
    // Width 320 at scale 2 should give a PNG 640 pixels wide.
    ASSERT_EQ(tools::RunDocRender({ QStringLiteral("--width"), QStringLiteral("320"), QStringLiteral("--scale"),
                  QStringLiteral("2"), file, png },
                  out, err),
        0)
        << qPrintable(err);
    TBitmap picture;
    ASSERT_TRUE(picture.Decode(dir.Read(QStringLiteral("rich.png"))));
    EXPECT_EQ(picture.Width(), 640);
    TEditorProcessor doc;
    ASSERT_TRUE(doc.eiBuffers->LoadData(rich.eiBuffers->GetData()));
    TBitmap direct;
    // Drawing the same data straight through RenderDocument must give the same height and pixels
    // as the tool's PNG. The returned height is the document height times the scale.
    const int64_t needed = tools::RenderDocument(doc, { 320, 2 }, direct);
    EXPECT_EQ(needed, int64_t(doc.DocumentHeight()) * 2);
    EXPECT_EQ(picture.Height(), direct.Height());
    EXPECT_TRUE(picture.SamePixels(direct));
    // Something is drawn: the shading of the first paragraph at least.
    int inked = 0;
    // Every third pixel in each direction is sampled, and those differing from 0xFFFFFFFF are
    // counted.
    for (int y = 0; y < picture.Height(); y += 3)
        for (int x = 0; x < picture.Width(); x += 3)
            inked += picture.Pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 100);
    // The tool reports the size of the picture it wrote.
    EXPECT_TRUE(out.contains(QStringLiteral("640 x %1 pixels").arg(picture.Height()))) << qPrintable(out);

    // A width of 3 and a scale of 9 are refused, as is a single path with no output file (all code
    // 2), while a missing input gives 1.
    EXPECT_EQ(tools::RunDocRender({ QStringLiteral("--width"), QStringLiteral("3"), file, png }, out, err), 2);
    EXPECT_EQ(tools::RunDocRender({ QStringLiteral("--scale"), QStringLiteral("9"), file, png }, out, err), 2);
    EXPECT_EQ(tools::RunDocRender({ file }, out, err), 2);
    EXPECT_EQ(tools::RunDocRender({ dir.File(QStringLiteral("none.fed")), png }, out, err), 1);
}

// A lesson page: a title and Vietnamese text, a picture, an equation, then
// enough paragraphs to scroll, as a file in dir.
QString WriteLessonDocument(const test::TempFolder& dir)
{
    TEditorInfo doc;
    const uint8_t serif = uint8_t(doc.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Times New Roman"), 14)));
    const uint8_t title = uint8_t(doc.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), 16, 1, 0x0000C0)));
    test::AppendText(doc, QStringLiteral("Bài 1: Gia đình của em"), title);
    test::EndParagraph(doc, 0, 1);
    test::AppendText(doc, QStringLiteral("Xin chào các em! Hôm nay chúng ta học về gia đình. Đây là bức tranh: "), serif);
    // A 60 x 40 patterned picture stands inline after the second paragraph's text.
    test::AppendObject(doc, std::make_unique<TImageObj>(&doc, 0, nullptr, test::DexOf(test::PatternPicture(60, 40))));
    test::EndParagraph(doc, 0);
    test::AppendText(doc, QStringLiteral("Phép tính: "), serif);
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    font.SetSize(14);
    test::AppendObject(doc, std::make_unique<TFEEquationObj>(&doc, 0, test::SampleEquation(QStringLiteral("x+1")), font));
    // Each pass ends the paragraph before it, then starts a new one. So the equation's paragraph
    // ends at i = 1, layout bytes cycle 1, 2, 3, 0, and paragraph 15 ends at the document's
    // terminator.
    for (int i = 1; i <= 15; ++i) {
        test::EndParagraph(doc, 0, uint8_t(i % 4));
        test::AppendText(doc, QStringLiteral("Đoạn %1: Các em đọc đoạn văn này rồi trả lời câu hỏi. ").arg(i), serif);
    }
    dir.Write(QStringLiteral("lesson.fed"), doc.eiBuffers->GetData());
    return dir.File(QStringLiteral("lesson.fed"));
}

// Pixels that differ between two pictures of one size (-1 for other sizes).
int DifferentPixels(const TBitmap& a, const TBitmap& b)
{
    // Pictures of different sizes cannot be compared pixel by pixel, so -1 tells them apart from a
    // count of 0.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return -1;
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += (a.Pixel(x, y) | 0xFF000000u) != (b.Pixel(x, y) | 0xFF000000u);
    return n;
}

// The picture is rendered into a temporary folder of its own. Failures are only EXPECTs, so a
// picture is returned even when rendering or decoding failed, and the caller's size checks then
// fail.
TBitmap Rendered(const QString& file, const QStringList& options)
{
    test::TempFolder dir;
    const QString png = dir.File(QStringLiteral("out.png"));
    QString out;
    QString err;
    EXPECT_EQ(tools::RunDocRender(options + QStringList { file, png }, out, err), 0) << qPrintable(err);
    TBitmap picture;
    EXPECT_TRUE(picture.Decode(dir.Read(QStringLiteral("out.png"))));
    return picture;
}

TEST(DocRender, DrawsTheViewerScrolledOnAPageAndInFixedColumns)
{
    test::TempFolder dir;
    const QString file = WriteLessonDocument(dir);
    const QStringList view { QStringLiteral("--width"), QStringLiteral("320"), QStringLiteral("--height"),
        QStringLiteral("200") };
    // In scroll mode the output is exactly the requested 320 x 200 view.
    const TBitmap top = Rendered(file, view + QStringList { QStringLiteral("--mode"), QStringLiteral("scroll") });
    EXPECT_EQ(top.Width(), 320);
    EXPECT_EQ(top.Height(), 200);
    const TBitmap down = Rendered(file,
        view + QStringList { QStringLiteral("--mode"), QStringLiteral("scroll"), QStringLiteral("--scroll"), QStringLiteral("120") });
    // Scrolled by 120: the rows shown first at 120 now show at the top.
    EXPECT_EQ(DifferentPixels(top.Copy(0, 120, 300, 80), down.Copy(0, 0, 300, 80)), 0);
    // Pages count from 1 (page:0 is refused below). A second page of this long lesson must look
    // clearly different from the first.
    const TBitmap page1 = Rendered(file, view + QStringList { QStringLiteral("--mode"), QStringLiteral("page:1") });
    const TBitmap page2 = Rendered(file, view + QStringList { QStringLiteral("--mode"), QStringLiteral("page:2") });
    EXPECT_EQ(page2.Width(), 320);
    EXPECT_GT(DifferentPixels(page1, page2), 1000);
    // A 640-wide view in columns of 300.
    const TBitmap fixed = Rendered(file,
        { QStringLiteral("--width"), QStringLiteral("640"), QStringLiteral("--height"), QStringLiteral("200"),
            QStringLiteral("--mode"), QStringLiteral("fixed:300") });
    EXPECT_EQ(fixed.Width(), 640);
    // The line between the first two columns, at 300 - 5.
    EXPECT_NE(fixed.Pixel(295, 100), 0xFFFFFFFFu);
    // Fifteen pixels left of that line, at the same height, the column is still white.
    EXPECT_EQ(fixed.Pixel(280, 100), 0xFFFFFFFFu);

    QString out;
    QString err;
    const QString png = dir.File(QStringLiteral("x.png"));
    // page:0, fixed:150 (though fixed:300 is accepted), a mode with no value and a page that is
    // not a number are all refused as bad arguments.
    for (const char* mode : { "page:0", "fixed:150", "columns", "page:x" })
        EXPECT_EQ(tools::RunDocRender({ QStringLiteral("--mode"), QString::fromLatin1(mode), file, png }, out, err), 2) << mode;
    // A negative wheel count is refused.
    EXPECT_EQ(tools::RunDocRender({ QStringLiteral("--wheel"), QStringLiteral("-1"), file, png }, out, err), 2);
}

// The viewer in a real (virtual) window: a lesson with Vietnamese text, a
// picture and an equation, scrolled by real wheel events, then grabbed from
// the screen; it shows what the offscreen viewer shows scrolled as far.
TEST(DocRender, ProgramUnderXvfbScrollsTheViewerWithTheWheel)
{
    // findExecutable returns an empty string when xvfb-run is not on the PATH, and the test is
    // then skipped.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder dir;
    const QString file = WriteLessonDocument(dir);
    const QString shot = dir.File(QStringLiteral("window.png"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform variable is dropped so the child uses the X display xvfb-run provides, not any
    // platform the test run sets.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    // -a lets xvfb-run pick a free server number, and -s passes the screen size and depth to the
    // server. MIRELO_DOC_RENDER gives the render program's path.
    program.start(xvfb,
        { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 800x600x24"), QStringLiteral(MIRELO_DOC_RENDER),
            QStringLiteral("--window"), QStringLiteral("--wheel"), QStringLiteral("3"), QStringLiteral("--width"),
            QStringLiteral("400"), QStringLiteral("--height"), QStringLiteral("300"), file, shot });
    ASSERT_TRUE(program.waitForStarted(10000));
    // A hung child is killed and reaped before the test fails, so no process outlives it.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the program did not end";
    }
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The program prints the scroll offset it reached after the wheel events.
    EXPECT_TRUE(program.readAllStandardOutput().contains("scrolled to 48")) << "three notches of 16 pixels";
    TBitmap window;
    ASSERT_TRUE(window.Decode(dir.Read(QStringLiteral("window.png"))));
    ASSERT_EQ(window.Width(), 400);
    ASSERT_EQ(window.Height(), 300);
    const QStringList view { QStringLiteral("--width"), QStringLiteral("400"), QStringLiteral("--height"),
        QStringLiteral("300"), QStringLiteral("--mode"), QStringLiteral("scroll") };
    // The screenshot is checked against offscreen renders at the same size, one scrolled by 48 and
    // one not.
    const TBitmap scrolled = Rendered(file, view + QStringList { QStringLiteral("--scroll"), QStringLiteral("48") });
    const TBitmap unscrolled = Rendered(file, view);
    // The screen shows the viewer's own drawing; a few pixels of text may be
    // smoothed differently by the display's fonts, nothing more.
    const int off = DifferentPixels(window, scrolled);
    EXPECT_GE(off, 0);
    // Fewer than 1% of the 120000 pixels (1200) may differ.
    EXPECT_LT(off, 400 * 300 / 100);
    // The unscrolled render must differ far more (over 4 × off + 1000), so the window really did
    // scroll.
    EXPECT_GT(DifferentPixels(window, unscrolled), 4 * off + 1000) << "the wheel scrolled it";
}

} // namespace
} // namespace mirelo
