// While loops compiled to flat steps (see macro_loop.h).
//
// The steps of a loop, in line order:
//   a line        [its step, fused with its first formula step when it has one]
//   Set $x := f   [the steps of f] [store into $x]   or "$x := $x + 1" in one step
//   If f          [the steps of f] [test: 0 passes over the branch and goes on at
//                                   the Else's step or the EndIf's]
//   Else          [skip: reached from the first branch, the Else's step, then
//                  the lines up to the EndIf are passed over]
//                 [the Else's step: where a false If goes on]
//   EndIf         [its step]
//   While f       [its step] [the steps of f] [test: 0 passes over the body,
//                                              then the EndWhile's step]
//   EndWhile      [loop back: the EndWhile's step, the head's step, on at f]
//                 [the EndWhile's step: where a false test goes on]
// and, after the last, the interpreter's own code for each line whose formula
// steps may not answer (a variable that is missing or holds no number): the
// failing step goes there and the line is evaluated again from its start, as
// the walk evaluates it. Every other line is run by the interpreter's code
// after its step. Lines passed over are counted as the walk counts them.
//
// The variables a loop's formulas name are looked up once when the loop
// starts and again after any line that may have added or removed one (a line
// the interpreter runs); the steps themselves never add or remove one.

#include "script/macro_loop.h"

#include "script/formula_ops.h"
#include "script/formula_scanner.h"
#include "script/macro_commands.h"
#include "script/macro_list.h"
#include "script/scene_script_state.h"
#include "script/script_caps.h"
#include "script/script_run.h"
#include "script/script_variables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

using namespace formula_ops;

// The steps, in code order: X(name, what Fold does with it, what the run
// loop does with it). Fold folds a formula's steps and carries out what its
// line does with the result; the run loop takes the lines' steps and runs
// everything else.
#define MIRELO_LOOP_STEPS(X)                                                                \
    /* Steps that start a line: each takes the line's step from the budget. */            \
    X(Step, Return, Step)                                                                  \
    X(StepLoadK, LoadK, StepFold)     /* the step, then LoadK */                           \
    X(StepLoadV, LoadV, StepFold)     /* the step, then LoadV */                           \
    X(IncrementV, Return, IncrementV) /* a Set line "$x := $x + literal" */                \
    X(Line, Return, Line)             /* the line as the interpreter runs it */            \
    X(Call, Return, Line)             /* a Do or DoThread line */                          \
    X(ProcessLoop, Return, Line)                                                           \
    X(Break, Return, Break)           /* the run ends */                                   \
    /* Formula steps on the accumulator and its kind. */                                  \
    X(LoadK, LoadK, Fold)                                                                  \
    X(LoadV, LoadV, Fold)                                                                  \
    X(AddK, AddK, Fold)                                                                    \
    X(AddV, AddV, Fold)                                                                    \
    X(SubK, SubK, Fold)                                                                    \
    X(SubV, SubV, Fold)                                                                    \
    X(MulK, MulK, Fold)                                                                    \
    X(MulV, MulV, Fold)                                                                    \
    X(DivK, DivK, Fold) /* never by 0: a division by a literal 0 is no step */            \
    X(DivV, DivV, Fold)                                                                    \
    X(ModK, ModK, Fold) /* by 2 <= |d| < 2^31 */                                             \
    X(CompareK, CompareK, Fold)                                                            \
    /* The last CompareK of a condition, one step for each comparison: true  \
       goes on past the Test that follows, false at it with 0. */             \
    X(TestGreaterK, TestGreaterK, Fold)                                                    \
    X(TestLessK, TestLessK, Fold)                                                          \
    X(TestEqualK, TestEqualK, Fold)                                                        \
    X(TestNotEqualK, TestNotEqualK, Fold)                                                  \
    X(TestGreaterEqualK, TestGreaterEqualK, Fold)                                          \
    X(TestLessEqualK, TestLessEqualK, Fold)                                                \
    X(ApplyK, ApplyK, Fold) /* any other operator */                                       \
    X(ApplyV, ApplyV, Fold)                                                                \
    X(Open, Open, Fold)                                                                    \
    X(Close, Close, Fold)                                                                  \
    X(CloseAdd, CloseAdd, Fold) /* a Close that adds, subtracts or multiplies */          \
    X(CloseSub, CloseSub, Fold)                                                            \
    X(CloseMul, CloseMul, Fold)                                                            \
    /* What a line does with its formula. */                                              \
    X(StoreV, StoreV, Fold) /* a Set line: the variable := the accumulator */             \
    X(Test, Test, Test)     /* If, While: 0 passes Count lines from Line, on at Jump */   \
    X(Skip, Return, Skip)   /* an Else after its first branch: its step, Count lines      \
                               passed, on at Jump */                                      \
    X(LoopBack, Return, LoopBack) /* an EndWhile: its step, the head's (the step before   \
                                     Jump), on at Jump */                                 \
    X(Done, Return, Done)                                                                  \
    /* The interpreter's code for a line whose formula steps did not answer. */          \
    X(SlowSet, Return, Slow)                                                               \
    X(SlowIf, Return, Slow)                                                                \
    X(SlowWhile, Return, Slow)

enum TCode : uint8_t {
#define MIRELO_LOOP_CODE(name, fold, run) k##name,
    MIRELO_LOOP_STEPS(MIRELO_LOOP_CODE)
#undef MIRELO_LOOP_CODE
        kCodeCount
};

// Steps that go to their Jump when a variable is missing or holds no number.
bool ReadsVariable(uint8_t code)
{
    switch (code) {
    case kStepLoadV:
    case kLoadV:
    case kAddV:
    case kSubV:
    case kMulV:
    case kDivV:
    case kApplyV:
    case kStoreV:
    case kIncrementV:
        return true;
    default:
        return false;
    }
}

// The remainder of a division by a divisor fixed in advance, 2 <= |d| <
// 2^31, computed by multiplications (D. Lemire, O. Kaser, N. Kurz: Faster
// remainder by direct computation, 2019): the same as a % d for every 32-bit
// a, without a division instruction.
struct TFastRemainder {
    static bool Fits(int64_t d) { return d >= -2147483647 && d <= 2147483647 && d != 0 && d != 1 && d != -1; }
    static uint64_t MultiplierOf(int64_t d)
    {
        const uint64_t positive = uint64_t(d < 0 ? -d : d);
        return UINT64_C(0xFFFFFFFFFFFFFFFF) / positive + 1 + ((positive & (positive - 1)) == 0 ? 1 : 0);
    }
    static int32_t Of(int32_t a, uint64_t multiplier, int32_t positive)
    {
        const uint64_t low = multiplier * uint64_t(int64_t(a));
        const int32_t high = int32_t((static_cast<unsigned __int128>(low) * uint32_t(positive)) >> 64);
        return high - ((positive - 1) & (a >> 31));
    }
};

// A power of two whose reciprocal is a number too.
bool IsPowerOfTwo(double value)
{
    int exponent = 0;
    return std::isfinite(value) && std::fabs(std::frexp(value, &exponent)) == 0.5 && std::isfinite(1 / value) &&
           (1 / value) * value == 1;
}

class TLoopCompiler {
public:
    TLoopCompiler(const TMacroItemList& list, int32_t head)
        : FList(list)
        , FHead(head)
    {
    }

    std::shared_ptr<TLoopProgram> Compile()
    {
        if (!Line(FHead) || Line(FHead)->Command != cmdWhile)
            return nullptr;
        FProgram = std::make_shared<TLoopProgram>();
        FProgram->Head = FHead;
        FProgram->LinesVersion = FList.LinesVersion();
        for (int32_t j = FHead; j < FList.Count(); ++j) {
            TMacroItem& item = *Line(j);
            switch (item.Command) {
            case cmdWhile:
                if (!OpenWhile(item, j))
                    return nullptr;
                break;
            case cmdEndWhile:
                if (FOpen.empty() || FOpen.back().Command != cmdWhile)
                    return nullptr;
                CloseWhile(item, j);
                if (FOpen.empty()) {
                    FProgram->End = j;
                    Emit({.Code = kDone, .Item = &item});
                    return Finish();
                }
                break;
            case cmdIf:
                if (!OpenIf(item, j))
                    return nullptr;
                break;
            case cmdElse:
                if (FOpen.empty() || FOpen.back().Command != cmdIf || FOpen.back().Else >= 0)
                    return nullptr;
                Else(item, j);
                break;
            case cmdEndIf:
                if (FOpen.empty() || FOpen.back().Command != cmdIf)
                    return nullptr;
                CloseIf(item, j);
                break;
            case cmdBreak:
                Emit({.Code = kBreak, .Item = &item});
                break;
            case cmdDo:
            case cmdDoThread:
                Emit({.Code = kCall, .Item = &item});
                break;
            case cmdProcessLoop:
                Emit({.Code = kProcessLoop, .Item = &item});
                break;
            case 0: // an empty or comment line
                Emit({.Code = kStep, .Item = &item});
                break;
            default:
                // Declarations act in skipped branches too, For and Select
                // bodies run as runs of their own, Repeat and Until and stray
                // closers change the walk's state: such loops are walked.
                if (IsControlCommand(item.Command))
                    return nullptr;
                OrdinaryLine(item);
                break;
            }
        }
        return nullptr; // the loop is not closed
    }

private:
    // An open If or While of the loop.
    struct TBlock {
        uint16_t Command = 0;
        int32_t Line = 0;
        int32_t Head = 0;  // a While: its step
        int32_t Test = 0;  // its test step
        int32_t Else = -1; // an If: its Else line
        int32_t Skip = -1; // an If: the skip step of its Else
    };
    // A line whose formula steps go to the interpreter's code when they do
    // not answer.
    struct TFallback {
        int32_t From = 0; // its steps [From, To)
        int32_t To = 0;
        uint8_t Code = kSlowSet;
        TMacroItem* Item = nullptr;
        int32_t Continue = 0; // where the line goes on after its code
    };

    TMacroItem* Line(int32_t index) const { return FList.GetItem(index); }
    int32_t Next() const { return int32_t(FProgram->Ops.size()); }
    void Emit(const TLoopOp& op) { FProgram->Ops.push_back(op); }

    uint16_t SlotOf(const QString& name)
    {
        std::vector<QString>& names = FProgram->Slots;
        const auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return uint16_t(found - names.begin());
        names.push_back(name);
        return uint16_t(names.size() - 1);
    }

    // The steps of a formula with a plan (the first of them taking the line's
    // step when asked to); false, with nothing emitted, when its plan is not
    // one the steps can run.
    bool EmitFormula(const TFormula* formula, TMacroItem& item, bool takeStep)
    {
        if (!formula || !formula->HasPlan() || formula->PlanDepth() > kMaxPlanDepth ||
            FProgram->Slots.size() + formula->PlanSteps().size() >= 0xFFFF)
            return false;
        std::vector<TLoopOp> ops;
        int level = 0;
        for (const TFormulaPlanStep& step : formula->PlanSteps()) {
            TLoopOp op;
            op.Item = &item;
            op.Operator = step.Operator;
            op.First = step.First;
            if (step.Kind == TFormulaPlanStep::kOpen) {
                if (++level > kMaxPlanDepth)
                    return false;
                op.Code = kOpen;
                ops.push_back(op);
                continue;
            }
            if (step.Kind == TFormulaPlanStep::kClose) {
                if (--level < 0)
                    return false;
                op.Code = kClose;
                if (!step.First) {
                    if (step.Operator == fop::kAdd)
                        op.Code = kCloseAdd;
                    else if (step.Operator == fop::kSubtract)
                        op.Code = kCloseSub;
                    else if (step.Operator == fop::kMultiply)
                        op.Code = kCloseMul;
                }
                ops.push_back(op);
                continue;
            }
            const bool variable = step.Kind == TFormulaPlanStep::kVariable;
            if (variable) {
                if (!step.Token)
                    return false;
                op.Slot = SlotOf(step.Token->ttkString);
            } else if (step.Kind != TFormulaPlanStep::kLiteral) {
                return false;
            }
            op.Value = step.Value;
            if (step.First) {
                op.Code = variable ? kLoadV : kLoadK;
            } else {
                switch (step.Operator) {
                case fop::kAdd: op.Code = variable ? kAddV : kAddK; break;
                case fop::kSubtract: op.Code = variable ? kSubV : kSubK; break;
                case fop::kMultiply: op.Code = variable ? kMulV : kMulK; break;
                case fop::kDivide:
                    if (!variable && step.Value == 0)
                        continue; // leaves the accumulator as it is
                    op.Code = variable ? kDivV : kDivK;
                    if (!variable && IsPowerOfTwo(step.Value)) {
                        // Both give the same rounding of the same quotient.
                        op.Code = kMulK;
                        op.Value = 1 / step.Value;
                    }
                    break;
                case fop::kMod:
                    op.Code = variable ? kApplyV : kApplyK;
                    if (!variable) {
                        op.Divisor = RoundOperand(step.Value);
                        if (op.Divisor == 0)
                            continue; // leaves the accumulator as it is
                        if (TFastRemainder::Fits(op.Divisor)) {
                            op.Code = kModK;
                            op.Multiplier = TFastRemainder::MultiplierOf(op.Divisor);
                        }
                    }
                    break;
                case fop::kGreater:
                case fop::kLess:
                case fop::kEqual:
                case fop::kNotEqual:
                case fop::kGreaterEqual:
                case fop::kLessEqual: op.Code = variable ? kApplyV : kCompareK; break;
                case fop::kNone:
                    // The operand changes nothing, but a variable is still read.
                    if (!variable)
                        continue;
                    op.Code = kApplyV;
                    break;
                default: op.Code = variable ? kApplyV : kApplyK; break;
                }
            }
            ops.push_back(op);
        }
        if (level != 0)
            return false;
        if (ops.empty()) // an empty formula gives the number 0
            ops.push_back({.Code = kLoadK, .Item = &item});
        if (takeStep) {
            if (ops.front().Code == kLoadK)
                ops.front().Code = kStepLoadK;
            else if (ops.front().Code == kLoadV)
                ops.front().Code = kStepLoadV;
            else
                Emit({.Code = kStep, .Item = &item});
        }
        FProgram->Ops.insert(FProgram->Ops.end(), ops.begin(), ops.end());
        FProgram->GroupDepth = std::max(FProgram->GroupDepth, formula->PlanDepth());
        return true;
    }

    // The condition of an If or a While line after the line's step (taken
    // by the first formula step when takeStep is set): its formula steps, or
    // the interpreter's evaluation; then the test, whose index it gives.
    int32_t EmitCondition(TMacroItem& item, bool plain, bool takeStep, uint8_t slowCode)
    {
        const int32_t from = Next();
        if (plain && EmitFormula(item.Formula1.get(), item, takeStep)) {
            const int32_t test = Next();
            // A condition that ends comparing with a literal tests at once:
            // true goes on past the test, false at the test with 0.
            if (TLoopOp& last = FProgram->Ops.back(); last.Code == kCompareK) {
                static_assert(fop::kLess == fop::kGreater + 1 && fop::kEqual == fop::kGreater + 2 &&
                              fop::kNotEqual == fop::kGreater + 3 && fop::kGreaterEqual == fop::kGreater + 4 &&
                              fop::kLessEqual == fop::kGreater + 5);
                last.Code = uint8_t(kTestGreaterK + (last.Operator - fop::kGreater));
            }
            FFallbacks.push_back({from, test, slowCode, &item, test});
            Emit({.Code = kTest, .Item = &item});
            return test;
        }
        if (takeStep)
            Emit({.Code = kStep, .Item = &item});
        Emit({.Code = slowCode, .Jump = Next() + 1, .Item = &item});
        const int32_t test = Next();
        Emit({.Code = kTest, .Item = &item});
        return test;
    }

    bool OpenWhile(TMacroItem& item, int32_t line)
    {
        if (!Nest(cmdWhile))
            return false;
        // The head's step stands apart: a loop back takes it itself and goes
        // on after it. The walk evaluates a While line with a target through
        // the line's own evaluation; the steps run only a plain condition.
        const int32_t head = Next();
        Emit({.Code = kStep, .Item = &item});
        const bool plain = item.Fnc0 == 0 && item.objStyle0 == mos::kNamed && !item.Formula2;
        TBlock block;
        block.Command = cmdWhile;
        block.Line = line;
        block.Head = head;
        block.Test = EmitCondition(item, plain, false, kSlowWhile);
        FOpen.push_back(block);
        if (line == FHead)
            FProgram->Entry = head + 1;
        return true;
    }

    // A false test of the block passes over the lines after its head up to
    // `line` and goes on at step `target`.
    void AimTest(const TBlock& block, int32_t line, int32_t target)
    {
        TLoopOp& test = FProgram->Ops[size_t(block.Test)];
        test.Line = block.Line + 1;
        test.Count = line - block.Line - 1;
        test.Jump = target;
    }

    void CloseWhile(TMacroItem& item, int32_t line)
    {
        const TBlock block = FOpen.back();
        FOpen.pop_back();
        Emit({.Code = kLoopBack, .Jump = block.Head + 1, .Item = &item});
        const int32_t exit = Next();
        Emit({.Code = kStep, .Item = &item});
        AimTest(block, line, exit);
    }

    bool OpenIf(TMacroItem& item, int32_t line)
    {
        if (!Nest(cmdIf))
            return false;
        TBlock block;
        block.Command = cmdIf;
        block.Line = line;
        block.Test = EmitCondition(item, true, true, kSlowIf);
        FOpen.push_back(block);
        return true;
    }

    void Else(TMacroItem& item, int32_t line)
    {
        TBlock& block = FOpen.back();
        block.Else = line;
        block.Skip = Next();
        Emit({.Code = kSkip, .Line = line + 1, .Item = &item});
        const int32_t elseStep = Next();
        Emit({.Code = kStep, .Item = &item});
        AimTest(block, line, elseStep);
    }

    void CloseIf(TMacroItem& item, int32_t line)
    {
        const TBlock block = FOpen.back();
        FOpen.pop_back();
        const int32_t endIf = Next();
        Emit({.Code = kStep, .Item = &item});
        if (block.Skip >= 0) {
            TLoopOp& skip = FProgram->Ops[size_t(block.Skip)];
            skip.Count = line - block.Else - 1;
            skip.Jump = endIf;
        } else {
            AimTest(block, line, endIf);
        }
    }

    // Counts one more level of If or While open inside the loop; false
    // beyond what a run can hold.
    bool Nest(uint16_t command)
    {
        int32_t levels = 1;
        for (const TBlock& block : FOpen)
            levels += block.Command == command ? 1 : 0;
        if (levels > kMaxControlDepth)
            return false;
        int32_t& deepest = command == cmdIf ? FProgram->IfDepth : FProgram->WhileDepth;
        deepest = std::max(deepest, levels);
        return true;
    }

    void OrdinaryLine(TMacroItem& item)
    {
        // "$x := formula" with a plan: its steps, then the store.
        if (item.Command == cmdSet && !item.FInert && item.Fnc0 == kTargetVariable && !item.Formula2) {
            const int32_t from = Next();
            if (EmitFormula(item.Formula1.get(), item, true)) {
                const uint16_t target = SlotOf(item.Name);
                std::vector<TLoopOp>& ops = FProgram->Ops;
                const size_t steps = ops.size() - size_t(from);
                const TLoopOp& load = ops[size_t(from)];
                if (steps == 2 && load.Code == kStepLoadV && load.Slot == target &&
                    (ops.back().Code == kAddK || ops.back().Code == kSubK)) {
                    // "$x := $x + 1": one step.
                    const double delta = ops.back().Code == kAddK ? ops.back().Value : -ops.back().Value;
                    ops.resize(size_t(from));
                    Emit({.Code = kIncrementV, .Slot = target, .Item = &item, .Value = delta});
                } else {
                    Emit({.Code = kStoreV, .Slot = target, .Item = &item});
                }
                FFallbacks.push_back({from, Next(), kSlowSet, &item, Next()});
                return;
            }
        }
        Emit({.Code = kLine, .Item = &item});
    }

    // The fallbacks after the last step, and the program checked.
    std::shared_ptr<TLoopProgram> Finish()
    {
        std::vector<TLoopOp>& ops = FProgram->Ops;
        for (const TFallback& fallback : FFallbacks) {
            const int32_t at = Next();
            for (int32_t k = fallback.From; k < fallback.To; ++k) {
                if (ReadsVariable(ops[size_t(k)].Code))
                    ops[size_t(k)].Jump = at;
            }
            Emit({.Code = fallback.Code, .Jump = fallback.Continue, .Item = fallback.Item});
        }
        // Every jump lands on a step, every pass stays inside the loop.
        const int32_t count = Next();
        for (TLoopOp& op : ops) {
            if (op.Jump < 0 || op.Jump >= count || !op.Item)
                return nullptr;
            if (op.Code == kTest || op.Code == kSkip) {
                if (op.Count < 0 || op.Line <= FHead || op.Line + op.Count > FProgram->End)
                    return nullptr;
                op.Passed = op.Count > 0 ? Line(op.Line + op.Count - 1) : nullptr;
            }
            if (op.Code == kLoopBack && (op.Jump < 1 || !ops[size_t(op.Jump - 1)].Item))
                return nullptr;
            if (ReadsVariable(op.Code) && op.Slot >= FProgram->Slots.size())
                return nullptr;
        }
        if (FProgram->Entry < 1 || FProgram->Entry >= count)
            return nullptr;
        FProgram->Ops.shrink_to_fit();
        return std::move(FProgram);
    }

    const TMacroItemList& FList;
    const int32_t FHead;
    std::shared_ptr<TLoopProgram> FProgram;
    std::vector<TBlock> FOpen;
    std::vector<TFallback> FFallbacks;
};

// The loop's variables, looked up in the run's lists.
class TLoopVariables {
public:
    TLoopVariables(TRunState& run, const TLoopProgram& program)
        : FRun(run)
        , FNames(program.Slots)
        , FItems(program.Slots.size())
    {
        Bind();
    }

    TVariableItem* const* Items() const { return FItems.data(); }

    // After a line that may have added or removed a variable.
    void Check()
    {
        if (FGenerations[0] != FRun.Locals.Generation() || FGenerations[1] != FRun.State.GlobalVarList.Generation() ||
            FGenerations[2] != detail::GenerationOf(FRun.State.AppVarList))
            Bind();
    }

private:
    void Bind()
    {
        const TVariableList* app = FRun.State.AppVarList;
        for (size_t s = 0; s < FNames.size(); ++s)
            FItems[s] = FindVariable(&FRun.Locals, &FRun.State.GlobalVarList, app, FNames[s]);
        FGenerations[0] = FRun.Locals.Generation();
        FGenerations[1] = FRun.State.GlobalVarList.Generation();
        FGenerations[2] = detail::GenerationOf(app);
    }

    TRunState& FRun;
    const std::vector<QString>& FNames;
    std::vector<TVariableItem*> FItems;
    uint64_t FGenerations[3] = {};
};

// The steps are dispatched through tables of labels, one jump per step
// (each step ends with a jump of its own, which processors predict far
// better than one shared jump).
#define MIRELO_DISPATCH(table) goto* table[op->Code]

} // namespace

namespace {

// Runs one compiled loop. The hot path keeps the step being run, the
// accumulator and the run's count of lines left in registers; whatever calls
// out (the run's own code for a line, a count that TakeStep would look
// further at, lines passed over across such a count) goes through the
// out-of-line members below, which store the count back into the budget and
// set the current line first, and give the count as it is afterwards (or
// kStopped).
class TLoopRun {
public:
    TLoopRun(TRunState& run, const TLoopProgram& program)
        : FRun(run)
        , FCtx(*run.Ctx)
        , FProgram(program)
        , FVariables(run, program)
    {
    }

    TLoopEnd Run();

private:
    static constexpr int64_t kStopped = std::numeric_limits<int64_t>::min();

    struct TAfterLine {
        int64_t Left;
        double Acc;
    };

    void Store(int64_t left, const TMacroItem* at)
    {
        FCtx.Budget().StepsLeft = left;
        if (at)
            FCtx.CurrentLine = at->LineIndex;
    }

    // A line counted to a count TakeStep looks further at.
    [[gnu::noinline]] int64_t Counted(int64_t left, const TMacroItem* at)
    {
        Store(left, at);
        return FCtx.StepCounted() ? FCtx.Budget().StepsLeft : kStopped;
    }

    // Lines [from, to) passed over, each counted as TakeStep counts it.
    [[gnu::noinline]] int64_t Pass(int64_t left, const TMacroItem* at, int32_t from, int32_t to)
    {
        Store(left, at);
        const int64_t n = to - from;
        if (n > 0 && FCtx.Budget().StepsLeft >= n) {
            if (!FCtx.PassLines(n, FRun.List.GetItem(to - 1)->LineIndex))
                return kStopped;
        } else {
            for (int32_t j = from; j < to; ++j) {
                if (!FCtx.TakeStep(FRun.List.GetItem(j)->LineIndex))
                    return kStopped;
            }
        }
        return FCtx.Budget().StepsLeft;
    }

    // A line the run's own code carries out (its step taken), or the
    // evaluation of a line whose formula steps did not answer.
    [[gnu::noinline]] TAfterLine RunLine(int64_t left, const TMacroItem* at, const TLoopOp& op, double acc)
    {
        Store(left, at);
        TMacroItem& item = *op.Item;
        switch (op.Code) {
        case kCall: RunCallLine(item, FRun); break;
        case kProcessLoop: RunProcessLoopLine(FRun); break;
        case kSlowIf: acc = EvaluateIfCondition(item, FRun); break;
        case kSlowWhile: acc = EvaluateWhileCondition(item, FRun); break;
        default: RunOrdinaryLine(item, FRun); break; // kLine, kSlowSet
        }
        // The run may have been stopped, its lists changed (the variables
        // are looked up again), and the loop's lines must still be the ones
        // it was compiled from.
        if (FCtx.Stopped())
            return {kStopped, acc};
        FVariables.Check();
        if (FRun.List.LinesVersion() != FProgram.LinesVersion) {
            FCtx.Stop(QStringLiteral("Script stopped at line %1: its lines were changed while they ran")
                          .arg(FCtx.CurrentLine));
            return {kStopped, acc};
        }
        return {FCtx.Budget().StepsLeft, acc};
    }

    TRunState& FRun;
    TScriptRun& FCtx;
    const TLoopProgram& FProgram;
    TLoopVariables FVariables;
    // The groups open around a formula's accumulator.
    struct TOpenGroup {
        double Acc;
        uint8_t Kind;
    };
    TOpenGroup FOpen[kMaxPlanDepth + 1];
};

TLoopEnd TLoopRun::Run()
{
    // Where each step goes from a line's start, and within a formula.
    static const void* const kSteps[kCodeCount] = {
#define MIRELO_LOOP_LABEL(name, fold, run) &&run_##run,
        MIRELO_LOOP_STEPS(MIRELO_LOOP_LABEL)
#undef MIRELO_LOOP_LABEL
    };
    static const void* const kFoldSteps[kCodeCount] = {
#define MIRELO_LOOP_LABEL(name, fold, run) &&fold_##fold,
        MIRELO_LOOP_STEPS(MIRELO_LOOP_LABEL)
#undef MIRELO_LOOP_LABEL
    };
    if (FCtx.Stopped())
        return TLoopEnd::Stop;
    TVariableItem* const* const vars = FVariables.Items();
    const TLoopOp* const ops = FProgram.Ops.data();
    const TLoopOp* op = ops + FProgram.Entry;
    int64_t left = FCtx.Budget().StepsLeft;
    const TMacroItem* at = nullptr; // the line counted last
    // The accumulator of a formula, its kind, the variable read last, and
    // the groups open around it.
    double acc = 0;
    uint8_t kind = vk::kNumber;
    double r = 0;
    TOpenGroup* const open = FOpen;
    int level = 0;

#define MIRELO_TAKE_STEP(item)                                    \
    do {                                                          \
        at = (item);                                              \
        if (TScriptRun::StepDue(--left)) [[unlikely]] {           \
            if ((left = Counted(left, at)) == kStopped)           \
                return TLoopEnd::Stop;                            \
        }                                                         \
    } while (false)
#define MIRELO_GO(target)        \
    do {                         \
        op = (target);           \
        MIRELO_DISPATCH(kSteps); \
    } while (false)
#define MIRELO_FOLD_NEXT()           \
    do {                             \
        ++op;                        \
        MIRELO_DISPATCH(kFoldSteps); \
    } while (false)
// Reads the step's variable into r, or goes to the line's fallback.
#define MIRELO_READ_NUMBER()                                    \
    do {                                                        \
        const TVariableItem* const var_ = vars[op->Slot];       \
        if (!var_ || var_->VarType != vk::kNumber) [[unlikely]] \
            MIRELO_GO(ops + op->Jump);                          \
        r = var_->Value;                                        \
    } while (false)
#define MIRELO_RUN_LINE()                                         \
    do {                                                          \
        const TAfterLine after = RunLine(left, at, *op, acc);     \
        if (after.Left == kStopped)                               \
            return TLoopEnd::Stop;                                \
        left = after.Left;                                        \
        acc = after.Acc;                                          \
        at = nullptr;                                             \
    } while (false)
// Passes over the lines of a test or a skip: at once when no count in
// between is one TakeStep looks further at.
#define MIRELO_PASS()                                                                     \
    do {                                                                                  \
        const int64_t after = left - op->Count;                                           \
        if (after >= 0 && ((left - 1) >> 4) == ((after - 1) >> 4)) [[likely]] {          \
            left = after;                                                                 \
            if (op->Count > 0)                                                            \
                at = op->Passed;                                                          \
        } else {                                                                          \
            if ((left = Pass(left, at, op->Line, op->Line + op->Count)) == kStopped)      \
                return TLoopEnd::Stop;                                                    \
            at = nullptr;                                                                 \
        }                                                                                 \
    } while (false)

    MIRELO_DISPATCH(kSteps);
run_Step:
    MIRELO_TAKE_STEP(op->Item);
    MIRELO_GO(op + 1);
run_StepFold:
    MIRELO_TAKE_STEP(op->Item);
run_Fold:
    // A formula's steps from its first on; a variable that holds no number
    // gives the line's fallback, where the line is evaluated again from its
    // start by the run's own code (number formulas have no effects).
    level = 0;
    MIRELO_DISPATCH(kFoldSteps);
fold_LoadK:
    acc = op->Value;
    kind = vk::kNumber;
    MIRELO_FOLD_NEXT();
fold_LoadV:
    MIRELO_READ_NUMBER();
    acc = r;
    kind = vk::kNumber;
    MIRELO_FOLD_NEXT();
fold_AddK:
    acc += op->Value;
    MIRELO_FOLD_NEXT();
fold_SubK:
    acc -= op->Value;
    MIRELO_FOLD_NEXT();
fold_MulK:
    acc *= op->Value;
    MIRELO_FOLD_NEXT();
fold_DivK:
    acc /= op->Value;
    MIRELO_FOLD_NEXT();
fold_ModK: {
    const int64_t a = RoundOperand(acc);
    const int64_t d = op->Divisor;
    acc = a == int32_t(a) ? double(TFastRemainder::Of(int32_t(a), op->Multiplier, int32_t(d < 0 ? -d : d)))
                          : double(a % d);
    MIRELO_FOLD_NEXT();
}
fold_CompareK:
    acc = CompareNumbersAt(op->Operator, acc, op->Value) ? 1 : 0;
    kind = vk::kBoolean;
    MIRELO_FOLD_NEXT();
    // The last step of a condition: true goes on past the test, false at
    // the test with 0.
#define MIRELO_TEST_K(comparison)                                \
    do {                                                         \
        if (CompareNumbers(fop::comparison, acc, op->Value))     \
            MIRELO_GO(op + 2);                                   \
        acc = 0;                                                 \
        MIRELO_GO(op + 1);                                       \
    } while (false)
fold_TestGreaterK:
    MIRELO_TEST_K(kGreater);
fold_TestLessK:
    MIRELO_TEST_K(kLess);
fold_TestEqualK:
    MIRELO_TEST_K(kEqual);
fold_TestNotEqualK:
    MIRELO_TEST_K(kNotEqual);
fold_TestGreaterEqualK:
    MIRELO_TEST_K(kGreaterEqual);
fold_TestLessEqualK:
    MIRELO_TEST_K(kLessEqual);
#undef MIRELO_TEST_K
fold_ApplyK:
    ApplyNumberOperator(op->Operator, op->Value, acc, kind);
    MIRELO_FOLD_NEXT();
fold_AddV:
    MIRELO_READ_NUMBER();
    acc += r;
    MIRELO_FOLD_NEXT();
fold_SubV:
    MIRELO_READ_NUMBER();
    acc -= r;
    MIRELO_FOLD_NEXT();
fold_MulV:
    MIRELO_READ_NUMBER();
    acc *= r;
    MIRELO_FOLD_NEXT();
fold_DivV:
    MIRELO_READ_NUMBER();
    if (r != 0)
        acc /= r;
    MIRELO_FOLD_NEXT();
fold_ApplyV:
    MIRELO_READ_NUMBER();
    ApplyNumberOperator(op->Operator, r, acc, kind);
    MIRELO_FOLD_NEXT();
fold_Open:
    open[level++] = {acc, kind};
    acc = 0;
    kind = vk::kNumber;
    MIRELO_FOLD_NEXT();
fold_Close: {
    const double inner = acc;
    const uint8_t innerKind = kind;
    --level;
    acc = open[level].Acc;
    kind = open[level].Kind;
    ApplyGroup(op->Operator, op->First, inner, innerKind, acc, kind);
    MIRELO_FOLD_NEXT();
}
    // A group of numbers closed by +, - or *: the group's value applied to
    // the one around it; any other kind of group as Close.
#define MIRELO_CLOSE_NUMBER(apply)                  \
    do {                                            \
        if (kind != vk::kNumber) [[unlikely]]       \
            goto fold_Close;                        \
        const double inner = acc;                   \
        --level;                                    \
        acc = open[level].Acc;                      \
        kind = open[level].Kind;                    \
        apply;                                      \
        MIRELO_FOLD_NEXT();                         \
    } while (false)
fold_CloseAdd:
    MIRELO_CLOSE_NUMBER(acc += inner);
fold_CloseSub:
    MIRELO_CLOSE_NUMBER(acc -= inner);
fold_CloseMul:
    MIRELO_CLOSE_NUMBER(acc *= inner);
#undef MIRELO_CLOSE_NUMBER
fold_StoreV: {
    TVariableItem* const var = vars[op->Slot];
    if (!var || var->VarType != vk::kNumber) [[unlikely]]
        MIRELO_GO(ops + op->Jump);
    var->Value = acc;
    var->ObjValue.Reset();
    MIRELO_GO(op + 1);
}
fold_Test:
fold_Return:
    MIRELO_DISPATCH(kSteps);
run_IncrementV: {
    MIRELO_TAKE_STEP(op->Item);
    TVariableItem* const var = vars[op->Slot];
    if (!var || var->VarType != vk::kNumber) [[unlikely]]
        MIRELO_GO(ops + op->Jump);
    var->Value += op->Value;
    var->ObjValue.Reset();
    MIRELO_GO(op + 1);
}
run_Test:
    if (acc != 0)
        MIRELO_GO(op + 1);
    MIRELO_PASS();
    MIRELO_GO(ops + op->Jump);
run_Skip:
    MIRELO_TAKE_STEP(op->Item);
    MIRELO_PASS();
    MIRELO_GO(ops + op->Jump);
run_LoopBack:
    MIRELO_TAKE_STEP(op->Item);
    MIRELO_TAKE_STEP(ops[op->Jump - 1].Item);
    MIRELO_GO(ops + op->Jump);
run_Line:
    MIRELO_TAKE_STEP(op->Item);
    MIRELO_RUN_LINE();
    MIRELO_GO(op + 1);
run_Break:
    MIRELO_TAKE_STEP(op->Item);
    Store(left, at);
    return TLoopEnd::Stop;
run_Done:
    Store(left, at);
    return TLoopEnd::Done;
run_Slow:
    MIRELO_RUN_LINE();
    MIRELO_GO(ops + op->Jump);
#undef MIRELO_TAKE_STEP
#undef MIRELO_GO
#undef MIRELO_FOLD_NEXT
#undef MIRELO_READ_NUMBER
#undef MIRELO_RUN_LINE
#undef MIRELO_PASS
}

#undef MIRELO_DISPATCH

} // namespace

std::shared_ptr<const TLoopProgram> CompileLoop(const TMacroItemList& list, int32_t head)
{
    return TLoopCompiler(list, head).Compile();
}

TLoopEnd RunCompiledLoop(TRunState& run, const TLoopProgram& program)
{
    return TLoopRun(run, program).Run();
}

} // namespace mirelo
