// The stored forms of the sprite, button, moving button, effect and path-mover
// kinds: each one's property text line by line, the defaults read for text that
// is no number, the listed property codes in their order, and objects with
// their settings changed surviving the record and a whole scene file byte for
// byte.

#include "objects/vx_bright.h"
#include "objects/vx_button.h"
#include "objects/vx_button_ex.h"
#include "objects/vx_float.h"
#include "objects/vx_merge.h"
#include "objects/vx_path_mover.h"
#include "objects/vx_rotate.h"
#include "objects/vx_run_scale.h"
#include "objects/vx_scale.h"
#include "objects/vx_scale_rotate.h"
#include "objects/vx_sprite.h"

#include "base/data_string_list.h"
#include "engine/testing/scene_fixture.h"
#include "kind_fixture.h"
#include "platform/files.h"

#include <QFile>

#include <functional>

namespace mirelo {
namespace {

// One row per kind; Name labels failures and is also the key that
// TextThatIsNoNumberReadsTheDefaults matches its strings against, so names must stay unique and
// spelled the same in both places.
struct TKindCase {
    const char* Name;
    // Each call returns a new default object, so every test changes its own copy.
    std::function<std::unique_ptr<TVXObjBase>()> Make;
    // The kind's own lines of a new object, after the base's.
    QStringList Lines;
    // The codes GetPropsToList adds after the base's.
    std::vector<int32_t> Listed;
    // Lines that change every setting the text holds, for the round trips.
    QStringList Changes;
};

// Returns a factory for a default-constructed T, handed back as TVXObjBase.
template<typename T> std::function<std::unique_ptr<TVXObjBase>()> Maker()
{
    return [] { return std::make_unique<T>(); };
}

// Inclusive at both ends: Range(19, 28) gives ten codes, and from greater than to gives an empty
// list.
std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> codes;
    for (int32_t c = from; c <= to; ++c)
        codes.push_back(c);
    return codes;
}

// Concatenates the parts in the order given, so Join({{375}, Range(19, 21)}) is 375, 19, 20, 21.
std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts)
{
    std::vector<int32_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Shared by the button and the moving button; the moving button's expected text is these lines
// followed by its own.
const QStringList ButtonLines = {"AlphaSens:1", "Angle:0.00", "ScaleX:1.00", "ScaleY:1.00", "Proportional:0",
    "TransChilds:0", "CenterX:0.50", "CenterY:0.50", "UpDown:0", "Down:0", "Group:0", "Frames:2", "NStart:1",
    "NEnd:1", "HStart:1", "HEnd:1", "PStart:1", "PEnd:1", "Speed:1", "Recycled:0"};
// Matches the button list in the listed-codes table: 375, 63, 130, then 64 to 72, then the rest;
// the moving button's list extends it.
const std::vector<int32_t> ButtonListed = Join({{375, 63, 130}, Range(64, 72), {30, 73, 101, 125, 216, 217, 365, 355, 356, 122}});

// Built once as a function-local static, so every call returns the same vector, and iterators from
// separate Cases() calls, as used with find_if below, point into that one vector.
const std::vector<TKindCase>& Cases()
{
    static const std::vector<TKindCase> cases = {
        {"sprite", Maker<TVXObjSprite>(),
            {"DX:0.00", "DY:0.00", "Region:0.00,0.00,320.00,200.00", "AlphaSens:1", "Flip:0", "EnableFlipX:1",
                "EnableFlipY:1", "Return:1", "MaxCount:1", "Speed:1", "StartFrame:1", "EndFrame:1", "LoopCount:0",
                "AutoDie:0", "Angle:0.00", "ScaleX:1.00", "ScaleY:1.00", "Proportional:0", "TransChilds:0",
                "CenterX:0.50", "CenterY:0.50", "AutoMove:0", "AutoRotate:0", "Step:3", "StandFrames:", "Turbulent:0",
                "Freq:3.00", "Amplify:5.00", "Bouncing:1", "MoveByFrame:0", "SourceFrame:0"},
            Join({{375}, Range(19, 28), {30, 43, 44, 45, 48, 49, 130, 125, 216, 217, 365, 355, 356, 357, 358, 251, 359,
                193, 360, 361, 364, 411, 414, 415, 421}}),
            {"DX:1.50", "DY:-2.25", "Region:1.00,2.00,300.00,150.00", "AlphaSens:0", "Flip:1", "EnableFlipX:0",
                "EnableFlipY:0", "Return:0", "MaxCount:6", "Speed:4", "StartFrame:2", "EndFrame:5", "LoopCount:3",
                "AutoDie:1", "Angle:30.00", "ScaleX:1.50", "ScaleY:0.75", "Proportional:1", "TransChilds:1",
                "CenterX:0.25", "CenterY:1.00", "AutoRotate:1", "Step:7", "StandFrames:2,4,", "Turbulent:1",
                "Freq:9.00", "Amplify:2.50", "Bouncing:0", "MoveByFrame:1", "SourceFrame:0"}},
        {"button", Maker<TVXObjButton>(), ButtonLines, ButtonListed,
            {"AlphaSens:0", "Angle:15.00", "ScaleX:2.00", "ScaleY:3.00", "Proportional:1", "TransChilds:1",
                "CenterX:0.10", "CenterY:0.90", "UpDown:1", "Down:1", "Group:3", "Frames:6", "NStart:2", "NEnd:3",
                "HStart:4", "HEnd:5", "PStart:6", "PEnd:1", "Speed:2", "Recycled:1"}},
        {"moving button", Maker<TVXObjButtonEx>(),
            ButtonLines + QStringList {"DX:0.00", "DY:0.00", "Region:0.00,0.00,0.00,0.00", "Flip:0", "EnableFlipX:1",
                "EnableFlipY:1", "UpDown:0", "AutoMove:0", "AutoRotate:0", "Step:3", "Turbulent:0", "Freq:3.00",
                "Amplify:5.00"},
            Join({ButtonListed, Range(19, 29), {130, 357, 358, 251, 193, 360, 361, 364}}),
            {"Frames:4", "NStart:2", "DX:3.00", "DY:4.00", "Region:5.00,6.00,7.00,8.00", "Flip:1", "EnableFlipX:0",
                "EnableFlipY:0", "UpDown:1", "AutoRotate:1", "Step:9", "Turbulent:1", "Freq:4.00", "Amplify:6.00"}},
        {"floating picture", Maker<TVXObjFloat>(),
            {"AlphaSens:1", "DX:0.00", "DY:0.00", "Region:0.00,0.00,0.00,0.00", "Flip:0", "EnableFlipX:1",
                "EnableFlipY:1", "Speed:1", "Angle:0.00", "ScaleX:1.00", "ScaleY:1.00", "Proportional:0",
                "TransChilds:0", "CenterX:0.50", "CenterY:0.50", "Bouncing:1", "SourceFrame:0"},
            Join({Range(19, 27), {30, 125, 216, 217, 365, 355, 356, 414, 421, 375}}),
            {"AlphaSens:0", "DX:2.00", "DY:-1.00", "Region:0.00,0.00,200.00,100.00", "Flip:1", "EnableFlipX:0",
                "EnableFlipY:0", "Speed:3", "Angle:45.00", "ScaleX:2.00", "ScaleY:0.50", "Proportional:1",
                "TransChilds:1", "CenterX:0.00", "CenterY:1.00", "Bouncing:0", "SourceFrame:2"}},
        {"rotating picture", Maker<TVXObjRotate>(),
            {"DX:0.00", "DY:0.00", "Region:0.00,0.00,320.00,200.00", "CenterX:0.50", "CenterY:0.50", "Angle:0.00",
                "DAngle:5.00", "Rocking:0", "MinAngle:-5.00", "MaxAngle:5.00", "TransChilds:0", "Bouncing:1"},
            Join({Range(19, 24), {31, 125, 218, 214, 215, 411, 414}}),
            {"DX:1.00", "DY:2.00", "Region:1.00,1.00,99.00,99.00", "CenterX:0.00", "CenterY:0.00", "Angle:12.00",
                "DAngle:-3.00", "Rocking:1", "MinAngle:-30.00", "MaxAngle:40.00", "TransChilds:1", "Bouncing:0"}},
        {"scale-rotate picture", Maker<TVXObjScaleRotate>(),
            {"DAngle:5.00", "OScaleX:0.01", "OScaleY:0.01", "DScaleX:0.10", "DScaleY:0.10", "MScaleX:2.00",
                "MScaleY:2.00", "DX:1.00", "DY:1.00", "Region:0.00,0.00,640.00,400.00", "Return:0", "Rocking:0",
                "MinAngle:-5.00", "MaxAngle:5.00", "CenterX:0.50", "CenterY:0.50", "TransChilds:0"},
            Join({{125}, Range(34, 40), {216, 217, 52, 19, 20, 28, 218, 214, 215}, Range(21, 24), {355, 356, 411}}),
            {"DAngle:2.00", "OScaleX:0.50", "OScaleY:0.25", "DScaleX:0.02", "DScaleY:-0.03", "MScaleX:3.00",
                "MScaleY:4.00", "DX:-1.00", "DY:0.00", "Region:10.00,10.00,20.00,20.00", "Return:1", "Rocking:1",
                "MinAngle:-9.00", "MaxAngle:9.00", "CenterX:0.20", "CenterY:0.80", "TransChilds:1"}},
        {"scaling picture", Maker<TVXObjScale>(),
            {"Scale:1.00", "Min:0.10", "Max:1.00", "Return:1", "DS:0.05", "Region:0.00,0.00,0.00,0.00", "Rebirth:0",
                "Random:0", "CenterX:0.50", "CenterY:0.50"},
            Join({{50, 51, 52, 46, 28, 29, 53}, Range(21, 24), {355, 356}}),
            {"Scale:0.70", "Min:1.50", "Max:0.20", "Return:0", "DS:-0.10", "Region:100.00,50.00,300.00,150.00",
                "Rebirth:1", "Random:1", "CenterX:0.00", "CenterY:0.30"}},
        {"brightness picture", Maker<TVXObjBright>(),
            {"Min:0", "Max:255", "Current:0", "Increasement:5", "Return:1"}, {54, 55, 56, 46, 28},
            {"Min:10", "Max:20", "Current:15", "Increasement:-2", "Return:0"}},
        {"travelling-scale picture", Maker<TVXObjRunScale>(),
            {"Orient:1", "FromX:160", "FromY:120", "DX:-2", "DY:1", "MinScale:10", "MaxScale:100", "Scale:10", "ToX:0",
                "ToY:240", "Random:0", "Reverse:0"},
            {17, 41, 19, 18, 42, 20, 57, 58, 59, 60, 29},
            {"Orient:0", "FromX:1", "FromY:2", "DX:3", "DY:-4", "MinScale:5", "MaxScale:60", "Scale:7", "ToX:8",
                "ToY:9", "Random:1", "Reverse:1"}},
        {"merge picture", Maker<TVXObjMerge>(),
            {"Dt:5", "MinTrans:0", "MaxTrans:100", "Return:1", "FromX:0", "FromY:0", "DX:0.00", "DY:0.00", "Flip:0",
                "MoveReturn:1", "Random:0", "Region:0.00,0.00,0.00,0.00"},
            Join({{61, 62, 46, 47, 29}, Range(17, 25), {28}}),
            {"Dt:-3", "MinTrans:20", "MaxTrans:80", "Return:0", "FromX:11", "FromY:12", "DX:1.25", "DY:-0.50",
                "Flip:1", "MoveReturn:0", "Random:1", "Region:1.00,2.00,3.00,4.00"}},
        {"path mover", Maker<TVXObjPathMover>(),
            {"Return:0", "Speed:1", "EnableRotate:0", "Path:", "SourcePath:", "Step:3", "Turbulent:0", "Freq:3.00",
                "Amplify:5.00"},
            {169, 28, 30, 165, 223, 125, 251, 193, 360, 361},
            {"Return:1", "Speed:3", "EnableRotate:1", "Path:1.00:2.00:3.00,4.00:5.00:6.00,", "SourcePath:x;y",
                "Step:70", "Turbulent:1", "Freq:2.50", "Amplify:0.75", "Source:Ball,1,2,0,1", "Source:Kite,0,0,2,2"}},
    };
    return cases;
}

// The lines of the text after the first `skip`.
QStringList LinesAfter(const QString& text, qsizetype skip)
{
    // Properties are separated by carriage return (character 13); SkipEmptyParts drops empty
    // pieces between separators, while a line with an empty value such as "StandFrames:" still
    // counts as a line.
    const QStringList lines = text.split(QChar(13), Qt::SkipEmptyParts);
    // mid returns an empty list when skip is at least the number of lines.
    return lines.mid(skip);
}

qsizetype BaseLineCount()
{
    // Counts the lines a plain base object writes; the tests rely on each kind writing the base
    // lines first, so skipping this many leaves only the kind's own lines.
    return TVXObjBase().PropertiesToText().split(QChar(13), Qt::SkipEmptyParts).size();
}

// Takes the scene, the drawing context and helpers such as ExpectRecordRoundTrip and Get from
// KindScene.
class MotionKindRecords : public testing::KindScene {};

// The kind's own lines must match Lines exactly, with the same values and the same order.
TEST_F(MotionKindRecords, PropertyTextOfANewObject)
{
    for (const TKindCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TVXObjBase> obj = c.Make();
        EXPECT_EQ(LinesAfter(obj->PropertiesToText(), BaseLineCount()), c.Lines);
    }
}

TEST_F(MotionKindRecords, ListedCodesFollowTheBase)
{
    // The base object's list is the prefix every kind's list must start with.
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    for (const TKindCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TVXObjBase> obj = c.Make();
        TDataStringList list;
        obj->GetPropsToList(list);
        // ASSERT on the count first so the index loops below stay in range; a failure here ends
        // the test, and later cases are not checked.
        ASSERT_EQ(list.Count(), base.Count() + int32_t(c.Listed.size()));
        // The base codes must come first and stay in order, unchanged by the kind.
        for (int32_t i = 0; i < base.Count(); ++i)
            EXPECT_EQ(list.GetData(i), base.GetData(i));
        for (size_t i = 0; i < c.Listed.size(); ++i)
            EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), c.Listed[i]) << "listed position " << i;
    }
}

TEST_F(MotionKindRecords, ChangedSettingsRoundTripThroughTheTextAndTheRecord)
{
    for (const TKindCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TVXObjBase> obj = c.Make();
        // Each change is split at its first colon only, so a value that holds colons, like the
        // path "1.00:2.00:3.00,4.00:5.00:6.00,", reaches SetPropertyFromText whole.
        for (const QString& line : c.Changes) {
            const qsizetype colon = line.indexOf(u':');
            obj->SetPropertyFromText(line.left(colon), line.mid(colon + 1));
        }
        const QString text = obj->PropertiesToText();
        for (const QString& line : c.Changes)
            EXPECT_TRUE(text.contains(QChar(13) + line + QChar(13))) << qPrintable(line);
        // After the text check, the changed object must also read back from its binary record with
        // identical bytes.
        ExpectRecordRoundTrip(*obj);
    }
}

// Each row sets one property from text and reads it back by property code through the fixture's
// Get; "x" is no number, so the value read is what the kind falls back to, while the numeric rows
// check the stored result for a given number.
TEST_F(MotionKindRecords, TextThatIsNoNumberReadsTheDefaults)
{
    struct TCase {
        const char* Kind;
        const char* Key;
        const char* Value;
        int32_t Code;
        double Expected;
    };
    const TCase cases[] = {
        {"sprite", "ScaleX", "x", pcScaleX, 1}, {"sprite", "CenterY", "x", pcCenterY, 0.5},
        {"sprite", "Step", "x", pcStep, 1}, {"sprite", "Freq", "x", pcFrequency, 2},
        {"sprite", "Freq", "1", pcFrequency, 2}, {"sprite", "Amplify", "x", pcAmplify, 2},
        {"sprite", "SourceFrame", "x", pcSourceFrame, -1}, {"sprite", "MaxCount", "x", pcMaxFrames, 0},
        {"sprite", "Speed", "-4", pcSpeed, -4}, {"sprite", "Step", "90", pcStep, 90},
        {"button", "Frames", "x", pcMaxFrames, 1}, {"button", "NStart", "x", pcNormalStart, 1},
        {"button", "Speed", "x", pcSpeed, 1}, {"button", "Group", "x", pcGroupID, 0},
        {"button", "ScaleX", "x", pcScaleX, 1}, {"button", "HEnd", "99", pcHotEnd, 99},
        {"moving button", "Step", "x", pcStep, 1}, {"moving button", "Amplify", "x", pcAmplify, 2},
        {"floating picture", "Speed", "x", pcSpeed, 1}, {"floating picture", "SourceFrame", "x", pcSourceFrame, -1},
        {"floating picture", "ScaleY", "x", pcScaleY, 1}, {"floating picture", "ScaleX", "9", pcScaleX, 9},
        {"rotating picture", "Angle", "x", pcAngle, 1}, {"rotating picture", "DAngle", "x", pcAngleIncrease, 1},
        {"rotating picture", "MinAngle", "x", pcMinAngle, 0},
        {"scale-rotate picture", "OScaleX", "x", pcOriginScaleX, 0.1},
        {"scale-rotate picture", "MScaleX", "x", pcMaxScaleX, 1},
        {"scale-rotate picture", "DScaleX", "x", pcDScaleX, 0},
        {"scaling picture", "Scale", "x", pcScale, 0}, {"scaling picture", "CenterX", "x", pcCenterX, 0.5},
        {"brightness picture", "Max", "x", pcMaxIndex, 0},
        {"travelling-scale picture", "Orient", "300", pcOrientation, 44},
        {"travelling-scale picture", "ToY", "x", pcToY, 0},
        {"merge picture", "DX", "x", pcDX, 0}, {"merge picture", "MaxTrans", "x", pcMaxMerge, 0},
        {"path mover", "Speed", "x", pcSpeed, 0}, {"path mover", "Freq", "x", pcFrequency, 2},
        {"path mover", "Step", "x", pcStep, 1},
    };
    // Finds the kind by its Name; a Kind string that matches no case fails the ASSERT and ends the
    // test.
    for (const TCase& c : cases) {
        const auto it = std::find_if(Cases().begin(), Cases().end(),
            [&](const TKindCase& k) { return QLatin1String(k.Name) == QLatin1String(c.Kind); });
        ASSERT_NE(it, Cases().end());
        std::unique_ptr<TVXObjBase> obj = it->Make();
        obj->SetPropertyFromText(QLatin1String(c.Key), QLatin1String(c.Value));
        // A tolerance is used because Get returns a double, even for settings that hold whole
        // numbers.
        EXPECT_NEAR(Get(*obj, c.Code), c.Expected, 1e-6) << c.Kind << " " << c.Key << ":" << c.Value;
    }
}

TEST_F(MotionKindRecords, ASceneFileOfEveryKindSavesAndLoadsByteForByte)
{
    // A temporary folder holds the two scene files.
    platform::TTempFolder folder(QStringLiteral("mirelo-motion-kinds"));
    ASSERT_TRUE(folder.Valid());
    scene.SetScriptRunner(nullptr);
    // Two pictures are added: the plain strip and the same strip with a frame table.
    const int32_t strip = scene.AddDib(testing::StripPicture(4, 10, 8), QStringLiteral("strip"));
    const int32_t frames = scene.AddDib(testing::FramePicture(4, 10, 8), QStringLiteral("frames"));
    int32_t n = 0;
    for (const TKindCase& c : Cases()) {
        std::unique_ptr<TVXObjBase> obj = c.Make();
        obj->FName = QStringLiteral("K%1").arg(++n);
        // Objects are given their changed settings, not defaults, so every field that differs from
        // its default goes through the file.
        for (const QString& line : c.Changes) {
            const qsizetype colon = line.indexOf(u':');
            obj->SetPropertyFromText(line.left(colon), line.mid(colon + 1));
        }
        // Every kind except the path mover gets a picture; n counts from 1, so K1 (the sprite)
        // gets the strip, K2 (the button) gets the frame picture, and the two kinds of picture
        // alternate.
        if (obj->Style() != kind::PathMover) {
            obj->FID = int16_t(n % 2 ? strip : frames);
            obj->SetDibObject(scene.GetDib(obj->FID));
        }
        // A click script, plus custom script 1 for kinds that have custom scripts, so that scripts
        // are saved and loaded too.
        obj->SetEventMacro(EventSlotOfCode(ecClick), std::make_unique<TMacroList>(QStringLiteral("Play(1)")));
        if (obj->GetCustomMacroCount() > 0)
            obj->SetCustomMacro(1, std::make_unique<TMacroList>(QStringLiteral("Show K1")));
        scene.AddObject(std::move(obj));
    }
    const QString first = folder.FilePath(QStringLiteral("first.gmf"));
    ASSERT_TRUE(scene.SaveToFile(first));
    TVXScene loaded;
    ASSERT_TRUE(loaded.LoadFromFile(first));
    // Objects are compared in order, first by kind code and then by their record bytes.
    ASSERT_EQ(loaded.ObjectCount(), scene.ObjectCount());
    for (int32_t i = 0; i < scene.ObjectCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.GetObject(i)->Style(), scene.GetObject(i)->Style());
        EXPECT_EQ(testing::RecordOf(*loaded.GetObject(i)), testing::RecordOf(*scene.GetObject(i)));
    }
    // The loaded scene is saved again; identical files show that loading then saving changes no
    // byte.
    const QString second = folder.FilePath(QStringLiteral("second.gmf"));
    ASSERT_TRUE(loaded.SaveToFile(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

} // namespace
} // namespace mirelo
