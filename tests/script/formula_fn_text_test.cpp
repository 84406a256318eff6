// The text functions of the formula language, called through the function
// table with fixed argument values: every function with its edge inputs
// (empty texts, negative and huge counts, positions out of range, misfit kinds,
// wrong argument counts), the Vietnamese case table, the shuffle with a pinned
// random source and the comparison of typed arithmetic answers.

#include "script/formula_fn_text.h"

#include "platform/clock.h"
#include "platform/locale_services.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"
#include "script/script_variables.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mirelo {
namespace {

using TArg = TFixedFormulaCall::TArg;

// Short builders for fixed argument values of each kind, so a table row fits on one line.
TArg N(double v)
{
    return TFixedFormulaCall::Number(v);
}

TArg T(const QString& s)
{
    return TFixedFormulaCall::Text(s);
}

// For UTF-16 literals, so Vietnamese texts keep their exact code units.
TArg T(const char16_t* s)
{
    return TFixedFormulaCall::Text(QString::fromUtf16(s));
}

TArg B(bool b)
{
    return TFixedFormulaCall::Boolean(b);
}

TArg D(double d)
{
    return TFixedFormulaCall::Date(d);
}

// An argument of kind none, for the no-value cases.
TArg None()
{
    return TFixedFormulaCall::None();
}

// NaN and infinity probe how counts and positions are rounded and clamped.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TResult {
    uint8_t Kind = 0;
    TFormulaValue Value;
};

// Builds the table once, with only the text family registered, so a lookup of any other function
// finds no handler.
const TFormulaFunctionTable& TextTable()
{
    static const TFormulaFunctionTable table = [] {
        TFormulaFunctionTable t;
        RegisterTextFunctions(t);
        return t;
    }();
    return table;
}

// Looks up the handler by its function code and calls it with fixed values. random goes into the
// context for SHUFFLESTR and is null by default.
TResult CallText(const char* name, std::vector<TArg> args, platform::TRandom* random = nullptr)
{
    const uint16_t code = GetFunctionCode(QString::fromLatin1(name));
    const TFormulaHandler handler = TextTable().Find(code);
    EXPECT_NE(handler, nullptr) << name;
    TResult result;
    // With no handler the result stays at kind 0.
    if (!handler)
        return result;
    TFormulaContext context;
    context.FRandom = random;
    TFixedFormulaCall call(code, std::move(args), context);
    result.Kind = handler(call, result.Value);
    return result;
}

// A row whose result is a text (kind 3) or no value (kind 0).
struct TTextCase {
    const char* Function;
    std::vector<TArg> Args;
    uint8_t Kind;
    QString Text;
    const char* What;
};

void CheckTextCases(const std::vector<TTextCase>& cases)
{
    for (const TTextCase& c : cases) {
        // Failures name the function and the row's description.
        SCOPED_TRACE(std::string(c.Function) + ": " + c.What);
        const TResult r = CallText(c.Function, c.Args);
        EXPECT_EQ(r.Kind, c.Kind);
        // Kind-none rows check only their kind.
        if (c.Kind == vk::kText) {
            EXPECT_EQ(r.Value.FText, c.Text);
        }
    }
}

// A row whose result is a number (kind 2) or no value (kind 0).
struct TNumberCase {
    const char* Function;
    std::vector<TArg> Args;
    uint8_t Kind;
    double Number;
    const char* What;
};

void CheckNumberCases(const std::vector<TNumberCase>& cases)
{
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.Function) + ": " + c.What);
        const TResult r = CallText(c.Function, c.Args);
        EXPECT_EQ(r.Kind, c.Kind);
        // FNumber is compared on every row, including kind-none rows, against their 0.
        EXPECT_DOUBLE_EQ(r.Value.FNumber, c.Number);
    }
}

// Short kind names keep the table rows narrow.
constexpr uint8_t kT = vk::kText;
constexpr uint8_t kN = vk::kNumber;
constexpr uint8_t k0 = vk::kNone;

TEST(FormulaTextFunctions, EveryTextFunctionIsRegistered)
{
    const char* names[] = {"LEFT", "RIGHT", "SUBSTR", "STRDELETE", "SPACE", "REPLICATE", "LEADSTR",
                           "REPLACE", "SETCHARINSTRING", "CHR", "STRINGS", "SHUFFLESTR", "PLATFORMNAME", "LEN",
                           "AT", "RAT", "ORD", "UPPER", "LOWER", "VUPPER", "VLOWER", "LTRIM", "RTRIM", "TRIM",
                           "STR", "VAL", "VALUEOF", "ISSAMEEXPRESS"};
    for (const char* name : names)
        EXPECT_NE(TextTable().Find(GetFunctionCode(QString::fromLatin1(name))), nullptr) << name;
    // The registered count must equal this list's 28 names, so the family has no extra or missing
    // function.
    EXPECT_EQ(TextTable().RegisteredCount(), int(std::size(names)));
}

TEST(FormulaTextFunctions, LeftAndRight)
{
    // LEFT rounds its count half to even: 1.5 and 2.5 give 2, 0.5 gives 0. It clamps the count to
    // the length, reads negatives and NaN as 0, and counts a date as a number; a text or no-value
    // count takes the whole text. RIGHT keeps the whole text for counts of 0 or less, NaN or a
    // text. Wrong argument counts give the empty text, not kind none.
    CheckTextCases({
        {"LEFT", {T(u"abc"), N(0)}, kT, "", "count 0 gives nothing"},
        {"LEFT", {T(u"abc"), N(2)}, kT, "ab", "first two"},
        {"LEFT", {T(u"abc"), N(10)}, kT, "abc", "count beyond the length gives all"},
        {"LEFT", {T(u"abc"), N(-1)}, kT, "", "negative count gives nothing"},
        {"LEFT", {T(u"abc"), N(1.5)}, kT, "ab", "count rounds half to even (2)"},
        {"LEFT", {T(u"abc"), N(2.5)}, kT, "ab", "count rounds half to even (2)"},
        {"LEFT", {T(u"abc"), N(0.5)}, kT, "", "count rounds half to even (0)"},
        {"LEFT", {T(u"abc"), N(1e300)}, kT, "abc", "huge count"},
        {"LEFT", {T(u"abc"), N(-kInf)}, kT, "", "minus infinity"},
        {"LEFT", {T(u"abc"), N(kNaN)}, kT, "", "NaN rounds to 0"},
        {"LEFT", {T(u"abc"), T(u"2")}, kT, "abc", "a text count gives the whole text"},
        {"LEFT", {T(u"abc"), None()}, kT, "abc", "no-value count gives the whole text"},
        {"LEFT", {T(u"abc"), D(2)}, kT, "ab", "a date counts as a number"},
        {"LEFT", {N(123), N(2)}, kT, "", "a first argument that is no text"},
        {"LEFT", {T(u"")}, kT, "", "one argument"},
        {"LEFT", {T(u"abc"), N(1), N(1)}, kT, "", "three arguments"},
        {"RIGHT", {T(u"abc"), N(0)}, kT, "abc", "count 0 gives the whole text"},
        {"RIGHT", {T(u"abc"), N(2)}, kT, "bc", "last two"},
        {"RIGHT", {T(u"abc"), N(3)}, kT, "abc", "count equal to the length"},
        {"RIGHT", {T(u"abc"), N(4)}, kT, "abc", "count beyond the length gives the whole text"},
        {"RIGHT", {T(u"abc"), N(-2)}, kT, "abc", "negative count gives the whole text"},
        {"RIGHT", {T(u"abc"), N(kNaN)}, kT, "abc", "NaN count"},
        {"RIGHT", {T(u"abc"), T(u"x")}, kT, "abc", "a text count gives the whole text"},
        {"RIGHT", {T(u""), N(2)}, kT, "", "empty text"},
        {"RIGHT", {T(u"abc")}, kT, "", "one argument"},
    });
}

TEST(FormulaTextFunctions, LeftDoesNotEvaluateTheCountOfANonText)
{
    const uint16_t code = GetFunctionCode(QStringLiteral("LEFT"));
    TFixedFormulaCall call(code, {N(1), N(2)});
    TFormulaValue out;
    EXPECT_EQ(TextTable().Find(code)(call, out), vk::kText);
    // With a number as the text, LEFT stops early: the first argument is evaluated once and the
    // count never.
    EXPECT_EQ(call.Reads(), (std::vector<int>{1, 0}));
}

// A call with a wrong number of arguments gives the default and one log line
// naming the function; a call that fits logs nothing.
TEST(FormulaTextFunctions, AWrongArgumentCountLogsOneLine)
{
    const uint16_t code = GetFunctionCode(QStringLiteral("LEFT"));
    // Each pair holds an argument list and the expected number of log lines: one and three
    // arguments log once, two log nothing.
    for (const auto& [args, lines] : std::vector<std::pair<std::vector<TFixedFormulaCall::TArg>, int>> {
             {{T(u"abc")}, 1}, {{T(u"abc"), N(1), N(1)}, 1}, {{T(u"abc"), N(1)}, 0}}) {
        TFixedFormulaCall call(code, args);
        TFormulaValue out;
        // The log lines written during the call are collected.
        const QStringList logged = test::LinesOf([&] { TextTable().Find(code)(call, out); });
        ASSERT_EQ(logged.size(), lines) << logged.join(u'|').toStdString();
        if (lines > 0) {
            EXPECT_TRUE(logged[0].contains(QStringLiteral("LEFT"))) << logged[0].toStdString();
            // The failing call leaves the empty text as its default.
            EXPECT_TRUE(out.FText.isEmpty());
        }
    }
}

TEST(FormulaTextFunctions, SubStrAndStrDelete)
{
    // SUBSTR(text, start, count) counts from 1 and reads a start below 1, or NaN, as 1, so start 0
    // or NaN with count 2 gives ab. A start past the end, or an infinite one, gives empty; a huge
    // count stops at the end. Unlike LEFT, a wrong argument count gives kind none. STRDELETE
    // removes count characters at start under the same clamps: 2, 2 on abcdef leaves adef, and 6,
    // 5 removes only f.
    CheckTextCases({
        {"SUBSTR", {T(u"abcdef"), N(0), N(2)}, kT, "ab", "start below 1 counts as 1"},
        {"SUBSTR", {T(u"abcdef"), N(5), N(10)}, kT, "ef", "count beyond the end"},
        {"SUBSTR", {T(u"abcdef"), N(2), N(3)}, kT, "bcd", "middle"},
        {"SUBSTR", {T(u"abcdef"), N(6), N(1)}, kT, "f", "last character"},
        {"SUBSTR", {T(u"abcdef"), N(7), N(1)}, kT, "", "start beyond the length"},
        {"SUBSTR", {T(u"abcdef"), N(2), N(0)}, kT, "", "count 0"},
        {"SUBSTR", {T(u"abcdef"), N(2), N(-3)}, kT, "", "negative count"},
        {"SUBSTR", {T(u"abcdef"), N(-1e300), N(3)}, kT, "abc", "very negative start"},
        {"SUBSTR", {T(u"abcdef"), N(3), N(1e300)}, kT, "cdef", "huge count"},
        {"SUBSTR", {T(u"abcdef"), N(kInf), N(kInf)}, kT, "", "infinite start"},
        {"SUBSTR", {T(u"abcdef"), N(kNaN), N(2)}, kT, "ab", "NaN start counts as 1"},
        {"SUBSTR", {T(u""), N(1), N(2)}, kT, "", "empty text"},
        {"SUBSTR", {T(u"abcdef"), N(1)}, k0, "", "two arguments"},
        {"SUBSTR", {T(u"abcdef"), N(1), N(1), N(1)}, k0, "", "four arguments"},
        {"STRDELETE", {T(u"abcdef"), N(2), N(2)}, kT, "adef", "middle"},
        {"STRDELETE", {T(u"abcdef"), N(0), N(1)}, kT, "bcdef", "start below 1 counts as 1"},
        {"STRDELETE", {T(u"abcdef"), N(7), N(1)}, kT, "abcdef", "start beyond the length"},
        {"STRDELETE", {T(u"abcdef"), N(6), N(5)}, kT, "abcde", "last character"},
        {"STRDELETE", {T(u"abcdef"), N(2), N(0)}, kT, "abcdef", "count 0"},
        {"STRDELETE", {T(u"abcdef"), N(2), N(-1)}, kT, "abcdef", "negative count"},
        {"STRDELETE", {T(u"abcdef"), N(5), N(1e300)}, kT, "abcd", "huge count"},
        {"STRDELETE", {T(u""), N(1), N(1)}, kT, "", "empty text"},
        {"STRDELETE", {T(u"abcdef"), N(1)}, k0, "", "two arguments"},
    });
}

TEST(FormulaTextFunctions, SpaceReplicateAndLeadStr)
{
    // 1000 characters repeated 2000 times make 2,000,000, past the cap of 1,048,576 that
    // ARefusedTextLogsOneLine shows is still allowed.
    const QString big = QString(1000, QLatin1Char('x'));
    // SPACE gives empty for NaN, infinity, negatives and counts past the cap, and reads only its
    // first argument. REPLICATE gives kind none for a non-number count, a wrong argument count or
    // a result past the cap, yet an empty text repeated any number of times is empty. LEADSTR pads
    // the rounded value with zeros on the left, before a minus sign too, never cuts it, and
    // saturates at the largest 64-bit integer.
    CheckTextCases({
        {"SPACE", {N(3)}, kT, "   ", "three blanks"},
        {"SPACE", {N(2.5)}, kT, "  ", "count rounds half to even"},
        {"SPACE", {N(0)}, kT, "", "zero"},
        {"SPACE", {N(-4)}, kT, "", "negative"},
        {"SPACE", {T(u"3")}, kT, "", "a text"},
        {"SPACE", {N(kNaN)}, kT, "", "NaN"},
        {"SPACE", {N(1e9)}, kT, "", "past the text cap"},
        {"SPACE", {N(kInf)}, kT, "", "infinite"},
        {"SPACE", {N(2), N(5)}, kT, "  ", "the first argument counts"},
        {"REPLICATE", {T(u"ab"), N(3)}, kT, "ababab", "three times"},
        {"REPLICATE", {T(u"ab"), N(0)}, kT, "", "zero times"},
        {"REPLICATE", {T(u"ab"), N(-2)}, kT, "", "negative count"},
        {"REPLICATE", {T(u""), N(1e9)}, kT, "", "an empty text any number of times"},
        {"REPLICATE", {T(u"ab"), T(u"3")}, k0, "", "a text count"},
        {"REPLICATE", {T(u"ab"), B(true)}, k0, "", "a boolean count"},
        {"REPLICATE", {T(u"ab")}, k0, "", "one argument"},
        {"REPLICATE", {T(u"ab"), N(1), N(1)}, k0, "", "three arguments"},
        {"REPLICATE", {T(big), N(2000)}, k0, "", "past the text cap"},
        {"REPLICATE", {T(u"ab"), N(kInf)}, k0, "", "infinite count passes the cap"},
        {"LEADSTR", {N(7), N(3)}, kT, "007", "padded"},
        {"LEADSTR", {N(1234), N(2)}, kT, "1234", "never cut"},
        {"LEADSTR", {N(-5), N(4)}, kT, "00-5", "zeros before the minus sign"},
        {"LEADSTR", {N(2.5), N(3)}, kT, "002", "value rounds half to even"},
        {"LEADSTR", {N(7), N(-3)}, kT, "7", "negative width"},
        {"LEADSTR", {N(7), N(3), N(9)}, kT, "007", "a third argument is ignored"},
        {"LEADSTR", {T(u"7"), N(3)}, kT, "", "a text value"},
        {"LEADSTR", {N(7), T(u"3")}, kT, "", "a text width"},
        {"LEADSTR", {N(7)}, kT, "", "one argument"},
        {"LEADSTR", {N(7), N(1e9)}, kT, "", "width past the text cap"},
        {"LEADSTR", {N(kNaN), N(2)}, kT, "00", "NaN value reads 0"},
        {"LEADSTR", {N(1e300), N(1)}, kT, "9223372036854775807", "huge value saturates"},
    });
}

TEST(FormulaTextFunctions, Replace)
{
    // 1100 a's, each replaced by 1000 b's, make 1,100,000 characters, just past the 1,048,576 cap.
    const QString longText = QString(1100, QLatin1Char('a'));
    const QString longNew = QString(1000, QLatin1Char('b'));
    // REPLACE scans left to right and never rescans what it inserted: a to aa in aaa gives six
    // a's, and aa to a in aaaa gives aa. A fourth argument 1 ignores letter case, Vietnamese
    // letters included. An empty old text leaves the text unchanged. Two arguments or a result
    // past the cap give kind none.
    CheckTextCases({
        {"REPLACE", {T(u"aXbXc"), T(u"X"), T(u"--")}, kT, "a--b--c", "every occurrence"},
        {"REPLACE", {T(u"aaa"), T(u"a"), T(u"aa")}, kT, "aaaaaa", "replacements are not rescanned"},
        {"REPLACE", {T(u"aaaa"), T(u"aa"), T(u"a")}, kT, "aa", "left to right, no overlap"},
        {"REPLACE", {T(u"aXbx"), T(u"x"), T(u"y")}, kT, "aXby", "letter case counts by default"},
        {"REPLACE", {T(u"aXbx"), T(u"x"), T(u"y"), N(0)}, kT, "aXby", "fourth argument 0"},
        {"REPLACE", {T(u"aXbx"), T(u"x"), T(u"y"), N(1)}, kT, "ayby", "ignore case"},
        {"REPLACE", {T(u"VIỆT việt"), T(u"việt"), T(u"-"), N(1)}, kT, "- -", "ignore case beyond ASCII"},
        {"REPLACE", {T(u"abc"), T(u""), T(u"z")}, kT, "abc", "empty old text"},
        {"REPLACE", {T(u""), T(u"a"), T(u"z")}, kT, "", "empty text"},
        {"REPLACE", {T(u"abc"), T(u"b"), T(u"")}, kT, "ac", "empty new text"},
        {"REPLACE", {T(u"abc"), T(u"b")}, k0, "", "two arguments"},
        {"REPLACE", {T(longText), T(u"a"), T(longNew)}, k0, "", "result past the text cap"},
    });
}

TEST(FormulaTextFunctions, SetCharInStringAndStrings)
{
    // The character is a code, where 0 or below gives a blank and only the lowest 16 bits count,
    // so 0x10041 gives A. It can also be a text's first character, with empty giving a blank. A
    // boolean or no value leaves the text. The position counts from 1 and rounds half to even: 1.5
    // is 2, 0.5 is 0. Out of range the text is left, and a text position returns that text.
    // STRINGS gives empty at 3.2 though it rounds to 3.
    CheckTextCases({
        {"SETCHARINSTRING", {T(u"abc"), N(2), N(0)}, kT, "a c", "number 0 gives a blank"},
        {"SETCHARINSTRING", {T(u"abc"), N(2), N(-3)}, kT, "a c", "negative number gives a blank"},
        {"SETCHARINSTRING", {T(u"abc"), N(2), N(65)}, kT, "aAc", "character code"},
        {"SETCHARINSTRING", {T(u"abc"), N(2), N(0x10041)}, kT, "aAc", "lowest 16 bits of the code"},
        {"SETCHARINSTRING", {T(u"abc"), N(1), N(0x1EC7)}, kT, QString::fromUtf16(u"ệbc"), "Vietnamese letter"},
        {"SETCHARINSTRING", {T(u"abc"), N(3), T(u"xyz")}, kT, "abx", "first character of a text"},
        {"SETCHARINSTRING", {T(u"abc"), N(2), T(u"")}, kT, "a c", "empty text gives a blank"},
        {"SETCHARINSTRING", {T(u"abc"), N(2), B(true)}, kT, "abc", "a boolean leaves the text"},
        {"SETCHARINSTRING", {T(u"abc"), N(2), None()}, kT, "abc", "no value leaves the text"},
        {"SETCHARINSTRING", {T(u"abc"), N(4), N(65)}, kT, "abc", "position beyond the text"},
        {"SETCHARINSTRING", {T(u"abc"), N(0), N(65)}, kT, "abc", "position 0"},
        {"SETCHARINSTRING", {T(u"abc"), N(0.5), N(65)}, kT, "abc", "position rounds to 0"},
        {"SETCHARINSTRING", {T(u"abc"), N(1.5), N(65)}, kT, "aAc", "position rounds half to even"},
        {"SETCHARINSTRING", {T(u"abc"), N(kNaN), N(65)}, kT, "abc", "NaN position"},
        {"SETCHARINSTRING", {T(u"abc"), T(u"pos"), N(65)}, kT, "pos", "a text position gives that text"},
        {"SETCHARINSTRING", {T(u""), N(1), N(65)}, kT, "", "empty text"},
        {"SETCHARINSTRING", {N(5), N(1), N(65)}, kT, "", "a first argument that is no text"},
        {"SETCHARINSTRING", {T(u"abc"), N(1)}, kT, "", "two arguments"},
        {"STRINGS", {T(u"abc"), N(0.4)}, kT, "", "position below 0.5"},
        {"STRINGS", {T(u"abc"), N(0.6)}, kT, "a", "position rounding to 1"},
        {"STRINGS", {T(u"abc"), N(2.5)}, kT, "b", "position rounds half to even"},
        {"STRINGS", {T(u"abc"), N(3)}, kT, "c", "last"},
        {"STRINGS", {T(u"abc"), N(3.2)}, kT, "", "beyond the length before rounding"},
        {"STRINGS", {T(u"abc"), N(4)}, kT, "", "beyond the length"},
        {"STRINGS", {T(u"abc"), N(-1)}, kT, "", "negative"},
        {"STRINGS", {T(u"abc"), N(kNaN)}, kT, "", "NaN"},
        {"STRINGS", {T(u"abc"), T(u"1")}, kT, "", "a text position"},
        {"STRINGS", {N(123), N(1)}, kT, "", "a first argument that is no text"},
        {"STRINGS", {T(u"abc")}, kT, "", "one argument"},
    });
}

TEST(FormulaTextFunctions, SetCharInStringStopsAtATextPosition)
{
    const uint16_t code = GetFunctionCode(QStringLiteral("SETCHARINSTRING"));
    TFixedFormulaCall call(code, {T(u"abc"), T(u"x"), N(65)});
    TFormulaValue out;
    TextTable().Find(code)(call, out);
    // With a text position the text and position are each read once, and the character argument is
    // never evaluated.
    EXPECT_EQ(call.Reads(), (std::vector<int>{1, 1, 0}));
}

TEST(FormulaTextFunctions, ChrOrdLenAtRatAndPlatformName)
{
    // CHR rounds the code and keeps its lowest 16 bits. A code of 0, NaN or a text gives empty.
    // PLATFORMNAME ignores any arguments.
    CheckTextCases({
        {"CHR", {N(65)}, kT, "A", "letter"},
        {"CHR", {N(65.4)}, kT, "A", "code rounds"},
        {"CHR", {N(0x1EA0)}, kT, QString::fromUtf16(u"Ạ"), "Vietnamese letter"},
        {"CHR", {N(0x10041)}, kT, "A", "lowest 16 bits"},
        {"CHR", {N(0)}, kT, "", "zero"},
        {"CHR", {N(kNaN)}, kT, "", "NaN"},
        {"CHR", {T(u"65")}, kT, "", "a text"},
        {"PLATFORMNAME", {}, kT, "WINDOWS", "the desktop platform"},
        {"PLATFORMNAME", {N(1)}, kT, "WINDOWS", "arguments ignored"},
    });
    // ORD gives the first UTF-16 code unit, or 0 for empty and non-texts. LEN counts UTF-16 code
    // units. AT and RAT give 1-based positions of the first and last match, with letter case
    // counting, and 0 for no match or an empty part. RAT also finds overlapping matches: aa in aaa
    // is at 2. A wrong argument count gives kind none.
    CheckNumberCases({
        {"ORD", {T(u"A")}, kN, 65, "letter"},
        {"ORD", {T(u"ạb")}, kN, 0x1EA1, "first character only"},
        {"ORD", {T(u"")}, kN, 0, "empty text"},
        {"ORD", {N(65)}, kN, 0, "a number"},
        {"LEN", {T(u"abc")}, kN, 3, "three"},
        {"LEN", {T(u"Việt")}, kN, 4, "UTF-16 code units"},
        {"LEN", {T(u"")}, kN, 0, "empty"},
        {"LEN", {N(123)}, kN, 0, "a number"},
        {"AT", {T(u"abcabc"), T(u"bc")}, kN, 2, "first occurrence"},
        {"AT", {T(u"abcabc"), T(u"x")}, kN, 0, "no occurrence"},
        {"AT", {T(u"abc"), T(u"")}, kN, 0, "empty part"},
        {"AT", {T(u""), T(u"a")}, kN, 0, "empty text"},
        {"AT", {T(u"abc"), T(u"B")}, kN, 0, "letter case counts"},
        {"AT", {T(u"abc")}, k0, 0, "one argument"},
        {"RAT", {T(u"abcabc"), T(u"bc")}, kN, 5, "last occurrence"},
        {"RAT", {T(u"abcabc"), T(u"x")}, kN, 0, "no occurrence"},
        {"RAT", {T(u"abc"), T(u"")}, kN, 0, "empty part"},
        {"RAT", {T(u"aaa"), T(u"aa")}, kN, 2, "overlapping"},
        {"RAT", {T(u"abc"), T(u"c"), T(u"c")}, k0, 0, "three arguments"},
    });
}

TEST(FormulaTextFunctions, CaseMapping)
{
    // UPPER and LOWER follow the locale, so it is set to Vietnamese here and set back to the
    // system locale afterwards. The case checks are non-fatal, so the restore always runs.
    platform::SetLocaleForTesting(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    // Non-text arguments give the empty text rather than kind none. VUPPER and VLOWER map the
    // listed Vietnamese letters both ways.
    CheckTextCases({
        {"UPPER", {T(u"abc xyz")}, kT, "ABC XYZ", "ASCII"},
        {"UPPER", {T(u"tiếng việt đẹp")}, kT, QString::fromUtf16(u"TIẾNG VIỆT ĐẸP"), "Vietnamese letters"},
        {"UPPER", {N(1)}, kT, "", "a number"},
        {"LOWER", {T(u"TIẾNG VIỆT ĐẸP")}, kT, QString::fromUtf16(u"tiếng việt đẹp"), "Vietnamese letters"},
        {"LOWER", {T(u"")}, kT, "", "empty"},
        {"LOWER", {B(true)}, kT, "", "a boolean"},
        {"VUPPER", {T(u"ệạđưở")}, kT, QString::fromUtf16(u"ỆẠĐƯỞ"), "table letters"},
        {"VUPPER", {T(u"")}, kT, "", "empty"},
        {"VUPPER", {N(5)}, kT, "", "a number"},
        {"VLOWER", {T(u"ỆẠĐƯỞ")}, kT, QString::fromUtf16(u"ệạđưở"), "table letters"},
        {"VLOWER", {None()}, kT, "", "no value"},
    });
    platform::SetLocaleForTesting(QLocale::system());
}

TEST(FormulaTextFunctions, VietnameseCaseLeavesItsArgumentAlone)
{
    const uint16_t code = GetFunctionCode(QStringLiteral("VUPPER"));
    TFixedFormulaCall call(code, {T(u"việt")});
    TFormulaValue out;
    EXPECT_EQ(TextTable().Find(code)(call, out), vk::kText);
    TFormulaValue again;
    // Evaluating the argument again after the call gives the lower-case text, so VUPPER changed a
    // copy and left its argument as it was.
    call.Evaluate(0, again);
    EXPECT_EQ(again.FText, QString::fromUtf16(u"việt"));
    EXPECT_NE(out.FText, again.FText);
}

TEST(FormulaTextFunctions, Trimming)
{
    // Leading, trailing or both ends lose blanks and codes 0 to 31. Code 160, the no-break space,
    // is kept.
    CheckTextCases({
        {"LTRIM", {T(u"\t a b \n")}, kT, "a b \n", "leading blanks and controls"},
        {"RTRIM", {T(u"\t a b \n")}, kT, "\t a b", "trailing blanks and controls"},
        {"TRIM", {T(u"\t a b \n")}, kT, "a b", "both ends"},
        {"TRIM", {T(QString(QChar(0)) + "x" + QChar(0x1F))}, kT, "x", "codes 0 and 31"},
        {"TRIM", {T(QString(QChar(0xA0)) + "x")}, kT, QString(QChar(0xA0)) + "x", "code 160 is kept"},
        {"TRIM", {T(u"   ")}, kT, "", "only blanks"},
        {"LTRIM", {T(u"")}, kT, "", "empty"},
        {"RTRIM", {N(3)}, kT, "", "a number"},
    });
}

TEST(FormulaTextFunctions, StrValAndValueOf)
{
    // With one number, STR truncates toward zero, never writes minus zero, writes all digits past
    // 64 bits, and writes NAN and -INF. A text reads as 0 and true as 1; a second argument alone
    // changes nothing. A third argument sets the decimals, capped at 18 and with negatives read as
    // 0, with no group separators. Nine digits before the point stay fixed; ten switch to exponent
    // form without trailing zeros.
    CheckTextCases({
        {"STR", {N(2.7)}, kT, "2", "truncated"},
        {"STR", {N(-2.7)}, kT, "-2", "truncated toward zero"},
        {"STR", {N(-0.5)}, kT, "0", "no minus zero"},
        {"STR", {N(2.7), N(10)}, kT, "2", "the second argument is not used"},
        {"STR", {N(1e20)}, kT, "100000000000000000000", "beyond 64 bits"},
        {"STR", {N(kNaN)}, kT, "NAN", "NaN"},
        {"STR", {N(-kInf)}, kT, "-INF", "minus infinity"},
        {"STR", {T(u"12")}, kT, "0", "a text has the number 0"},
        {"STR", {B(true)}, kT, "1", "a boolean has the number 1"},
        {"STR", {}, kT, "", "no arguments"},
        {"STR", {N(3.14159), N(0), N(2)}, kT, "3.14", "two decimals"},
        {"STR", {N(2), N(0), N(3)}, kT, "2.000", "padded decimals"},
        {"STR", {N(1234567.891), N(0), N(2)}, kT, "1234567.89", "no group separators"},
        {"STR", {N(-0.001), N(0), N(2)}, kT, "0.00", "no minus zero"},
        {"STR", {N(5), N(0), N(-2)}, kT, "5", "negative decimals count as 0"},
        {"STR", {N(123456789.5), N(0), N(2)}, kT, "123456789.50", "nine digits before the point"},
        {"STR", {N(1234567890), N(0), N(2)}, kT, "1.23456789E9", "ten digits: exponent form"},
        {"STR", {N(1.5e20), N(0), N(2)}, kT, "1.5E20", "exponent form drops trailing zeros"},
        {"STR", {N(kInf), N(0), N(2)}, kT, "INF", "infinity"},
        {"STR", {N(1), N(0), N(1e300)}, kT, "1.000000000000000000", "decimals capped at 18"},
    });
    // VAL takes a comma or a dot as the point and gives 0 for no number or a non-text. VALUEOF
    // splits lines at CR LF, LF or a lone CR, and each line at its first =. It matches the trimmed
    // key in any letter case and reads only the first matching line, even when its value is no
    // number.
    CheckNumberCases({
        {"VAL", {T(u"1,5")}, kN, 1.5, "comma as the point"},
        {"VAL", {T(u"1.5")}, kN, 1.5, "dot as the point"},
        {"VAL", {T(u"-12")}, kN, -12, "negative"},
        {"VAL", {T(u"abc")}, kN, 0, "no number"},
        {"VAL", {T(u"")}, kN, 0, "empty"},
        {"VAL", {N(7)}, kN, 0, "a number"},
        {"VALUEOF", {T(u"a=1\r\nKey = 2,5\nkey=3"), T(u"KEY")}, kN, 2.5, "first match, any letter case, trimmed"},
        {"VALUEOF", {T(u"no equals\rb=4"), T(u"b")}, kN, 4, "lines split at a lone CR"},
        {"VALUEOF", {T(u"a=b=7"), T(u"a")}, kN, 0, "split at the first ="},
        {"VALUEOF", {T(u"k=abc\nk=5"), T(u"k")}, kN, 0, "the first matching line counts even when no number"},
        {"VALUEOF", {T(u"x=1"), T(u"y")}, kN, 0, "no such key"},
        {"VALUEOF", {T(u"\n\nz=9\n"), T(u"z")}, kN, 9, "empty lines"},
        {"VALUEOF", {T(u"k=1"), N(1)}, kN, 0, "a key that is no text"},
        {"VALUEOF", {N(1), T(u"k")}, kN, 0, "lines that are no text"},
        {"VALUEOF", {T(u"k=1")}, kN, 0, "one argument"},
    });
}

TEST(FormulaTextFunctions, IsSameExpress)
{
    // Blanks and ^ ~ [ ] are dropped before comparing. Terms joined only by + or only by * are
    // sorted, with letter case ignored for the order, so b+A matches A+b but A+b does not match
    // B+a. A - or mixed operators keep the order, and the part after = must match. The entries are
    // split at ; and only the first one is reordered. An empty or blank answer, no entries or a
    // non-text answer give 0.
    CheckNumberCases({
        {"ISSAMEEXPRESS", {T(u"3+2=5"), T(u"2+3=5")}, kN, 1, "sum in another order"},
        {"ISSAMEEXPRESS", {T(u"2*3*4"), T(u"4*3*2")}, kN, 1, "product in another order"},
        {"ISSAMEEXPRESS", {T(u"5-3"), T(u"3-5")}, kN, 0, "a difference keeps its order"},
        {"ISSAMEEXPRESS", {T(u"5-3"), T(u"5-3")}, kN, 1, "an equal difference"},
        {"ISSAMEEXPRESS", {T(u"(2+3)"), T(u"2+3")}, kN, 1, "parentheses ignored in sums"},
        {"ISSAMEEXPRESS", {T(u"3 + 2"), T(u"2+3")}, kN, 1, "blanks removed"},
        {"ISSAMEEXPRESS", {T(u"[3]^+~2"), T(u"2+3")}, kN, 1, "^ ~ [ ] removed"},
        {"ISSAMEEXPRESS", {T(u"3+2=6"), T(u"2+3=5")}, kN, 0, "different right part"},
        {"ISSAMEEXPRESS", {T(u"2+3+4"), T(u"4+3")}, kN, 0, "different term count"},
        {"ISSAMEEXPRESS", {T(u"2+3-1"), T(u"3+2-1")}, kN, 0, "mixed operators: no reordering"},
        {"ISSAMEEXPRESS", {T(u"A+b"), T(u"B+a")}, kN, 0, "letter case counts in terms"},
        {"ISSAMEEXPRESS", {T(u"b+A"), T(u"A+b")}, kN, 1, "terms sorted ignoring case"},
        {"ISSAMEEXPRESS", {T(u"3+2"), T(u"2*3;3+2")}, kN, 1, "equal to a later entry"},
        {"ISSAMEEXPRESS", {T(u"3+2"), T(u"1+1;2+3")}, kN, 0, "only the first entry is reordered"},
        {"ISSAMEEXPRESS", {T(u"=5"), T(u"=5")}, kN, 1, "= in first place is all left part"},
        {"ISSAMEEXPRESS", {T(u""), T(u"2+3")}, kN, 0, "empty answer"},
        {"ISSAMEEXPRESS", {T(u"   "), T(u"")}, kN, 0, "answer of blanks only"},
        {"ISSAMEEXPRESS", {T(u"2+3"), T(u"")}, kN, 0, "no entries"},
        {"ISSAMEEXPRESS", {N(5), T(u"5")}, kN, 0, "a number answer"},
        {"ISSAMEEXPRESS", {T(u"5")}, kN, 0, "one argument"},
    });
}

TEST(FormulaTextFunctions, ShuffleStrWithAPinnedRandomSource)
{
    // With two different letters the only other order is ba, so every seed must give it.
    for (uint32_t seed : {0u, 1u, 42u, 123456789u}) {
        platform::TRandom random(seed);
        const TResult r = CallText("SHUFFLESTR", {T(u"ab")}, &random);
        EXPECT_EQ(r.Kind, vk::kText);
        EXPECT_EQ(r.Value.FText, QStringLiteral("ba")) << seed;
    }
    // Texts where no other order exists end with the empty text.
    platform::TRandom random(7);
    for (const char16_t* text : {u"", u"a", u"aaaa", u"ệệ"})
        EXPECT_EQ(CallText("SHUFFLESTR", {T(text)}, &random).Value.FText, QString()) << QString::fromUtf16(text).size();
    // A number argument also gives the empty text.
    EXPECT_EQ(CallText("SHUFFLESTR", {N(12)}, &random).Value.FText, QString());

    // A pinned seed repeats its result.
    platform::TRandom first(99);
    platform::TRandom second(99);
    EXPECT_EQ(CallText("SHUFFLESTR", {T(u"abcdef")}, &first).Value.FText,
              CallText("SHUFFLESTR", {T(u"abcdef")}, &second).Value.FText);
}

TEST(FormulaTextFunctions, ShuffleTextIsAPermutationThatDiffers)
{
    platform::TRandom random(2024);
    QString longText;
    // 300 letters in a repeating a to z; the last check expects the shuffle of this text to be
    // exactly kMaxShuffleText long.
    for (int i = 0; i < 300; ++i)
        longText.append(QChar(u'a' + i % 26));
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("aab"), QStringLiteral("abab"), QString::fromUtf16(u"việt nam"), longText}) {
        for (int round = 0; round < 20; ++round) {
            const QString given = text.left(kMaxShuffleText);
            const QString shuffled = ShuffleText(text, random);
            // Each shuffle is compared with the text cut to kMaxShuffleText. It must differ from
            // it and, once both are sorted, hold the same characters.
            EXPECT_NE(shuffled, given);
            QString a = shuffled;
            QString b = given;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << "same characters";
        }
    }
    EXPECT_EQ(ShuffleText(longText, random).size(), kMaxShuffleText);
}

TEST(FormulaTextFunctions, FixedNumberTextsOnTheirOwn)
{
    // The value is rounded to the given decimals, so -1.26 with one decimal gives -1.3.
    EXPECT_EQ(FormatFixedNumber(-1.26, 1), QStringLiteral("-1.3"));
    // Eight digits before the point with no decimals already give exponent form, with seven
    // significant digits.
    EXPECT_EQ(FormatFixedNumber(-12345678.0, 0), QStringLiteral("-1.234568E7"));
    EXPECT_EQ(FormatFixedNumber(1e300, 18), QStringLiteral("1E300"));
    // Values near the 64-bit limit are written out in full.
    EXPECT_EQ(FormatTruncatedNumber(-9.5e18), QStringLiteral("-9500000000000000000"));
    EXPECT_EQ(FormatTruncatedNumber(9.2e18), QStringLiteral("9200000000000000000"));
}

// Whole formulas through the scanner and the evaluator, with only the text
// family registered.
TResult EvalText(const QString& text, TVariableList* locals = nullptr)
{
    auto formula = ParseFormula(text);
    // No host is given, because only text functions are registered and no scene is needed.
    formula->Prepare(nullptr);
    TResult r;
    // locals lets a formula read the given variables, which is how the variable test reaches $v.
    r.Kind = EvaluateFormula(nullptr, nullptr, locals, *formula, r.Value, &TextTable());
    return r;
}

struct TFormulaCase {
    const char16_t* Text;
    uint8_t Kind;
    double Number; // checked for kinds other than text
    const char16_t* Output; // checked for kind 3
};

TEST(FormulaTextFunctions, FormulasEndToEnd)
{
    // The locale is set for UPPER, and the global random source is seeded with 5 for SHUFFLESTR.
    // Both are restored at the end.
    platform::SetLocaleForTesting(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    // The old seed is saved so other tests keep their random sequence.
    const uint32_t savedSeed = platform::GlobalRandom().Seed();
    platform::GlobalRandom().SetSeed(5);
    // Whole formulas give the same answers as direct calls, and their results combine with
    // operators. Adding texts joins them, CHR(0) adds nothing, and a comparison gives a boolean
    // read as 1.
    const TFormulaCase cases[] = {
        {u"LEFT(\"abc\",0)", kT, 0, u""},
        {u"RIGHT(\"abc\",0)", kT, 0, u"abc"},
        {u"RIGHT(\"abc\",2)", kT, 0, u"bc"},
        {u"SUBSTR(\"abcdef\",0,2)", kT, 0, u"ab"},
        {u"SUBSTR(\"abcdef\",5,10)", kT, 0, u"ef"},
        {u"SUBSTR(\"abcdef\",1)", k0, 0, u""},
        {u"LEADSTR(7,3)", kT, 0, u"007"},
        {u"LEADSTR(1234,2)", kT, 0, u"1234"},
        {u"LEADSTR(-5,4)", kT, 0, u"00-5"},
        {u"AT(\"abcabc\",\"bc\")", kN, 2, nullptr},
        {u"RAT(\"abcabc\",\"bc\")", kN, 5, nullptr},
        {u"SETCHARINSTRING(\"abc\",2,0)", kT, 0, u"a c"},
        {u"SETCHARINSTRING(\"abc\",4,0)", kT, 0, u"abc"},
        {u"STRINGS(\"abc\",0.4)", kT, 0, u""},
        {u"STR(2.7)", kT, 0, u"2"},
        {u"STR(-2.7)", kT, 0, u"-2"},
        {u"STR(3.14159,0,2)", kT, 0, u"3.14"},
        {u"VAL(\"1,5\")", kN, 1.5, nullptr},
        {u"VAL(\"1.5\")", kN, 1.5, nullptr},
        {u"SHUFFLESTR(\"ab\")", kT, 0, u"ba"},
        {u"SHUFFLESTR(\"a\")", kT, 0, u""},
        {u"ISSAMEEXPRESS(\"3+2=5\",\"2+3=5\")", kN, 1, nullptr},
        {u"ISSAMEEXPRESS(\"2*3*4\",\"4*3*2\")", kN, 1, nullptr},
        {u"ISSAMEEXPRESS(\"5-3\",\"3-5\")", kN, 0, nullptr},
        {u"ISSAMEEXPRESS(\"(2+3)\",\"2+3\")", kN, 1, nullptr},
        {u"ISSAMEEXPRESS(\"3 + 2\",\"2+3\")", kN, 1, nullptr},
        {u"UPPER(\"tiếng việt\")", kT, 0, u"TIẾNG VIỆT"},
        {u"VUPPER(\"tiếng việt\")", kT, 0, u"TIẾNG VIỆT"},
        {u"LEN(\"abc\")+1", kN, 4, nullptr},
        {u"STR(5)+\"x\"", kT, 0, u"5x"},
        {u"\"<\"+TRIM(\"  a  \")+\">\"", kT, 0, u"<a>"},
        {u"LEFT(\"abc\",2)=\"ab\"", vk::kBoolean, 1, nullptr},
        {u"REPLICATE(\"ab\",\"x\")", k0, 0, nullptr},
        {u"CHR(65)+CHR(0)+CHR(66)", kT, 0, u"AB"},
        {u"ORD(SPACE(3))", kN, 32, nullptr},
        {u"PLATFORMNAME()", kT, 0, u"WINDOWS"},
        {u"VALUEOF(\"a=1;b=2\",\"a\")", kN, 0, nullptr}, // ";" is no line break
    };
    for (const TFormulaCase& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        SCOPED_TRACE(text.toStdString());
        const TResult r = EvalText(text);
        EXPECT_EQ(r.Kind, c.Kind);
        if (c.Kind == kT) {
            EXPECT_EQ(r.Value.FText, QString::fromUtf16(c.Output));
        } else {
            EXPECT_DOUBLE_EQ(r.Value.FNumber, c.Number);
        }
    }
    // The restores run because every check in the loop is non-fatal.
    platform::GlobalRandom().SetSeed(savedSeed);
    platform::SetLocaleForTesting(QLocale::system());
}

TEST(FormulaTextFunctions, VietnameseCaseOfAVariableLeavesTheVariable)
{
    TVariableList locals;
    locals.AddVar(QStringLiteral("$v"), vk::kText, 0, QString::fromUtf16(u"việt"));
    // Each of these functions returns a new text. Reading $v afterwards must still give the
    // lower-case original.
    for (const char* f : {"VUPPER($v)", "VLOWER($v)", "UPPER($v)", "REPLACE($v,\"v\",\"x\")", "SETCHARINSTRING($v,1,65)"}) {
        SCOPED_TRACE(f);
        // The result is discarded; only the variable is checked.
        EvalText(QString::fromLatin1(f), &locals);
        const TResult r = EvalText(QStringLiteral("$v"), &locals);
        EXPECT_EQ(r.Kind, vk::kText);
        EXPECT_EQ(r.Value.FText, QString::fromUtf16(u"việt"));
    }
    // VUPPER still works on the unchanged variable.
    EXPECT_EQ(EvalText(QStringLiteral("VUPPER($v)"), &locals).Value.FText, QString::fromUtf16(u"VIỆT"));
}

TEST(FormulaTextFunctions, HugeCountsInFormulasEndQuickly)
{
    // Each of these would build gigabytes; they end with the function's
    // failure value instead.
    EXPECT_EQ(EvalText(QStringLiteral("LEN(SPACE(2000000000))")).Value.FNumber, 0);
    // REPLICATE past the cap gives kind none.
    EXPECT_EQ(EvalText(QStringLiteral("REPLICATE(\"abc\",1000000000)")).Kind, vk::kNone);
    EXPECT_EQ(EvalText(QStringLiteral("LEN(LEADSTR(1,2000000000))")).Value.FNumber, 0);
    // 2000 characters lie far under the cap and are built normally.
    EXPECT_EQ(EvalText(QStringLiteral("LEN(REPLICATE(\"ab\",1000))")).Value.FNumber, 2000);
}

TEST(FormulaTextFunctions, MisfitArgumentsNeverBreakAFunction)
{
    // Every function with every pair of awkward values (and a pinned random
    // sample of longer lists) gives a text, number or no value, and no text
    // past the cap.
    const std::vector<TArg> pool = {
        N(0), N(-1), N(2.5), N(65), N(1e300), N(-1e300), N(kNaN), N(kInf), N(-kInf),
        T(u""), T(u"a"), T(u"aa=b;c\r\nd=1"), T(u"(1+2)=3"), T(QString(5000, QLatin1Char('z'))),
        B(true), D(45000.5), None(),
    };
    const char* names[] = {"LEFT", "RIGHT", "SUBSTR", "STRDELETE", "SPACE", "REPLICATE", "LEADSTR",
                           "REPLACE", "SETCHARINSTRING", "CHR", "STRINGS", "SHUFFLESTR", "PLATFORMNAME", "LEN",
                           "AT", "RAT", "ORD", "UPPER", "LOWER", "VUPPER", "VLOWER", "LTRIM", "RTRIM", "TRIM",
                           "STR", "VAL", "VALUEOF", "ISSAMEEXPRESS"};
    platform::TRandom random(31337);
    // Every call must give kind none, number or text, and no text longer than kMaxFormulaText.
    const auto check = [&](const char* name, std::vector<TArg> args) {
        const TResult r = CallText(name, std::move(args), &random);
        EXPECT_TRUE(r.Kind == vk::kNone || r.Kind == vk::kNumber || r.Kind == vk::kText) << name;
        EXPECT_LE(r.Value.FText.size(), kMaxFormulaText) << name;
    };
    const int n = int(pool.size());
    for (const char* name : names) {
        // Each function gets no arguments, each single value and each ordered pair. Then come 300
        // longer lists drawn with the pinned seed, so any failure repeats.
        check(name, {});
        for (int a = 0; a < n; ++a) {
            check(name, {pool[a]});
            for (int b = 0; b < n; ++b)
                check(name, {pool[a], pool[b]});
        }
        for (int round = 0; round < 300; ++round) {
            std::vector<TArg> args;
            const int count = 3 + random.Random(2);
            for (int i = 0; i < count; ++i)
                args.push_back(pool[random.Random(n)]);
            check(name, std::move(args));
        }
    }
}

TEST(FormulaTextFunctions, ARefusedTextLogsOneLine)
{
    // Each formula asks for a text past the 1,048,576 cap: 2,000,000 blanks, 1,200,000 characters
    // from REPLICATE, 2,000,000 from LEADSTR, and 1,100,000 from the REPLACE. Each refusal logs
    // exactly one line containing "refused".
    for (const char* formula : {"SPACE(2000000)", "REPLICATE(\"ab\",600000)", "LEADSTR(1,2000000)",
                                "REPLACE(REPLICATE(\"a\",1100),\"a\",SPACE(1000))"}) {
        SCOPED_TRACE(formula);
        const QStringList lines = test::LinesOf([&] { EvalText(QString::fromLatin1(formula)); });
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().contains(QLatin1String("refused"))) << lines.front().toStdString();
    }
    EXPECT_TRUE(test::LinesOf([] { EvalText(QStringLiteral("SPACE(1048576)")); }).isEmpty()) << "exactly the cap";
}

} // namespace
} // namespace mirelo
