// The star field (kind 22): the groups of rising size, counts and scales
// with their clamps, travel and rebirth at the entry side, StartEmpty,
// Ending with a single End, clipping to the field, pictures of the scene
// chosen by index, the recoloured star, clones, the property text and codes.

#include "objects/vx_stars.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "picture_helpers.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace mirelo {
namespace {

using testing::ProbePicture;

// Rounds each star's max scale to two decimals, so that vector comparisons are not upset by float
// noise in the group arithmetic.
std::vector<float> MaxScales(const TVXObjStars& field)
{
    std::vector<float> scales;
    for (const TStar& s : field.Stars())
        scales.push_back(std::round(s.FMaxScale * 100) / 100);
    return scales;
}

// The fixture seeds the random source, gives the scene a 200 x 200 bitmap and view, and routes
// script runs to the recorder so that events can be counted.
class StarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        platform::GlobalRandom().SetSeed(1234);
        Scene.SetDibAttr(200, 200);
        Scene.SetViewTo(200, 200);
        Scene.SetScriptRunner(&Runner);
    }

    // Names the field Sky and hands the unique_ptr to the scene. The test keeps only the raw
    // pointer that AddObject returns.
    TVXObjStars* AddField(float x, float y, int32_t w, int32_t h)
    {
        auto obj = std::make_unique<TVXObjStars>();
        obj->FName = QStringLiteral("Sky");
        obj->Fx = x;
        obj->Fy = y;
        obj->SetSize(w, h);
        return static_cast<TVXObjStars*>(Scene.AddObject(std::move(obj)));
    }

    // Runs n frames of Action on a small context; only star state is read afterwards.
    void Frames(TVXObjBase& obj, int n)
    {
        TVXDibContext context(8, 8);
        for (int i = 0; i < n; ++i)
            obj.Action(context);
    }

    // Runner is declared before Scene, so it is destroyed after the scene that holds a pointer to
    // it.
    testing::TRecordingRunner Runner;
    TVXScene Scene;
};

// The default 100 stars form 10 groups of 10. Group g has a max scale of 0.1 + 0.05g, so group 9
// has 0.55.
TEST_F(StarsTest, StarsComeInGroupsOfRisingSize)
{
    TVXObjStars field;
    ASSERT_EQ(field.Stars().size(), 100u);
    const std::vector<float> scales = MaxScales(field);
    for (int32_t g = 0; g < 10; ++g)
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_FLOAT_EQ(scales[size_t(g * 10 + i)], 0.1f + 0.05f * float(g)) << g << "/" << i;
    // Each star's min scale is half its max, X lies in [0, 320), and the current scale lies
    // between min and max.
    for (const TStar& s : field.Stars()) {
        EXPECT_FLOAT_EQ(s.FMinScale, s.FMaxScale / 2);
        EXPECT_GE(s.X, 0);
        EXPECT_LT(s.X, 320);
        EXPECT_GE(s.FScale, s.FMinScale);
        EXPECT_LE(s.FScale, s.FMaxScale);
    }

    // With 7 stars each group holds one star, so the scales rise by 0.05 from 0.1 to 0.4.
    field.SetNumStar(7);
    EXPECT_EQ(MaxScales(field), (std::vector<float> {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f}));
    // A count of 3 is raised to 5, and a count of 500 is cut to 200, both in the list and in
    // FNumStar.
    field.SetNumStar(3);
    EXPECT_EQ(field.Stars().size(), 5u);
    field.SetNumStar(500);
    EXPECT_EQ(field.Stars().size(), 200u);
    EXPECT_EQ(field.FNumStar, 200);
    // Sizes stop at MaxScale.
    field.SetMaxScale(0.3f);
    // Setting MaxScale to 0.3 caps the last group's max at 0.3.
    EXPECT_FLOAT_EQ(field.FMaxScale, 0.3f);
    EXPECT_FLOAT_EQ(MaxScales(field).back(), 0.3f);
    // A MinScale of 0.01 lies below the 0.25..1 range and reads back as 0.25.
    field.SetMinScale(0.01f);
    EXPECT_FLOAT_EQ(field.FMinScale, 0.25f) << "scales are limited to 0.25..1";
}

TEST_F(StarsTest, StarsTravelAndAreRebornAtTheEntrySide)
{
    TVXObjStars* field = AddField(10, 10, 100, 50);
    field->SetNumStar(5);
    field->FSparkle = false;
    // A star of scale 0.5 at speed 6 moves 3 a frame.
    TStar& star = field->Stars()[0];
    star.FMaxScale = 0.5f;
    // A current speed of 0.5 x 6 = 3 moves X from 100 to 103, then to 109 after two more frames.
    // One more frame passes the right side at 10 + 100 = 110, so the star is reborn left of X 10
    // with Y inside 10..60.
    star.FCurrentSpeed = 0.5f * field->FSpeed;
    star.X = 100;
    Frames(*field, 1);
    EXPECT_FLOAT_EQ(field->Stars()[0].X, 103);
    Frames(*field, 2);
    EXPECT_FLOAT_EQ(field->Stars()[0].X, 109);
    Frames(*field, 1);
    EXPECT_LT(field->Stars()[0].X, 10) << "past the right side it is reborn left of the field";
    EXPECT_GE(field->Stars()[0].Y, 10);
    EXPECT_LT(field->Stars()[0].Y, 60);

    // Speed 0: the stars stand still and twinkle.
    field->FSpeed = 0;
    // At speed 0 with sparkle on, X holds for three frames while the scale changes.
    field->FSparkle = true;
    field->BuildStars();
    const float x = field->Stars()[2].X;
    const float scale = field->Stars()[2].FScale;
    Frames(*field, 3);
    EXPECT_EQ(field->Stars()[2].X, x);
    EXPECT_NE(field->Stars()[2].FScale, scale);

    // Vertical travel backwards: reborn below the field.
    field->FSpeed = -6;
    // Orient 1 travels vertically. At speed -6 a star at Y -30 must be reborn at or below the
    // bottom edge, 10 + 50 = 60.
    field->FOrient = 1;
    field->BuildStars();
    field->Stars()[0].Y = -30;
    Frames(*field, 1);
    EXPECT_GE(field->Stars()[0].Y, 60);
}

TEST_F(StarsTest, StartEmptyStarsEnterFromOutside)
{
    TVXObjStars* field = AddField(10, 10, 100, 50);
    // With StartEmpty set, the build places every star left of the field's left edge at 10, so
    // stars enter from outside.
    field->FStartEmpty = true;
    field->BuildStars();
    for (const TStar& s : field->Stars())
        EXPECT_LT(s.X, 10);
}

TEST_F(StarsTest, AnEndingFieldEmptiesAndRunsEndOnce)
{
    TVXObjStars* field = AddField(10, 10, 60, 40);
    field->SetNumStar(5);
    // An End macro fills the ecEnd slot, so the recording runner sees each time End fires.
    field->SetEventMacro(EventSlotOfCode(ecEnd), field->CompileMacroText(QStringLiteral("End of the stars")));
    // Pausing code 1 sets FEnding. Each frame the star count may only stay or fall, and the loop
    // stops after 1000 frames at the latest.
    field->SetValue(pcPausing, 1, QString(), nullptr);
    EXPECT_TRUE(field->FEnding);
    size_t before = field->Stars().size();
    int frames = 0;
    while (!field->Stars().empty() && frames < 1000) {
        Frames(*field, 1);
        EXPECT_LE(field->Stars().size(), before);
        before = field->Stars().size();
        ++frames;
    }
    EXPECT_TRUE(field->Stars().empty());
    Frames(*field, 10);
    int ends = 0;
    // After ten more frames on an empty field, only one run of style ecEnd may be recorded.
    for (const auto& run : Runner.Runs)
        ends += run.Style == ecEnd;
    EXPECT_EQ(ends, 1);

    // Turning Ending off fills the field again.
    field->SetValue(pcPausing, 0, QString(), nullptr);
    EXPECT_EQ(field->Stars().size(), 5u);
}

TEST_F(StarsTest, StarsAreClippedToTheField)
{
    TVXObjStars* field = AddField(20, 20, 30, 30);
    field->SetNumStar(5);
    field->FSparkle = false;
    field->FVariousOpacity = false;
    for (TStar& s : field->Stars()) {
        // The scale of 1 with sparkle and various opacity off keeps each star full size and drawn,
        // so any ink that spills would show.
        s.X = 40; // a 20 x 20 star at scale 1 reaches x = 60, past the field's right side at 50
        s.Y = 25;
        s.FScale = 1;
    }
    TVXDibContext context(100, 100);
    ASSERT_TRUE(context.BeginScene());
    field->Draw(context);
    context.EndScene();
    bool inside = false;
    // Any pixel with nonzero alpha outside [20, 50) on either axis fails. At least one pixel
    // inside must carry ink.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const bool ink = context.Bitmap()->Pixel(x, y) >> 24 != 0;
            if (x < 20 || x >= 50 || y < 20 || y >= 50)
                ASSERT_FALSE(ink) << x << ", " << y;
            inside |= ink;
        }
    EXPECT_TRUE(inside);
}

TEST_F(StarsTest, TheStarTakesTheColourAndScenePicturesByIndex)
{
    TVXObjStars field;
    field.SetColor(0x000000FF); // red
    // Colour 0x000000FF shows as 0xFFFF0000 in the bitmap, with alpha in the top byte and red
    // next. Every pixel has no green or blue, red never exceeds alpha, and opaque pixels are pure
    // red.
    const TBitmap& star = *field.StarDib()->Image();
    bool opaque = false;
    for (int32_t y = 0; y < star.Height(); ++y)
        for (int32_t x = 0; x < star.Width(); ++x) {
            const uint32_t p = star.Pixel(x, y);
            const uint32_t a = p >> 24;
            EXPECT_EQ(p & 0xFFFF, 0u) << "no green or blue";
            if (a == 255) {
                EXPECT_EQ(p, 0xFFFF0000u);
                opaque = true;
            }
            EXPECT_LE((p >> 16) & 0xFF, a);
        }
    EXPECT_TRUE(opaque);

    TVXObjStars* sky = AddField(0, 0, 100, 100);
    // The 3 x 3 and 4 x 4 probes become scene pictures 0 and 1.
    Scene.AddDib(ProbePicture(3, 3), QString());
    Scene.AddDib(ProbePicture(4, 4), QString());
    // Of "1, x,7,-1,0" only 1 and 0 survive: x does not convert, and 7 and -1 lie outside the two
    // pictures. The text itself is kept as typed.
    sky->SetImageList(QStringLiteral("1, x,7,-1,0"));
    EXPECT_EQ(sky->ImageIndexes(), (std::vector<int32_t> {1, 0}));
    EXPECT_EQ(sky->FImagesText, QStringLiteral("1, x,7,-1,0"));
    sky->SetUseImage(true);
    std::set<const TDibObject*> shown;
    // With UseImage on, every star shows one of the two pictures, and both pictures appear among
    // the stars.
    for (const TStar& s : sky->Stars())
        shown.insert(sky->PictureOf(s));
    EXPECT_EQ(shown, (std::set<const TDibObject*> {Scene.GetDib(0), Scene.GetDib(1)}));

    // The scene's pictures are dropped: the next frame builds the stars again.
    sky->SetNullImage();
    // After the pictures are dropped a star has none. One frame later the stars are rebuilt with
    // pictures again.
    EXPECT_EQ(sky->PictureOf(sky->Stars()[0]), nullptr);
    Frames(*sky, 1);
    EXPECT_NE(sky->PictureOf(sky->Stars()[0]), nullptr);

    // A clone shows the source's colour and takes its various speed.
    field.FVariousSpeed = true;
    // The copy takes the source's colour, its recoloured star pixel at (10, 10) and FVariousSpeed,
    // but not Ending.
    field.FName = QStringLiteral("Red");
    TVXObjStars copy;
    copy.CopyFrom(field);
    EXPECT_EQ(copy.FColor, 0x000000FFu);
    EXPECT_EQ(copy.StarDib()->Image()->Pixel(10, 10), star.Pixel(10, 10));
    EXPECT_TRUE(copy.FVariousSpeed);
    EXPECT_FALSE(copy.FEnding);
}

TEST_F(StarsTest, PropertyTextAndCodes)
{
    TVXObjStars field;
    field.FSpeed = -2.5f;
    field.FImagesText = QStringLiteral("0,2");
    field.FFrameDelay = 3;
    // Speed and the scales are written with two decimals, -2.50 here, and Images is written as
    // set.
    const QString text = field.PropertiesToText();
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        "NumStar:100\rColor:$00FFFFFF\rOrient:0\rSpeed:-2.50\rMinScale:0.10\rMaxScale:1.00\rSparkle:1\r"
        "VariOpacity:1\rVariSpeed:0\rFading:0\rPerspective:0\rNearEnd:1\rUseImage:0\rImages:0,2\rDelay:3\r"
        "Turbulent:0\rFreq:8.00\rAmplify:10.00\rAngle:0.00\rStartEmpty:0\r")))
        << text.toStdString();

    // Text that does not convert takes the read defaults; Freq and Amplify go through their setters.
    const struct {
        const char* Key;
        const char* Value;
        // The accessor returns each field as a double, so one table can check fields of different
        // types.
        std::function<double(const TVXObjStars&)> Field;
        double Expected;
    } reads[] = {
        {"NumStar", "many", [](const TVXObjStars& f) { return f.FNumStar; }, 0},
        {"Speed", "fast", [](const TVXObjStars& f) { return f.FSpeed; }, 1},
        {"MinScale", "?", [](const TVXObjStars& f) { return f.FMinScale; }, 0.1f},
        {"MaxScale", "?", [](const TVXObjStars& f) { return f.FMaxScale; }, 1},
        {"Delay", "?", [](const TVXObjStars& f) { return f.FFrameDelay; }, 1},
        {"Freq", "?", [](const TVXObjStars& f) { return f.FFreq; }, 2},
        {"Freq", "1", [](const TVXObjStars& f) { return f.FFreq; }, 2},
        {"Amplify", "?", [](const TVXObjStars& f) { return f.FAmplifier; }, 2},
        {"Amplify", "0.1", [](const TVXObjStars& f) { return f.FAmplifier; }, 0.5},
        {"Orient", "?", [](const TVXObjStars& f) { return f.FOrient; }, 0},
    };
    // Each key is read into a fresh object. Unconvertible text gives defaults such as Speed 1 and
    // Delay 1, while Freq 1 rises to 2 and Amplify 0.1 to 0.5 through the setters.
    for (const auto& r : reads) {
        TVXObjStars f;
        f.SetPropertyFromText(QString::fromLatin1(r.Key), QString::fromLatin1(r.Value));
        EXPECT_FLOAT_EQ(float(r.Field(f)), float(r.Expected)) << r.Key << ":" << r.Value;
    }

    struct TCase {
        int32_t Code;
        double Set;
        double Read;
    };
    // Worked reads: MinScale 0.1 gives 0.25, MaxScale 2 gives 1, and counts of 2 and 300 give 5
    // and 200. Turbulence 3 gives 1, orientation 1.5 gives 2, delay 0 gives 1, frequency 1 gives 2
    // and amplify 0.2 gives 0.5.
    const TCase cases[] = {
        {pcSpeed, -3.5, -3.5},   {pcMinScale, 0.1, 0.25},  {pcMaxScale, 2, 1},      {pcMaximum, 2, 5},
        {pcMaximum, 300, 200},   {pcAngle, 15, 15},        {pcColor, 255, 255},     {pcTurbulence, 3, 1},
        {pcOrientation, 1.5, 2}, {pcFaded, 1, 1},          {pcUseImages, 1, 1},     {pcSparkle, 0, 0},
        {pcFrameDelay, 0, 1},    {pcFrequency, 1, 2},      {pcAmplify, 0.2, 0.5},   {pcVariousOpacity, 0, 0},
        {pcVariousSpeed, 1, 1},  {pcPerspective, 1, 1},    {pcNearEnd, 0, 0},       {pcStartEmpty, 1, 1},
        {pcPausing, 1, 1},
    };
    // All the codes act on the same field, so each set follows the ones before it.
    for (const TCase& c : cases) {
        field.SetValue(uint16_t(c.Code), c.Set, QString(), nullptr);
        double n = -1;
        QString t;
        TVXObjBase* none = nullptr;
        EXPECT_EQ(field.GetValue(uint16_t(c.Code), n, t, none), TValueKind::Number) << c.Code;
        EXPECT_FLOAT_EQ(float(n), float(c.Read)) << "code " << c.Code << " set to " << c.Set;
    }
    double n = 0;
    QString t;
    TVXObjBase* none = nullptr;
    // The image list reads back as text, the "0,2" stored in FImagesText.
    EXPECT_EQ(field.GetValue(pcImageList, n, t, none), TValueKind::Text);
    EXPECT_EQ(t, QStringLiteral("0,2"));

    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    TDataStringList list;
    field.GetPropsToList(list);
    // The kind appends exactly these 21 codes, in this order, after the base object's entries.
    // GetData gives each entry's code.
    const int32_t codes[] = {90, 136, 213, 30, 57, 58, 347, 331, 332, 348, 193, 360, 361, 125, 368, 234, 369, 370,
        371, 372, 176};
    ASSERT_EQ(list.Count(), base.Count() + int32_t(std::size(codes)));
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), codes[i]);
}

TEST_F(StarsTest, PerspectiveKeepsBandsBySize)
{
    TVXObjStars* field = AddField(0, 0, 200, 100);
    // Perspective places bands by size: the small stars, with max below 0.3, must reach a smaller
    // Y than the largest Y of the big stars, with max above 0.65.
    field->SetMinScale(0.25f);
    field->FPerspective = true;
    field->BuildStars();
    // Bigger stars lie lower (nearer the far edge).
    float smallest = 1e9f, biggest = -1e9f;
    for (const TStar& s : field->Stars()) {
        if (s.FMaxScale < 0.3f)
            smallest = std::min(smallest, s.Y);
        if (s.FMaxScale > 0.65f)
            biggest = std::max(biggest, s.Y);
    }
    EXPECT_LT(smallest, biggest);
    // Equal scales are one band, the whole field.
    field->FMaxScale = field->FMinScale;
    field->BuildStars();
    for (const TStar& s : field->Stars()) {
        EXPECT_TRUE(std::isfinite(s.Y));
        EXPECT_GE(s.Y, 0);
        EXPECT_LE(s.Y, 100);
    }
}

} // namespace
} // namespace mirelo
