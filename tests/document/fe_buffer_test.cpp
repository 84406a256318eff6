// The text buffer: editing, capacity, word and sentence queries, paragraph
// maintenance, and the links following the text.

#include "doc_builders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::AppendText;
using test::EndParagraph;

// Tests the text buffer of a bare TEditorInfo. B refers to the info's buffer; Set empties it and
// appends text with a single format through the doc_builders helper, and Formats prints the first
// n format bytes for comparison. The tests cover the empty state, block-wise capacity, the maximum
// size, clamped deletion, word and sentence queries, paragraph cleanup, loading UTF-16 files,
// indices past 65535, and links shifting as text is inserted and removed. B must stay declared
// after Info, because it is bound to Info's buffer when the fixture is built.
class BufferTest : public ::testing::Test {
protected:
    TEditorInfo Info;
    TEditorBuffer& B = *Info.eiBuffers;

    void Set(const QString& text, uint8_t format = 0)
    {
        B.Clear();
        AppendText(Info, text, format);
    }
    QString Formats(int n) const
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QString::number(B.FormatBuffer()[i]) + u' ';
        return s.trimmed();
    }
};

TEST_F(BufferTest, ANewBufferIsEmptyWithZeroTerminatorBytes)
{
    EXPECT_EQ(B.TextLength(), 0);
    EXPECT_EQ(B.BufferSize(), 2u);
    EXPECT_EQ(B.FormatBuffer()[0], 0);
    EXPECT_EQ(B.FormatBuffer()[1], 0);
    // An empty buffer holds only the two terminator bytes, but 256 units are already reserved.
    EXPECT_EQ(B.CurrentSize(), 256);
}

TEST_F(BufferTest, InsertedControlCharactersGetFormatZero)
{
    // CR and LF are stored with format 0 even though the text was inserted with format 5, which
    // gives "5 0 0 5".
    Set(QStringLiteral("a\r\nb"), 5);
    EXPECT_EQ(Formats(4), QStringLiteral("5 0 0 5"));
    EXPECT_EQ(B.TextLength(), 4);
    // The font in effect at a CR is that of the character before it.
    B.FormatBuffer()[0] = 0x85;
    EXPECT_EQ(B.FormatAt(1), 5);
    EXPECT_EQ(B.FormatAt(0), 5);
}

TEST_F(BufferTest, CapacityGrowsAndShrinksInBlocksWithRoomToSpare)
{
    Set(QString(1000, u'x'));
    // For 1000 characters, (1001 + 512) / 512 is 2, plus 1 is 3 blocks, or 1536 units. That leaves
    // at least 512 units free beyond the text and its two terminators.
    EXPECT_EQ(B.CurrentSize(), ((1001 + 512) / 512 + 1) * 512);
    EXPECT_GE(B.CurrentSize(), B.TextLength() + 2 + 512);
    // DeleteChar takes a start and a count, so this keeps the first 10 characters, and the
    // capacity shrinks below four blocks.
    B.DeleteChar(10, 990);
    EXPECT_EQ(B.TextLength(), 10);
    EXPECT_LT(B.CurrentSize(), 2048);
    EXPECT_EQ(B.Text(), QString(10, u'x'));
}

TEST_F(BufferTest, MaximumSizeRefusesInsertionsThatWouldPassIt)
{
    B.SetMaximumSize(10);
    const char16_t five[] = u"abcde";
    EXPECT_FALSE(B.InsertChar(five, 0, 5, 0)); // 2 x 6 > 10
    EXPECT_EQ(B.TextLength(), 0);
    // Four characters and the terminator are five units, ten bytes, which is not over the limit.
    EXPECT_TRUE(B.InsertChar(five, 0, 4, 0));
    EXPECT_EQ(B.Text(), QStringLiteral("abcd"));
}

TEST_F(BufferTest, DeletionsAreClampedToTheText)
{
    Set(QStringLiteral("hello"));
    // A count past the end is cut off at the text's end. A negative start is taken as 0, so (-5,
    // 2) removes "he". A start past the end removes nothing.
    B.DeleteChar(3, 100);
    EXPECT_EQ(B.Text(), QStringLiteral("hel"));
    B.DeleteChar(-5, 2);
    EXPECT_EQ(B.Text(), QStringLiteral("l"));
    B.DeleteChar(7, 2);
    EXPECT_EQ(B.Text(), QStringLiteral("l"));
}

TEST_F(BufferTest, WordRanges)
{
    Set(QStringLiteral("hello, world"));
    int32_t s = 0;
    int32_t e = 0;
    ASSERT_TRUE(B.GetWordRangeAt(2, s, e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 4);
    // Past a punctuation character the end is one less than the start, an empty range.
    ASSERT_TRUE(B.GetWordRangeAt(5, s, e)); // the comma: the empty range after it
    EXPECT_EQ(e, s - 1);
    EXPECT_EQ(B.GetWordAt(9), QStringLiteral("world"));
    // "hello, world" has twelve characters, so 13 lies outside it and the query fails.
    EXPECT_FALSE(B.GetWordRangeAt(13, s, e));
    B.Clear();
    EXPECT_FALSE(B.GetWordRangeAt(0, s, e));
    EXPECT_EQ(B.GetWordAt(0), QString());
}

TEST_F(BufferTest, TitlesBeforeAPeriodEndNoSentence)
{
    Set(QStringLiteral("Ask Mr. Smith. He left."));
    // The period at 6 follows "Mr", so it ends no sentence. The one at 13, after "Smith", does.
    EXPECT_FALSE(B.IsSentenceEnd(6));
    EXPECT_TRUE(B.IsSentenceEnd(13));
    int32_t s = 0;
    int32_t e = 0;
    ASSERT_TRUE(B.GetSentenceRangeAt(8, s, e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 13);
    // The second sentence starts at 14, the blank after the first period, and ends with the final
    // period at 22.
    ASSERT_TRUE(B.GetSentenceRangeAt(17, s, e));
    EXPECT_EQ(s, 14);
    EXPECT_EQ(e, 22);
    // The text's first character is never part of the word: "Dr." at the start ends a sentence.
    Set(QStringLiteral("Dr. No"));
    EXPECT_TRUE(B.IsSentenceEnd(2));
}

TEST_F(BufferTest, WordSteps)
{
    Set(QStringLiteral("one two  three"));
    // Moving right goes to the start of the next word, past any blanks, so from 4 it skips both
    // blanks to reach 9. From inside the last word it goes to the text's end, 14.
    EXPECT_EQ(B.RightWord(0), 4);
    EXPECT_EQ(B.RightWord(4), 9);
    EXPECT_EQ(B.RightWord(10), 14);
    // Moving left goes to the start of the word before, and stops at 0.
    EXPECT_EQ(B.LeftWord(9), 4);
    EXPECT_EQ(B.LeftWord(4), 0);
    EXPECT_EQ(B.LeftWord(0), 0);
}

TEST_F(BufferTest, DoubleEmptyParagraphsAreRemoved)
{
    Set(QStringLiteral("a\r\n\r\n\r\nb"));
    // A run of three paragraph breaks is cut to two. Empty paragraphs at the very start are
    // removed entirely, as the second case shows.
    B.DeleteDoubleSpaceParas();
    EXPECT_EQ(B.Text(), QStringLiteral("a\r\n\r\nb"));
    Set(QStringLiteral("\r\n\r\nx"));
    B.DeleteDoubleSpaceParas();
    EXPECT_EQ(B.Text(), QStringLiteral("x"));
}

TEST_F(BufferTest, ParagraphsOfAFormatAreRemoved)
{
    B.Clear();
    AppendText(Info, QStringLiteral("keep"), 0);
    EndParagraph(Info, 0);
    AppendText(Info, QStringLiteral("drop"), 0);
    EndParagraph(Info, 2);
    AppendText(Info, QStringLiteral("last"), 0);
    test::EndDocument(Info, 2);
    // Both paragraphs ended with format 2, "drop" and the final "last", are removed with their
    // text.
    B.DeleteParas(2);
    EXPECT_EQ(B.Text(), QStringLiteral("keep\r\n"));
}

TEST_F(BufferTest, AddFormatTextAppendsAfterAnEmptyParagraph)
{
    Set(QStringLiteral("ab"), 1);
    test::EndDocument(Info, 3, 1);
    const char16_t more[] = u"cd";
    // The format array has one byte per character plus two more, which are copied after the text:
    // they show up as 4 and 2 at positions 8 and 9.
    const uint8_t formats[] = { 2, 2, 4, 2 };
    ASSERT_TRUE(B.AddFormatText(more, formats, 2));
    EXPECT_EQ(B.Text(), QStringLiteral("ab\r\n\r\ncd"));
    EXPECT_EQ(Formats(10), QStringLiteral("1 1 3 1 3 1 2 2 4 2"));
}

TEST_F(BufferTest, TextFilesLoadAsUtf16)
{
    test::TempFolder dir;
    const QString text = QStringLiteral("Xin chào\r\nbạn");
    QByteArray bytes;
    for (QChar c : text) {
        // Each character is written low byte first, so the file is UTF-16 little-endian.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append('\x41'); // half a unit at the end is left out
    dir.Write(QStringLiteral("t.txt"), bytes);
    ASSERT_TRUE(B.LoadTextFrom(dir.File(QStringLiteral("t.txt"))));
    EXPECT_EQ(B.Text(), text);
    // Loaded characters get format 0, here at the 'c' of "chào".
    EXPECT_EQ(B.FormatBuffer()[3], 0);
    EXPECT_FALSE(B.LoadTextFrom(dir.File(QStringLiteral("missing.txt"))));
}

TEST_F(BufferTest, LongTextsKeepWorkingPast65535Characters)
{
    QString text(70000, u'a');
    text[69990] = u' ';
    Set(text);
    EXPECT_EQ(B.TextLength(), 70000);
    // The blank at 69990 begins the last word, 69991 to 69999, which is nine 'a's.
    EXPECT_EQ(B.GetWordAt(69995), QStringLiteral("aaaaaaaaa"));
    EndParagraph(Info, 0);
    AppendText(Info, QStringLiteral("tail"), 0);
    // The paragraph break fills 70000 and 70001, so "tail" starts at 70002, and the first
    // paragraph ends at the LF, 70001. Both results need indices wider than 16 bits.
    EXPECT_EQ(Info.eiParas->StartParaIndex(70003), 70002);
    EXPECT_EQ(Info.eiParas->EndOfParaIndex(100), 70001);
}

TEST_F(BufferTest, TheLinksFollowInsertionsAndDeletions)
{
    Set(QString(60, u'x'));
    THyperLinks& links = *Info.eiLinks;
    links.Add(std::make_unique<TLinkItem>(10, 20, QStringLiteral("a"), 0));
    const char16_t abc[] = u"abc";
    // Three characters inserted at 5, before the link, move both its ends by 3: 10..20 becomes
    // 13..23.
    B.InsertChar(abc, 0, 3, 5);
    EXPECT_EQ(links[0]->Info.ikStart, 13);
    EXPECT_EQ(links[0]->Info.ikEnd, 23);
    // Removing two characters at 3 moves the link back by 2, to 11..21.
    B.DeleteChar(3, 2);
    EXPECT_EQ(links[0]->Info.ikStart, 11);
    EXPECT_EQ(links[0]->Info.ikEnd, 21);
}

} // namespace
} // namespace mirelo
