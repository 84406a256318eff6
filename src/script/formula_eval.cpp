#include "script/formula_eval.h"

#include "platform/arith.h"
#include "script/formula_scanner.h"

#include <cmath>
#include <limits>
#include <utility>

namespace mirelo {

namespace {

constexpr double kTolerance = 0.001;

int64_t RoundOperand(double value) { return Round64(value); }

double Power(double base, int64_t n)
{
    if (n <= 64) {
        double result = base;
        for (int64_t i = 1; i < n; ++i)
            result *= base;
        return result;
    }
    // Large exponents: by squaring, so any exponent finishes at once.
    double result = 1;
    double b = base;
    uint64_t e = uint64_t(n);
    while (e) {
        if (e & 1)
            result *= b;
        b *= b;
        e >>= 1;
    }
    return result;
}

bool IsNumberKind(uint8_t k) { return k == vk::kNumber || k == vk::kDate; }

// Arithmetic and bitwise operators: they work on the number output whatever
// the right-hand kind.
void ApplyArithmetic(uint8_t op, double r, double& acc)
{
    switch (op) {
    case fop::kSubtract: acc -= r; break;
    case fop::kMultiply: acc *= r; break;
    case fop::kDivide:
        if (r != 0)
            acc /= r;
        break;
    case fop::kMod: {
        int64_t d = RoundOperand(r);
        if (d == 0)
            break;
        int64_t a = RoundOperand(acc);
        acc = d == -1 ? 0 : double(a % d);
        break;
    }
    case fop::kDiv: {
        int64_t d = RoundOperand(r);
        if (d == 0)
            break;
        int64_t a = RoundOperand(acc);
        acc = d == -1 ? -double(a) : double(a / d);
        break;
    }
    case fop::kPower: {
        int64_t n = RoundOperand(r);
        if (n == 0)
            acc = 1;
        else if (n > 0)
            acc = Power(acc, n);
        break;
    }
    case fop::kAnd: acc = double(RoundOperand(acc) & RoundOperand(r)); break;
    case fop::kOr: acc = double(RoundOperand(acc) | RoundOperand(r)); break;
    case fop::kNot: acc = double(~RoundOperand(r)); break;
    case fop::kXor: acc = double(RoundOperand(acc) ^ RoundOperand(r)); break;
    default: break;
    }
}

bool CompareNumbers(uint8_t op, double a, double r)
{
    switch (op) {
    case fop::kGreater: return a - r > kTolerance;
    case fop::kLess: return r - a > kTolerance;
    case fop::kEqual: return std::fabs(a - r) <= kTolerance;
    case fop::kNotEqual: return a != r;
    case fop::kGreaterEqual: return !(r - a > kTolerance);
    default: return !(a - r > kTolerance); // kLessEqual
    }
}

bool CompareTexts(uint8_t op, const QString& a, const QString& s)
{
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

// ApplyFormulaOperator for a right-hand side of kind 2.
inline void ApplyNumberOperator(uint8_t op, double r, double& acc, uint8_t& kind)
{
    switch (op) {
    case fop::kAdd: acc += r; return;
    case fop::kSubtract: acc -= r; return;
    case fop::kMultiply: acc *= r; return;
    case fop::kDivide:
        if (r != 0)
            acc /= r;
        return;
    case fop::kMod:
    case fop::kDiv:
    case fop::kPower:
    case fop::kAnd:
    case fop::kOr:
    case fop::kNot:
    case fop::kXor: ApplyArithmetic(op, r, acc); return;
    case fop::kGreater:
    case fop::kLess:
    case fop::kEqual:
    case fop::kNotEqual:
    case fop::kGreaterEqual:
    case fop::kLessEqual:
        acc = CompareNumbers(op, acc, r) ? 1 : 0;
        kind = vk::kBoolean;
        return;
    default: return;
    }
}

void AppendCapped(QString& text, const QString& more)
{
    qsizetype room = kMaxFormulaText - text.size();
    if (room <= 0)
        return;
    text.append(more.size() <= room ? more : more.left(room));
}

// Runs a built-in with its argument list.
class TTokenCall final : public TFormulaCall {
public:
    TTokenCall(const TToken& token, TFormulaContext& context)
        : FToken(token)
        , FContext(context)
    {
    }

    uint16_t Code() const override { return FToken.ttkType; }
    int Count() const override { return FToken.ttkChildExpr ? FToken.ttkChildExpr->Count() : 0; }
    uint8_t Evaluate(int index, TFormulaValue& out) override
    {
        out.Clear();
        const TToken* arg = FToken.ttkChildExpr ? FToken.ttkChildExpr->GetItems(index) : nullptr;
        if (!arg)
            return vk::kNone;
        return arg->GetValue(FContext, out);
    }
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

void ApplyFormulaOperator(uint8_t op, uint8_t k, const TFormulaValue& r, TFormulaValue& acc, uint8_t& kind)
{
    if (k == vk::kNumber) {
        ApplyNumberOperator(op, r.FNumber, acc.FNumber, kind);
        return;
    }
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
        if (op == fop::kEqual)
            acc.FNumber = acc.FObject.Get() == r.FObject.Get() ? 1 : 0;
        else if (op == fop::kNotEqual)
            acc.FNumber = acc.FObject.Get() != r.FObject.Get() ? 1 : 0;
        else
            acc.FNumber = CompareNumbers(op, acc.FNumber, r.FNumber) ? 1 : 0;
    }
    kind = vk::kBoolean;
}

uint8_t TFormula::GetValue(TFormulaContext& context, TFormulaValue& acc) const
{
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
        op = token->ttkOperator;
    }
    return kind;
}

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
