// How a kind is added, shown by one: TExampleStars, a star field with twenty
// settings, lives in this file the way a real kind lives in its own header
// and source. It declares its settings once (its property table), gives its
// descriptor (KindInfo) and is registered with one line; the property text,
// the object record, SetValue and GetValue (and so script lines), the listed
// codes and clones then all follow from the table.

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mirelo {
namespace {

// ---- The kind's own header and source ----

// A code that is no kind of the kind table, so the test owns it.
constexpr uint8_t kExampleStars = 222;

class TExampleStars : public TVXObjBase {
public:
    TExampleStars() { FStyle = kExampleStars; }

    static TVXKindInfo KindInfo()
    {
        return VXKinds::KindOf<TExampleStars>(kExampleStars, QStringLiteral("TExampleStars"),
                                              {.DrawingObject = true, .NoScenePicture = true});
    }

    const TVXPropertyTable& PropertyTable() const override
    {
        using K = TExampleStars;
        static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
            // Plain settings: the text key, the code, the field; nothing else to say.
            Prop<&K::FStarCount>(pcCount, u"Count").Default(50).Set<&K::SetStarCount>(),
            Prop<&K::FSpeed>(pcSpeed, u"Speed").Default(1),
            Prop<&K::FTurbulence>(pcTurbulence, u"Turbulence"),
            Prop<&K::FRandom>(pcRandom, u"Random"),
            Prop<&K::FSparkle>(pcSparkle, u"Sparkle"),
            Prop<&K::FFaded>(pcFaded, u"Faded"),
            Prop<&K::FLifeTime>(pcLifeTime, u"LifeTime").Default(100),
            Prop<&K::FFrames>(pcFrames, u"Frames").Default(1),
            Prop<&K::FInterval>(pcInterval, u"Interval"),
            // Colours are "$00BBGGRR" in the text.
            Prop<&K::FColor>(pcColor, u"Color").Color(),
            Prop<&K::FBlinkColor>(pcBlinkColor, u"BlinkColor").Color(),
            // Script values kept within a range.
            Prop<&K::FOpacityStep>(pcStep, u"Step").Clamp(0, 100),
            Prop<&K::FOrient>(pcOrientation, u"Orient").Clamp(0, 1),
            Prop<&K::FPerspective>(pcPerspective, u"Perspective").Default(0.5),
            Prop<&K::FUseImage>(pcUseImages, u"UseImage"),
            Prop<&K::FName2>(pcTagString, u"Caption"),
            // A rectangle stored as one line and reached as four codes.
            Prop<&K::FRegion>(0, u"Region"),
            Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
            Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
            Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
            Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
            // Answered but not listed; read-only from a member function.
            Prop<&K::FRebirths>(pcRebirth, u"Rebirths").Unlisted(),
            Prop(pcIsEmpty).Get<&K::IsEmpty>(),
        });
        return table;
    }

    // A setting that needs code: the count is kept within 0..1000 and
    // rebuilds the stars.
    void SetStarCount(int32_t value)
    {
        FStarCount = std::clamp(value, 0, 1000);
        ++FRebuilt;
    }
    bool IsEmpty() const { return FStarCount == 0; }

    int32_t FStarCount = 50;
    float FSpeed = 1;
    int16_t FTurbulence = 0;
    bool FRandom = false;
    bool FSparkle = false;
    bool FFaded = true;
    int32_t FLifeTime = 100;
    uint8_t FFrames = 1;
    int32_t FInterval = 0;
    uint32_t FColor = 0x00FFFFFF;
    uint32_t FBlinkColor = 0;
    int32_t FOpacityStep = 10;
    uint8_t FOrient = 0;
    double FPerspective = 0.5;
    bool FUseImage = false;
    QString FName2;
    TRectF FRegion;
    int32_t FRebirths = 0;
    int32_t FRebuilt = 0;
};

// ---- Tests ----

class ExampleKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.EnableExecuteCode = true;
    }

    // The layer's registration line, for this test only.
    testing::TScopedKind registration {TExampleStars::KindInfo()};
    TVXScene scene;
};

TEST_F(ExampleKind, TheDescriptorGivesTheFacts)
{
    const TVXKindInfo* info = VXKinds::Find(kExampleStars);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ClassName, QStringLiteral("TExampleStars"));
    TExampleStars stars;
    EXPECT_TRUE(stars.IsDrawingObject());
    EXPECT_FALSE(stars.IsGroupLike());
}

TEST_F(ExampleKind, ThePropertyTextFollowsTheTableAfterTheBaseLines)
{
    TExampleStars stars;
    stars.FColor = 0x00123456;
    stars.FRegion = {1, 2, 30.5f, 40};
    stars.FName2 = QStringLiteral("night");
    const QString text = stars.PropertiesToText();
    const QString base = TVXObjBase().PropertiesToText();
    ASSERT_TRUE(text.startsWith(base));
    EXPECT_EQ(text.mid(base.size()).split(QChar(13), Qt::SkipEmptyParts),
              (QStringList {"Count:50", "Speed:1.00", "Turbulence:0", "Random:0", "Sparkle:0", "Faded:1",
                            "LifeTime:100", "Frames:1", "Interval:0", "Color:$00123456", "BlinkColor:$00000000",
                            "Step:10", "Orient:0", "Perspective:0.50", "UseImage:0", "Caption:night",
                            "Region:1.00,2.00,30.50,40.00", "Rebirths:0"}));
}

TEST_F(ExampleKind, TheRecordRoundTripsByteForByte)
{
    TExampleStars stars;
    stars.FName = QStringLiteral("Sky");
    stars.FStarCount = 7;
    stars.FSpeed = 2.5f;
    stars.FColor = 0x00ABCDEF;
    stars.FOrient = 1;
    stars.FRegion = {5, 6, 7, 8};
    stars.FName2 = QStringLiteral("a:b");
    const QByteArray record = testing::RecordOf(stars);

    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = scene.ReadAnObject(stream, SceneFile::Version);
    ASSERT_TRUE(read);
    auto* back = dynamic_cast<TExampleStars*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FStarCount, 7);
    EXPECT_EQ(back->FColor, 0x00ABCDEFu);
    EXPECT_EQ(back->FName2, QStringLiteral("a:b"));
    // Reading stores straight into the fields: no setter ran.
    EXPECT_EQ(back->FRebuilt, 0);
    EXPECT_EQ(testing::RecordOf(*back), record);
}

TEST_F(ExampleKind, TextThatDoesNotConvertGivesTheDefaults)
{
    TExampleStars stars;
    stars.FStarCount = 3;
    stars.FPerspective = 9;
    stars.SetPropertyFromText(QStringLiteral("Count"), QStringLiteral("many"));
    stars.SetPropertyFromText(QStringLiteral("Perspective"), QStringLiteral("x"));
    stars.SetPropertyFromText(QStringLiteral("Speed"), QStringLiteral("0,75"));
    stars.SetPropertyFromText(QStringLiteral("count"), QStringLiteral("9")); // keys compare with case
    EXPECT_EQ(stars.FStarCount, 50);
    EXPECT_EQ(stars.FPerspective, 0.5);
    EXPECT_FLOAT_EQ(stars.FSpeed, 0.75f);
}

TEST_F(ExampleKind, ScriptsReachTheSettingsByCode)
{
    auto owned = std::make_unique<TExampleStars>();
    owned->FName = QStringLiteral("Sky");
    auto* stars = static_cast<TExampleStars*>(scene.AddObject(std::move(owned)));
    ExecuteMacroText(scene, nullptr,
                     QStringLiteral("Sky.Count := 2000\nSky.Step := 250\nSky.Orientation := -3\n"
                                    "Sky.Color := 16711680\nSky.RegionRight := 12.5\nSky.Sparkle := 2\n"
                                    "Sky.TagString := \"stars\"\nSky.IsEmpty := 1"));
    EXPECT_EQ(stars->FStarCount, 1000); // through the setter
    EXPECT_EQ(stars->FRebuilt, 1);
    EXPECT_EQ(stars->FOpacityStep, 100); // clamped
    EXPECT_EQ(stars->FOrient, 0);
    EXPECT_EQ(stars->FColor, 0x00FF0000u);
    EXPECT_FLOAT_EQ(stars->FRegion.Right, 12.5f);
    EXPECT_TRUE(stars->FSparkle);
    EXPECT_EQ(stars->FName2, QStringLiteral("stars"));

    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    EXPECT_EQ(stars->GetValue(pcCount, number, text, object), TValueKind::Number);
    EXPECT_EQ(number, 1000);
    EXPECT_EQ(stars->GetValue(pcTagString, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("stars"));
    EXPECT_EQ(stars->GetValue(pcIsEmpty, number, text, object), TValueKind::Number);
    EXPECT_EQ(number, 0);
    // The base's codes still answer.
    EXPECT_EQ(stars->GetValue(pcName, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("Sky"));
}

TEST_F(ExampleKind, ListedCodesFollowTheBaseAndLeaveOutTheUnlisted)
{
    TExampleStars stars;
    TDataStringList list;
    stars.GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    ASSERT_EQ(list.Count(), base.Count() + 21);
    EXPECT_EQ(list.GetData(base.Count()), pcCount);
    EXPECT_EQ(list.GetItems(base.Count() + 20), PropertyName(pcIsEmpty));
    for (int32_t i = 0; i < list.Count(); ++i)
        EXPECT_NE(list.GetData(i), pcRebirth);
}

TEST_F(ExampleKind, ACloneCopiesEverySetting)
{
    auto owned = std::make_unique<TExampleStars>();
    owned->FName = QStringLiteral("Sky");
    owned->FStarCount = 9;
    owned->FColor = 0x00010203;
    owned->FRegion = {1, 1, 2, 2};
    owned->FName2 = QStringLiteral("copied");
    TVXObjBase* source = scene.AddObject(std::move(owned));
    auto* copy = dynamic_cast<TExampleStars*>(scene.NewFrom(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FStarCount, 9);
    EXPECT_EQ(copy->FColor, 0x00010203u);
    EXPECT_EQ(copy->FRegion, (TRectF {1, 1, 2, 2}));
    EXPECT_EQ(copy->FName2, QStringLiteral("copied"));
    EXPECT_EQ(copy->FRebuilt, 0);
}

} // namespace
} // namespace mirelo
