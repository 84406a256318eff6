// The plain picture: drawing plain, cut-out, flipped and tiled pictures, hit
// tests over tiles and gaps, the setters and their size rules, property text
// and codes, margins, AutoDie giving the picture back and taking it again, and
// the object's round trip through a saved scene.

#include "objects/vx_draw.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "picture_helpers.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

using testing::ProbeColor;
using testing::ProbePicture;

// X and Y are canvas pixels in the 64 x 64 render. SrcX and SrcY name the probe-picture pixel
// whose colour must appear there.
struct TProbe {
    int32_t X, Y;
    // Expected source pixel, or (-1, -1) for nothing drawn.
    int32_t SrcX, SrcY;
};

// The scene's picture and view are both 64 x 64, matching the contexts Render makes.
class DrawObjectTest : public ::testing::Test {
protected:
    TVXScene scene;

    void SetUp() override
    {
        RegisterObjectKinds();
        scene.SetDibAttr(64, 64);
        scene.SetViewTo(64, 64);
    }

    // A picture object at (x, y) showing a new scene picture.
    TVXObjDraw* Place(std::unique_ptr<TDibObject> dib, float x, float y)
    {
        const int32_t id = scene.AddDib(std::move(dib), QString());
        auto obj = std::make_unique<TVXObjDraw>();
        obj->FID = int16_t(id);
        obj->SetDibObject(scene.GetDib(id));
        obj->Fx = x;
        obj->Fy = y;
        return static_cast<TVXObjDraw*>(scene.AddObject(std::move(obj)));
    }

    std::unique_ptr<TVXDibContext> Render(TVXObjDraw* obj)
    {
        // A fresh context for each call means the probes see only this object's drawing. Any pixel
        // it leaves untouched reads 0.
        auto context = std::make_unique<TVXDibContext>(64, 64);
        EXPECT_TRUE(context->BeginScene());
        obj->Draw(*context);
        context->EndScene();
        return context;
    }

    static void ExpectProbes(const TVXDibContext& context, const std::vector<TProbe>& probes, const char* what)
    {
        for (const TProbe& p : probes) {
            // For "nothing drawn" (SrcX of -1) the pixel must be exactly 0.
            const uint32_t expected = p.SrcX < 0 ? 0u : ProbeColor(p.SrcX, p.SrcY);
            EXPECT_EQ(context.Bitmap()->Pixel(p.X, p.Y), expected)
                << what << " at (" << p.X << ", " << p.Y << ")";
        }
    }
};

// The 4 x 2 picture covers x 10..13 and y 5..6. Each case starts from a new object on the same
// scene, but Render draws only that object.
TEST_F(DrawObjectTest, DrawTable)
{
    struct TCase {
        const char* Name;
        std::function<void(TVXObjDraw&)> Setup;
        std::vector<TProbe> Probes;
    };
    // A 4 x 2 picture at (10, 5).
    const std::vector<TCase> cases = {
        {"plain", [](TVXObjDraw&) {},
            {{10, 5, 0, 0}, {13, 5, 3, 0}, {11, 6, 1, 1}, {14, 5, -1, -1}, {9, 5, -1, -1}, {10, 7, -1, -1}}},
        {"cut-out",
            [](TVXObjDraw& o) {
                o.FOriginX = 1;
                o.FWidth = 2;
            },
            {{10, 5, 1, 0}, {11, 6, 2, 1}, {12, 5, -1, -1}}},
        {"cut-out beyond the picture draws what exists",
            [](TVXObjDraw& o) {
                o.FOriginX = 2;
                o.FOriginY = 1;
            },
            {{10, 5, 2, 1}, {11, 5, 3, 1}, {12, 5, -1, -1}, {10, 6, -1, -1}}},
        {"negative origin becomes 0",
            [](TVXObjDraw& o) {
                o.FOriginX = -3;
                o.FOriginY = -1;
            },
            {{10, 5, 0, 0}, {13, 6, 3, 1}}},
        {"origin outside the picture draws nothing",
            [](TVXObjDraw& o) { o.FOriginX = 4; },
            {{10, 5, -1, -1}, {13, 6, -1, -1}}},
        {"flipped x", [](TVXObjDraw& o) { o.SetFlipX(-1); },
            {{10, 5, 3, 0}, {13, 5, 0, 0}, {12, 6, 1, 1}}},
        {"flipped y", [](TVXObjDraw& o) { o.SetFlipY(-1); },
            {{10, 5, 0, 1}, {10, 6, 0, 0}}},
        {"flipped cut-out beyond the picture stays in its mirrored place",
            [](TVXObjDraw& o) {
                o.FOriginX = 2;
                o.SetFlipX(-1);
            },
            {{10, 5, -1, -1}, {11, 5, -1, -1}, {12, 5, 3, 0}, {13, 5, 2, 0}}},
        {"tiled side by side with a gap",
            [](TVXObjDraw& o) {
                o.SetSpacing(1);
                o.SetRepeatTime(3);
            },
            {{10, 5, 0, 0}, {13, 5, 3, 0}, {14, 5, -1, -1}, {15, 5, 0, 0}, {20, 6, 0, 1}, {23, 5, 3, 0},
                {24, 5, -1, -1}, {25, 5, -1, -1}}},
        {"tiled stacked",
            [](TVXObjDraw& o) {
                o.SetOrientation(1);
                o.SetRepeatTime(2);
            },
            {{10, 5, 0, 0}, {10, 6, 0, 1}, {10, 7, 0, 0}, {13, 8, 3, 1}, {10, 9, -1, -1}, {14, 5, -1, -1}}},
        {"tiles overlapping by a negative spacing",
            [](TVXObjDraw& o) {
                o.SetSpacing(-1);
                o.SetRepeatTime(2);
            },
            {{10, 5, 0, 0}, {13, 5, 0, 0}, {16, 5, 3, 0}, {17, 5, -1, -1}}},
        {"tiled cut-out draws each tile from the origin",
            [](TVXObjDraw& o) {
                o.FOriginX = 2;
                o.SetRepeatTime(2);
            },
            {{10, 5, 2, 0}, {11, 5, 3, 0}, {12, 5, -1, -1}, {14, 5, 2, 0}, {16, 5, -1, -1}}},
        {"invisible", [](TVXObjDraw& o) { o.FEnabled = false; }, {{10, 5, -1, -1}}},
    };
    for (const TCase& c : cases) {
        TVXObjDraw* obj = Place(ProbePicture(4, 2), 10, 5);
        c.Setup(*obj);
        auto context = Render(obj);
        ExpectProbes(*context, c.Probes, c.Name);
    }
}

TEST_F(DrawObjectTest, SizeRules)
{
    TVXObjDraw* obj = Place(ProbePicture(50, 10), 0, 0);
    // A single picture never draws larger than the picture.
    obj->SetSize(80, 30);
    Render(obj);
    EXPECT_EQ(obj->Width(), 50);
    EXPECT_EQ(obj->Height(), 10);
    double n = 0;
    QString t;
    TVXObjBase* o = nullptr;
    obj->GetValue(pcWidth, n, t, o);
    EXPECT_EQ(n, 50);

    obj->SetSpacing(10);
    EXPECT_EQ(obj->Width(), 50) << "spacing alone does not resize";
    obj->SetRepeatTime(3);
    // Three tiles of 50 with spacing 10 give 3 × (50 + 10) = 180.
    EXPECT_EQ(obj->Width(), 180);
    EXPECT_EQ(obj->Height(), 10);
    obj->SetOrientation(2);
    EXPECT_EQ(obj->Width(), 50);
    // Orientation 2 stacks: 3 × (10 + 10) = 60.
    EXPECT_EQ(obj->Height(), 60);
    obj->SetRepeatTime(1);
    // With a single tile, the height is the picture's own 10.
    EXPECT_EQ(obj->Height(), 10);

    // 0, -4 and 65536 all fall back to 1.
    for (int32_t n : {0, -4, 65536}) {
        obj->SetRepeatTime(n);
        EXPECT_EQ(obj->RepeatTime(), 1) << n;
    }
    obj->SetValue(pcRepeat, 2.5, QString(), nullptr);
    EXPECT_EQ(obj->RepeatTime(), 2) << "halves round to even";
}

TEST_F(DrawObjectTest, HitTestTable)
{
    // A 50 x 10 picture, transparent in columns 20..24, three tiles 10 apart.
    TVXObjDraw* obj = Place(ProbePicture(50, 10, [](int32_t x, int32_t) { return x < 20 || x > 24; }), 100, 20);
    obj->SetSpacing(10);
    obj->SetRepeatTime(3);
    ASSERT_EQ(obj->Width(), 180);
    struct TCase {
        float Dx, Dy;
        bool Hit;
    };
    // dx 55 and dx 179 fall in the gaps after tile 1 and tile 3. dx 82 is column 22 of tile 2,
    // inside the transparent band. dx 125 is column 5 of tile 3. dy 10 and dy -0.5 lie outside the
    // 10 rows.
    const TCase cases[] = {
        {5, 5, true}, {22, 5, false}, {55, 5, false}, {65, 5, true}, {82, 5, false}, {125, 9, true},
        {179, 5, false}, {180, 5, false}, {-1, 5, false}, {5, 10, false}, {5, -0.5f, false},
    };
    for (const TCase& c : cases) {
        // PtInObject takes scene coordinates. IsSolidAt takes coordinates relative to the object.
        EXPECT_EQ(obj->PtInObject(100 + c.Dx, 20 + c.Dy), c.Hit) << c.Dx << "," << c.Dy;
        EXPECT_EQ(obj->IsSolidAt(c.Dx, c.Dy), c.Hit) << c.Dx << "," << c.Dy;
    }
    // A tile pitch of zero or less misses everywhere.
    for (int32_t spacing : {-50, -51, -500}) {
        obj->SetSpacing(spacing);
        EXPECT_FALSE(obj->PtInObject(105, 25)) << spacing;
        EXPECT_FALSE(obj->IsSolidAt(5, 5)) << spacing;
    }
}

TEST_F(DrawObjectTest, HitTestsOfStackedAndFlippedPictures)
{
    // Only column 1 and row 0 are solid.
    TVXObjDraw* obj = Place(ProbePicture(4, 3, [](int32_t x, int32_t y) { return x == 1 && y == 0; }), 0, 0);
    EXPECT_TRUE(obj->IsSolidAt(1, 0));
    EXPECT_FALSE(obj->IsSolidAt(3, 0));
    obj->SetFlipX(-1);
    EXPECT_FALSE(obj->IsSolidAt(1, 0));
    EXPECT_TRUE(obj->IsSolidAt(3, 0));
    EXPECT_FALSE(obj->IsSolidAt(0, 0)) << "column 0 of a mirrored picture falls outside it";
    obj->SetFlipX(1);
    obj->SetOrientation(1);
    obj->SetRepeatTime(2);
    // Two stacked tiles of height 3 give 6, so y 3 is row 0 of the second tile.
    ASSERT_EQ(obj->Height(), 6);
    EXPECT_TRUE(obj->IsSolidAt(1, 3));
    EXPECT_FALSE(obj->IsSolidAt(1, 4));
    obj->SetFlipY(-1);
    EXPECT_FALSE(obj->IsSolidAt(1, 3));

    // An object with a size but no picture attached misses even inside that size.
    TVXObjDraw bare;
    bare.SetSize(10, 10);
    EXPECT_FALSE(bare.PtInObject(1, 1)) << "no picture, no hit";
    EXPECT_FALSE(bare.IsSolidAt(1, 1));
}

TEST_F(DrawObjectTest, PropertyTextKeysAndFallbacks)
{
    TVXObjDraw obj;
    obj.FAutoDie = true;
    obj.FRepeat = 3;
    obj.FRepSpace = -2;
    obj.FOrient = 1;
    // FCollideRect supplies the four margin lines, in the order left, top, right, bottom.
    obj.FCollideRect = {1, 2, 3, 4};
    EXPECT_TRUE(obj.PropertiesToText().endsWith(
        QStringLiteral("AutoDie:1\rRepeat:3\rSpacing:-2\rOrient:1\rMarginLeft:1\rMarginTop:2\rMarginRight:3\rMarginBottom:4\r")));

    struct TCase {
        const char* Key;
        const char* Value;
        int32_t Expected;
    };
    const TCase cases[] = {
        {"Repeat", "0", 0}, {"Repeat", "x", 1}, {"Repeat", "-7", -7}, {"Spacing", "x", 1}, {"Spacing", "-9", -9},
        {"Orient", "abc", 10}, {"Orient", "257", 1}, {"MarginLeft", "x", 0}, {"MarginBottom", "12", 12},
    };
    for (const TCase& c : cases) {
        TVXObjDraw o;
        o.SetPropertyFromText(QString::fromLatin1(c.Key), QString::fromLatin1(c.Value));
        double n = 0;
        QString t;
        TVXObjBase* none = nullptr;
        // The text key is "Orient", but the property code is named "Orientation".
        const int32_t code = GetPropertyCode(QString::fromLatin1(c.Key) == QLatin1String("Orient") ? QStringLiteral("Orientation") : QString::fromLatin1(c.Key));
        ASSERT_NE(code, 0) << c.Key;
        EXPECT_EQ(o.GetValue(uint16_t(code), n, t, none), TValueKind::Number);
        EXPECT_EQ(n, c.Expected) << c.Key << " " << c.Value;
    }
    TVXObjDraw o;
    o.SetPropertyFromText(QStringLiteral("AutoDie"), QStringLiteral("0x"));
    EXPECT_FALSE(o.FAutoDie);
    o.SetPropertyFromText(QStringLiteral("AutoDie"), QStringLiteral("yes"));
    EXPECT_TRUE(o.FAutoDie);
    o.SetPropertyFromText(QStringLiteral("autodie"), QStringLiteral("0"));
    EXPECT_TRUE(o.FAutoDie) << "keys keep their letter case";
}

TEST_F(DrawObjectTest, TextRepeatZeroDrawsOnceAndOrientLettersStack)
{
    TVXObjDraw* once = Place(ProbePicture(4, 2), 10, 5);
    // Repeat 0 set from text stays 0 and draws a single picture.
    once->SetPropertyFromText(QStringLiteral("Repeat"), QStringLiteral("0"));
    EXPECT_EQ(once->RepeatTime(), 0);
    ExpectProbes(*Render(once), {{10, 5, 0, 0}, {13, 6, 3, 1}, {14, 5, -1, -1}}, "repeat 0");

    TVXObjDraw* stacked = Place(ProbePicture(4, 2), 10, 5);
    // The text "down" makes the tiles stack: two tiles of height 2 give a height of 4, with the
    // second tile at y 7.
    stacked->SetPropertyFromText(QStringLiteral("Orient"), QStringLiteral("down"));
    stacked->SetPropertyFromText(QStringLiteral("Repeat"), QStringLiteral("2"));
    ExpectProbes(*Render(stacked), {{10, 7, 0, 0}, {14, 5, -1, -1}}, "orient letters");
    EXPECT_EQ(stacked->Height(), 4);
}

TEST_F(DrawObjectTest, CodesAndPropertyList)
{
    TVXObjDraw obj;
    const struct {
        int32_t Code;
        double Set;
        double Read;
    } cases[] = {
        {pcAutoDie, 2, 1}, {pcAutoDie, 0, 0}, {pcRepeat, -3, 1}, {pcOrientation, 258, 2}, {pcSpacing, 4.5, 4},
        {pcMarginLeft, -1, -1}, {pcMarginTop, 2, 2}, {pcMarginRight, 3.5, 4}, {pcMarginBottom, 5, 5},
    };
    for (const auto& c : cases) {
        obj.SetValue(uint16_t(c.Code), c.Set, QString(), nullptr);
        double n = -1;
        QString t;
        TVXObjBase* none = nullptr;
        EXPECT_EQ(obj.GetValue(uint16_t(c.Code), n, t, none), TValueKind::Number) << c.Code;
        EXPECT_EQ(n, c.Read) << c.Code;
    }
    TDataStringList base;
    TVXObjBase plain;
    plain.GetPropsToList(base);
    TDataStringList list;
    obj.GetPropsToList(list);
    ASSERT_EQ(list.Count(), base.Count() + 8);
    // The eight codes appended after the base object's codes, in this order.
    const int32_t codes[] = {49, 184, 297, 213, 422, 423, 424, 425};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(list.GetData(base.Count() + i), codes[i]);
}

TEST_F(DrawObjectTest, MarginsMakeTheCollisionRectangle)
{
    TVXObjDraw obj;
    obj.SetSize(100, 100);
    obj.Fx = 7;
    obj.Fy = 3;
    obj.SetMarginLeft(10);
    obj.SetMarginTop(10);
    obj.SetMarginRight(10);
    obj.SetMarginBottom(10);
    // Each margin moves its edge inward: left 7 + 10 = 17, right 7 + 100 - 10 = 97, and likewise
    // top 13 and bottom 93.
    EXPECT_EQ(obj.CollidedRect(), (TRectF {17, 13, 97, 93}));
    obj.SetMarginLeft(-5);
    // A margin of -5 puts the left edge at 7 - 5 = 2.
    EXPECT_EQ(obj.CollidedRect().Left, 2) << "a negative margin enlarges the area";
}

TEST_F(DrawObjectTest, CloneKeepsTheSettings)
{
    TVXObjDraw* obj = Place(ProbePicture(4, 2), 1, 2);
    obj->FAutoDie = true;
    obj->SetSpacing(3);
    obj->SetOrientation(1);
    obj->SetRepeatTime(2);
    obj->SetMarginTop(6);
    auto copy = scene.CreateNewFrom(obj);
    auto* draw = dynamic_cast<TVXObjDraw*>(copy.get());
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->Style(), 1);
    // Compares only the text from "AutoDie:" on, which holds the picture object's own settings.
    const auto ownLines = [](const TVXObjBase& o) { return o.PropertiesToText().section(QStringLiteral("AutoDie:"), 1).toStdString(); };
    EXPECT_EQ(ownLines(*draw), ownLines(*obj));
    EXPECT_EQ(ownLines(*draw), "1\rRepeat:2\rSpacing:3\rOrient:1\rMarginLeft:0\rMarginTop:6\rMarginRight:0\rMarginBottom:0\r");
}

// Adds a temporary folder so the tests can save and load scenes.
class AutoDieTest : public DrawObjectTest {
protected:
    platform::TTempFolder folder;
};

TEST_F(AutoDieTest, OutOfViewReleasesAndBackInViewReloads)
{
    // A load-when-used picture only comes back from a saved file.
    {
        TVXScene source;
        source.SetDibAttr(64, 64);
        source.SetViewTo(64, 64);
        const int32_t id = source.AddDib(ProbePicture(4, 2), QString());
        source.GetDibEntry(id)->LoadWhenUsed = true;
        auto obj = std::make_unique<TVXObjDraw>();
        obj->FName = QStringLiteral("Lazy");
        obj->FID = int16_t(id);
        obj->SetSize(4, 2);
        obj->FAutoDie = true;
        obj->Fx = 10;
        obj->Fy = 5;
        source.AddObject(std::move(obj));
        ASSERT_TRUE(source.SaveToFile(folder.FilePath(QStringLiteral("lazy.gmf"))));
    }
    ASSERT_TRUE(scene.LoadFromFile(folder.FilePath(QStringLiteral("lazy.gmf"))));
    auto* obj = dynamic_cast<TVXObjDraw*>(scene.GetObjectName(QStringLiteral("Lazy")));
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(obj->FAutoDie);

    ExpectProbes(*Render(obj), {{10, 5, 0, 0}, {13, 6, 3, 1}}, "in view");
    ASSERT_NE(obj->DibObject(), nullptr);

    // x 70 lies past the 64-pixel view.
    obj->Fx = 70;
    ExpectProbes(*Render(obj), {{10, 5, -1, -1}}, "out of view");
    EXPECT_EQ(obj->DibObject(), nullptr);
    // Entry 0 is the loaded scene's only picture.
    EXPECT_EQ(scene.GetDibEntry(0)->Dib(), nullptr) << "the entry gave its picture back";

    obj->Fx = 10;
    ExpectProbes(*Render(obj), {{10, 5, 0, 0}, {13, 6, 3, 1}}, "back in view");
    EXPECT_NE(obj->DibObject(), nullptr);

    // In design mode, neither drawing out of view nor ReleaseResource drops the picture. Once
    // design mode ends, ReleaseResource does.
    scene.Designing = true;
    obj->Fx = 70;
    Render(obj);
    EXPECT_NE(obj->DibObject(), nullptr) << "nothing is released in design mode";
    obj->ReleaseResource();
    EXPECT_NE(obj->DibObject(), nullptr);
    scene.Designing = false;
    obj->ReleaseResource();
    EXPECT_EQ(obj->DibObject(), nullptr);
}

TEST_F(AutoDieTest, ObjectRecordRoundTripsThroughASavedScene)
{
    const QString path = folder.FilePath(QStringLiteral("draw.gmf"));
    QString text;
    {
        TVXScene source;
        source.SetViewTo(64, 64);
        auto obj = std::make_unique<TVXObjDraw>();
        obj->FName = QStringLiteral("Tiles");
        obj->FID = int16_t(source.AddDib(ProbePicture(4, 2), QString()));
        obj->FAutoDie = true;
        obj->FRepeat = 4;
        obj->FRepSpace = -3;
        // Orient 7 and a negative left margin also survive the trip.
        obj->FOrient = 7;
        obj->FCollideRect = {-1, 2, 30, 40};
        obj->SetSize(4, 20);
        // The text is taken before the object is added to the scene. The loaded object's text must
        // match it exactly.
        text = obj->PropertiesToText();
        source.AddObject(std::move(obj));
        ASSERT_TRUE(source.SaveToFile(path));
    }
    ASSERT_TRUE(scene.LoadFromFile(path));
    ASSERT_EQ(scene.ObjectCount(), 1);
    auto* obj = dynamic_cast<TVXObjDraw*>(scene.Objects()[0].get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->PropertiesToText(), text);
}

} // namespace
} // namespace mirelo
