// Compiling script texts, their text form and stored records.

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// One expected compiled line: the command code and the Name, Parameter1, Parameter2 and Comment
// the compiler must produce, with empty strings for fields left blank.
struct TLineCase {
    const char* Text;
    int32_t Command;
    const char* Name;
    const char* P1;
    const char* P2;
    const char* Comment;
};

// Each text is a single line. Spaces outside quotes are squeezed out of parameters, so "10 + 2"
// becomes "10+2", while Log keeps the spaces inside its string.
TEST(MacroCompile, EveryCommandFormCompiles)
{
    // The first top-level comma splits Parameter1 from Parameter2, so "f(1,2), 5" keeps its inner
    // comma and SetArray leaves "2,3" in Parameter2. NULL as a target gives an empty name, while
    // THIS stays as written.
    const TLineCase cases[] = {
        {"Show   Ball", cmdShow, "Ball", "", "", ""},
        {"SetXPos Ball 10 + 2", cmdSetXPos, "Ball", "10+2", "", ""},
        {"PlayFrames THIS 1, 5", cmdPlayFrames, "THIS", "1", "5", ""},
        {"PlayFrames NULL f(1,2), 5", cmdPlayFrames, "", "f(1,2)", "5", ""},
        {"SetArray $a 1, 2, 3", cmdSetArray, "$a", "1", "2,3", ""},
        {"If $x > 1", cmdIf, "", "$x>1", "", ""},
        {"While $i < 10", cmdWhile, "", "$i<10", "", ""},
        {"Until $i = 3", cmdUntil, "", "$i=3", "", ""},
        {"EndIf anything", cmdEndIf, "", "", "", ""},
        {"Else", cmdElse, "", "", "", ""},
        {"ProcessLoop", cmdProcessLoop, "", "", "", ""},
        {"For $i = 1 to 10", cmdFor, "$i", "1", "10", ""},
        {"Select $k", cmdSelect, "$k", "", "", ""},
        {"Case 1, 2, \"a b\"", cmdCase, "", "1,2,\"ab\"", "", ""},
        {"Var x number", cmdVar, "$x", "Number", "", ""},
        {"Global $g STRING", cmdGlobal, "$g", "String", "", ""},
        {"AppVar $o Object", cmdAppVar, "$o", "Object", "", ""},
        {"Do Proc1 1, \"a\"", cmdDo, "Proc1", "1,\"a\"", "", ""},
        {"DoThread Work", cmdDoThread, "Work", "", "", ""},
        {"Log \"a   b\"  +  1", cmdLog, "", "\"a   b\"+1", "", ""},
        {"$x := $x + 1", cmdSet, "$x", "$x+1", "", ""},
        {"Set $x := 1", cmdSet, "Set $x", "1", "", ""},
        {"Ball.XPos := 5  // move it", cmdSet, "Ball.XPos", "5", "", " // move it"},
        {"$s := \"a // b\"", cmdSet, "$s", "\"a", "", " // b\""},
        {"Log \"a := b\"", cmdSet, "Log \"a", "b\"", "", ""},
        {"// a comment", 0, "// a comment", "", "", ""},
    };
    // Any line holding ":=" becomes cmdSet, with everything before it as Name, even a command word
    // or a quote, as "Set $x" and "Log \"a" show. "//" likewise starts the comment wherever it
    // stands, keeping the space before it.
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::unique_ptr<TMacroItemList> list = CompileMacroText(QString::fromUtf8(c.Text), false);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->Count(), 1);
        // Var, Global and AppVar add "$" to a bare name and rewrite the type in its own casing, so
        // "x number" gives "$x" and "Number". A line that is only a comment compiles to code 0
        // with its text in Name.
        const TMacroItem& item = *list->GetItem(0);
        EXPECT_EQ(item.Command, c.Command);
        EXPECT_EQ(item.Name, QString::fromUtf8(c.Name));
        EXPECT_EQ(item.Parameter1, QString::fromUtf8(c.P1));
        EXPECT_EQ(item.Parameter2, QString::fromUtf8(c.P2));
        EXPECT_EQ(item.Comment, QString::fromUtf8(c.Comment));
    }
}

TEST(MacroCompile, FailingLinesFailTheWholeTextAndNameTheLine)
{
    // Failures include "TO" in capitals, a For variable without "$", an unknown Var type, a
    // trailing comma, an unclosed bracket, an unknown command and a Do with no name.
    const struct {
        const char* Text;
        int32_t Line;
    } cases[] = {
        {"Show Ball\r\n/", 2},
        {"For $i = 1 TO 3", 1},
        {"For i = 1 to 3", 1},
        {"Var $x Date", 1},
        {"Show Ball\nSetXPos Ball 1,", 2},
        {"Show Ball\nSetXPos Ball (1", 2},
        {"Frobnicate Ball", 1},
        {"Do", 1},
        // found by fuzzing: a name of control characters alone, which the
        // text form drops, so the decoded text would not compile again
        {"Show Ball\nDo \x01\x08\x0e//o", 2},
        {"Show a;\nb\nNoSuch", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        int32_t line = -1;
        EXPECT_FALSE(CompileMacroText(QString::fromUtf8(c.Text), false, &line));
        EXPECT_EQ(line, c.Line);
    }
    int32_t line = -1;
    // Only with the second argument true is the unbalanced "f((1)" refused; with false it
    // compiles.
    EXPECT_TRUE(CompileMacroText(QStringLiteral("If f((1)"), false, &line));
    EXPECT_FALSE(CompileMacroText(QStringLiteral("If f((1)"), true, &line));
    EXPECT_FALSE(CompileMacroText(QString(), false, &line));
    EXPECT_EQ(line, 0);
    EXPECT_FALSE(CompileMacroText(QStringLiteral("\r\n  \n"), false, &line));
    EXPECT_EQ(line, 0);
}

// A ";" ending a line joins the next line onto it, so "1 +;" and "  2" give "1+2". On the last
// line there is nothing to join, and the ";" stays in the text.
TEST(MacroCompile, SemicolonJoinsLinesAndStaysOnTheLast)
{
    std::unique_ptr<TMacroItemList> list = CompileMacroText(QStringLiteral("SetXPos Ball 1 +;\n  2\nShow Ball;"), false);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItem(0)->Parameter1, QStringLiteral("1+2"));
    EXPECT_EQ(list->GetItem(1)->Name, QStringLiteral("Ball;"));

    // A line break after the last line ends that line and opens none: the
    // ";" stays on it, as without the break.
    for (const char* text : {"Show Ball;", "Show Ball;\n", "Show Ball;\r\n", "Show Ball;\r", "Hide A\r\nShow Ball;\r\n"}) {
        SCOPED_TRACE(text);
        int32_t line = -1;
        list = CompileMacroText(QString::fromUtf8(text), false, &line);
        ASSERT_TRUE(list);
        EXPECT_EQ(line, 0);
        const TMacroItem& last = *list->GetItem(list->Count() - 1);
        EXPECT_EQ(last.Command, cmdShow);
        EXPECT_EQ(last.Name, QStringLiteral("Ball;"));
    }
}

// Control characters are dropped from the name, leaving "/". Decoding must then put a space before
// the comment so that its "//" does not run into that slash.
TEST(MacroCompile, ACommentRightAfterASlashDecodesApart)
{
    // found by fuzzing: "Do /" followed at once by its comment decoded as
    // "Do ///o", whose comment then began one character early
    const QString text = QStringLiteral("Do \x01/\x01//o");
    auto list = CompileMacroText(text, false);
    ASSERT_TRUE(list);
    const QString decoded = list->Decode();
    EXPECT_EQ(decoded, QStringLiteral("Do / //o"));
    // Decoding and compiling again must reach a fixed point, or a saved and reloaded script would
    // drift.
    auto again = CompileMacroText(decoded, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Decode(), decoded);
}

// Decode puts spaces around operators and after commas, indents two spaces per open block, joins
// lines with "\r\n" and adds no break after the last line.
TEST(MacroCompile, DecodeFormatsAndIndentsAndCompilesBackTheSame)
{
    const QString text = QStringLiteral("If $a>=1&$b<>2\nSelect $k\nCase 1,2\nShow Ball\nCase 3\nCaseElse\n"
                                        "EndSelect\nElse\n$x:=-1+\"a, b\"\nEndIf\nFor $i = 1 to 3\nEndFor // done");
    std::unique_ptr<TMacroItemList> list = CompileMacroText(text, false);
    ASSERT_TRUE(list);
    const QString decoded = list->Decode(5);
    EXPECT_EQ(decoded, QStringLiteral("If $a >= 1 & $b <  > 2\r\n"
                                      "  Select $k\r\n"
                                      "    Case 1, 2\r\n"
                                      "      Show Ball\r\n"
                                      "    Case 3\r\n"
                                      "    CaseElse\r\n"
                                      "  EndSelect\r\n"
                                      "Else\r\n"
                                      "  $x := -1 + \"a, b\"\r\n"
                                      "EndIf\r\n"
                                      "For $i = 1 to 3\r\n"
                                      "EndFor // done"));
    // Decode's argument numbers the items from that index: twelve lines starting at 5 put the last
    // at 16.
    EXPECT_EQ(list->GetItem(0)->LineIndex, 5);
    EXPECT_EQ(list->GetItem(11)->LineIndex, 16);
    // Compiling the decoded text back must give the same decoding.
    std::unique_ptr<TMacroItemList> again = CompileMacroText(decoded, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Decode(0), list->Decode(0));
}

// Quoted text is left as it is, a leading minus stays joined to its number, and two-character
// operators such as ":=" and "<=" are kept whole.
TEST(MacroCompile, FormatParamTextTable)
{
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"a,b", "a, b"},       {"-1+2", "-1 + 2"}, {"a:=b", "a := b"}, {"a:b", "a : b"},
        {"a<=b", "a <= b"},    {"a<b", "a < b"},   {"a=b", "a = b"},   {"\"x+y,z\"+1", "\"x+y,z\" + 1"},
        {"a#b%c", "a # b % c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatParamText(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

// WriteMacroRecord writes the given tag byte first. A letter such as U+1EA1 is stored as
// "&#7841#", its decimal code between "&#" and "#". Reading starts after the tag byte, hence the
// seek to offset 1.
TEST(MacroCompile, StoredRecordRoundTripsWithEscapes)
{
    const QString text = QStringLiteral("$s := \"Xin ch\u00e0o b\u1ea1n\"\r\nShow Ball");
    std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
    ASSERT_TRUE(list);
    TMemoryStream stream;
    WriteMacroRecord(stream, *list, 7);
    const QByteArray bytes = stream.Bytes();
    EXPECT_EQ(uint8_t(bytes[0]), 7);
    EXPECT_TRUE(bytes.contains("&#7841#"));
    stream.Seek(1, TSeekOrigin::Beginning);
    std::unique_ptr<TMacroList> back = ReadMacroRecord(stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Decode(), list->Decode());
    // The record must give back the exact text, including its "\r\n" break.
    EXPECT_EQ(back->Decode(), text);
}

// Size is checked on the escaped form before anything is written, so an oversize list throws
// EWriteError and leaves the stream empty. 70,000 plain characters fail, and so do 10,000 letters
// that each escape to the seven bytes "&#7841#", 70,000 in all.
TEST(MacroCompile, TooLongRecordIsRefusedBeforeAnyByte)
{
    TMacroList list(QString(70000, u'x'));
    TMemoryStream stream;
    EXPECT_THROW(WriteMacroRecord(stream, list, 1), EWriteError);
    EXPECT_EQ(stream.Size(), 0);
    // Escapes count: 10,000 Vietnamese letters grow past the limit.
    TMacroList wide(QString(10000, QChar(0x1EA1)));
    EXPECT_THROW(WriteMacroRecord(stream, wide, 1), EWriteError);
    EXPECT_EQ(stream.Size(), 0);
}

// Whatever their byte order, the two leading bytes give a length the three bytes after them cannot
// fill, so reading throws EReadError. A zero length instead yields no list.
TEST(MacroCompile, CutRecordIsRefused)
{
    TMemoryStream stream(QByteArray("\x10\x00" "abc", 5));
    EXPECT_THROW(ReadMacroRecord(stream), EReadError);
    TMemoryStream empty(QByteArray("\x00\x00", 2));
    EXPECT_FALSE(ReadMacroRecord(empty));
}

// Text that fails to compile is kept as a plain TMacroList holding the raw text. Decode, Clone and
// the stored record all return it with its spacing and unknown command intact.
TEST(MacroCompile, FailedTextIsKeptAndWrittenBackUnchanged)
{
    const QString text = QStringLiteral("Show Ball\r\n  Frobnicate   it  \r\nHide Ball");
    std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(dynamic_cast<TMacroItemList*>(list.get()), nullptr);
    EXPECT_EQ(list->Decode(), text);
    EXPECT_EQ(list->Clone()->Decode(), text);
    TMemoryStream stream;
    WriteMacroRecord(stream, *list, 3);
    stream.Seek(1, TSeekOrigin::Beginning);
    std::unique_ptr<TMacroList> back = ReadMacroRecord(stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Decode(), text);
    // Blank text yields no list at all, unlike text that fails.
    EXPECT_FALSE(DefaultMacroRunner().ParseMacroText(QStringLiteral("  \r\n"), false));
}

// Clone copies each line's fields but not its compiled formulas, so Formula1 is empty on the copy
// even though "If 1" has a condition.
TEST(MacroCompile, CloneCopiesLinesWithoutFormulas)
{
    std::unique_ptr<TMacroItemList> list = CompileMacroText(QStringLiteral("If 1\nShow Ball\nEndIf"), false);
    ASSERT_TRUE(list);
    std::unique_ptr<TMacroList> copy = list->Clone();
    EXPECT_EQ(copy->Decode(), list->Decode());
    auto* items = dynamic_cast<TMacroItemList*>(copy.get());
    ASSERT_TRUE(items);
    EXPECT_FALSE(items->GetItem(0)->Formula1);
    // Remove with an index past the end does nothing. Removing index 1 drops "Show Ball" and
    // leaves two items, and GetItem past the end returns null.
    items->Remove(99);
    items->Remove(1);
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(items->GetItem(2), nullptr);
}

} // namespace
} // namespace mirelo
