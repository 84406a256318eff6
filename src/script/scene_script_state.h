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

class TSceneScriptState final : public TSceneScriptData {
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

    TVariableList GlobalVarList;
    // The player's list, shared by its main and sub scene; none outside a player.
    TVariableList* AppVarList = nullptr;
    // A stack: the newest slot is the last.
    std::vector<TUserFunctionResultInfo> UserFunctionResultList;
    // The slot "@Result" writes: the newest one, or null when no call runs.
    TUserFunctionResultInfo* NewestResult();

    // Lines scripts may still run before they are stopped with a log line.
    // Every outermost run of a thread starts with StepBudget; the host may
    // raise StepBudget and refill it each frame with NewFrame.
    int64_t StepsLeft = kDefaultStepBudget;
    int64_t StepBudget = kDefaultStepBudget;
    void NewFrame() { StepsLeft = StepBudget; }

private:
    TVXScene& FScene;
    std::unique_ptr<TFormulaScene> FFormulas;
    std::unique_ptr<TVXObjectManager> FObjectManager;
    std::unique_ptr<TSceneThreads> FThreads;
};

} // namespace mirelo
