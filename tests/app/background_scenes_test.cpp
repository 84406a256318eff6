// Scenes whose background work (DoThread) runs beside the frame loop: the
// program keeps playing, drawing, loading and taking input, what the work asks
// of the player stays bounded, and nothing races (the sanitizer and
// ThreadSanitizer runs of the test command check that). Each scene plays for
// MIRELO_STRESS_SECONDS seconds (default 1).

#include "app/app_window.h"
#include "engine/testing/background_scenes.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "objects/vx_background.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace mirelo {
namespace {

double StressSeconds()
{
    const char* text = std::getenv("MIRELO_STRESS_SECONDS");
    const double seconds = text ? std::atof(text) : 1.0;
    return seconds > 0 ? seconds : 1.0;
}

double AppNumber(TVXPlayer& player, const QString& name)
{
    TSceneLock lock(player.MainScene().Monitor());
    TVariableList* app = TSceneScriptState::Of(player.MainScene()).AppVarList;
    TVariableItem* var = app ? app->GetVar(name) : nullptr;
    return var ? var->Value : 0;
}

class BackgroundScenes : public ::testing::TestWithParam<testing::TBackgroundScene> {};

TEST_P(BackgroundScenes, PlayBesideTheFrameLoopWhileItDrawsLoadsAndTakesInput)
{
    RegisterObjectKinds();
    platform::TTempFolder folder(QStringLiteral("mirelo-background"));
    ASSERT_TRUE(folder.Valid());
    const QString file =
        testing::WriteBackgroundScene<TVXObjBackground>(GetParam(), folder.Path(), DefaultMacroRunner());
    ASSERT_FALSE(file.isEmpty());

    TAppWindow window(320, 240);
    TVXPlayer& player = window.Player();
    player.SetDataPath(folder.Path());
    int64_t userEvents = 0;
    player.OnUserEvent = [&](TObject*, TVXObjBase*, int32_t, int32_t) { ++userEvents; };
    ASSERT_TRUE(window.Play(file));
    TControlHost& host = window.Host();

    // At least the stress time, and on until the frames and the background
    // work below have had their turns: a machine whose cores are busy with
    // other work gives them fewer turns a second (bounded, so that a starved
    // frame loop still ends).
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::duration<double>(StressSeconds());
    const auto longest = until + std::chrono::seconds(60);
    auto hadTurns = [&] {
        return player.FrameCount() > 10 && AppNumber(player, QLatin1String(testing::BackgroundSpins)) > 0
            && (GetParam() != testing::TBackgroundScene::TaskFlood || userEvents > 0);
    };
    int32_t mostTasks = 0;
    int32_t mostRequests = 0;
    for (int32_t i = 0; clock::now() < until || (!hadTurns() && clock::now() < longest); ++i) {
        player.DoFrame();
        const TPointF p { float(20 + i % 200), float(20 + i % 150) };
        host.SendMouseMove(0, p);
        if (i % 3 == 0) {
            host.SendMouseDown(TMouseButton::Left, 0, p);
            host.SendMouseUp(TMouseButton::Left, 0, p);
        }
        if (i % 4 == 0) {
            host.SendKeyDown(37, QChar(), 0);
            host.SendKeyUp(37, QChar(), 0);
        }
        host.InvalidateAll();
        host.PaintNow();
        QCoreApplication::processEvents();
        TSceneLock lock(player.MainScene().Monitor());
        mostTasks = std::max(mostTasks, int32_t(player.Tasks().size()));
        mostRequests = std::max(mostRequests, player.MainScene().HostRequests().Count());
    }

    // The frame loop was never starved, and the background work ran beside it.
    EXPECT_GT(player.FrameCount(), 10);
    EXPECT_GT(AppNumber(player, QLatin1String(testing::BackgroundSpins)), 0);
    EXPECT_LE(mostRequests, THostRequests::MaxQueued);
    EXPECT_LE(mostTasks, TVXPlayer::MaxQueuedTasks);
    if (GetParam() == testing::TBackgroundScene::TaskFlood)
        EXPECT_GT(userEvents, 0); // raised on this thread, from the request queue
    // Closing the window stops and joins the background work.
}

INSTANTIATE_TEST_SUITE_P(Stress, BackgroundScenes,
                         ::testing::Values(testing::TBackgroundScene::SubSceneSwap,
                                           testing::TBackgroundScene::UserFunction,
                                           testing::TBackgroundScene::TaskFlood),
                         [](const ::testing::TestParamInfo<testing::TBackgroundScene>& info) {
                             switch (info.param) {
                             case testing::TBackgroundScene::SubSceneSwap:
                                 return "SubSceneSwap";
                             case testing::TBackgroundScene::UserFunction:
                                 return "UserFunction";
                             default:
                                 return "TaskFlood";
                             }
                         });

} // namespace
} // namespace mirelo
