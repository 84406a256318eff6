// The worksheet kinds in scenes: the picture worksheet (47), gap filling (48),
// the picture matcher (54) and the questioner (55). Their records round-trip
// byte for byte; the worksheet codes and check modes; data handles; the text
// field over a gap and Enter moving on; the wheel; the arranger's drag
// picture; the filling text and its placeholder; the questioner's current
// question and its script; the matcher's clicks, drops and scripts; copies.

#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_textfield.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_filling.h"
#include "graphics/large_image.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "platform/arith.h"
#include "property_access.h"
#include "worksheet_data.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "script/handle_table.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/worksheet_page.h"
#include "platform/files.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using Type = TExerComplexItemType;
using testing::PicMatchData;
using testing::QuestionerData;
using testing::SheetPicture;
using testing::WorksheetData;

class WorksheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A 200 x 100 object of kind T at (40, 30) in the playing scene.
    template<typename T> T* Add(const QString& name = QStringLiteral("Sheet"))
    {
        auto owned = std::make_unique<T>();
        owned->FName = name;
        owned->Fx = 40;
        owned->Fy = 30;
        auto* obj = static_cast<T*>(Scene.AddObject(std::move(owned)));
        obj->SetSize(200, 100);
        obj->BeforePlay();
        return obj;
    }

    static double Number(TVXObjBase& obj, uint16_t code) { return testing::Number(obj, code); }
    static QString Text(TVXObjBase& obj, uint16_t code) { return testing::Text(obj, code); }
    static void Write(TVXObjBase& obj, uint16_t code, double number, const QString& text = {})
    {
        testing::Write(obj, code, number, text);
    }
    static QStringList Lines(const TVXObjBase& obj) { return obj.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts); }
    // The object read back from its record, and that record written again.
    std::unique_ptr<TVXObjBase> RoundTrip(const TVXObjBase& obj)
    {
        const QByteArray record = testing::RecordOf(obj);
        TMemoryStream stream(record);
        std::unique_ptr<TVXObjBase> back = Scene.ReadAnObject(stream, SceneFile::Version);
        EXPECT_NE(back, nullptr);
        if (back)
            EXPECT_EQ(testing::RecordOf(*back), record);
        return back;
    }
    static QStringList ListedCodes(TVXObjBase& obj)
    {
        TDataStringList list;
        obj.GetPropsToList(list);
        QStringList codes;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            codes << QString::number(list.GetData(i));
        return codes;
    }
    TVXData* Data(double handle) { return TSceneScriptState::Of(Scene).ObjectManager().GetData(Round(handle)); }
    int32_t NewHandle(const QByteArray& data) { return TSceneScriptState::Of(Scene).AdoptDataBuffer(data); }

    TVXScene Scene;
};

// ---- Records and property texts ----

TEST_F(WorksheetTest, EveryKindRoundTripsItsRecordByteForByte)
{
    TVXObjComplex sheet;
    sheet.SetSize(150, 90);
    // Each kind is set up off-scene, then the tail of its property text is checked, then its
    // record is round-tripped. Colours not set here keep the defaults listed in the expectation.
    sheet.SetNormalColor(0x00112233);
    sheet.SetDrawDots(true);
    sheet.SetCheckMode(2);
    sheet.SetHighlightColor(0x00ABCDEF);
    sheet.SetAutoShuffle(false);
    // Only the last nine lines are compared, which are the worksheet's own entries after the
    // inherited ones. Colours are written as "$" followed by eight hex digits, and booleans as 0
    // or 1.
    EXPECT_EQ(Lines(sheet).mid(Lines(sheet).size() - 9),
        (QStringList {"NormalColor:$00112233", "AnswerColor:$008000A6", "WrongColor:$000000D0", "DrawDots:1",
            "DotColor:$00BE8634", "CheckMode:2", "HighColor:$00ABCDEF", "ConnectColor:$00C69600", "AutoShuffle:0"}));
    // The round trip must also restore the check mode and the options it implies: mode 2 gives
    // dmThreeState | dmHighlight, the same mapping checked in CheckModeSetsTheBoxOptions.
    auto back = RoundTrip(sheet);
    ASSERT_NE(dynamic_cast<TVXObjComplex*>(back.get()), nullptr);
    EXPECT_EQ(static_cast<TVXObjComplex&>(*back).CheckMode(), 2);
    EXPECT_EQ(static_cast<TVXObjComplex&>(*back).ComplexModel()->Options(), dmThreeState | dmHighlight);

    TVXObjPicMatcher matcher;
    matcher.SetButtonColor(0x00010203);
    matcher.SetShowText(true);
    EXPECT_EQ(Lines(matcher).mid(Lines(matcher).size() - 3),
        (QStringList {"ButtonColor:$00010203", "ButtonOutline:$00FFFFFF", "ShowText:1"}));
    back = RoundTrip(matcher);
    ASSERT_NE(dynamic_cast<TVXObjPicMatcher*>(back.get()), nullptr);
    EXPECT_TRUE(static_cast<TVXObjPicMatcher&>(*back).ShowText());

    TVXObjQuestioner questioner;
    questioner.SetConnectLineColor(0x00445566);
    EXPECT_EQ(Lines(questioner).last(), QStringLiteral("AutoShuffle:1"));
    back = RoundTrip(questioner);
    // The cast to a reference throws std::bad_cast if the record read back as another kind, so a
    // wrong kind fails the test rather than passing silently.
    EXPECT_EQ(dynamic_cast<TVXObjQuestioner&>(*back).ConnectLineColor(), 0x00445566u);

    TVXObjFilling filling;
    filling.SetSize(200, 120);
    filling.SetExerciseStyle(3);
    // The data text separates its lines with CR LF. The property text line at 143 joins them with
    // char 27 instead, which keeps the whole text on one property line.
    filling.SetDataText(QStringLiteral("I #go# home.\r\nShe #went\\goes# out."));
    filling.SetLabelColor(0x000000FF);
    const QStringList lines = Lines(filling);
    EXPECT_EQ(lines.mid(lines.size() - 6),
        (QStringList {"ExerStyle:3", QStringLiteral("Text:I #go# home.") + QChar(27) + "She #went\\goes# out.",
            "MinHeight:0", "LabelColor:$000000FF", "TitleColor:$00162292", "ExplainColor:$009C5E22"}));
    back = RoundTrip(filling);
    auto& f = dynamic_cast<TVXObjFilling&>(*back);
    // The text waited for the whole record and was laid out at its end.
    EXPECT_TRUE(f.FOrgText.isEmpty());
    EXPECT_EQ(f.DataText(), QStringLiteral("I #go# home.\r\nShe #went\\goes# out."));
    // One item per #...# gap in the text, so the two gaps here give two items.
    EXPECT_EQ(f.ItemCount(), 2);
    EXPECT_EQ(f.ExerciseStyle(), 3);
}

TEST_F(WorksheetTest, TextThatDoesNotConvertTakesTheReadDefaults)
{
    // Mode 1 is set first so the effect of the unconvertible "x" is visible. The result at 165 is
    // 0, not the earlier 1, so a failed conversion takes the read default rather than keeping the
    // old value.
    TVXObjComplex sheet;
    sheet.SetCheckMode(1);
    sheet.SetPropertyFromText(QStringLiteral("CheckMode"), QStringLiteral("x"));
    // "yes" is not a number, yet DrawDots ends true: that is the value this text reads as.
    sheet.SetPropertyFromText(QStringLiteral("DrawDots"), QStringLiteral("yes"));
    sheet.SetPropertyFromText(QStringLiteral("AutoShuffle"), QStringLiteral("0"));
    sheet.SetPropertyFromText(QStringLiteral("HighColor"), QStringLiteral("#FF0000FF"));
    // Keys are compared exactly.
    sheet.SetPropertyFromText(QStringLiteral("checkmode"), QStringLiteral("2"));
    // 0 here also shows the lowercase "checkmode" key at 164 never reached the mode.
    EXPECT_EQ(sheet.CheckMode(), 0);
    EXPECT_TRUE(sheet.DrawDots());
    EXPECT_FALSE(sheet.AutoShuffle());
    EXPECT_EQ(sheet.HighlightColor(), 0x000000FFu);

    TVXObjFilling filling;
    filling.SetPropertyFromText(QStringLiteral("ExerStyle"), QStringLiteral("?"));
    // Neither "?" nor "tall" converts, and both properties read back 0.
    filling.SetPropertyFromText(QStringLiteral("MinHeight"), QStringLiteral("tall"));
    EXPECT_EQ(filling.ExerciseStyle(), 0);
    EXPECT_EQ(filling.MinimumLineHeight(), 0);
}

TEST_F(WorksheetTest, EachKindListsItsCodesInItsOrder)
{
    // Codes shared by the exercise kinds. The worksheet kinds add five more, and each kind's list
    // ends with these shared ones followed by its own.
    const QStringList exercise {"92", "93", "94", "96", "98", "137", "257", "240", "312", "314", "317", "318"};
    const QStringList worksheet = exercise + QStringList {"280", "281", "282", "284", "285"};
    auto* sheet = Add<TVXObjComplex>();
    auto* filling = Add<TVXObjFilling>(QStringLiteral("Fill"));
    auto* matcher = Add<TVXObjPicMatcher>(QStringLiteral("Match"));
    auto* questioner = Add<TVXObjQuestioner>(QStringLiteral("Ask"));
    // Each tail length is the 17 shared codes plus the kind's own: 17 + 5 = 22 here, 17 + 6 = 23
    // for filling, 17 + 9 = 26 for the matcher and 17 + 8 = 25 for the questioner.
    EXPECT_EQ(ListedCodes(*sheet).mid(ListedCodes(*sheet).size() - 22),
        (worksheet + QStringList {"286", "242", "283", "287", "115"}));
    EXPECT_EQ(ListedCodes(*filling).mid(ListedCodes(*filling).size() - 23),
        (worksheet + QStringList {"267", "258", "288", "289", "290", "291"}));
    EXPECT_EQ(ListedCodes(*matcher).mid(ListedCodes(*matcher).size() - 26),
        (worksheet + QStringList {"286", "202", "242", "283", "287", "305", "306", "304", "307"}));
    EXPECT_EQ(ListedCodes(*questioner).mid(ListedCodes(*questioner).size() - 25),
        (worksheet + QStringList {"286", "202", "242", "283", "287", "165", "325", "326"}));
}

// ---- Worksheet codes ----

TEST_F(WorksheetTest, CheckModeSetsTheBoxOptions)
{
    auto* sheet = Add<TVXObjComplex>();
    TExerComplexModel& m = *sheet->ComplexModel();
    struct Case {
        double written;
        TExerComplexOptions options;
    };
    // Mode 1 gives option checks and mode 2 gives three-state boxes. Any other value, whether 7 or
    // 0.4 (which rounds to 0), gives normal checks. Highlight is set in every case.
    for (const Case& c : {Case {1, dmOptionCheck | dmHighlight}, Case {2, dmThreeState | dmHighlight},
             Case {7, dmNormalCheck | dmHighlight}, Case {0.4, dmNormalCheck | dmHighlight}}) {
        Write(*sheet, pcCheckMode, c.written);
        EXPECT_EQ(m.Options(), c.options) << c.written;
        // The mode reads back as the rounded written value, so 7 reads as 7 even though it maps
        // the same way as 0.
        EXPECT_EQ(Number(*sheet, pcCheckMode), Round(c.written));
    }
    // The current mode again changes nothing: options changed meanwhile stay.
    m.SetOptions(dmThreeState);
    // The loop's last case (0.4) already left the mode at 0, so this write is no change and keeps
    // the options just set.
    Write(*sheet, pcCheckMode, 0);
    EXPECT_EQ(m.Options(), dmThreeState);
}

TEST_F(WorksheetTest, PropertyCodesReadAndWriteTheModel)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData(3)));
    struct Case {
        uint16_t code;
        double written;
        double read;
    };
    // Numbers are rounded (255.4 reads 255) and any non-zero DrawDots reads 1. Position is clamped
    // to this data's range: 900 reads back 200. Writing 9 to Count leaves the item count at 4.
    for (const Case& c : {Case {pcNormalColor, 0x00010203, 0x00010203}, Case {pcAnswerColor, 0x00040506, 0x00040506},
             Case {pcWrongColor, 255.4, 255}, Case {pcDrawDots, 3, 1}, Case {pcDotColor, 0x00ABCDEF, 0x00ABCDEF},
             Case {pcHighlightColor, 16, 16}, Case {pcConnectColor, 17, 17}, Case {pcAutoShuffle, 0, 0},
             Case {pcEnableTracking, 0, 0}, Case {pcPosition, 50, 50}, Case {pcPosition, 900, 200},
             Case {pcCount, 9, 4}}) {
        Write(*sheet, c.code, c.written);
        EXPECT_EQ(Number(*sheet, c.code), c.read) << c.code;
    }
    TExerComplexModel& m = *sheet->ComplexModel();
    EXPECT_EQ(m.WrongColor(), 255u);
    // The normal colour written through the sheet reaches the child items as well, as the first
    // child shows.
    EXPECT_EQ(m.Children().GetItems(0)->NormalColor(), 0x00010203u);
    Write(*sheet, pcSelData, 0, QStringLiteral("7"));
    EXPECT_EQ(Text(*sheet, pcSelData), QStringLiteral("7"));
}

TEST_F(WorksheetTest, DataHandlesCarryCopiesOfTheData)
{
    auto* sheet = Add<TVXObjComplex>();
    // No data: no handle.
    EXPECT_EQ(Number(*sheet, pcData), 0);
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    // Every read of pcData makes a new handle with its own copy of the data. Two reads give
    // different handles and different data objects, but both buffers equal the sheet's.
    const double first = Number(*sheet, pcData);
    const double second = Number(*sheet, pcData);
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    ASSERT_NE(Data(first), nullptr);
    ASSERT_NE(Data(second), nullptr);
    EXPECT_NE(Data(first), Data(second));
    EXPECT_EQ(Data(first)->Buffer(), sheet->GetDataBuffer());
    EXPECT_EQ(Data(second)->Buffer(), sheet->GetDataBuffer());

    auto* other = Add<TVXObjComplex>(QStringLiteral("Other"));
    // Writing a handle loads that data into another worksheet, giving the three items of
    // WorksheetData().
    Write(*other, pcData, first);
    EXPECT_EQ(other->ItemCount(), 3);
    // A handle of nothing, of a block that does not read, or no handle: the
    // worksheet stays as it was.
    Write(*other, pcData, 999);
    // A short block registered as data that the worksheet does not accept as worksheet data.
    Write(*other, pcData, NewHandle(QByteArray("KRVDF\0\0", 7)));
    Write(*other, pcData, 0);
    EXPECT_EQ(other->ItemCount(), 3);
}

// ---- Gaps and their text fields ----

class GapTest : public WorksheetTest {
protected:
    // Taps the item's region (object-local content point, origin 0).
    static void Tap(TVXObjCustomComplex& sheet, const TRect& r)
    {
        // Regions are object-local, so the tap point is the region's centre offset by the sheet's
        // position. JustTapped marks the release as a tap rather than a drag.
        const float x = sheet.Fx + float(r.Left + r.Right) / 2;
        const float y = sheet.Fy + float(r.Top + r.Bottom) / 2;
        TMouseGestureInfo gesture;
        gesture.JustTapped = true;
        ASSERT_TRUE(sheet.MouseDown(x, y));
        sheet.MouseUp(x, y, gesture);
    }
    static TExerciseCommonEdit* Field(TVXObjCustomComplex& sheet, int32_t item)
    {
        // Each item keeps its own editor. While the item's gap is open, that editor's Control() is
        // the text field.
        return sheet.ComplexModel()->GetItem(item)->frEditor;
    }
};

TEST_F(GapTest, ATappedGapGetsATextFieldThatGivesItTheTypedText)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    // Item 2 is the second gap; item 1 of this data is a tracking region, not a gap.
    Tap(*sheet, sheet->ComplexModel()->GetItem(2)->frRegion);
    TVXObjTextfield* tf = sheet->EditField();
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(Scene.FocusedObj(), tf);
    // Centred over the gap (70 x 20 at (10, 70), drawn one unit lower).
    EXPECT_EQ(tf->Width(), 70);
    EXPECT_EQ(tf->Height(), 20);
    // The field's x is the sheet's 40 plus the gap's left of 10, giving 50. Its y is 30 + 70 plus
    // the one unit it is drawn lower, giving 101.
    EXPECT_FLOAT_EQ(tf->Fx, 40 + 10);
    EXPECT_FLOAT_EQ(tf->Fy, 30 + 70 + 1);
    // FTag holds the item index of the gap the field belongs to.
    EXPECT_EQ(tf->FTag, 2);
    EXPECT_FALSE(tf->FFill);
    EXPECT_EQ(tf->FBorderSize, 0);
    // While open, the item's editor holds the text field as its control.
    EXPECT_EQ(Field(*sheet, 2)->Control() != nullptr, true);

    tf->SetText(QStringLiteral("went"));
    // Scoring closes the input first: the typed text counts.
    Write(*sheet, pcStatus, 0, QStringLiteral("Done"));
    EXPECT_EQ(sheet->EditField(), nullptr);
    EXPECT_EQ(Field(*sheet, 2)->Text(), QStringLiteral("went"));
    EXPECT_EQ(Field(*sheet, 2)->Control(), nullptr);
    // Only item 2 is answered right ("went"), and item 0 is left empty. One of two gaps right
    // gives 0.5.
    EXPECT_FLOAT_EQ(float(Number(*sheet, pcResultMark)), 0.5f);
    // The text field leaves the scene at its next deletion step.
    const QString fieldName = tf->FName;
    // Queued objects are added first so the field is in the scene. FreeMarkedObjects then removes
    // it, and its name no longer resolves.
    Scene.AddQueuedObjects();
    Scene.FreeMarkedObjects();
    EXPECT_EQ(Scene.GetObjectName(fieldName), nullptr);
}

TEST_F(GapTest, APressThatLeavesTheGapBeingTypedIntoLeavesNothingFocused)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    // Without a gap open a press leaves the focus on the worksheet.
    const TRect blank {120, 10, 180, 30};
    Tap(*sheet, blank);
    EXPECT_EQ(Scene.FocusedObj(), sheet);
    // From one gap to the other: the new gap's field has it.
    Tap(*sheet, sheet->ComplexModel()->GetItem(0)->frRegion);
    Tap(*sheet, sheet->ComplexModel()->GetItem(2)->frRegion);
    ASSERT_NE(sheet->EditField(), nullptr);
    EXPECT_EQ(Scene.FocusedObj(), sheet->EditField());
    sheet->EditField()->SetText(QStringLiteral("went"));
    // Beside the gaps: the gap closes with what was typed, and nothing is
    // left to type into (the host's on-screen keyboard goes with the focus).
    Tap(*sheet, blank);
    EXPECT_EQ(sheet->EditField(), nullptr);
    EXPECT_EQ(Scene.FocusedObj(), nullptr);
    EXPECT_EQ(Field(*sheet, 2)->Text(), QStringLiteral("went"));
}

TEST_F(GapTest, EnterMovesToTheNextGapWrappingToTheFirst)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData(3)));
    Tap(*sheet, sheet->ComplexModel()->GetItem(2)->frRegion);
    TVXObjTextfield* tf = sheet->EditField();
    ASSERT_NE(tf, nullptr);
    tf->SetText(QStringLiteral("went"));
    // Char 13 is Enter. It closes the field, keeping its text in item 2, and opens the next gap.
    tf->KeyPress(QChar(13));
    // Item 3 (the tracking region 1 has no field) and it scrolled into view.
    TExerComplexModel& m = *sheet->ComplexModel();
    EXPECT_EQ(m.Children().ActiveItem(), Field(*sheet, 3));
    EXPECT_EQ(Field(*sheet, 2)->Text(), QStringLiteral("went"));
    // An origin below 0 shows the model scrolled down to bring item 3 into view.
    EXPECT_GT(m.Origin().Y, 0);
    ASSERT_NE(sheet->EditField(), nullptr);
    // A new text field replaces the one over item 2.
    EXPECT_NE(sheet->EditField(), tf);
    EXPECT_EQ(sheet->EditField()->FTag, 3);
    // From the last gap to the first.
    sheet->EditField()->KeyPress(QChar(13));
    EXPECT_EQ(m.Children().ActiveItem(), Field(*sheet, 0));
    EXPECT_EQ(sheet->EditField()->FTag, 0);
}

TEST_F(GapTest, EnterInTheOnlyGapStaysThere)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData(1)));
    Tap(*sheet, sheet->ComplexModel()->GetItem(0)->frRegion);
    TVXObjTextfield* tf = sheet->EditField();
    ASSERT_NE(tf, nullptr);
    tf->SetText(QStringLiteral("gone"));
    // With a single gap, moving on wraps back to the same gap, and its field reopens holding what
    // was typed.
    tf->KeyPress(QChar(13));
    // The input opens again over the same gap, with what was typed.
    EXPECT_EQ(sheet->ComplexModel()->Children().ActiveItem(), Field(*sheet, 0));
    ASSERT_NE(sheet->EditField(), nullptr);
    EXPECT_EQ(sheet->EditField()->FTag, 0);
    EXPECT_EQ(sheet->EditField()->GetText(), QStringLiteral("gone"));
}

TEST_F(GapTest, ARevealedAnswerIsNotOverwrittenByTheFieldClosing)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    Tap(*sheet, sheet->ComplexModel()->GetItem(0)->frRegion);
    ASSERT_NE(sheet->EditField(), nullptr);
    sheet->EditField()->SetText(QStringLiteral("wrong"));
    // "Hint" shows the answers. The field is closed first, and its "wrong" must not then be
    // written over the revealed "go".
    Write(*sheet, pcStatus, 0, QStringLiteral("Hint"));
    EXPECT_EQ(sheet->EditField(), nullptr);
    EXPECT_EQ(Field(*sheet, 0)->Text(), QStringLiteral("go"));
}

TEST_F(GapTest, AScriptThatFreesTheTextFieldLeavesTheGapSafe)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    Tap(*sheet, sheet->ComplexModel()->GetItem(0)->frRegion);
    TVXObjTextfield* tf = sheet->EditField();
    ASSERT_NE(tf, nullptr);
    // The queued field is added so it can be deleted. DeleteThis only marks it, and
    // FreeMarkedObjects frees it. Afterwards the sheet reports no field.
    Scene.AddQueuedObjects();
    Scene.DeleteThis(tf);
    Scene.FreeMarkedObjects();
    EXPECT_EQ(sheet->EditField(), nullptr);
    // The gap closes without reaching the freed field.
    sheet->ComplexModel()->Children().SetCurrent(nullptr);
    EXPECT_EQ(Field(*sheet, 0)->Control(), nullptr);
}

TEST_F(WorksheetTest, TheWheelScrollsTwelveUnits)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    // The first argument picks the direction: 0 moves the origin down by 12, and 120 moves it back
    // to 0.
    EXPECT_TRUE(sheet->MouseWheel(0, 100, 60));
    EXPECT_EQ(sheet->ComplexModel()->Origin().Y, 12);
    EXPECT_TRUE(sheet->MouseWheel(120, 100, 60));
    EXPECT_EQ(sheet->ComplexModel()->Origin().Y, 0);
    // (5, 5) is outside the sheet, which spans (40, 30) to (240, 130), so the wheel there is not
    // handled.
    EXPECT_FALSE(sheet->MouseWheel(0, 5, 5));
}

TEST_F(GapTest, TrackingTapsRunOnHotrackWithTheirText)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    // The sheet's user event slot is named OnHotrack.
    EXPECT_EQ(sheet->macroUserName, QStringLiteral("OnHotrack"));
    // The script sets Tag from the tapped region's id: id "7" gives 7 + 1 = 8, which the handler
    // checks at 431.
    sheet->SetEventMacro(EventSlotOfCode(ecUser), sheet->CompileMacroText(QStringLiteral("Sheet.Tag := $DataID + 1")));
    sheet->AnalyzeMacros();
    QString heard;
    sheet->FOnHottrack = [&](TVXObjBase* sender, const TRect& r, const QString& id) {
        EXPECT_EQ(sender, sheet);
        // The handler receives the tracking region itself, whose top is 40 in this data.
        EXPECT_EQ(r.Top, 40);
        EXPECT_EQ(sheet->FTag, 8); // the script ran first
        heard = id;
    };
    Tap(*sheet, sheet->ComplexModel()->GetItem(1)->frRegion);
    EXPECT_EQ(heard, QStringLiteral("7"));
    // The scene's event string also carries the region's id.
    EXPECT_EQ(Scene.FEventString, QStringLiteral("7"));
}

TEST_F(WorksheetTest, TheDragPictureSlidesSidewaysWithinTheWorksheet)
{
    auto* sheet = Add<TVXObjComplex>();
    TBitmap entry(120, 40);
    entry.Clear(0xFF00FF00u);
    ASSERT_TRUE(sheet->ComplexModel()->OnCreateDragger);
    // The last argument scales the picture down: 120 x 40 with 2 gives 60 x 20, and with 1 (at
    // 461) it stays 120 wide. The place (10, 20) plus the sheet's (40, 30) gives (50, 50).
    sheet->ComplexModel()->OnCreateDragger(nullptr, 10, 20, std::make_unique<TBitmap>(entry), 2);
    TVXObjBase* dragger = sheet->Dragger();
    ASSERT_NE(dragger, nullptr);
    // The dragger joins the scene's objects only once the queue is flushed.
    Scene.AddQueuedObjects();
    EXPECT_EQ(dragger->Width(), 60); // the picture at one pixel a unit
    EXPECT_EQ(dragger->Height(), 20);
    EXPECT_FLOAT_EQ(dragger->Fx, 50);
    EXPECT_FLOAT_EQ(dragger->Fy, 50);
    EXPECT_TRUE(dragger->FFloatWhenClick);
    // The picture moves only sideways and only within the worksheet. The asked-for y is ignored
    // and stays 50, and x stops at 140 on the right.
    dragger->SetPosition(500, 90);
    EXPECT_FLOAT_EQ(dragger->Fx, 40 + 200 - 100);
    EXPECT_FLOAT_EQ(dragger->Fy, 50);
    // A negative x stops at the sheet's left edge, 40.
    dragger->SetPosition(-30, 0);
    EXPECT_FLOAT_EQ(dragger->Fx, 40);
    EXPECT_FLOAT_EQ(dragger->Fy, 50);
    // A second drag keeps the picture object and its place.
    sheet->ComplexModel()->OnCreateDragger(nullptr, 0, 0, std::make_unique<TBitmap>(entry), 1);
    EXPECT_EQ(sheet->Dragger(), dragger);
    EXPECT_EQ(dragger->Width(), 120);
    // Hiding keeps the dragger object and only makes it invisible.
    sheet->ComplexModel()->OnHideDragger(nullptr);
    EXPECT_FALSE(dragger->Visible());
    // The worksheet takes its dragger with it.
    Scene.DeleteThis(sheet);
    // Deleting the sheet also removes its dragger. After the two free passes the scene holds no
    // objects at all.
    Scene.FreeMarkedObjects();
    Scene.FreeMarkedObjects();
    EXPECT_EQ(Scene.ObjectCount(), 0);
}

// The scene draws the picture of a lifted entry where it stands, until the
// entry is put down.
TEST_F(WorksheetTest, TheDragPictureIsDrawnWhileAnEntryIsLifted)
{
    // The scene's drawing surface and view cover the whole 400 x 300 context so the dragger's
    // place is drawn.
    Scene.SetDibAttr(400, 300);
    Scene.SetViewTo(400, 300);
    auto* sheet = Add<TVXObjComplex>();
    TBitmap entry(120, 40);
    entry.Clear(0xFF00FF00u);
    sheet->ComplexModel()->OnCreateDragger(nullptr, 10, 20, std::make_unique<TBitmap>(entry), 2);
    Scene.AddQueuedObjects();
    TVXObjBase* dragger = sheet->Dragger();
    ASSERT_NE(dragger, nullptr);
    TVXDibContext context(400, 300);
    // Draws the whole scene afresh into the context and tests one pixel for the entry's green.
    const auto greenAt = [&](float x, float y) {
        EXPECT_TRUE(context.BeginScene());
        context.Clear();
        Scene.DoDraw(&context);
        context.EndScene();
        return context.Bitmap()->Pixel(Round(x), Round(y)) == 0xFF00FF00u;
    };
    // The centre of the 60 x 20 picture: 30 right and 10 down from its corner.
    const float px = dragger->Fx + 30, py = dragger->Fy + 10;
    EXPECT_TRUE(greenAt(px, py)) << "the lifted entry's picture";
    sheet->ComplexModel()->OnHideDragger(nullptr);
    EXPECT_FALSE(greenAt(px, py));
}

TEST_F(WorksheetTest, ACopyHasTheSettingsButNoDataAndNoPicture)
{
    auto* sheet = Add<TVXObjComplex>();
    ASSERT_TRUE(sheet->SetDataBuffer(WorksheetData()));
    sheet->SetCheckMode(1);
    sheet->SetWrongColor(0x00000011);
    sheet->SetConnectLineColor(0x00000022);
    sheet->SetDrawDots(true);
    // Copying goes through the kind registry. Settings carry over, while items, picture and model
    // do not: the copy gets its own empty model.
    std::unique_ptr<TVXObjBase> copy = VXKinds::Find(kind::Complex)->Copy(*sheet);
    auto& c = dynamic_cast<TVXObjComplex&>(*copy);
    EXPECT_EQ(c.CheckMode(), 1);
    EXPECT_EQ(c.ComplexModel()->Options(), dmOptionCheck | dmHighlight);
    EXPECT_EQ(c.WrongColor(), 0x00000011u);
    EXPECT_EQ(c.ConnectLineColor(), 0x00000022u);
    EXPECT_TRUE(c.DrawDots());
    EXPECT_EQ(c.ItemCount(), 0);
    EXPECT_EQ(c.ComplexModel()->Picture(), nullptr);
    EXPECT_NE(c.Model(), sheet->Model());
}

// ---- Gap filling ----

TEST_F(WorksheetTest, FillingTextCodesAndPlaceholder)
{
    auto* filling = Add<TVXObjFilling>();
    // Without a text the placeholder shows while playing: its caption box.
    ASSERT_NE(filling->ContentDib(), nullptr);
    const TBitmap* face = filling->ContentDib()->Image();
    ASSERT_NE(face, nullptr);
    // The caption box (blue at 0.8 over the faint white face), then the face.
    const uint32_t box = face->Pixel(140, 5);
    // 204 is 0.8 of 255, the box's opacity. The blue channel also exceeds the red one.
    EXPECT_GE(box >> 24, 204u);
    EXPECT_GT(box & 0xFF, (box >> 16) & 0xFF);
    // 51 is 0.2 of 255, the faint face below the caption box.
    EXPECT_EQ(face->Pixel(180, 60) >> 24, 51u);

    // Two gaps, so two items. The text reads back exactly as written.
    Write(*filling, pcDataText, 0, QStringLiteral("A #cat# sat.\r\nA #dog# ran."));
    EXPECT_EQ(Text(*filling, pcDataText), QStringLiteral("A #cat# sat.\r\nA #dog# ran."));
    EXPECT_EQ(filling->ItemCount(), 2);
    struct Case {
        uint16_t code;
        double value;
    };
    // Each filling code reads back the number written to it.
    for (const Case& c : {Case {pcMinimumHeight, 30}, Case {pcLabelColor, 0x00000011}, Case {pcTitleColor, 0x00000022},
             Case {pcExplainColor, 0x00000033}, Case {pcExerciseStyle, 1}}) {
        Write(*filling, c.code, c.value);
        EXPECT_EQ(Number(*filling, c.code), c.value) << c.code;
    }
    // The explain colour written through the code is the model's bold colour.
    EXPECT_EQ(filling->FillingModel()->BoldColor(), 0x00000033u);
    // Style 4 turns the boxes into options; other styles set afterwards keep
    // the model's rule.
    Write(*filling, pcExerciseStyle, 4);
    // The text is written after style 4, so it is laid out with options rather than text boxes.
    Write(*filling, pcDataText, 0, QStringLiteral("#1# yes #0# no"));
    EXPECT_TRUE(filling->ComplexModel()->Options() & dmOptionCheck);
}

TEST_F(WorksheetTest, AFillingTextLineWithEscapesRoundTrips)
{
    TVXObjFilling filling;
    filling.SetSize(200, 100);
    const QString line = QStringLiteral("One #a#.") + QChar(27) + QStringLiteral("Two #b#.");
    // The Text entry joins lines with char 27. Reading it turns them into CR LF and holds the text
    // in FOrgText until BeforePlay lays it out.
    filling.SetPropertyFromText(QStringLiteral("Text"), line);
    EXPECT_EQ(filling.FOrgText, QStringLiteral("One #a#.\r\nTwo #b#."));
    filling.BeforePlay();
    EXPECT_TRUE(filling.FOrgText.isEmpty());
    EXPECT_EQ(filling.DataText(), QStringLiteral("One #a#.\r\nTwo #b#."));
    // Writing the property text again joins the lines with char 27 once more.
    EXPECT_TRUE(Lines(filling).contains(QStringLiteral("Text:") + line));
}

TEST_F(WorksheetTest, AFillingCopyHasTheStyleAndColoursButNoText)
{
    auto* filling = Add<TVXObjFilling>();
    filling->SetExerciseStyle(2);
    filling->SetTitleColor(0x00000044);
    filling->SetDataText(QStringLiteral("#x#"));
    // The copy keeps style and colours but not the data text. FStyle carries the kind code.
    std::unique_ptr<TVXObjBase> copy = VXKinds::Find(kind::Filling)->Copy(*filling);
    auto& c = dynamic_cast<TVXObjFilling&>(*copy);
    EXPECT_EQ(c.ExerciseStyle(), 2);
    EXPECT_EQ(c.TitleColor(), 0x00000044u);
    EXPECT_TRUE(c.DataText().isEmpty());
    EXPECT_EQ(c.FStyle, kind::Filling);
}

// ---- Questioner ----

TEST_F(WorksheetTest, QuestionerItemIndexAnswerAndQuestion)
{
    auto* ask = Add<TVXObjQuestioner>(QStringLiteral("Ask"));
    ASSERT_TRUE(ask->SetDataBuffer(QuestionerData()));
    // Before any click: empty texts, and writing the answer does nothing.
    EXPECT_EQ(Number(*ask, pcItemIndex), 0);
    EXPECT_TRUE(Text(*ask, pcAnswer).isEmpty());
    EXPECT_TRUE(Text(*ask, pcQuestion).isEmpty());
    Write(*ask, pcAnswer, 0, QStringLiteral("lost"));
    // No question received the text written before any question was current.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ask->QuestionerModel()->GetQuestion(i)->CurrentAnswer.isEmpty());

    // 2.4 rounds to 2, and the index counts from 1, so question 1 (the second) becomes current.
    Write(*ask, pcItemIndex, 2.4);
    Write(*ask, pcAnswer, 0, QStringLiteral("yes"));
    EXPECT_EQ(ask->QuestionerModel()->GetQuestion(1)->CurrentAnswer, QStringLiteral("yes"));
    EXPECT_EQ(Text(*ask, pcAnswer), QStringLiteral("yes"));
    EXPECT_EQ(Text(*ask, pcQuestion), QStringLiteral("Cat?"));
    // Index 9 is past the questions, so the question text is empty.
    Write(*ask, pcItemIndex, 9);
    EXPECT_TRUE(Text(*ask, pcQuestion).isEmpty());
    EXPECT_EQ(Number(*ask, pcCount), ask->ItemCount());
}

TEST_F(WorksheetTest, AQuestionClickRunsOnQuestionWithItsVariables)
{
    auto* ask = Add<TVXObjQuestioner>(QStringLiteral("Ask"));
    ASSERT_TRUE(ask->SetDataBuffer(QuestionerData()));
    // Two custom scripts; the second, OnQuestion, gets the listed variables.
    EXPECT_EQ(ask->GetCustomMacroCount(), 2);
    EXPECT_EQ(ask->GetCustomMacroName(2), QStringLiteral("OnQuestion"));
    EXPECT_EQ(ask->GetCustomMacroPrototype(2),
        QStringLiteral("OnQuestion($Index, $Question, $CurAnswer, $QuesSoundID, $Picture)"));
    // Tag combines the index, sound id and picture; Answer becomes the question followed by the
    // current answer.
    ASSERT_TRUE(ask->SetCustomMacro(2,
        ask->CompileMacroText(QStringLiteral("Ask.Tag := $Index * 1000 + $QuesSoundID * 10 + $Picture\r\n"
                                             "Ask.Answer := $Question + $CurAnswer"))));
    ask->AnalyzeMacros();
    // Question 3's answer is preset so the script's concatenation can be seen.
    ask->QuestionerModel()->GetQuestion(2)->CurrentAnswer = QStringLiteral("!");
    // A click on the button of question 3, with no outside handler.
    const TExerPicMatchButton* button = ask->QuestionerModel()->GetButton(2);
    // A point 3 units inside the button's region, made absolute by the object's position.
    const float x = ask->Fx + float(button->Region().Left + 3);
    const float y = ask->Fy + float(button->Region().Top + 3);
    TMouseGestureInfo gesture;
    ASSERT_TRUE(ask->MouseDown(x, y));
    ask->MouseUp(x, y, gesture);
    EXPECT_EQ(Number(*ask, pcItemIndex), 3);
    // Index 3 gives 3000, this question's sound id gives 420 and its picture 0, for 3420 in all.
    EXPECT_EQ(ask->FTag, 3000 + 420 + 0);
    // "Dog?" + "!" is written back as question 3's current answer.
    EXPECT_EQ(ask->QuestionerModel()->GetQuestion(2)->CurrentAnswer, QStringLiteral("Dog?!"));

    TExerQuestionItem* heard = nullptr;
    ask->FOnClick = [&](TObject* sender, TExerQuestionItem* q) {
        EXPECT_EQ(sender, ask);
        heard = q;
    };
    // The outside handler receives the clicked question, and the current index follows it: the
    // first question gives 1.
    ask->QuestionerModel()->OnClick(nullptr, ask->QuestionerModel()->GetQuestion(0));
    EXPECT_EQ(heard, ask->QuestionerModel()->GetQuestion(0));
    EXPECT_EQ(ask->QuestionIndex(), 1);

    // A clone is kind 55 and hears its own clicks, without the script.
    std::unique_ptr<TVXObjBase> copy = VXKinds::Find(kind::Questioner)->Copy(*ask);
    auto& c = dynamic_cast<TVXObjQuestioner&>(*copy);
    EXPECT_EQ(c.FStyle, kind::Questioner);
    // The copy has no script in the OnQuestion slot.
    EXPECT_EQ(c.GetCustomMacroIndex(2), nullptr);
    EXPECT_EQ(c.QuestionIndex(), 0);
    // The copy needs its own data before its questions can be clicked.
    ASSERT_TRUE(c.SetDataBuffer(QuestionerData()));
    c.QuestionerModel()->OnClick(nullptr, c.QuestionerModel()->GetQuestion(1));
    EXPECT_EQ(c.QuestionIndex(), 2);
    // The original's index is unchanged by clicks on the copy.
    EXPECT_EQ(ask->QuestionIndex(), 1);
}

// ---- Picture matcher ----

class MatcherTest : public WorksheetTest {
protected:
    void SetUp() override
    {
        // Chains to the base SetUp so kinds and the script runner are in place before the matcher
        // is added with PicMatchData's two words.
        WorksheetTest::SetUp();
        Matcher = Add<TVXObjPicMatcher>(QStringLiteral("Match"));
        ASSERT_TRUE(Matcher->SetDataBuffer(PicMatchData()));
    }
    // Presses the button of a word, moves by (dx, dy) and lets go.
    void Drag(int32_t button, float dx, float dy)
    {
        // Presses 5 units inside the word's button. It is a tap only when there is no movement,
        // and MouseMove is sent only when there is one.
        const TRect r = Matcher->PicMatchModel()->GetButton(button)->Region();
        const float x = Matcher->Fx + float(r.Left + 5);
        const float y = Matcher->Fy + float(r.Top + 5);
        TMouseGestureInfo gesture;
        gesture.JustTapped = dx == 0 && dy == 0;
        ASSERT_TRUE(Matcher->MouseDown(x, y));
        if (dx != 0 || dy != 0)
            EXPECT_TRUE(Matcher->MouseMove(x + dx, y + dy));
        Matcher->MouseUp(x + dx, y + dy, gesture);
    }

    TVXObjPicMatcher* Matcher = nullptr;
};

TEST_F(MatcherTest, ClickedTextAndTheScriptsOfClicksAndDrops)
{
    // Three custom scripts: slot 2 is OnButtonClicked and slot 3 is OnButtonAttached.
    EXPECT_EQ(Matcher->GetCustomMacroCount(), 3);
    EXPECT_EQ(Matcher->GetCustomMacroName(2), QStringLiteral("OnButtonClicked"));
    EXPECT_EQ(Matcher->GetCustomMacroPrototype(2), QStringLiteral("OnButtonClicked ($Text)"));
    EXPECT_EQ(Matcher->GetCustomMacroName(3), QStringLiteral("OnButtonAttached"));
    ASSERT_TRUE(Matcher->SetCustomMacro(2, Matcher->CompileMacroText(QStringLiteral("Match.Info := $Text"))));
    ASSERT_TRUE(Matcher->SetCustomMacro(3, Matcher->CompileMacroText(QStringLiteral("Match.Tag := Match.Tag + 1"))));
    Matcher->AnalyzeMacros();
    QStringList clicks;
    int32_t attached = 0;
    Matcher->FOnClick = [&](TObject*, const QString& text) { clicks << text; };
    Matcher->FOnAttached = [&](TVXObjBase* sender) {
        EXPECT_EQ(sender, Matcher);
        ++attached;
    };

    EXPECT_TRUE(Text(*Matcher, pcClickedText).isEmpty());
    // A tap on word 1 gives "dog". Its click script sets Info, and nothing is attached, so Tag
    // stays 0.
    Drag(1, 0, 0);
    EXPECT_EQ(Text(*Matcher, pcClickedText), QStringLiteral("dog"));
    EXPECT_EQ(Matcher->Info(), QStringLiteral("dog"));
    EXPECT_EQ(Matcher->FTag, 0);
    // A drag of "cat" into its box: a click at the drop and one attachment.
    Drag(0, 95, 5);
    EXPECT_EQ(Text(*Matcher, pcClickedText), QStringLiteral("cat"));
    EXPECT_EQ(Matcher->FTag, 1);
    EXPECT_EQ(attached, 1);
    // Dropped back into the same box: no attachment.
    Drag(0, 2, 0);
    EXPECT_EQ(Matcher->FTag, 1);
    EXPECT_EQ(attached, 1);
    // Every release gives one click with the word's text, three in all.
    EXPECT_EQ(clicks, (QStringList {"dog", "cat", "cat"}));
    Write(*Matcher, pcStatus, 0, QStringLiteral("Done"));
    // Only "cat" is in its box and "dog" is not, so one of two gives 0.5.
    EXPECT_FLOAT_EQ(float(Number(*Matcher, pcResultMark)), 0.5f);
}

TEST_F(MatcherTest, AWordInAnotherWordsBoxIsMarkedWrongWithoutPicturesFromTheHost)
{
    ASSERT_EQ(Scene.BitmapWrong, nullptr);
    // Loaded again now that play began, as a page's start script does.
    ASSERT_TRUE(Matcher->SetDataBuffer(PicMatchData()));
    // "cat" into the box of "dog", "dog" left where it is.
    Drag(0, 95, 45);
    Write(*Matcher, pcStatus, 0, QStringLiteral("Done"));
    // Neither word is in its own box, so the mark is 0.
    EXPECT_FLOAT_EQ(float(Number(*Matcher, pcResultMark)), 0.0f);
    const TExerPicMatchButton* cat = Matcher->PicMatchModel()->GetButton(0);
    ASSERT_TRUE(cat->Wrong());
    // The wrong mark drawn over the word: red (not the word's orange) at its
    // top-left corner.
    Matcher->RefreshContent();
    ASSERT_NE(Matcher->ContentDib(), nullptr);
    const TBitmap& content = *Matcher->ContentDib()->Image();
    const TRect r = cat->Region();
    int32_t red = 0;
    for (int32_t y = r.Top; y < r.Top + 10; ++y)
        for (int32_t x = r.Left; x < r.Left + 10; ++x) {
            const uint32_t p = content.Pixel(x, y);
            // A pixel counts as red when alpha > 0x80, red > 0x96, and green and blue are each <
            // 0x50. More than 20 of the 100 corner pixels must match.
            red += (p >> 24) > 0x80 && (p >> 16 & 0xFF) > 0x96 && (p >> 8 & 0xFF) < 0x50 && (p & 0xFF) < 0x50 ? 1 : 0;
        }
    EXPECT_GT(red, 20);
}

TEST_F(MatcherTest, CodesCopiesAndDataHandles)
{
    struct Case {
        uint16_t code;
        double value;
    };
    for (const Case& c : {Case {pcButtonColor, 0x00102030}, Case {pcButtonOutline, 0x00405060}, Case {pcShowText, 1},
             Case {pcCheckMode, 2}, Case {pcHighlightColor, 0x00070809}}) {
        Write(*Matcher, c.code, c.value);
        EXPECT_EQ(Number(*Matcher, c.code), c.value) << c.code;
    }
    // Writing the clicked text is ignored, and it stays empty.
    Write(*Matcher, pcClickedText, 0, QStringLiteral("no"));
    EXPECT_TRUE(Text(*Matcher, pcClickedText).isEmpty());

    // The copy keeps the colours, text flag, mode and highlight, but has no buttons.
    std::unique_ptr<TVXObjBase> copy = VXKinds::Find(kind::PicMatcher)->Copy(*Matcher);
    auto& c = dynamic_cast<TVXObjPicMatcher&>(*copy);
    EXPECT_EQ(c.ButtonColor(), 0x00102030u);
    EXPECT_EQ(c.ButtonOutline(), 0x00405060u);
    EXPECT_TRUE(c.ShowText());
    EXPECT_EQ(c.CheckMode(), 2);
    EXPECT_EQ(c.HighlightColor(), 0x00070809u);
    EXPECT_EQ(c.PicMatchModel()->ButtonCount(), 0);
    EXPECT_EQ(c.FStyle, kind::PicMatcher);

    // Two reads give two handles with equal buffers. Loading one of them gives another matcher the
    // same two buttons.
    const double a = Number(*Matcher, pcData);
    const double b = Number(*Matcher, pcData);
    ASSERT_NE(Data(a), nullptr);
    ASSERT_NE(Data(b), nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(Data(a)->Buffer(), Data(b)->Buffer());
    auto* other = Add<TVXObjPicMatcher>(QStringLiteral("Other"));
    Write(*other, pcData, b);
    EXPECT_EQ(other->PicMatchModel()->ButtonCount(), 2);
}

// ---- The sample page ----

TEST_F(WorksheetTest, TheSavedWorksheetPageHoldsTheFillingTextAndItsButtonsCheckIt)
{
    RegisterObjectKinds();
    const auto& pages = sample::SamplePages();
    // The sample pages list this page together with its builder.
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const sample::TSamplePage& p) {
        return p.FileName == sample::WorksheetPageFile && p.Build == &sample::BuildWorksheetPage;
    })) << "the course shows the page as a lesson";
    platform::TTempFolder folder;
    const QString path = folder.FilePath(sample::WorksheetPageFile);
    {
        TVXScene source;
        source.SetScriptRunner(&DefaultMacroRunner());
        sample::BuildWorksheetPage(source);
        auto* match = dynamic_cast<TVXObjPicMatcher*>(source.GetObjectName(sample::WorksheetMatchName));
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->PicMatchModel()->ButtonCount(), 3);
        ASSERT_TRUE(source.SaveToFile(path));
    }
    // The files that go beside the page are written next to it before loading.
    for (const auto& [name, bytes] : sample::WorksheetPageFiles())
        ASSERT_TRUE(platform::SaveFileAtomic(folder.FilePath(name), bytes)) << name.toStdString();
    TVXScene page;
    page.SetScriptRunner(&DefaultMacroRunner());
    page.EnableExecuteCode = true;
    ASSERT_TRUE(page.LoadFromFile(path));
    auto* fill = dynamic_cast<TVXObjFilling*>(page.GetObjectName(sample::WorksheetFillName));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->DataText(), sample::WorksheetFillText());
    EXPECT_EQ(fill->ItemCount(), 5);
    // Play starts, "go" is typed into the first gap, and the CheckFill button's click script
    // scores the sheet, setting its status to Done.
    page.BeforePlay();
    fill->ComplexModel()->GetItem(0)->frEditor->SetText(QStringLiteral("go"));
    page.GetObjectName(QStringLiteral("CheckFill"))->DoOnClick();
    EXPECT_EQ(Text(*fill, pcStatus), QStringLiteral("Done"));
    // The saved matcher gets its data from the table beside the page.
    auto* saved = dynamic_cast<TVXObjPicMatcher*>(page.GetObjectName(sample::WorksheetMatchName));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->PicMatchModel()->ButtonCount(), 3);
    // Play ends before a separate matcher reads the page's match data.
    page.EndPlay();
    // The matcher's data, as written beside the page, reads into a matcher.
    TVXObjPicMatcher reader;
    EXPECT_TRUE(reader.SetDataBuffer(sample::WorksheetMatchData()));
    EXPECT_EQ(reader.PicMatchModel()->ButtonCount(), 3);
    EXPECT_EQ(reader.ItemCount(), 3);
}

} // namespace
} // namespace mirelo
