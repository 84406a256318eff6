// The document object (kind 46), packed exercise records and the exercise
// holder (kind 56): records refused as a table, the document's clamps and
// highlight, and the holder's building, modes, commands and clamps.

#include "objects/exercise/vx_exer_holder.h"

#include "document/doc_view.h"
#include "document/fe_selection.h"
#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_qas.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/exercise_record.h"
#include "objects/exercise/vx_document.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_tracker.h"
#include "objects/vx_label.h"
#include "document/fe_main.h"
#include "document/fe_types.h"
#include "exercise/tracker_builders.h"
#include "script/macro_runner.h"
#include "worksheet_data.h"
#include "platform/files.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/sample_pages.h"

#include <algorithm>
#include "objects/object_kinds.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "odf/odf_types.h"
#include "platform/stream.h"
#include "platform/zlib_codec.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Reads only the number part of a property, discarding the text and object outputs; codes are
// narrowed to 16 bits.
double Number(TVXObjBase& obj, int32_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(uint16_t(code), number, text, object);
    return number;
}

// Writes with no object argument, which is enough for codes that take a number or a name.
void Write(TVXObjBase& obj, int32_t code, double number, const QString& text = {})
{
    obj.SetValue(uint16_t(code), number, text, nullptr);
}

// Builds and packs a record. An empty request means the exercise comes without a request document.
QByteArray BinaryRecord(uint8_t style, const QByteArray& data, uint32_t option = 0, const QByteArray& request = {})
{
    TExerciseRecord r;
    r.Style = style;
    r.Option = option;
    r.Data = data;
    r.Request = request;
    return PackExerciseRecord(r);
}

// Text goes through ExerciseRecordTextData, the conversion that ExerciseRecordText undoes in the
// first record test.
QByteArray Record(uint8_t style, const QString& text, uint32_t option = 0, const QByteArray& request = {})
{
    return BinaryRecord(style, ExerciseRecordTextData(text), option, request);
}

// A stored document of a few lines, made by our own viewer.
QByteArray StoredDocument(int lines)
{
    // Each line is appended as "Line i" with CR LF. Refresh lays the text out before the viewer
    // writes its stream, and those bytes serve as request documents below.
    TDocumentView doc;
    doc.SetBounds(0, 0, 200, 100);
    for (int i = 0; i < lines; ++i)
        doc.AppendText(QStringLiteral("Line %1\r\n").arg(i), 0);
    doc.Refresh();
    TMemoryStream stream;
    doc.SaveDataToStream(stream);
    return stream.Bytes();
}

// Packing and then reading keeps every field.
TEST(ExerciseRecord, FieldsRoundTripAndTextsEndAtTheirData)
{
    TExerciseRecord r;
    r.Style = 7;
    r.Option = 0x52000011u;
    r.Data = QByteArray("\x01\x02\x03", 3);
    r.Request = QByteArray("doc");
    r.RequestType = 0;
    r.UseTemplate = true;
    const std::optional<TExerciseRecord> back = ReadExerciseRecord(PackExerciseRecord(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Style, 7);
    EXPECT_EQ(back->Option, 0x52000011u);
    EXPECT_EQ(back->Data, r.Data);
    EXPECT_EQ(back->Request, r.Request);
    EXPECT_TRUE(back->UseTemplate);

    EXPECT_EQ(ExerciseRecordText(ExerciseRecordTextData(QStringLiteral("abcd"))), QStringLiteral("abcd"))
        << "four characters without a NUL are those four";
    // Text is read in byte pairs: (a,0) and (b,0) give "ab", then the pair (0,0) ends it, so the c
    // after it is never read.
    EXPECT_EQ(ExerciseRecordText(QByteArray("a\0b\0\0\0c\0", 8)), QStringLiteral("ab"));
    EXPECT_EQ(ExerciseRecordText(QByteArray("a\0b", 3)), QStringLiteral("a")) << "an odd last byte is left out";
}

// Each broken input must give no record and exactly one log line.
TEST(ExerciseRecord, BrokenRecordsAreRefusedWithALogLine)
{
    const QByteArray good = Record(4, QStringLiteral("one\r\ntwo"));
    // A zero buffer with two header bytes set, whose declared data runs past its end.
    QByteArray longHeader(36, '\0');
    longHeader[21] = 4;
    longHeader[26] = char(0x10); // D = 16, but nothing follows
    // Zeros deflate to a small stream, so only the inflated size, one byte over
    // kMaxInflatedRecord, trips the limit.
    const QByteArray huge(qsizetype(kMaxInflatedRecord) + 1, '\0');
    struct TCase {
        const char* What;
        QByteArray Packed;
    };
    const TCase cases[] = {
        {"empty", {}},
        {"not zlib", QByteArray("not a zlib stream at all")},
        {"truncated stream", good.left(good.size() - 5)},
        {"shorter than its header", platform::ZDeflate("abc", 3)},
        {"data beyond the record", platform::ZDeflate(longHeader.constData(), size_t(longHeader.size()))},
        {"inflates beyond 64 MiB", platform::ZDeflate(huge.constData(), size_t(huge.size()))},
    };
    for (const TCase& c : cases) {
        std::optional<TExerciseRecord> read;
        const QStringList lines = test::LinesOf([&] { read = ReadExerciseRecord(c.Packed); });
        EXPECT_FALSE(read) << c.What;
        EXPECT_EQ(lines.size(), 1) << c.What;
    }
    // The good record still reads, so each refusal comes from what was broken in that input.
    EXPECT_TRUE(ReadExerciseRecord(good));
}

// Fixture with a temporary folder as both the data and the scene path, so templates and table
// files are looked up there.
class HolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.DataPath = Folder.Path();
        Scene.ScenePath = Folder.Path();
    }

    // Name and position are set before the scene takes the object, and the size after.
    template<typename T> T* Add(const QString& name, float x, float y, int w, int h)
    {
        auto owned = std::make_unique<T>();
        owned->FName = name;
        owned->Fx = x;
        owned->Fy = y;
        auto* obj = static_cast<T*>(Scene.AddObject(std::move(owned)));
        obj->SetSize(w, h);
        return obj;
    }
    // Runs one scene frame. Tests call it after adding exercises and before inspecting them.
    void Frame()
    {
        Scene.DoAction(nullptr);
    }
    // Scripts of the test run in the scene.
    void Scripts()
    {
        // Only the tests that compile scripts call this to install the runner and allow execution.
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // Folder is declared first, so the scene is destroyed before the folder goes away.
    test::TempFolder Folder;
    TVXScene Scene;
};

// ColWidth 150 reads back 200, ColSpacing 70 reads 50, ScaleParagraph 0.5 reads 1 and SkewDistance
// 120 reads 89.
TEST_F(HolderTest, ADocumentKeepsItsColumnsAndRemovesAHighlightThatEndsTooEarly)
{
    auto* doc = Add<TVXObjDocument>(QStringLiteral("Doc"), 10, 10, 300, 200);
    Write(*doc, pcColWidth, 150);
    EXPECT_EQ(Number(*doc, pcColWidth), 200);
    Write(*doc, pcColSpacing, 70);
    EXPECT_EQ(Number(*doc, pcColSpacing), 50);
    Write(*doc, pcScaleParagraph, 0.5);
    EXPECT_EQ(Number(*doc, pcScaleParagraph), 1);
    Write(*doc, pcSkewDistance, 120);
    EXPECT_EQ(Number(*doc, pcSkewDistance), 89);

    // BeforePlay builds the view that LoadData then fills with five stored lines.
    doc->BeforePlay();
    ASSERT_NE(doc->View(), nullptr);
    ASSERT_TRUE(doc->LoadData(StoredDocument(5)));
    // A highlight from 2 to 6 shows; lowering the end to 1, below the start, removes it.
    Write(*doc, pcHighlightStart, 2);
    Write(*doc, pcHighlightEnd, 6);
    EXPECT_GT(doc->View()->Highlighting().Count(), 0);
    Write(*doc, pcHighlightEnd, 1);
    EXPECT_EQ(doc->View()->Highlighting().Count(), 0) << "an end not above the start removes it";
}

// The document's stored fields survive a byte-for-byte round trip, and template names resolve
// inside the content folders.
TEST_F(HolderTest, ADocumentRecordRoundTripsByteForByteAndTemplatesStayInTheContentFolders)
{
    TVXObjDocument doc;
    doc.FName = QStringLiteral("Req");
    doc.FViewMode = 2;
    doc.FFixColWidth = 260;
    doc.FTemplateFile = QStringLiteral("plain.tpl");
    doc.FDatabaseName = QStringLiteral("Lessons");
    doc.FFieldname = QStringLiteral("Text");
    doc.FRecNo = 3;
    const QByteArray record = testing::RecordOf(doc);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjDocument*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FFixColWidth, 260);
    EXPECT_EQ(back->FRecNo, 3);
    EXPECT_EQ(testing::RecordOf(*back), record);

    // The lookup ignores case, so "plain.tpl" finds Plain.TPL.
    Folder.Write(QStringLiteral("Plain.TPL"), QByteArray("x"));
    EXPECT_EQ(FindTemplateFile(&Scene, QStringLiteral("plain.tpl")), Folder.File(QStringLiteral("Plain.TPL")));
    EXPECT_EQ(FindTemplateFile(&Scene, QStringLiteral("..\\..\\etc\\plain.tpl")),
        Folder.File(QStringLiteral("Plain.TPL")))
        << "a path that leaves the folders is taken by its file-name part only";
    // An absolute path outside the folders finds nothing.
    EXPECT_TRUE(FindTemplateFile(&Scene, QStringLiteral("/etc/passwd")).isEmpty());
}

// A fresh holder reports empty: no exercises, index -1, mark 0 and every command flag 0.
TEST_F(HolderTest, ANewHolderIsEmptyAndItsSettingsKeepTheirClamps)
{
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 0, 0, 400, 300);
    EXPECT_EQ(Number(*holder, pcCount), 0);
    EXPECT_EQ(Number(*holder, pcIsEmpty), 1);
    EXPECT_EQ(Number(*holder, pcIndex), -1);
    EXPECT_EQ(Number(*holder, pcResultMark), 0);
    for (int32_t code : {pcCanDone, pcCanAnswer, pcCanHint, pcDoing, pcButtonsNeeded})
        EXPECT_EQ(Number(*holder, code), 0) << code;
    // MinDocHeight 500 on a 300-high holder reads back 300, and MaxDocHeight -5 reads 0.
    // ScaleParagraph 0.5 reads 1, and a skew distance of ±120 reads ±89.
    Write(*holder, pcMinDocHeight, 500);
    EXPECT_EQ(Number(*holder, pcMinDocHeight), 300);
    Write(*holder, pcMaxDocHeight, -5);
    EXPECT_EQ(Number(*holder, pcMaxDocHeight), 0);
    Write(*holder, pcScaleParagraph, 0.5);
    EXPECT_EQ(Number(*holder, pcScaleParagraph), 1);
    Write(*holder, pcSkewDistance, 120);
    EXPECT_EQ(Number(*holder, pcSkewDistance), 89);
    Write(*holder, pcSkewDistance, -120);
    EXPECT_EQ(Number(*holder, pcSkewDistance), -89);

    // The empty holder's record must read back as a holder and rewrite to the same bytes.
    const QByteArray record = testing::RecordOf(*holder);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    ASSERT_NE(dynamic_cast<TVXObjExerHolder*>(read.get()), nullptr);
    EXPECT_EQ(testing::RecordOf(*read), record);
}

// In single mode each new record replaces the held exercise, which is placed at the holder's x and
// width and named as its child.
TEST_F(HolderTest, StylesBuildTheirKindsAndSingleModeKeepsOne)
{
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 20, 30, 399, 300);
    // Spacing 120 stays on the holder: the connector built below reads 45, while the clone at the
    // end still has 120.
    Write(*holder, pcSpacing, 120);
    struct TCase {
        uint8_t Style;
        QString Text;
        uint8_t Kind;
    };
    const TCase cases[] = {
        {2, QStringLiteral("Pick one\r\n*yes\r\nno"), kind::ExerQA},
        {3, QStringLiteral("1\\The sun is hot."), kind::Checker},
        {4, QStringLiteral("one\r\ntwo\r\nthree"), kind::Arranger},
        {5, QStringLiteral("cat=mèo\r\ndog=chó"), kind::Connector},
        {6, QStringLiteral("a;b\r\nx;1;0"), kind::MultiChecker},
    };
    for (const TCase& c : cases) {
        // A frame runs after each add, before the built object is inspected.
        TVXExerciseItem* item = holder->AddExerciseEx(Record(c.Style, c.Text), QStringLiteral("help"));
        ASSERT_NE(item, nullptr) << int(c.Style);
        Frame();
        EXPECT_EQ(item->Object()->FStyle, c.Kind);
        EXPECT_EQ(item->Object()->XPos(), 20);
        EXPECT_EQ(item->Object()->Width(), 399);
        EXPECT_EQ(item->Object()->FParentName, QStringLiteral("Holder"));
        EXPECT_EQ(holder->Count(), 1) << "single mode keeps only the new one";
        EXPECT_EQ(Number(*holder, pcIndex), 0);
        if (c.Style == 5)
            EXPECT_EQ(Number(*item->Object(), pcSpacing), 45) << "a holder under 400 wide";
    }
    // A record without data builds nothing and leaves the held exercise; a
    // style outside 1..10 builds nothing but empties the single holder.
    EXPECT_EQ(holder->AddExerciseEx(Record(4, QString()), {}), nullptr);
    EXPECT_EQ(holder->Count(), 1);
    EXPECT_TRUE(holder->Current()->Visible());
    EXPECT_EQ(holder->AddExerciseEx(Record(11, QStringLiteral("x")), {}), nullptr);
    EXPECT_TRUE(holder->IsEmpty());
    ASSERT_NE(holder->AddExerciseEx(Record(4, QStringLiteral("one\r\ntwo")), {}), nullptr);

    // " done " scores the current exercise; DoneAll with no editable one gives 0.
    Write(*holder, pcStatus, 0, QStringLiteral("  done "));
    // After scoring, the holder's ResultMark reads its FMark.
    EXPECT_EQ(float(Number(*holder, pcResultMark)), holder->FMark);
    // A default-built holder has nothing to score, and DoneAll leaves its mark at 0.
    TVXObjExerHolder empty;
    empty.ExecuteStatus(QStringLiteral("DoneAll"));
    EXPECT_EQ(empty.FResultMark, 0);

    // A clone holds none of it.
    std::unique_ptr<TVXObjBase> clone = VXKinds::Find(kind::ExerHolder)->Copy(*holder);
    auto* copy = dynamic_cast<TVXObjExerHolder*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(copy->FCurrentExerIndex, -1);
    EXPECT_EQ(copy->FSpace, 120);
}

// In multiple mode every record stays; the new one is shown and the previous one hidden.
TEST_F(HolderTest, StylesSevenToTenAndGapFillingTakeTheirOptionBits)
{
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 20, 30, 400, 300);
    holder->FMultiple = true;
    // Adds a binary record, runs a frame and returns the built exercise, or null after a failed
    // expectation.
    const auto build = [&](uint8_t style, const QByteArray& data, uint32_t option) {
        TVXExerciseItem* item = holder->AddExerciseEx(BinaryRecord(style, data, option), {});
        EXPECT_NE(item, nullptr) << int(style);
        Frame();
        return item ? item->Object() : nullptr;
    };
    // A 200 x 120 tracker with one item is serialised by GetDataBuffer(100) and swapped into the
    // byte array used as record data.
    QByteArray tracker;
    test::TrackerWithItems(200, 120, {{{0, 0, 20, 10}, QStringLiteral("12")}})->GetDataBuffer(100).swap(tracker);
    struct TCase {
        const char* What;
        uint8_t Style;
        QByteArray Data;
        uint32_t Option;
        uint8_t Kind;
        std::function<void(TVXObjExercise&)> Check;
    };
    // Each row gives a style, data and option word, the expected kind, and checks of what the
    // option bits set.
    const TCase cases[] = {
        {"gap filling: the style from the low byte, the holder's colours", 1,
            ExerciseRecordTextData(QStringLiteral("The cat [is] black.")), 0x0302, kind::Filling,
            [&](TVXObjExercise& e) {
                // Option 0x0302 gives exercise style 2, and the four colours come from the holder.
                auto& f = dynamic_cast<TVXObjFilling&>(e);
                EXPECT_EQ(f.ExerciseStyle(), 2);
                EXPECT_EQ(f.LabelColor(), holder->FNumberColor);
                EXPECT_EQ(f.TitleColor(), holder->FRedColor);
                EXPECT_EQ(f.BoldColor(), holder->FBlueColor);
                EXPECT_EQ(f.NormalColor(), holder->FNormalColor);
                EXPECT_FALSE(f.DataText().isEmpty());
            }},
        {"worksheet: bits 25, 28 and 30", 7, testing::WorksheetData(), (1u << 25) | (1u << 28) | (1u << 30),
            kind::Complex,
            [&](TVXObjExercise& e) {
                // Bits 25, 28 and 30 give option check and highlight, no three-state boxes, a bold
                // font and the holder's line colour.
                auto& w = dynamic_cast<TVXObjComplex&>(e);
                const TExerComplexOptions o = w.ComplexModel()->Options();
                EXPECT_TRUE(o & dmOptionCheck);
                EXPECT_TRUE(o & dmHighlight);
                EXPECT_FALSE(o & dmThreeState);
                EXPECT_TRUE(w.FFontBold);
                EXPECT_EQ(w.ConnectLineColor(), holder->FLineColor);
                EXPECT_EQ(w.ItemCount(), 3);
            }},
        {"worksheet: a colour and three-state boxes", 7, testing::WorksheetData(), (1u << 29) | 0x123456u,
            kind::Complex,
            [&](TVXObjExercise& e) {
                // Bit 29 with 0x123456 in the low bits gives three-state boxes and no bold, with
                // that value as both the highlight and the line colour.
                auto& w = dynamic_cast<TVXObjComplex&>(e);
                EXPECT_TRUE(w.ComplexModel()->Options() & dmThreeState);
                EXPECT_FALSE(w.FFontBold);
                EXPECT_EQ(w.HighlightColor(), 0x123456u);
                EXPECT_EQ(w.ConnectLineColor(), 0x123456u);
            }},
        {"tracker: bit 31 only", 8, tracker, 1u << 31, kind::Tracker,
            [&](TVXObjExercise& e) {
                // Bit 31 alone gives no frame region and no hot region shown, and the tracker
                // keeps a nonzero hot colour of its own.
                auto& t = dynamic_cast<TVXObjTracker&>(e);
                EXPECT_FALSE(t.FFrameRegion);
                EXPECT_FALSE(t.Tracker().ShowHotRegion());
                EXPECT_NE(t.Tracker().HotColor(), 0u) << "its own hot colour";
            }},
        {"questioner: bit 30 and a colour", 9, testing::QuestionerData(), (1u << 30) | 0xAABBCCu, kind::Questioner,
            [&](TVXObjExercise& e) {
                // Bit 30 with 0xAABBCC gives options of exactly dmHighlight and that highlight
                // colour.
                auto& q = dynamic_cast<TVXObjQuestioner&>(e);
                EXPECT_EQ(q.ComplexModel()->Options(), dmHighlight);
                EXPECT_EQ(q.HighlightColor(), 0xAABBCCu);
                EXPECT_EQ(q.QuestionerModel()->QuestionCount(), 3);
            }},
        {"picture matcher: no bits", 10, testing::PicMatchData(), 0, kind::PicMatcher,
            [&](TVXObjExercise& e) {
                // With no bits the matcher has no options and shows no text.
                auto& m = dynamic_cast<TVXObjPicMatcher&>(e);
                EXPECT_EQ(m.ComplexModel()->Options(), 0);
                EXPECT_FALSE(m.ShowText());
                EXPECT_EQ(m.PicMatchModel()->ButtonCount(), 2);
            }},
    };
    for (const TCase& c : cases) {
        TVXObjExercise* e = build(c.Style, c.Data, c.Option);
        ASSERT_NE(e, nullptr) << c.What;
        EXPECT_EQ(e->FStyle, c.Kind) << c.What;
        EXPECT_EQ(e->FParentName, QStringLiteral("Holder")) << c.What;
        c.Check(*e);
    }
    // Six records were added, so index 5 is shown and index 4 is hidden.
    ASSERT_EQ(holder->Count(), 6);
    EXPECT_EQ(Number(*holder, pcIndex), 5);
    EXPECT_TRUE(holder->Item(5)->Visible());
    EXPECT_FALSE(holder->Item(4)->Visible());

    // In multiple mode a style outside 1..10 hides the current exercise and
    // shows nothing new; single mode empties the holder.
    EXPECT_EQ(holder->AddExerciseEx(Record(11, QStringLiteral("x")), {}), nullptr);
    EXPECT_EQ(holder->Count(), 6);
    EXPECT_FALSE(holder->Item(5)->Visible());
    holder->FMultiple = false;
    // Style 0 is outside 1..10 as well.
    EXPECT_EQ(holder->AddExerciseEx(Record(0, QStringLiteral("x")), {}), nullptr);
    EXPECT_TRUE(holder->IsEmpty());
}

// The holder forwards questioner and matcher events to its custom scripts.
TEST_F(HolderTest, HeldExercisesReachTheHoldersScripts)
{
    Scripts();
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 20, 30, 400, 300);
    holder->FMultiple = true;
    // There are five custom slots, and slot 6 is refused.
    EXPECT_EQ(holder->GetCustomMacroCount(), 5);
    EXPECT_EQ(holder->GetCustomMacroName(4), QStringLiteral("OnQuestion"));
    EXPECT_EQ(holder->GetCustomMacroPrototype(2), QStringLiteral("OnButtonClicked ($Text)"));
    EXPECT_FALSE(holder->SetCustomMacro(6, nullptr));
    ASSERT_TRUE(holder->SetCustomMacro(2, holder->CompileMacroText(QStringLiteral("Holder.Info := $Text"))));
    ASSERT_TRUE(
        holder->SetCustomMacro(3, holder->CompileMacroText(QStringLiteral("Holder.Tag := Holder.Tag + 100"))));
    // Slot 4, OnQuestion, packs its arguments into Tag: $Index 2, $QuesSoundID 41 and $Picture 0
    // give 2000 + 410 + 0 = 2410.
    ASSERT_TRUE(holder->SetCustomMacro(4,
        holder->CompileMacroText(QStringLiteral("Holder.Tag := $Index * 1000 + $QuesSoundID * 10 + $Picture\r\n"
                                                "Holder.Info := $Question + $CurAnswer"))));
    holder->AnalyzeMacros();

    TVXExerciseItem* asked = holder->AddExerciseEx(BinaryRecord(9, testing::QuestionerData()), {});
    ASSERT_NE(asked, nullptr);
    auto& questioner = dynamic_cast<TVXObjQuestioner&>(*asked->Object());
    // Setting the answer of question 1 and clicking it fires OnQuestion. Info becomes "Cat?" +
    // "!", and the holder reports item index 2.
    questioner.QuestionerModel()->GetQuestion(1)->CurrentAnswer = QStringLiteral("!");
    questioner.QuestionerModel()->OnClick(nullptr, questioner.QuestionerModel()->GetQuestion(1));
    EXPECT_EQ(holder->FTag, 2000 + 410 + 0) << "$Picture is 0";
    EXPECT_EQ(holder->Info(), QStringLiteral("Cat?!"));
    EXPECT_EQ(Number(*holder, pcItemIndex), 2);
    EXPECT_EQ(holder->GetHeldQuestion(), QStringLiteral("Cat?"));
    // Writing Answer on the holder passes the text to the held questioner.
    Write(*holder, pcAnswer, 0, QStringLiteral("no"));
    EXPECT_EQ(questioner.CurrentAnswer(), QStringLiteral("no"));

    TVXExerciseItem* matched = holder->AddExerciseEx(BinaryRecord(10, testing::PicMatchData()), {});
    ASSERT_NE(matched, nullptr);
    // With a matcher held, the question index reads -1.
    EXPECT_EQ(holder->GetHeldQuestionIndex(), -1) << "question accessors only for a questioner";
    auto& matcher = dynamic_cast<TVXObjPicMatcher&>(*matched->Object());
    holder->FTag = 0;
    // OnButtonClicked (slot 2) puts the clicked text in Info; the attach callback runs slot 3,
    // adding 100 to the reset Tag.
    matcher.FOnClick(&matcher, QStringLiteral("dog"));
    EXPECT_EQ(holder->Info(), QStringLiteral("dog"));
    matcher.FOnAttached(&matcher);
    EXPECT_EQ(holder->FTag, 100);

    // The handlers hold the holder weakly: a freed holder is not reached.
    Scene.DeleteThis(holder);
    Frame();
    matcher.FOnClick(&matcher, QStringLiteral("cat"));
    matcher.FOnAttached(&matcher);
}

// The document has four custom scripts. Slot 3, OnCreateFont, rewrites the requested font, and
// slot 4 receives hyperlinks.
TEST_F(HolderTest, CreateFontAndHyperlinkScriptsChangeWhatTheDocumentUses)
{
    Scripts();
    auto* doc = Add<TVXObjDocument>(QStringLiteral("Doc"), 10, 10, 300, 200);
    EXPECT_EQ(doc->GetCustomMacroCount(), 4);
    EXPECT_EQ(doc->GetCustomMacroName(3), QStringLiteral("OnCreateFont"));
    ASSERT_TRUE(doc->SetCustomMacro(3,
        doc->CompileMacroText(QStringLiteral("$Name := \"Liberation Serif\"\r\n$Size := $Size * 2\r\n$Color := 255"))));
    ASSERT_TRUE(doc->SetCustomMacro(4, doc->CompileMacroText(QStringLiteral("Doc.Info := $Text\r\nDoc.Tag := $Data"))));
    doc->AnalyzeMacros();
    TCharFormatHelper format;
    format.ftFaceName = QStringLiteral("Arial");
    format.ftHeight = 12;
    format.ftColor = 0x00FF00;
    // The script replaces the name, doubles the height from 12 to 24 and sets the colour to 255.
    doc->CreateFont(format);
    EXPECT_EQ(format.ftFaceName, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(format.ftHeight, 24);
    EXPECT_EQ(uint32_t(format.ftColor), 255u);

    // The link's text and data become $Text and $Data, so Info gets "lesson2.gmf" and Tag gets 7.
    THyperTextInfo link;
    link.ikData = 7;
    StrToAnsiField(QStringLiteral("lesson2.gmf"), link.ikText);
    doc->HyperLink(link);
    EXPECT_EQ(doc->Info(), QStringLiteral("lesson2.gmf"));
    EXPECT_EQ(doc->FTag, 7);

    // The holder's merged request runs its own OnCreateFont (list 5).
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 0, 250, 400, 300);
    ASSERT_TRUE(holder->SetCustomMacro(5, holder->CompileMacroText(QStringLiteral("Holder.Tag := Holder.Tag + 1"))));
    holder->AnalyzeMacros();
    // With MergeRequest on, the request bytes go into the holder's merge view. Building it asks
    // for fonts, which runs slot 5 and raises Tag.
    holder->FMergeRequest = true;
    ASSERT_NE(holder->AddExerciseEx(Record(2, QStringLiteral("Pick one\r\n*yes\r\nno"), 0, StoredDocument(3)), {}),
        nullptr);
    EXPECT_NE(holder->MergeView(), nullptr);
    EXPECT_GT(holder->FTag, 0) << "the merged request asked for its fonts";
}

// A copy keeps the column width and the click script, but all four custom slots come back empty
// while the source keeps its own.
TEST_F(HolderTest, ADocumentCloneKeepsItsSettingsAndEventScriptsButNoneOfItsFourCustomScripts)
{
    Scripts();
    auto* doc = Add<TVXObjDocument>(QStringLiteral("Doc"), 10, 10, 300, 200);
    Write(*doc, pcColWidth, 260);
    for (int32_t i = 1; i <= 4; ++i)
        ASSERT_TRUE(doc->SetCustomMacro(i, doc->CompileMacroText(QStringLiteral("Doc.Tag := %1").arg(i))));
    doc->SetEventMacro(int32_t(TVXEventSlot::Click), doc->CompileMacroText(QStringLiteral("Doc.Tag := 9")));
    doc->AnalyzeMacros();

    const std::unique_ptr<TVXObjBase> clone = VXKinds::Find(kind::Document)->Copy(*doc);
    auto* copy = dynamic_cast<TVXObjDocument*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Number(*copy, pcColWidth), 260);
    EXPECT_NE(copy->EventMacro(int32_t(TVXEventSlot::Click)), nullptr);
    EXPECT_EQ(copy->GetCustomMacroCount(), 4);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(copy->GetCustomMacroIndex(i), nullptr) << copy->GetCustomMacroName(i).toStdString();
        EXPECT_NE(doc->GetCustomMacroIndex(i), nullptr) << "the source keeps its scripts";
    }
}

TEST_F(HolderTest, AFixedColumnViewFallsBackWhenTheViewerRefusesItsWidth)
{
    // A column width below 200 (as a record may hold it) is refused by the
    // viewer: the object takes the viewer's own mode.
    auto* narrow = Add<TVXObjDocument>(QStringLiteral("Narrow"), 10, 10, 150, 200);
    // FFixColWidth is set directly, bypassing the pcColWidth write.
    narrow->FFixColWidth = 120;
    narrow->BeforePlay();
    Write(*narrow, pcViewMode, 2);
    EXPECT_EQ(Number(*narrow, pcViewMode), 0);
    // At 200 the viewer accepts the fixed-column mode, and it reads back 2.
    auto* wide = Add<TVXObjDocument>(QStringLiteral("Wide"), 10, 10, 900, 200);
    wide->FFixColWidth = 200;
    wide->BeforePlay();
    Write(*wide, pcViewMode, 2);
    EXPECT_EQ(Number(*wide, pcViewMode), 2);
}

// A sound position selects the tracker sentence it falls in.
TEST_F(HolderTest, SoundPositionsSelectEachSentenceOnceAndMinusOneClears)
{
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 0, 0, 400, 300);
    Write(*holder, pcSoundPos, 100); // nothing held: nothing happens
    auto model = test::TrackerWithItems(200, 150,
        {{{0, 0, 20, 10}, QStringLiteral("1:0-1000")}, {{0, 20, 20, 30}, QStringLiteral("2:1000-2000")}});
    // The tracker data comes from a model with two items and is loaded as a style 8 record.
    TVXExerciseItem* item = holder->AddExerciseEx(BinaryRecord(8, model->GetDataBuffer(100)), {});
    ASSERT_NE(item, nullptr);
    auto& tracker = dynamic_cast<TVXObjTracker&>(*item->Object());
    // Position 100 selects the first sentence, and the holder reports the same selected text.
    Write(*holder, pcSoundPos, 100);
    const QString first = tracker.Tracker().SelText();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(holder->GetHeldSelText(), first);
    // Clearing the selection by hand shows whether 500, in the same sentence, selects again; it
    // does not.
    tracker.Tracker().SetSelText(QString());
    Write(*holder, pcSoundPos, 500);
    EXPECT_TRUE(tracker.Tracker().SelText().isEmpty()) << "the same sentence is selected once";
    // 1500 falls in the second sentence and gives a new selection; -1 clears it.
    Write(*holder, pcSoundPos, 1500);
    EXPECT_FALSE(tracker.Tracker().SelText().isEmpty());
    EXPECT_NE(tracker.Tracker().SelText(), first);
    Write(*holder, pcSoundPos, -1);
    EXPECT_TRUE(tracker.Tracker().SelText().isEmpty());
}

// A table object of the test: kind 38 over a table file of ours.
class TTestTable : public TVXObjBase, public IVXTableKind {
public:
    // FStyle carries the table kind code. The field accessors do nothing, and CreateNewODF
    // refuses.
    TTestTable() { FStyle = kind::ODF; }
    TODFObj* TableFile() const override { return Table.get(); }
    uint8_t GetField(const QString&, double&, QString&) override { return 0; }
    void SetField(const QString&, double, const QString&) override {}
    bool CreateNewODF(const QString&) override { return false; }
    // Owns the table wrapper; the test detaches the file before resetting the area table.
    std::unique_ptr<TODFObj> Table = std::make_unique<TODFObj>();
};

// A table of eight records feeds the holder through pcODF and pcAddExercises.
TEST_F(HolderTest, ARecordListLoadsItsNumbersInOrderAndShowsTheLast)
{
    // The area table is reset at the start and the end, so this test's state does not carry into
    // others.
    ResetODFAreaTableForTesting();
    auto structure = std::make_unique<TODFStructure>();
    // DATA is a memo field for packed records and HELP a 20-wide field for help text;
    // UpdatePosition lays out the fields.
    structure->Add(odfMemo, QStringLiteral("DATA"), 0, 0);
    structure->Add(odfWideString, QStringLiteral("HELP"), 20, 0);
    structure->UpdatePosition();
    auto file = TODFFile::CreateNew(Folder.File(QStringLiteral("ex.odf")), std::move(structure));
    ASSERT_EQ(file->State(), 0);
    // Each record is appended blank, gets a packed style 4 record in DATA and "help n" in HELP,
    // and is then flushed.
    for (int n = 1; n <= 8; ++n) {
        ASSERT_TRUE(file->AppendBlank());
        const QByteArray packed = Record(4, QStringLiteral("record %1\r\nline").arg(n));
        ASSERT_EQ(file->SaveToMemo(u"DATA", packed.constData(), uint32_t(packed.size()), 0), 0);
        file->Setfu(u"HELP", QStringLiteral("help %1").arg(n));
        ASSERT_TRUE(file->Flush());
    }
    auto* table = Add<TTestTable>(QStringLiteral("Table"), 0, 0, 0, 0);
    table->Table->SetODF(std::move(file));
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 0, 0, 400, 300);
    holder->FMultiple = true;
    holder->FFieldname = QStringLiteral("DATA");
    holder->FHelpname = QStringLiteral("HELP");
    Write(*holder, pcODF, 0, QStringLiteral("Table"));
    ASSERT_EQ(holder->TableObject(), table);

    // Numbers are taken in order, with "x" and 0 skipped. Records 3, 5 and 7 load as items 0, 1
    // and 2, and the last is shown with "help 7".
    Write(*holder, pcAddExercises, 0, QStringLiteral("3, 5,x,0,7"));
    Frame();
    ASSERT_EQ(holder->Count(), 3);
    EXPECT_EQ(Number(*holder, pcIndex), 2);
    EXPECT_EQ(holder->GetHelpText(), QStringLiteral("help 7"));
    EXPECT_TRUE(holder->Item(2)->Visible());
    EXPECT_FALSE(holder->Item(0)->Visible());
    // Index 0 shows record 3 with its help text and hides item 2.
    Write(*holder, pcIndex, 0);
    EXPECT_EQ(holder->GetHelpText(), QStringLiteral("help 3"));
    EXPECT_TRUE(holder->Item(0)->Visible());
    EXPECT_FALSE(holder->Item(2)->Visible());
    // The file is detached before the area table is reset.
    table->Table->SetODF(nullptr);
    ResetODFAreaTableForTesting();
}

// With AutoArrange on, a request document is sized and placed above the holder, whose bottom edge
// stays put.
TEST_F(HolderTest, ARequestDocumentIsArrangedAboveTheHolder)
{
    auto* doc = Add<TVXObjDocument>(QStringLiteral("Req"), 0, 10, 400, 50);
    auto* holder = Add<TVXObjExerHolder>(QStringLiteral("Holder"), 0, 100, 400, 500);
    doc->BeforePlay();
    holder->FAutoArrange = true;
    holder->FMinHeight = 10;
    holder->FMaxHeight = 30;
    // The document is linked by name.
    Write(*holder, pcDocument, 0, QStringLiteral("Req"));
    ASSERT_EQ(holder->RequestDocument(), doc);
    // The 40-line request gives the document height 40 (30 + 10). The holder's top moves to 10 +
    // 40 = 50, and with its bottom kept at 600 it becomes 550 high.
    ASSERT_NE(holder->AddExerciseEx(Record(4, QStringLiteral("a\r\nb"), 0, StoredDocument(40)), {}), nullptr);
    EXPECT_TRUE(doc->Visible());
    EXPECT_EQ(doc->Height(), 40) << "MaxDocHeight 30 + 10";
    EXPECT_EQ(holder->YPos(), 50) << "the document's top + 30 + 10";
    EXPECT_EQ(holder->YPos() + float(holder->Height()), 600) << "the bottom edge stays";
    // An exercise without a request hides the document.
    ASSERT_NE(holder->AddExerciseEx(Record(4, QStringLiteral("c\r\nd")), {}), nullptr);
    EXPECT_FALSE(doc->Visible());
}

// The sample page is built, saved, reloaded with its table files and played.
TEST_F(HolderTest, TheHolderPageBuildsThreeExercisesFromItsTableAndShowsTheStory)
{
    const auto& pages = sample::SamplePages();
    // The page must be listed among the sample pages with this builder.
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const sample::TSamplePage& p) {
        return p.FileName == sample::HolderPageFile && p.Build == &sample::BuildHolderPage;
    })) << "the course shows the page as a lesson";
    platform::TTempFolder folder;
    const QString path = folder.FilePath(sample::HolderPageFile);
    {
        TVXScene source;
        source.SetScriptRunner(&DefaultMacroRunner());
        sample::BuildHolderPage(source);
        ASSERT_TRUE(source.SaveToFile(path));
    }
    const std::vector<sample::TSampleFile> files = sample::HolderPageFiles();
    EXPECT_EQ(files.size(), 2u) << "the table and its memo file";
    // Writes the table and its memo file next to the page.
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(platform::SaveFileAtomic(folder.FilePath(name), bytes)) << name.toStdString();
    ResetODFAreaTableForTesting();
    {
        TVXScene page;
        page.SetScriptRunner(&DefaultMacroRunner());
        page.EnableExecuteCode = true;
        ASSERT_TRUE(page.LoadFromFile(path));
        // DataPath is set after LoadFromFile and before BeforePlay, pointing at the temporary
        // folder that holds the table.
        page.DataPath = folder.Path();
        page.BeforePlay();
        auto* holder = dynamic_cast<TVXObjExerHolder*>(page.GetObjectName(sample::HolderName));
        ASSERT_NE(holder, nullptr);
        // One frame loads the records.
        page.DoAction(nullptr);
        ASSERT_EQ(holder->Count(), sample::HolderRecordCount);
        EXPECT_EQ(holder->FCurrentExerIndex, 0) << "the page opens on the first record";
        EXPECT_EQ(holder->Item(0)->Style, 2);
        EXPECT_EQ(holder->Item(1)->Style, 4);
        EXPECT_EQ(holder->Item(2)->Style, 10);
        // The Show buttons' click scripts select items by index, and the mark label then shows the
        // current exercise's help text.
        page.GetObjectName(QStringLiteral("Show3"))->DoOnClick();
        EXPECT_EQ(holder->FCurrentExerIndex, 2);
        auto* matcher = dynamic_cast<TVXObjPicMatcher*>(holder->Item(2)->Object());
        ASSERT_NE(matcher, nullptr);
        EXPECT_EQ(matcher->PicMatchModel()->ButtonCount(), 3) << "the worksheet page's matcher, filled by a record";
        EXPECT_EQ(page.GetObjectName(sample::HolderMarkName)->Info(), QString::fromUtf8("Kéo chữ vào ô màu."));
        page.GetObjectName(QStringLiteral("Show1"))->DoOnClick();
        EXPECT_EQ(holder->FCurrentExerIndex, 0);
        EXPECT_TRUE(holder->Item(0)->Visible());
        EXPECT_FALSE(holder->Item(2)->Visible());
        auto* choice = dynamic_cast<TVXObjExerQA*>(holder->Item(0)->Object());
        ASSERT_NE(choice, nullptr);
        // The record text yields one question with its answers.
        EXPECT_EQ(choice->QA().Count(), 1) << "the record's text is read as a question with its answers";
        EXPECT_EQ(page.GetObjectName(sample::HolderMarkName)->Info(), QString::fromUtf8("Chọn câu đúng."));
        // Checked, the bar says the mark on green or red; "Làm lại" starts
        // the exercise over and brings the help text back.
        auto* bar = dynamic_cast<TVXObjLabel*>(page.GetObjectName(sample::HolderMarkName));
        ASSERT_NE(bar, nullptr);
        // Pick 1 is marked wrong and pick 0 right. After each check the exercise is Done, and the
        // Again button returns it to Doing and restores the bar's colour and help.
        for (const int32_t pick : {1, 0}) {
            choice->QA().GetItem(0)->CurrentSelect = pick;
            page.GetObjectName(sample::HolderCheckName)->DoOnClick();
            EXPECT_EQ(bar->FFillColor, pick == 0 ? sample::HolderRightColor : sample::HolderWrongColor) << pick;
            EXPECT_TRUE(bar->Info().startsWith(QString::fromUtf8(pick == 0 ? "Đúng rồi! Điểm: 10" : "Điểm: 0. ")))
                << bar->Info().toStdString();
            EXPECT_EQ(choice->Model()->Status(), TExerciseState::esDone);
            page.GetObjectName(sample::HolderAgainName)->DoOnClick();
            EXPECT_EQ(choice->Model()->Status(), TExerciseState::esDoing);
            EXPECT_EQ(bar->FFillColor, sample::HolderBarColor);
            EXPECT_EQ(bar->Info(), QString::fromUtf8("Chọn câu đúng."));
        }

        auto* story = dynamic_cast<TVXObjDocument*>(page.GetObjectName(sample::HolderStoryName));
        ASSERT_NE(story, nullptr);
        ASSERT_NE(story->View(), nullptr);
        // The story document holds six embedded objects and lays out taller than 100.
        EXPECT_EQ(story->View()->ObjectCount(), 6) << "a sound, an initial, a picture, an equation, a drawing, a text box";
        EXPECT_GT(story->DocumentHeight(), 100);
        // EndPlay runs while the page is still in scope, before the area table is reset.
        page.EndPlay();
    }
    ResetODFAreaTableForTesting();
}

} // namespace
} // namespace mirelo
