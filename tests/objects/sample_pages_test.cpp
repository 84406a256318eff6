// The sample's pages: written beside the first scene with the files they read,
// linked from it and back; the sound and data page plays its dialogue of two
// tones (each item's scripts lighting its lamp) and shows the score its table
// object reads from a table our writer made, as a row of stars.

#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"

#include "engine/testing/recording_sound_manager.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_dialog.h"
#include "objects/vx_draw.h"
#include "objects/vx_odf.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "script/macro_runner.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

class SamplePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        platform::SetContentRoots({});
        ASSERT_TRUE(folder.Valid());
        ASSERT_TRUE(sample::WriteSampleScenes(folder.FilePath(sample::MainSceneFile), &DefaultMacroRunner()));
    }

    // A scene file of the sample loaded to play, with a recording sound manager.
    void Load(TVXScene& scene, const QString& file, testing::TRecordingSoundManager*& sounds)
    {
        scene.SetScriptRunner(&DefaultMacroRunner());
        ASSERT_TRUE(scene.LoadFromFile(folder.FilePath(file)));
        scene.DataPath = folder.Path() + u'/';
        auto manager = std::make_unique<testing::TRecordingSoundManager>();
        sounds = manager.get();
        scene.SetSoundManager(std::move(manager));
        scene.BindSoundNotifications();
    }

    static QString ClickScript(TVXScene& scene, const QString& name)
    {
        TVXObjBase* obj = scene.GetObjectName(name);
        const TMacroList* list = obj ? obj->EventMacro(EventSlotOfCode(ecClick)) : nullptr;
        return list ? list->Decode() : QString();
    }

    platform::TTempFolder folder;
};

TEST_F(SamplePages, EveryPageIsLinkedFromTheFirstSceneAndLinksBack)
{
    TVXScene first;
    testing::TRecordingSoundManager* sounds = nullptr;
    Load(first, sample::MainSceneFile, sounds);
    const auto& pages = sample::SamplePages();
    ASSERT_FALSE(pages.empty());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].File.toStdString());
        EXPECT_TRUE(QFileInfo::exists(folder.FilePath(pages[i].File)));
        EXPECT_EQ(ClickScript(first, sample::PageLinkName(int32_t(i))),
                  QStringLiteral("LoadScene \"%1\"").arg(pages[i].File));
        TVXScene page;
        testing::TRecordingSoundManager* pageSounds = nullptr;
        Load(page, pages[i].File, pageSounds);
        EXPECT_EQ(ClickScript(page, sample::BackLinkName), QStringLiteral("LoadScene \"sample.gmf\""));
    }
}

TEST_F(SamplePages, SoundDataPagePlaysItsDialogueAndShowsTheScore)
{
    EXPECT_TRUE(QFileInfo::exists(folder.FilePath(sample::ScoresTable)));
    TVXScene scene;
    testing::TRecordingSoundManager* sounds = nullptr;
    Load(scene, sample::SoundDataFile, sounds);
    TVXObjBase* lowGlow = scene.GetObjectName(sample::LowGlowName);
    TVXObjBase* highGlow = scene.GetObjectName(sample::HighGlowName);
    auto* talk = dynamic_cast<TVXObjDialog*>(scene.GetObjectName(sample::DialogueName));
    auto* scores = dynamic_cast<TVXObjODF*>(scene.GetObjectName(sample::ScoresName));
    auto* stars = dynamic_cast<TVXObjDraw*>(scene.GetObjectName(sample::StarsName));
    ASSERT_TRUE(lowGlow && highGlow && talk && scores && stars);
    EXPECT_EQ(talk->ActionCount(), 2);

    // The start script opens the table, shows its score and starts the dialogue.
    scene.SetPlaying(true);
    scene.BeforePlay();
    EXPECT_TRUE(scores->IsOpen());
    EXPECT_EQ(stars->RepeatTime(), sample::ScoreValue);
    EXPECT_TRUE(talk->Active());

    TVXDibContext context(sample::SceneWidth, sample::SceneHeight);
    scene.DoAction(&context);
    EXPECT_TRUE(lowGlow->Visible());
    ASSERT_EQ(sounds->Playing.size(), 1u);
    EXPECT_EQ(sounds->Playing[0].Bytes, sample::ToneWav(500, 330));
    sounds->Finish(0);
    EXPECT_FALSE(lowGlow->Visible());
    for (int i = 0; i < 15; ++i)
        scene.DoAction(&context);
    EXPECT_TRUE(highGlow->Visible());
    ASSERT_EQ(sounds->Playing.size(), 1u);
    EXPECT_EQ(sounds->Playing[0].Bytes, sample::ToneWav(500, 660));
    sounds->Finish(0);
    EXPECT_FALSE(highGlow->Visible());
    // The run ends an interval after its last item.
    for (int i = 0; i < 15; ++i)
        scene.DoAction(&context);
    EXPECT_FALSE(talk->Active());
    // The play button runs it again.
    EXPECT_EQ(ClickScript(scene, sample::PlayName), QStringLiteral("PlayFrames Talk 0, 1"));

    // Four stars, and sky after them.
    ASSERT_TRUE(context.BeginScene());
    scene.DoDraw(&context);
    context.EndScene();
    const int32_t pitch = sample::StarSize + 4;
    const int32_t cy = int32_t(sample::StarsY) + sample::StarSize / 2;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t cx = int32_t(sample::StarsX) + i * pitch + sample::StarSize / 2;
        EXPECT_EQ(context.Bitmap()->Pixel(cx, cy) == sample::StarColor, i < sample::ScoreValue) << i;
    }
}

} // namespace
} // namespace mirelo
