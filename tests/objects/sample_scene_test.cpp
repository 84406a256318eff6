// The sample scene: written with SaveToFile, it loads back with its kinds and
// settings and draws its pictures where the builder placed them. The speech
// page says its two sentences when its speaker is clicked.

#include "sample_scene/sample_scene.h"

#include "engine/testing/recording_sound_manager.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_speech.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/speech_page.h"
#include "script/macro_runner.h"
#include "support/fake_speech_engine.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mirelo {
namespace {

// The builder's scene is saved, then a second scene is loaded from the file, so every check below
// sees only what survived saving and loading.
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
    // Compares the whole list of Style values, so it pins both the number of objects and their
    // order; adding, dropping or reordering an object in the builder breaks this line.
    EXPECT_EQ(kinds, (std::vector<int32_t> {0, 1, 1, 1, 1, 1, 255, 1, 1, 1, 1}));

    auto* wall = dynamic_cast<TVXObjDraw*>(scene.GetObjectName(sample::WallName));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->RepeatTime(), 8);
    EXPECT_EQ(wall->Spacing(), 2);
    auto* host = dynamic_cast<TVXObjExternal*>(scene.GetObjectName(sample::HostName));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->NameID(), sample::HostNameID);

    // The context is as large as the scene and is drawn in Objects() order, so later objects paint
    // over earlier ones, as in the scene itself.
    TVXDibContext context(scene.Width(), scene.Height());
    ASSERT_TRUE(context.BeginScene());
    for (const auto& obj : scene.Objects())
        obj->Draw(context);
    context.EndScene();

    // Literal colour expected wherever only the sky is drawn; the other colours come from the
    // sample's own constants.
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
    // Bricks sit on a 26-pixel pitch from x 40: the first at 41, the second at 40 + 26 + 1 = 67,
    // the eighth at 40 + 7 * 26 + 1 = 223 and none at 249. Eight bricks agree with RepeatTime 8.
    // Rung probes step 8 pixels down from 152: the first at 156 and the sixth at 152 + 5 * 8 + 4 =
    // 196.
    for (const auto& p : probes)
        EXPECT_EQ(context.Bitmap()->Pixel(p.X, p.Y), p.Color) << p.What;
}

TEST(SampleScene, TheSpeakerSaysAVietnameseAndThenAnEnglishSentence)
{
    RegisterObjectKinds();
    platform::TTempFolder folder;
    const auto& pages = sample::SamplePages();
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const sample::TSamplePage& p) {
        return p.FileName == sample::SpeechPageFile && p.Build == &sample::BuildSpeechPage;
    })) << "the course shows the page as a lesson";
    const QString path = folder.FilePath(sample::SpeechPageFile);
    {
        TVXScene source;
        // The page is built with the default macro runner, and the loaded page below gets the same
        // runner.
        source.SetScriptRunner(&DefaultMacroRunner());
        sample::BuildSpeechPage(source);
        ASSERT_TRUE(source.SaveToFile(path));
    }
    TVXScene page;
    page.SetScriptRunner(&DefaultMacroRunner());
    // Set before LoadFromFile, together with the runner, so the loaded page's scripts can run when
    // the speaker is clicked below.
    page.EnableExecuteCode = true;
    ASSERT_TRUE(page.LoadFromFile(path));
    auto* vi = dynamic_cast<TVXObjSpeech*>(page.GetObjectName(sample::SpeechViName));
    auto* en = dynamic_cast<TVXObjSpeech*>(page.GetObjectName(sample::SpeechEnName));
    TVXObjBase* speaker = page.GetObjectName(sample::SpeakerName);
    ASSERT_TRUE(vi && en && speaker);
    EXPECT_EQ(vi->VoiceLanguage(), QStringLiteral("vi-VN"));
    EXPECT_EQ(en->VoiceLanguage(), QStringLiteral("en-US"));

    TVXDibContext context(page.Width(), page.Height());
    ASSERT_TRUE(context.BeginScene());
    for (const auto& obj : page.Objects())
        obj->Draw(context);
    context.EndScene();
    // Truncates both coordinates toward zero, so a fractional probe such as SpeakerX + 0.27 *
    // SpeakerSize lands on the pixel whose left edge it falls in.
    const auto at = [&](float x, float y) { return context.Bitmap()->Pixel(int32_t(x), int32_t(y)); };
    EXPECT_EQ(at(1200, 600), 0xFFFFF0C8u) << "the page's pale yellow";
    EXPECT_EQ(at(sample::SpeakerX + 1, sample::SpeakerY + 1), sample::SpeakerColor);
    EXPECT_EQ(at(sample::SpeakerX + 0.27f * sample::SpeakerSize, sample::SpeakerY + sample::SpeakerSize / 2),
              sample::SpeakerInkColor) << "the speaker's box";

    // The scoped engine is swapped in only for this test and records each sentence as text, a bar,
    // then the language; the expected list on the last line relies on that form.
    auto engine = std::make_shared<test::TFakeSpeechEngine>();
    test::TScopedSpeechEngine scopedEngine(engine);
    auto manager = std::make_unique<testing::TRecordingSoundManager>();
    testing::TRecordingSoundManager* sounds = manager.get();
    // The page takes ownership of the manager; the raw pointer sounds stays valid only while page
    // is alive and is used only to inspect and finish playback.
    page.SetSoundManager(std::move(manager));
    // BeforePlay runs before the click, as it does when a page starts playing.
    page.BeforePlay();
    speaker->DoOnClick();
    EXPECT_TRUE(vi->Active());
    // Playback can start later than the click returns, so events are pumped until exactly one
    // sound is playing; a false result means it never started.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return sounds->Playing.size() == 1; }));
    EXPECT_EQ(sounds->Playing[0].Obj, vi);
    // Ending the first sound is what moves the chain on: the Vietnamese object goes inactive and
    // the English one becomes active, so the next pump waits for its sound.
    sounds->Finish(0);
    EXPECT_FALSE(vi->Active());
    EXPECT_TRUE(en->Active());
    ASSERT_TRUE(test::PumpEventsUntil([&] { return sounds->Playing.size() == 1; }));
    EXPECT_EQ(sounds->Playing[0].Obj, en);
    sounds->Finish(0);
    EXPECT_FALSE(en->Active());
    // Both sentences are said once each and in order, Vietnamese first; a repeat or a swapped
    // order fails this comparison.
    EXPECT_EQ(engine->Said(), (QStringList {sample::SpeechViText + QStringLiteral("|vi-VN"),
                                            sample::SpeechEnText + QStringLiteral("|en-US")}));
}

} // namespace
} // namespace mirelo
