// The document viewer's text and format operations: reading, inserting and
// appending, paragraph breaks and pictures, deleting and clearing, replacing,
// links, comments and objects, and the table accessors.

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_links.h"
#include "document/fe_marks.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "platform/bitmap.h"
#include "view_fixtures.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TViewFixture;

// Exercises the document view's editing through a TViewFixture. Each test builds text with Add or
// the Append calls, usually calls Refresh to lay it out, and then checks the buffer's characters
// and per-character format bytes, the caret eiIndex, highlight and mark ranges, and the line,
// font, paragraph, link and object tables. Text returns the whole buffer as a std::string, so
// expectations can be plain literals. Text that is appended without a Refresh leaves the line
// table at one line.
std::string Text(TDocumentView& view) { return view.Engine().eiBuffers->Text().toStdString(); }

TEST(DocumentViewText, GetTextKeepsTheLastCharacter)
{
    TViewFixture f;
    f.Add(QStringLiteral("Xin chào")).Refresh();
    const int32_t n = f.Engine().TextLength();
    EXPECT_EQ(f.View.GetText(0, n), QStringLiteral("Xin chào"));
    // An end past the text is clamped, so starting at 4 returns the rest, "chào". A zero length, a
    // start at the text's end and a negative start all return an empty string.
    EXPECT_EQ(f.View.GetText(4, 100), QStringLiteral("chào"));
    EXPECT_EQ(f.View.GetText(2, 0), QString());
    EXPECT_EQ(f.View.GetText(n, 2), QString());
    EXPECT_EQ(f.View.GetText(-1, 2), QString());
    int32_t s = 0;
    int32_t e = 0;
    // Word ranges include both ends: "chào" fills indices 4 to 7, so a position inside it gives
    // the pair (4, 7).
    f.View.WordRangeAtPos(5, s, e);
    EXPECT_EQ(std::pair(s, e), std::pair(4, 7));
    f.View.WordRangeAtPos(3, s, e);
    EXPECT_EQ(std::pair(s, e), std::pair(4, 7)) << "a blank takes the word after it";
    f.View.WordRangeAtPos(20, s, e);
    EXPECT_EQ(std::pair(s, e), std::pair(20, 20)) << "no word past the text";
    EXPECT_EQ(f.View.GetWordAt(1), QStringLiteral("Xin"));
}

TEST(DocumentViewText, InsertTextTakesTheFontBeforeTheCaret)
{
    TViewFixture f;
    const uint8_t big = f.Font(12);
    // "ab" plus CR LF makes four characters, which puts the caret after the paragraph break at
    // index 4.
    f.View.AppendText(QStringLiteral("ab"), big);
    f.View.AppendParaBreakFormat(0, 0);
    f.Refresh();
    ASSERT_EQ(f.Engine().eiIndex, 4u) << "after the paragraph break";
    EXPECT_TRUE(f.View.InsertText(QStringLiteral("cd")));
    EXPECT_EQ(Text(f.View), "ab\r\ncd");
    // The characters at 2 and 3 are the break, so the new text takes its font from index 1, the
    // 'b'.
    EXPECT_EQ(f.Engine().FormatAt(4), big) << "the font of the last character before the break";
    EXPECT_EQ(f.Engine().eiIndex, 6u);
    EXPECT_EQ(f.LineTable().Count(), 2) << "laid out";

    // Right after a picture at the start of the text: the font last inserted.
    TViewFixture g;
    // The picture fills index 0, so the first typed character lands at index 1 and finds no
    // character font before it.
    g.View.AppendImageFromBitmap(test::PatternPicture(4, 4));
    g.View.InsertText(QStringLiteral("x"));
    EXPECT_EQ(g.Engine().FormatAt(1), 0);
    // Inserting "y" with the big font must not change the font that a later plain InsertText uses
    // right after the picture.
    g.View.InsertFormatText(QStringLiteral("y"), big);
    g.Engine().eiIndex = 1;
    g.View.InsertText(QStringLiteral("z"));
    EXPECT_EQ(g.Engine().FormatAt(1), 0) << "FDefFontID: what InsertText used last";
}

TEST(DocumentViewText, AppendingBuildsADocumentWithoutLayout)
{
    TViewFixture f;
    EXPECT_TRUE(f.View.AppendText(QStringLiteral("ab"), 0));
    EXPECT_TRUE(f.View.AppendParaBreakFormat(2, 5));
    EXPECT_TRUE(f.View.AppendFormatText(QStringLiteral("cd"), 3));
    // Appending or inserting an empty string is refused and changes nothing.
    EXPECT_FALSE(f.View.AppendText(QString(), 0));
    EXPECT_FALSE(f.View.InsertPureText(QString()));
    EXPECT_EQ(Text(f.View), "ab\r\ncd");
    const uint8_t* formats = f.Engine().FormatBuffer();
    EXPECT_EQ(formats[2], 5) << "the CR carries the paragraph format";
    EXPECT_EQ(formats[3], 2) << "the LF the alignment";
    EXPECT_EQ(formats[4], 3);
    EXPECT_EQ(f.LineTable().Count(), 1) << "no layout yet";
    f.Engine().eiIndex = 1;
    EXPECT_TRUE(f.View.InsertPureText(QStringLiteral("X")));
    EXPECT_EQ(formats[1], 0);
    // The caret moves to the end so that the picture is appended after "aXb\r\ncd".
    f.Engine().eiIndex = uint32_t(f.Engine().TextLength());
    EXPECT_TRUE(f.View.AppendImageFromBitmap(test::PatternPicture(6, 4)));
    EXPECT_EQ(f.View.ObjectCount(), 1);
    const int32_t mark = f.Engine().TextLength() - 1;
    // A picture is stored in the text as one character of code 1, and its format byte holds the
    // object's oiID instead of a font.
    EXPECT_EQ(f.Engine().TextBuffer()[mark], 1);
    EXPECT_EQ(f.Engine().FormatBuffer()[mark], f.View.GetObjectHandle(0)->Info.oiID);
    EXPECT_EQ(f.View.GetObjectInfo(0)->oiWrapText, 1);
    f.Refresh();
    // After layout the picture has a line of its own after "aXb" and "cd".
    EXPECT_EQ(f.LineTable().Count(), 2);
}

TEST(DocumentViewText, RefusedAdditionsChangeNothing)
{
    TViewFixture f;
    f.Add(QStringLiteral("abc")).Refresh();
    // Ten bytes is five UTF-16 units, so "abc" plus "defg" plus the terminator, eight units or
    // sixteen bytes, is over the limit.
    f.Engine().eiBuffers->SetMaximumSize(10); // bytes: four characters and the terminator
    f.Engine().eiIndex = 3;
    const int32_t objects = f.View.ObjectCount();
    EXPECT_FALSE(f.View.InsertText(QStringLiteral("defg")));
    EXPECT_FALSE(f.View.AppendText(QStringLiteral("defg"), 0));
    EXPECT_FALSE(f.View.AppendParaBreakFormat(0, 0));
    EXPECT_FALSE(f.View.InsertPureText(QStringLiteral("defg")));
    // At eight bytes even one more unit is refused: "abc", the picture's mark character and the
    // terminator need ten bytes.
    f.Engine().eiBuffers->SetMaximumSize(8);
    EXPECT_FALSE(f.View.AppendImageFromBitmap(test::PatternPicture(4, 4)));
    EXPECT_EQ(Text(f.View), "abc");
    EXPECT_EQ(f.Engine().eiIndex, 3u);
    EXPECT_EQ(f.View.ObjectCount(), objects) << "the picture is not left behind";
}

TEST(DocumentViewText, DeleteAdjustsAtTheStartOfTheDeletion)
{
    TViewFixture f;
    f.Add(QStringLiteral("0123456789abcdefghij")).Refresh();
    f.View.SetHighlight(12, 15, false);
    f.View.Marks().SetMarkAt(14, 18);
    f.Engine().eiIndex = 19; // the caret elsewhere
    // The two arguments bound a range whatever their order, with the larger one excluded, so (6,
    // 2) removes indices 2 to 5.
    f.View.Delete(6, 2); // removes "2345"
    EXPECT_EQ(Text(f.View), "016789abcdefghij");
    // Positions after the deletion move back by the four removed characters: the highlight goes
    // from 12..15 to 8..11, and the mark from 14..18 to 10..14.
    EXPECT_EQ(f.Engine().eiHighStart, 8);
    EXPECT_EQ(f.Engine().eiHighEnd, 11);
    EXPECT_EQ(f.View.Marks().GetItems(0)->Info, (TDocumentMarkInfo { 10, 14 }));
    // A caret past the deleted range ends up at the deletion's start, index 2, and is not moved
    // back by four to 15.
    EXPECT_EQ(f.Engine().eiIndex, 2u);
    EXPECT_EQ(f.View.Highlighting().Count(), 1);
    // Ends past the text are kept within it.
    f.View.Delete(10, 1000);
    EXPECT_EQ(Text(f.View), "016789abcd");
}

TEST(DocumentViewText, EmptyingTheTextResetsTheTablesUnlessOnATemplate)
{
    // The same edits run on a normal document and on one that uses a template, which differ only
    // in what emptying does.
    for (const TEditorDocumentType type : { dtNormal, dtUseTemplate }) {
        TViewFixture f;
        const uint8_t big = f.Font(12);
        TParaFormat p = TParagraphItem::DefaultFormat();
        p.ptBefore = 4;
        f.View.AddParaFormat(&p);
        f.Add(QStringLiteral("ab"), big).Refresh();
        f.View.SetDocumentType(type);
        // One font and one paragraph format beyond the defaults were added, so each table holds
        // two entries before the delete.
        ASSERT_EQ(f.View.FontCount(), 2);
        f.View.Delete(0, 2);
        EXPECT_EQ(f.View.FontCount(), type == dtNormal ? 1 : 2);
        EXPECT_EQ(f.View.ParagraphCount(), type == dtNormal ? 1 : 2);
    }
    TViewFixture f;
    f.Font(12);
    f.Add(QStringLiteral("ab")).Refresh();
    f.View.Marks().SetMarkAt(0, 1);
    // Clear empties the text and also drops the marks and resets the font table and the page
    // index.
    f.View.Clear();
    EXPECT_EQ(f.Engine().TextLength(), 0);
    EXPECT_EQ(f.View.FontCount(), 1);
    EXPECT_EQ(f.View.GetFontFormat(0).ftHeight, 12) << "the control's default format";
    EXPECT_EQ(f.View.Marks().Count(), 0u);
    EXPECT_EQ(f.View.PageIndex(), 0);
}

TEST(DocumentViewText, ReplacingTheSelection)
{
    TViewFixture f;
    f.Add(QStringLiteral("one two three")).Refresh();
    // Without a selection ReplaceWith does nothing.
    f.View.ReplaceWith(QStringLiteral("x"), nullptr);
    EXPECT_EQ(Text(f.View), "one two three") << "no selection, nothing";
    // Start 4 and length 3 select "two". The selection then covers the replacement, one character
    // at 4.
    f.View.SetSelect(4, 3);
    f.View.ReplaceWith(QStringLiteral("2"), nullptr);
    EXPECT_EQ(Text(f.View), "one 2 three");
    EXPECT_EQ(f.View.SelStart(), 4);
    EXPECT_EQ(f.View.SelLength(), 1);
    // A format only: the characters change font, paragraph ends keep their bytes.
    TViewFixture g;
    g.Add(QStringLiteral("ab\r\ncd ef")).Refresh();
    const uint8_t cr = g.Engine().FormatBuffer()[2];
    const uint8_t lf = g.Engine().FormatBuffer()[3];
    // Marking index 0 sets the high bit of its format byte. The check below shows that the new
    // font keeps this bit.
    g.View.MarkRange(0, 0);
    // Five characters from 0 reach across the break to the 'c' at 4 and stop before 'd' at 5.
    g.View.SetSelect(0, 5);
    const TCharFormat bold = test::CharFormat(QStringLiteral("Arial"), 9, 1);
    // An empty replacement string with a format changes only the fonts of the selected characters.
    g.View.ReplaceWith(QString(), &bold);
    EXPECT_EQ(Text(g.View), "ab\r\ncd ef");
    const int32_t f0 = g.Engine().FormatAt(1);
    EXPECT_NE(f0, 0);
    EXPECT_EQ(g.View.GetFontFormat(f0).ftAttr, 1);
    EXPECT_EQ(g.Engine().FormatBuffer()[0], uint8_t(f0 | 0x80)) << "still marked";
    EXPECT_EQ(g.Engine().FormatBuffer()[2], cr);
    EXPECT_EQ(g.Engine().FormatBuffer()[3], lf);
    EXPECT_EQ(g.Engine().FormatAt(4), f0);
    EXPECT_EQ(g.Engine().FormatAt(5), 0) << "past the selection";
}

TEST(DocumentViewText, ReplaceAllTakesEveryMatchOnce)
{
    TViewFixture f;
    f.Add(QStringLiteral("ab ab xab ab")).Refresh();
    // Under efoWholeWord the "ab" inside "xab" is skipped. Each inserted "abab" is not searched
    // again, so the count stays at 3.
    EXPECT_EQ(f.View.ReplaceAll(QStringLiteral("ab"), -1, QStringLiteral("abab"), nullptr, efoWholeWord), 3);
    EXPECT_EQ(Text(f.View), "abab abab xab abab");
    // A format without new text: the text stays and the search moves on.
    const TCharFormat bold = test::CharFormat(QStringLiteral("Arial"), 9, 1);
    // The caret is reset and the selection ended, so the next search runs over the whole text
    // again.
    f.Engine().eiIndex = 0;
    f.Engine().eiSelecting = false;
    EXPECT_EQ(f.View.ReplaceAll(QStringLiteral("abab"), -1, QString(), &bold, 0), 3);
    EXPECT_EQ(Text(f.View), "abab abab xab abab");
    // Runs of a format, and nothing to search for without a format.
    EXPECT_EQ(f.View.ReplaceAll(QString(), 0, QString(), nullptr, 0), 0);
    f.Engine().eiIndex = 0;
    const TCharFormat small = test::CharFormat(QStringLiteral("Arial"), 7);
    // The bold set by the previous call left two runs of font 0 between the "abab" words.
    const int32_t runs = f.View.ReplaceAll(QString(), 0, QString(), &small, 0);
    EXPECT_EQ(runs, 2) << "\" \" and \" xab \" between the bold words";
    // Changing fonts in place leaves the layout at one line.
    EXPECT_EQ(f.LineTable().Count(), 1);
}

TEST(DocumentViewText, LinksCommentsAndObjects)
{
    TViewFixture f;
    f.View.AppendText(QStringLiteral("see here"), 0);
    f.View.AppendImageFromBitmap(test::PatternPicture(4, 4));
    f.Refresh();
    // The link spans "here", indices 4 to 7, and carries 3 as its data.
    f.View.AddHyperLink(4, 7, QStringLiteral("page2"), 3);
    // A comment is kept in the same list as the links, with its text held by that entry, so the
    // list grows to two.
    f.View.InsertComment(0, 2, -1, QStringLiteral("nhìn"));
    ASSERT_EQ(f.Engine().eiLinks->Count(), 2);
    EXPECT_EQ(f.Engine().eiLinks->HyperLinkAt(5)->Info.ikData, 3);
    EXPECT_EQ(f.Engine().eiLinks->HyperLinkAt(1)->Text(), QStringLiteral("nhìn"));
    f.View.RemoveComment(0, 2);
    EXPECT_EQ(f.Engine().eiLinks->Count(), 1);

    f.View.GetObjectHandle(0)->SetIDText(QStringLiteral("pic.dex"));
    // The answer is the picture's text position: it was appended after the eight characters of
    // "see here".
    EXPECT_EQ(f.View.SearchObjectOfText(QStringLiteral("pic.dex")), 8);
    EXPECT_EQ(f.View.SearchObjectOfText(QStringLiteral("none")), -1);
    TViewFixture g;
    // Copying an object from another view by its ID gives it an ID in the new view. An ID with no
    // object, such as 200, returns 0.
    const uint8_t id = g.View.AddObjectFrom(f.View, f.View.GetObjectHandle(0)->Info.oiID);
    EXPECT_NE(id, 0);
    EXPECT_NE(g.View.GetObjectOfID(id), nullptr);
    EXPECT_EQ(g.View.AddObjectFrom(f.View, 200), 0);
}

TEST(DocumentViewText, TableAccessorsAnswerNeutrallyOutsideTheTables)
{
    TViewFixture f;
    f.Add(QStringLiteral("ab")).Refresh();
    EXPECT_EQ(f.View.GetFontItem(5), nullptr);
    EXPECT_EQ(f.View.GetFontColor(-1), 0u);
    // Setting the color of a font index that does not exist is ignored. Reading that index then
    // gives the default font format.
    f.View.SetFontColor(9, 0x123456);
    EXPECT_EQ(f.View.GetFontFormat(9).ftHeight, TAbstractFormatEditor::DefaultFontFormat().ftHeight);
    EXPECT_EQ(f.View.GetParaFormat(3), nullptr);
    EXPECT_EQ(f.View.GetParaColor(3), 0u);
    EXPECT_EQ(f.View.GetObjectHandle(0), nullptr);
    EXPECT_EQ(f.View.GetObjectInfo(0), nullptr);
    f.View.SetFontColor(0, 0x0000FF);
    EXPECT_EQ(f.View.GetFontColor(0), 0x0000FFu);
    f.View.SetParaColor(0, 0xE0E0E0);
    EXPECT_EQ(f.View.GetParaColor(0), 0xE0E0E0u);
    // An out-of-range paragraph index gives format ID 0.
    EXPECT_EQ(f.View.GetParaFormatID(1000), 0);
    EXPECT_EQ(f.View.FontIDOfName(QStringLiteral("Times New Roman")), 0);
}

} // namespace
} // namespace mirelo
