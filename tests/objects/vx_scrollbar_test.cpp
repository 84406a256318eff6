// The scroll bar (kind 33): its record and property text, its script codes,
// thumb sizes, held buttons and track, box drags, turned hit tests, the linked
// object's scrolls and the click script's runs, and its drawn pictures.

#include "objects/vx_scrollbar.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "picture_helpers.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace mirelo {
namespace {

// An object that notes the scrolls it is given.
class TScrolled : public testing::TTestKind {
public:
    void VScroll(int32_t dy) override { Scrolls.push_back({0, dy}); }
    void HScroll(int32_t dx) override { Scrolls.push_back({dx, 0}); }
    std::vector<TPoint> Scrolls;
};

class ScrollbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A bar at (100, 50) in the scene whose click script counts in its Tag,
    // linked to an object that notes its scrolls.
    TVXObjScrollbar* AddBar()
    {
        auto scrolled = std::make_unique<TScrolled>();
        scrolled->FName = QStringLiteral("Page");
        Linked = static_cast<TScrolled*>(Scene.AddObject(std::move(scrolled)));
        auto bar = std::make_unique<TVXObjScrollbar>();
        bar->FName = QStringLiteral("Bar");
        bar->Fx = 100;
        bar->Fy = 50;
        bar->FRelObjName = QStringLiteral("Page");
        auto* added = static_cast<TVXObjScrollbar*>(Scene.AddObject(std::move(bar)));
        added->SetEventMacro(EventSlotOfCode(ecClick), added->CompileMacroText(QStringLiteral("Bar.Tag := Bar.Tag + 1")));
        added->AnalyzeMacros();
        added->FetchPictures();
        return added;
    }

    static int32_t Clicks(const TVXObjBase* obj) { return obj->FTag; }

    // The action step of every object (the scene's own pass needs a loaded scene).
    void Frames(int n)
    {
        TVXDibContext context(8, 8);
        for (int i = 0; i < n; ++i) {
            for (const auto& obj : Scene.Objects())
                obj->Action(context);
        }
    }

    TVXScene Scene;
    TScrolled* Linked = nullptr;
};

TEST_F(ScrollbarTest, TheRecordRoundTripsByteForByte)
{
    TVXObjScrollbar bar;
    bar.FName = QStringLiteral("Bar");
    bar.FUpID = 2;
    bar.FDownID = 3;
    bar.FBoxID = 4;
    bar.FMax = 250;
    bar.FRelObjName = QStringLiteral("Page");
    bar.FOrient = 0;
    bar.FColor = 0x00123456;
    bar.FThumbColor = 0x00ABCDEF;
    bar.FSmallStyle = false;
    bar.FAngle = 12.5f;
    bar.FCenterPos = {0.25f, 0.75f};
    bar.FPosition = 40; // not stored
    // The kind's lines come last, after the base lines.
    const QStringList lines = bar.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts);
    const QStringList own = lines.mid(lines.size() - 12);
    EXPECT_EQ(own, (QStringList {"UpID:2", "DownID:3", "BoxID:4", "Max:250", "RelObj:Page", "Orient:0",
                       "Color:$00123456", "BoxColor:$00ABCDEF", "Small:0", "Angle:12.50", "CenterX:0.25",
                       "CenterY:0.75"}));

    const QByteArray record = testing::RecordOf(bar);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjScrollbar*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FMax, 250);
    EXPECT_EQ(back->FPosition, 0);
    EXPECT_EQ(back->FRelObjName, QStringLiteral("Page"));
    EXPECT_EQ(back->FCenterPos, (TPointF {0.25f, 0.75f}));
    EXPECT_EQ(testing::RecordOf(*back), record);
}

TEST_F(ScrollbarTest, TextThatDoesNotConvertTakesTheReadDefaults)
{
    const struct {
        const char* Key;
        const char* Value;
        int32_t TVXObjScrollbar::*Field;
        int32_t Expected;
    } ints[] = {
        {"UpID", "x", &TVXObjScrollbar::FUpID, -1},
        {"DownID", "", &TVXObjScrollbar::FDownID, -1},
        {"BoxID", "?", &TVXObjScrollbar::FBoxID, -1},
        {"Max", "many", &TVXObjScrollbar::FMax, 0},
        {"Max", "-7", &TVXObjScrollbar::FMax, -7},
    };
    for (const auto& c : ints) {
        TVXObjScrollbar bar;
        bar.*c.Field = 99;
        bar.SetPropertyFromText(QString::fromLatin1(c.Key), QString::fromLatin1(c.Value));
        EXPECT_EQ(bar.*c.Field, c.Expected) << c.Key << ":" << c.Value;
    }
    TVXObjScrollbar bar;
    bar.FOrient = 0;
    bar.SetPropertyFromText(QStringLiteral("Orient"), QStringLiteral("no"));
    EXPECT_EQ(bar.FOrient, 1);
    // Read as it stands: 2 is no vertical bar.
    bar.SetPropertyFromText(QStringLiteral("Orient"), QStringLiteral("2"));
    EXPECT_EQ(bar.FOrient, 2);
    EXPECT_FALSE(bar.Vertical());
    bar.FAngle = 5;
    bar.SetPropertyFromText(QStringLiteral("Angle"), QStringLiteral("x"));
    EXPECT_EQ(bar.FAngle, 0);
    bar.SetPropertyFromText(QStringLiteral("CenterX"), QStringLiteral("x"));
    EXPECT_EQ(bar.FCenterPos.X, 0.5f);
    bar.SetPropertyFromText(QStringLiteral("Small"), QStringLiteral("0yes"));
    EXPECT_FALSE(bar.FSmallStyle);
    bar.SetPropertyFromText(QStringLiteral("Small"), QStringLiteral("yes"));
    EXPECT_TRUE(bar.FSmallStyle);
}

TEST_F(ScrollbarTest, ScriptCodesStoreClampAndListAsTheKindSays)
{
    TVXObjScrollbar* bar = AddBar();
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Bar.Position := 150"));
    EXPECT_EQ(bar->FPosition, 100); // lowered to Max
    EXPECT_TRUE(Linked->Scrolls.empty()); // set by script: no scroll ...
    EXPECT_EQ(Clicks(bar), 0); // ... and no click script
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Bar.Position := 20.5\nBar.Max := 70.6\nBar.Orientation := 2\n"
                                                    "Bar.BoxColor := 255\nBar.SmallStyle := 3\nBar.Angle := 1.5\n"
                                                    "Bar.AffectObject := \"Other\""));
    EXPECT_EQ(bar->FPosition, 20); // rounded, halves to even
    EXPECT_EQ(bar->FMax, 71);
    EXPECT_EQ(bar->FOrient, 1); // above 1 becomes 1
    EXPECT_EQ(bar->FThumbColor, 255u);
    EXPECT_TRUE(bar->FSmallStyle);
    EXPECT_EQ(bar->FAngle, 1.5f);
    EXPECT_EQ(bar->FRelObjName, QStringLiteral("Other"));
    EXPECT_EQ(bar->RelObject(), Linked); // the link follows only at the next refresh
    bar->FetchPictures();
    EXPECT_EQ(bar->RelObject(), nullptr);
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Bar.Max := 10"));
    EXPECT_EQ(bar->FPosition, 20); // Max does not clamp Position again

    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    EXPECT_EQ(bar->GetValue(pcAffectObject, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("Other"));
    EXPECT_EQ(bar->GetValue(pcSmallStyle, number, text, object), TValueKind::Number);
    EXPECT_EQ(number, 1);

    TDataStringList list;
    bar->GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    ASSERT_EQ(list.Count(), base.Count() + 5);
    const std::vector<int32_t> own = {pcPosition, pcMax, pcAngle, pcCenterX, pcCenterY};
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), own[i]);
}

TEST_F(ScrollbarTest, DibIDBelowZeroDropsThePictureAndTheDrawnTrackReturns)
{
    const int32_t id = Scene.AddDib(testing::ProbePicture(10, 40), QStringLiteral("track"));
    auto owned = std::make_unique<TVXObjScrollbar>();
    owned->FName = QStringLiteral("Bar");
    owned->FID = int16_t(id);
    owned->SetDibObject(Scene.GetDib(id));
    auto* bar = static_cast<TVXObjScrollbar*>(Scene.AddObject(std::move(owned)));
    EXPECT_EQ(bar->Width(), 10);
    EXPECT_EQ(bar->Height(), 40);
    EXPECT_EQ(bar->DrawnTrack(), nullptr);
    bar->SetWidth(30); // the picture's side wins
    EXPECT_EQ(bar->Width(), 10);

    bar->SetValue(pcDibID, 5, QString(), nullptr);
    EXPECT_EQ(bar->DibObject(), Scene.GetDib(id));
    bar->SetValue(pcDibID, -1, QString(), nullptr);
    EXPECT_EQ(bar->DibObject(), nullptr);
    EXPECT_EQ(bar->ID(), -1);
    ASSERT_NE(bar->DrawnTrack(), nullptr);
    EXPECT_EQ(bar->DrawnTrack()->Width(), 10);
    EXPECT_EQ(bar->DrawnTrack()->Height(), 40);
}

TEST_F(ScrollbarTest, TheThumbIsTheTrackLessMaxAndAtLeastFifty)
{
    const struct {
        int32_t Length;
        int32_t Max;
        float Position;
        int64_t Thumb;
        float Offset;
    } cases[] = {
        {150, 100, 50, 50, 50}, // the default bar: travel 100
        {150, 100, 1, 50, 0}, // Position 1 draws where 0 does
        {150, 100, 100, 50, 100},
        {400, 100, 0, 300, 0},
        {400, 100, 100, 300, 100},
        {400, 500, 250, 50, 175},
        {150, 0, 10, 150, 0}, // no Max: the whole track, no offset
        {150, -100, 0, 250, 0}, // a negative Max makes a long thumb
        {50, 10, 5, 50, 5 * 1.0f / 10}, // travel 0 counts as 1
    };
    for (const auto& c : cases) {
        TVXObjScrollbar bar;
        bar.SetHeight(c.Length);
        bar.SetMax(c.Max);
        bar.FPosition = c.Position;
        EXPECT_EQ(bar.ThumbSize(), c.Thumb) << c.Length << " / " << c.Max;
        EXPECT_FLOAT_EQ(bar.ThumbOffset(), c.Offset) << c.Length << " / " << c.Max;
        EXPECT_EQ(bar.ThumbRect(), (TRectF {0, c.Offset, 12, c.Offset + float(c.Thumb)}));
    }
    TVXObjScrollbar bar;
    bar.SetMax(0);
    ASSERT_NE(bar.DrawnThumb(), nullptr); // a blank thumb picture
    bar.SetMax(std::numeric_limits<int32_t>::min()); // far too long a thumb to draw
    EXPECT_EQ(bar.DrawnThumb(), nullptr);
}

TEST_F(ScrollbarTest, HeldPartsStepEveryFrameScrollTheLinkedObjectAndClick)
{
    TVXObjScrollbar* bar = AddBar();
    const int32_t downId = Scene.AddDib(testing::ProbePicture(12, 10), QStringLiteral("down"));
    bar->SetDownButtonID(downId);
    // The down button lies below the track, 150 units down.
    ASSERT_TRUE(Scene.MouseDown(105, 50 + 150 + 3));
    EXPECT_EQ(bar->Pressed(), TVXObjScrollbar::DownButton);
    Frames(10);
    EXPECT_EQ(bar->FPosition, 10);
    EXPECT_EQ(Linked->Scrolls, std::vector<TPoint>(10, TPoint {0, 1}));
    EXPECT_EQ(Clicks(bar), 10);
    Scene.MouseUp(105, 203, nullptr);
    Frames(3);
    EXPECT_EQ(bar->FPosition, 10);

    // The track after the box: 8 a frame, until Max, also when the box has
    // passed the pointer; nothing more once Max is reached.
    Linked->Scrolls.clear();
    bar->FTag = 0;
    ASSERT_TRUE(Scene.MouseDown(105, 50 + 140));
    EXPECT_EQ(bar->Pressed(), TVXObjScrollbar::TrackAfter);
    Frames(20);
    EXPECT_EQ(bar->FPosition, 100);
    EXPECT_EQ(Clicks(bar), 12); // 10 + 11 x 8 = 98, then 100
    EXPECT_EQ(Linked->Scrolls.back(), (TPoint {0, 2}));
    Scene.MouseUp(105, 190, nullptr);

    // The track before the box takes it back.
    ASSERT_TRUE(Scene.MouseDown(105, 55));
    EXPECT_EQ(bar->Pressed(), TVXObjScrollbar::TrackBefore);
    Frames(1);
    EXPECT_EQ(bar->FPosition, 92);
    EXPECT_EQ(Linked->Scrolls.back(), (TPoint {0, -8}));
    Scene.MouseUp(105, 55, nullptr);
}

TEST_F(ScrollbarTest, ANegativeMaxHoldsEveryUserChangeAtMax)
{
    TVXObjScrollbar* bar = AddBar();
    bar->SetMax(-5);
    bar->FPressed = TVXObjScrollbar::TrackAfter;
    Frames(1);
    EXPECT_EQ(bar->FPosition, -5);
    bar->FPressed = TVXObjScrollbar::UpButton;
    Frames(2);
    EXPECT_EQ(bar->FPosition, -5); // raised to 0, lowered to -5 again: no change
    EXPECT_EQ(Clicks(bar), 1);
}

TEST_F(ScrollbarTest, DraggingTheBoxFollowsThePointer)
{
    TVXObjScrollbar* bar = AddBar();
    // The thumb is 50 long, travel 100: the box starts at y 50.
    ASSERT_TRUE(Scene.MouseDown(105, 60));
    EXPECT_EQ(bar->Pressed(), TVXObjScrollbar::Box);
    EXPECT_EQ(Scene.CaptureMouseObj.Get(), bar);
    EXPECT_TRUE(Scene.MouseMove(300, 90)); // the capture keeps the pointer, wherever it goes
    EXPECT_EQ(bar->FPosition, 30);
    EXPECT_EQ(Linked->Scrolls, (std::vector<TPoint> {{0, 30}}));
    Scene.MouseMove(105, 90); // no change: no scroll, no click
    Scene.MouseMove(105, 500);
    EXPECT_EQ(bar->FPosition, 100);
    Scene.MouseMove(105, -400);
    EXPECT_EQ(bar->FPosition, 0);
    EXPECT_EQ(Clicks(bar), 3);
    EXPECT_EQ(Linked->Scrolls, (std::vector<TPoint> {{0, 30}, {0, 70}, {0, -100}}));
    Scene.MouseUp(105, -400, nullptr);
    EXPECT_EQ(bar->Pressed(), TVXObjScrollbar::NoPart);
    EXPECT_FALSE(Scene.CaptureMouseObj);

    // A box as long as the track cannot be dragged.
    bar->SetMax(100);
    bar->SetHeight(50);
    ASSERT_EQ(bar->ThumbSize(), 50);
    ASSERT_TRUE(Scene.MouseDown(105, 60));
    Scene.MouseMove(105, 80);
    EXPECT_EQ(bar->FPosition, 0);
}

TEST_F(ScrollbarTest, ButtonsLieBesideTheTrackAndHitTestsFollowTheTurn)
{
    TVXObjScrollbar* bar = AddBar();
    const int32_t upId = Scene.AddDib(testing::ProbePicture(20, 12), QStringLiteral("up"));
    bar->SetOrientation(0);
    bar->SetSize(150, 12);
    bar->SetUpButtonID(upId);
    EXPECT_EQ(bar->PartRect(TVXObjScrollbar::UpButton), (TRectF {80, 50, 100, 62}));
    EXPECT_TRUE(bar->PtInObject(80, 55));
    EXPECT_FALSE(bar->PtInObject(79.5f, 55));
    EXPECT_TRUE(bar->PtInObject(249, 55));
    EXPECT_FALSE(bar->PtInObject(250, 55)); // no down picture: nothing past the end
    EXPECT_EQ(bar->PartAt({85, 55}), TVXObjScrollbar::UpButton);
    EXPECT_EQ(bar->PartAt({105, 55}), TVXObjScrollbar::Box);
    EXPECT_EQ(bar->PartAt({200, 55}), TVXObjScrollbar::TrackAfter);

    // Turned by 90 degrees about its middle (175, 56): the track runs down
    // from (169, -19) to (169, 131), the up button above it.
    bar->SetAngle(90);
    EXPECT_EQ(bar->PartAt(bar->UnturnedPoint(175, -14)), TVXObjScrollbar::Box);
    EXPECT_EQ(bar->PartAt(bar->UnturnedPoint(175, 100)), TVXObjScrollbar::TrackAfter);
    EXPECT_EQ(bar->PartAt(bar->UnturnedPoint(175, -30)), TVXObjScrollbar::UpButton);
    EXPECT_TRUE(bar->PtInObject(175, -30));
    EXPECT_FALSE(bar->PtInObject(105, 55)); // where the unturned bar was
    ASSERT_TRUE(Scene.MouseDown(175, 100));
    EXPECT_EQ(bar->Pressed(), TVXObjScrollbar::TrackAfter);
    Frames(1);
    EXPECT_EQ(bar->FPosition, 8);
    EXPECT_EQ(Linked->Scrolls, (std::vector<TPoint> {{8, 0}})); // a horizontal bar scrolls sideways
    Scene.MouseUp(175, 100, nullptr);
    // Moving over the track does not count as over the bar; over the box it does.
    EXPECT_FALSE(bar->MouseMove(175, 100));
    EXPECT_TRUE(bar->MouseMove(175, -14 + 8));
    const TRectF local = bar->LocalRect();
    EXPECT_NEAR(local.Left, 169, 1e-3);
    EXPECT_NEAR(local.Top, -19, 1e-3);
    EXPECT_NEAR(local.Right, 181, 1e-3);
    EXPECT_NEAR(local.Bottom, 131, 1e-3);
}

TEST_F(ScrollbarTest, ACloneTakesTheSettingsButNeitherPositionNorLink)
{
    TVXObjScrollbar* bar = AddBar();
    bar->SetMax(40);
    bar->SetColor(0x00112233);
    bar->SetAngle(30);
    bar->SetScrollPosition(12);
    auto* copy = dynamic_cast<TVXObjScrollbar*>(Scene.NewFrom(bar));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FMax, 40);
    EXPECT_EQ(copy->FColor, 0x00112233u);
    EXPECT_EQ(copy->FAngle, 30);
    EXPECT_EQ(copy->FRelObjName, QStringLiteral("Page"));
    EXPECT_EQ(copy->FPosition, 0);
    EXPECT_EQ(copy->RelObject(), Linked); // the refresh links it by name again
    EXPECT_NE(copy->DrawnTrack(), nullptr);
}

TEST_F(ScrollbarTest, TheDrawnTrackAndThumbShowTheirColours)
{
    TVXObjScrollbar bar;
    bar.Fx = 10;
    bar.Fy = 5;
    bar.SetColor(0x000000FF); // red
    bar.SetBoxColor(0x00FF0000); // blue
    bar.FPosition = 100;
    TVXDibContext context(40, 200);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    bar.Draw(context);
    context.EndScene();
    const TBitmap& shown = *context.Bitmap();
    EXPECT_EQ(shown.Pixel(16, 20), 0xFFFF0000u); // the track
    EXPECT_EQ(shown.Pixel(16, 5 + 100 + 25), 0xFF0000FFu); // the thumb at the end
    EXPECT_EQ(shown.Pixel(9, 20), 0u);

    // The groove style: a 4-wide groove, the rest transparent.
    bar.SetSmallStyle(false);
    bar.FPosition = 0;
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    bar.Draw(context);
    context.EndScene();
    EXPECT_EQ(shown.Pixel(10 + 6, 5 + 80), 0xFFFF0000u);
    EXPECT_EQ(shown.Pixel(10 + 1, 5 + 80), 0u);
}

} // namespace
} // namespace mirelo
