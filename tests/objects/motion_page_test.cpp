// The sample's page of things that move: one of the sample's pages, written
// and read back with every kind of the page, played for a while with each of
// them moving as built, and its button's click script run by a click.

#include "sample_scene/motion_page.h"
#include "sample_scene/sample_pages.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_rotate.h"
#include "objects/vx_scale.h"
#include "objects/vx_sprite.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace mirelo {
namespace {

// Looks for an entry in the sample's page list whose file name and build function both match the
// motion page, so the page can be reached from the list under that file name.
TEST(MotionPage, IsAPageOfTheSample)
{
    const auto& pages = sample::SamplePages();
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const sample::TSamplePage& p) {
        return p.FileName == sample::MotionPageFile && p.Build == &sample::BuildMotionPage;
    }));
}

TEST(MotionPage, PlaysEveryKind)
{
    // Kinds are registered before any scene is built or loaded, and calling it again is harmless.
    RegisterObjectKinds();
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const QString path = folder.FilePath(sample::MotionPageFile);
    {
        TVXScene source;
        source.SetScriptRunner(&DefaultMacroRunner());
        sample::BuildMotionPage(source);
        ASSERT_TRUE(source.SaveToFile(path));
    }
    TVXScene page;
    page.SetScriptRunner(&DefaultMacroRunner());
    ASSERT_TRUE(page.LoadFromFile(path));
    EXPECT_EQ(page.ViewWidth(), sample::PageWidth);
    EXPECT_EQ(page.ViewHeight(), sample::PageHeight);
    // Each style code is collected once, however many objects share it.
    std::set<int32_t> kinds;
    for (const auto& obj : page.Objects()) {
        kinds.insert(obj->Style());
        // The course's button back takes the top-left corner.
        if (obj->Style() != 0)
            EXPECT_FALSE(obj->XPos() < sample::PageCorner && obj->YPos() < sample::PageCorner) << qPrintable(obj->FName);
    }
    // Each listed kind code must occur on the loaded page at least once; the message names the
    // missing code.
    for (int32_t k : {2, 8, 9, 12, 13, 19, 20, 21, 25, 27, 42})
        EXPECT_TRUE(kinds.count(k)) << "kind " << k;

    // The casts give null for a missing name or an object of another class, and the assertion
    // below stops the test before any of them is used.
    auto* bird = dynamic_cast<TVXObjSprite*>(page.GetObjectName(sample::BirdName));
    auto* wheel = dynamic_cast<TVXObjRotate*>(page.GetObjectName(sample::WheelName));
    TVXObjBase* balloon = page.GetObjectName(sample::BalloonName);
    TVXObjBase* rider = page.GetObjectName(sample::RiderName);
    auto* flower = dynamic_cast<TVXObjScale*>(page.GetObjectName(sample::FlowerName));
    TVXObjBase* ghost = page.GetObjectName(sample::GhostName);
    TVXObjBase* car = page.GetObjectName(sample::CarName);
    TVXObjBase* bug = page.GetObjectName(sample::BugName);
    ASSERT_TRUE(bird && wheel && balloon && rider && flower && ghost && car && bug);
    // Starting positions, opacity and scale are kept so that the state after 40 frames can be
    // compared with them.
    const float birdX = bird->XPos(), balloonY = balloon->YPos(), carY = car->YPos(), bugX = bug->XPos();
    const int16_t ghostOpacity = ghost->FTrans;
    const float flowerScale = flower->FScale;

    // Play is switched on before BeforePlay, the same order the character page test uses.
    page.SetPlaying(true);
    page.BeforePlay();
    TVXDibContext context(sample::PageWidth, sample::PageHeight);
    std::set<int32_t> birdFrames;
    // Half the star's size is added to the rider's top-left position to get its centre; that
    // centre must stay within 1.5 pixels of the rail's radius on every frame.
    const float half = float(sample::StarSize) / 2;
    // Each of the 40 frames clears the context, runs one action step and draws the page, so the
    // checks after the loop see 40 steps of motion.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(context.BeginScene());
        context.Clear();
        page.DoAction(&context);
        page.DoDraw(&context);
        context.EndScene();
        birdFrames.insert(bird->CurrentFrame());
        // The star stays on its arc.
        const float dx = rider->XPos() + half - sample::RailCentreX;
        const float dy = rider->YPos() + half - sample::RailCentreY;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), sample::RailRadius, 1.5f);
    }
    // The set gathers the bird's distinct frame numbers, so exactly four means every frame was
    // shown and no other.
    EXPECT_EQ(birdFrames.size(), 4u) << "the bird flaps through its four frames";
    EXPECT_GT(bird->XPos(), birdX + 90);
    // This holds only if the angle starts at zero and grows by WheelSpin on each of the 40 action
    // steps.
    EXPECT_NEAR(wheel->FAngle, 40 * sample::WheelSpin, 1e-3);
    EXPECT_NE(balloon->YPos(), balloonY);
    EXPECT_NE(flower->FScale, flowerScale);
    EXPECT_NE(ghost->FTrans, ghostOpacity);
    EXPECT_GT(car->YPos(), carY + 90);
    EXPECT_NE(bug->XPos(), bugX);
    // The pinwheel's hub at its centre.
    const int32_t hub = sample::WheelSize / 2;
    // The context still holds the last frame drawn in the loop, and the wheel's centre is its
    // top-left corner plus half its size.
    EXPECT_EQ(context.Bitmap()->Pixel(int32_t(sample::WheelX) + hub, int32_t(sample::WheelY) + hub), 0xFF202020u);

    // A click on the button turns the wheel the other way.
    const float clickX = sample::SpinX + float(sample::SpinWidth) / 2;
    const float clickY = sample::SpinY + float(sample::SpinHeight) / 2;
    // A click is a press followed by a release at the same point, and FDelta is read only after
    // the release.
    page.MouseDown(clickX, clickY);
    page.MouseUp(clickX, clickY, nullptr);
    EXPECT_FLOAT_EQ(wheel->FDelta, -sample::WheelSpin);
    page.SetPlaying(false);
}

} // namespace
} // namespace mirelo
