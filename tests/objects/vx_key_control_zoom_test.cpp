// The key pad on pointer events and frames (which key the scene holds, when,
// and in which scene), and the zoom object's hold on its scene's zoom.

#include "objects/vx_key_control.h"
#include "objects/vx_zoomer.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "object_scene.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Which of the virtual keys 1..5 the scene holds, as "12---".
std::string Held(const TVXScene& scene)
{
    std::string s;
    for (int k = 0; k < 5; ++k)
        s += scene.KeyBuffer[size_t(k)] ? char('1' + k) : '-';
    return s;
}

class KeyControl : public ::testing::Test {
protected:
    testing::TObjectScene world;
    TVXObjKeyControl* pad = nullptr;
    TMouseGestureInfo gesture;

    void SetUp() override
    {
        ASSERT_TRUE(world.Loaded);
        auto obj = std::make_unique<TVXObjKeyControl>();
        obj->Fx = 100;
        obj->Fy = 50;
        obj->SetSize(60, 20);
        // Left, Right, an overlapping Up under Right's left half, Escape, and a
        // region with no key.
        for (const char* region : {"0,0,20,20\t1", "20,0,40,20\t2", "20,0,30,20\t3", "40,0,50,20\t7", "50,0,60,20"})
            obj->SetPropertyFromText(QStringLiteral("Region"), QString::fromLatin1(region));
        pad = world.Add(std::move(obj), QStringLiteral("Pad"));
    }
};

TEST_F(KeyControl, PressesLandAtTheNextFrameAndReleasesAtOnce)
{
    EXPECT_FALSE(pad->FIgnoreClick);
    EXPECT_TRUE(pad->MouseDown(105, 55)); // Left
    EXPECT_EQ(Held(world.scene), "-----");
    world.Frame();
    EXPECT_EQ(Held(world.scene), "1----");
    // Sliding onto Right: Left goes at once, Right comes with the next frame.
    EXPECT_TRUE(pad->MouseMove(135, 55));
    EXPECT_EQ(Held(world.scene), "-----");
    world.Frame();
    EXPECT_EQ(Held(world.scene), "-2---");
    // Off every region, and off the pad: the key stays held.
    EXPECT_FALSE(pad->MouseMove(300, 55));
    world.Frame();
    EXPECT_EQ(Held(world.scene), "-2---");
    pad->MouseUp(300, 55, gesture);
    EXPECT_EQ(Held(world.scene), "-----");
    world.Frame();
    EXPECT_EQ(Held(world.scene), "-----");
}

// Quick taps: the scene's key scripts see every press once, however short,
// and a held key is as before. Steps: L or R presses Left or Right (sliding
// there while pressed), U releases, H hides the pad, F runs a frame. The
// scripts write "d1" (Left down), "u1" (Left up) and so on, "|" ends a frame.
TEST_F(KeyControl, EveryPressReachesTheKeyScriptsOnce)
{
    const struct {
        const char* Name;
        const char* Steps;
        const char* Runs;
    } cases[] = {
        {"tap within one frame", "LUFFFF", "|d1|u1||"},
        {"tap within two frames", "LFUFFF", "|d1|u1||"},
        {"held for one key pass", "LFFUFF", "|d1|u1||"},
        {"held", "LFFFFUFF", "|d1|d1|d1|u1||"},
        {"slide before the press landed", "LRFFFUFF", "|d1 d2|u1 d2|u2||"},
        {"slide before the key pass", "LFRFFUFF", "|d1|u1 d2|u2||"},
        {"tap, then the same key held", "LULFFUFF", "|d1|u1||"},
        {"tap dropped by hiding", "LUHFFF", "|||"},
    };
    TScriptRunner* runner = world.scene.ScriptRunner();
    ASSERT_NE(runner, nullptr);
    for (int k = 1; k <= 2; ++k) {
        const std::pair<int, QString> scripts[]
            = {{k, QStringLiteral("Log \"d%1\"")}, {k + 10, QStringLiteral("Log \"u%1\"")}};
        for (const auto& [code, text] : scripts) {
            auto script = runner->ParseMacroText(text.arg(k), false);
            runner->AnalyzeMacroList(&world.scene, nullptr, *script);
            world.scene.SetSceneMacro(uint8_t(code), std::move(script));
        }
    }
    for (const auto& c : cases) {
        std::string runs;
        for (const char* step = c.Steps; *step; ++step) {
            switch (*step) {
            case 'L': pad->MouseDown(105, 55); break;
            case 'R': pad->MouseMove(135, 55); break;
            case 'U': pad->MouseUp(135, 55, gesture); break;
            case 'H': pad->SetVisible(false); break;
            case 'F':
                world.Frame();
                runs += world.TakeSaid().join(u' ').toStdString() + '|';
                break;
            }
        }
        EXPECT_EQ(runs, c.Runs) << c.Name;
        EXPECT_EQ(Held(world.scene), "-----") << c.Name;
        pad->SetVisible(true);
    }
}

TEST_F(KeyControl, RegionsChooseTheKeyThatCanBeHeld)
{
    const struct {
        float X;
        int32_t Region;
        const char* Held;
    } cases[] = {
        {100, 0, "1----"},   // left edge included
        {119.4f, 0, "1----"}, // rounded to whole pixels
        {119.6f, 1, "-2---"}, // 20 belongs to the next region
        {125, 1, "-2---"},   // the earlier of two overlapping regions wins
        {145, 3, "-----"},   // Escape cannot be held this way
        {155, 4, "-----"},   // key 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pad->RegionAt(c.X, 60), c.Region) << c.X;
        pad->MouseDown(c.X, 60);
        world.Frame();
        EXPECT_EQ(Held(world.scene), c.Held) << c.X;
        pad->MouseUp(c.X, 60, gesture);
    }
    EXPECT_EQ(pad->RegionAt(99, 60), -1);
    EXPECT_EQ(pad->Regions()[4].kriKey, 0);
    // The whole rectangle is hit, with or without a picture.
    EXPECT_TRUE(pad->PtInObject(159.4f, 69.4f));
    EXPECT_FALSE(pad->PtInObject(159.6f, 60));
    // Hidden or inactive pads take no press.
    pad->FActive = false;
    EXPECT_FALSE(pad->MouseDown(105, 55));
}

TEST_F(KeyControl, HidingReleasesAndASubScenePadDrivesTheMainScene)
{
    pad->MouseDown(105, 55);
    world.Frame();
    EXPECT_EQ(Held(world.scene), "1----");
    pad->SetVisible(false);
    EXPECT_EQ(Held(world.scene), "-----");
    EXPECT_EQ(pad->CurrentKey(), 0);

    TVXScene sub;
    sub.ThisIsSubScene = true;
    sub.MainScene = &world.scene;
    auto obj = std::make_unique<TVXObjKeyControl>();
    obj->SetSize(20, 20);
    obj->SetPropertyFromText(QStringLiteral("Region"), QStringLiteral("0,0,20,20\t4"));
    auto* subPad = static_cast<TVXObjKeyControl*>(sub.AddObject(std::move(obj)));
    subPad->SetIgnoreClick(false);
    subPad->MouseDown(5, 5);
    TVXDibContext context(8, 8);
    subPad->Action(context);
    EXPECT_EQ(Held(world.scene), "---4-");
    EXPECT_EQ(Held(sub), "-----");
    subPad->MouseUp(5, 5, gesture);
    EXPECT_EQ(Held(world.scene), "-----");
}

TEST_F(KeyControl, PropertyTextRecordAndClone)
{
    EXPECT_TRUE(pad->PropertiesToText().endsWith(
        QStringLiteral("\rRegion:0,0,20,20\t1\rRegion:20,0,40,20\t2\rRegion:20,0,30,20\t3\rRegion:40,0,50,20\t7\r"
                       "Region:50,0,60,20\t0\r")));
    TVXObjKeyControl bare;
    bare.SetPropertyFromText(QStringLiteral("Region"), QStringLiteral("1,2"));
    EXPECT_EQ(bare.Regions()[0].kriRect, (TRect {1, 2, 0, 0}));
    const QByteArray record = testing::RecordOf(*pad);
    TMemoryStream stream(record);
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjKeyControl*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Regions().size(), 5u);
    EXPECT_EQ(testing::RecordOf(*back), record);
    pad->MouseDown(125, 55);
    pad->MouseMove(105, 55);
    auto* copy = dynamic_cast<TVXObjKeyControl*>(world.scene.NewFrom(pad));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Regions().size(), 5u);
    EXPECT_EQ(copy->CurrentKey(), 0);
    EXPECT_EQ(copy->NextKey(), 0);
    EXPECT_EQ(pad->QueuedTaps(), 2u); // Right, let go before it landed
    EXPECT_EQ(copy->QueuedTaps(), 0u);
}

class Zoomer : public ::testing::Test {
protected:
    testing::TObjectScene world;

    TVXObjZoomer* MakeZoom(float x, float y)
    {
        auto obj = std::make_unique<TVXObjZoomer>();
        obj->Fx = x;
        obj->Fy = y;
        return world.Add(std::move(obj), QStringLiteral("Z"));
    }
};

TEST_F(Zoomer, AnActiveZoomHoldsTheScenesZoomAndCentre)
{
    ASSERT_TRUE(world.Loaded);
    TVXObjZoomer* a = MakeZoom(40, 30);
    a->SetValue(pcZoom, 0.5, {}, nullptr);
    EXPECT_EQ(a->Zoom(), 1);
    a->SetValue(pcZoom, 2, {}, nullptr);
    EXPECT_EQ(world.scene.Zoom(), 1); // inactive
    a->SetPosition(50, 60);
    EXPECT_EQ(world.scene.ZoomCenter(), (TPointF {0, 0}));
    a->SetValue(pcActive, 1, {}, nullptr);
    EXPECT_EQ(world.scene.Zoom(), 2);
    EXPECT_EQ(world.scene.ZoomCenter(), (TPointF {50, 60}));
    a->SetPosition(70, 80);
    EXPECT_EQ(world.scene.ZoomCenter(), (TPointF {70, 80}));
    // Two active zooms: the last one set or moved wins.
    TVXObjZoomer* b = MakeZoom(10, 10);
    b->SetValue(pcZoom, 3, {}, nullptr);
    b->SetValue(pcActive, 1, {}, nullptr);
    EXPECT_EQ(world.scene.Zoom(), 3);
    a->SetValue(pcZoom, 1.5, {}, nullptr);
    EXPECT_EQ(world.scene.Zoom(), 1.5);
    a->SetPosition(90, 90);
    EXPECT_EQ(world.scene.ZoomCenter(), (TPointF {90, 90}));
    // Switching one off returns the scene to 1, the other still active.
    b->SetValue(pcActive, 0, {}, nullptr);
    EXPECT_EQ(world.scene.Zoom(), 1);
    // Not a number is no zoom.
    a->SetZoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(a->Zoom(), 1);
}

TEST_F(Zoomer, LoadsInactiveAndKeepsItsStoredZoom)
{
    TVXObjZoomer z;
    z.SetPropertyFromText(QStringLiteral("Zoom"), QStringLiteral("0.5"));
    EXPECT_EQ(z.Zoom(), 0.5f); // the text is not clamped
    z.SetPropertyFromText(QStringLiteral("Zoom"), QStringLiteral("x"));
    EXPECT_EQ(z.Zoom(), 1);
    z.FZoom = 2.5f;
    z.SetPropertyFromText(QStringLiteral("Active"), QStringLiteral("1"));
    EXPECT_TRUE(z.PropertiesToText().endsWith(QStringLiteral("\rZoom:2.50\r")));
    TMemoryStream stream(testing::RecordOf(z));
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjZoomer*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Active());
    EXPECT_EQ(back->Zoom(), 2.5f);
    EXPECT_EQ(world.scene.Zoom(), 1);
    z.FActive = false;
    EXPECT_EQ(testing::RecordOf(*back), testing::RecordOf(z));
}

} // namespace
} // namespace mirelo
