// The exercise object base over a fake model: its property text and record,
// the status commands and score codes, the shear clamp, panning, taps and
// the swipe sequence, the scroll bar link, the content picture and its
// drawing, the OnChanged script and copies.

#include "objects/exercise/vx_exercise.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "property_access.h"
#include "fake_exercise.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "objects/vx_scrollbar.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirelo {
namespace {

using testing::TFakeExercise;

// Fixture for the exercise tests. Each test gets a fresh scene whose scripts can run, and the fake
// exercise kind stays registered for as long as the test lives.
class ExerciseObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kinds are registered before any test reads a record or copies through VXKinds::Find,
        // because both look objects up by kind code.
        RegisterObjectKinds();
        // The runner and EnableExecuteCode let the click and OnChanged scripts compiled by the
        // tests actually execute.
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A 200 x 100 exercise at (40, 30), prepared for play.
    TFakeExercise* AddExercise(int32_t contentHeight = 0)
    {
        // The scene takes ownership, and the returned pointer stays valid while the scene holds
        // the object. ContentHeight is set on the fake's model before the size and BeforePlay;
        // with 1000 against the height 100, MaxScrolling later reads 900.
        auto owned = std::make_unique<TFakeExercise>();
        owned->FName = QStringLiteral("Ex");
        owned->Fx = 40;
        owned->Fy = 30;
        auto* ex = static_cast<TFakeExercise*>(Scene.AddObject(std::move(owned)));
        ex->Fake().ContentHeight = contentHeight;
        ex->SetSize(200, 100);
        ex->BeforePlay();
        return ex;
    }

    // Thin wrappers over the shared helpers that read or write one property code. Write's text
    // argument carries string values such as a font name, a status command or a linked object's
    // name.
    static double Number(TVXObjBase& obj, uint16_t code) { return testing::Number(obj, code); }
    static QString Text(TVXObjBase& obj, uint16_t code) { return testing::Text(obj, code); }
    static void Write(TVXObjBase& obj, uint16_t code, double number, const QString& text = {})
    {
        testing::Write(obj, code, number, text);
    }

    // Declared before Scene, so the kind is registered before the scene is built and, as members
    // are destroyed in reverse order, outlives it.
    testing::TScopedKind Kind {TFakeExercise::KindInfo()};
    TVXScene Scene;
};

// Writes every exercise-specific field, then checks both the text form and the binary record.
TEST_F(ExerciseObjectTest, PropertyTextAndRecordRoundTripByteForByte)
{
    TFakeExercise ex;
    ex.FName = QStringLiteral("Quiz");
    ex.SetSize(120, 80);
    ex.FFontname = QStringLiteral("DejaVu Sans");
    ex.FFontSize = 15;
    ex.FFontBold = true;
    ex.FTextColor = 0x00123456;
    ex.SetUseDibFont(true);
    ex.FScrollbarName = QStringLiteral("Bar");
    ex.FAngle = 12.5f;
    ex.FSkew = true;
    ex.FSkewOrient = 1;
    ex.FSkewDistance = -30;
    // Lines are separated by character 13, and the last eleven belong to the exercise in a fixed
    // order. The colour is written as $ and eight hex digits, and floats get two decimals, so 12.5
    // becomes "12.50".
    const QStringList lines = ex.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.mid(lines.size() - 11),
        (QStringList {"Fontname:DejaVu Sans", "Size:15", "Bold:1", "Italic:0", "FontColor:$00123456", "UseDibFont:1",
            "Scrollbar:Bar", "Angle:12.50", "Skew:1", "Orient:1", "SkewDis:-30.00"}));

    // The record is read back through the scene, so the stored kind code must resolve to
    // TFakeExercise for the cast to succeed.
    const QByteArray record = testing::RecordOf(ex);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TFakeExercise*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FFontname, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(back->FUseDibFont);
    // Every line read hands the model the stored switch and the colour.
    EXPECT_TRUE(back->Model()->UseDibFont());
    EXPECT_EQ(back->Model()->TextColor(), 0x00123456u);
    EXPECT_EQ(back->FSkewDistance, -30.0f);
    // Writing the read object again must give the same bytes, so no field is dropped or
    // reformatted on the way through.
    EXPECT_EQ(testing::RecordOf(*back), record);
}

// Each unreadable value leaves the read default: Size "big" gives 10, and Angle "x" and Orient "?"
// give 0.
TEST_F(ExerciseObjectTest, TextThatDoesNotConvertTakesTheReadDefaults)
{
    TFakeExercise ex;
    ex.SetPropertyFromText(QStringLiteral("Size"), QStringLiteral("big"));
    ex.SetPropertyFromText(QStringLiteral("Angle"), QStringLiteral("x"));
    ex.SetPropertyFromText(QStringLiteral("Orient"), QStringLiteral("?"));
    // A comma is accepted as the decimal separator, so "2,5" reads as 2.5.
    ex.SetPropertyFromText(QStringLiteral("SkewDis"), QStringLiteral("2,5"));
    // "yes" turns Bold on, while "0" leaves Italic off.
    ex.SetPropertyFromText(QStringLiteral("Bold"), QStringLiteral("yes"));
    ex.SetPropertyFromText(QStringLiteral("Italic"), QStringLiteral("0"));
    ex.SetPropertyFromText(QStringLiteral("FontColor"), QStringLiteral("#FF0000FF"));
    // Keys are compared exactly.
    ex.SetPropertyFromText(QStringLiteral("fontname"), QStringLiteral("Other"));
    EXPECT_EQ(ex.FFontSize, 10);
    EXPECT_EQ(ex.FAngle, 0.0f);
    EXPECT_EQ(ex.FSkewOrient, 0);
    EXPECT_EQ(ex.FSkewDistance, 2.5f);
    EXPECT_TRUE(ex.FFontBold);
    EXPECT_FALSE(ex.FFontItalic);
    EXPECT_EQ(ex.FTextColor, 0x000000FFu); // the pairs at 4, 6, 8 are blue, green, red
    EXPECT_EQ(ex.FFontname, QStringLiteral("Arial"));
}

TEST_F(ExerciseObjectTest, PropertyCodesReadAndWriteWithTheirClamps)
{
    TFakeExercise* ex = AddExercise();
    // Each row writes In through the code and expects Out back. Bold 2, UseDibFont 5 and Skew -1
    // all read as 1, and Orientation 1.4 reads 1. Skew distance is held within -89..89, NaN
    // becomes 0, and 45.5 passes unchanged.
    const struct {
        uint16_t Code;
        double In;
        double Out;
    } cases[] = {
        {pcBold, 2, 1},
        {pcItalic, 0, 0},
        {pcSize, 13.5, 14}, // rounded, halves to even
        {pcFontColor, 0x00ABCDEF, 0x00ABCDEF},
        {pcUseDibFont, 5, 1},
        {pcAngle, 33.25, 33.25},
        {pcOrientation, 1.4, 1},
        {pcSkew, -1, 1},
        {pcSkewDistance, 120, 89},
        {pcSkewDistance, -300, -89},
        {pcSkewDistance, 45.5, 45.5},
        {pcSkewDistance, std::numeric_limits<double>::quiet_NaN(), 0},
        {pcEnableUpdate, 0, 0},
        {pcEnableUpdate, 1, 1},
    };
    // The message names the code and the input, so a failing row can be identified.
    for (const auto& c : cases) {
        Write(*ex, c.Code, c.In);
        EXPECT_EQ(Number(*ex, c.Code), c.Out) << "code " << c.Code << " given " << c.In;
    }
    Write(*ex, pcFontName, 0, QStringLiteral("Tahoma"));
    EXPECT_EQ(Text(*ex, pcFontName), QStringLiteral("Tahoma"));
    // A script turn moves the hit region at once.
    Write(*ex, pcSkew, 0);
    // With skew cleared, the 200 x 100 local rectangle reads 100 wide and 200 high after the turn.
    Write(*ex, pcAngle, 90);
    EXPECT_NEAR(ex->LocalRect().Width(), 100, 0.01);
    EXPECT_NEAR(ex->LocalRect().Height(), 200, 0.01);

    // GetPropsToList carries each code as item data. The exercise's twelve codes must be the tail
    // of the list, in this order, after whatever the base adds.
    TDataStringList list;
    ex->GetPropsToList(list);
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < list.Count(); ++i)
        codes.push_back(list.GetData(i));
    const std::vector<int32_t> own {pcFontName, pcBold, pcItalic, pcSize, pcUseDibFont, pcFontColor, pcEnableUpdate,
        pcScrollbar, pcStatus, pcResultMark, pcCanHint, pcCanDone};
    // Guards the iterator subtraction below against a list shorter than twelve.
    ASSERT_GE(codes.size(), own.size());
    EXPECT_EQ(std::vector<int32_t>(codes.end() - std::ptrdiff_t(own.size()), codes.end()), own);
}

// Status commands are matched regardless of case and surrounding spaces, and unknown words change
// nothing.
TEST_F(ExerciseObjectTest, StatusCommandsScoreAndChangeTheState)
{
    TFakeExercise* ex = AddExercise();
    EXPECT_EQ(Text(*ex, pcStatus), QStringLiteral("Doing"));
    EXPECT_EQ(Number(*ex, pcCanDone), 1);
    EXPECT_EQ(Number(*ex, pcCanHint), 1);

    Write(*ex, pcStatus, 0, QStringLiteral("Check")); // not a command
    EXPECT_EQ(Text(*ex, pcStatus), QStringLiteral("Doing"));
    // Lower-case "hint" still counts, raising the model's hint count to 1.
    Write(*ex, pcStatus, 0, QStringLiteral("hint"));
    EXPECT_EQ(ex->Model()->HintCount(), 1);

    // Spaces around the command are trimmed. Done scores the exercise (0.5 here) and withdraws
    // both the Done and Hint commands.
    Write(*ex, pcStatus, 0, QStringLiteral("  done "));
    EXPECT_EQ(Text(*ex, pcStatus), QStringLiteral("Done"));
    EXPECT_FLOAT_EQ(float(Number(*ex, pcResultMark)), (3.0f - 1.0f) / 4.0f);
    EXPECT_EQ(Number(*ex, pcCanDone), 0);
    EXPECT_EQ(Number(*ex, pcCanHint), 0);
    // The score is read only.
    Write(*ex, pcResultMark, 7);
    EXPECT_FLOAT_EQ(float(Number(*ex, pcResultMark)), 0.5f);

    // "REDO" in capitals resets the mark to 0 and returns to Doing; "Answer" then reports
    // Answered.
    Write(*ex, pcStatus, 0, QStringLiteral("REDO"));
    EXPECT_EQ(Number(*ex, pcResultMark), 0);
    EXPECT_EQ(Text(*ex, pcStatus), QStringLiteral("Doing"));
    Write(*ex, pcStatus, 0, QStringLiteral("Answer"));
    EXPECT_EQ(Text(*ex, pcStatus), QStringLiteral("Answered"));
}

// A vertical swipe from origin 500 with velocity 600 moves the content by a shrinking step each
// frame until the step runs out.
TEST_F(ExerciseObjectTest, ASwipeSlowsByAFifthOfAUnitEachFrame)
{
    TFakeExercise* ex = AddExercise(1000);
    EXPECT_EQ(ex->MaxScrolling(), 900);
    ex->Model()->SetOrigin({0, 500});
    // The press must be taken first. The release with SwipingY then starts the swipe and gives the
    // mouse capture back.
    ASSERT_TRUE(ex->MouseDown(100, 60));
    TMouseGestureInfo gesture;
    gesture.SwipingY = true;
    gesture.VelocityY = 600;
    ASSERT_TRUE(ex->MouseUp(100, 60, gesture));
    EXPECT_TRUE(ex->Swiping());
    EXPECT_EQ(Scene.CaptureMouseObj.Get(), nullptr);

    // The same steps in the same arithmetic: -6, -5.8, -5.6, ... until the
    // step left is 0 or less.
    std::vector<float> expected;
    // Frame n subtracts 6 - 0.2 n in double and stores a float: 500 - 6 = 494, 494 - 5.8 = 488.2,
    // 488.2 - 5.6 = 482.6. The frame count depends on where the repeated subtraction of 0.2 lands
    // near zero, so it is computed the same way rather than fixed.
    float y = 500;
    for (double d = 6; d > 0; d -= 0.2) {
        y = float(double(y) - d);
        expected.push_back(y);
    }
    TVXDibContext context(8, 8);
    std::vector<float> seen;
    // At most 100 frames run, so a swipe that never stops fails the size check instead of looping
    // forever.
    for (int frame = 0; frame < 100 && ex->Swiping(); ++frame) {
        ex->Action(context);
        seen.push_back(ex->Model()->Origin().Y);
    }
    EXPECT_FALSE(ex->Swiping());
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_FLOAT_EQ(seen[0], 494.0f);
    EXPECT_FLOAT_EQ(seen[1], 488.2f);
    EXPECT_FLOAT_EQ(seen[2], 482.6f);
    EXPECT_EQ(seen, expected);

    // Against the top the model's clamp holds the content; a new press stops a swipe.
    ex->Model()->SetOrigin({0, 3});
    // From 3, the first step of 6 would reach -3; the origin is held at 0 instead.
    ex->StartSwipeY(600);
    ex->Action(context);
    EXPECT_EQ(ex->Model()->Origin().Y, 0.0f);
    ASSERT_TRUE(ex->MouseDown(100, 60));
    EXPECT_FALSE(ex->Swiping());
}

// Content of height 0 fits the 100-high object, so a drag pans nothing, yet a tap is still
// delivered.
TEST_F(ExerciseObjectTest, DraggingPansOnlyContentThatDoesNotFitButTapsAlwaysArrive)
{
    TFakeExercise* ex = AddExercise(0);
    // A press captures the mouse and takes focus but gives no caret.
    ASSERT_TRUE(ex->MouseDown(100, 60));
    EXPECT_EQ(Scene.CaptureMouseObj.Get(), ex);
    EXPECT_EQ(Scene.FocusedObj(), ex);
    EXPECT_EQ(Scene.CaretOwner(), nullptr);
    EXPECT_FALSE(ex->MouseMove(100, 20));
    TMouseGestureInfo tap;
    tap.JustTapped = true;
    ASSERT_TRUE(ex->MouseUp(100, 60, tap));
    ASSERT_EQ(ex->Taps.size(), 1u);
    // The scene point (100, 60) less the position (40, 30).
    EXPECT_EQ(ex->Taps[0], (TPointF {60, 30})); // object-local
    EXPECT_FALSE(ex->MouseUp(100, 60, tap)); // no press in progress

    // Content 400 exceeds the height 100, so this one pans. It is moved to x 300 directly, so its
    // span is 300..500 and x 299 misses it.
    TFakeExercise* tall = AddExercise(400);
    tall->Fx = 300;
    ASSERT_TRUE(tall->MouseDown(350, 80));
    ASSERT_TRUE(tall->MouseMove(350, 50)); // the finger goes up 30: the content follows
    EXPECT_EQ(tall->Model()->Origin().Y, 30.0f);
    // Moving back down by 20 brings the origin from 30 to 10, so the content follows the finger's
    // travel since the last move.
    ASSERT_TRUE(tall->MouseMove(350, 70));
    EXPECT_EQ(tall->Model()->Origin().Y, 10.0f);
    // Outside the object, or inactive, a press is not taken.
    EXPECT_FALSE(tall->MouseDown(299, 80));
    tall->FActive = false;
    EXPECT_FALSE(tall->MouseDown(350, 80));
}

// The click script adds 1 to Tag for each tap it handles.
TEST_F(ExerciseObjectTest, ATapRunsTheClickScriptInsideTheObjectOnly)
{
    TFakeExercise* ex = AddExercise();
    ex->SetEventMacro(EventSlotOfCode(ecClick), ex->CompileMacroText(QStringLiteral("Ex.Tag := Ex.Tag + 1")));
    ex->AnalyzeMacros();
    // (10, 10) is inside the 200-wide object, while (200, 10) lies on the excluded right edge.
    ex->ClickAt(10, 10);
    ex->ClickAt(200, 10); // right edge is outside
    EXPECT_EQ(ex->FTag, 1);
    // With EnableClickEvent cleared, a tap inside runs no script.
    ex->EnableClickEvent = false;
    ex->ClickAt(10, 10);
    EXPECT_EQ(ex->FTag, 1);
}

// A name that points at something other than a scroll bar leaves the link empty, but the name is
// kept.
TEST_F(ExerciseObjectTest, OnlyAScrollBarIsLinkedAndADrawnOneStandsAgainstTheObject)
{
    auto label = std::make_unique<TVXObjLabel>();
    label->FName = QStringLiteral("NotABar");
    Scene.AddObject(std::move(label));
    auto owned = std::make_unique<TVXObjScrollbar>();
    owned->FName = QStringLiteral("Bar");
    owned->SetSize(16, 40);
    auto* bar = static_cast<TVXObjScrollbar*>(Scene.AddObject(std::move(owned)));

    TFakeExercise* ex = AddExercise(300);
    Write(*ex, pcScrollbar, 0, QStringLiteral("NotABar"));
    EXPECT_EQ(ex->Scrollbar(), nullptr);
    EXPECT_EQ(Text(*ex, pcScrollbar), QStringLiteral("NotABar"));

    // Linking sets the bar's RelObject and places it against the right edge: x 40 + 200 = 240, y
    // 30, height 100.
    Write(*ex, pcScrollbar, 0, QStringLiteral("Bar"));
    ASSERT_EQ(ex->Scrollbar(), bar);
    EXPECT_EQ(bar->RelObject(), ex);
    EXPECT_EQ(bar->XPos(), 240.0f);
    EXPECT_EQ(bar->YPos(), 30.0f);
    EXPECT_EQ(bar->Height(), 100);

    // Content 300 against height 100 gives the bar a range of 200, and the bar is shown.
    ex->Model()->UpdateScrollbar();
    EXPECT_EQ(bar->FMax, 200);
    EXPECT_TRUE(bar->Visible());
    // Called with zero values and true, the update hides the bar.
    ex->ScrollbarUpdate(0, 0, true);
    EXPECT_FALSE(bar->Visible());

    // The bar follows moves and resizes.
    ex->SetSize(150, 60);
    ex->SetPosition(10, 10);
    // After resizing to 150 x 60 and moving to (10, 10), the bar sits at 10 + 150 = 160, at y 10,
    // 60 high.
    EXPECT_EQ(bar->XPos(), 160.0f);
    EXPECT_EQ(bar->YPos(), 10.0f);
    EXPECT_EQ(bar->Height(), 60);
}

TEST_F(ExerciseObjectTest, TheContentPictureFollowsTheSizeAndKeepsItsRimClear)
{
    // An exercise with no size has no content picture, and drawing it must do nothing.
    TFakeExercise zero;
    EXPECT_EQ(zero.ContentDib(), nullptr);
    EXPECT_EQ(zero.DibObject(), nullptr);
    TVXDibContext context(50, 50);
    zero.Draw(context); // nothing to draw, no harm

    TFakeExercise* ex = AddExercise();
    // Sizing to 20 x 10 builds a picture of that size, makes it the object's drawn image and sets
    // the model's region to match.
    ex->SetSize(20, 10);
    ASSERT_NE(ex->ContentDib(), nullptr);
    EXPECT_EQ(ex->DibObject(), ex->ContentDib());
    EXPECT_EQ(ex->ContentDib()->Width(), 20);
    EXPECT_EQ(ex->ContentDib()->Height(), 10);
    EXPECT_EQ(ex->Model()->Region(), (TRectF {0, 0, 20, 10}));
    const TBitmap& content = *ex->ContentDib()->Image();
    // The top-left corner, the right column and the bottom row have alpha 0, while the inside
    // holds the fake's fill.
    EXPECT_EQ(content.Pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(content.Pixel(19, 5) >> 24, 0u);
    EXPECT_EQ(content.Pixel(10, 9) >> 24, 0u);
    EXPECT_EQ(content.Pixel(5, 5), 0xFF996633u); // $00336699 as ARGB

    // Drawn at the object's place, at its opacity.
    ex->SetPosition(5, 7);
    // On a black 40 x 30 scene the picture lands at (5, 7). Local (5, 5) becomes the fill at (10,
    // 12), while (30, 12) lies past the 20-pixel width and stays black.
    TVXDibContext scene(40, 30);
    ASSERT_TRUE(scene.BeginScene());
    scene.Canvas()->Clear(0xFF000000u);
    ex->Draw(scene);
    scene.EndScene();
    EXPECT_EQ(scene.Bitmap()->Pixel(5 + 5, 7 + 5), 0xFF996633u);
    EXPECT_EQ(scene.Bitmap()->Pixel(5 + 25, 7 + 5), 0xFF000000u);

    // Hidden while playing: the picture goes, and comes back with the next refresh.
    ex->SetVisible(false);
    EXPECT_EQ(ex->DibObject(), nullptr);
    ex->SetVisible(true);
    ex->RefreshContent();
    ASSERT_NE(ex->DibObject(), nullptr);
}

TEST_F(ExerciseObjectTest, ATurnedObjectIsHitInItsOwnFrame)
{
    TFakeExercise* ex = AddExercise();
    ex->SetAngle(90);
    // 200 x 100 turned about its centre (140, 80): it covers x 90..190, y -20..180.
    EXPECT_TRUE(ex->PtInObject(140, 5));
    // x 45 lay inside the unturned span 40..240 but falls outside the turned one.
    EXPECT_FALSE(ex->PtInObject(45, 80));
    // The centre (140, 80) maps to the local centre (100, 50) in both directions.
    const TPointF p = ex->AbsolutePoint(140, 80);
    EXPECT_NEAR(p.X, 100, 0.01);
    EXPECT_NEAR(p.Y, 50, 0.01);
    const TPointF q = ex->LocalPoint(140, 80);
    EXPECT_NEAR(q.X, 100, 0.01);
    EXPECT_NEAR(q.Y, 50, 0.01);
}

// OnChanged is the exercise's only custom script, in slot 1; slot 2 is refused and holds nothing.
TEST_F(ExerciseObjectTest, ChangesRunOnChangedAndTellTheHolder)
{
    TFakeExercise* ex = AddExercise();
    ASSERT_TRUE(ex->SetCustomMacro(1, ex->CompileMacroText(QStringLiteral("Ex.Tag := Ex.Tag + 10"))));
    EXPECT_FALSE(ex->SetCustomMacro(2, ex->CompileMacroText(QStringLiteral("Ex.Tag := 0"))));
    EXPECT_EQ(ex->GetCustomMacroName(1), QStringLiteral("OnChanged"));
    EXPECT_EQ(ex->GetCustomMacroPrototype(1), QStringLiteral("OnChanged"));
    EXPECT_EQ(ex->GetCustomMacroIndex(2), nullptr);
    ex->AnalyzeMacros();
    int heard = 0;
    ex->FOnChanged = [&](TVXObjBase* sender) {
        EXPECT_EQ(sender, ex);
        EXPECT_EQ(ex->FTag, 10); // the script ran first
        ++heard;
    };
    // Touch makes the fake report a change. The script adds 10 before the callback is told, which
    // the lambda checks.
    ex->Fake().Touch();
    EXPECT_EQ(ex->FTag, 10);
    EXPECT_EQ(heard, 1);
    // ClearMacros drops the custom script too.
    ex->ClearMacros();
    EXPECT_EQ(ex->GetCustomMacroIndex(1), nullptr);
}

// Copying through the kind registry gives a new model and the stored settings, but not the runtime
// links.
TEST_F(ExerciseObjectTest, ACopyHasItsOwnModelAndTheSettingsButNotTheLinks)
{
    TFakeExercise* ex = AddExercise();
    ex->SetFontName(QStringLiteral("Tahoma"));
    ex->SetFontColor(0x000000FF);
    ex->SetSkewDistance(20);
    ex->FScrollbarName = QStringLiteral("Bar");
    ex->SetUseDibFont(true);
    ex->FOnChanged = [](TVXObjBase*) {};
    std::unique_ptr<TVXObjBase> copy = VXKinds::Find(TFakeExercise::KindCode)->Copy(*ex);
    auto* c = dynamic_cast<TFakeExercise*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->Model(), ex->Model());
    EXPECT_EQ(c->FFontname, QStringLiteral("Tahoma"));
    EXPECT_EQ(c->FTextColor, 0x000000FFu);
    EXPECT_EQ(c->FSkewDistance, 20.0f);
    EXPECT_EQ(c->FScrollbarName, QStringLiteral("Bar"));
    // The bar name is kept but not resolved. FUseDibFont stays off even though the source set it,
    // the change callback is not carried, and the copy starts initialised with ID -1.
    EXPECT_EQ(c->Scrollbar(), nullptr);
    EXPECT_FALSE(c->FUseDibFont);
    EXPECT_FALSE(c->FUseExternalDibFont);
    EXPECT_FALSE(c->FOnChanged);
    EXPECT_TRUE(c->FInitialized);
    EXPECT_EQ(c->FID, -1);
}

// A tap routed through the scene runs the exercise's click script, which scores the exercise and
// writes the mark into a label.
TEST_F(ExerciseObjectTest, ATapOnTheSceneScoresTheExerciseAndAScriptShowsTheMark)
{
    TFakeExercise* ex = AddExercise();
    ex->FName = QStringLiteral("Quiz");
    auto owned = std::make_unique<TVXObjLabel>();
    owned->FName = QStringLiteral("Score");
    owned->FUseValue = true;
    owned->SetSize(60, 30);
    auto* score = static_cast<TVXObjLabel*>(Scene.AddObject(std::move(owned)));
    ex->SetEventMacro(EventSlotOfCode(ecClick),
        ex->CompileMacroText(QStringLiteral("Quiz.Status := \"Done\"\nScore.Value := Quiz.ResultMark * 100")));
    ex->AnalyzeMacros();
    // Play mode is on, and (100, 60) lies inside the exercise's span of 40..240 by 30..130.
    Scene.SetPlaying(true);
    ASSERT_TRUE(Scene.MouseDown(100, 60));
    TMouseGestureInfo tap;
    tap.JustTapped = true;
    Scene.MouseUp(100, 60, &tap);
    EXPECT_EQ(Text(*ex, pcStatus), QStringLiteral("Done"));
    // With no hint taken the mark is 0.75, and the script writes 0.75 * 100 = 75.
    EXPECT_EQ(score->FValue, 75);
}

} // namespace
} // namespace mirelo
