// Formula texts: scanned, bound to a small scene and evaluated, with the
// checks that hold for every text (a known kind, texts within their cap, the
// tree within the nesting limit).

#include "fuzz_support.h"

#include "engine/vx_obj_base.h"
#include "script/formula_eval.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/script_variables.h"
#include "platform/clock.h"

#include <cstdlib>
#include <memory>

namespace {

using namespace mirelo;

// One object "Ball", variables, and a user function "F" whose body calls
// itself, so that runaway recursion is exercised.
class TFuzzScene final : public TFormulaScene {
public:
    // The body of F is parsed and prepared once, for every call. Each call passes $p+1 to F again,
    // and nothing in the body ends the recursion.
    TFuzzScene()
    {
        FBall.SetObjName(QStringLiteral("Ball"));
        FGlobals.AddVar(QStringLiteral("$g"), vk::kText, 0, QStringLiteral("global"));
        FBody = ParseFormula(QStringLiteral("F($p+1)+1"));
        FBody->Prepare(this);
    }
    TVXObjBase* GetObjectName(const QString& name) const override
    {
        // Only "Ball", in any letter case, names an object; every other name gives null.
        return name.compare(QLatin1String("Ball"), Qt::CaseInsensitive) == 0 ? const_cast<TVXObjBase*>(&FBall)
                                                                              : nullptr;
    }
    TVXObjBase* CurrentObj() const override { return const_cast<TVXObjBase*>(&FBall); }
    TVariableList* GlobalVarList() override { return &FGlobals; }
    TVariableList* AppVarList() override { return nullptr; }
    // System values come from the code alone, so they repeat from run to run: code 5 gives -5 and
    // "5".
    double SystemNumber(uint16_t code) const override { return -double(code); }
    QString SystemText(uint16_t code) const override { return QString::number(code); }
    // Every field reads as text holding its own name, whatever the object.
    uint8_t GetODFFieldInfo(TVXObjBase*, const QString& field, TFormulaValue& out) override
    {
        out.FText = field;
        return vk::kText;
    }
    TProcedureInfo* GetFunc(const QString& name) override
    {
        // The scene itself stands for F's procedure info. RunUserFunction ignores that pointer.
        return name.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ? reinterpret_cast<TProcedureInfo*>(this)
                                                                          : nullptr;
    }
    uint8_t RunUserFunction(TProcedureInfo*, const TToken& call, TFormulaContext& context,
                            TFormulaValue& out) override
    {
        // Only the first argument is evaluated, into $p. A call without a child expression leaves
        // arg as constructed.
        TVariableList locals;
        TFormulaValue arg;
        if (const TToken* first = call.ttkChildExpr ? call.ttkChildExpr->GetItems(0) : nullptr)
            first->GetValue(context, arg);
        locals.AddVar(QStringLiteral("$p"), vk::kNumber, arg.FNumber);
        // The inner context is the caller's with only its variable list swapped and its depth
        // raised by one, so each nested call of F is one level deeper.
        TFormulaContext inner = context;
        inner.FVarList = &locals;
        ++inner.FDepth;
        // Any result kind other than text is reported as a number.
        return FBody->GetValue(inner, out) == vk::kText ? vk::kText : vk::kNumber;
    }
    void ScriptLog(const QString&) override {}

private:
    TVXObjBase FBall;
    TVariableList FGlobals;
    std::unique_ptr<TFormula> FBody;
};

// A formula whose tokens have no child expression has depth 0. A token whose child has none gives
// 1, and each further child level adds one, taking the deepest branch.
int Depth(const TFormula& f)
{
    int deepest = 0;
    for (int i = 0; i < f.Count(); ++i) {
        const TToken* t = f.GetItems(i);
        if (t->ttkChildExpr) {
            int d = Depth(*t->ttkChildExpr) + 1;
            deepest = d > deepest ? d : deepest;
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every built-in, with the random source seeded so that a run repeats.
    static const TFormulaFunctionTable& table = BuiltinFormulaFunctions();
    // The seed is reset for every input, not only the first, so each input evaluates the same way
    // wherever it comes in a run.
    platform::GlobalRandom().SetSeed(1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TFuzzScene scene;
    TVariableList locals;
    // These locals match the names the seeds use: $n, $s, and $o, which points at Ball.
    locals.AddVar(QStringLiteral("$n"), vk::kNumber, 3);
    locals.AddVar(QStringLiteral("$s"), vk::kText, 0, QStringLiteral("text"));
    locals.AddVar(QStringLiteral("$o"), vk::kObject, 0, QString(), scene.CurrentObj());
    auto formula = ParseFormula(text);
    // Each level of nesting is at most a token and its child formula; a
    // multiplicative term adds one more.
    if (Depth(*formula) > 2 * (kMaxFormulaNesting + 1))
        std::abort();
    // The nesting check runs on the tree before Prepare binds its names to the scene.
    formula->Prepare(&scene);
    TFormulaValue value;
    // Evaluation gets the full built-in table, the scene, Ball as the current object, and the
    // locals above.
    const uint8_t kind = EvaluateFormula(&scene, scene.CurrentObj(), &locals, *formula, value, &table);
    if (kind != vk::kNone && kind != vk::kNumber && kind != vk::kText && kind != vk::kDate && kind != vk::kBoolean
        && kind != vk::kObject)
        std::abort();
    // Whatever the text, a text result must stay within kMaxFormulaText.
    if (value.FText.size() > kMaxFormulaText)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    const char* texts[] = {
        "",
        "1+2*3",
        "(1+2)*3-4/2%3:2^2",
        "6&3|1~2+(5)!0",
        "1=1.0005#2>=1<=3<>4",
        "\"ab\"+\"cd\"=\"abcd\"",
        "ROUND(IIF($n>2, \"yes\", \"no\"), 2)+LEFT($s, 2)",
        "Ball.XPos+THIS.YPos+CURRENT.Width+$o.XPos-$missing",
        "Ball.$Score+@Value1+@PositionX+@Hour+@EventString+@DecimalChar",
        "F(0)+Unknown(1)+PROC(1,2)+2*(3+4)-(1)",
        "((((((((((1))))))))))+ROUND(ROUND(ROUND(1)))",
        "1)+(2,3),\"unclosed",
        ".5+1.2.3+1e5+--1+2*-3+2^-1",
    };
    std::vector<QByteArray> seeds;
    for (const char* t : texts)
        seeds.push_back(QByteArray(t));
    // 120 nested parentheses exercise the nesting limit.
    QByteArray deep(120, '(');
    deep += "1";
    deep += QByteArray(120, ')');
    seeds.push_back(deep);
    // A 700-character name followed by a 700-character string literal exercises the long-text
    // paths.
    seeds.push_back(QByteArray(700, 'x') + "+\"" + QByteArray(700, 'y') + "\"");
    return seeds;
}
