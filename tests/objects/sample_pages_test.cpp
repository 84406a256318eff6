// The sound and data page of the sample: with the files it reads beside it,
// it plays its dialogue of two tones (each item's scripts lighting its lamp)
// and shows the score its table object reads from a table our writer made, as
// a row of stars.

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

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace mirelo {
namespace {

TEST(SoundDataPage, PlaysItsDialogueAndShowsTheScoreFromItsTable)
{
    RegisterObjectKinds();
    platform::SetContentRoots({});
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const auto& pages = sample::SamplePages();
    const auto page = std::find_if(pages.begin(), pages.end(),
                                   [](const sample::TSamplePage& p) { return p.FileName == sample::SoundDataFile; });
    ASSERT_NE(page, pages.end());
    ASSERT_TRUE(page->Files);
    for (const auto& [name, bytes] : page->Files()) {
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        QFile file(folder.FilePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    const QString path = folder.FilePath(page->FileName);
    {
        TVXScene source;
        source.SetScriptRunner(&DefaultMacroRunner());
        page->Build(source);
        ASSERT_TRUE(source.SaveToFile(path));
    }

    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    ASSERT_TRUE(scene.LoadFromFile(path));
    scene.DataPath = folder.Path() + u'/';
    auto manager = std::make_unique<testing::TRecordingSoundManager>();
    testing::TRecordingSoundManager* sounds = manager.get();
    scene.SetSoundManager(std::move(manager));
    scene.BindSoundNotifications();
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

    TVXDibContext context(sample::PageWidth, sample::PageHeight);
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
    const TMacroList* click = scene.GetObjectName(sample::PlayName)->EventMacro(EventSlotOfCode(ecClick));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Decode(), QStringLiteral("PlayFrames Talk 0, 1"));

    // As many stars as the score, and sky after them.
    ASSERT_TRUE(context.BeginScene());
    scene.DoDraw(&context);
    context.EndScene();
    const int32_t pitch = sample::ScoreStarSize + sample::ScoreStarGap;
    const int32_t cy = int32_t(sample::ScoreStarsY) + sample::ScoreStarSize / 2;
    for (int32_t i = 0; i < sample::ScoreValue + 1; ++i) {
        const int32_t cx = int32_t(sample::ScoreStarsX) + i * pitch + sample::ScoreStarSize / 2;
        EXPECT_EQ(context.Bitmap()->Pixel(cx, cy) == sample::StarColor, i < sample::ScoreValue) << i;
    }
}

} // namespace
} // namespace mirelo
