// Running compiled lists: control flow, declarations, Set, caps and event runs.

#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_caps.h"
#include "script/script_variables.h"

#include <QStringList>

#include <tuple>

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

// Fixture with a scene that may run code. Every log line the scene emits is collected in FLog, and
// the scene holds one object named Ball that scripts reach by name.
class MacroRun : public ::testing::Test {
protected:
    MacroRun()
    {
        // With this flag off a run does nothing at all, as NothingRunsWithoutPlayOrCode checks by
        // clearing it.
        FScene.EnableExecuteCode = true;
        // Log lines are appended in the order they come. Tests clear FLog before a run when they
        // need an exact count, or read its last entry.
        FScene.OnLog = [this](TObject*, const QString& line) { FLog << line; };
        auto ball = std::make_unique<TVXObjBase>();
        ball->SetObjName(QStringLiteral("Ball"));
        // AddObject takes over ownership of the object. FBall is a plain pointer to the object the
        // scene now holds.
        FBall = FScene.AddObject(std::move(ball));
    }

    // Parses the text and then binds the list to FScene and the optional object. Lists are run
    // only after this analysis; LogLinesOnlyWhenDebuggingAtAnalysis shows that analysis fixes how
    // lines behave. A failed parse counts as a test failure and returns null without analysis.
    std::unique_ptr<TMacroList> Compile(const QString& text, TVXObjBase* obj = nullptr)
    {
        std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
        EXPECT_TRUE(list);
        if (list)
            DefaultMacroRunner().AnalyzeMacroList(&FScene, obj, *list);
        return list;
    }
    // Runs the text with a local "$t" and gives its text afterwards.
    QString Trace(const QString& text)
    {
        std::unique_ptr<TMacroList> list = Compile(text);
        if (!list)
            return QStringLiteral("<no list>");
        // A fresh local list for each trace, so "$t" starts as empty text (type 3) and nothing
        // carries over from an earlier trace.
        TVariableList vars;
        vars.AddVar(QStringLiteral("$t"), 3);
        // FBall is the current object, so THIS and CURRENT in these scripts name Ball.
        ExecuteCustom(*list, FBall, vars);
        return vars.GetVar(QStringLiteral("$t"))->StValue;
    }

    // FScene is declared before the other members and so is built first. The OnLog lambda stored
    // in it captures this and writes to FLog.
    TVXScene FScene;
    TVXObjBase* FBall = nullptr;
    QStringList FLog;
};

// Each case pairs a script with the text "$t" must end with. For example, "For $i = 5 to 1" counts
// down to give "54321", and assigning 10 to $i inside a For still gives three passes ("fff"). A
// For or Select that is never closed runs nothing (""). Closing lines with no opener before them
// are passed over ("s"). A Break or an Until outside any loop ends the run ("a").
TEST_F(MacroRun, ControlFlowTraces)
{
    const struct {
        const char* Text;
        const char* Trace;
    } cases[] = {
        {"If 1\n$t := $t + \"a\"\nElse\n$t := $t + \"b\"\nEndIf\n$t := $t + \"c\"", "ac"},
        {"If 0\n$t := $t + \"a\"\nElse\n$t := $t + \"b\"\nEndIf", "b"},
        {"If 0\nIf 0\n$t := $t + \"a\"\nElse\n$t := $t + \"b\"\nEndIf\nElse\n$t := $t + \"c\"\nEndIf", "c"},
        {"If 1\n$t := $t + \"a\"\nElse\nWhile 1\n$t := $t + \"w\"\nEndWhile\n$t := $t + \"x\"\nEndIf\n"
         "$t := $t + \"z\"",
         "az"},
        {"Var $i Number\nWhile $i < 3\n$t := $t + \"w\"\n$i := $i + 1\nEndWhile", "www"},
        {"While 0\n$t := $t + \"w\"\nEndWhile\n$t := $t + \"e\"", "e"},
        {"Var $i Number\nRepeat\n$t := $t + \"r\"\n$i := $i + 1\nUntil $i = 2", "rr"},
        {"$t := $t + \"a\"\nUntil 1\n$t := $t + \"b\"", "a"},
        {"For $i = 5 to 1\n$t := $t + STR($i)\nEndFor", "54321"},
        {"For $i = 3 to 3\n$t := $t + STR($i)\nEndFor", "3"},
        {"For $i = 1 to 3\n$i := 10\n$t := $t + \"f\"\nEndFor", "fff"},
        {"For $i = 1 to 2\nFor $j = 1 to 2\n$t := $t + STR($i) + STR($j)\nEndFor\nEndFor", "11122122"},
        {"For $i = 1 to 3\n$t := $t + STR($i)\nIf $i = 2\nBreak\nEndIf\nEndFor\n$t := $t + \"after\"", "12"},
        {"For $i = 1 to 3\n$t := $t + STR($i)", ""},
        {"$k := 12\nSelect $k\nCase 1, 2\n$t := $t + \"a\"\nCase 12\n$t := $t + \"b\"\nCaseElse\n"
         "$t := $t + \"e\"\nEndSelect\n$t := $t + \"z\"",
         "bz"},
        {"$k := 7\nSelect $k\nCase 1\n$t := $t + \"a\"\nCaseElse\n$t := $t + \"e\"\nEndSelect", "e"},
        {"$k := 1\nSelect $k\nCase 1\nSelect $k\nCase 1\n$t := $t + \"i\"\nEndSelect\n$t := $t + \"o\"\n"
         "Case 2\n$t := $t + \"x\"\nEndSelect",
         "io"},
        {"$k := 1\nSelect $k\nCase 1\n$t := $t + \"a\"", ""},
        {"@Value1 := 2\nSelect @Value1\nCase 1\n$t := $t + \"a\"\nCase 2,3\n$t := $t + \"b\"\nEndSelect", "b"},
        {"Ball.Tag := 3\nSelect Ball.Tag\nCase 2,3\n$t := $t + \"c\"\nEndSelect", "c"},
        {"Select $missing\nCase 0\n$t := $t + \"z\"\nEndSelect", "z"},
        {"EndIf\nEndWhile\nEndFor\nEndSelect\nCase 1\n$t := $t + \"s\"", "s"},
        {"If 0\nVar $v String\nEndIf\n$v := \"d\"\n$t := $t + $v", "d"},
        {"$t := $t + \"a\"\nBreak\n$t := $t + \"b\"", "a"},
    };
    for (const auto& c : cases) {
        // Puts the failing script's text into the failure output.
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Trace(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Trace));
    }
}

TEST_F(MacroRun, NothingRunsWithoutPlayOrCode)
{
    FScene.EnableExecuteCode = false;
    // The assignment never happens, so "$t" keeps its empty start value.
    EXPECT_EQ(Trace(QStringLiteral("$t := \"a\"")), QString());
}

TEST_F(MacroRun, NestingBeyondTheCapStopsTheRunWithALogLine)
{
    QString text;
    // Opens kMaxControlDepth + 1 nested Ifs, one more than the cap. The run stops before the
    // assignment, "$t" stays empty, and the last log line mentions the nesting.
    for (int i = 0; i <= kMaxControlDepth; ++i)
        text += QStringLiteral("If 1\n");
    text += QStringLiteral("$t := \"deep\"\n");
    EXPECT_EQ(Trace(text), QString());
    ASSERT_FALSE(FLog.isEmpty());
    EXPECT_TRUE(FLog.last().contains(QStringLiteral("nested deeper")));

    QString fors;
    // kMaxControlDepth + 2 properly closed For loops, each with its own variable ($i0, $i1, and so
    // on). They are still refused and leave "$t" empty.
    for (int i = 0; i <= kMaxControlDepth + 1; ++i)
        fors += QStringLiteral("For $i%1 = 1 to 1\n").arg(i);
    fors += QStringLiteral("$t := \"deep\"\n");
    for (int i = 0; i <= kMaxControlDepth + 1; ++i)
        fors += QStringLiteral("EndFor\n");
    EXPECT_EQ(Trace(fors), QString());
}

TEST_F(MacroRun, RunawayWhileIsStoppedByTheStepBudget)
{
    // With a budget of 10000 steps, the endless loop sets "x" and never reaches the "after" line.
    // It writes exactly one log line, and that line names the budget.
    TSceneScriptState::Of(FScene).StepBudget = 10000;
    FLog.clear();
    EXPECT_EQ(Trace(QStringLiteral("While 1\n$t := \"x\"\nEndWhile\n$t := \"after\"")), QStringLiteral("x"));
    ASSERT_EQ(FLog.size(), 1);
    EXPECT_TRUE(FLog[0].contains(QStringLiteral("10000")));
    // The next run starts with a full budget again.
    EXPECT_EQ(Trace(QStringLiteral("$t := \"ok\"")), QStringLiteral("ok"));
}

// Loops run from their plans do and count exactly what the line walk does:
// traces, log lines (which name the line a spent budget stopped on) and the
// budget left.
TEST_F(MacroRun, PlannedLoopsRunAsTheLineWalk)
{
    // Scripts with the budget each run gets. The last case pairs a stray Else and EndIf inside a
    // loop with a smaller budget of 1000.
    const struct {
        const char* Text;
        int64_t Budget;
    } cases[] = {
        {"Var $i Number\nWhile $i < 5\n$i := $i + 1\nIf $i % 2 = 0\n$t := $t + \"e\"\nElse\n$t := $t + \"o\"\n"
         "EndIf\nEndWhile\n$t := $t + \"z\"",
         100000},
        {"Var $i Number\nWhile $i < 4\n$i := $i + 1\nIf $i > 2\nIf $i = 3\n$t := $t + \"3\"\nElse\n$t := $t + \"4\"\n"
         "EndIf\nElse\nIf 1\n$t := $t + \"s\"\nEndIf\nEndIf\nEndWhile",
         100000},
        {"Var $i Number\nWhile 1\n$i := $i + 1\n$t := $t + STR($i)\nIf $i = 3\nBreak\nEndIf\nEndWhile\n$t := $t + \"x\"",
         100000},
        {"Var $i Number\nWhile $i < 3\n$i := $i + 1\nIf 0\n$t := $t + \"x\"\nEndIf\n$t := $t + \"y\"\nEndWhile", 100000},
        {"Var $i Number\nWhile $i < 2\n$i := $i + 1\nVar $v Number\n$t := $t + \"v\"\nEndWhile", 100000},
        {"Var $i Number\nWhile $i < 2\n$i := $i + 1\nEndIf\n$t := $t + \"s\"\nEndWhile", 100000},
        {"Var $i Number\nWhile $i < 2\n$i := $i + 1\nVar $j Number\n$j := 0\nWhile $j < 2\n$j := $j + 1\n"
         "$t := $t + STR($i) + STR($j)\nEndWhile\nEndWhile",
         100000},
        {"Var $i Number\nWhile $i < 3\n$i := $i + 1\nLog \"x\"\n$t := $t + LEFT(\"abc\", $i)\nEndWhile", 100000},
        {"While 1\n$t := \"x\"", 100000},
        {"Var $i Number\nWhile $i < 3\n// counting\n$i := $i + 1\n\n$t := $t + \"c\"\nEndWhile", 100000},
        {"Var $i Number\nWhile $i < 3\nElse\n$i := $i + 1\nEndIf\nEndWhile", 1000},
    };
    TSceneScriptState& state = TSceneScriptState::Of(FScene);
    // Runs one text with loop plans on or off and the given budget, on a cleared log. The result
    // is a tuple of the trace, the log lines and StepsLeft, so both modes are compared as a whole.
    // Plans are switched back on afterwards, so no later run in this test goes without them by
    // accident.
    auto run = [&](const char* text, int64_t budget, bool planned) {
        SetLoopPlansEnabled(planned);
        state.StepBudget = budget;
        FLog.clear();
        const QString trace = Trace(QString::fromUtf8(text));
        const int64_t left = state.StepsLeft;
        SetLoopPlansEnabled(true);
        return std::make_tuple(trace, FLog, left);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(run(c.Text, c.Budget, false), run(c.Text, c.Budget, true));
    }
    // A spent budget stops both at the same line, wherever in the loop it falls.
    const char* runaway = "While 1\nIf 0\n$t := \"a\"\nElse\n$t := \"b\"\nEndIf\nIf 1\n$t := $t + \"c\"\nEndIf\nEndWhile";
    // Twelve budgets in a row move the point where the endless loop's budget runs out across
    // different lines of its body.
    for (int64_t budget = 200; budget < 212; ++budget) {
        SCOPED_TRACE(budget);
        const auto walked = run(runaway, budget, false);
        EXPECT_EQ(walked, run(runaway, budget, true));
        // Exactly one log line in each run: the message of the spent budget.
        EXPECT_EQ(std::get<1>(walked).size(), 1);
    }
}

TEST_F(MacroRun, ExecuteRecursionIsCappedByCallDepth)
{
    // A text that executes itself stops at the depth cap, not at the stack's end.
    TSceneScriptState::Of(FScene).GlobalVarList.AddVar(QStringLiteral("$g"), 3, 0, QStringLiteral("Execute THIS $g"));
    FLog.clear();
    ExecuteMacroText(FScene, FBall, QStringLiteral("Execute THIS $g"));
    ASSERT_EQ(FLog.size(), 1);
    // The only log line names kMaxScriptCallDepth as the limit.
    EXPECT_TRUE(FLog[0].contains(QStringLiteral("nested deeper than %1").arg(kMaxScriptCallDepth)));
}

TEST_F(MacroRun, SetReachesVariablesSystemValuesAndProperties)
{
    // Covers locals, scene values, event values and an object property. It also has one line aimed
    // at an unknown object, and an @Result outside any function as the last line.
    std::unique_ptr<TMacroList> list =
        Compile(QStringLiteral("$n := 2.5\n$s := \"a\" + \"b\"\n@Value1 := 3.5\n@Value3 := Ball\n@EventValue1 := 7\n"
                               "@EventString := $s\nBall.Tag := 42\nNoSuch.Tag := 1\n@Result := 1"));
    TVariableList vars;
    ExecuteCustom(*list, FBall, vars);
    ASSERT_TRUE(vars.GetVar(QStringLiteral("$n")));
    EXPECT_EQ(vars.GetVar(QStringLiteral("$n"))->Value, 2.5);
    EXPECT_EQ(vars.GetVar(QStringLiteral("$s"))->VarType, 3);
    EXPECT_EQ(vars.GetVar(QStringLiteral("$s"))->StValue, QStringLiteral("ab"));
    // "@Value1 := 3.5" is stored as 4 in GlobalValue1.
    EXPECT_EQ(FScene.GlobalValue1, 4);
    EXPECT_EQ(FScene.GlobalObject3.Get(), FBall);
    EXPECT_EQ(FScene.FEventValue1, 7);
    EXPECT_EQ(FScene.FEventString, QStringLiteral("ab"));
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    // GetValue fills the number, text and object out-parameters for the property code looked up by
    // the name "Tag".
    FBall->GetValue(uint16_t(GetPropertyCode(QStringLiteral("Tag"))), number, text, object);
    EXPECT_EQ(number, 42);
    ASSERT_FALSE(FLog.isEmpty());
    // The closing "@Result := 1" line is refused with an error log line that names Result.
    EXPECT_TRUE(FLog.last().contains(QStringLiteral("Error Result")));
}

TEST_F(MacroRun, RandomStaysWithinItsRange)
{
    std::unique_ptr<TMacroList> list = Compile(QStringLiteral("Var $r Number\nRandom $r 1, 6"));
    // Two hundred runs, each with fresh locals. Every draw must be a whole number from 1 to 6
    // inclusive.
    for (int i = 0; i < 200; ++i) {
        TVariableList vars;
        ExecuteCustom(*list, FBall, vars);
        const double r = vars.GetVar(QStringLiteral("$r"))->Value;
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        ASSERT_EQ(r, double(int(r)));
    }
}

TEST_F(MacroRun, GlobalOnlyInTheOnInitList)
{
    TSceneScriptState& state = TSceneScriptState::Of(FScene);
    // Outside the OnInit list, Global stops the run at that line: "$t" never gets "after" and no
    // global is made.
    EXPECT_EQ(Trace(QStringLiteral("Global $g Number\n$t := \"after\"")), QString());
    EXPECT_FALSE(state.GlobalVarList.GetVar(QStringLiteral("$g")));

    // Installed as the scene's OnInit list and analyzed again in that place. Its Global and AppVar
    // lines then declare.
    FScene.SetSceneMacro(SceneMacro::OnInit, Compile(QStringLiteral("Global $g Number\nAppVar $a String")));
    TMacroList* init = FScene.SceneMacro(SceneMacro::OnInit);
    DefaultMacroRunner().AnalyzeMacroList(&FScene, nullptr, *init);
    TVariableList app;
    state.AppVarList = &app;
    TVariableList vars;
    ExecuteCustom(*init, nullptr, vars);
    // The second run declares the same names again. The application list must still hold one
    // variable, so a repeat declaration does not add a duplicate.
    ExecuteCustom(*init, nullptr, vars);
    EXPECT_TRUE(state.GlobalVarList.GetVar(QStringLiteral("$g")));
    EXPECT_EQ(app.Count(), 1);
    // The application list is a local of this test, so the scene's pointer is cleared before that
    // list goes away.
    state.AppVarList = nullptr;
}

TEST_F(MacroRun, LogLinesOnlyWhenDebuggingAtAnalysis)
{
    std::unique_ptr<TMacroList> list = Compile(QStringLiteral("Log \"hi\"\nLog 2"));
    // Debugging is turned on only after the list was analyzed, so the first run logs nothing.
    FScene.Debugging = true;
    TVariableList vars;
    ExecuteCustom(*list, FBall, vars);
    EXPECT_TRUE(FLog.isEmpty());
    // The list still holds its lines, joined with CRLF when decoded.
    EXPECT_EQ(list->Decode(), QStringLiteral("Log \"hi\"\r\nLog 2"));
    DefaultMacroRunner().AnalyzeMacroList(&FScene, FBall, *list);
    ExecuteCustom(*list, FBall, vars);
    // After analysis with Debugging on, each Log writes its line index and value. Text is quoted
    // and numbers have two decimals, so 2 becomes "1: 2.00".
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("0: \"hi\""), QStringLiteral("1: 2.00")}));
}

// Each event style maps its own named variables onto the scene's event fields. For example, style
// 2 reads $Dx, $Dy and $EndPath from FEventValue1, FEventValue2 and FEventValue3, giving "10" +
// "20" + "1" = "10201". Style 0 has no $MouseX, so it gives "0".
TEST_F(MacroRun, EventVariablesPerStyleAndCopyBack)
{
    FScene.FEventValue1 = 10;
    FScene.FEventValue2 = 20;
    FScene.FEventValue3 = 1;
    FScene.FEventString = QStringLiteral("k");
    FScene.EventObject = TVXObjRef(FBall);
    const struct {
        int32_t Style;
        const char* Text;
        const char* Expect;
    } cases[] = {
        {2, "@EventString := STR($Dx) + STR($Dy) + STR($EndPath)", "10201"},
        {4, "@EventString := STR($MouseX) + \",\" + STR($MouseY)", "10,20"},
        {9, "@EventString := STR($SoundID)", "10"},
        {16, "@EventString := $ItemText + STR($ItemHeight) + STR($ItemIndex)", "k1020"},
        {27, "@EventString := $AniName + \"!\"", "k!"},
        {34, "@EventString := $ApplicationString + STR($ApplicationID)", "k10"},
        {60, "@EventString := STR($Event)", "10"},
        {0, "@EventString := STR($MouseX)", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Reset before each case so that no case can pass by reading what an earlier case wrote.
        FScene.FEventString = QStringLiteral("k");
        std::unique_ptr<TMacroList> list = Compile(QString::fromUtf8(c.Text), FBall);
        DefaultMacroRunner().Execute(*list, FBall, c.Style);
        EXPECT_EQ(FScene.FEventString, QString::fromUtf8(c.Expect));
    }
    std::unique_ptr<TMacroList> collide = Compile(QStringLiteral("Hide $CollidedObject"), FBall);
    std::unique_ptr<TMacroList> swipe = Compile(QStringLiteral("$Handled := 1"), FBall);
    FScene.FEventValue1 = 5;
    // In style 25, "$Handled := 1" is copied back into FEventValue1, replacing the 5.
    DefaultMacroRunner().Execute(*swipe, FBall, 25);
    EXPECT_EQ(FScene.FEventValue1, 1);
    std::unique_ptr<TMacroList> key = Compile(QStringLiteral("$Key := \"z\""), FBall);
    DefaultMacroRunner().Execute(*key, FBall, 18);
    EXPECT_EQ(FScene.FEventString, QStringLiteral("z"));
    std::unique_ptr<TMacroList> app = Compile(QStringLiteral("$ApplicationValue := 8.5"), FBall);
    // In style 34, "$ApplicationValue := 8.5" is copied back into FEventValue2 and read back as 8.
    DefaultMacroRunner().Execute(*app, FBall, 34);
    EXPECT_EQ(FScene.FEventValue2, 8);
    FScene.Designing = true;
    DefaultMacroRunner().Execute(*swipe, FBall, 25);
    FScene.Designing = false;
}

// An ordinary line reaches its command's handler with its target and
// parameters evaluated; a line whose target is none (no current object, an
// unknown name) reaches it with none, and SetXPos then moves nothing.
TEST_F(MacroRun, CommandHandlerReceivesEvaluatedLines)
{
    // Records every value that reaches SetXPos before passing it on to the base class. The test
    // can then see which lines reached a target.
    class TMover final : public TVXObjBase {
    public:
        void SetXPos(float value) override
        {
            Moves.push_back(value);
            TVXObjBase::SetXPos(value);
        }
        std::vector<float> Moves;
    };
    auto owned = std::make_unique<TMover>();
    owned->SetObjName(QStringLiteral("Mover"));
    auto* mover = static_cast<TMover*>(FScene.AddObject(std::move(owned)));
    std::unique_ptr<TMacroList> list =
        Compile(QStringLiteral("SetXPos Mover 1 + 2\nSetXPos THIS 4\nSetXPos CURRENT 5\nSetXPos NoSuch 6"), mover);
    TVariableList vars;
    ExecuteCustom(*list, mover, vars);
    EXPECT_EQ(mover->Moves, (std::vector<float> {3, 4}));
    EXPECT_FLOAT_EQ(mover->XPos(), 4);
}

TEST_F(MacroRun, FailedTextDoesNotRun)
{
    // The text parses into a list even though "Bogus" is not a command. The tests below show that
    // no way of running it does anything.
    std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(QStringLiteral("$x := 1\nBogus"), false);
    ASSERT_TRUE(list);
    DefaultMacroRunner().AnalyzeMacroList(&FScene, FBall, *list);
    TVariableList vars;
    ExecuteCustom(*list, FBall, vars);
    DefaultMacroRunner().Execute(*list, FBall, 0);
    // "$x := 1" comes before the bad line, yet "$x" is never made, so not even a prefix of the
    // list runs.
    EXPECT_EQ(vars.Count(), 0);
    // RunMacroRange returns 0 for this list.
    EXPECT_EQ(RunMacroRange(*list, FBall, vars, 0, 5), 0);
}

} // namespace
} // namespace mirelo
