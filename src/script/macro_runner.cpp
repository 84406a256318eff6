// The macro interpreter: binding lines to a scene, evaluating them, control
// flow, declarations, Set and Random, and event runs.

#include "script/macro_runner.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "platform/clock.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/macro_commands.h"
#include "script/macro_list.h"
#include "script/macro_loop.h"
#include "script/scene_script_state.h"
#include "script/scene_threads.h"
#include "script/script_caps.h"
#include "script/script_log.h"
#include "script/script_procedures.h"
#include "script/script_run.h"
#include "script/script_variables.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace mirelo {

namespace {

// Switch for the compiled path of While lines. RunRange reads it with relaxed ordering each time
// an executing While line is reached, and SetLoopPlansEnabled writes it. While it is false, every
// While line goes through the line walk.
std::atomic<bool> gLoopPlans{true};

// The system values a Select line can take its key from.
constexpr std::array<int16_t, 27> kSelectKeys = {
    pcSysValue1, pcSysValue2, pcSysValue3, pcSysEventValue1, pcSysEventValue2, pcSysHour, pcSysMinute,
    pcSysSecond, pcSysMilisecond, pcSysPositionX, pcSysPositionY, pcSysCurrentX, pcSysCurrentY,
    pcSysThisIsSubScene, pcSysViewWidth, pcSysViewHeight, pcSysEnableSizeX, pcSysEnableSizeY, pcSysBoundLeft,
    pcSysBoundTop, pcSysBoundRight, pcSysBoundBottom, pcSysIsPhone, pcSysTesting, pcSysSceneWidth,
    pcSysSceneHeight, pcSysDesigning,
};

// Maps the part after a target's dot to a property code. "$Price" gives kTargetTableField and
// writes "Price" into fieldname. Any other text is looked up, and a code that is not positive or
// does not fit int16_t gives 0, so the line has no property target.
int16_t PropertyCodeOf(const QString& part, QString& fieldname)
{
    if (part.startsWith(u'$')) {
        fieldname = part.mid(1);
        return kTargetTableField;
    }
    const int32_t code = GetPropertyCode(part);
    return code > 0 && code <= std::numeric_limits<int16_t>::max() ? int16_t(code) : int16_t(0);
}

// Decides how a line's target object is found. THIS binds the running object now, and
// EvaluateParams binds it again on each run. CURRENT is read from the scene on each run. Any other
// name is resolved once here through the formula scene, and Obj0 stays reset when there is none.
// The comparison ignores case, so "this" matches too.
uint8_t ObjectLookup(TMacroItem& item, const QString& name, TFormulaScene* formulas, TVXObjBase* obj)
{
    if (name.compare(QLatin1String("THIS"), Qt::CaseInsensitive) == 0) {
        item.Obj0 = TVXObjRef(obj);
        return mos::kThis;
    }
    if (name.compare(QLatin1String("CURRENT"), Qt::CaseInsensitive) == 0)
        return mos::kCurrent;
    if (formulas)
        item.Obj0 = TVXObjRef(formulas->GetObjectName(name));
    return mos::kNamed;
}

// Empty text gives no formula, which EvaluateInto reads as 0 with text and object cleared. Text
// that ParseFormula cannot parse also gives none. A parsed formula is prepared against the scene's
// formulas before its first run.
std::unique_ptr<TFormula> CompileParam(const QString& text, TFormulaScene* formulas)
{
    if (text.isEmpty())
        return nullptr;
    std::unique_ptr<TFormula> f = ParseFormula(text);
    if (f)
        f->Prepare(formulas);
    return f;
}

// Sets up the formula context of a run's lines.
void SetUpContext(TRunState& run)
{
    TFormulaContext& context = run.Context;
    context.FScene = run.Formulas;
    context.FRunningObject = run.Obj;
    context.FVarList = &run.Locals;
    context.FFunctions = &BuiltinFormulaFunctions();
    // OwnLists holds only when the run's formula scene is the scene state's own. Only then are the
    // scene's lists and global variables wired into the context. RunContext also depends on this
    // flag.
    run.OwnLists = run.Formulas && run.Formulas == run.State.FormulaScene();
    if (run.OwnLists) {
        // The scene's own lists, without asking for them through the scene.
        context.FListsOf = run.Formulas;
        context.FGlobalVars = &run.State.GlobalVarList;
    }
}

// The formula context of a run, with the application list as it is now (it
// can be swapped between lines).
inline TFormulaContext& RunContext(TRunState& run)
{
    // The application list is read again on every call because it can be swapped between lines. A
    // run on other lists has FListsOf nulled each time, so its formulas never read lists through
    // the context.
    if (run.OwnLists)
        run.Context.FAppVars = run.State.AppVarList;
    else
        run.Context.FListsOf = nullptr;
    return run.Context;
}

// EvaluateInto for a formula that its plan does not answer.
[[gnu::noinline]] uint8_t EvaluateWalked(const TFormula& formula, TFormulaContext& context, double& number,
                                         QString& text, TVXObjRef& object)
{
    TFormulaValue out;
    const uint8_t kind = formula.GetValue(context, out);
    // Only the fields of the answered kind change. A number or boolean sets the number and drops
    // the object. A text sets only the text, so number and object keep their earlier values. An
    // unknown kind takes the number and clears text and object.
    switch (kind) {
    case vk::kNumber:
    case vk::kBoolean:
        number = out.FNumber;
        object.Reset();
        break;
    case vk::kText:
        text = std::move(out.FText);
        break;
    case vk::kObject:
        object = out.FObject;
        number = out.FNumber;
        break;
    default:
        number = out.FNumber;
        text.clear();
        object.Reset();
    }
    return kind;
}

// Evaluates one formula into a parameter set; gives the kind.
uint8_t EvaluateInto(const TFormula* formula, TRunState& run, double& number, QString& text, TVXObjRef& object)
{
    // With no formula, all three outputs are reset and the kind is 0, so a missing parameter reads
    // as the number 0.
    if (!formula) {
        number = 0;
        text.clear();
        object.Reset();
        return 0;
    }
    TFormulaContext& context = RunContext(run);
    // When the plan answers, the text keeps its earlier value and the object is dropped. When the
    // plan cannot answer, the formula is walked as usual.
    if (formula->HasPlan()) {
        double value = 0;
        uint8_t planned;
        if (formula->RunPlan(context, value, planned)) {
            number = value;
            object.Reset();
            return planned;
        }
    }
    return EvaluateWalked(*formula, context, number, text, object);
}

// "Set $name := formula" where the formula has a plan: the commonest line of
// all, folded straight into the variable. Leaves the line as EvaluateParams
// and RunSet would; false (nothing done) when the plan cannot answer.
// Stores the value of a Set line's planned formula as EvaluateParams and
// RunSet would leave the line and its variable; false when that may have
// changed a variable list (a variable was added).
bool StorePlannedSet(TMacroItem& item, TRunState& run, double value, uint8_t kind)
{
    // Clears the second parameter and its kind the way EvaluateParams leaves a line with no second
    // formula.
    item.IPara1 = value;
    item.objPara1.Reset();
    item.IPara2 = 0;
    item.SPara2.clear();
    item.objPara2.Reset();
    item.FLastReturnType = kind;
    item.FSecondReturnType = 0;
    // The lookup uses the line's own cache, as SetVariable below does.
    TVariableItem* var =
        FindVariable(&run.Locals, &run.State.GlobalVarList, run.State.AppVarList, item.Name, item.FVarCache);
    // Only an existing number variable takes the value directly. A variable of another type, or
    // none at all, goes through SetVariable, which can add a variable.
    if (var && var->VarType == vk::kNumber) {
        var->Value = value;
        var->ObjValue.Reset();
        return true;
    }
    SetVariable(run.State, &run.Locals, item.Name, true, kind, value, item.SPara1, nullptr, &item.FVarCache);
    return false;
}

bool RunPlannedSet(TMacroItem& item, TRunState& run)
{
    // The fast path applies only to a plain variable target, a single formula, and a formula with
    // a plan. Any other Set line returns false, and RunOrdinaryLine then evaluates it and runs its
    // handler.
    if (item.Fnc0 != kTargetVariable || item.Formula2 || !item.Formula1 || !item.Formula1->HasPlan())
        return false;
    TFormulaContext& context = RunContext(run);
    double value = 0;
    uint8_t kind;
    if (!item.Formula1->RunPlan(context, value, kind))
        return false;
    // The line counts as carried out whichever way StorePlannedSet stored the value.
    StorePlannedSet(item, run, value, kind);
    return true;
}

// The line the current run of scene is on (0 outside a run).
int32_t CurrentLineOf(const TVXScene* scene)
{
    // MacroLog uses this to put the current script line in front of each message.
    const TScriptRun* run = TScriptRun::Of(scene);
    return run ? run->CurrentLine : 0;
}

// Growable control stack of one run, capped at kMaxControlDepth levels.
template <typename T>
struct TLevels {
    // One slot per open level, grown on demand. Slot level-1 holds level `level`.
    std::vector<T> Values;
    // The slot of a level from 1; false when the level is beyond the cap.
    bool Set(int32_t level, T value)
    {
        // A level below 1 stores nothing but still reports success, so a stray closing line never
        // stops a run. A level above kMaxControlDepth reports failure, and callers end the run
        // through tooDeep.
        if (level < 1 || level > kMaxControlDepth)
            return level < 1;
        if (Values.size() < size_t(level))
            Values.resize(size_t(level));
        Values[size_t(level - 1)] = value;
        return true;
    }
    T Get(int32_t level) const
    {
        // A level outside what was stored reads as T{}, that is 0 or false.
        return level >= 1 && size_t(level) <= Values.size() ? Values[size_t(level - 1)] : T{};
    }
};

// Declared ahead because RunBody and RunSelect call it for For and Select bodies.
int32_t RunRange(TMacroItemList& list, TVXObjBase* obj, TVariableList& locals, int32_t first, int32_t last,
                 int32_t nesting);

// System values are rounded to int32 by RoundScript. A variable goes through SetVariable with
// false in the place where CmdSet passes true. An object property is written only for a positive
// code that is not a table field and only with a bound object; any other target drops the value.
void StoreNumberTarget(TMacroItem& item, TRunState& run, double value)
{
    TVXScene& scene = run.Scene;
    const int16_t f = item.Fnc0;
    if (f == pcSysValue1)
        scene.GlobalValue1 = RoundScript(value);
    else if (f == pcSysValue2)
        scene.GlobalValue2 = RoundScript(value);
    else if (f == pcSysValue3)
        scene.GlobalValue3 = RoundScript(value);
    else if (f == pcSysEventValue1)
        scene.FEventValue1 = RoundScript(value);
    else if (f == pcSysEventValue2)
        scene.FEventValue2 = RoundScript(value);
    else if (f == kTargetVariable)
        SetVariable(run.State, &run.Locals, item.Name, false, 0, value, QString(), nullptr, &item.FVarCache);
    else if (f > 0 && f != kTargetTableField && item.Obj0)
        item.Obj0->SetValue(uint16_t(f), value, QString(), nullptr);
}

// Adds one declared variable to `list`. A blank name adds nothing. A list already holding
// kMaxScriptVariables variables, or whose memory refuses one more, logs a refusal instead of
// adding.
void Declare(TVariableList& list, const TMacroItem& item, TRunState& run)
{
    QString name = item.Name.trimmed();
    if (name.isEmpty())
        return;
    // Declarations run in a loop add a variable each time.
    if (list.Count() >= kMaxScriptVariables || (list.Memory() && !list.Memory()->Fits(0))) {
        run.Ctx->MemoryRefused(QStringLiteral("Var %1 refused: a list holds %2 variables, or the scene's scripts "
                                              "hold all the memory they may")
                                   .arg(name)
                                   .arg(list.Count()));
        return;
    }
    // "count" and "$count" declare the same name.
    if (!name.startsWith(u'$'))
        name.prepend(u'$');
    uint8_t type = 0;
    // The type word must match exactly, case included. Any other word, "number" among them,
    // declares with type 0.
    if (item.Parameter1 == QLatin1String("Number"))
        type = vk::kNumber;
    else if (item.Parameter1 == QLatin1String("Object"))
        type = vk::kObject;
    else if (item.Parameter1 == QLatin1String("String"))
        type = vk::kText;
    list.AddVar(name, type);
}

// Runs the lines strictly between two indexes as a separate run.
int32_t RunBody(TRunState& run, int32_t from, int32_t to, int32_t nesting)
{
    // An empty body, as with Case directly followed by Case, counts as finished with 1. A body
    // runs as its own RunRange with the same list, object and locals but fresh control levels, and
    // one more level of nesting.
    if (from > to)
        return 1;
    return RunRange(run.List, run.Obj, run.Locals, from, to, nesting + 1);
}

// Gives false when the run must end (a body run ended with 0, the scan
// reached the end of the list); i is left on the closing EndSelect.
bool RunSelect(TMacroItem& item, TRunState& run, int32_t& i, int32_t nesting)
{
    // The key is the target's integer wrapped in commas. Case values are wrapped the same way and
    // searched as text. With key 3, "1,3,5" becomes ",1,3,5," and matches. "1, 3" becomes ",1, 3,"
    // and does not match, so spaces count.
    EvaluateParams(item, run);
    const QString key = u',' + QString::number(GetTargetInteger(item, run)) + u',';
    // depth counts inner Select lines so that their Case lines are passed over. pending is the
    // first line of the chosen body, or -1 while none is chosen. done is set once that body has
    // run.
    int32_t depth = 0;
    int32_t pending = -1;
    bool done = false;
    const int32_t count = run.List.Count();
    for (int32_t j = i + 1; j < count; ++j) {
        const TMacroItem& line = *run.List.GetItem(j);
        // Lines the scan passes over become the current line for messages but take no step from
        // the budget.
        run.Ctx->CurrentLine = line.LineIndex;
        if (line.Command == cmdSelect) {
            ++depth;
        } else if (line.Command == cmdEndSelect) {
            // This EndSelect closes the Select being run. A chosen body not yet run runs now, and
            // i is left on the EndSelect for the walk's ++i.
            if (--depth < 0) {
                if (pending >= 0 && !done && RunBody(run, pending, j - 1, nesting) == 0)
                    return false;
                i = j;
                return true;
            }
        } else if (depth == 0 && line.Command == cmdCase) {
            // A body runs when the next Case or CaseElse at this level is reached, so it spans the
            // lines up to that one. After it has run, later Cases are only passed over.
            if (pending >= 0 && !done) {
                done = true;
                if (RunBody(run, pending, j - 1, nesting) == 0)
                    return false;
            } else if (pending < 0 && (u',' + line.Parameter1 + u',').contains(key)) {
                pending = j + 1;
            }
        } else if (depth == 0 && line.Command == cmdCaseElse) {
            // A CaseElse takes over only when nothing was chosen before it. A CaseElse ahead of a
            // matching Case therefore wins, and the Case after it closes its body.
            if (pending >= 0 && !done) {
                done = true;
                if (RunBody(run, pending, j - 1, nesting) == 0)
                    return false;
            }
            if (pending < 0)
                pending = j + 1;
        }
    }
    // The list ended with no EndSelect, which ends the run.
    return false;
}

// Counts one line against the run's budget and makes it the current line;
// false (with one log line) when the budget is spent or the run stopped.
inline bool TakeStep(TRunState& run, const TMacroItem& item)
{
    return run.Ctx->TakeStep(item.LineIndex);
}

} // namespace

// Carries out an ordinary line (any command without a control role).
void RunOrdinaryLine(TMacroItem& item, TRunState& run)
{
    // FInert is set by AnalyzeMacroItem for Log lines when the scene is not debugging, so those
    // lines do nothing.
    if (item.FInert)
        return;
    if (item.Command == cmdSet && RunPlannedSet(item, run))
        return;
    EvaluateParams(item, run);
    // A command with no handler has only its parameters evaluated.
    if (const TMacroCommandHandler handler = MacroCommand(item.Command).Handler)
        handler(item, run);
}

// The number decides the branch, and any nonzero value counts as true. A condition that gives text
// leaves n at 0, so it counts as false.
double EvaluateIfCondition(TMacroItem& item, TRunState& run)
{
    double n = 0;
    EvaluateInto(item.Formula1.get(), run, n, item.SPara1, item.objPara1);
    item.IPara1 = n;
    return n;
}

// The condition of a While line into IPara1.
double EvaluateWhileCondition(TMacroItem& item, TRunState& run)
{
    // With no property target and a named object, there is nothing for EvaluateParams to look up.
    // Only the two formulas run, and FLastReturnType and FSecondReturnType keep their earlier
    // values.
    if (item.Fnc0 == 0 && item.objStyle0 == mos::kNamed) {
        // No target to look up: only the two formulas.
        EvaluateInto(item.Formula1.get(), run, item.IPara1, item.SPara1, item.objPara1);
        EvaluateInto(item.Formula2.get(), run, item.IPara2, item.SPara2, item.objPara2);
    } else {
        EvaluateParams(item, run);
    }
    return item.IPara1;
}

// FProc is bound by AnalyzeMacroItem and is null when no procedure has the line's name, in which
// case the line does nothing. Arguments are the tokens of the "Proc(...)" formula compiled there.
// The caller context is built fresh and does not carry the run's lists or globals.
void RunCallLine(TMacroItem& item, TRunState& run)
{
    if (!item.FProc)
        return;
    TFormulaContext caller;
    caller.FScene = run.Formulas;
    caller.FRunningObject = run.Obj;
    caller.FVarList = &run.Locals;
    caller.FFunctions = &BuiltinFormulaFunctions();
    const TToken* args = item.Formula1 ? item.Formula1->GetItems(0) : nullptr;
    // Do goes through CallProcedure, and DoThread goes through DoProcedureThread.
    if (item.Command == cmdDo)
        CallProcedure(item.FProc, run.Scene, run.Obj, args, caller);
    else
        DoProcedureThread(item.FProc, run.Scene, run.Obj, args, caller);
}

void RunProcessLoopLine(TRunState& run)
{
    // Frames run on the user-interface thread only; a background run goes on
    // without one.
    if (run.Scene.Player && !InBackgroundThread())
        run.Scene.Player->ProcessLoop();
}

namespace {

// The compiled form of the While loop at `index`, compiled on its first run
// and again whenever the list has changed since.
std::shared_ptr<const TLoopProgram> LoopProgramOf(const TMacroItemList& list, TMacroItem& item, int32_t index)
{
    // A null result is cached too, so a loop that cannot be compiled is not tried again until the
    // list's version changes.
    if (item.FLoopVersion != list.Version()) {
        item.FLoop = CompileLoop(list, index);
        item.FLoopVersion = list.Version();
    }
    return item.FLoop;
}

int32_t RunRange(TMacroItemList& list, TVXObjBase* obj, TVariableList& locals, int32_t first, int32_t last,
                 int32_t nesting)
{
    // Returns 0 when the whole run must stop, and 1 when the walk went past `last`. Nothing runs
    // unless the scene is playing or allows code to execute.
    TVXScene* scene = list.Scene();
    if (!scene || !(scene->Playing() || scene->EnableExecuteCode))
        return 0;
    TScriptRun* ctx = TScriptRun::Of(scene);
    if (!ctx)
        return 0; // entered through RunMacroRange only
    // nesting grows by one for each For or Select body run through RunBody.
    if (nesting > kMaxControlDepth) {
        ctx->Stop(QStringLiteral("Script stopped: loops and cases nested deeper than %1").arg(kMaxControlDepth));
        return 0;
    }
    TSceneScriptState& state = TSceneScriptState::Of(*scene);
    // Each range, the body of a For or Select included, has its own run state and control levels.
    // If and While lines inside a body are matched within that body.
    TRunState run{list, obj, locals, *scene, state, list.Formulas()};
    run.Ctx = ctx;
    SetUpContext(run);

    // executing says whether lines are carried out. ifActive and whileActive are the states of the
    // innermost If and While. elseAllowed says whether an Else of the innermost If takes over. The
    // TLevels keep these per level so that EndIf and EndWhile can restore the outer ones.
    bool executing = true, ifActive = true, whileActive = true, elseAllowed = false;
    int32_t ifLevel = 0, whileLevel = 0, repeatLevel = 0;
    TLevels<uint8_t> ifState, elseAllowedAt, whileCond;
    TLevels<int32_t> whileStart, repeatStart;
    // Stops the whole run with a message; the 0 ends this range.
    auto tooDeep = [&]() {
        ctx->Stop(QStringLiteral("Script stopped at line %1: If, While or Repeat nested deeper than %2")
                      .arg(ctx->CurrentLine)
                      .arg(kMaxControlDepth));
        return 0;
    };

    const int32_t count = list.Count();
    // A thread's gate is set before its run starts and stays for all of it.
    const bool gated = CurrentLineGate() != nullptr;
    int32_t i = std::max(first, 0);
    for (;;) {
        // Running off the end of the list returns 0, which callers treat like a stop.
        if (i >= count)
            return 0;
        // A background run holds the scene's monitor while the line runs,
        // and ends here when it is asked to stop.
        std::optional<TScriptLineGuard> lineGuard;
        if (gated) {
            // The guard lives to the end of this pass, across the line's work.
            lineGuard.emplace();
            if (!lineGuard->Allowed())
                return 0;
        }
        TMacroItem& item = *list.GetItem(i);
        // Every line visited takes a step, whether it is carried out or passed over. An If that is
        // false over ten lines spends twelve steps with its EndIf.
        if (!TakeStep(run, item))
            return 0;
        switch (item.Command) {
        case 0:
            break;
        case cmdIf:
            // Levels are counted even while not executing, so each EndIf closes its own If.
            ++ifLevel;
            if (executing) {
                ifActive = EvaluateIfCondition(item, run) != 0;
                elseAllowed = !ifActive;
                if (!ifState.Set(ifLevel, ifActive) || !elseAllowedAt.Set(ifLevel, elseAllowed))
                    return tooDeep();
                executing = ifActive && whileActive;
            } else {
                // An If under a skipped branch is stored as false with no Else allowed, so its
                // Else keeps its lines skipped.
                if (!ifState.Set(ifLevel, false) || !elseAllowedAt.Set(ifLevel, false))
                    return tooDeep();
                elseAllowed = false;
            }
            break;
        case cmdElse:
            // elseAllowed is true only when the innermost If was evaluated false while executing.
            // After a true or skipped If, the Else turns execution off.
            if (elseAllowed) {
                if (ifLevel > 0)
                    ifState.Set(ifLevel, true);
                ifActive = true;
                executing = whileActive;
            } else {
                if (ifLevel > 0)
                    ifState.Set(ifLevel, false);
                ifActive = false;
                executing = false;
            }
            break;
        case cmdEndIf:
            // Closing an If restores the state of the enclosing If from the stored levels.
            --ifLevel;
            if (ifLevel == 0) {
                ifActive = true;
                elseAllowed = false;
            } else if (ifLevel > 0) {
                ifActive = ifState.Get(ifLevel);
                elseAllowed = elseAllowedAt.Get(ifLevel);
            }
            if (ifLevel < 0)
                ifLevel = 0; // a stray EndIf closes nothing
            executing = ifActive && whileActive;
            break;
        case cmdWhile:
            // A loop the steps can run runs from its compiled form (on the
            // user-interface thread: a background run takes the monitor line
            // by line), when its levels fit this run's.
            if (executing && !gated && i < last && run.OwnLists && gLoopPlans.load(std::memory_order_relaxed)) {
                const std::shared_ptr<const TLoopProgram> program = LoopProgramOf(list, item, i);
                // The loop must end within this range, and its own levels added to the current
                // ones must stay within the caps the walk would hit. RunCompiledLoop then ends at
                // the EndWhile, and the walk's ++i moves past it.
                if (program && program->End <= last && ifLevel + program->IfDepth <= kMaxControlDepth &&
                    whileLevel + program->WhileDepth <= kMaxControlDepth &&
                    run.Context.FDepth + program->GroupDepth <= kMaxFormulaDepth) {
                    if (RunCompiledLoop(run, *program) == TLoopEnd::Stop)
                        return 0;
                    i = program->End;
                    break;
                }
            }
            // In the walk, whileLevel grows even while not executing, but a start line is recorded
            // only for a loop that was evaluated.
            ++whileLevel;
            if (executing) {
                whileActive = EvaluateWhileCondition(item, run) != 0;
                if (!whileCond.Set(whileLevel, whileActive) || !whileStart.Set(whileLevel, i))
                    return tooDeep();
                executing = ifActive && whileActive;
            } else if (!whileCond.Set(whileLevel, false)) {
                return tooDeep();
            }
            break;
        case cmdEndWhile:
            if (whileActive && executing && whileLevel > 0) {
                // Jumps back to the While line: i becomes its index minus one, and ++i lands on
                // it. The level is dropped here because the While line pushes it again when it
                // re-evaluates.
                i = whileStart.Get(whileLevel) - 1;
                --whileLevel;
            } else {
                if (whileLevel > 0)
                    --whileLevel;
                // A finished or skipped loop restores the enclosing loop's state, or true at the
                // outer level.
                whileActive = whileLevel > 0 ? whileCond.Get(whileLevel) : true;
                executing = ifActive && whileActive;
            }
            break;
        case cmdRepeat:
            // A Repeat is pushed only while executing; its Until is skipped in the same way.
            if (executing) {
                ++repeatLevel;
                if (!repeatStart.Set(repeatLevel, i))
                    return tooDeep();
            }
            break;
        case cmdUntil:
            if (executing) {
                EvaluateParams(item, run);
                // An Until with no open Repeat ends the run.
                if (repeatLevel < 1)
                    return 0;
                // A zero condition sets i to the Repeat line, and ++i goes on at the line after
                // it, so the Repeat is not pushed again.
                if (item.IPara1 == 0)
                    i = repeatStart.Get(repeatLevel);
                else
                    --repeatLevel;
            }
            break;
        case cmdBreak:
            // Break ends this range with 0. Callers of a body treat 0 as a stop, so it also ends
            // every range that encloses it.
            if (executing)
                return 0;
            break;
        case cmdFor:
            if (executing) {
                // The counter is looked up only among the locals. When missing, it is added there
                // as a number, with "$" put in front when needed.
                TVariableItem* var = locals.GetVar(item.Name);
                if (!var)
                    var = locals.AddVar(item.Name.startsWith(u'$') ? item.Name : u'$' + item.Name, vk::kNumber);
                double from = 0, to = 0;
                // Both bounds are evaluated once, before the first pass.
                EvaluateInto(item.Formula1.get(), run, from, item.SPara1, item.objPara1);
                EvaluateInto(item.Formula2.get(), run, to, item.SPara2, item.objPara2);
                item.IPara1 = from;
                item.IPara2 = to;
                int32_t depth = 0, end = -1;
                // The scan starts on the For line itself, so that line counts as depth 1 and inner
                // For lines are matched by their own EndFor.
                for (int32_t j = i; j < count; ++j) {
                    const uint16_t code = list.GetItem(j)->Command;
                    if (code == cmdFor)
                        ++depth;
                    else if (code == cmdEndFor && --depth == 0) {
                        end = j;
                        break;
                    }
                }
                // With no matching EndFor, this range ends with 1, so a caller goes on after it.
                if (end < 0)
                    return 1;
                // Both ends are included, in either direction. From 5 To 2 gives 4 passes with the
                // values 5, 4, 3 and 2; From 3 To 3 gives one pass. RoundScript keeps both bounds
                // within int32, so the int64 difference cannot overflow.
                const int64_t a = RoundScript(from), b = RoundScript(to);
                const int64_t passes = (a < b ? b - a : a - b) + 1;
                const int64_t stepDir = a < b ? 1 : -1;
                const QString varName = var->Name;
                for (int64_t p = 0; p < passes; ++p) {
                    // The body may have declared variables that moved the list's storage.
                    if (TVariableItem* v = locals.GetVar(varName))
                        v->Value = double(a + p * stepDir);
                    // A For directly followed by EndFor takes one step per pass on the For line,
                    // so an empty loop still spends the budget.
                    if (end > i + 1 && RunBody(run, i + 1, end - 1, nesting) == 0)
                        return 0;
                    if (end == i + 1 && !TakeStep(run, item))
                        return 0;
                }
                // The pass count was fixed before the first pass, so a body that changes the
                // counter does not change how many passes run. i is then left on the EndFor for
                // ++i.
                i = end;
            }
            break;
        case cmdSelect:
            // RunSelect leaves i on the EndSelect.
            if (executing && !RunSelect(item, run, i, nesting))
                return 0;
            break;
        case cmdVar:
            // Var is not gated by executing, so a Var under a false If still declares its
            // variable.
            Declare(locals, item, run);
            break;
        case cmdGlobal:
            // Global is allowed only in the scene's OnInit list. Anywhere else it ends the run,
            // even in a skipped branch.
            if (scene->SceneMacro(SceneMacro::OnInit) != &list)
                return 0;
            Declare(state.GlobalVarList, item, run);
            break;
        case cmdAppVar:
            // AppVar declares only when an application list exists, the name is not blank, and
            // GetVar finds no variable under the trimmed name.
            if (state.AppVarList && !item.Name.trimmed().isEmpty() && !state.AppVarList->GetVar(item.Name.trimmed()))
                Declare(*state.AppVarList, item, run);
            break;
        case cmdDo:
        case cmdDoThread:
            if (executing)
                RunCallLine(item, run);
            break;
        case cmdProcessLoop:
            if (executing)
                RunProcessLoopLine(run);
            break;
        // For and Select consume these lines through their own scans. Met by the walk on their
        // own, they cost a step and nothing else.
        case cmdEndFor:
        case cmdCase:
        case cmdCaseElse:
        case cmdEndSelect:
            break;
        default:
            if (executing)
                RunOrdinaryLine(item, run);
            break;
        }
        ++i;
        // The check comes after ++i, so line `last` itself runs, and backward jumps from While and
        // Until can keep the range going.
        if (i > last)
            return 1;
    }
}

} // namespace

int32_t RoundScript(double value)
{
    // NaN is the only value not equal to itself, and it gives 0.
    if (!(value == value))
        return 0;
    // nearbyint follows the current rounding mode; the default mode rounds halves to even, so 2.5
    // gives 2 and 3.5 gives 4. Results beyond int32 clamp: 1e10 gives 2147483647.
    const double r = std::nearbyint(value);
    if (r >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

// ---- The commands of values: Set, Random, Log, Execute ----

void CmdSet(TMacroItem& item, TRunState& run)
{
    // Sets the target chosen by AnalyzeMacroItem from the values EvaluateParams left in the line.
    TVXScene& scene = run.Scene;
    const int16_t f = item.Fnc0;
    TVXObjBase* object = item.objPara1.Get();
    // Value1 to Value3 take both the rounded number and the object of the first parameter.
    if (f == pcSysValue1 || f == pcSysValue2 || f == pcSysValue3) {
        const int32_t v = RoundScript(item.IPara1);
        (f == pcSysValue1 ? scene.GlobalValue1 : f == pcSysValue2 ? scene.GlobalValue2 : scene.GlobalValue3) = v;
        (f == pcSysValue1 ? scene.GlobalObject1 : f == pcSysValue2 ? scene.GlobalObject2 : scene.GlobalObject3) =
            TVXObjRef(object);
    } else if (f == pcSysEventValue1) {
        scene.FEventValue1 = RoundScript(item.IPara1);
    } else if (f == pcSysEventValue2) {
        scene.FEventValue2 = RoundScript(item.IPara1);
    } else if (f == pcSysEventString) {
        scene.FEventString = item.SPara1;
    } else if (f == pcSysCurrentX) {
        scene.GraphX = float(RoundScript(item.IPara1));
    } else if (f == pcSysCurrentY) {
        scene.GraphY = float(RoundScript(item.IPara1));
    } else if (f == pcSysDataPath) {
        scene.SetDataPath(item.SPara1);
    } else if (f == pcSysScenePath) {
        scene.ChangeScenePath(item.SPara1);
    } else if (f == pcSysResult) {
        // Result writes the last entry of the user function results. With none, it logs "Error
        // Result" and stores nothing.
        if (run.State.UserFunctionResultList.empty()) {
            MacroLog(&scene, QStringLiteral("Error Result"), 0);
            return;
        }
        TUserFunctionResultInfo& slot = run.State.UserFunctionResultList.back();
        slot.ufValue = item.IPara1;
        slot.ufStValue = item.SPara1;
        slot.ufObjValue = TVXObjRef(object);
    } else if (f == kTargetVariable) {
        // The variable takes the kind of the first parameter, so a text result stores text.
        SetVariable(run.State, &run.Locals, item.Name, true, item.FLastReturnType, item.IPara1, item.SPara1, object,
                    &item.FVarCache);
    } else if (f == kTargetTableField) {
        // A field of the current record of a table object.
        if (TVXObjBase* table = item.Obj0.Get())
            scene.SetODFFieldInfo(table, item.Fieldname, RoundScript(item.IPara1), item.SPara1);
    } else if (f > 0 && item.Obj0 && !(item.Name.startsWith(u'@'))) {
        // Names beginning with "@" never set an object property here.
        item.Obj0->SetValue(uint16_t(f), item.IPara1, item.SPara1, object);
    }
}

void CmdRandom(TMacroItem& item, TRunState& run)
{
    // The first bound is rounded, and the rounded span times the random value is added to it. With
    // 1 and 6 and a random value of 0.5, the span gives 2.5, which rounds to 2, so 3 is stored.
    const double p1 = RoundScript(item.IPara1);
    const double r = platform::GlobalRandom().RandomFloat();
    const double value = p1 + RoundScript((item.IPara2 - item.IPara1) * r);
    StoreNumberTarget(item, run, value);
}

void CmdLog(TMacroItem& item, TRunState& run)
{
    // MacroLog prints the text in quotes when it is not empty, and the number otherwise.
    MacroLog(&run.Scene, item.SPara1, item.IPara1);
}

void CmdExecute(TMacroItem& item, TRunState& run)
{
    // The text of the first parameter is compiled, analyzed and run as a fresh list, with Obj0 as
    // its object.
    ExecuteMacroText(run.Scene, item.Obj0.Get(), item.SPara1);
}

// Binds one line to a scene. Earlier bindings and formulas are reset first, so analyzing a line
// again leaves nothing from the last analysis.
void AnalyzeMacroItem(TMacroItem& item, TVXScene* scene, TFormulaScene* formulas, TVXObjBase* obj)
{
    item.Obj0.Reset();
    item.FParent = scene;
    item.FInert = false;
    item.Formula1.reset();
    item.Formula2.reset();
    const TLineForm form = MacroCommand(item.Command).Form;
    if (form == TLineForm::Log) {
        // A Log line costs nothing at run time unless the scene is debugging; only then is its
        // formula compiled.
        item.FInert = !(scene && scene->Debugging);
        if (!item.FInert)
            item.Formula1 = CompileParam(item.Parameter1, formulas);
        return;
    }
    // Empty lines and lines whose name starts with "//" get no formulas.
    if (item.Command == 0 || item.Name.startsWith(QLatin1String("//")))
        return;
    if (form == TLineForm::Declare)
        return;
    if (form == TLineForm::Call) {
        // The procedure is found by name now. Its arguments are wrapped as "Proc(...)" so that one
        // formula carries the whole argument list for RunCallLine.
        item.FProc = scene ? scene->ProcList().GetProc(item.Name) : nullptr;
        if (item.FProc && !item.Parameter1.trimmed().isEmpty())
            item.Formula1 = CompileParam(QStringLiteral("Proc(") + item.Parameter1.trimmed() + u')', formulas);
        return;
    }
    // Case values are compared as text, never evaluated.
    if (form != TLineForm::Values)
        item.Formula1 = CompileParam(item.Parameter1, formulas);
    item.Formula2 = CompileParam(item.Parameter2, formulas);

    // FOriginName is used when set, because item.Name is rewritten below with only the variable
    // part, and a second analysis needs the full name.
    const QString name = item.FOriginName.isEmpty() ? item.Name : item.FOriginName;
    item.Fnc0 = 0;
    item.Fieldname.clear();
    // A For line names its counting variable, not a target.
    if (form == TLineForm::For || name.isEmpty())
        return;
    // "$x" targets the variable itself. "$x.Prop" targets a property of the object held in x.
    // "$x.$f" targets a table field.
    if (name.startsWith(u'$')) {
        item.objStyle0 = mos::kVariable;
        const qsizetype dot = name.indexOf(u'.');
        if (dot < 0) {
            item.Name = name;
            item.Fnc0 = kTargetVariable;
        } else {
            item.Name = name.left(dot);
            item.Fnc0 = PropertyCodeOf(name.mid(dot + 1), item.Fieldname);
        }
    } else if (name.startsWith(u'@')) {
        const int32_t code = GetPropertyCode(name);
        item.Fnc0 = code > 0 && code <= std::numeric_limits<int16_t>::max() ? int16_t(code) : int16_t(0);
    } else {
        const qsizetype dot = name.indexOf(u'.');
        if (dot < 0) {
            // A name with no dot binds only an object, and Fnc0 stays 0.
            item.objStyle0 = ObjectLookup(item, name, formulas, obj);
        } else {
            item.objStyle0 = ObjectLookup(item, name.left(dot).trimmed(), formulas, obj);
            item.Fnc0 = PropertyCodeOf(name.mid(dot + 1).trimmed(), item.Fieldname);
        }
    }
}

// Binds the target object first, then evaluates both formulas into the line's parameters. System
// values, variables, THIS and CURRENT are bound again on every run. A named object keeps its
// binding from analysis.
void EvaluateParams(TMacroItem& item, TRunState& run)
{
    const int16_t f = item.Fnc0;
    if (f == pcSysValue1)
        item.Obj0 = run.Scene.GlobalObject1;
    else if (f == pcSysValue2)
        item.Obj0 = run.Scene.GlobalObject2;
    else if (f == pcSysValue3)
        item.Obj0 = run.Scene.GlobalObject3;
    else if (f == pcSysEventValue1 || f == pcSysEventValue2)
        item.Obj0 = run.Scene.EventObject;
    else if (f == kTargetVariable) {
        // Set and Random store into the variable by name and never use its
        // object: the lookup is left out for them.
        if (item.Command != cmdSet && item.Command != cmdRandom) {
            TVariableItem* v = FindVariable(&run.Locals, &run.State.GlobalVarList, run.State.AppVarList, item.Name);
            // Only object and number variables give an object; other types give none.
            item.Obj0 = v && (v->VarType == vk::kObject || v->VarType == vk::kNumber) ? v->ObjValue : TVXObjRef();
        }
    } else if (item.objStyle0 == mos::kThis)
        item.Obj0 = TVXObjRef(run.Obj);
    else if (item.objStyle0 == mos::kCurrent)
        item.Obj0 = run.Scene.CurrentObj;
    else if (item.objStyle0 == mos::kVariable) {
        TVariableItem* v = FindVariable(&run.Locals, &run.State.GlobalVarList, run.State.AppVarList, item.Name);
        item.Obj0 = v ? v->ObjValue : TVXObjRef();
    }
    const uint8_t kind = EvaluateInto(item.Formula1.get(), run, item.IPara1, item.SPara1, item.objPara1);
    // A parameter that gives a number leaves its text as it was, so commands
    // that take a text tell a fresh one from an old one by these kinds.
    item.FSecondReturnType = EvaluateInto(item.Formula2.get(), run, item.IPara2, item.SPara2, item.objPara2);
    item.FLastReturnType = kind;
}

// Gives the integer Select uses as its key. An "@" name reads only the system values in
// kSelectKeys, through the formula scene; any other gives 0. A missing variable is logged and
// gives 0, as does a variable that holds no number. An object property is read through GetValue
// and rounded.
int32_t GetTargetInteger(TMacroItem& item, TRunState& run)
{
    const int16_t f = item.Fnc0;
    if (item.Name.startsWith(u'@')) {
        if (f == 0 || std::find(kSelectKeys.begin(), kSelectKeys.end(), f) == kSelectKeys.end() || !run.Formulas)
            return 0;
        return RoundScript(run.Formulas->SystemNumber(uint16_t(f)));
    }
    if (f == kTargetVariable) {
        TVariableItem* v = FindVariable(&run.Locals, &run.State.GlobalVarList, run.State.AppVarList, item.Name);
        if (!v) {
            MacroLog(&run.Scene, QStringLiteral("Variable not found: ") + item.Name, 0);
            return 0;
        }
        return v->VarType == vk::kNumber ? RoundScript(v->Value) : 0;
    }
    TVXObjBase* target = item.Obj0.Get();
    if (!target)
        return 0;
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    target->GetValue(uint16_t(f), number, text, object);
    return RoundScript(number);
}

// A text that compiles gives its item list. A failure with no line reported gives null. A failure
// on a line is warned about and gives a plain TMacroList holding the text, which analysis and
// Execute pass over because it is no item list.
std::unique_ptr<TMacroList> TMacroRunner::ParseMacroText(const QString& text, bool checkParens)
{
    int32_t errorLine = 0;
    std::unique_ptr<TMacroItemList> list = CompileMacroText(text, checkParens, &errorLine);
    if (list)
        return list;
    if (errorLine == 0)
        return nullptr;
    qCWarning(lcScript).noquote()
        << QStringLiteral("script text does not compile at line %1; kept as text, it does not run").arg(errorLine);
    return std::make_unique<TMacroList>(text);
}

// Every list gets the scene, but only item lists have their lines analyzed, against the scene
// state's formulas.
void TMacroRunner::AnalyzeMacroList(TVXScene* scene, TVXObjBase* obj, TMacroList& list)
{
    list.SetScene(scene);
    auto* items = dynamic_cast<TMacroItemList*>(&list);
    if (!items)
        return;
    TFormulaScene* formulas = scene ? &TSceneScriptState::Of(*scene).Formulas() : nullptr;
    items->SetFormulas(formulas);
    for (int32_t i = 0; i < items->Count(); ++i)
        AnalyzeMacroItem(*items->GetItem(i), scene, formulas, obj);
    // What was compiled from the lines was bound to the old analysis.
    items->Changed();
}

// Builds fresh locals holding the event's values as variables chosen by `style`, runs the list
// with them, and then copies some back. A key script that changes $Key changes the scene's event
// string. Nothing runs while designing.
void TMacroRunner::Execute(TMacroList& list, TVXObjBase* obj, int32_t style)
{
    TVXScene* scene = list.Scene();
    if (!scene || scene->Designing || !dynamic_cast<TMacroItemList*>(&list))
        return;
    TVXScene& s = *scene;
    TVariableList vars;
    vars.SetMemory(&TSceneScriptState::Of(s).Memory);
    auto num = [&](const char* name, double value) { vars.AddVar(QLatin1String(name), vk::kNumber, value); };
    auto str = [&](const char* name, const QString& value) { vars.AddVar(QLatin1String(name), vk::kText, 0, value); };
    // Adds an object variable holding the scene's event object, with the given number.
    auto obj6 = [&](const char* name, double value) {
        vars.AddVar(QLatin1String(name), vk::kObject, value, QString(), s.EventObject.Get());
    };
    auto mouse = [&] {
        num("$MouseX", s.FEventValue1);
        num("$MouseY", s.FEventValue2);
    };
    switch (style) {
    case ecMove:
        num("$Dx", s.FEventValue1);
        num("$Dy", s.FEventValue2);
        num("$EndPath", s.FEventValue3);
        break;
    case ecMouseDown: case ecMouseUp:
    case SceneMacro::OnMouseDown: case SceneMacro::OnMouseMove: case SceneMacro::OnMouseUp:
        mouse();
        break;
    case ecCollide:
        obj6("$CollidedObject", 0);
        num("$CollidedEdge", s.FEventValue2);
        break;
    case ecDrop:
        obj6("$DropOnObject", s.FEventValue1);
        break;
    case ecSoundEnd:
        num("$SoundID", s.FEventValue1);
        break;
    case rsData:
        num("$DataID", s.FEventValue1);
        str("$DataText", s.FEventString);
        break;
    case rsItem:
        str("$ItemText", s.FEventString);
        num("$ItemHeight", s.FEventValue1);
        num("$ItemIndex", s.FEventValue2);
        break;
    case rsFrameChange:
        num("$OldFrame", s.FEventValue1);
        num("$NewFrame", s.FEventValue2);
        break;
    case rsKey: case SceneMacro::OnKeyPressed:
        vars.AddVar(QStringLiteral("$Key"), vk::kText, s.FEventValue1, s.FEventString);
        break;
    case ecMouseWheel: {
        mouse();
        bool ok = false;
        // A wheel delta that is not an integer gives 0; " 120 " gives 120.
        const int v = s.FEventString.trimmed().toInt(&ok);
        num("$Delta", ok ? v : 0);
        break;
    }
    case rsPathObject:
        obj6("$Object", s.FEventValue1);
        num("$ItemIndex", s.FEventValue2);
        break;
    case ecSwipe:
        mouse();
        // Only an axis that is swiping reports its velocity; the other reads 0.
        num("$SwipeX", s.FLastGestureInfo.SwipingX ? s.FLastGestureInfo.VelocityX : 0);
        num("$SwipeY", s.FLastGestureInfo.SwipingY ? s.FLastGestureInfo.VelocityY : 0);
        num("$Handled", 0);
        break;
    case ecAnimationEnd:
        str("$AniName", s.FEventString);
        break;
    case SceneMacro::OnScroll:
        num("$ScrollX", s.FEventValue1);
        num("$ScrollY", s.FEventValue2);
        break;
    case SceneMacro::OnApp:
        num("$ApplicationID", s.FEventValue1);
        num("$ApplicationValue", s.FEventValue2);
        str("$ApplicationString", s.FEventString);
        break;
    case rsEvent:
        num("$Event", s.FEventValue1);
        break;
    case SceneMacro::OnKeyboardShown:
        num("$KeyboardY", s.FEventValue1);
        break;
    default:
        break;
    }
    ExecuteCustom(list, obj, vars);
    // Only $Key, $Handled and $ApplicationValue are written back; other changes to the locals are
    // dropped with them.
    if (style == rsKey) {
        if (TVariableItem* v = vars.GetVar(QStringLiteral("$Key")))
            s.FEventString = v->StValue;
    } else if (style == ecSwipe) {
        if (TVariableItem* v = vars.GetVar(QStringLiteral("$Handled")))
            s.FEventValue1 = v->Value;
    } else if (style == SceneMacro::OnApp) {
        if (TVariableItem* v = vars.GetVar(QStringLiteral("$ApplicationValue")))
            s.FEventValue2 = RoundScript(v->Value);
    }
}

TMacroRunner& DefaultMacroRunner()
{
    // A function-local static, built on first use; C++ makes that initialization thread-safe.
    static TMacroRunner runner;
    return runner;
}

// Runs lines first to last of an item list. It returns 0 on a stop and 1 when the range ran to its
// end.
int32_t RunMacroRange(TMacroList& list, TVXObjBase* obj, TVariableList& locals, int32_t first, int32_t last)
{
    auto* items = dynamic_cast<TMacroItemList*>(&list);
    TVXScene* scene = list.Scene();
    if (!items || !scene)
        return 0;
    // The outermost list of a run in this scene starts the run: it runs on the
    // budget of the scene's scripts on this thread (a background run brings
    // its own), refilled here until frames refill it.
    std::optional<TScriptRun> own;
    TScriptRun* ctx = TScriptRun::Of(scene);
    if (!ctx) {
        // The guard covers only the check and the setup here; RunRange takes its own guard per
        // line on a gated run.
        TScriptLineGuard guard;
        if (!guard.Allowed())
            return 0;
        TSceneScriptState& state = TSceneScriptState::Of(*scene);
        // A scene whose budget is not refilled by frames is refilled at the start of each outer
        // run.
        if (!state.FrameDriven)
            state.Refill();
        // `own` lives until this function returns, so the run stays in place for every nested call
        // made during it.
        ctx = &own.emplace(*scene, state);
    }
    // A run already stopped refuses any further list, including calls made from its lines.
    if (ctx->Stopped())
        return 0;
    if (ctx->Depth >= kMaxScriptCallDepth) {
        // The run goes no deeper, and ends as a whole: a list that calls itself
        // twice would otherwise go on refusing calls for minutes.
        ctx->Stop(QStringLiteral("Script stopped at line %1: runs nested deeper than %2")
                      .arg(ctx->CurrentLine)
                      .arg(kMaxScriptCallDepth));
        return 0;
    }
    // Depth counts nested RunMacroRange calls and is dropped again on both the normal and the
    // out-of-memory path.
    ++ctx->Depth;
    int32_t result = 0;
    try {
        result = RunRange(*items, obj, locals, first, last, 0);
    } catch (const std::bad_alloc&) {
        // Out of memory inside a line: the run ends, the program goes on.
        ctx->MemoryRefused(QStringLiteral("Script stopped at line %1: out of memory").arg(ctx->CurrentLine));
        // The message already went through MemoryRefused, so the stop carries no text of its own.
        ctx->Stop(QString());
        result = 0;
    }
    --ctx->Depth;
    return result;
}

void ExecuteCustom(TMacroList& list, TVXObjBase* obj, TVariableList& locals)
{
    auto* items = dynamic_cast<TMacroItemList*>(&list);
    // An empty list runs nothing.
    if (!items || items->Count() == 0)
        return;
    RunMacroRange(list, obj, locals, 0, items->Count() - 1);
}

void ExecuteMacroText(TVXScene& scene, TVXObjBase* obj, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // A text that does not compile is ignored. A compiled one runs with style 0, so no event
    // variables are added.
    std::unique_ptr<TMacroItemList> list = CompileMacroText(text, true);
    if (!list)
        return;
    DefaultMacroRunner().AnalyzeMacroList(&scene, obj, *list);
    DefaultMacroRunner().Execute(*list, obj, 0);
}

void MacroLog(TVXScene* scene, const QString& text, double number)
{
    // Nothing is logged unless the scene has a log handler.
    if (!scene || !scene->OnLog)
        return;
    // With CurrentLine 7, the text "hi" becomes `7: "hi"`, and an empty text with 2.5 becomes "7:
    // " followed by FloatToPropStr(2.5).
    QString message = QString::number(CurrentLineOf(scene)) + QLatin1String(": ");
    if (!text.isEmpty())
        message += u'"' + text + u'"';
    else
        message += FloatToPropStr(number);
    ScriptRunLog(scene, message);
}

void SetLoopPlansEnabled(bool enabled)
{
    // Takes effect at the next While line a walk reaches.
    gLoopPlans.store(enabled, std::memory_order_relaxed);
}

} // namespace mirelo
