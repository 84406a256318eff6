// Volume 1's character lesson in the main window: the guide finds its file
// in the unpacked volume, lands on the plank and waves when clicked.

#include "app_test_support.h"

#include "graphics/dib_char.h"
#include "objects/vx_character.h"
#include "sample_scene/character_page.h"
#include "sample_scene/sample_pages.h"

namespace mirelo {
namespace {

using CharacterLesson = test::MainWindowFixture;

TEST_F(CharacterLesson, TheGuideLandsOnThePlankAndWavesWhenClicked)
{
    // OpenVolumeOne brings the window from start-up to volume 1's lesson list;
    // ASSERT_NO_FATAL_FAILURE stops the test if one of its asserts failed.
    ASSERT_NO_FATAL_FAILURE(OpenVolumeOne());
    const auto& pages = sample::SamplePages();
    const auto page = std::find_if(pages.begin(), pages.end(),
        [](const sample::TSamplePage& p) { return p.FileName == sample::CharacterPageFile; });
    ASSERT_NE(page, pages.end());
    // The page's index in the sample's list is the slot of its lesson button, which LessonLeft and
    // LessonTop place.
    const size_t lesson = size_t(page - pages.begin());
    ClickStage(course::LessonLeft(lesson) + course::LessonWidth / 2.0f, course::LessonTop(lesson) + 10);
    // 110 ms on the stepped clock lets the scene change happen before its name is checked.
    Advance(110);
    ASSERT_EQ(SceneName(), sample::CharacterPageFile);

    auto* guide = dynamic_cast<TVXObjCharacter*>(Scene().GetObjectName(sample::GuideName));
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(guide->DibChar(), nullptr) << "its file is in the volume";
    // 1.5 s more for the guide to land, so that the bottom of its body sits at the plank's height.
    Advance(1500);
    EXPECT_EQ(guide->YPos() + sample::GuideBodyHeight, sample::PlatformY);
    const float cx = guide->XPos() + sample::GuideWidth / 2.0f;
    const float cy = guide->YPos() + 16 * sample::GuideCell;
    const TPointF shirt = StagePoint(cx, cy);
    EXPECT_EQ(PixelAt(shirt.X, shirt.Y), sample::GuideShirtColor);
    // Another pose first, so a Wave command seen afterwards comes from the click.
    guide->SetPose(QStringLiteral("Nod"));
    ClickStage(cx, cy);
    EXPECT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Wave"));
}

} // namespace
} // namespace mirelo
