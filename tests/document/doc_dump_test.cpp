// The dump tool: what it prints of a stored document, and its refusals.

#include "doc_builders.h"
#include "doc_dump/doc_dump.h"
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

} // namespace
} // namespace mirelo
