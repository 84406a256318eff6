// The distortion twins (kinds 7 and 6): the record with its wave table, the
// property text and codes with the period and step limits, the wave height
// and phase, column and row offsets, shear and the mask by pixel probes,
// drift in the region, and links: a rendered link object, and the links that
// would make a distortion draw itself refused.

#include "objects/vx_distort.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_group.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "picture_helpers.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

using testing::ProbeColor;
using testing::ProbePicture;

// The table of the Part's example: period 10, height 15.
TLinePoint ExampleWave()
{
    // Entries 0 and 10 are both 0, so the wave closes at period 10; they span 9 - (-6) = 15, the
    // height the tests expect in FMaxAmplify.
    TLinePoint line {};
    const int16_t entries[] = {0, 3, 6, 9, 6, 3, 0, -3, -6, -3, 0};
    for (size_t i = 0; i < std::size(entries); ++i)
        line[i] = entries[i];
    return line;
}

// Each test has a 64 x 64 scene picture and view, so every probe below falls inside it.
class DistortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetDibAttr(64, 64);
        Scene.SetViewTo(64, 64);
    }

    // Builds a distortion over a w x h probe picture at (x, y) and hands it to the scene;
    // UpdateLocalRect runs after the position is set so the bounds match it.
    template<typename K>
    K* Place(int32_t w, int32_t h, float x, float y)
    {
        auto obj = std::make_unique<K>();
        obj->FName = QStringLiteral("Wave");
        obj->FID = int16_t(Scene.AddDib(ProbePicture(w, h), QString()));
        obj->SetDibObject(Scene.GetDib(obj->FID));
        obj->Fx = x;
        obj->Fy = y;
        obj->UpdateLocalRect();
        return static_cast<K*>(Scene.AddObject(std::move(obj)));
    }

    // Draws only this object into a fresh context, so every pixel not written stays 0.
    static std::unique_ptr<TVXDibContext> Render(TVXObjBase& obj) { return testing::RenderAlone(obj); }

    TVXScene Scene;
};

TEST_F(DistortTest, RecordCarriesTheWaveTableAndRoundTripsByteForByte)
{
    TVXObjDistortX obj;
    obj.FName = QStringLiteral("Ripple");
    obj.FDx = 1.5f;
    obj.FRegion = {1, 2, 300, 400.5f};
    obj.FFlip = true;
    // Period 40, step 3 and shear distance 30 are set through setters, which keep the period and
    // step limits.
    obj.SetMaxLine(40);
    obj.SetLineIncreament(3);
    obj.FAngle = 12.25f;
    obj.FSkew = true;
    obj.SetSkewDistance(30);
    obj.FLinkObjName = QStringLiteral("Nobody");
    obj.FMask = {};
    obj.FMask.StartValue = 1;
    obj.FMask.EndValue = 0.25f;
    obj.FMask.MaxPos = 0.5f;
    // Entries 1000 and 2048 lie far past the period, showing that the whole table is stored, not
    // just the used part.
    TLinePoint line = ExampleWave();
    line[2048] = -32768;
    line[1000] = 1234;
    obj.SetTheLine(line);

    const QString text = obj.PropertiesToText();
    // The distortion's property lines follow the base object's, so only the end of the text is
    // checked; the mask is written as four numbers, each with a trailing comma.
    EXPECT_TRUE(text.endsWith(QStringLiteral("DX:1.50\rDY:0.00\rFlip:1\rRegion:1.00,2.00,300.00,400.50\r"
                                             "LineIncrease:3\rMaxPoint:40\rAngle:12.25\rSkew:1\rSkewDis:30.00\r"
                                             "Link:Nobody\rMask:1.00,0.25,0.00,0.50,\r")))
        << text.toStdString();

    const QByteArray record = testing::RecordOf(obj);
    // The record ends with the table, so it must be longer than the table alone.
    ASSERT_GT(record.size(), TVXObjDistort::LineRecordSize);
    // The table closes the record: entry 0 first, entry 2048 last, little-endian.
    EXPECT_EQ(record.right(2), QByteArray("\x00\x80", 2));
    EXPECT_EQ(record.mid(record.size() - TVXObjDistort::LineRecordSize + 2, 2), QByteArray("\x03\x00", 2));

    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjDistortX*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TheLine(), line);
    // The height is worked out on reading from entries 0..40 only, so 1234 and -32768 are left out
    // and it stays 9 - (-6) = 15.
    EXPECT_EQ(back->FMaxAmplify, 15) << "only entries 0..40 count";
    // After reading a record with FSkew set, FSkewOrient comes back as 1.
    EXPECT_EQ(back->FSkewOrient, 1);
    EXPECT_EQ(testing::RecordOf(*back), record);

    // A record whose table is cut short is refused.
    TMemoryStream cut(record.left(record.size() - 1));
    EXPECT_THROW(Scene.ReadAnObject(cut, SceneFile::Version), EReadError);
}

TEST_F(DistortTest, PeriodAndStepStayInTheirLimitsFromScriptsAndFiles)
{
    TVXObjDistortY obj;
    // Default period 10, step 1 and shear orientation 0, before any value is set.
    EXPECT_EQ(obj.FDMax, 10);
    EXPECT_EQ(obj.FDl, 1);
    EXPECT_EQ(obj.FSkewOrient, 0);
    struct TCase {
        int32_t Code;
        double Set;
        double Read;
    };
    // Cases run in order on one object, so each depends on the last: period 1 rises to 2, 5000
    // drops to 2048; with period 6, step 5 drops to 3 and step 0 rises to 1; 2.5 becomes period 2,
    // so step 2 drops to 1; shear distance is held to -89..89, and flip 3 and skew 0.5 both read
    // 1.
    const TCase cases[] = {
        {pcMaxPoint, 1, 2},        {pcMaxPoint, 5000, 2048}, {pcMaxPoint, 6, 6},
        {pcLineIncreasement, 5, 3}, {pcLineIncreasement, 0, 1}, {pcMaxPoint, 2.5, 2},
        {pcLineIncreasement, 2, 1}, {pcSkewDistance, 120, 89}, {pcSkewDistance, -100, -89},
        {pcDX, 2.5, 2.5},          {pcRegionBottom, 7, 7},    {pcFlip, 3, 1},
        {pcAngle, -45, -45},       {pcSkew, 0.5, 1},
    };
    for (const TCase& c : cases) {
        obj.SetValue(uint16_t(c.Code), c.Set, QString(), nullptr);
        double n = -1;
        QString t;
        TVXObjBase* none = nullptr;
        // Each of these codes reads back as a number, written into n.
        EXPECT_EQ(obj.GetValue(uint16_t(c.Code), n, t, none), TValueKind::Number) << c.Code;
        EXPECT_EQ(n, c.Read) << "code " << c.Code << " set to " << c.Set;
    }
    // With period 6 a script step of 5 is lowered to 6 div 2 = 3.
    obj.SetValue(pcMaxPoint, 6, QString(), nullptr);
    obj.SetValue(pcLineIncreasement, 5, QString(), nullptr);
    EXPECT_EQ(obj.FDl, 3) << "the step is lowered to the period div 2";

    // The link name is kept as text even though no object named Other exists, and reads back as
    // Text.
    obj.SetValue(pcLinkWith, 0, QStringLiteral("Other"), nullptr);
    double n = 0;
    QString t;
    TVXObjBase* none = nullptr;
    EXPECT_EQ(obj.GetValue(pcLinkWith, n, t, none), TValueKind::Text);
    EXPECT_EQ(t, QStringLiteral("Other"));

    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    TDataStringList list;
    obj.GetPropsToList(list);
    // The codes the distortion adds after the base object's, in the order the list must hold them.
    const int32_t codes[] = {19, 20, 21, 22, 23, 24, 25, 32, 33, 125, 271, 272, 74};
    ASSERT_EQ(list.Count(), base.Count() + int32_t(std::size(codes)));
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), codes[i]);

    // Property texts from a file: no modulo by zero, no entry past the table.
    struct TTextCase {
        const char* MaxPoint;
        const char* Step;
        int16_t Period;
        uint16_t Increment;
    };
    // Property text bypasses the half-period rule: period 100 keeps step 70 and period 40 keeps
    // step 0; a period below 2, negative or not a number becomes 2, one over 2048 becomes 2048,
    // and a step that is not a number becomes 1.
    const TTextCase texts[] = {
        {"0", "1", 2, 1}, {"-7", "3", 2, 3}, {"99999", "9", 2048, 9}, {"x", "x", 2, 1}, {"100", "40", 100, 40},
        {"100", "70", 100, 70}, {"40", "0", 40, 0},
    };
    for (const TTextCase& c : texts) {
        TVXObjDistortX source;
        source.FName = QStringLiteral("Stored");
        QString text = source.PropertiesToText();
        // These replacements need the default text to contain LineIncrease:1 and MaxPoint:10
        // exactly, since the default period is 10 and the default step 1.
        text.replace(QStringLiteral("LineIncrease:1\r"), QStringLiteral("LineIncrease:%1\r").arg(c.Step));
        text.replace(QStringLiteral("MaxPoint:10\r"), QStringLiteral("MaxPoint:%1\r").arg(c.MaxPoint));
        TMemoryStream record;
        // A record is built by hand: the header fields, the text length counting the closing NUL,
        // the Latin-1 text, and a table of LineRecordSize bytes, all 0x01.
        record.WriteValue<int16_t>(-1);
        record.WriteU8(kind::DistortX);
        record.WriteU16(0);
        const QByteArray bytes = text.toLatin1() + '\0';
        record.WriteU16(uint16_t(bytes.size()));
        record.WriteBytes(bytes);
        record.WriteBytes(QByteArray(TVXObjDistort::LineRecordSize, '\x01'));
        // Rewound so that reading starts at the header just written.
        record.SetPosition(0);
        std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(record, SceneFile::Version);
        auto* back = dynamic_cast<TVXObjDistort*>(read.get());
        ASSERT_NE(back, nullptr) << c.MaxPoint;
        EXPECT_EQ(back->FDMax, c.Period) << c.MaxPoint;
        EXPECT_EQ(back->FDl, c.Increment) << c.MaxPoint << " / " << c.Step;
        TVXDibContext context(8, 8);
        // Five thousand frames, even with step 0 or a step above half the period, must neither
        // divide by zero nor leave the phase outside 0..FDMax.
        for (int i = 0; i < 5000; ++i)
            back->Action(context);
        EXPECT_GE(back->FDLine, 0);
        EXPECT_LE(back->FDLine, back->FDMax);
    }
}

TEST_F(DistortTest, MaskTextNeedsFourParts)
{
    TVXObjDistortX obj;
    obj.SetPropertyFromText(QStringLiteral("Mask"), QStringLiteral("1,0,0.2,0.8,"));
    EXPECT_EQ(obj.FMask.EndValue, 0);
    EXPECT_FLOAT_EQ(obj.FMask.MinPos, 0.2f);
    obj.SetPropertyFromText(QStringLiteral("Mask"), QStringLiteral("0.5,0.5,0.1"));
    EXPECT_EQ(obj.FMask.StartValue, 1) << "three parts leave the mask as it was";
    obj.SetPropertyFromText(QStringLiteral("Mask"), QStringLiteral("a,b,c,d"));
    EXPECT_EQ(obj.FMask.StartValue, 1);
    EXPECT_EQ(obj.FMask.EndValue, 1);
    EXPECT_EQ(obj.FMask.MinPos, 0);
    EXPECT_EQ(obj.FMask.MaxPos, 1);
}

TEST_F(DistortTest, WaveHeightAndThePhaseCycle)
{
    TVXObjDistortX obj;
    obj.SetTheLine(ExampleWave());
    EXPECT_EQ(obj.FMaxAmplify, 15);
    TVXDibContext context(8, 8);
    std::vector<int32_t> phases;
    for (int i = 0; i < 12; ++i) {
        phases.push_back(obj.FDLine);
        obj.Action(context);
    }
    // With step 1 the phase reaches the period itself, 10, before it returns to 0, so one cycle
    // holds 11 phases.
    EXPECT_EQ(phases, (std::vector<int32_t> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
}

// A stored step above half the period is the scene's animation: it is kept
// through reading, every frame, a clone and the text written back, and the
// strips read the table at the phase modulo the period.
TEST_F(DistortTest, AStoredStepAboveHalfThePeriodIsKept)
{
    // A 12 x 3 picture at (10, 20), wider than the period, so columns 10 and 11 reuse entries from
    // the start of the table.
    auto* x = Place<TVXObjDistortX>(12, 3, 10, 20);
    x->SetTheLine(ExampleWave());
    // Text setters are used because they keep a step of 7 with period 10, which a script would
    // lower to 5; Changed() then runs after both values are in.
    x->SetPropertyFromText(QStringLiteral("MaxPoint"), QStringLiteral("10"));
    x->SetPropertyFromText(QStringLiteral("LineIncrease"), QStringLiteral("7"));
    x->Changed();
    EXPECT_EQ(x->FDl, 7);
    TVXDibContext frame(8, 8);
    std::vector<int32_t> phases;
    for (int i = 0; i < 4; ++i) {
        x->Action(frame);
        phases.push_back(x->FDLine);
    }
    // From phase 0, 0 + 7 = 7; 7 + 7 = 14 passes 10, so the phase goes back to 0 instead of to 14
    // mod 10 = 4.
    EXPECT_EQ(phases, (std::vector<int32_t> {7, 0, 7, 0}));
    EXPECT_TRUE(x->PropertiesToText().contains(QStringLiteral("\rLineIncrease:7\rMaxPoint:10\r")));

    // A copy made through the kind registry keeps the step of 7 too.
    const std::unique_ptr<TVXObjBase> clone = VXKinds::Find(kind::DistortX)->Copy(*x);
    EXPECT_EQ(static_cast<TVXObjDistort&>(*clone).FDl, 7);

    // Phase 7: column c moves down by entry (c + 7) mod 10.
    x->Action(frame);
    ASSERT_EQ(x->FDLine, 7);
    const TLinePoint line = ExampleWave();
    auto context = Render(*x);
    for (int32_t c = 0; c < 12; ++c) {
        // Column 0 uses entry (0 + 7) mod 10 = 7, which is -3, so its top pixel lands at y 17.
        const int32_t d = line[size_t((c + 7) % 10)];
        EXPECT_EQ(context->Bitmap()->Pixel(10 + c, 20 + d), ProbeColor(c, 0)) << "column " << c;
    }

    // A script's step is still held to half the period.
    x->SetValue(pcLineIncreasement, 7, QString(), nullptr);
    EXPECT_EQ(x->FDl, 5);
}

TEST_F(DistortTest, ColumnsAndRowsMoveByTheirWaveEntries)
{
    // X kind, period 4, phase 1: column c moves down by entry (c + 1) mod 4.
    TLinePoint line {};
    line[0] = 0;
    line[1] = 2;
    line[2] = 4;
    line[3] = 1;
    auto* x = Place<TVXObjDistortX>(6, 3, 10, 20);
    x->SetTheLine(line);
    // FDLine is set directly so the render shows one fixed phase with no Action call.
    x->SetMaxLine(4);
    x->FDLine = 1;
    auto context = Render(*x);
    for (int32_t c = 0; c < 6; ++c) {
        // Column 0 uses entry 1 = 2, so its rows land at y 22..24; column 3 uses entry (3 + 1) mod
        // 4 = 0 and stays at y 20.
        const int32_t d = line[size_t((c + 1) % 4)];
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_EQ(context->Bitmap()->Pixel(10 + c, 20 + d + r), ProbeColor(c, r)) << "column " << c << " row " << r;
        // A strip shifted down leaves the pixel just above it empty; strips that do not move have
        // no such pixel to check.
        if (d > 0) {
            EXPECT_EQ(context->Bitmap()->Pixel(10 + c, 20 + d - 1), 0u) << "column " << c << " above its strip";
        }
    }

    // Y kind, same table, phase 3: row r moves right by entry (r + 3) mod 4.
    auto* y = Place<TVXObjDistortY>(5, 4, 30, 5);
    y->SetTheLine(line);
    y->SetMaxLine(4);
    y->FDLine = 3;
    context = Render(*y);
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t d = line[size_t((r + 3) % 4)];
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(context->Bitmap()->Pixel(30 + d + c, 5 + r), ProbeColor(c, r)) << "row " << r << " column " << c;
    }
}

TEST_F(DistortTest, ShearMaskFlipAndCulling)
{
    // 45 degrees of shear: column c lies c - width / 2 lower.
    auto* obj = Place<TVXObjDistortX>(8, 2, 20, 20);
    obj->FSkew = true;
    obj->SetSkewDistance(45);
    auto context = Render(*obj);
    for (int32_t c = 0; c < 8; ++c)
        EXPECT_EQ(context->Bitmap()->Pixel(20 + c, 20 + (c - 4)), ProbeColor(c, 0)) << c;

    // A mask from 1 to 0 fades the strips; the last one (opacity 0) is left out.
    obj->FSkew = false;
    obj->FMask.StartValue = 1;
    obj->FMask.EndValue = 0;
    obj->FMask.MaxPos = 1;
    context = Render(*obj);
    EXPECT_EQ(context->Bitmap()->Pixel(20, 20), ProbeColor(0, 0));
    const uint32_t middle = context->Bitmap()->Pixel(24, 20);
    EXPECT_GT(middle >> 24, 100u);
    EXPECT_LT(middle >> 24, 160u);
    // With a start of 0 as well, the first and last columns are both left empty.
    obj->FMask.StartValue = 0;
    context = Render(*obj);
    EXPECT_EQ(context->Bitmap()->Pixel(20, 20), 0u);
    EXPECT_EQ(context->Bitmap()->Pixel(27, 20), 0u);

    // Mirrored: column 0 of the picture lands on the right.
    obj->FMask.StartValue = 1;
    obj->FMask.EndValue = 1;
    obj->SetFlipX(-1);
    context = Render(*obj);
    EXPECT_EQ(context->Bitmap()->Pixel(27, 20), ProbeColor(0, 0));
    EXPECT_EQ(context->Bitmap()->Pixel(20, 20), ProbeColor(7, 0));

    // Culling on the strips' axis: a wave height that reaches past the
    // context's bottom draws nothing.
    obj->SetFlipX(1);
    // Every entry is 0 but entry 1, which is 50; after this render the pixel at (20, 20) stays
    // empty.
    TLinePoint tall {};
    tall[1] = 50;
    obj->SetTheLine(tall);
    context = Render(*obj);
    EXPECT_EQ(context->Bitmap()->Pixel(20, 20), 0u);
}

TEST_F(DistortTest, DriftBouncesInsideTheRegionAndFlips)
{
    // A 4 x 4 object at x 10 drifting by 2 a frame, inside a region whose right edge is 13, with
    // flipping on.
    auto* obj = Place<TVXObjDistortY>(4, 4, 10, 10);
    obj->FDx = 2;
    obj->FRegion = {0, 0, 13, 100};
    obj->FFlip = true;
    TVXDibContext context(8, 8);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        obj->Action(context);
        xs.push_back(obj->XPos());
    }
    // The object moves right twice to 12 and 14, then turns and moves left to 12 and 10; because
    // FFlip is set the turn also mirrors it, leaving FFlipX at -1.
    EXPECT_EQ(xs, (std::vector<float> {12, 14, 12, 10}));
    EXPECT_EQ(obj->FFlipX, -1);
    // Moving by 5 shifts the region too, so its right edge goes from 13 to 18.
    obj->ChangePosition({5, 0});
    EXPECT_EQ(obj->FRegion.Right, 18) << "the region scrolls with the object";
}

class DistortLinkTest : public DistortTest {
protected:
    // A 3 x 2 picture object at (5, 7).
    TVXObjDraw* AddPicture(const QString& name)
    {
        // A 3 x 2 probe picture at (5, 7), away from every distortion, so its pixels can only
        // reach a distortion's place by being drawn through a link.
        auto pic = std::make_unique<TVXObjDraw>();
        pic->FName = name;
        pic->FID = int16_t(Scene.AddDib(ProbePicture(3, 2), QString()));
        pic->SetDibObject(Scene.GetDib(pic->FID));
        pic->Fx = 5;
        pic->Fy = 7;
        pic->UpdateLocalRect();
        return static_cast<TVXObjDraw*>(Scene.AddObject(std::move(pic)));
    }
};

TEST_F(DistortLinkTest, ALinkedObjectIsRenderedAsTheSource)
{
    AddPicture(QStringLiteral("Pic"));
    auto* obj = Place<TVXObjDistortX>(8, 8, 30, 30);
    // The lower-case name matches the object named Pic.
    obj->SetLinkObject(QStringLiteral("pic"));
    ASSERT_NE(obj->LinkObject(), nullptr);
    EXPECT_EQ(obj->FID, -1) << "the scene picture is dropped for good";
    // The distortion takes the link object's 3 x 2 size and draws its pixels at (30, 30), while
    // the picture itself keeps x 5 after the render.
    auto context = Render(*obj);
    EXPECT_EQ(obj->Width(), 3);
    EXPECT_EQ(obj->Height(), 2);
    EXPECT_EQ(context->Bitmap()->Pixel(30, 30), ProbeColor(0, 0));
    EXPECT_EQ(context->Bitmap()->Pixel(32, 31), ProbeColor(2, 1));
    EXPECT_EQ(Scene.GetObjectName(QStringLiteral("Pic"))->XPos(), 5) << "the link object is put back";

    // The link object goes: the distortion shows nothing once scenes free it.
    Scene.DeleteThis(Scene.GetObjectName(QStringLiteral("Pic")));
    Scene.FreeMarkedObjects();
    TVXDibContext frame(8, 8);
    obj->Action(frame);
    EXPECT_EQ(obj->LinkObject(), nullptr);
    context = Render(*obj);
    EXPECT_EQ(context->Bitmap()->Pixel(30, 30), 0u);
}

TEST_F(DistortLinkTest, LinksThatWouldDrawTheDistortionItselfAreRefused)
{
    // To itself.
    auto* a = Place<TVXObjDistortX>(4, 4, 0, 0);
    a->FName = QStringLiteral("A");
    // A distortion cannot name itself as its link.
    a->SetLinkObject(QStringLiteral("A"));
    EXPECT_EQ(a->LinkObject(), nullptr);

    // Through a chain: B links to A, then A to B.
    auto* b = Place<TVXObjDistortY>(4, 4, 10, 0);
    b->FName = QStringLiteral("B");
    // B may show A, but A may then not show B, since A would end up drawing itself.
    b->SetLinkObject(QStringLiteral("A"));
    ASSERT_EQ(b->LinkObject(), a);
    a->SetLinkObject(QStringLiteral("B"));
    EXPECT_EQ(a->LinkObject(), nullptr);

    // To a group that holds it.
    auto group = std::make_unique<TVXObjGroup>();
    group->FName = QStringLiteral("G");
    auto* g = static_cast<TVXObjGroup*>(Scene.AddObject(std::move(group)));
    auto member = std::make_unique<TVXObjDistortX>();
    member->FName = QStringLiteral("Inner");
    auto* inner = static_cast<TVXObjDistortX*>(g->AddObject(std::move(member)));
    inner->SetLinkObject(QStringLiteral("G"));
    EXPECT_EQ(inner->LinkObject(), nullptr);

    // A link made before the loop closed draws nothing when it comes round.
    a->FLinkObjName.clear();
    a->SetLinkObject(QString());
    AddPicture(QStringLiteral("Pic"));
    a->SetLinkObject(QStringLiteral("Pic"));
    ASSERT_NE(a->LinkObject(), nullptr);
    auto context = Render(*b);
    // B sits at (10, 0), so the picture's first pixel shows there, through A.
    EXPECT_EQ(context->Bitmap()->Pixel(10, 0), ProbeColor(0, 0)) << "B shows A, which shows the picture";
}

} // namespace
} // namespace mirelo
