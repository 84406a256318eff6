/*
 * Holds one scene's script data and ties its lifetime to the scene's. The global variables and the
 * handle table draw on one shared memory budget. The background runs are stopped before anything
 * they use is emptied or freed. Clear, Shutdown and BeforePlay each take the scene's monitor
 * before touching the shared lists.
 */
#include "script/scene_script_state.h"

#include "engine/vx_scene.h"
#include "script/handle_table.h"
#include "script/scene_formula_host.h"
#include "script/scene_threads.h"

#include <mutex>

namespace mirelo {

TSceneScriptState::TSceneScriptState(TVXScene& scene)
    : FScene(scene)
    , FFormulas(std::make_unique<TSceneFormulaHost>(scene, *this))
    , FObjectManager(std::make_unique<TVXObjectManager>())
    , FThreads(std::make_unique<TSceneThreads>(scene))
{
    GlobalVarList.SetMemory(&Memory);
    FObjectManager->SetMemory(&Memory);
}

TSceneScriptState::~TSceneScriptState()
{
    // Background bodies use everything below; they end first.
    FThreads->Shutdown();
}

// A ScriptData of another type is shut down and replaced, so the returned state is always this
// type.
TSceneScriptState& TSceneScriptState::Of(TVXScene& scene)
{
    if (auto* state = dynamic_cast<TSceneScriptState*>(scene.ScriptData.get()))
        return *state;
    auto state = std::make_unique<TSceneScriptState>(scene);
    TSceneScriptState& result = *state;
    if (scene.ScriptData)
        scene.ScriptData->Shutdown();
    scene.ScriptData = std::move(state);
    return result;
}

void TSceneScriptState::Clear()
{
    // Runs are stopped and joined outside the monitor; only then are the lists emptied under it.
    // Unlike Shutdown, this also frees the global variables.
    FThreads->StopAll();
    TSceneLock lock(FScene.Monitor());
    FObjectManager->Clear();
    UserFunctionResultList.clear();
    GlobalVarList.FreeAll();
}

void TSceneScriptState::BeforePlay()
{
    TSceneLock lock(FScene.Monitor());
    UserFunctionResultList.clear();
}

int32_t TSceneScriptState::AdoptDataBuffer(QByteArray buffer)
{
    return ObjectManager().AddDataFromBuffer(std::move(buffer));
}

void TSceneScriptState::Shutdown()
{
    FThreads->Shutdown();
    TSceneLock lock(FScene.Monitor());
    FObjectManager->Clear();
    UserFunctionResultList.clear();
}

TFormulaScene& TSceneScriptState::Formulas()
{
    return *FFormulas;
}

TVXObjectManager& TSceneScriptState::ObjectManager()
{
    return *FObjectManager;
}

TSceneThreads& TSceneScriptState::Threads()
{
    return *FThreads;
}

// The pointer is invalidated by the next push onto the stack.
TUserFunctionResultInfo* TSceneScriptState::NewestResult()
{
    return UserFunctionResultList.empty() ? nullptr : &UserFunctionResultList.back();
}

} // namespace mirelo
