// The sample scene: written with SaveToFile, it loads back with its kinds and
// settings and draws its pictures where the builder placed them.

#include "sample_scene/sample_scene.h"

#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "platform/bitmap.h"
#include "platform/files.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(kinds, (std::vector<int32_t> {0, 1, 1, 1, 1, 1, 255, 1, 1, 1, 1}));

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
