#pragma once

// For tests and fuzz targets of the interpreter: a script text run once in a
// scene of its own, line by line or with its While loops compiled, and what
// it left behind as one text (its local and global variables, log lines, the
// line budget left, the scene's values and its object's properties), so that
// two runs can be compared.

#include "engine/testing/object_serials.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo::testing {

inline QString DescribeVariables(const TVariableList& list)
{
    QString out;
    for (int i = 0; i < list.Count(); ++i) {
        const TVariableItem* v = list.GetItem(i);
        out += QStringLiteral("%1:%2=%3|%4|%5\n")
                   .arg(v->Name)
                   .arg(v->VarType)
                   .arg(QString::number(v->Value, 'g', 17), v->StValue,
                        v->ObjValue.Get() ? v->ObjValue->ObjName() : QString());
    }
    return out;
}

// Runs the text on a line budget in a new scene with debugging on, one object
// "Ball" that runs it, and the local variables "$t" (a text) and "$n" (a
// number); `prepare` may add to the scene first (variables, procedures). A
// text that does not compile gives "<no list>". The scene's objects are
// numbered alike in every run.
inline QString TraceScript(const QString& text, int64_t budget, bool compiledLoops,
                           const std::function<void(TVXScene&)>& prepare = {})
{
    SetNextObjectSerial(1u << 30);
    TVXScene scene;
    scene.EnableExecuteCode = true;
    scene.Debugging = true;
    scene.SetScriptRunner(&DefaultMacroRunner());
    QStringList log;
    scene.OnLog = [&log](TObject*, const QString& line) { log << line; };
    auto ball = std::make_unique<TVXObjBase>();
    ball->SetObjName(QStringLiteral("Ball"));
    TVXObjBase* obj = scene.AddObject(std::move(ball));
    if (prepare)
        prepare(scene);
    std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
    if (!dynamic_cast<TMacroItemList*>(list.get()))
        return QStringLiteral("<no list>");
    DefaultMacroRunner().AnalyzeMacroList(&scene, obj, *list);
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    state.StepBudget = budget;
    TVariableList locals;
    locals.AddVar(QStringLiteral("$t"), 3);
    locals.AddVar(QStringLiteral("$n"), 2);
    SetLoopPlansEnabled(compiledLoops);
    ExecuteCustom(*list, obj, locals);
    SetLoopPlansEnabled(true);
    return QStringLiteral("locals\n%1globals\n%2log\n%3\nscene %4 %5 %6 %7 %8 %9\nleft %10\nball %11")
        .arg(DescribeVariables(locals), DescribeVariables(state.GlobalVarList), log.join(u'\n'))
        .arg(scene.GlobalValue1)
        .arg(scene.GlobalValue2)
        .arg(scene.GlobalValue3)
        .arg(scene.FEventValue1)
        .arg(scene.FEventValue2)
        .arg(scene.FEventString)
        .arg(state.StepsLeft)
        .arg(obj->PropertiesToText());
}

} // namespace mirelo::testing
