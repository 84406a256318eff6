/*
 * Checks how TScriptPlayerHooks ties script state to a TVXPlayer. Once the hooks are installed,
 * the main and sub scenes share one application variable list that the hooks own. The host's
 * SetAppVar writes only to existing variables of the matching type, and Close empties that list.
 * Each DoFrame refills the step budget of both scenes.
 */
#include "script/player_hooks.h"

#include "engine/vx_scene.h"
#include "script/scene_script_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {

namespace {

// Moves the hooks into the player, which then owns them. Hooks keeps a non-owning pointer so the
// tests can reach the hooks' own variable list.
struct THookedPlayer {
    THookedPlayer()
    {
        auto owned = std::make_unique<TScriptPlayerHooks>();
        Hooks = owned.get();
        Player.SetScriptHooks(std::move(owned));
    }
    TVXPlayer Player;
    TScriptPlayerHooks* Hooks = nullptr;
};

} // namespace

TEST(ScriptPlayerHooks, BothScenesShareTheApplicationVariables)
{
    THookedPlayer p;
    TVariableList* mainList = TSceneScriptState::Of(p.Player.MainScene()).AppVarList;
    EXPECT_EQ(mainList, &p.Hooks->AppVars());
    EXPECT_EQ(TSceneScriptState::Of(p.Player.SubScene()).AppVarList, mainList);
}

TEST(ScriptPlayerHooks, HostSetsOnlyVariablesOfTheMatchingType)
{
    THookedPlayer p;
    TVariableList& vars = p.Hooks->AppVars();
    vars.AddVar(QStringLiteral("$Name"), 3, 0, QStringLiteral("old"));
    vars.AddVar(QStringLiteral("$Score"), 2, 1);
    p.Player.SetAppVar(QStringLiteral("$Name"), QStringLiteral("Lan"));
    p.Player.SetAppVar(QStringLiteral("$Score"), 7.5f);
    p.Player.SetAppVar(QStringLiteral("$Name"), 3.0f);              // a text variable: unchanged
    p.Player.SetAppVar(QStringLiteral("$Score"), QStringLiteral("x")); // a number: unchanged
    p.Player.SetAppVar(QStringLiteral("$Missing"), 1.0f);
    EXPECT_EQ(vars.GetVar(QStringLiteral("$Name"))->StValue, QStringLiteral("Lan"));
    EXPECT_DOUBLE_EQ(vars.GetVar(QStringLiteral("$Score"))->Value, 7.5);
    EXPECT_EQ(vars.GetVar(QStringLiteral("$Missing")), nullptr);
    EXPECT_EQ(vars.Count(), 2);

    // Close empties the shared application list, so the two variables set above are gone
    // afterwards.
    p.Player.Close();
    EXPECT_EQ(vars.Count(), 0);
}

TEST(ScriptPlayerHooks, EveryFrameRefillsTheStepBudgetOfBothScenes)
{
    THookedPlayer p;
    TSceneScriptState& main = TSceneScriptState::Of(p.Player.MainScene());
    TSceneScriptState& sub = TSceneScriptState::Of(p.Player.SubScene());
    main.StepsLeft = 0;
    sub.StepsLeft = 3;
    p.Player.DoFrame();
    EXPECT_EQ(main.StepsLeft, main.StepBudget);
    EXPECT_EQ(sub.StepsLeft, sub.StepBudget);
}

} // namespace mirelo
