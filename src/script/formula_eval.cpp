/*
 * Evaluates parsed formulas in one of two ways. A formula made only of number literals, plain
 * $-variables and groups of them is compiled into a flat plan (BuildPlan), bound to the current
 * variable lists (BindPlan) and folded with no calls (RunPlan, FoldPlan). Anything else, or a plan
 * that cannot run, goes to GetValue's token walk, which folds each token's value into an
 * accumulator through ApplyNumberOperator and ApplyFormulaOperator. TToken::GetValue evaluates one
 * token, recursing into groups and running built-ins through TTokenCall. TDepthGuard counts the
 * nesting in the shared context, so recursion stops at kMaxFormulaDepth.
 */
#include "script/formula_eval.h"

#include "platform/arith.h"
#include "script/formula_names.h"
#include "script/formula_ops.h"
#include "script/formula_scanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace mirelo {

namespace {

using namespace formula_ops;

// What one plan step does: operands that start their group, the four common
// operators on a literal or a variable, any other operator, the open and the
// close of a group.
namespace pc {
// Each Literal code is directly followed by its Variable code, so Of adds 1 for a variable
// operand.
enum : uint8_t {
    kSetLiteral, kSetVariable,
    kAddLiteral, kAddVariable, kSubtractLiteral, kSubtractVariable,
    kMultiplyLiteral, kMultiplyVariable, kDivideLiteral, kDivideVariable,
    kApplyLiteral, kApplyVariable,
    kOpen, kClose
};

// Example: a non-first variable step with fop::kMultiply gives kMultiplyLiteral + 1, which is
// kMultiplyVariable; a first step gets a Set code whatever its operator.
uint8_t Of(const TFormulaPlanStep& step)
{
    if (step.Kind == TFormulaPlanStep::kOpen)
        return kOpen;
    if (step.Kind == TFormulaPlanStep::kClose)
        return kClose;
    const uint8_t variable = step.Kind == TFormulaPlanStep::kVariable ? 1 : 0;
    if (step.First)
        return uint8_t(kSetLiteral + variable);
    switch (step.Operator) {
    case fop::kAdd: return uint8_t(kAddLiteral + variable);
    case fop::kSubtract: return uint8_t(kSubtractLiteral + variable);
    case fop::kMultiply: return uint8_t(kMultiplyLiteral + variable);
    case fop::kDivide: return uint8_t(kDivideLiteral + variable);
    // Operators other than the four get the general Apply codes, which fold through
    // ApplyNumberOperator.
    default: return uint8_t(kApplyLiteral + variable);
    }
}
} // namespace pc

bool CompareTexts(uint8_t op, const QString& a, const QString& s)
{
    // Uses case-sensitive ordering; any op not listed here, kLessEqual among them, is treated as
    // less-or-equal.
    int c = QString::compare(a, s, Qt::CaseSensitive);
    switch (op) {
    case fop::kGreater: return c > 0;
    case fop::kLess: return c < 0;
    case fop::kEqual: return c == 0;
    case fop::kNotEqual: return c != 0;
    case fop::kGreaterEqual: return c >= 0;
    default: return c <= 0;
    }
}

void AppendCapped(QString& text, const QString& more)
{
    // The text never grows past kMaxFormulaText characters; once it is full, further text is
    // dropped.
    qsizetype room = kMaxFormulaText - text.size();
    if (room <= 0)
        return;
    text.append(more.size() <= room ? more : more.left(room));
}

// Runs a built-in with its argument list.
class TTokenCall final : public TFormulaCall {
public:
    // Holds only references, so the call must not outlive the token or the context;
    // TToken::GetValue keeps it on its stack.
    TTokenCall(const TToken& token, TFormulaContext& context)
        : FToken(token)
        , FContext(context)
    {
    }

    uint16_t Code() const override { return FToken.ttkType; }
    int Count() const override { return FToken.ttkChildExpr ? FToken.ttkChildExpr->Count() : 0; }
    // Each argument is an item of the token's child expression and is evaluated on request; an
    // index with no item yields kNone.
    uint8_t Evaluate(int index, TFormulaValue& out) override
    {
        out.Clear();
        const TToken* arg = FToken.ttkChildExpr ? FToken.ttkChildExpr->GetItems(index) : nullptr;
        if (!arg)
            return vk::kNone;
        return arg->GetValue(FContext, out);
    }
    // Evaluates the whole argument expression as one formula; with no arguments it gives kNumber
    // with out cleared.
    uint8_t EvaluateAll(TFormulaValue& out) override
    {
        out.Clear();
        if (!FToken.ttkChildExpr)
            return vk::kNumber;
        return FToken.ttkChildExpr->GetValue(FContext, out);
    }
    const TFormulaContext& Context() const override { return FContext; }

private:
    const TToken& FToken;
    TFormulaContext& FContext;
};

// Raises the context's depth while the guard lives and lowers it on every exit path, so
// TToken::GetValue's limit check sees how deeply groups and calls are nested.
struct TDepthGuard {
    explicit TDepthGuard(TFormulaContext& context)
        : FContext(context)
    {
        ++FContext.FDepth;
    }
    ~TDepthGuard() { --FContext.FDepth; }
    TFormulaContext& FContext;
};

} // namespace

// Folds a right operand of a non-number kind into acc. Kinds that IsNumberKind accepts are
// combined through the number fields. Texts concatenate under + and compare under the comparison
// operators.
void ApplyFormulaOperator(uint8_t op, uint8_t k, const TFormulaValue& r, TFormulaValue& acc, uint8_t& kind)
{
    if (k == vk::kNumber) {
        ApplyNumberOperator(op, r.FNumber, acc.FNumber, kind);
        return;
    }
    // kNone and codes above kLessEqual leave both the accumulator and its kind untouched.
    if (op == fop::kNone || op > fop::kLessEqual)
        return;
    if (op == fop::kAdd) {
        if (IsNumberKind(k)) {
            acc.FNumber += r.FNumber;
        } else if (k == vk::kText) {
            AppendCapped(acc.FText, r.FText);
        } else if (k == vk::kObject) {
            acc.FNumber += r.FNumber;
            kind = vk::kNumber;
        }
        return;
    }
    // Codes below kGreater other than kAdd are arithmetic on the number fields, and the kind is
    // kept.
    if (op < fop::kGreater) {
        ApplyArithmetic(op, r.FNumber, acc.FNumber);
        return;
    }
    // Comparisons: the result is a boolean; a boolean or valueless right-hand
    // side leaves the accumulator as it was.
    if (IsNumberKind(k)) {
        acc.FNumber = CompareNumbers(op, acc.FNumber, r.FNumber) ? 1 : 0;
    } else if (k == vk::kText) {
        acc.FNumber = CompareTexts(op, acc.FText, r.FText) ? 1 : 0;
    } else if (k == vk::kObject) {
        // Objects are equal only when they are the same instance; ordering them compares their
        // number fields.
        if (op == fop::kEqual)
            acc.FNumber = acc.FObject.Get() == r.FObject.Get() ? 1 : 0;
        else if (op == fop::kNotEqual)
            acc.FNumber = acc.FObject.Get() != r.FObject.Get() ? 1 : 0;
        else
            acc.FNumber = CompareNumbers(op, acc.FNumber, r.FNumber) ? 1 : 0;
    }
    kind = vk::kBoolean;
}

namespace {

// Folds the steps of a plan into `acc` as the token walk folds its tokens;
// false, with `acc` and `kind` unchanged, when a variable holds no number.
// Without groups there is no open-group stack to keep.
template <bool Nested>
bool FoldPlan(const TFormulaPlanStep* step, const TFormulaPlanStep* const end, double& acc, uint8_t& kind)
{
    struct TOpen {
        double Acc;
        uint8_t Kind;
    };
    // One saved accumulator per open group; kMaxPlanDepth + 1 slots cover any plan BuildPlan
    // accepts, since it refuses deeper levels.
    [[maybe_unused]] TOpen open[Nested ? kMaxPlanDepth + 1 : 1];
    [[maybe_unused]] int level = 0;
    double value = acc;
    uint8_t k = vk::kNumber;
    double r;
    // An unbound item, or one holding no number, fails the whole fold, and GetValue then falls
    // back to the token walk.
    auto read = [&r](const TFormulaPlanStep& step) {
        const TVariableItem* item = step.Item;
        if (!item || item->VarType != vk::kNumber)
            return false;
        r = item->Value;
        return true;
    };
    for (; step != end; ++step) {
        switch (step->Code) {
        case pc::kSetLiteral:
            value = step->Value;
            k = vk::kNumber;
            break;
        case pc::kSetVariable:
            if (!read(*step))
                return false;
            value = r;
            k = vk::kNumber;
            break;
        case pc::kAddLiteral: value += step->Value; break;
        case pc::kAddVariable:
            if (!read(*step))
                return false;
            value += r;
            break;
        case pc::kSubtractLiteral: value -= step->Value; break;
        case pc::kSubtractVariable:
            if (!read(*step))
                return false;
            value -= r;
            break;
        case pc::kMultiplyLiteral: value *= step->Value; break;
        case pc::kMultiplyVariable:
            if (!read(*step))
                return false;
            value *= r;
            break;
        case pc::kDivideLiteral:
            if (step->Value != 0)
                value /= step->Value;
            break;
        case pc::kDivideVariable:
            if (!read(*step))
                return false;
            if (r != 0)
                value /= r;
            break;
        case pc::kApplyLiteral: ApplyNumberOperator(step->Operator, step->Value, value, k); break;
        case pc::kApplyVariable:
            if (!read(*step))
                return false;
            ApplyNumberOperator(step->Operator, r, value, k);
            break;
        // Starts the group from 0 with the outer accumulator saved; kClose restores it and
        // combines the group's result through ApplyGroup, using the close step's operator and
        // First flag.
        case pc::kOpen:
            // Lets the flat instantiation drop the group cases; BuildPlan sets FPlanNested
            // whenever it emits an open step.
            if constexpr (!Nested)
                __builtin_unreachable();
            open[level++] = {value, k};
            value = 0;
            k = vk::kNumber;
            break;
        case pc::kClose: {
            if constexpr (!Nested)
                __builtin_unreachable();
            const double inner = value;
            const uint8_t innerKind = k;
            --level;
            value = open[level].Acc;
            k = open[level].Kind;
            ApplyGroup(step->Operator, step->First, inner, innerKind, value, k);
            break;
        }
        default: __builtin_unreachable();
        }
    }
    // Written only here, after every step has succeeded.
    acc = value;
    kind = k;
    return true;
}

} // namespace

// Walks the tokens recursively. Each number literal and plain $-variable becomes one step, whose
// Operator is the operator of the token before it. Each group becomes an open step, its own steps
// and a close step. Any other token leaves the formula unplanned, with an empty plan.
void TFormula::BuildPlan()
{
    struct TBuilder {
        std::vector<TFormulaPlanStep>& Plan;
        int Depth = 0;
        bool Variables = false;
        bool Nested = false;

        bool Add(const TFormula& formula, int level)
        {
            if (level > kMaxPlanDepth)
                return false;
            Depth = std::max(Depth, level);
            uint8_t before = fop::kNone;
            bool first = true;
            for (const auto& token : formula.FList) {
                TFormulaPlanStep step;
                step.Operator = before;
                step.First = first;
                if (token->ttkChildExpr) {
                    // A child expression under any other token type, such as a call, refuses the
                    // plan.
                    if (token->ttkType != tk::kNumber && token->ttkType != tk::kName)
                        return false;
                    if (first && token->ttkChildExpr->Count() > 0) {
                        // A group that starts its own group: its first operand
                        // replaces the accumulator anyway, so its steps fold
                        // straight into it, with no open and close.
                        if (!Add(*token->ttkChildExpr, level + 1))
                            return false;
                        before = token->ttkOperator;
                        first = false;
                        continue;
                    }
                    Nested = true;
                    TFormulaPlanStep open;
                    open.Kind = TFormulaPlanStep::kOpen;
                    open.Code = pc::kOpen;
                    Plan.push_back(open);
                    if (!Add(*token->ttkChildExpr, level + 1))
                        return false;
                    // The close step carries the operator before the group and the group's First
                    // flag, which ApplyGroup uses to combine the group's result.
                    step.Kind = TFormulaPlanStep::kClose;
                } else if (token->ttkType == tk::kNumber) {
                    step.Value = token->ttkValue;
                } else if (token->ttkType == tk::kName && token->ttkString.startsWith(u'$') &&
                           token->ttkFunction == 0) {
                    step.Kind = TFormulaPlanStep::kVariable;
                    step.Token = token.get();
                    Variables = true;
                } else {
                    return false;
                }
                step.Code = pc::Of(step);
                Plan.push_back(step);
                before = token->ttkOperator;
                first = false;
            }
            return true;
        }
    };
    FPlan.clear();
    // Clears the bindings, so the new plan's variable steps are bound on its next run.
    std::fill(FBoundTo, FBoundTo + 3, 0);
    TBuilder builder{FPlan};
    FHasPlan = builder.Add(*this, 0);
    FPlanDepth = builder.Depth;
    FPlanNested = builder.Nested;
    FPlanHasVariables = builder.Variables;
    if (!FHasPlan)
        FPlan.clear();
    FPlan.shrink_to_fit();
}

// Looks up each variable step's item in the three lists and records their generations; the early
// return skips this when all three generations match a previous nonzero binding.
void TFormula::BindPlan(const TVariableList* const lists[3]) const
{
    if (FBoundTo[0] == detail::GenerationOf(lists[0]) && FBoundTo[1] == detail::GenerationOf(lists[1]) &&
        FBoundTo[2] == detail::GenerationOf(lists[2]) && FBoundTo[0] != 0)
        return;
    for (const TFormulaPlanStep& step : FPlan) {
        if (step.Kind == TFormulaPlanStep::kVariable)
            step.Item = FindVariable(lists[0], lists[1], lists[2], step.Token->ttkString, step.Token->ttkVarCache);
    }
    for (int i = 0; i < 3; ++i)
        FBoundTo[i] = detail::GenerationOf(lists[i]);
}

bool TFormula::RunPlan(TFormulaContext& context, double& acc, uint8_t& kind) const
{
    // A group at nesting level L is evaluated at depth FDepth + L - 1; the
    // token walk gives no value from depth kMaxFormulaDepth on.
    if (!FHasPlan || context.FDepth + FPlanDepth > kMaxFormulaDepth)
        return false;
    if (FPlanHasVariables) {
        // A plan calls nothing, so no list can change while it runs: the
        // variables are bound once for the whole evaluation.
        const TVariableList* local = context.FVarList;
        // A plan with variables needs a local list; without one the token walk handles the
        // formula.
        if (!local)
            return false;
        const TVariableList* global = nullptr;
        const TVariableList* app = nullptr;
        if (TFormulaScene* scene = context.FScene) {
            // The scene's global and app lists are cached in the context and fetched again only
            // when the scene changes.
            if (context.FListsOf != scene) [[unlikely]] {
                context.FGlobalVars = scene->GlobalVarList();
                context.FAppVars = scene->AppVarList();
                context.FListsOf = scene;
            }
            global = context.FGlobalVars;
            app = context.FAppVars;
        }
        // A local list's generation is never 0, so an unbound plan never matches.
        if (FBoundTo[0] != local->Generation() || FBoundTo[1] != detail::GenerationOf(global) ||
            FBoundTo[2] != detail::GenerationOf(app)) [[unlikely]] {
            const TVariableList* const lists[3] = {local, global, app};
            BindPlan(lists);
        }
    }
    const TFormulaPlanStep* const steps = FPlan.data();
    const TFormulaPlanStep* const end = steps + FPlan.size();
    // The flat instantiation is chosen when no group needed open and close steps.
    return FPlanNested ? FoldPlan<true>(steps, end, acc, kind) : FoldPlan<false>(steps, end, acc, kind);
}

// Tries the plan first. When it cannot run, the tokens are folded left to right: the first value
// replaces the accumulator and sets the kind. Each later value is combined with the accumulator
// under the operator of the token before it.
uint8_t TFormula::GetValue(TFormulaContext& context, TFormulaValue& acc) const
{
    if (FHasPlan) {
        uint8_t planned;
        // RunPlan writes acc.FNumber only on success, so the fallback starts from acc as it was
        // given.
        if (RunPlan(context, acc.FNumber, planned))
            return planned;
    }
    uint8_t kind = vk::kNumber;
    uint8_t op = fop::kNone;
    bool first = true;
    TFormulaValue r;
    for (const auto& token : FList) {
        uint8_t k;
        if (token->ttkType == tk::kNumber && !token->ttkChildExpr) {
            // A number literal: only the number output is read for kind 2,
            // so the others of `r` are left as they are.
            r.FNumber = token->ttkValue;
            k = vk::kNumber;
        } else if (token->ttkType == tk::kName && !token->ttkChildExpr) {
            k = token->GetNameValue(context, r);
        } else {
            k = token->GetValue(context, r);
        }
        if (first) {
            switch (k) {
            case vk::kNumber:
            case vk::kDate:
            case vk::kBoolean: acc.FNumber = r.FNumber; break;
            case vk::kText: acc.FText = std::move(r.FText); break;
            case vk::kObject: acc.SetObject(r.FObject.Get()); break;
            default: break;
            }
            kind = k;
            first = false;
        } else if (k == vk::kNumber) {
            ApplyNumberOperator(op, r.FNumber, acc.FNumber, kind);
        } else {
            ApplyFormulaOperator(op, k, r, acc, kind);
        }
        // A token's operator joins it to the next token, so the last token's operator is never
        // used.
        op = token->ttkOperator;
    }
    return kind;
}

// Clears out, then evaluates one token. A token with a child expression takes one depth level:
// name and number tokens run it as a group, built-in codes run their handler with a TTokenCall,
// and user function codes call CallUserFunction. Other codes give the token's number, and past
// kMaxFormulaDepth the result is kNone.
uint8_t TToken::GetValue(TFormulaContext& context, TFormulaValue& out) const
{
    out.Clear();
    if (ttkChildExpr) {
        if (context.FDepth >= kMaxFormulaDepth)
            return vk::kNone;
        TDepthGuard guard(context);
        if (ttkType == tk::kName || ttkType == tk::kNumber)
            return ttkChildExpr->GetValue(context, out);
        if (ttkType >= kFirstFunctionCode && ttkType <= kLastBuiltinCode) {
            TFormulaHandler handler = context.FFunctions ? context.FFunctions->Find(ttkType) : nullptr;
            // No table, or no handler for this code, yields kNone with out cleared.
            if (!handler)
                return vk::kNone;
            TTokenCall call(*this, context);
            return handler(call, out);
        }
        if (ttkType == kUserFunctionCode || ttkType == kUserFunctionArgsCode)
            return CallUserFunction(context, out);
        out.FNumber = ttkValue;
        return vk::kNumber;
    }
    switch (ttkType) {
    case tk::kName: return GetNameValue(context, out);
    case tk::kText: out.FText = ttkString; return vk::kText;
    case tk::kObject: out.SetObject(ttkObject.Get()); return vk::kObject;
    default: out.FNumber = ttkValue; return vk::kNumber;
    }
}

// Each call builds its own context from the given scene, running object, local variables and
// function table; a null table makes every built-in call yield kNone.
uint8_t EvaluateFormula(TFormulaScene* scene, TVXObjBase* running, TVariableList* vars, const TFormula& formula,
                        TFormulaValue& out, const TFormulaFunctionTable* functions)
{
    TFormulaContext context;
    context.FScene = scene;
    context.FRunningObject = running;
    context.FVarList = vars;
    context.FFunctions = functions;
    return formula.GetValue(context, out);
}

} // namespace mirelo
