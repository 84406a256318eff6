// The track bar (kind 44): its record and property text, script codes and
// clamps, box places, drags with Tracking on and off, presses on the way, the
// drawn way, passed part and knob.

#include "objects/vx_track_bar.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "picture_helpers.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mirelo {
namespace {

class TrackBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A default bar at (10, 10) whose click script counts in its Tag.
    TVXObjTrackBar* AddBar()
    {
        auto owned = std::make_unique<TVXObjTrackBar>();
        owned->FName = QStringLiteral("Slider");
        owned->Fx = 10;
        owned->Fy = 10;
        auto* bar = static_cast<TVXObjTrackBar*>(Scene.AddObject(std::move(owned)));
        bar->SetEventMacro(EventSlotOfCode(ecClick), bar->CompileMacroText(QStringLiteral("Slider.Tag := Slider.Tag + 1")));
        bar->AnalyzeMacros();
        return bar;
    }

    void Release(float x, float y)
    {
        TMouseGestureInfo gesture;
        Scene.MouseUp(x, y, &gesture);
    }

    TVXScene Scene;
};

TEST_F(TrackBarTest, TheRecordRoundTripsByteForByte)
{
    TVXObjTrackBar bar;
    bar.FName = QStringLiteral("Slider");
    bar.FBoxDibID = 3;
    bar.FMax = 40;
    bar.FOrient = 1;
    bar.FTracking = false;
    bar.FWaySize = 6;
    bar.FColor = 0x00102030;
    bar.FBorderColor = 0x00405060;
    bar.FBorderSize = 15; // read and written unclamped
    bar.FFillPass = false;
    bar.FPassColor = 0x00708090;
    bar.FPosition = 7; // not stored
    const QStringList lines = bar.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.mid(lines.size() - 10),
        (QStringList {"BoxID:3", "Max:40", "Orient:1", "Tracking:0", "Size:6", "Color:$00102030",
            "BorderColor:$00405060", "BorderSize:15.00", "FillPass:0", "PassColor:$00708090"}));

    const QByteArray record = testing::RecordOf(bar);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjTrackBar*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FBorderSize, 15);
    EXPECT_EQ(back->FPosition, 0);
    EXPECT_EQ(back->FWaySize, 6);
    EXPECT_NE(back->DrawnTrack(), nullptr); // the refresh at the end of reading
    EXPECT_EQ(testing::RecordOf(*back), record);

    // Text that does not convert.
    TVXObjTrackBar defaults;
    for (const char* key : {"BoxID", "Max", "Orient", "Size", "BorderSize"})
        defaults.SetPropertyFromText(QString::fromLatin1(key), QStringLiteral("n/a"));
    EXPECT_EQ(defaults.FBoxDibID, -1);
    EXPECT_EQ(defaults.FMax, 0);
    EXPECT_EQ(defaults.FOrient, 0);
    EXPECT_EQ(defaults.FWaySize, 10);
    EXPECT_EQ(defaults.FBorderSize, 1);
}

TEST_F(TrackBarTest, ScriptCodesClampAndList)
{
    TVXObjTrackBar* bar = AddBar();
    ExecuteMacroText(Scene, nullptr,
        QStringLiteral("Slider.BorderSize := 15\nSlider.Size := 7.5\nSlider.Max := -4\nSlider.Tracking := 0\n"
                       "Slider.PassedColor := 255\nSlider.FillPassed := 0"));
    EXPECT_EQ(bar->FBorderSize, 10);
    EXPECT_EQ(bar->FWaySize, 8);
    EXPECT_EQ(bar->FMax, 0);
    EXPECT_FALSE(bar->FTracking);
    EXPECT_EQ(bar->FPassColor, 255u);
    EXPECT_FALSE(bar->FFillPass);
    EXPECT_EQ(bar->DrawnFill(), nullptr);

    TDataStringList list;
    bar->GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    const std::vector<int32_t> own = {pcPosition, pcMax, pcTracking, pcBoxButtonID, pcColor, pcSize, pcBorderColor,
        pcBorderSize, pcFillPassed, pcPassedColor};
    ASSERT_EQ(list.Count(), base.Count() + int32_t(own.size()));
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), own[i]);
}

TEST_F(TrackBarTest, TheBoxIsCentredOnItsPosition)
{
    TVXObjTrackBar* bar = AddBar();
    ASSERT_NE(bar->DrawnBox(), nullptr);
    EXPECT_EQ(bar->BoxSize(), (TSize {20, 20}));
    const struct {
        float Position;
        TPointF Box;
    } horizontal[] = {{50, {40, 0}}, {0, {-10, 0}}, {100, {90, 0}}, {25, {15, 0}}};
    for (const auto& c : horizontal) {
        bar->SetPosition(c.Position);
        EXPECT_EQ(bar->BoxPos(), c.Box) << c.Position;
    }
    // A Max below Position leaves Position and puts the box past the end.
    bar->SetPosition(80);
    bar->SetMax(40);
    EXPECT_EQ(bar->FPosition, 80);
    EXPECT_EQ(bar->BoxPos(), (TPointF {190, 0}));
    bar->SetMax(0);
    EXPECT_EQ(bar->BoxPos(), (TPointF {0, 0}));

    // Vertical: 0 at the bottom, Max at the top, the knob as wide as the bar.
    bar->SetMax(100);
    bar->SetSize(20, 100);
    bar->SetOrientation(1);
    EXPECT_EQ(bar->BoxSize(), (TSize {20, 20}));
    bar->SetPosition(0);
    EXPECT_EQ(bar->BoxPos(), (TPointF {0, 90}));
    bar->SetPosition(75);
    EXPECT_EQ(bar->BoxPos(), (TPointF {0, 15}));
}

TEST_F(TrackBarTest, DraggingTheBoxSetsPositionAndClicksAsTrackingSays)
{
    TVXObjTrackBar* bar = AddBar();
    // The box of Position 0 covers x 0..10 of the scene (centred on x 10).
    ASSERT_TRUE(Scene.MouseDown(15, 20));
    EXPECT_EQ(bar->Pressed(), TVXObjTrackBar::Box);
    Scene.MouseMove(45, 20);
    EXPECT_EQ(bar->FPosition, 30);
    EXPECT_EQ(bar->BoxPos(), (TPointF {20, 0}));
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Slider.Position := 90")); // held: ignored
    EXPECT_EQ(bar->FPosition, 30);
    Scene.MouseMove(45, 60); // across the bar's axis: no change
    Scene.MouseMove(55, 20);
    EXPECT_EQ(bar->FPosition, 40);
    EXPECT_EQ(bar->FTag, 2); // one run per changed move
    Release(55, 20);
    EXPECT_EQ(bar->FTag, 2); // none on release
    EXPECT_EQ(bar->Pressed(), TVXObjTrackBar::NoPart);

    // Tracking off: one run, when the box is let go, moved or not.
    bar->FTracking = false;
    bar->FTag = 0;
    ASSERT_TRUE(Scene.MouseDown(52, 15));
    ASSERT_EQ(bar->Pressed(), TVXObjTrackBar::Box);
    Scene.MouseMove(70, 15);
    Scene.MouseMove(500, 15); // clamped to Max
    EXPECT_EQ(bar->FPosition, 100);
    EXPECT_EQ(bar->FTag, 0);
    Release(500, 15);
    EXPECT_EQ(bar->FTag, 1);
    ASSERT_TRUE(Scene.MouseDown(110, 15));
    Release(110, 15);
    EXPECT_EQ(bar->FTag, 2);
}

TEST_F(TrackBarTest, APressOnTheWayMovesEightTowardItsSideOnRelease)
{
    TVXObjTrackBar* bar = AddBar();
    bar->SetPosition(20);
    ASSERT_TRUE(Scene.MouseDown(12, 15)); // left of the box (x 20..40)
    EXPECT_EQ(bar->Pressed(), TVXObjTrackBar::WayBefore);
    EXPECT_EQ(bar->FPosition, 20);
    Release(12, 15);
    EXPECT_EQ(bar->FPosition, 12);
    ASSERT_TRUE(Scene.MouseDown(100, 15));
    EXPECT_EQ(bar->Pressed(), TVXObjTrackBar::WayAfter);
    Release(100, 15);
    EXPECT_EQ(bar->FPosition, 20);
    EXPECT_EQ(bar->FTag, 0); // no click script for the way
    bar->SetPosition(96);
    ASSERT_TRUE(Scene.MouseDown(12, 15));
    bar->FPressed = TVXObjTrackBar::WayAfter;
    Release(12, 15);
    EXPECT_EQ(bar->FPosition, 100);

    // Hovering: the box and the way count, the rest of the scene does not.
    EXPECT_TRUE(bar->MouseMove(50, 15));
    EXPECT_FALSE(bar->MouseMove(50, 35));
}

// A dragged position is kept in single precision, and a script reads that
// single widened: 0.3 reads 0.30000001192092896 (a label formats it itself).
TEST_F(TrackBarTest, AScriptReadsThePositionAsTheSingleWidened)
{
    auto owned = std::make_unique<TVXObjLabel>();
    owned->FName = QStringLiteral("Shown");
    owned->FUseValue = true;
    auto* shown = static_cast<TVXObjLabel*>(Scene.AddObject(std::move(owned)));
    TVXObjTrackBar* bar = AddBar();
    bar->SetEventMacro(EventSlotOfCode(ecClick), bar->CompileMacroText(QStringLiteral("Shown.Value := Slider.Position")));
    bar->AnalyzeMacros();
    const struct {
        int32_t Max;
        float Dx;
        double Read;
    } cases[] = {{1, 30, 0.30000001192092896}, {10, 7, 0.69999998807907104}, {100, 30, 30}, {3, 10, 0.30000001192092896},
        {1000, 1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Max);
        bar->SetPosition(0);
        bar->SetMax(c.Max);
        ASSERT_TRUE(Scene.MouseDown(10, 20)); // the middle of the box at 0
        Scene.MouseMove(10 + c.Dx, 20);
        Release(10 + c.Dx, 20);
        EXPECT_EQ(shown->FValue, c.Read);
        EXPECT_EQ(shown->FValue, double(bar->FPosition)) << "the single widened";
    }
}

TEST_F(TrackBarTest, ABarWithoutWidthKeepsItsPositionWhenDragged)
{
    TVXObjTrackBar* bar = AddBar();
    bar->SetPosition(30);
    bar->SetWidth(0);
    bar->FPressed = TVXObjTrackBar::Box;
    bar->FOldBoxPos = {10, 20};
    bar->MouseMove(40, 20);
    EXPECT_EQ(bar->FPosition, 30);
    EXPECT_FALSE(std::isnan(bar->BoxPos().X));
}

TEST_F(TrackBarTest, ACloneTakesItsPlaceAndTheLookOfANewBar)
{
    TVXObjTrackBar* bar = AddBar();
    bar->SetMax(50);
    bar->SetPosition(25);
    bar->SetColor(0x000000FF);
    bar->SetWaySize(4);
    auto* copy = dynamic_cast<TVXObjTrackBar*>(Scene.NewFrom(bar));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FMax, 50);
    EXPECT_EQ(copy->FPosition, 25);
    EXPECT_EQ(copy->BoxPos(), bar->BoxPos());
    EXPECT_EQ(copy->FColor, 16777215u);
    EXPECT_EQ(copy->FWaySize, 10);
}

TEST_F(TrackBarTest, TheWayThePassedPartAndTheKnobAreDrawn)
{
    TVXObjTrackBar* bar = AddBar();
    bar->SetPassColor(0x000000FF); // red
    bar->SetColor(0x00FF0000); // blue
    bar->SetPosition(50);
    TVXDibContext context(140, 140);
    auto draw = [&] {
        ASSERT_TRUE(context.BeginScene());
        context.Clear();
        bar->Draw(context);
        context.EndScene();
    };
    draw();
    const TBitmap& shown = *context.Bitmap();
    EXPECT_EQ(shown.Pixel(10 + 20, 20), 0xFFFF0000u); // passed, left of the box
    EXPECT_EQ(shown.Pixel(10 + 80, 20), 0xFF0000FFu); // the way to come
    EXPECT_EQ(shown.Pixel(10 + 20, 11), 0u); // above the way
    // The knob, a darker blue disc, at x 50..70.
    const uint32_t knob = shown.Pixel(55, 20);
    EXPECT_EQ(knob >> 24, 0xFFu);
    EXPECT_LT(knob & 0xFF, 0xFFu);
    EXPECT_GT(knob & 0xFF, 0x80u);

    // An inactive bar draws its way but no box.
    bar->SetActive(false);
    draw();
    EXPECT_EQ(shown.Pixel(55, 20), 0xFFFF0000u);
    bar->SetActive(true);

    // Vertical: the passed part lies below the box.
    bar->SetSize(20, 100);
    bar->SetOrientation(1);
    bar->SetPosition(50); // box at y 40..60
    draw();
    EXPECT_EQ(shown.Pixel(20, 10 + 80), 0xFFFF0000u);
    EXPECT_EQ(shown.Pixel(20, 10 + 20), 0xFF0000FFu);
}

} // namespace
} // namespace mirelo
