#pragma once

// Scenes whose background work (DoThread) runs beside the frame loop, for
// tests and fuzz seeds: written by the scene's own SaveToFile.
//
// - SubSceneSwap: a background loop clears the sub scene and loads it again,
//   while the sub scene starts background work of its own every time it plays;
// - UserFunction: a background loop calls a user function that the scene's
//   objects call from their BeforeDraw and OnAction scripts too, and counts in
//   a scene-global variable;
// - TaskFlood: a background loop asks for scene tasks, events and log lines as
//   fast as it can, and now and then loads its own scene again.
//
// Every loop counts its rounds in the application variable "$Spins".

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo::testing {

enum class TBackgroundScene { SubSceneSwap, UserFunction, TaskFlood };

inline constexpr char BackgroundSpins[] = "$Spins";

namespace detail {

inline void AddProc(TVXScene& scene, TScriptRunner& runner, const QString& declare, const QString& body)
{
    if (TProcedureInfo* proc = scene.AddProcedure(declare))
        proc->piMacro = runner.ParseMacroText(body, false);
}

template<typename TKind>
void AddScriptedObject(TVXScene& scene, const QString& name, const QString& beforeDraw, const QString& action)
{
    auto made = std::make_unique<TKind>();
    made->SetObjName(name);
    made->SetPosition(10, 10);
    made->SetWidth(40);
    made->SetHeight(30);
    made->FEnabled = true;
    made->FActive = true;
    TVXObjBase* obj = scene.AddObject(std::move(made));
    if (!beforeDraw.isEmpty())
        obj->SetEventMacro(EventSlotOfCode(ecBeforeDraw), obj->CompileMacroText(beforeDraw));
    if (!action.isEmpty())
        obj->SetEventMacro(EventSlotOfCode(ecAction), obj->CompileMacroText(action));
}

inline bool Save(TVXScene& scene, const QString& folder, const QString& name)
{
    scene.SetDibAttr(160, 120);
    scene.SetViewTo(160, 120);
    return scene.SaveToFile(QDir(folder).filePath(name + QStringLiteral(".gmf")));
}

} // namespace detail

// Writes the scene (and what it loads) into folder; answers the main scene's
// file, or an empty text when a file cannot be written. Objects are of TKind
// (registered in the kind table).
template<typename TKind>
QString WriteBackgroundScene(TBackgroundScene which, const QString& folder, TScriptRunner& runner)
{
    TVXScene scene;
    scene.SetScriptRunner(&runner);
    const QString init = QStringLiteral("AppVar $Spins Number\nGlobal $Rounds Number\nDoThread Work");
    QString name;
    switch (which) {
    case TBackgroundScene::SubSceneSwap: {
        name = QStringLiteral("swap");
        TVXScene sub;
        sub.SetScriptRunner(&runner);
        detail::AddProc(sub, runner, QStringLiteral("Sub Tick"),
                        QStringLiteral("Var $i Number\nWhile $i < 100000\n$i := $i + 1\n$Spins := $Spins + 1\n"
                                       "EndWhile"));
        sub.SetSceneMacro(SceneMacro::OnInit, runner.ParseMacroText(QStringLiteral("DoThread Tick"), false));
        detail::AddScriptedObject<TKind>(sub, QStringLiteral("Badge"), QStringLiteral("$b := 1"),
                                         QStringLiteral("SetXPos THIS 12, 0"));
        if (!detail::Save(sub, folder, QStringLiteral("swapsub")))
            return {};
        detail::AddProc(scene, runner, QStringLiteral("Sub Work"),
                        QStringLiteral("While 1\nClearSubScene\nLoadSubScene \"swapsub\"\n$Spins := $Spins + 1\n"
                                       "$Rounds := $Rounds + 1\nEndWhile"));
        detail::AddScriptedObject<TKind>(scene, QStringLiteral("Board"), QStringLiteral("$x := $Rounds"),
                                         QStringLiteral("SetXPos THIS 10 + $Rounds % 5, 0"));
        break;
    }
    case TBackgroundScene::UserFunction:
        name = QStringLiteral("userfn");
        detail::AddProc(scene, runner, QStringLiteral("Function Twice ($n Number) : Number"),
                        QStringLiteral("Var $t Number\n$t := $n * 2\n@Result := $t"));
        detail::AddProc(scene, runner, QStringLiteral("Sub Work"),
                        QStringLiteral("Var $i Number\nWhile 1\n$i := Twice($i % 1000) + 1\nVar $k Number\n"
                                       "$Rounds := $Rounds + 1\n$Spins := $Spins + 1\nEndWhile"));
        detail::AddScriptedObject<TKind>(scene, QStringLiteral("Board"), QStringLiteral("$d := Twice($Rounds % 7)"),
                                         QStringLiteral("$e := Twice(4)\nSetXPos THIS 10 + $e % 3, 0"));
        detail::AddScriptedObject<TKind>(scene, QStringLiteral("Badge"), QStringLiteral("$d := Twice(2) + $Rounds"),
                                         QString());
        break;
    case TBackgroundScene::TaskFlood:
        name = QStringLiteral("flood");
        detail::AddProc(scene, runner, QStringLiteral("Sub Work"),
                        QStringLiteral("While 1\nSetData 1, 2\nSetSubData 3, 4\nSetDataString 5, \"x\"\n"
                                       "ScenePause\nSceneResume\nRaiseEvent NULL 1, 2\nRaiseString NULL 3, \"y\"\n"
                                       "Log \"flood\"\nSetFocus Board\n$Spins := $Spins + 1\n"
                                       "$Rounds := $Rounds + 1\nIf $Rounds % 2000 = 0\nLoadScene \"flood\"\nEndIf\n"
                                       "EndWhile"));
        scene.SetSceneMacro(SceneMacro::OnApp,
                            runner.ParseMacroText(QStringLiteral("$Rounds := $Rounds + 1"), false));
        detail::AddScriptedObject<TKind>(scene, QStringLiteral("Board"), QStringLiteral("$x := 1"),
                                         QStringLiteral("SetXPos THIS 10 + $Rounds % 5, 0"));
        break;
    }
    scene.SetSceneMacro(SceneMacro::OnInit, runner.ParseMacroText(init, false));
    if (!detail::Save(scene, folder, name))
        return {};
    return QDir(folder).filePath(name + QStringLiteral(".gmf"));
}

} // namespace mirelo::testing
