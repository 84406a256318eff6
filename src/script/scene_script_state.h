#pragma once

// What the script language keeps per scene: the scene-global variables, the
// application variables it shares with the other scene of its player, the
// result slots of running user functions, the handle table of scripts, the
// background work of DoThread, and the scene as formulas see it.
//
// The scene owns it (TVXScene::ScriptData) and tells it when it is emptied,
// starts a play and is freed.

#include "engine/script_runner.h"
#include "engine/vx_weak.h"
#include "script/script_caps.h"
#include "script/script_memory.h"
#include "script/script_run.h"
#include "script/script_variables.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TFormulaScene;
class TSceneThreads;
class TVXObjectManager;
class TVXScene;

// The result slot of one running call of a procedure.
struct TUserFunctionResultInfo {
    uint8_t ufReturnType = 0;
    double ufValue = 0;
    QString ufStValue;
    TVXObjRef ufObjValue;
};

// The budget it derives from is the one of the scene's scripts on the
// user-interface thread (StepsLeft, StepBudget, TimeBudget; script_run.h):
// refilled by every frame (NewFrame) once a player drives the scene, and for
// every outermost run until then.
class TSceneScriptState final : public TSceneScriptData, public TScriptBudget {
public:
    explicit TSceneScriptState(TVXScene& scene);
    ~TSceneScriptState() override;
    TSceneScriptState(const TSceneScriptState&) = delete;
    TSceneScriptState& operator=(const TSceneScriptState&) = delete;

    // The state of the scene, made on first use.
    static TSceneScriptState& Of(TVXScene& scene);

    void Clear() override;
    void BeforePlay() override;
    void Shutdown() override;
    int32_t AdoptDataBuffer(QByteArray buffer) override;

    TVXScene& Scene() const { return FScene; }
    // The scene as formulas see it (names, variables, system values, user functions).
    TFormulaScene& Formulas();
    // The same, inline: what the run loop compares its formulas with.
    TFormulaScene* FormulaScene() const { return FFormulas.get(); }
    // The script handle table.
    TVXObjectManager& ObjectManager();
    // Background work started by DoThread.
    TSceneThreads& Threads();

    // What the scene's scripts hold (arrays, buffers, variable texts).
    TScriptMemory Memory;
    TVariableList GlobalVarList;
    // The player's list, shared by its main and sub scene; none outside a player.
    TVariableList* AppVarList = nullptr;
    // A stack: the newest slot is the last.
    std::vector<TUserFunctionResultInfo> UserFunctionResultList;
    // The slot "@Result" writes: the newest one, or null when no call runs.
    TUserFunctionResultInfo* NewestResult();

    // A new frame: the budget is refilled, and from now on only by frames.
    void NewFrame()
    {
        FrameDriven = true;
        Refill();
    }
    bool FrameDriven = false;
    // The budget each background run (DoThread) starts with, for its life.
    int64_t BackgroundStepBudget = kBackgroundStepBudget;
    int64_t BackgroundTimeBudget = kBackgroundMilliseconds;

private:
    TVXScene& FScene;
    std::unique_ptr<TFormulaScene> FFormulas;
    std::unique_ptr<TVXObjectManager> FObjectManager;
    std::unique_ptr<TSceneThreads> FThreads;
};

} // namespace mirelo
