// Formulas: the scanner's token trees, the left-to-right fold with its
// quirks, names bound to a small scene, and malformed texts.

#include "formula_fake_scene.h"

#include "engine/property_codes.h"
#include "platform/clock.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo {
namespace {

using testing::TFakeFormulaScene;

// Test built-ins: ROUND gives its first argument (the one-argument
// convention), LEFT the number of its arguments, NOW the number of arguments
// times 100.
uint8_t EchoFirst(TFormulaCall& call, TFormulaValue& out) { return call.EvaluateAll(out); }
// Reports how many arguments the call has, as a number, without evaluating any of them:
// "LEFT(\"abc\", 2)" gives 2 and "LEFT()" gives 0.
uint8_t CountArgs(TFormulaCall& call, TFormulaValue& out)
{
    out.FNumber = call.Count();
    return vk::kNumber;
}
// Also counts without evaluating, so "NOW()" gives 0 * 100 = 0; a plain "NOW" without parentheses
// is never a call and never reaches it.
uint8_t CountArgsTimes100(TFormulaCall& call, TFormulaValue& out)
{
    out.FNumber = call.Count() * 100;
    return vk::kNumber;
}

// The lambda builds the table once, on the first call, and every Eval shares it; each Add binds a
// handler to the code that the built-in name table gives that name.
const TFormulaFunctionTable& TestFunctions()
{
    // Add refuses names without a code of their own and null handlers, so the three names here
    // must stay in the built-in name table.
    static const TFormulaFunctionTable table = [] {
        TFormulaFunctionTable t;
        t.Add("ROUND", &EchoFirst);
        t.Add("LEFT", &CountArgs);
        t.Add("NOW", &CountArgsTimes100);
        return t;
    }();
    return table;
}

// Kind is the vk code that EvaluateFormula returns; Value is the value it filled in, whose FNumber
// and FText the cases check separately.
struct TResult {
    uint8_t Kind;
    TFormulaValue Value;
};

// Parses, prepares and evaluates in that order, always with the test built-ins; the defaults mean
// no scene, no local variables and no running object.
TResult Eval(const QString& text, TFakeFormulaScene* scene = nullptr, TVariableList* locals = nullptr,
             TVXObjBase* running = nullptr)
{
    auto f = ParseFormula(text);
    // Names are bound here and only here, so a scene change made after Prepare stays unseen until
    // Prepare runs again.
    f->Prepare(scene);
    TResult r;
    r.Kind = EvaluateFormula(scene, running, locals, *f, r.Value, &TestFunctions());
    return r;
}

// Only the kind and FNumber are compared; any text the formula leaves in FText is ignored.
struct TNumberCase {
    const char* Text;
    uint8_t Kind;
    double Value;
};

// Numbers, operators and the scanner's quirks, without a scene.
TEST(Formula, NumbersAndOperatorsFoldFromLeftToRight)
{
    // Only "2^100000000000" expects this; EXPECT_EQ compares doubles exactly, so the fold must
    // give true infinity rather than a large finite value.
    const double inf = std::numeric_limits<double>::infinity();
    // No precedence: the scanner folds each multiplicative run into one group token, then
    // everything runs left to right, so "10-2-3" is (10-2)-3 = 5. Division by zero leaves the
    // value ("5/0" stays 5); ":" cuts toward zero and "%" keeps the dividend's sign ("-7:2" is -3,
    // "-7%3" is -1). For =, <, >, <= and >=, a difference of 0.0009 or less counts as equal and
    // 0.002 does not: "1>0.9995" is false, "1>0.998" true. Operands of bitwise operators and ":"
    // are rounded half to even first ("1.5:1" is 2).
    const TNumberCase cases[] = {
        {"", vk::kNumber, 0},
        {"1+2*3", vk::kNumber, 7},
        {"2*3+1", vk::kNumber, 7},
        {"(1+2)*3", vk::kNumber, 9},
        {"1+(2)*3", vk::kNumber, 9}, // the group's "*" joins the flat list
        {"10-2-3", vk::kNumber, 5},
        {"1 + 2", vk::kNumber, 3},
        {"-3", vk::kNumber, -3},
        {"1-1", vk::kNumber, 0},
        {"1--1", vk::kNumber, 2},
        {"2*-3", vk::kNumber, -3}, // 2 times the empty piece, then -3
        {"7%3", vk::kNumber, 1},
        {"-7%3", vk::kNumber, -1},
        {"7:2", vk::kNumber, 3},
        {"-7:2", vk::kNumber, -3},
        {"2^3", vk::kNumber, 8},
        {"2^0", vk::kNumber, 1},
        {"2^-1", vk::kNumber, 0}, // 2^ is 2 to the empty piece, then -1
        {"(2)^(0-1)", vk::kNumber, 2}, // a negative exponent leaves the value
        {"5/0", vk::kNumber, 5},
        {"5%0", vk::kNumber, 5},
        {"5:0", vk::kNumber, 5},
        {"1/4", vk::kNumber, 0.25},
        {"6&3", vk::kNumber, 2},
        {"6|3", vk::kNumber, 7},
        {"6~3", vk::kNumber, 5},
        {"(5)!0", vk::kNumber, -1},
        {"2.5&1", vk::kNumber, 0}, // Round(2.5) is 2
        {"3.5&1", vk::kNumber, 0}, // Round(3.5) is 4
        {"1.5:1", vk::kNumber, 2},
        {"1=1.0005", vk::kBoolean, 1},
        {"1#1.0005", vk::kBoolean, 1},
        {"1#1", vk::kBoolean, 0},
        {"1>0.9995", vk::kBoolean, 0},
        {"1>0.998", vk::kBoolean, 1},
        {"1<1.0009", vk::kBoolean, 0},
        {"1>=1.0009", vk::kBoolean, 1},
        {"1<=0.9991", vk::kBoolean, 1},
        {"1<=0.998", vk::kBoolean, 0},
        {"1<>2", vk::kBoolean, 1}, // "<>" is "<"
        {"2<>1", vk::kBoolean, 0},
        {"1+2>2", vk::kBoolean, 1},
        {"2<1+2", vk::kBoolean, 2}, // (2<1) is 0, then +2: still a boolean
        {"3=3=1", vk::kBoolean, 1},
        {"(2<1)=(2<1)", vk::kBoolean, 0}, // a boolean right-hand side is ignored
        {"(1<2)=(3<4)", vk::kBoolean, 1},
        {".5", vk::kNumber, 0.5},
        {"1.2.3", vk::kNumber, 1.2},
        {"1e5", vk::kNumber, 0}, // a name naming nothing
        {"(4)b", vk::kNumber, 4}, // the b after ")" is dropped
        {"(1+2", vk::kNumber, 3}, // a group never closed stays in the tree
        {"1)+2", vk::kNumber, 1}, // a stray ")" is dropped
        {"1,2", vk::kNumber, 1},  // a stray "," is dropped
        {"(1,2)", vk::kNumber, 1},
        {"99999999999999999999&1", vk::kNumber, 1}, // saturated before the bitwise and
        {"(0-99999999999999999999999)%(0-1)", vk::kNumber, 0},
        {"(0-99999999999999999999999):(0-1)", vk::kNumber, 9223372036854775807.0},
        {"2^100000000000", vk::kNumber, inf},
        {"1^99999999999", vk::kNumber, 1},
        {"\"abc", vk::kNumber, 0}, // a literal never closed gives no token
        {"2*(3+4)", vk::kNone, 0}, // a user function named 2*
        {"-(1+2)", vk::kNone, 0},  // a user function named -
        {"1+Unknown(2)", vk::kNumber, 1},
        {"PROC(1,2)", vk::kNumber, 0},
        {"ROUND(4)*2", vk::kNumber, 8},
        {"round(1.5)", vk::kNumber, 1.5}, // names are case-insensitive: the test ROUND echoes
        {"ROUND(4,5)", vk::kNumber, 4},
        {"LEFT(\"abc\", 2)", vk::kNumber, 2},
        {"LEFT(\"a,b\")", vk::kNumber, 1},
        {"LEFT(1,(2,3),4)", vk::kNumber, 3},
        {"LEFT()", vk::kNumber, 0},
        {"LEFT( )", vk::kNumber, 0},
        {"NOW()", vk::kNumber, 0},
        {"NOW", vk::kNumber, 0}, // without parentheses: an object named NOW
        {"1+LEFT(1,2)*3", vk::kNumber, 9}, // (1+2)*3: the call's "*" joins the flat list
        {"ROUND(ROUND(ROUND(2)))", vk::kNumber, 2},
        {"SIN(1)", vk::kNone, 0}, // a built-in not in the table gives no value
    };
    // Each text runs without a scene or local variables, so any name reads as a missing object or
    // a missing function.
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TResult r = Eval(QString::fromUtf8(c.Text));
        EXPECT_EQ(r.Kind, c.Kind);
        EXPECT_EQ(r.Value.FNumber, c.Value);
    }
}

// Number is checked as well because a text result still carries its numeric accumulator:
// "\"ab\"+1" keeps the text "ab" and leaves 0+1 in FNumber.
struct TTextCase {
    const char* Text;
    uint8_t Kind;
    double Number;
    const char* Output;
};

// The first operand decides the kind: text first stays text, number first stays a number while the
// later text still lands in FText. Text comparisons go by code unit and are case-sensitive, so
// "\"a\">\"B\"" holds because lower-case letters sort above upper-case ones.
TEST(Formula, TextLiteralsKeepTheFirstKindAndCompareOrdinally)
{
    const TTextCase cases[] = {
        {"\"ab\"", vk::kText, 0, "ab"},
        {"\"a b\"", vk::kText, 0, "a b"}, // blanks inside a literal stay
        {"\"ab\"+1", vk::kText, 1, "ab"}, // the number output holds the leftover 0+1
        {"\"ab\"+\"cd\"+\"e\"", vk::kText, 0, "abcde"},
        {"1+\"ab\"", vk::kNumber, 1, "ab"},
        {"\"ab\"=\"ab\"", vk::kBoolean, 1, "ab"},
        {"\"ab\"=\"AB\"", vk::kBoolean, 0, "ab"},
        {"\"ab\"#\"AB\"", vk::kBoolean, 1, "ab"},
        {"\"a\">\"B\"", vk::kBoolean, 1, "a"},
        {"\"a\"<\"b\"", vk::kBoolean, 1, "a"},
        {"\"b\"<=\"b\"", vk::kBoolean, 1, "b"},
        {"\"a\"\"b\"", vk::kText, 0, "a"}, // two literals, no operator between them
        {"\"a\"-1", vk::kText, 1, "a"},    // the "-" after the quote is the sign of -1
        {"\"x\"*2", vk::kText, 0, "x"},    // 0 * 2
        {"ROUND(\"q\")+\"r\"", vk::kText, 0, "qr"},
        {"ab\"cd\"", vk::kText, 0, "abcd"}, // the name text runs into the literal
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TResult r = Eval(QString::fromUtf8(c.Text));
        EXPECT_EQ(r.Kind, c.Kind);
        EXPECT_EQ(r.Value.FNumber, c.Number);
        EXPECT_EQ(r.Value.FText, QString::fromUtf8(c.Output));
    }
}

TEST(FormulaScanner, BuildsTheTreeShapes)
{
    // The operator is stored on its left-hand token, so "a>=b" gives two top-level tokens and ">="
    // sits on "a".
    auto f = ParseFormula(QStringLiteral("a>=b"));
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->GetItems(0)->ttkOperator, fop::kGreaterEqual);
    EXPECT_EQ(f->GetItems(0)->ttkString, QStringLiteral("a"));
    EXPECT_EQ(f->GetItems(1)->ttkType, tk::kName);
    // Indexes outside 0..Count()-1 give nullptr in both directions instead of failing.
    EXPECT_EQ(f->GetItems(2), nullptr);
    EXPECT_EQ(f->GetItems(-1), nullptr);

    f = ParseFormula(QStringLiteral("a<=b"));
    EXPECT_EQ(f->GetItems(0)->ttkOperator, fop::kLessEqual);

    // A multiplicative term: one group token holding the pieces.
    f = ParseFormula(QStringLiteral("a*2/c+1"));
    // "a*2/c+1" has two top-level tokens: the group for a*2/c, carrying the "+" to the following
    // 1, and the 1 itself.
    ASSERT_EQ(f->Count(), 2);
    const TToken* term = f->GetItems(0);
    EXPECT_EQ(term->ttkType, tk::kNumber);
    EXPECT_EQ(term->ttkOperator, fop::kAdd);
    ASSERT_TRUE(term->ttkChildExpr);
    // Inside the group each piece carries the operator to its right, and the last piece, c,
    // carries fop::kNone.
    ASSERT_EQ(term->ttkChildExpr->Count(), 3);
    EXPECT_EQ(term->ttkChildExpr->GetItems(0)->ttkOperator, fop::kMultiply);
    EXPECT_EQ(term->ttkChildExpr->GetItems(1)->ttkValue, 2);
    EXPECT_EQ(term->ttkChildExpr->GetItems(1)->ttkOperator, fop::kDivide);
    EXPECT_EQ(term->ttkChildExpr->GetItems(2)->ttkOperator, fop::kNone);

    // A call: its argument list holds one token per argument.
    f = ParseFormula(QStringLiteral("LEFT($s, 2)+\"x\""));
    ASSERT_EQ(f->Count(), 2);
    const TToken* call = f->GetItems(0);
    EXPECT_EQ(call->ttkType, GetFunctionCode(QStringLiteral("LEFT")));
    // Pins the code that the name table gives LEFT, so any reordering of that table shows up here
    // and in the table lookups below.
    EXPECT_EQ(call->ttkType, 21);
    EXPECT_EQ(call->ttkOperator, fop::kAdd);
    ASSERT_EQ(call->ttkChildExpr->Count(), 2);
    // Each argument is a token whose own child expression holds the argument's pieces, which is
    // why the 2 sits one level deeper.
    EXPECT_EQ(call->ttkChildExpr->GetItems(1)->ttkChildExpr->GetItems(0)->ttkValue, 2);

    // Unknown names call user functions; "(" after text makes it a call name.
    f = ParseFormula(QStringLiteral("$a*ROUND(x)"));
    // Everything before the "(" becomes the call name, operators included, so "$a*ROUND(x)" calls
    // a user function named "$a*ROUND".
    EXPECT_EQ(f->GetItems(0)->ttkType, kUserFunctionArgsCode);
    EXPECT_EQ(f->GetItems(0)->ttkFieldname, QStringLiteral("$a*ROUND"));
    f = ParseFormula(QStringLiteral("Foo()"));
    // Empty parentheses give kUserFunctionCode; a call with arguments gives kUserFunctionArgsCode,
    // as FUNC1(1) shows.
    EXPECT_EQ(f->GetItems(0)->ttkType, kUserFunctionCode);
    f = ParseFormula(QStringLiteral("FUNC1(1)"));
    EXPECT_EQ(f->GetItems(0)->ttkType, kUserFunctionArgsCode);
    EXPECT_EQ(f->GetItems(0)->ttkFieldname, QStringLiteral("FUNC1"));
    f = ParseFormula(QStringLiteral("Ball . X"));
    // Blanks are removed before scanning, so spaces around the dot leave the single name "Ball.X".
    EXPECT_EQ(f->GetItems(0)->ttkString, QStringLiteral("Ball.X"));
}

TEST(FormulaScanner, FunctionCodesFollowTheNameTable)
{
    EXPECT_EQ(GetFunctionCode(QStringLiteral("INT")), 6);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("round")), 7);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("SubStr")), 33);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("NOW")), 146);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("RNDNUMBERS")), 153);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("SOUNDIDOF")), 161);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("PROC")), 162);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("FUNC1")), 163);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("FUNC2")), 164);
    // Unknown names give 163, the same code as FUNC1; only whole names match, so a prefix ("LEF")
    // or a longer name ("LEFTX") also falls through to 163.
    EXPECT_EQ(GetFunctionCode(QStringLiteral("NOSUCH")), 163);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("LEF")), 163);
    EXPECT_EQ(GetFunctionCode(QStringLiteral("LEFTX")), 163);
    EXPECT_EQ(GetFunctionCode(QString()), 163);
    // The first letter is a long s, whose upper case is S, yet it is not folded, so the name is
    // not read as SIN.
    EXPECT_EQ(GetFunctionCode(QString::fromUtf8("ſIN")), 163); // only ASCII letters fold
    // Every code from the first built-in up to FUNC1 must survive a round trip through
    // FunctionName and GetFunctionCode.
    for (uint16_t code = kFirstFunctionCode; code <= kUserFunctionArgsCode; ++code) {
        if (code == kUserFunctionArgsCode)
            continue; // FUNC2 reads as 164 too, but the lookup of a name without "(" gives 163 for FUNC1 only
        EXPECT_EQ(GetFunctionCode(FunctionName(code)), code) << FunctionName(code).toStdString();
    }
    // Codes outside that range have no name: 5 lies below it and 165 lies above it.
    EXPECT_TRUE(FunctionName(5).isEmpty());
    EXPECT_TRUE(FunctionName(165).isEmpty());

    TFormulaFunctionTable table;
    // NOSUCH falls back to 163 and PROC is refused as well, so neither gets a slot; a null handler
    // is refused too, while the lower-case "left" finds code 21.
    EXPECT_FALSE(table.Add("NOSUCH", &CountArgs));
    EXPECT_FALSE(table.Add("PROC", &CountArgs));
    EXPECT_FALSE(table.Add("LEFT", nullptr));
    EXPECT_TRUE(table.Add("left", &CountArgs));
    EXPECT_EQ(table.Find(21), &CountArgs);
    EXPECT_EQ(table.Find(22), nullptr);
    EXPECT_EQ(table.Find(9999), nullptr);
    // Counts only the Add calls that succeeded.
    EXPECT_EQ(table.RegisteredCount(), 1);
}

TEST(FormulaScanner, RemoveBlanksKeepsBlanksInsideQuotes)
{
    // Spaces outside quotes go, spaces inside a quoted literal stay, and tabs are not treated as
    // blanks.
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" a + \" b c \" + d ")), QStringLiteral("a+\" b c \"+d"));
    EXPECT_EQ(RemoveBlanks(QStringLiteral("a\tb")), QStringLiteral("a\tb"));
    // A quote that is never closed keeps everything after it as it is.
    EXPECT_EQ(RemoveBlanks(QStringLiteral("\"a b")), QStringLiteral("\"a b"));
}

// Malformed and oversized texts end quickly with a value and never crash.
TEST(FormulaScanner, MalformedTextsStayWithinTheLimits)
{
    // 200 nested groups go past the nesting limit; the existing comment explains why the 1 is
    // never read.
    QString deep = QString(200, u'(') + QStringLiteral("1") + QString(200, u')');
    TResult r = Eval(deep);
    EXPECT_EQ(r.Kind, vk::kNumber);
    EXPECT_EQ(r.Value.FNumber, 0); // scanning stopped at the 51st level, before the 1

    // 49 levels stay within the limit, so the value passes through every group unchanged.
    QString fifty = QString(49, u'(') + QStringLiteral("7") + QString(49, u')');
    EXPECT_EQ(Eval(fifty).Value.FNumber, 7);

    QString calls;
    for (int i = 0; i < 100; ++i)
        calls += QStringLiteral("ROUND(");
    calls += QStringLiteral("3") + QString(100, u')');
    r = Eval(calls);
    EXPECT_EQ(r.Kind, vk::kNumber); // 25 calls fit; the 25th has an empty argument left
    EXPECT_EQ(r.Value.FNumber, 0);

    // A name of 600 characters is kept as one token, cut to kMaxFormulaTerm.
    QString longTerm = QString(600, u'x');
    auto f = ParseFormula(longTerm);
    ASSERT_EQ(f->Count(), 1);
    EXPECT_EQ(f->GetItems(0)->ttkString.size(), kMaxFormulaTerm);

    // A 700-character literal is cut to kMaxFormulaTerm as well, yet scanning resumes after its
    // closing quote, so the "+\"z\"" still yields a second token.
    f = ParseFormula(QStringLiteral("\"") + QString(700, u'y') + QStringLiteral("\"+\"z\""));
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->GetItems(0)->ttkString.size(), kMaxFormulaTerm);
    EXPECT_EQ(f->GetItems(1)->ttkString, QStringLiteral("z"));

    // A source one character longer than kMaxFormulaSource is not scanned at all and gives an
    // empty formula.
    EXPECT_EQ(ParseFormula(QString(kMaxFormulaSource + 1, u'1'))->Count(), 0);

    const char* odd[] = {")", ")))((", "((((", ",,,", "(,)", "a(b(c(", "\"", "\"\"\"", "()()()", "(a)(b)(c)",
                         "-", "--", "*", "^^^", "1/", "LEFT(,)", "LEFT(1,)", "(1)(", "ROUND())(1)", "<=>=<", "#"};
    // The only requirement for these texts is that they end with one of the four ordinary kinds
    // and do not crash.
    for (const char* text : odd) {
        SCOPED_TRACE(text);
        TResult res = Eval(QString::fromUtf8(text));
        EXPECT_TRUE(res.Kind == vk::kNumber || res.Kind == vk::kNone || res.Kind == vk::kText
                    || res.Kind == vk::kBoolean);
    }
}

// Ball runs each formula (through Run) and Box is the scene's current object; the local,
// scene-global and application variables repeat some names so that the order of lookup can be
// checked.
class FormulaNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The property code is looked up by name; if the lookup fails, the ASSERT stops SetUp
        // before any object gets a value.
        XCode = uint16_t(GetPropertyCode(QStringLiteral("XPos")));
        ASSERT_GT(XCode, 0);
        Ball = Scene.AddObject(QStringLiteral("Ball"));
        Ball->SetValue(XCode, 5, QString(), nullptr);
        Box = Scene.AddObject(QStringLiteral("Box"));
        Box->SetValue(XCode, 9, QString(), nullptr);
        Scene.Current = Box;
        Locals.AddVar(QStringLiteral("$n"), vk::kNumber, -1);
        Locals.AddVar(QStringLiteral("$s"), vk::kText, 0, QStringLiteral("hello"));
        Locals.AddVar(QStringLiteral("$obj"), vk::kObject, 0, QString(), Ball);
        Locals.AddVar(QStringLiteral("$obj2"), vk::kObject, 0, QString(), Box);
        Locals.AddVar(QStringLiteral("$num"), vk::kNumber, 3);
        Locals.AddVar(QStringLiteral("$h"), vk::kNumber, 1);
        // Kind 0 is no value kind, so "$untyped" evaluates to vk::kNone even though it holds 8.
        Locals.AddVar(QStringLiteral("$untyped"), 0, 8);
        // "$h" is both local (1) and scene-global (2), and "$g" is both scene-global (7) and an
        // application variable (70), so the cases can show which lookup wins.
        Scene.Globals.AddVar(QStringLiteral("$h"), vk::kNumber, 2);
        Scene.Globals.AddVar(QStringLiteral("$g"), vk::kNumber, 7);
        Scene.AppVars.AddVar(QStringLiteral("$g"), vk::kNumber, 70);
        Scene.AppVars.AddVar(QStringLiteral("$app"), vk::kNumber, 9);
        Scene.Numbers[78] = 11;  // @Value1
        // "@PositionX" is expected to read 30 from this -30.
        Scene.Numbers[159] = -30; // scroll position
        Scene.Texts[148] = QStringLiteral("evt");
    }

    // With withLocals false the local list is passed as null; the WithoutLocalVariables case shows
    // that variable names then read 0 and log nothing.
    TResult Run(const QString& text, bool withLocals = true)
    {
        return Eval(text, &Scene, withLocals ? &Locals : nullptr, Ball);
    }

    uint16_t XCode = 0;
    TFakeFormulaScene Scene;
    TVariableList Locals;
    TVXObjBase* Ball = nullptr;
    TVXObjBase* Box = nullptr;
};

TEST_F(FormulaNames, NamesReadVariablesObjectsPropertiesAndSceneValues)
{
    const TNumberCase cases[] = {
        {"Ball.XPos", vk::kNumber, 5},
        {"Ball . XPos", vk::kNumber, 5},
        {"THIS.XPos", vk::kNumber, 5},
        {"this.XPos", vk::kNumber, 5},
        {"CURRENT.XPos", vk::kNumber, 9},
        {"Box.XPos-Ball.XPos", vk::kNumber, 4},
        {"Nobody.XPos", vk::kNumber, 0},
        {"$n", vk::kNumber, -1},
        {"2^$n", vk::kNumber, 2},
        {"-$n", vk::kNumber, 0}, // names nothing
        {"0-$n", vk::kNumber, 1},
        {"$h", vk::kNumber, 1},   // the local hides the global
        {"$g", vk::kNumber, 7},   // the scene global hides the application variable
        {"$app", vk::kNumber, 9},
        {"$G", vk::kNumber, 7},   // variable names ignore letter case
        {"$obj.XPos", vk::kNumber, 5},
        {"$num*2+1", vk::kNumber, 7},       // names inside a multiplicative term are bound too
        {"Ball.XPos*Box.XPos", vk::kNumber, 45},
        {"1+$s", vk::kNumber, 1},           // a text does not add to a number
        {"$obj.$Score", vk::kNumber, 42},
        {"$num.XPos", vk::kNumber, 0}, // a number variable holding no object
        {"$untyped", vk::kNone, 0},
        {"$missing", vk::kNumber, 0},
        {"Ball.@Value1", vk::kNumber, 11},
        {"@Value1", vk::kNumber, 11},
        {"@Value2", vk::kNumber, 0},
        {"@PositionX", vk::kNumber, 30},
        {"@Testing", vk::kNumber, 0},
        {"@Designing", vk::kNumber, 0},
        {"@Result", vk::kNumber, 0},
        {"@NoSuchValue", vk::kNumber, 0},
        {"Ball.$Score", vk::kNumber, 42},
        {"$obj=$obj", vk::kBoolean, 1},
        {"$obj=$obj2", vk::kBoolean, 0},
        {"$obj#$obj2", vk::kBoolean, 1},
        {"$obj+$obj2", vk::kNumber, ObjectNumber(Ball) + ObjectNumber(Box)},
        {"Twice(4)+1", vk::kNumber, 9},
        {"twice(Twice(1))", vk::kNumber, 4},
        {"Unknown(4)", vk::kNone, 0},
        {"Shout()", vk::kText, 0},
    };
    // These are added before the loop, and each Run prepares its formula afresh, so the names
    // bind. "Twice(4)+1" gives 4*2+1 = 9, and "twice(Twice(1))" gives (1*2)*2 = 4 in any letter
    // case.
    Scene.AddFunction(QStringLiteral("Twice"), QStringLiteral("$p*2"));
    Scene.AddFunction(QStringLiteral("Shout"), QStringLiteral("\"HEY\""), vk::kText);
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TResult r = Run(QString::fromUtf8(c.Text));
        EXPECT_EQ(r.Kind, c.Kind);
        EXPECT_EQ(r.Value.FNumber, c.Value);
    }
    // "$obj.$Score" and "Ball.$Score" each ask the scene for Ball's Score once, and the "$" is not
    // part of the field name passed on.
    EXPECT_EQ(Scene.FieldReads, (QStringList{QStringLiteral("Ball.Score"), QStringLiteral("Ball.Score")}));
    // Only "$missing" logs a line; unknown objects such as "Nobody" and unknown "@" names read 0
    // without a log line.
    EXPECT_EQ(Scene.Log, QStringList{QStringLiteral("Variable not found: $missing")});
}

TEST_F(FormulaNames, ObjectsTextsAndTheValueOfAnObjectName)
{
    TResult r = Run(QStringLiteral("Ball"));
    EXPECT_EQ(r.Kind, vk::kObject);
    EXPECT_EQ(r.Value.FObject.Get(), Ball);
    // An object result also carries its ObjectNumber in FNumber, which is why "$obj+$obj2" adds
    // two object numbers.
    EXPECT_EQ(r.Value.FNumber, ObjectNumber(Ball));

    r = Run(QStringLiteral("Ball.Unknown")); // an unknown property gives the object
    EXPECT_EQ(r.Kind, vk::kObject);
    EXPECT_EQ(r.Value.FObject.Get(), Ball);

    r = Run(QStringLiteral("$obj"));
    EXPECT_EQ(r.Kind, vk::kObject);
    EXPECT_EQ(r.Value.FObject.Get(), Ball);

    r = Run(QStringLiteral("THIS"));
    EXPECT_EQ(r.Value.FObject.Get(), Ball);

    r = Run(QStringLiteral("$s+\"!\""));
    EXPECT_EQ(r.Kind, vk::kText);
    EXPECT_EQ(r.Value.FText, QStringLiteral("hello!"));

    r = Run(QStringLiteral("@EventString"));
    EXPECT_EQ(r.Kind, vk::kText);
    EXPECT_EQ(r.Value.FText, QStringLiteral("evt"));

    r = Run(QStringLiteral("@DecimalChar"));
    EXPECT_EQ(r.Kind, vk::kText);
    // Only the length is checked: the separator is one character.
    EXPECT_EQ(r.Value.FText.size(), 1);

    // Each TEST_F gets a new fixture, so Shout has to be added again here.
    Scene.AddFunction(QStringLiteral("Shout"), QStringLiteral("\"HEY\""), vk::kText);
    r = Run(QStringLiteral("Shout()+\"!\""));
    EXPECT_EQ(r.Kind, vk::kText);
    EXPECT_EQ(r.Value.FText, QStringLiteral("HEY!"));
}

TEST_F(FormulaNames, WithoutLocalVariablesNamesOfVariablesGiveZeroQuietly)
{
    TResult r = Run(QStringLiteral("$g"), false);
    EXPECT_EQ(r.Kind, vk::kNumber);
    EXPECT_EQ(r.Value.FNumber, 0);
    EXPECT_EQ(Run(QStringLiteral("$obj.XPos"), false).Value.FNumber, 0);
    // Neither "$g" nor "$obj.XPos" logs anything when there are no local variables.
    EXPECT_TRUE(Scene.Log.isEmpty());
}

TEST_F(FormulaNames, FreedObjectsReadAsNone)
{
    // Both the name Ball and the variable $obj are bound at Prepare, and before the removal they
    // read 5 + 5 = 10.
    auto f = ParseFormula(QStringLiteral("Ball.XPos+$obj.XPos"));
    f->Prepare(&Scene);
    TFormulaValue before;
    EXPECT_EQ(EvaluateFormula(&Scene, nullptr, &Locals, *f, before), vk::kNumber);
    EXPECT_EQ(before.FNumber, 10);
    // Once Ball leaves the scene's object map, both references read as having no value and add
    // nothing, so the sum drops from 10 to 0.
    Scene.Objects.erase(QStringLiteral("Ball"));
    TFormulaValue after;
    EXPECT_EQ(EvaluateFormula(&Scene, nullptr, &Locals, *f, after), vk::kNumber);
    EXPECT_EQ(after.FNumber, 0);
}

TEST_F(FormulaNames, NamesAreBoundOnceAtPreparation)
{
    auto f = ParseFormula(QStringLiteral("Late.XPos+Later(1)"));
    f->Prepare(&Scene);
    TVXObjBase* late = Scene.AddObject(QStringLiteral("Late"));
    late->SetValue(XCode, 4, QString(), nullptr);
    Scene.AddFunction(QStringLiteral("Later"), QStringLiteral("100"));
    TFormulaValue v;
    EXPECT_EQ(EvaluateFormula(&Scene, nullptr, &Locals, *f, v), vk::kNumber);
    EXPECT_EQ(v.FNumber, 0); // neither the object nor the function existed at preparation
    // A second Prepare sees the late object and function: 4 + 100 = 104.
    f->Prepare(&Scene);
    v = {};
    EvaluateFormula(&Scene, nullptr, &Locals, *f, v);
    EXPECT_EQ(v.FNumber, 104);
}

TEST_F(FormulaNames, ProcCallsDoNotEvaluateTheirArguments)
{
    Scene.AddFunction(QStringLiteral("Count"), QStringLiteral("1"));
    // PROC evaluates to 0 and, as the call counter shows, runs none of its arguments.
    EXPECT_EQ(Run(QStringLiteral("PROC(Count(1), Count(2))")).Value.FNumber, 0);
    EXPECT_EQ(Scene.Functions["COUNT"]->Calls, 0);
    // The echo of the first argument gives Count's body, 1; Calls is cumulative, so the 2 counts
    // only this ROUND call.
    EXPECT_EQ(Run(QStringLiteral("ROUND(Count(1), Count(2))")).Value.FNumber, 1);
    EXPECT_EQ(Scene.Functions["COUNT"]->Calls, 2); // later arguments run for their effects
}

TEST_F(FormulaNames, RunawayRecursionOfUserFunctionsEnds)
{
    Scene.AddFunction(QStringLiteral("Forever"), QStringLiteral("Forever($p+1)+1"));
    TResult r = Run(QStringLiteral("Forever(0)"));
    EXPECT_EQ(r.Kind, vk::kNumber);
    // The upper bound shows the recursion was stopped by the depth limit; the lower bound shows it
    // really did recurse.
    EXPECT_LE(Scene.Functions["FOREVER"]->Calls, kMaxFormulaDepth);
    EXPECT_GT(Scene.Functions["FOREVER"]->Calls, 10);
}

TEST_F(FormulaNames, TextsGrowNoFurtherThanTheCap)
{
    Locals.AddVar(QStringLiteral("$big"), vk::kText, 0, QString(600000, u'b'));
    // Three copies of 600000 characters would make 1800000 characters; the result stops at
    // kMaxFormulaText.
    TResult r = Run(QStringLiteral("$big+$big+$big"));
    EXPECT_EQ(r.Kind, vk::kText);
    EXPECT_EQ(r.Value.FText.size(), kMaxFormulaText);
}

TEST_F(FormulaNames, TimeOfDayComesFromTheClock)
{
    // The clock gives days plus a fraction of a day: 13 h 4 min 5.25 s divided by 86400.
    platform::SetClockForTesting([] { return platform::EncodeDate(2026, 3, 2) + (13 * 3600 + 4 * 60 + 5.25) / 86400.0; });
    EXPECT_EQ(Run(QStringLiteral("@Hour")).Value.FNumber, 13);
    EXPECT_EQ(Run(QStringLiteral("@Minute")).Value.FNumber, 4);
    EXPECT_EQ(Run(QStringLiteral("@Second")).Value.FNumber, 5);
    // The 0.25 s left over after the whole seconds reads as 250.
    EXPECT_EQ(Run(QStringLiteral("@Milisecond")).Value.FNumber, 250);
    // Puts the real clock back so that later code does not see the fixed time; EXPECT failures do
    // not return early, so this line always runs.
    platform::SetClockForTesting({});
}

TEST(FormulaOperators, ObjectsAndValuelessRightHandSides)
{
    TFormulaValue acc;
    acc.FNumber = 3;
    uint8_t kind = vk::kNumber;
    TFormulaValue none;
    // ApplyFormulaOperator folds one right-hand value into acc and may change kind; a valueless
    // right-hand side leaves both alone for "+".
    ApplyFormulaOperator(fop::kAdd, vk::kNone, none, acc, kind);
    EXPECT_EQ(acc.FNumber, 3);
    EXPECT_EQ(kind, vk::kNumber);
    // A comparison with a valueless right-hand side leaves acc at 3 but still turns the kind into
    // boolean.
    ApplyFormulaOperator(fop::kGreater, vk::kNone, none, acc, kind);
    EXPECT_EQ(acc.FNumber, 3); // ignored, but the kind is a comparison's
    EXPECT_EQ(kind, vk::kBoolean);

    TFormulaValue boolean;
    boolean.FNumber = 1;
    kind = vk::kNumber;
    // A boolean right-hand side is ignored by arithmetic operators, so acc stays 3 after both "*"
    // and "+".
    ApplyFormulaOperator(fop::kMultiply, vk::kBoolean, boolean, acc, kind);
    EXPECT_EQ(acc.FNumber, 3);
    ApplyFormulaOperator(fop::kAdd, vk::kBoolean, boolean, acc, kind);
    EXPECT_EQ(acc.FNumber, 3);

    TFormulaValue nan;
    nan.FNumber = std::nan("");
    acc.FNumber = 1;
    // With NaN on the right, "=" gives 0, while ">=" and "#" both give 1, as the next two checks
    // pin down.
    ApplyFormulaOperator(fop::kEqual, vk::kNumber, nan, acc, kind);
    EXPECT_EQ(acc.FNumber, 0);
    acc.FNumber = 1;
    ApplyFormulaOperator(fop::kGreaterEqual, vk::kNumber, nan, acc, kind);
    EXPECT_EQ(acc.FNumber, 1);
    acc.FNumber = 1;
    ApplyFormulaOperator(fop::kNotEqual, vk::kNumber, nan, acc, kind);
    EXPECT_EQ(acc.FNumber, 1);
    acc.FNumber = std::nan("");
    ApplyFormulaOperator(fop::kAnd, vk::kNumber, boolean, acc, kind); // NaN rounds to 0
    EXPECT_EQ(acc.FNumber, 0);
}

TEST(FormulaFunctions, FixedCallsHandBackTheirArguments)
{
    // 21 is LEFT's code; the arguments are prebuilt values, so a built-in can be called without
    // parsing a formula.
    TFixedFormulaCall call(21, {TFixedFormulaCall::Text(QStringLiteral("abc")), TFixedFormulaCall::Number(2)});
    TFormulaValue v;
    EXPECT_EQ(call.Count(), 2);
    // Evaluate counts from 0, so index 1 is the number 2 and index 2, past the end, gives
    // vk::kNone.
    EXPECT_EQ(call.Evaluate(1, v), vk::kNumber);
    EXPECT_EQ(v.FNumber, 2);
    EXPECT_EQ(call.Evaluate(2, v), vk::kNone);
    // EvaluateAll hands back the first argument's kind and value, the text "abc".
    EXPECT_EQ(call.EvaluateAll(v), vk::kText);
    EXPECT_EQ(v.FText, QStringLiteral("abc"));
    EXPECT_EQ(call.Reads(), (std::vector<int>{1, 2}));
}

} // namespace
} // namespace mirelo

namespace mirelo {
namespace {

// Variable names match once upper-cased: ASCII names in any case, a name given
// without its "$", the first of two equal names, and letters whose upper case
// is another letter or grows.
TEST(VariableList, NamesMatchOnceUpperCased)
{
    TVariableList list;
    TVariableItem* count = list.AddVar(QStringLiteral("$Count"), vk::kNumber, 1);
    // A second name equal to the first once upper-cased is still added, but GetVar returns the
    // first one, count.
    list.AddVar(QStringLiteral("$COUNT"), vk::kNumber, 2);
    // The long s upper-cases to S, so "$SUM" and "$sum" both find this variable.
    TVariableItem* longS = list.AddVar(QStringLiteral("$ſum"), vk::kNumber, 3);
    // ß upper-cases to "SS", so "$STRASSE" matches while "$strase", with one s, does not.
    TVariableItem* street = list.AddVar(QStringLiteral("$straße"), vk::kNumber, 4);
    struct TCase {
        const char16_t* Name;
        TVariableItem* Found;
    };
    const TCase cases[] = {
        { u"$count", count },
        { u"count", count },
        { u"$COUNt", count },
        { u"$coun", nullptr },
        { u"$counts", nullptr },
        { u"$SUM", longS },
        { u"$sum", longS },
        { u"$STRASSE", street },
        { u"$strasse", street },
        { u"$strase", nullptr },
        { u"", nullptr },
    };
    // Names given without the leading "$" also match, as "count" shows, while the empty name finds
    // nothing.
    for (const TCase& c : cases)
        EXPECT_EQ(list.GetVar(QString::fromUtf16(c.Name)), c.Found) << QString::fromUtf16(c.Name).toStdString();
}

} // namespace
} // namespace mirelo
