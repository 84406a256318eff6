// The character object: where its file is looked for, what it takes from the
// file and gives the player, its property text and codes, the object record
// through a saved scene, clones, hit tests, drawing and hot regions.

#include "character_stage.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using testing::GuideGestures;
using testing::TCharacterStage;
using testing::TRecordingRunner;

// Reads a code as a number (or its text).
double Number(TVXObjBase& obj, int32_t code)
{
    // Only the number is returned. The value kind is not checked, so a text-only code reads as 0.
    double n = 0;
    QString t;
    TVXObjBase* o = nullptr;
    obj.GetValue(uint16_t(code), n, t, o);
    return n;
}

QString Text(TVXObjBase& obj, int32_t code)
{
    double n = 0;
    QString t;
    TVXObjBase* o = nullptr;
    // The code is also printed so that a failing case can be told apart from the others.
    EXPECT_EQ(obj.GetValue(uint16_t(code), n, t, o), TValueKind::Text) << code;
    return t;
}

void Set(TVXObjBase& obj, int32_t code, double n, const QString& t = QString())
{
    // No object is passed along with the value.
    obj.SetValue(uint16_t(code), n, t, nullptr);
}

// Gesture lists of different lengths, to tell which file was opened.
std::vector<testing::TCharGestureLine> Gestures(int32_t count)
{
    // Cuts the guide list down to count lines. Different counts let a test tell which file was
    // loaded.
    auto all = GuideGestures();
    all.resize(size_t(count));
    return all;
}

class CharacterObject : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(stage.Loaded); }
    TCharacterStage stage;
    TVXScene& scene = stage.scene;
};

// Each case writes files that differ in gesture count, sets the scene's character folder and
// checks which file the object loads. A gesture count of 0 means that no file loads.
TEST_F(CharacterObject, TheFileIsLookedForInTheSceneFolderThenTheCharacterFolderThenAsNamed)
{
    platform::TTempFolder outside(QStringLiteral("mirelo-outside"));
    ASSERT_TRUE(outside.Valid());
    const QString chars = stage.folder.FilePath(QStringLiteral("chars/"));
    struct TCase {
        const char* Name;
        std::function<void()> Setup;
        QString Path;
        QString CharacterPath;
        int32_t Gestures; // of the file opened; 0: none opened
    };
    // Writes a version-3 file into the given subfolder of the stage folder, or into the stage
    // folder itself when no subfolder is given.
    const auto write = [&](const QString& name, int32_t gestures, const QString& sub = QString()) {
        ASSERT_FALSE(stage.WriteCharacter(name, Gestures(gestures), TDibCharacter::kVersion3, sub).isEmpty());
    };
    const std::vector<TCase> cases = {
        {"scene folder", [&] { write("guide.chr", 6); }, "guide.chr", "", 6},
        {"the name part of a Windows path, any letter case", [&] { write("guide.chr", 6); },
            "C:\\Course\\GUIDE.CHR", "", 6},
        {"the scene folder before the character folder",
            [&] {
                write("guide.chr", 6);
                write("guide.chr", 2, "chars");
            },
            "guide.chr", chars, 6},
        {"the character folder", [&] { write("guide.chr", 2, "chars"); }, "guide.chr", chars, 2},
        {"no character folder: only the scene folder", [&] { write("guide.chr", 2, "chars"); }, "guide.chr", "", 0},
        {"the name itself, inside the content folders", [&] { write("guide.chr", 3, "lib"); }, "lib\\guide.chr", chars,
            3},
        {"the name itself is not tried without a character folder", [&] { write("guide.chr", 3, "lib"); },
            "lib/guide.chr", "", 0},
        {"a name leaving the content folders", [&] { write("guide.chr", 3, "lib"); }, "../lib/guide.chr", chars, 0},
        {"an absolute name outside the content folders",
            [&] {
                QFile f(outside.FilePath(QStringLiteral("far.chr")));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(test::TCharFileBuilder().Build(TDibCharacter::kVersion3, Gestures(3)));
            },
            outside.FilePath(QStringLiteral("far.chr")), chars, 0},
        {"a name that is not there", [] {}, "none.chr", chars, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The folder is emptied before each case, so files written by an earlier case cannot be
        // found.
        QDir(stage.folder.Path()).removeRecursively();
        QDir().mkpath(stage.folder.Path());
        c.Setup();
        // An empty CharacterPath leaves only the scene folder to search.
        scene.CharacterPath = c.CharacterPath;
        TVXObjCharacter obj;
        obj.SetParent(&scene);
        obj.FPath = c.Path;
        // LoadCharacter reports true exactly when a player was made.
        EXPECT_EQ(obj.LoadCharacter(), c.Gestures > 0);
        ASSERT_EQ(obj.DibChar() != nullptr, c.Gestures > 0);
        if (obj.DibChar())
            EXPECT_EQ(obj.DibChar()->GestureCount(), c.Gestures);
    }
}

// The player takes its size from the file and receives the scales, angle, centre, flips, speed and
// opacity that were read from text.
TEST_F(CharacterObject, LoadingTakesTheFileSizeAndHandsThePlayerTheSettings)
{
    const QString file = stage.WriteCharacter(QStringLiteral("guide.chr"));
    TVXObjCharacter obj;
    obj.SetParent(&scene);
    obj.Fx = 10.6f;
    obj.Fy = 20.5f;
    // Read from text: stored as they are, the scales apart although proportional.
    obj.SetPropertyFromText(QStringLiteral("ScaleX"), QStringLiteral("2"));
    obj.SetPropertyFromText(QStringLiteral("ScaleY"), QStringLiteral("3"));
    obj.SetPropertyFromText(QStringLiteral("Angle"), QStringLiteral("30"));
    obj.SetPropertyFromText(QStringLiteral("CenterX"), QStringLiteral("0.25"));
    obj.SetPropertyFromText(QStringLiteral("Fast"), QStringLiteral("1"));
    obj.SetPropertyFromText(QStringLiteral("FlipX"), QStringLiteral("-1"));
    obj.SetPropertyFromText(QStringLiteral("Opacity"), QStringLiteral("40"));
    obj.FPath = file;
    ASSERT_TRUE(obj.LoadCharacter());
    const TDibCharacter& player = *obj.DibChar();
    EXPECT_EQ(obj.Width(), test::kCharFrameSize) << "the file's size, unscaled";
    EXPECT_EQ(obj.Height(), test::kCharFrameSize);
    // 10.6 rounds to 11, and 20.5 rounds to the even 20.
    EXPECT_EQ(player.Pos(), (TPointF {11, 20})) << "whole pixels, halves to even";
    EXPECT_EQ(player.ScaleX(), 2);
    EXPECT_EQ(player.ScaleY(), 3);
    EXPECT_EQ(player.Angle(), 30);
    // Only CenterX was set; CenterY keeps its default of 0.5.
    EXPECT_EQ(player.CenterPos(), (TPointF {0.25f, 0.5f}));
    EXPECT_TRUE(player.MinimumSpeed());
    EXPECT_EQ(player.FlipX(), -1);
    EXPECT_EQ(player.FlipY(), 1);
    EXPECT_EQ(player.Opacity(), 40);
    EXPECT_TRUE(player.Active());
    EXPECT_EQ(TCharacterStage::Shown(obj), QStringLiteral("RestPose:1"));
    // The collide region uses the scaled size: with 8-pixel frames, 8 * 2 = 16 wide and 8 * 3 = 24
    // high.
    EXPECT_EQ(obj.CollideRegion(), (std::array<int32_t, 4> {0, 0, 16, 24})) << "the scaled size";

    // Loading again frees the player first.
    obj.FPath = QStringLiteral("missing.chr");
    // The failed load still removes the earlier player.
    EXPECT_FALSE(obj.LoadCharacter());
    EXPECT_EQ(obj.DibChar(), nullptr);
}

TEST_F(CharacterObject, AFileThatIsRefusedGivesAnInactivePlayerThatShowsNothing)
{
    // The built file's bytes are changed at offset 16 so that the file is refused.
    QByteArray bytes = test::TCharFileBuilder().Build(TDibCharacter::kVersion3, GuideGestures());
    bytes[16] = 4; // version 0x00030004
    QFile f(stage.folder.FilePath(QStringLiteral("bad.chr")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TVXObjCharacter* c = stage.Add(QStringLiteral("Bad"), QStringLiteral("bad.chr"), 5, 5);
    // A refused file still gives a player, but an inactive one: the object has no width, cannot be
    // hit and does not move.
    ASSERT_NE(c->DibChar(), nullptr);
    EXPECT_FALSE(c->DibChar()->Active());
    EXPECT_EQ(c->Width(), 0);
    EXPECT_FALSE(c->PtInObject(5, 5));
    stage.Play();
    stage.Frames(3);
    EXPECT_EQ(c->XPos(), 5);
}

TEST_F(CharacterObject, ThePropertyTextFollowsTheBaseLines)
{
    TVXObjCharacter obj;
    obj.FAngle = 12.5f;
    obj.FScaleX = 2;
    obj.FScaleY = 0.5f;
    obj.FProportional = false;
    obj.FCenterPos = {0.25f, 1};
    obj.FPath = QStringLiteral("guide.chr");
    obj.FPose = QStringLiteral("Wave");
    obj.FBoundary = -3;
    obj.FFast = true;
    obj.FGravity = 4;
    obj.FNotReturn = true;
    obj.FEnableIdle = true;
    obj.FIdleList = {QStringLiteral("Nod"), QStringLiteral("Wave")};
    obj.FGuides = QStringLiteral("1,2");
    obj.FEnableHotRegions = true;
    obj.FPermanentGestures = QStringLiteral("Nod");
    obj.FCollideMargin = {1, 2, 3, 4};
    obj.AddHotRegion({1, 2, 7, 8}, QStringLiteral("Show A\r\nHide B"));
    obj.AddHotRegion({0, 0, 4, 4}, QString());
    // The default object's text, up to its Width line, must be the start of the character's text.
    const QString base = TVXObjBase().PropertiesToText();
    const QString text = obj.PropertiesToText();
    ASSERT_TRUE(text.startsWith(base.left(base.indexOf(QStringLiteral("Width:")))));
    // The character's own lines begin at Angle and are separated by the character 13. Floats are
    // written with two decimals. Each IdelList item ends with 0x1b, and a region's CR LF becomes
    // 0x1b after a tab. Settings that were never set show their defaults.
    const QString own = text.mid(text.indexOf(QStringLiteral("Angle:")));
    EXPECT_EQ(own.split(QChar(13), Qt::SkipEmptyParts),
        (QStringList {"Angle:12.50", "ScaleX:2.00", "ScaleY:0.50", "Proportional:0", "CenterX:0.25", "CenterY:1.00",
            "Path:guide.chr", "Pose:Wave", "Boundary:-3", "Fast:1", "Gravity:4", "NotReturn:1", "CanIdle:1",
            "CanGoing:0", "CanGuide:0", QString::fromUtf8("IdelList:Nod\x1bWave\x1b"), "IdleInterval:40",
            "LeftBound:20", "RightBound:440", "GoLeft:GoLeft", "GoRight:GoRight", "Speaking:Speaking",
            "RepeatTime:3", "Guides:1,2", "GuideInterval:800", "UseHotRegion:1", "PreloadGestures:Nod",
            "MarginLeft:1", "MarginTop:2", "MarginRight:3", "MarginBottom:4",
            QString::fromUtf8("Region:1,2,7,8\tShow A\x1bHide B"), "Region:0,0,4,4\t"}));
    // The object's own defaults.
    TVXObjCharacter fresh;
    // A fresh object is 100 wide, has no ID and uses OnStop as its user event name.
    EXPECT_EQ(fresh.Width(), 100);
    EXPECT_EQ(fresh.ID(), -1);
    EXPECT_EQ(fresh.macroUserName, QStringLiteral("OnStop"));
    EXPECT_TRUE(fresh.PropertiesToText().contains(QStringLiteral("\rPose:RestPose\rBoundary:640\r")));
}

TEST_F(CharacterObject, TextLinesStoreStraightIntoTheFieldsWithTheirFallbacks)
{
    struct TCase {
        const char* Key;
        const char* Value;
        std::function<double(const TVXObjCharacter&)> Read;
        double Expected;
    };
    // Unreadable text falls back to 0, to 1 for ScaleX and to 0.5 for CenterX. Readable values are
    // stored as given, without clamps. The lower-case key "pose" is not taken as Pose, so the
    // comparison yields false, which is 0.
    const std::vector<TCase> cases = {
        {"Angle", "x", [](const TVXObjCharacter& c) { return c.FAngle; }, 0},
        {"ScaleX", "x", [](const TVXObjCharacter& c) { return c.FScaleX; }, 1},
        {"ScaleY", "9", [](const TVXObjCharacter& c) { return c.FScaleY; }, 9}, // no clamp
        {"CenterX", "?", [](const TVXObjCharacter& c) { return c.FCenterPos.X; }, 0.5},
        {"CenterY", "0.75", [](const TVXObjCharacter& c) { return c.FCenterPos.Y; }, 0.75},
        {"Boundary", "x", [](const TVXObjCharacter& c) { return c.FBoundary; }, 0},
        {"Gravity", "-4", [](const TVXObjCharacter& c) { return c.FGravity; }, -4}, // no setter
        {"IdleInterval", "0", [](const TVXObjCharacter& c) { return c.FIdleInterval; }, 0},
        {"RepeatTime", "x", [](const TVXObjCharacter& c) { return c.FRepeatTime; }, 0},
        {"GuideInterval", "12", [](const TVXObjCharacter& c) { return c.FGuideInterval; }, 12},
        {"LeftBound", "-7", [](const TVXObjCharacter& c) { return c.FLeftBound; }, -7},
        {"CanGoing", "1", [](const TVXObjCharacter& c) { return c.FEnableGoing; }, 1},
        {"UseHotRegion", "1", [](const TVXObjCharacter& c) { return c.FEnableHotRegions; }, 1},
        {"MarginRight", "x", [](const TVXObjCharacter& c) { return c.FCollideMargin.Right; }, 0},
        {"pose", "Wave", [](const TVXObjCharacter& c) { return c.FPose == QStringLiteral("Wave"); }, 0},
    };
    for (const TCase& c : cases) {
        TVXObjCharacter obj;
        obj.SetPropertyFromText(QString::fromLatin1(c.Key), QString::fromLatin1(c.Value));
        EXPECT_DOUBLE_EQ(c.Read(obj), c.Expected) << c.Key << ":" << c.Value;
    }

    TVXObjCharacter obj;
    // The empty part between the two 0x1b characters is dropped, and the second line appends Bow.
    obj.SetPropertyFromText(QStringLiteral("IdelList"), QString::fromUtf8("Nod\x1b\x1bWave\x1b"));
    obj.SetPropertyFromText(QStringLiteral("IdelList"), QStringLiteral("Bow"));
    EXPECT_EQ(obj.FIdleList, (QStringList {"Nod", "Wave", "Bow"})) << "every line appends, empty parts dropped";
    // A tab separates the rectangle from the text, and each 0x1b in the text becomes CR LF.
    obj.SetPropertyFromText(QStringLiteral("Region"), QString::fromUtf8("1,2,3,4\tSay 1\x1bSay 2"));
    obj.SetPropertyFromText(QStringLiteral("Region"), QStringLiteral("5,x"));
    ASSERT_EQ(obj.HotRegionCount(), 2);
    EXPECT_EQ(obj.GetHotRegion(0)->hriRect, (TRect {1, 2, 3, 4}));
    EXPECT_EQ(obj.GetHotRegion(0)->hriMacro, QStringLiteral("Say 1\r\nSay 2"));
    EXPECT_EQ(obj.GetHotRegion(1)->hriRect, (TRect {5, 0, 0, 0})) << "missing parts are 0";
    EXPECT_TRUE(obj.GetHotRegion(1)->hriMacro.isEmpty());
    EXPECT_EQ(obj.GetHotRegion(2), nullptr);
    // A region that is not in the list, here nullptr, has index -1.
    EXPECT_EQ(obj.GetIndexOfHotRegion(obj.GetHotRegion(1)), 1);
    EXPECT_EQ(obj.GetIndexOfHotRegion(nullptr), -1);
}

// The record and property text taken before saving must come back unchanged after loading, and the
// file must load again from the scene folder.
TEST_F(CharacterObject, TheObjectRoundTripsThroughASavedScene)
{
    const QString path = stage.folder.FilePath(QStringLiteral("round.gmf"));
    stage.WriteCharacter(QStringLiteral("guide.chr"));
    QByteArray record;
    QString text;
    {
        TVXScene source;
        source.SetDibAttr(64, 64);
        source.ScenePath = stage.folder.Path() + u'/';
        auto obj = std::make_unique<TVXObjCharacter>();
        obj->FName = QStringLiteral("Guide");
        obj->Fx = 12;
        obj->Fy = 4;
        // The upper-case name still finds guide.chr in the scene folder.
        obj->FPath = QStringLiteral("GUIDE.chr");
        obj->FPose = QStringLiteral("Nod");
        obj->FScaleX = 1.5f;
        obj->FScaleY = 1.5f;
        obj->FGravity = 3;
        obj->FEnableIdle = true;
        obj->FIdleList = {QStringLiteral("Wave")};
        obj->FGuides = QStringLiteral("0");
        obj->FEnableHotRegions = true;
        obj->FPermanentGestures = QStringLiteral("Wave");
        obj->AddHotRegion({0, 0, 8, 8}, QStringLiteral("Pose := \"Wave\"\r\nRaiseEvent 1"));
        obj->FCollide = true;
        obj->SetEventMacro(int32_t(TVXEventSlot::End), std::make_unique<TMacroList>(QStringLiteral("Hide Guide")));
        obj->SetParent(&source);
        ASSERT_TRUE(obj->LoadCharacter());
        record = testing::RecordOf(*obj);
        text = obj->PropertiesToText();
        source.AddObject(std::move(obj));
        ASSERT_TRUE(source.SaveToFile(path));
    }
    TVXScene back;
    ASSERT_TRUE(back.LoadFromFile(path));
    ASSERT_EQ(back.ObjectCount(), 1);
    auto* c = dynamic_cast<TVXObjCharacter*>(back.GetObject(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Style(), kind::Character);
    EXPECT_EQ(c->PropertiesToText(), text);
    EXPECT_EQ(testing::RecordOf(*c), record);
    // Read, then loaded from the scene's folder, with its permanent gestures.
    ASSERT_NE(c->DibChar(), nullptr);
    EXPECT_TRUE(c->DibChar()->Active());
    EXPECT_EQ(c->DibChar()->PermanentGestureNames(), QStringList {QStringLiteral("Wave")});
    EXPECT_EQ(c->Width(), test::kCharFrameSize);
    EXPECT_EQ(c->DibChar()->ScaleX(), 1.5f);
    // The 8-pixel frame at (12, 4) has its centre at (16, 8). Scaled by 1.5 it spans 12 pixels, so
    // 16 ± 6 and 8 ± 6 give 10..22 and 2..14.
    EXPECT_EQ(c->LocalRect(), (TRectF {10, 2, 22, 14})) << "scaled about its centre";
    EXPECT_NE(dynamic_cast<IVXCharacterKind*>(c), nullptr);
}

TEST_F(CharacterObject, ScriptsReachTheSettingsByCode)
{
    const QString file = stage.WriteCharacter(QStringLiteral("guide.chr"));
    TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), file, 10, 10);
    TDibCharacter& player = *c->DibChar();
    struct TCase {
        int32_t Code;
        double Set;
        double Read;
    };
    // Flips keep only the sign, and 0 counts as negative. Opacity is held to 0..100. 70000 becomes
    // 70000 - 65536 = 4464. Intervals and repeat time are at least 1. Negative gravity becomes 0.
    // ScaleX is cut to 5 and ScaleY raised to 0.01. The right margin 4.5 becomes 4. OnGround,
    // PoseIndex and Scale read 0 after these writes.
    const std::vector<TCase> cases = {
        {pcFlipX, -5, -1}, {pcFlipX, 0, -1}, {pcFlipX, 3, 1}, {pcFlipY, -0.5, -1}, {pcOpacity, 150, 100},
        {pcOpacity, -3, 0}, {pcOpacity, 55, 55}, {pcBoundary, 300, 300}, {pcBoundary, 70000, 4464},
        {pcForcePlay, 0, 0}, {pcForcePlay, 2, 1}, {pcFast, 1, 1}, {pcEnableIdle, 1, 1}, {pcEnableGoing, 1, 1},
        {pcEnableGuide, 1, 1}, {pcIdleInterval, 0, 1}, {pcIdleInterval, 25, 25}, {pcGuideInterval, -9, 1},
        {pcRepeatTime, 0.4, 1}, {pcRepeatTime, 5, 5}, {pcLeftBound, -4, -4}, {pcRightBound, 90, 90},
        {pcSpeaking, 1, 1}, {pcSpeaking, 0, 0}, {pcGravity, -2, 0}, {pcGravity, 6, 6}, {pcAngle, 45, 45},
        {pcScaleX, 7, 5}, {pcScaleY, 0, 0.01}, {pcProportional, 0, 0}, {pcScaleX, 2, 2}, {pcCenterX, 0.1, 0.1},
        {pcCenterY, 0.9, 0.9}, {pcNotReturn, 1, 1}, {pcEnableRegion, 1, 1}, {pcMarginLeft, 3, 3},
        {pcMarginTop, -2, -2}, {pcMarginRight, 4.5, 4}, {pcMarginBottom, 1, 1}, {pcOnGround, 1, 0},
        {pcPoseIndex, 4, 0}, {pcScale, 3, 0},
    };
    for (const TCase& k : cases) {
        Set(*c, k.Code, k.Set);
        EXPECT_NEAR(Number(*c, k.Code), k.Read, 1e-6) << PropertyName(k.Code).toStdString() << " := " << k.Set;
    }
    // The player follows.
    EXPECT_EQ(player.FlipX(), 1);
    EXPECT_EQ(player.FlipY(), -1);
    EXPECT_EQ(player.Opacity(), 55);
    EXPECT_EQ(player.Boundary(), 4464);
    EXPECT_TRUE(player.MinimumSpeed());
    EXPECT_EQ(player.Angle(), 45);
    EXPECT_NEAR(player.ScaleX(), 2, 1e-6);
    EXPECT_NEAR(player.ScaleY(), 0.01, 1e-6) << "not proportional: only x followed";
    EXPECT_NEAR(player.CenterPos().X, 0.1, 1e-6);
    // Turning Proportional back on copies the horizontal scale into the vertical one.
    Set(*c, pcProportional, 1);
    EXPECT_EQ(c->FScaleY, 2) << "turned on, the vertical scale is the horizontal one";
    EXPECT_EQ(player.ScaleY(), 2);
    // While proportional, setting ScaleY also sets ScaleX.
    Set(*c, pcScaleY, 3);
    EXPECT_EQ(c->FScaleX, 3);
    EXPECT_EQ(player.ScaleX(), 3);

    // Texts.
    Set(*c, pcGuides, 0, QStringLiteral("4,5"));
    EXPECT_EQ(Text(*c, pcGuides), QStringLiteral("4,5"));
    EXPECT_EQ(c->GuideCount(), 0) << "the guides take effect at the next BeforePlay";
    Set(*c, pcGoLeftPose, 0, QStringLiteral("Left"));
    Set(*c, pcGoRightPose, 0, QStringLiteral("Right"));
    Set(*c, pcSpeakingPose, 0, QStringLiteral("Talk"));
    EXPECT_EQ(Text(*c, pcGoLeftPose), QStringLiteral("Left"));
    EXPECT_EQ(Text(*c, pcGoRightPose), QStringLiteral("Right"));
    EXPECT_EQ(Text(*c, pcSpeakingPose), QStringLiteral("Talk"));
    // The names are handed to the player as a list.
    Set(*c, pcPreloadGestures, 0, QStringLiteral("Nod, Wave"));
    EXPECT_EQ(player.PermanentGestureNames(), (QStringList {"Nod", "Wave"}));
    Set(*c, pcPreloadGestures, 0, QStringLiteral("NOD, WAVE"));
    EXPECT_EQ(Text(*c, pcPreloadGestures), QStringLiteral("Nod, Wave")) << "the same names in other letters";

    // The position without a move notification.
    int32_t moves = 0;
    c->FOnMoved = [&](TVXObjBase*) { ++moves; };
    // The FX and FY codes move the object and player without calling FOnMoved; XPos calls it once.
    Set(*c, pcFX, 40);
    Set(*c, pcFY, 50.5);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(player.Pos(), (TPointF {40, 50.5f}));
    Set(*c, pcXPos, 60);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(player.XPos(), 60) << "a move takes the player along";

    // Poses: Pose plays at once, AddPose waits, PoseIndex tells the gesture.
    Set(*c, pcPose, 0, QStringLiteral("Wave"));
    EXPECT_EQ(Text(*c, pcPose), QStringLiteral("Wave"));
    EXPECT_EQ(player.CurrentCommand(), QStringLiteral("Wave"));
    // Wave is at gesture index 3 in guide.chr.
    EXPECT_EQ(Number(*c, pcPoseIndex), 3);
    Set(*c, pcAddPose, 0, QStringLiteral("Nod"));
    EXPECT_EQ(player.Commands(), QStringList {QStringLiteral("Nod")});
    // AddPose queues Nod, and the code reads back as 0 rather than as a text.
    EXPECT_EQ(Number(*c, pcAddPose), 0);

    // Path loads another file.
    stage.WriteCharacter(QStringLiteral("other.chr"), Gestures(2));
    // Setting Path loads the new file at once; the two-gesture file confirms the swap.
    Set(*c, pcPath, 0, QStringLiteral("other.chr"));
    ASSERT_NE(c->DibChar(), nullptr);
    EXPECT_EQ(c->DibChar()->GestureCount(), 2);
    EXPECT_EQ(Text(*c, pcPath), QStringLiteral("other.chr"));
}

TEST_F(CharacterObject, ListedCodesFollowTheBaseList)
{
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    TDataStringList list;
    TVXObjCharacter().GetPropsToList(list);
    // The character's own codes follow the base list in exactly this order.
    const std::vector<int32_t> own = {84, 86, 181, 83, 87, 88, 104, 105, 106, 107, 108, 172, 109, 110, 111, 112, 52,
        161, 190, 208, 125, 216, 217, 355, 356, 365, 393, 422, 423, 424, 425};
    // The count check comes first, so the index loops below cannot run past the list.
    ASSERT_EQ(list.Count(), base.Count() + int32_t(own.size()));
    for (int32_t i = 0; i < base.Count(); ++i)
        EXPECT_EQ(list.GetData(i), base.GetData(i));
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), own[i]) << i;
}

TEST_F(CharacterObject, ACloneTakesTheSettingsButNotTheRegionsOrKeptGestures)
{
    const QString file = stage.WriteCharacter(QStringLiteral("guide.chr"));
    TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), file, 10, 10);
    c->SetPropertyFromText(QStringLiteral("IdelList"), QStringLiteral("Nod"));
    c->SetPermanentGestures(QStringLiteral("Nod"));
    c->AddHotRegion({0, 0, 8, 8}, QStringLiteral("x"));
    c->FEnableHotRegions = true;
    c->SetGravity(2);
    c->SetScaleX(2);
    c->FGuides = QStringLiteral("1");
    c->FCollideMargin = {1, 1, 1, 1};
    c->Speaking = true;
    // The clone copies the settings: idle list, gravity, scale, guides and margins. It does not
    // copy hot regions, their enable flag, permanent gestures or the speaking state, and it gets a
    // separate player.
    auto copy = scene.CreateNewFrom(c);
    auto* clone = dynamic_cast<TVXObjCharacter*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Style(), kind::Character);
    EXPECT_EQ(clone->FIdleList, QStringList {QStringLiteral("Nod")});
    EXPECT_EQ(clone->FGravity, 2);
    // SetScaleX(2) on a proportional object also set ScaleY, and the clone keeps both.
    EXPECT_EQ(clone->FScaleY, 2);
    EXPECT_EQ(clone->FGuides, QStringLiteral("1"));
    EXPECT_EQ(clone->FCollideMargin, (TRect {1, 1, 1, 1}));
    EXPECT_EQ(clone->HotRegionCount(), 0);
    EXPECT_FALSE(clone->FEnableHotRegions);
    EXPECT_TRUE(clone->FPermanentGestures.isEmpty());
    EXPECT_FALSE(clone->Speaking);
    ASSERT_NE(clone->DibChar(), nullptr);
    EXPECT_NE(clone->DibChar(), c->DibChar()) << "a player of its own";
    EXPECT_TRUE(clone->DibChar()->PermanentGestureNames().isEmpty());
    EXPECT_EQ(clone->DibChar()->ScaleX(), 2);
    // Presses reach it through the base only.
    clone->SetIgnoreClick(false);
    // The press is handled, but the clone has no regions, so no script run is recorded.
    EXPECT_TRUE(clone->MouseDown(12, 12));
    EXPECT_TRUE(stage.runner.Runs.empty());
}

TEST_F(CharacterObject, HitsAreOnTheShownPixelsTurnedScaledAndFlippedBack)
{
    const QString file = stage.WriteCharacter(QStringLiteral("guide.chr"));
    TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), file, 20, 20);
    // 8 x 8 frames, the top-left pixel transparent (and, in a picture strip,
    // the last column and row, as stored hit areas were made).
    EXPECT_TRUE(c->PtInObject(21, 20));
    EXPECT_FALSE(c->PtInObject(20, 20));
    EXPECT_FALSE(c->PtInObject(28, 21)) << "right edge outside";
    // IsSolidAt takes coordinates relative to the object's position.
    EXPECT_TRUE(c->IsSolidAt(6, 6));
    EXPECT_FALSE(c->IsSolidAt(0, 0));
    c->SetScaleX(2); // about the centre (24, 24): covers 16..32
    EXPECT_TRUE(c->PtInObject(28, 28));
    EXPECT_FALSE(c->PtInObject(32, 30));
    EXPECT_FALSE(c->PtInObject(16.4f, 16.4f)) << "the transparent pixel, scaled up";
    EXPECT_TRUE(c->PtInObject(18.5f, 16.5f));
    // (-1, -1) is world (19, 19), which maps to local (19 - 16) / 2 = 1.5, a solid pixel. -3.6
    // gives 16.4, which maps to 0.2, the transparent pixel.
    EXPECT_TRUE(c->IsSolidAt(-1, -1));
    EXPECT_FALSE(c->IsSolidAt(-3.6f, -3.6f));
    Set(*c, pcFlipX, -1);
    // When mirrored, 31.6 maps to local column 0, where the transparent pixel now lies.
    EXPECT_FALSE(c->PtInObject(31.6f, 16.4f)) << "mirrored: the transparent pixel is at the right";
    EXPECT_TRUE(c->PtInObject(19.5f, 16.5f));
    EXPECT_EQ(c->LocalRect(), (TRectF {16, 16, 32, 32}));

    // Without a player: the object's rectangle, and nothing is solid.
    TVXObjCharacter bare;
    bare.SetParent(&scene);
    bare.SetPosition(5, 5);
    bare.FCollideMargin = {1, 0, 0, 0};
    // Without a player, the object's default 100-wide rectangle is used, less the margin of 1 on
    // the left: x = 5.4 falls in the margin, and x = 105 is the right edge, which lies outside.
    EXPECT_TRUE(bare.PtInObject(6, 5));
    EXPECT_FALSE(bare.PtInObject(5.4f, 5)) << "inside the margin";
    EXPECT_FALSE(bare.PtInObject(105, 5));
    EXPECT_FALSE(bare.IsSolidAt(10, 10));
}

TEST_F(CharacterObject, DrawsItsCurrentFrameAndPartsOfItElsewhere)
{
    // Both file versions must draw the same pixels.
    for (uint32_t version : {TDibCharacter::kVersion1, TDibCharacter::kVersion3}) {
        SCOPED_TRACE(version);
        const QString file = stage.WriteCharacter(QStringLiteral("v%1.chr").arg(version), GuideGestures(), version);
        TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), file, 10, 10);
        c->SetScaleX(2); // 6..22
        TVXDibContext context(40, 40);
        ASSERT_TRUE(context.BeginScene());
        c->Draw(context);
        // Draws part of the frame at (30, 30) in addition to the normal drawing.
        c->DrawEx(context, 30, 30, 0, 0, 8, 8, 1, 1, 100);
        context.EndScene();
        const uint32_t rest = test::CharFrameColour(0, 0);
        // Scaled about its centre (14, 14) to 6..22 (smoothed at the edges).
        EXPECT_EQ(context.Bitmap()->Pixel(4, 4), 0u);
        EXPECT_EQ(context.Bitmap()->Pixel(12, 9), rest);
        EXPECT_EQ(context.Bitmap()->Pixel(19, 19), rest);
        EXPECT_EQ(context.Bitmap()->Pixel(24, 14), 0u);
        // A part drawn unscaled at (30, 30).
        EXPECT_EQ(context.Bitmap()->Pixel(30, 30), 0u) << "the transparent pixel";
        EXPECT_EQ(context.Bitmap()->Pixel(33, 33), rest);
        // The 8-pixel part covers 30..37, so 39 stays empty.
        EXPECT_EQ(context.Bitmap()->Pixel(39, 39), 0u);
        // A disabled object draws nothing.
        c->FEnabled = false;
        TVXDibContext hidden(40, 40);
        ASSERT_TRUE(hidden.BeginScene());
        c->Draw(hidden);
        hidden.EndScene();
        EXPECT_EQ(hidden.Bitmap()->Pixel(15, 15), 0u);
    }
}

TEST_F(CharacterObject, APressOnAShownPixelOfAHotRegionRunsItsText)
{
    const QString file = stage.WriteCharacter(QStringLiteral("guide.chr"));
    TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), file, 20, 20);
    // The first two regions overlap on local 2..4, and the third has empty text.
    c->AddHotRegion({0, 0, 4, 4}, QStringLiteral("Top left"));
    c->AddHotRegion({2, 2, 8, 8}, QStringLiteral("Body"));
    c->AddHotRegion({6, 0, 8, 2}, QString());
    struct TCase {
        const char* Name;
        std::function<void()> Setup;
        float X, Y;
        bool Result;
        QString Ran; // empty: nothing ran
    };
    // The cases run in order on the same object, so each Setup keeps the state left by earlier
    // cases. (23, 23) is local (3, 3): both the first and second regions contain it, and the first
    // one wins. (24, 22) is local (4, 2): it falls on the first region's right edge, so Body is
    // run. (26, 21) falls in the region with empty text.
    const std::vector<TCase> cases = {
        {"disabled", [&] { c->FEnableHotRegions = false; }, 21, 21, false, ""},
        {"the first region in list order", [&] { c->FEnableHotRegions = true; }, 23, 23, true, "Top left"},
        {"a transparent pixel runs nothing", [] {}, 20, 20, false, ""},
        {"right and bottom edges are outside", [] {}, 24, 22, true, "Body"},
        {"an empty text runs nothing and still answers", [] {}, 26, 21, true, ""},
        {"outside every region", [] {}, 40, 40, false, ""},
        {"not while speaking", [&] { c->Speaking = true; }, 23, 23, false, ""},
        {"not while hidden", [&] {
             c->Speaking = false;
             c->FEnabled = false;
         }, 23, 23, false, ""},
    };
    for (const TCase& k : cases) {
        stage.runner.Runs.clear();
        k.Setup();
        // MouseDown's result says whether the press was taken. It can be true even when nothing
        // runs.
        EXPECT_EQ(c->MouseDown(k.X, k.Y), k.Result) << k.Name;
        if (k.Ran.isEmpty()) {
            EXPECT_TRUE(stage.runner.Runs.empty()) << k.Name;
        } else {
            ASSERT_EQ(stage.runner.Runs.size(), 1u) << k.Name;
            EXPECT_EQ(stage.runner.Runs[0].Text, k.Ran);
            EXPECT_EQ(stage.runner.Runs[0].Obj, c);
        }
    }
}

} // namespace
} // namespace mirelo
