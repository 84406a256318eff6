// Compiled While loops against the line walk: every script runs both ways in
// a fresh scene and must leave the same variables, log lines, object
// properties, scene values and budget behind (testing::TraceScript).

#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/testing/script_trace.h"

#include <gtest/gtest.h>

#include <random>

namespace mirelo {
namespace {

// The scene of the runs: a global number and text, and a few procedures
// the scripts call.
void Prepare(TVXScene& scene)
{
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    state.GlobalVarList.AddVar(QStringLiteral("$g"), 2, 5);
    state.GlobalVarList.AddVar(QStringLiteral("$gt"), 3, 0, QStringLiteral("x"));
    const struct {
        const char* Declaration;
        const char* Body;
    } procs[] = {
        {"Sub Bump", "$g := $g + 1\n$n := $n + 1"},
        {"Sub AddGlobal", "$new := 7"},
        {"Function Twice(n Number) : Number", "@Result := $n * 2"},
        {"Sub Spin", "Var $k Number\nWhile $k < 3\n$k := $k + 1\n$g := $g + $k\nEndWhile"},
        {"Sub Stop", "Break"},
    };
    for (const auto& p : procs) {
        TProcedureInfo* proc = scene.ProcList().AddProcedure(QString::fromLatin1(p.Declaration));
        ASSERT_NE(proc, nullptr);
        proc->piMacro = DefaultMacroRunner().ParseMacroText(QString::fromLatin1(p.Body), false);
        DefaultMacroRunner().AnalyzeMacroList(&scene, nullptr, *proc->piMacro);
    }
}

void ExpectSame(const QString& text, int64_t budget = 100000)
{
    SCOPED_TRACE(text.toStdString());
    SCOPED_TRACE(budget);
    const QString walked = testing::TraceScript(text, budget, false, Prepare);
    const QString compiled = testing::TraceScript(text, budget, true, Prepare);
    EXPECT_EQ(walked.toStdString(), compiled.toStdString());
}

TEST(MacroLoop, CompiledLoopsLeaveWhatTheLineWalkLeaves)
{
    const char* const scripts[] = {
        // Arithmetic of every operator, on literals, variables and groups.
        "Var $i Number\nVar $a Number\nWhile $i < 20\n$i := $i + 1\n$a := $a * 3 + $i - 2 / 4\n"
        "$a := $a % 1000\nEndWhile",
        "Var $i Number\nVar $a Number\nWhile $i < 12\n$i := $i + 1\n$a := ($i * 7) % -5 + ($i div 3) - $i ^ 2\n"
        "$b := $i % 0 + $i / 0 + $i div 0\n$c := (($i + 1) * ($i - 1)) / 3\n$d := $i and 6 or 1 xor 3\nEndWhile",
        "Var $i Number\nVar $s Number\nWhile $i <= 30\n$s := $s + $i % 7 - $i % 2147483647 + $i % 3.6\n"
        "$i := $i + 1.5\nEndWhile",
        "Var $i Number\nWhile $i < 10\n$i := $i + 0.1\nEndWhile\n$t := STR($i)",
        "Var $i Number\nVar $f Number\nWhile $i < 8\n$i := $i + 1\n$f := -$i / 8 + $i / 0.25 + 1 / $i\nEndWhile",
        "Var $x Number\n$x := 1\nWhile $x < 1e300\n$x := $x * 1e50\nEndWhile\n$y := $x * $x - $x * $x",
        "Var $i Number\nVar $m Number\nWhile $i < 40\n$i := $i + 1\n$m := ($i - 20) * 100000007 % 97\n"
        "$m := $m + (0 - $i * 3000000000) % 13\nEndWhile",
        // Comparisons, tolerance and booleans.
        "Var $i Number\nWhile $i < 1\n$i := $i + 0.1\nIf $i = 0.3\n$t := $t + \"t\"\nEndIf\nIf $i # 0.3\n"
        "$t := $t + \"n\"\nEndIf\nEndWhile",
        "Var $i Number\nWhile $i < 6\n$i := $i + 1\n$b := $i > 3\n$c := ($i >= 2) + ($i <= 4)\nIf $b\n"
        "$t := $t + \"b\"\nEndIf\nIf ($i > 1) and ($i < 5)\n$t := $t + \"a\"\nEndIf\nEndWhile",
        "Var $i Number\nWhile ($i < 5) = 1\n$i := $i + 1\nEndWhile",
        // If, Else and nesting.
        "Var $i Number\nWhile $i < 9\n$i := $i + 1\nIf $i % 3 = 0\n$t := $t + \"a\"\nElse\nIf $i % 3 = 1\n"
        "$t := $t + \"b\"\nElse\n$t := $t + \"c\"\nEndIf\nEndIf\nEndWhile",
        "Var $i Number\nWhile $i < 4\n$i := $i + 1\nIf 0\nIf 1\n$t := $t + \"x\"\nEndIf\nElse\n$t := $t + \"y\"\n"
        "EndIf\nIf 1\nElse\n$t := $t + \"z\"\nEndIf\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nIf 1\nElse\nElse\n$t := $t + \"e\"\nEndIf\nEndWhile",
        // Inner loops, skipped loops, Break.
        "Var $i Number\nWhile $i < 4\n$i := $i + 1\n$j := 0\nWhile $j < $i\n$j := $j + 1\n$t := $t + STR($j)\n"
        "EndWhile\nIf 0\nWhile 1\n$t := $t + \"never\"\nEndWhile\nEndIf\nEndWhile",
        "Var $i Number\nWhile 1\n$i := $i + 1\nWhile 1\nIf $i > 3\nBreak\nEndIf\n$t := $t + \"i\"\n$i := $i + 1\n"
        "EndWhile\nEndWhile\n$t := $t + \"after\"",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nEndWhile\nWhile $i < 6\n$i := $i + 1\nEndWhile",
        // Variables that are missing, change kind, or appear in the loop.
        "Var $i Number\nWhile $i < 4\n$i := $i + 1\n$fresh := $fresh + $i\n$u := $missing + 1\nEndWhile",
        "Var $i Number\nWhile $i < 4\n$i := $i + 1\nIf $i = 2\n$v := \"text\"\nElse\n$v := $i\nEndIf\n"
        "$w := $v + 1\nEndWhile",
        "Var $i Number\n$gt := 3\nWhile $i < 3\n$i := $i + 1\n$gt := $gt + $i\n$g := $g * 2\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nDo AddGlobal\n$new := $new + $i\nEndWhile",
        "$i := \"abc\"\nWhile $i < 3\n$i := $i + 1\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nVar $j Number\n$j := $j + 1\nEndWhile",
        // Calls, functions, text functions, the log, objects and system values.
        "Var $i Number\nWhile $i < 4\n$i := $i + 1\nDo Bump\n$t := $t + STR(Twice($i))\nDo Spin\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nDo Stop\n$t := $t + \"s\"\nEndWhile",
        "Var $i Number\nWhile $i < 5\n$i := $i + 1\nLog $i * 2\nLog \"line \" + STR($i)\nEndWhile",
        "Var $i Number\nWhile $i < 5\n$i := $i + 1\nBall.Tag := $i * 10\n@Value1 := $i\n@EventValue2 := $i + 1\n"
        "@EventString := UPPER(MID(\"abcdef\", $i, 1))\nIf Ball.Tag > 20\n$t := $t + \"big\"\nEndIf\nEndWhile",
        "Var $i Number\nWhile Ball.Tag < 3\nBall.Tag := Ball.Tag + 1\n$i := $i + 1\nEndWhile",
        // An object's number in arithmetic (the fuzz input object_number_in_arithmetic).
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\n$o := $o + Ball + Ball.Tle\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nExecute THIS \"$n := $n + 1\"\nProcessLoop\n// a note\n\n"
        "EndWhile",
        // Loops the compiler refuses or that are not closed.
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nIf 1\n$t := $t + \"u\"\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nEndIf\nElse\n$t := $t + \"v\"\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nFor $k = 1 to 2\n$t := $t + \"f\"\nEndFor\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nSelect $i\nCase 2\n$t := $t + \"c\"\nEndSelect\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\nRepeat\n$t := $t + \"r\"\nUntil 1\nEndWhile",
        "Var $i Number\nWhile $i < 3\n$i := $i + 1\n$t := $t + \"o\"",
        "EndWhile\nWhile 0\nEndWhile\nEndWhile\n$t := \"z\"",
        // Runaway loops stopped by the line budget.
        "While 1\nEndWhile",
        "Var $i Number\nWhile 1\n$i := $i + 1\nIf $i % 2\nElse\n$t := STR($i)\nEndIf\nEndWhile",
    };
    for (const char* script : scripts)
        ExpectSame(QString::fromLatin1(script));
}

// A spent line budget stops both at the same line, with the same log line
// and the same effects, wherever in the loop and its passed-over lines it
// falls.
TEST(MacroLoop, ASpentBudgetStopsBothAtTheSameLine)
{
    const char* const scripts[] = {
        "Var $i Number\nWhile $i < 50\n$i := $i + 1\nIf $i % 3 = 0\n$t := $t + \"a\"\n$t := $t + \"b\"\nElse\n"
        "$n := $n + 1\nEndIf\nWhile $n > 100\nEndWhile\nEndWhile",
        "Var $i Number\nWhile 1\n$i := $i + 1\nIf 0\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nEndIf\nDo Bump\nEndWhile",
    };
    for (const char* script : scripts) {
        for (int64_t budget = 1; budget < 90; ++budget)
            ExpectSame(QString::fromLatin1(script), budget);
    }
}

// Scripts made of random lines, most of them with loops that are nested
// wrongly, not closed or closed twice: the compiler must refuse what it
// cannot run and run the rest as the walk does.
TEST(MacroLoop, RandomScriptsRunAlike)
{
    const char* const pool[] = {
        "While $i < 6", "While $n < 3", "While 1", "EndWhile", "EndWhile", "If $i % 2", "If $n > 1", "Else",
        "EndIf", "EndIf", "Break", "$i := $i + 1", "$i := $i + 1", "$n := $n + $i % 3", "$t := $t + STR($i)",
        "Var $v Number", "$v := $v + 2", "Do Bump", "Log $i", "", "Until 1", "Repeat", "For $k = 1 to 2", "EndFor",
    };
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> length(3, 16);
    std::uniform_int_distribution<size_t> pick(0, std::size(pool) - 1);
    for (int n = 0; n < 250; ++n) {
        QString text;
        const int lines = length(random);
        for (int k = 0; k < lines; ++k)
            text += QString::fromLatin1(pool[pick(random)]) + u'\n';
        ExpectSame(text, 3000);
    }
}

} // namespace
} // namespace mirelo
