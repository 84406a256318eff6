// The sample scene: written with SaveToFile, it loads back with its kinds and
// settings and draws its pictures where the builder placed them.

#include "sample_scene/sample_scene.h"

#include "engine/vx_obj_events.h"
#include "objects/vx_rotate.h"
#include "objects/vx_scale.h"
#include "objects/vx_sprite.h"
#include "sample_scene/motion_page.h"
#include "script/macro_runner.h"

#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "platform/bitmap.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace mirelo {
namespace {

TEST(SampleScene, WrittenSceneLoadsBackAndDraws)
{
    RegisterObjectKinds();
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const QString path = folder.FilePath(QStringLiteral("sample.gmf"));
    {
        TVXScene source;
        BuildSampleScene(source);
        ASSERT_TRUE(source.SaveToFile(path));
    }
    TVXScene scene;
    ASSERT_TRUE(scene.LoadFromFile(path));
    EXPECT_EQ(scene.ViewWidth(), sample::SceneWidth);
    EXPECT_EQ(scene.ViewHeight(), sample::SceneHeight);

    std::vector<int32_t> kinds;
    for (const auto& obj : scene.Objects())
        kinds.push_back(obj->Style());
    // The scene's own objects, then a door to each page.
    EXPECT_EQ(kinds, (std::vector<int32_t> {0, 1, 1, 1, 1, 1, 255, 1, 1, 1, 1, 1}));

    auto* wall = dynamic_cast<TVXObjDraw*>(scene.GetObjectName(sample::WallName));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->RepeatTime(), 8);
    EXPECT_EQ(wall->Spacing(), 2);
    auto* host = dynamic_cast<TVXObjExternal*>(scene.GetObjectName(sample::HostName));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->NameID(), sample::HostNameID);

    TVXDibContext context(scene.Width(), scene.Height());
    ASSERT_TRUE(context.BeginScene());
    for (const auto& obj : scene.Objects())
        obj->Draw(context);
    context.EndScene();

    const uint32_t sky = 0xFF90C8F0u;
    const struct {
        int32_t X, Y;
        uint32_t Color;
        const char* What;
    } probes[] = {
        {5, 5, sky, "sky"},
        {5, 232, sample::GrassColor, "grass"},
        {276, 32, sample::SunColor, "sun centre"},
        {261, 17, sky, "sun corner is transparent"},
        {41, 177, sample::BrickColor, "first brick"},
        {64, 180, sky, "gap between bricks"},
        {67, 177, sample::BrickColor, "second brick"},
        {40 + 7 * 26 + 1, 177, sample::BrickColor, "eighth brick"},
        {40 + 8 * 26 + 1, 177, sky, "no ninth brick"},
        {260, 156, sample::WoodColor, "first rung"},
        {260, 153, sky, "between rungs"},
        {260, 152 + 5 * 8 + 4, sample::WoodColor, "sixth rung"},
        {17, 32, sample::SunColor, "cut-out sun, left edge is the picture's middle"},
        {33, 32, sky, "beyond the cut-out"},
    };
    for (const auto& p : probes)
        EXPECT_EQ(context.Bitmap()->Pixel(p.X, p.Y), p.Color) << p.What;
}

} // namespace
} // namespace mirelo


namespace mirelo {
namespace {

// The page of things that move: written beside the first scene, reached from
// a door on it, with every kind of the page playing.
TEST(SampleScene, TheMotionPagePlaysEveryKind)
{
    RegisterObjectKinds();
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const QString main = sample::WriteSampleScenes(folder.Path(), &DefaultMacroRunner());
    ASSERT_EQ(main, folder.FilePath(sample::MainSceneFile));
    {
        TVXScene first;
        ASSERT_TRUE(first.LoadFromFile(main));
        TVXObjBase* door = first.GetObjectName(QStringLiteral("DoorMotion"));
        ASSERT_NE(door, nullptr);
        ASSERT_NE(door->EventMacro(EventSlotOfCode(ecClick)), nullptr);
        EXPECT_EQ(door->EventMacro(EventSlotOfCode(ecClick))->Decode(), QStringLiteral("LoadScene \"motion.gmf\""));
    }
    TVXScene page;
    page.SetScriptRunner(&DefaultMacroRunner());
    ASSERT_TRUE(page.LoadFromFile(folder.FilePath(sample::MotionPageFile)));
    std::set<int32_t> kinds;
    for (const auto& obj : page.Objects())
        kinds.insert(obj->Style());
    for (int32_t k : {2, 8, 9, 12, 13, 19, 20, 21, 25, 27, 42})
        EXPECT_TRUE(kinds.count(k)) << "kind " << k;
    ASSERT_NE(page.GetObjectName(QStringLiteral("DoorBack")), nullptr);

    auto* bird = dynamic_cast<TVXObjSprite*>(page.GetObjectName(sample::BirdName));
    auto* wheel = dynamic_cast<TVXObjRotate*>(page.GetObjectName(sample::WheelName));
    TVXObjBase* balloon = page.GetObjectName(sample::BalloonName);
    TVXObjBase* rider = page.GetObjectName(sample::RiderName);
    auto* flower = dynamic_cast<TVXObjScale*>(page.GetObjectName(sample::FlowerName));
    TVXObjBase* ghost = page.GetObjectName(sample::GhostName);
    TVXObjBase* car = page.GetObjectName(sample::CarName);
    TVXObjBase* bug = page.GetObjectName(sample::BugName);
    ASSERT_TRUE(bird && wheel && balloon && rider && flower && ghost && car && bug);
    const float birdX = bird->XPos(), balloonY = balloon->YPos(), carY = car->YPos(), bugX = bug->XPos();
    const int16_t ghostOpacity = ghost->FTrans;
    const float flowerScale = flower->FScale;

    page.SetPlaying(true);
    page.BeforePlay();
    TVXDibContext context(sample::SceneWidth, sample::SceneHeight);
    std::set<int32_t> birdFrames;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(context.BeginScene());
        context.Clear();
        page.DoAction(&context);
        page.DoDraw(&context);
        context.EndScene();
        birdFrames.insert(bird->CurrentFrame());
        // The star stays on its arc.
        const float dx = rider->XPos() + 6 - sample::RailCentreX;
        const float dy = rider->YPos() + 6 - sample::RailCentreY;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), sample::RailRadius, 1.5f);
    }
    EXPECT_EQ(birdFrames.size(), 4u) << "the bird flaps through its four frames";
    EXPECT_GT(bird->XPos(), birdX + 30);
    EXPECT_NEAR(wheel->FAngle, 40 * sample::WheelSpin, 1e-3);
    EXPECT_NE(balloon->YPos(), balloonY);
    EXPECT_NE(flower->FScale, flowerScale);
    EXPECT_NE(ghost->FTrans, ghostOpacity);
    EXPECT_GT(car->YPos(), carY + 30);
    EXPECT_NE(bug->XPos(), bugX);
    // The pinwheel's hub at its centre.
    EXPECT_EQ(context.Bitmap()->Pixel(int32_t(sample::WheelX + 20), int32_t(sample::WheelY + 20)), 0xFF202020u);

    // A click on the button turns the wheel the other way.
    page.MouseDown(sample::SpinX + 24, sample::SpinY + 10);
    page.MouseUp(sample::SpinX + 24, sample::SpinY + 10, nullptr);
    EXPECT_FLOAT_EQ(wheel->FDelta, -sample::WheelSpin);
    page.SetPlaying(false);
}

} // namespace
} // namespace mirelo
