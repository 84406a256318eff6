// The dump and render tools: what they print and draw of a stored document,
// and their refusals.

#include "doc_builders.h"
#include "doc_dump/doc_dump.h"
#include "doc_render/doc_render.h"
#include "document/fe_lines.h"
#include "document/fe_main.h"
#include "platform/bitmap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

TEST(DocDump, PrintsHeaderTablesRunsObjectsAndLinks)
{
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    test::TempFolder dir;
    dir.Write(QStringLiteral("rich.fed"), rich.eiBuffers->GetData());
    QString out;
    QString err;
    ASSERT_EQ(tools::RunDocDump({ dir.File(QStringLiteral("rich.fed")) }, out, err), 0) << qPrintable(err);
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
    ASSERT_EQ(tools::RunDocDump({ QStringLiteral("--text"), dir.File(QStringLiteral("rich.fed")) }, out, err), 0);
    EXPECT_EQ(out, rich.eiBuffers->Text());
}

TEST(DocDump, RefusesWhatItCannotRead)
{
    test::TempFolder dir;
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
    test::BuildLongDocument(long_, 3, 0, 0);
    test::TempFolder dir;
    dir.Write(QStringLiteral("long.fed"), long_.eiBuffers->GetData());
    const QString file = dir.File(QStringLiteral("long.fed"));
    QString out;
    QString err;
    ASSERT_EQ(tools::RunDocDump({ QStringLiteral("--layout"), QStringLiteral("--width"), QStringLiteral("300"), file }, out, err), 0)
        << qPrintable(err);
    TEditorProcessor doc;
    ASSERT_TRUE(doc.eiBuffers->LoadData(long_.eiBuffers->GetData()));
    doc.eiBoundRect = { 0, 0, 300, 1000 };
    doc.CalculateLines();
    const QStringList lines = out.split(u'\n');
    ASSERT_EQ(lines.size(), doc.eiLines->Count() + 1);
    EXPECT_EQ(lines[0], QStringLiteral("layout at width 300: %1 lines, document height %2").arg(doc.eiLines->Count()).arg(doc.DocumentHeight()));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  0 at 0 length "))) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("[first]: \"Đoạn 1: "))) << qPrintable(lines[1]);
    const TLineItem& second = *doc.eiLines->GetItems(1);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("  1 at %1 length %2 y %3 ").arg(second.At).arg(second.LineInfo.tmLength).arg(second.FYPosInDoc)))
        << qPrintable(lines[2]);
    EXPECT_EQ(out.count(QStringLiteral("para end")), 3);
    for (const QString& width : { QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("99999") })
        EXPECT_EQ(tools::RunDocDump({ QStringLiteral("--layout"), QStringLiteral("--width"), width, file }, out, err), 2) << qPrintable(width);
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
    const int64_t needed = tools::RenderDocument(doc, { 320, 2 }, direct);
    EXPECT_EQ(needed, int64_t(doc.DocumentHeight()) * 2);
    EXPECT_EQ(picture.Height(), direct.Height());
    EXPECT_TRUE(picture.SamePixels(direct));
    // Something is drawn: the shading of the first paragraph at least.
    int inked = 0;
    for (int y = 0; y < picture.Height(); y += 3)
        for (int x = 0; x < picture.Width(); x += 3)
            inked += picture.Pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 100);
    EXPECT_TRUE(out.contains(QStringLiteral("640 x %1 pixels").arg(picture.Height()))) << qPrintable(out);

    EXPECT_EQ(tools::RunDocRender({ QStringLiteral("--width"), QStringLiteral("3"), file, png }, out, err), 2);
    EXPECT_EQ(tools::RunDocRender({ QStringLiteral("--scale"), QStringLiteral("9"), file, png }, out, err), 2);
    EXPECT_EQ(tools::RunDocRender({ file }, out, err), 2);
    EXPECT_EQ(tools::RunDocRender({ dir.File(QStringLiteral("none.fed")), png }, out, err), 1);
}

} // namespace
} // namespace mirelo
