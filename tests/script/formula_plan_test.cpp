// Flat plans of number-only formulas: whatever a plan answers, the token walk
// answers the same, and a plan steps aside when it cannot answer.

#include "formula_fake_scene.h"

#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace mirelo {
namespace {

using testing::TFakeFormulaScene;

// Compares bit patterns, so 0 and -0 differ while any two NaNs count as equal whatever their
// payload.
bool SameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

class FormulaPlan : public ::testing::Test {
protected:
    // Locals cover several kinds: plain numbers, a zero, text "12", $u with kind 0 instead of
    // vk::kNumber, and an object bound to the scene's Ball; globals and app variables sit in
    // separate lists.
    FormulaPlan()
    {
        Locals.AddVar(QStringLiteral("$a"), vk::kNumber, 6);
        Locals.AddVar(QStringLiteral("$b"), vk::kNumber, -2.5);
        Locals.AddVar(QStringLiteral("$z"), vk::kNumber, 0);
        Locals.AddVar(QStringLiteral("$t"), vk::kText, 0, QStringLiteral("12"));
        Locals.AddVar(QStringLiteral("$u"), 0, 4);
        Locals.AddVar(QStringLiteral("$o"), vk::kObject, 0, QString(), Scene.AddObject(QStringLiteral("Ball")));
        Scene.Globals.AddVar(QStringLiteral("$g"), vk::kNumber, 7);
        Scene.AppVars.AddVar(QStringLiteral("$app"), vk::kNumber, 9);
    }

    // The kind and value through the plan (prepared) and through the token
    // walk (the same text unprepared: plain variable names read the same).
    void ExpectSameAsTokenWalk(const char* text, int depth = 0)
    {
        SCOPED_TRACE(text);
        auto planned = ParseFormula(QString::fromLatin1(text));
        planned->Prepare(&Scene);
        auto walked = ParseFormula(QString::fromLatin1(text));
        // The unprepared copy must have no plan, or both runs could go through a plan and the
        // comparison would prove nothing.
        ASSERT_FALSE(walked->HasPlan());

        // Both formulas run with the same scene, locals, builtin functions and depth, so only plan
        // versus walk differs between them.
        auto run = [&](const TFormula& f, TFormulaValue& out) {
            TFormulaContext context;
            context.FScene = &Scene;
            context.FVarList = &Locals;
            context.FFunctions = &BuiltinFormulaFunctions();
            context.FDepth = depth;
            out.FNumber = 123; // a plan folds into what is there, as the walk does
            return f.GetValue(context, out);
        };
        TFormulaValue a, b;
        const uint8_t kindA = run(*planned, a);
        const uint8_t kindB = run(*walked, b);
        // Kind, bitwise number, text and object must all match, so a plan cannot answer with stale
        // fields from some other kind.
        EXPECT_EQ(kindA, kindB);
        EXPECT_TRUE(SameNumber(a.FNumber, b.FNumber)) << a.FNumber << " vs " << b.FNumber;
        EXPECT_EQ(a.FText, b.FText);
        EXPECT_EQ(a.FObject.Get(), b.FObject.Get());
    }

    TFakeFormulaScene Scene;
    TVariableList Locals;
};

TEST_F(FormulaPlan, AnswersAsTheTokenWalkDoes)
{
    // The list mixes division and modulo by zero, overflow past 1e308, comparisons inside and
    // around parentheses, empty parentheses, and, at the end, operands that are not numbers.
    const char* texts[] = {
        "", "5", "$a", "$a+1", "-$b", "$a-$b*2", "(($a*3+7)/2)", "$a/0", "$a/$z", "$a%4", "$b%$z", "$a:4",
        "$a:-1", "$a%-1", "$a^3", "$a^0", "$a^-2", "$a&3|8", "!$a", "$a~5", "$a=6", "$a#6", "$a>=6+1",
        "$a<7<1", "(1<2)+3", "(1<2)*3", "2+(1<2)", "2-(1<2)", "(1<2)<(3<4)", "((1<2))", "(($a))", "1e308*10",
        "-1e308*10-1e308*10", "$g+$app", "$a*$g-$app/3", "0.5+$z", "(1+(2*(3-(4/(5%3)))))",
        "()+1", "(())", "((1<2))*3", "((($a%4)=2)+1)", "$a%4=2", "(($a))<(($b))", "1-((2-3)-4)",
        // Not numbers: the walk takes over.
        "$t+1", "$u*2", "$missing+1", "$o+1", "1+$o", "$a+$t",
    };
    for (const char* text : texts)
        ExpectSameAsTokenWalk(text);
}

TEST_F(FormulaPlan, StepsAsideNearTheDepthLimit)
{
    // The same nested formula is run at depths up to kMaxFormulaDepth, so plan and walk must agree
    // on the depth at which evaluation stops.
    for (int depth : {kMaxFormulaDepth - 3, kMaxFormulaDepth - 2, kMaxFormulaDepth - 1, kMaxFormulaDepth})
        ExpectSameAsTokenWalk("1+((2)*(3))", depth);
}

TEST_F(FormulaPlan, OnlyNumberOnlyFormulasGetOne)
{
    struct Case {
        const char* Text;
        bool Planned;
    };
    // A string literal, a function call, a property, an @ name or a bare object name each keeps
    // the formula unplanned; empty text still gets a plan.
    const Case cases[] = {
        { "1+2*$a", true }, { "(($a))", true }, { "", true }, { "\"x\"", false }, { "ABS($a)", false },
        { "Ball.XPos", false }, { "$o.XPos", false }, { "@Value1", false }, { "Ball", false },
    };
    for (const Case& c : cases) {
        auto f = ParseFormula(QString::fromLatin1(c.Text));
        f->Prepare(&Scene);
        EXPECT_EQ(f->HasPlan(), c.Planned) << c.Text;
    }
}

TEST_F(FormulaPlan, FollowsTheVariableListsAsTheyChange)
{
    // The plan is built once here; every eval below reuses it against whichever list it is given.
    auto f = ParseFormula(QStringLiteral("$g*10+$a"));
    f->Prepare(&Scene);
    ASSERT_TRUE(f->HasPlan());
    auto eval = [&](TVariableList& locals) {
        TFormulaValue out;
        EvaluateFormula(&Scene, nullptr, &locals, *f, out, &BuiltinFormulaFunctions());
        return out.FNumber;
    };
    // Global $g is 7 and local $a is 6, so 7*10+6 = 76.
    EXPECT_EQ(eval(Locals), 76);
    Locals.AddVar(QStringLiteral("$g"), vk::kNumber, 1); // a local now hides the global
    // The local $g of 1 now wins: 1*10+6 = 16.
    EXPECT_EQ(eval(Locals), 16);
    Locals.GetVar(QStringLiteral("$a"))->Value = 2;
    EXPECT_EQ(eval(Locals), 12);

    TVariableList other; // another run's list
    other.AddVar(QStringLiteral("$a"), vk::kNumber, 5);
    // This list has no $g, so the global 7 applies: 7*10+5 = 75.
    EXPECT_EQ(eval(other), 75);
    other.GetVar(QStringLiteral("$a"))->VarType = vk::kText; // no longer a number: the walk answers
    other.GetVar(QStringLiteral("$a"))->StValue = QStringLiteral("x");
    // With $a as text the result is 70, so $a adds nothing here; the same holds once the list is
    // emptied.
    EXPECT_EQ(eval(other), 70);
    other.FreeAll();
    EXPECT_EQ(eval(other), 70);
    // Changes to the other list leave Locals untouched, still 1*10+2 = 12.
    EXPECT_EQ(eval(Locals), 12);
}

} // namespace
} // namespace mirelo
