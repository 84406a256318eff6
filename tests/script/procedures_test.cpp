// Procedures and functions of scenes: declarations, storing into variables,
// Do calls and their arguments, user functions and their result slots,
// variable scopes, the call-depth cap and DoThread.

#include "engine/vx_obj_base.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/scene_threads.h"
#include "script/script_procedures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mirelo {
namespace {

// ---- Declarations ----

TEST(ProcedureDeclaration, ParsesAsTheTableSays)
{
    // One row per declaration text: whether MakeProcedure accepts it, and the normalized text of
    // the result. Keywords and types are capitalized, parameter names get a "$", blanks are
    // tidied, and empty parentheses are dropped. Object parameters, "_" or "." in names, a type
    // such as Text, and text after ")" are all refused.
    struct TCase {
        const char* Text;
        bool Ok;
        const char* Declaration; // the text form of what was made
    };
    const TCase cases[] = {
        {"Sub Greet", true, "Sub Greet"},
        {"  sub   Greet  ", true, "Sub Greet"},
        {"Function Sq(x Number) : Number", true, "Function Sq ($x Number) : Number"},
        {"FUNCTION Join(a string, $b NUMBER):string", true, "Function Join ($a String, $b Number) : String"},
        {"Sub Move(dx Number, dy Number)", true, "Sub Move ($dx Number, $dy Number)"},
        {"Sub Empty()", true, "Sub Empty"},
        {"Sub One( a Number)", true, "Sub One ($a Number)"}, // the last piece is trimmed
        {"Sub Two( a Number, b String)", false, ""},        // the first piece keeps its blank
        {"Sub Obj(x Object)", false, ""},
        {"Sub Bad_Name", false, ""},
        {"Sub Bad.Name", false, ""},
        {"Sub Open(x Number", false, ""},
        {"Sub Tail(x Number) more", false, ""},
        {"Sub NoType(x)", false, ""},
        {"Function NoColon(x Number)", false, ""},
        {"Function F : Text", false, ""},
        {"Function A:B : Number", false, ""},
        {"Procedure P", false, ""},
        {"Sub", false, ""},
        {"Sub ()", false, ""},
        {"", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // A fresh list for each case, so the name clashes checked elsewhere cannot refuse a case
        // here.
        TProcedureList list;
        auto proc = list.MakeProcedure(QString::fromLatin1(c.Text));
        ASSERT_EQ(proc != nullptr, c.Ok);
        if (proc) {
            EXPECT_EQ(proc->Declaration(), QString::fromLatin1(c.Declaration));
            EXPECT_EQ(proc->piMacro, nullptr);
        }
        EXPECT_EQ(list.Count(), 0); // MakeProcedure adds nothing
    }
}

// AddProcedure refuses a second name that differs only in case, whether it is a Sub or a Function,
// and returns null for it.
TEST(ProcedureDeclaration, NamesAreUniqueIgnoringCase)
{
    TProcedureList list;
    ASSERT_NE(list.AddProcedure(QStringLiteral("Sub Foo")), nullptr);
    EXPECT_EQ(list.AddProcedure(QStringLiteral("Sub FOO")), nullptr);
    EXPECT_EQ(list.AddProcedure(QStringLiteral("Function foo : Number")), nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetFunc(QStringLiteral("foo")), nullptr); // a Sub is no function
}

// After B, A at 0 and C at 2 the list holds three items. Index 4 is past Count and -1 is negative,
// so both inserts are refused and the order stays A, B, C.
TEST(ProcedureDeclaration, InsertAtAnyPlaceFromZeroToCount)
{
    TProcedureList list;
    list.AddProcedure(QStringLiteral("Sub B"));
    EXPECT_NE(list.InsertProcedure(QStringLiteral("Sub A"), 0), nullptr);
    EXPECT_NE(list.InsertProcedure(QStringLiteral("Sub C"), 2), nullptr);
    EXPECT_EQ(list.InsertProcedure(QStringLiteral("Sub D"), 4), nullptr);
    EXPECT_EQ(list.InsertProcedure(QStringLiteral("Sub E"), -1), nullptr);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->piName, QStringLiteral("A"));
    EXPECT_EQ(list.GetItem(1)->piName, QStringLiteral("B"));
    EXPECT_EQ(list.GetItem(2)->piName, QStringLiteral("C"));
}

TEST(ProcedureDeclaration, FormatDeclarationMarksNamesAndTypes)
{
    TProcedureList list;
    TProcedureInfo* f = list.AddProcedure(QStringLiteral("Function Join(a String, b Number) : String"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FormatDeclaration(*f),
              QStringLiteral("~MFunction~m ~BJoin~b ($a ~IString~i, $b ~INumber~i) : ~IString~i"));
    TProcedureInfo* s = list.AddProcedure(QStringLiteral("Sub Go"));
    EXPECT_EQ(FormatDeclaration(*s), QStringLiteral("~MSub~m ~BGo~b"));
}

// A procedure whose name matches one in the other list, ignoring case, stays the same object and
// stays a Sub. It takes that entry's name spelling, its parameters and its own copy of the body.
// Names found only in the other list are appended after the existing ones.
TEST(ProcedureDeclaration, ReplaceKeepsOwnReturnTypeAndCopiesTheRest)
{
    TProcedureList list;
    TProcedureInfo* own = list.AddProcedure(QStringLiteral("Sub Shared"));
    own->piMacro = DefaultMacroRunner().ParseMacroText(QStringLiteral("$old := 1"), false);
    TProcedureList others;
    TProcedureInfo* other = others.AddProcedure(QStringLiteral("Function SHARED(x Number) : Number"));
    other->piMacro = DefaultMacroRunner().ParseMacroText(QStringLiteral("@Result := $x"), false);
    others.AddProcedure(QStringLiteral("Sub Extra(t String)"));

    ReplaceProcedures(list, others);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), own);
    EXPECT_EQ(own->Declaration(), QStringLiteral("Sub SHARED ($x Number)"));
    ASSERT_NE(own->piMacro, nullptr);
    // The body is copied, not shared: the pointers differ while the decoded text is the same.
    EXPECT_NE(own->piMacro.get(), other->piMacro.get());
    EXPECT_EQ(own->piMacro->Decode(), other->piMacro->Decode());
    EXPECT_EQ(list.GetItem(1)->Declaration(), QStringLiteral("Sub Extra ($t String)"));
}

// ---- Storing into variables ----

TEST(SetVariable, StoresByTheVariablesType)
{
    TVXScene scene;
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    // SetVariable looks in the local list first, then in the scene globals, then in the
    // application list, which must be attached to the scene state for this.
    TVariableList app;
    state.AppVarList = &app;
    auto ball = std::make_unique<TVXObjBase>();
    TVXObjBase* obj = ball.get();

    TVariableList local;
    local.AddVar(QStringLiteral("$n"), 2, 1);
    local.AddVar(QStringLiteral("$m"), 2, 1);
    local.AddVar(QStringLiteral("$s"), 3, 0, QStringLiteral("old"));
    local.AddVar(QStringLiteral("$o"), 6);
    local.AddVar(QStringLiteral("$u"), 0);
    state.GlobalVarList.AddVar(QStringLiteral("$g"), 2);
    app.AddVar(QStringLiteral("$a"), 3);

    SetVariable(state, &local, QStringLiteral("$n"), true, 2, 5, QStringLiteral("t"), nullptr);
    EXPECT_EQ(local.GetVar(QStringLiteral("$n"))->VarType, 2);
    EXPECT_DOUBLE_EQ(local.GetVar(QStringLiteral("$n"))->Value, 5);
    // A Number variable that is given an object becomes an Object variable.
    SetVariable(state, &local, QStringLiteral("m"), true, 6, 7, {}, obj);
    EXPECT_EQ(local.GetVar(QStringLiteral("$m"))->VarType, 6);
    EXPECT_EQ(local.GetVar(QStringLiteral("$m"))->ObjValue.Get(), obj);
    // A String variable takes the line's text, whatever the number.
    SetVariable(state, &local, QStringLiteral("$s"), true, 2, 9, QString(), nullptr);
    EXPECT_EQ(local.GetVar(QStringLiteral("$s"))->StValue, QString());
    // "$S" matches "$s", so lookup ignores case.
    SetVariable(state, &local, QStringLiteral("$S"), true, 3, 0, QStringLiteral("xin chào"), nullptr);
    EXPECT_EQ(local.GetVar(QStringLiteral("$s"))->StValue, QStringLiteral("xin chào"));
    SetVariable(state, &local, QStringLiteral("$o"), true, 6, 0, {}, obj);
    EXPECT_EQ(local.GetVar(QStringLiteral("$o"))->ObjValue.Get(), obj);
    EXPECT_DOUBLE_EQ(local.GetVar(QStringLiteral("$o"))->Value, ObjectNumber(obj));
    // A variable of type 0 takes nothing: its number stays 0 and its text stays empty.
    SetVariable(state, &local, QStringLiteral("$u"), true, 2, 4, QStringLiteral("t"), obj);
    EXPECT_DOUBLE_EQ(local.GetVar(QStringLiteral("$u"))->Value, 0);
    EXPECT_TRUE(local.GetVar(QStringLiteral("$u"))->StValue.isEmpty());
    // Scene globals and application variables are found after the locals.
    SetVariable(state, &local, QStringLiteral("$g"), false, 0, 11, {}, nullptr);
    EXPECT_DOUBLE_EQ(state.GlobalVarList.GetVar(QStringLiteral("$g"))->Value, 11);
    SetVariable(state, &local, QStringLiteral("$a"), false, 0, 0, QStringLiteral("app"), nullptr);
    EXPECT_EQ(app.GetVar(QStringLiteral("$a"))->StValue, QStringLiteral("app"));
    // Still the five locals from the start: storing into globals or application variables made no
    // local copy.
    EXPECT_EQ(local.Count(), 5);

    // Object values are weak.
    ball.reset();
    EXPECT_EQ(local.GetVar(QStringLiteral("$o"))->ObjValue.Get(), nullptr);
}

// With the make flag off, a missing name is left missing. With it on, the new variable gets a "$"
// prefix even when the name lacks one ("o" becomes "$o"). Text values make a String (3) and
// objects make an Object (6). Any other kind, such as 5 or 0, makes a Number (2).
TEST(SetVariable, MissingVariablesAreMadeOnlyBySetLines)
{
    TVXScene scene;
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    TVXObjBase obj;
    struct TCase {
        const char* Name;
        uint8_t LastKind;
        uint8_t Type;
    };
    const TCase cases[] = {{"$t", 3, 3}, {"o", 6, 6}, {"$n", 2, 2}, {"$b", 5, 2}, {"$z", 0, 2}};
    TVariableList local;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString name = QString::fromLatin1(c.Name);
        SetVariable(state, &local, name, false, c.LastKind, 1, QStringLiteral("t"), &obj);
        EXPECT_EQ(local.GetVar(name), nullptr);
        SetVariable(state, &local, name, true, c.LastKind, 1, QStringLiteral("t"), c.LastKind == 6 ? &obj : nullptr);
        TVariableItem* item = local.GetVar(name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->Name.startsWith(u'$'));
        EXPECT_EQ(item->VarType, c.Type);
    }
    EXPECT_EQ(local.GetVar(QStringLiteral("$t"))->StValue, QStringLiteral("t"));
    EXPECT_EQ(local.GetVar(QStringLiteral("$o"))->ObjValue.Get(), &obj);
    EXPECT_DOUBLE_EQ(local.GetVar(QStringLiteral("$n"))->Value, 1);
    // No local list: nothing is made, nothing breaks.
    SetVariable(state, nullptr, QStringLiteral("$x"), true, 2, 1, {}, nullptr);
    // The global list stays empty, so a set with no local list does not fall back to making a
    // global.
    EXPECT_EQ(state.GlobalVarList.Count(), 0);
}

// ---- Calls ----

class ProcedureRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Together with the runner and the attached application list, this lets Do calls,
        // functions and threads run bodies and reach all three variable scopes.
        scene.EnableExecuteCode = true;
        scene.SetScriptRunner(&DefaultMacroRunner());
        state.AppVarList = &app;
        scene.OnLog = [this](TObject*, const QString& line) { log.append(line); };
    }

    // Adds the declaration to the scene and parses the body without analyzing it. Analyze must
    // follow once every procedure exists, so that calls between bodies can be bound. An empty body
    // leaves piMacro null.
    TProcedureInfo* Define(const QString& declaration, const QString& body)
    {
        TProcedureInfo* proc = scene.ProcList().AddProcedure(declaration);
        EXPECT_NE(proc, nullptr) << declaration.toStdString();
        if (proc && !body.isEmpty()) {
            proc->piMacro = DefaultMacroRunner().ParseMacroText(body, false);
            EXPECT_NE(proc->piMacro, nullptr) << body.toStdString();
        }
        return proc;
    }
    // Binds every body once all procedures are known.
    void Analyze()
    {
        for (const auto& proc : scene.ProcList().Items()) {
            if (proc->piMacro)
                DefaultMacroRunner().AnalyzeMacroList(&scene, nullptr, *proc->piMacro);
        }
    }
    // Runs a text as a list with the caller's local variables.
    void Run(const QString& text, TVariableList& locals)
    {
        auto list = DefaultMacroRunner().ParseMacroText(text, false);
        ASSERT_NE(list, nullptr) << text.toStdString();
        DefaultMacroRunner().AnalyzeMacroList(&scene, nullptr, *list);
        ExecuteCustom(*list, nullptr, locals);
    }
    void Run(const QString& text)
    {
        TVariableList locals;
        Run(text, locals);
    }
    TVariableItem* Global(const char* name) { return state.GlobalVarList.GetVar(QString::fromLatin1(name)); }
    // Parses a formula, prepares it against the scene's formula names and evaluates it with empty
    // locals and the built-in functions. The returned kind is 2 for a number and 3 for text in the
    // cases below.
    TFormulaValue Evaluate(const QString& text, uint8_t& kind)
    {
        auto formula = ParseFormula(text);
        formula->Prepare(&state.Formulas());
        TVariableList locals;
        TFormulaValue out;
        kind = EvaluateFormula(&state.Formulas(), nullptr, &locals, *formula, out, &BuiltinFormulaFunctions());
        return out;
    }

    TVXScene scene;
    // Bound to the scene's script state. This works because scene is declared, and so built,
    // before this reference.
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    TVariableList app;
    QStringList log;
};

TEST_F(ProcedureRuns, DoBindsArgumentsByPositionAndType)
{
    state.GlobalVarList.AddVar(QStringLiteral("$ra"), 2, -1);
    state.GlobalVarList.AddVar(QStringLiteral("$rb"), 3, 0, QStringLiteral("unset"));
    state.GlobalVarList.AddVar(QStringLiteral("$ro"), 6);
    Define(QStringLiteral("Sub Take(a Number, b String)"), QStringLiteral("$ra := $a\n$rb := $b\n$ro := $a"));
    auto ball = std::make_unique<TVXObjBase>();
    ball->SetObjName(QStringLiteral("Ball"));
    TVXObjBase* obj = scene.AddObject(std::move(ball));
    Analyze();

    struct TCase {
        const char* Args;
        double A;
        const char* B;
    };
    const TCase cases[] = {
        {"5, \"x\"", 5, "x"},
        {"2 + 3, \"a\" + \"b\"", 5, "ab"},  // evaluated in the caller's context
        {"7", 7, ""},                      // missing argument: start value
        {"", 0, ""},                       // no arguments at all
        {"1, \"y\", 99, \"extra\"", 1, "y"}, // extra arguments are ignored
        {"\"text\", 3", 0, ""},            // text to a Number: 0; number to a String: its text output
    };
    // Globals are not reset between cases, so each case must overwrite both "$ra" and "$rb" to
    // pass.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        Run(QStringLiteral("Do Take ") + QString::fromUtf8(c.Args));
        EXPECT_DOUBLE_EQ(Global("$ra")->Value, c.A);
        EXPECT_EQ(Global("$rb")->StValue, QString::fromLatin1(c.B));
    }
    // An object turns a Number parameter into an Object variable.
    Run(QStringLiteral("Do Take Ball, \"o\""));
    // "$ro := $a" received Ball, so the parameter became an Object variable. No result slots are
    // left behind after Do calls.
    EXPECT_EQ(Global("$ro")->ObjValue.Get(), obj);
    EXPECT_TRUE(state.UserFunctionResultList.empty());
}

TEST_F(ProcedureRuns, BodiesSeeTheirOwnLocalsAndTheSceneVariables)
{
    state.GlobalVarList.AddVar(QStringLiteral("$x"), 2, 1);
    state.GlobalVarList.AddVar(QStringLiteral("$count"), 2, 0);
    app.AddVar(QStringLiteral("$shared"), 2, 10);
    Define(QStringLiteral("Sub Bump"), QStringLiteral("$x := $x + 1\n$shared := $shared + 1\n"
                                                     "Var $v Number\n$v := $v + 1\n$count := $v"));
    Analyze();
    TVariableList caller;
    caller.AddVar(QStringLiteral("$x"), 2, 100);
    Run(QStringLiteral("Do Bump\nDo Bump"), caller);
    EXPECT_DOUBLE_EQ(caller.GetVar(QStringLiteral("$x"))->Value, 100); // the caller's local is not visible
    // Inside the body, "$x" resolves to the global: two calls take it from 1 to 3, and the shared
    // application value goes from 10 to 12.
    EXPECT_DOUBLE_EQ(Global("$x")->Value, 3);
    EXPECT_DOUBLE_EQ(app.GetVar(QStringLiteral("$shared"))->Value, 12);
    EXPECT_DOUBLE_EQ(Global("$count")->Value, 1); // a Var in the body is new in every call
    EXPECT_EQ(caller.GetVar(QStringLiteral("$v")), nullptr);
}

TEST_F(ProcedureRuns, UserFunctionsReturnTheirOwnResultSlot)
{
    Define(QStringLiteral("Function Twice(n Number) : Number"), QStringLiteral("@Result := $n * 2"));
    // The inner call's slot is its own: the outer result set before it stays.
    Define(QStringLiteral("Function Outer(n Number) : Number"),
           QStringLiteral("@Result := 1000\n$t := Twice($n)"));
    Define(QStringLiteral("Function Hello(who String) : String"), QStringLiteral("@Result := \"Chào \" + $who"));
    Define(QStringLiteral("Function Nothing : Number"), QStringLiteral("$unused := 1"));
    Define(QStringLiteral("Function NothingText : String"), QStringLiteral("$unused := 1"));
    // A Sub called with Do writes its own slot, not its caller's.
    Define(QStringLiteral("Sub Meddle"), QStringLiteral("@Result := 99"));
    Define(QStringLiteral("Function Keep : Number"), QStringLiteral("@Result := 5\nDo Meddle"));
    Analyze();

    struct TCase {
        const char* Formula;
        uint8_t Kind;
        double Number;
        const char* Text;
    };
    // Twice(Twice(3)) + 1 = 12 + 1 = 13. Outer(4) keeps 1000 despite the inner call. Functions
    // that never set @Result give 0 or empty text of their declared type. Keep() gives 5 even
    // though Meddle sets 99.
    const TCase cases[] = {
        {"Twice(21)", 2, 42, ""},
        {"Twice(Twice(3)) + 1", 2, 13, ""},
        {"Outer(4)", 2, 1000, ""},
        {"Hello(\"Lan\")", 3, 0, "Chào Lan"},
        {"Nothing()", 2, 0, ""},
        {"NothingText()", 3, 0, ""},
        {"Keep()", 2, 5, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Formula);
        uint8_t kind = 0;
        TFormulaValue out = Evaluate(QString::fromUtf8(c.Formula), kind);
        EXPECT_EQ(kind, c.Kind);
        if (kind == 3)
            EXPECT_EQ(out.FText, QString::fromUtf8(c.Text));
        else
            EXPECT_DOUBLE_EQ(out.FNumber, c.Number);
        // Every call removes the slot it pushed, even after nested and Do calls.
        EXPECT_TRUE(state.UserFunctionResultList.empty());
    }
}

TEST_F(ProcedureRuns, RecursionIsCapped)
{
    // Deep calls itself with no end, and Forever does itself with no end; only the call-depth cap
    // ends either.
    Define(QStringLiteral("Function Deep(n Number) : Number"), QStringLiteral("@Result := Deep($n + 1) + 1"));
    Define(QStringLiteral("Sub Forever"), QStringLiteral("$calls := $calls + 1\nDo Forever"));
    state.GlobalVarList.AddVar(QStringLiteral("$calls"), 2, 0);
    Analyze();
    uint8_t kind = 0;
    TFormulaValue out = Evaluate(QStringLiteral("Deep(0)"), kind);
    EXPECT_EQ(kind, 2);
    // The capped recursion still yields a number, and the bounds show it stopped well short of 200
    // levels.
    EXPECT_GT(out.FNumber, 0);
    EXPECT_LT(out.FNumber, 200);
    EXPECT_TRUE(state.UserFunctionResultList.empty());

    Run(QStringLiteral("Do Forever"));
    EXPECT_GT(Global("$calls")->Value, 10);
    EXPECT_LT(Global("$calls")->Value, 200);
    EXPECT_TRUE(state.UserFunctionResultList.empty());
}

TEST_F(ProcedureRuns, ProcedureWithoutBodyDoesNothing)
{
    TProcedureInfo* proc = Define(QStringLiteral("Sub Hollow(a Number)"), QString());
    TFormulaContext caller;
    // A null procedure gives -1, and a declared procedure with no body gives 0 without running
    // anything.
    EXPECT_EQ(DoProcedure(nullptr, scene, nullptr, nullptr, caller), -1);
    EXPECT_EQ(DoProcedure(proc, scene, nullptr, nullptr, caller), 0);
    // A thread request for a bodiless procedure still reports success but starts no thread.
    EXPECT_TRUE(DoProcedureThread(proc, scene, nullptr, nullptr, caller));
    EXPECT_EQ(state.Threads().Running(), 0);
}

// Polls the condition every millisecond for up to ten seconds. It returns false on timeout, so a
// stuck background body fails the test instead of hanging it.
bool WaitFor(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(ProcedureRuns, DoThreadRunsInTheBackgroundUntilTheSceneStopsIt)
{
    state.GlobalVarList.AddVar(QStringLiteral("$ticks"), 2, 0);
    state.GlobalVarList.AddVar(QStringLiteral("$from"), 2, 0);
    Define(QStringLiteral("Sub Spin(start Number)"),
           QStringLiteral("$from := $start\nWhile 1\n$ticks := $ticks + 1\nEndWhile"));
    Analyze();
    TVariableList caller;
    caller.AddVar(QStringLiteral("$s"), 2, 41);
    // The argument $s + 1 = 42 is evaluated by the caller. The body then loops forever on a
    // background thread.
    Run(QStringLiteral("DoThread Spin $s + 1"), caller); // returns at once
    auto ticks = [this] {
        // The background body writes the globals, so every read here takes the scene's lock.
        TSceneLock lock(scene.Monitor());
        return Global("$ticks")->Value;
    };
    ASSERT_TRUE(WaitFor([&] { return ticks() > 50; }));
    {
        TSceneLock lock(scene.Monitor());
        EXPECT_DOUBLE_EQ(Global("$from")->Value, 42); // bound on the calling thread
    }
    EXPECT_EQ(state.Threads().Running(), 1);
    // After StopAll nothing runs, and "$ticks" must not change during the following 10 ms.
    state.Threads().StopAll();
    EXPECT_EQ(state.Threads().Running(), 0);
    double after = ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_DOUBLE_EQ(ticks(), after);
}

// Three threads run the same endless body, each writing "$ticks" and Ball.X. Freeing the scene
// must stop and join all of them before the scene's objects and variables go away.
TEST(ProcedureThreads, FreeingTheSceneJoinsRunningBodies)
{
    auto scene = std::make_unique<TVXScene>();
    scene->EnableExecuteCode = true;
    scene->SetScriptRunner(&DefaultMacroRunner());
    TSceneScriptState& state = TSceneScriptState::Of(*scene);
    state.GlobalVarList.AddVar(QStringLiteral("$ticks"), 2, 0);
    auto ball = std::make_unique<TVXObjBase>();
    ball->SetObjName(QStringLiteral("Ball"));
    TVXObjBase* obj = scene->AddObject(std::move(ball));
    TProcedureInfo* proc = scene->ProcList().AddProcedure(QStringLiteral("Sub Spin"));
    proc->piMacro = DefaultMacroRunner().ParseMacroText(
        QStringLiteral("While 1\n$ticks := $ticks + 1\nBall.X := $ticks\nEndWhile"), false);
    // Analyzed with Ball as the object, so the body's "Ball.X" line is bound to it.
    DefaultMacroRunner().AnalyzeMacroList(scene.get(), obj, *proc->piMacro);
    TFormulaContext caller;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(DoProcedureThread(proc, *scene, obj, nullptr, caller));
    ASSERT_TRUE(WaitFor([&] {
        TSceneLock lock(scene->Monitor());
        return state.GlobalVarList.GetVar(QStringLiteral("$ticks"))->Value > 100;
    }));
    scene.reset(); // the sanitizer build catches a body that outlives its scene
}

} // namespace
} // namespace mirelo
