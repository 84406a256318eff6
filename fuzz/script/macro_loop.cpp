// Script texts run: each text that compiles runs twice in a fresh scene, once
// line by line and once with its While loops compiled, on a small line
// budget; both runs must leave the same variables, log lines, budget and
// object. Loops nested wrongly, left open or closed twice are what the loop
// compiler must refuse or run exactly as the line walk does.

#include "fuzz_support.h"

#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <QStringList>

#include <cstdlib>
#include <memory>

using namespace mirelo;

namespace {

QString RunOnce(const QString& text, bool compiled)
{
    TVXScene scene;
    scene.EnableExecuteCode = true;
    scene.Debugging = true;
    scene.SetScriptRunner(&DefaultMacroRunner());
    QStringList log;
    scene.OnLog = [&log](TObject*, const QString& line) { log << line; };
    auto ball = std::make_unique<TVXObjBase>();
    ball->SetObjName(QStringLiteral("Ball"));
    TVXObjBase* obj = scene.AddObject(std::move(ball));
    std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
    if (!dynamic_cast<TMacroItemList*>(list.get()))
        return {};
    DefaultMacroRunner().AnalyzeMacroList(&scene, obj, *list);
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    state.StepBudget = 2000;
    TVariableList locals;
    SetLoopPlansEnabled(compiled);
    ExecuteCustom(*list, obj, locals);
    SetLoopPlansEnabled(true);
    QString out = log.join(u'\n') + QStringLiteral("\nleft %1\n").arg(state.StepsLeft) + obj->PropertiesToText();
    const TVariableList* const lists[] = {&locals, &state.GlobalVarList};
    for (const TVariableList* vars : lists) {
        for (int i = 0; i < vars->Count(); ++i) {
            const TVariableItem* v = vars->GetItem(i);
            out += QStringLiteral("\n%1 %2 %3 %4")
                       .arg(v->Name)
                       .arg(v->VarType)
                       .arg(v->Value, 0, 'g', 17)
                       .arg(v->StValue);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (RunOnce(text, false) != RunOnce(text, true))
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    const char* texts[] = {
        "Var $i Number\nWhile $i < 9\n$i := $i + 1\nIf $i % 3 = 0\n$t := $t + \"a\"\nElse\nIf $i > 4\n"
        "$t := $t + STR($i)\nEndIf\nEndIf\nEndWhile",
        "Var $i Number\nWhile 1\n$i := $i + 1\nWhile $i % 4\n$i := $i + 1\nLog $i\nEndWhile\nIf $i > 20\nBreak\n"
        "EndIf\nEndWhile",
        "Var $a Number\nWhile $a < 30\n$a := ($a + 1) * 1.5 - ($a div 2) % 7\nBall.Tag := $a\n@Value1 := $a\n"
        "$b := $a >= 3\nEndWhile",
        "While $n < 3\n$n := $n + 1\nVar $v Number\nEndWhile\nWhile 1\nEndIf\nElse\nEndWhile\nEndWhile",
        "Var $i Number\nWhile $i < 5\n$i := $i + 1\n$s := $missing + $i\nIf $i = 2\n$s := \"x\"\nEndIf\nEndWhile",
    };
    std::vector<QByteArray> seeds;
    for (const char* t : texts)
        seeds.push_back(QByteArray(t));
    return seeds;
}
