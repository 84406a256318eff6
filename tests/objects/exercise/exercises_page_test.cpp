// The sample's exercise page, end to end and headless: the page is written
// and read back, played in a viewer, and answered as a child would - a press
// on the answer box, keys on the keyboard, text from the system's input
// method and Vietnamese letters from the on-screen keyboard - and the Check
// button's script shows the mark in a label and keeps it in the results
// table beside the page.

#include "sample_scene/choice_question.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/page_viewer.h"
#include "sample_scene/sample_pages.h"

#include "property_access.h"

#include "engine/krv_keyboard.h"
#include "engine/property_codes.h"
#include "engine/vx_viewer.h"
#include "graphics/dex_ctrls.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "exercise/exer_qas.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "platform/control.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/ui_timer.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace mirelo {
namespace sample {
void PrintTo(const TExerciseResult& r, std::ostream* out) { *out << r.Lesson.toStdString() << ' ' << r.Mark; }
} // namespace sample
namespace {

QString WritePage(const platform::TTempFolder& folder)
{
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    sample::BuildExercisesPage(scene);
    const QString path = folder.FilePath(QStringLiteral("exercises.gmf"));
    return scene.SaveToFile(path) ? path : QString();
}

TEST(ExercisesPage, IsAPageOfTheSampleAndLoadsBack)
{
    const auto& pages = sample::SamplePages();
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const sample::TSamplePage& p) {
        return p.FileName == QStringLiteral("exercises.gmf") && p.Build == &sample::BuildExercisesPage;
    }));
    RegisterObjectKinds();
    platform::TTempFolder folder;
    const QString path = WritePage(folder);
    ASSERT_FALSE(path.isEmpty());
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    ASSERT_TRUE(scene.LoadFromFile(path));
    auto* field = dynamic_cast<TVXObjTextfield*>(scene.GetObjectName(sample::ExercisesAnswerName));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Info(), sample::ExercisesAnswer);
    EXPECT_TRUE(field->FEnglish);
    // The left half is this question's, the right half the multiple choice's.
    for (const auto& obj : scene.Objects()) {
        const float right = obj->XPos() + float(obj->Style() == 0 ? 0 : obj->Width());
        if (obj->ObjName().startsWith(sample::ChoiceName)) {
            EXPECT_GE(obj->XPos(), sample::ExercisesRightHalf) << obj->ObjName().toStdString();
            EXPECT_LE(right, float(sample::PageWidth)) << obj->ObjName().toStdString();
            EXPECT_LE(obj->YPos() + float(obj->Height()), 380) << obj->ObjName().toStdString();
        } else {
            EXPECT_LT(right, sample::ExercisesRightHalf) << obj->ObjName().toStdString();
        }
    }
    auto* choice = dynamic_cast<TVXObjExerQA*>(scene.GetObjectName(sample::ChoiceName));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->FOrgText, sample::ChoiceText);
}

// Mark pictures the host gives the viewer reach both scenes and the
// multiple-choice question's boxes; without them it draws its own.
TEST(ExercisesPage, TheHostsMarkPicturesReachTheScenesAndTheQuestion)
{
    RegisterObjectKinds();
    platform::TManualTimers timers;
    platform::TTempFolder folder;
    const QString path = WritePage(folder);
    ASSERT_FALSE(path.isEmpty());
    const auto choiceBoxes = [](const sample::TPageViewer& viewer) {
        auto* choice = dynamic_cast<TVXObjExerQA*>(viewer.Scene().GetObjectName(sample::ChoiceName));
        return choice ? choice->QA().CheckBitmap() : nullptr;
    };
    TDEXImage boxes;
    boxes.SetCount(3);
    {
        sample::TPageViewer viewer(sample::PageWidth, sample::PageHeight);
        viewer.Viewer().BitmapQA = &boxes;
        ASSERT_TRUE(viewer.Play(path));
        EXPECT_EQ(viewer.Player().MainScene().BitmapQA, &boxes);
        EXPECT_EQ(viewer.Player().SubScene().BitmapQA, &boxes);
        EXPECT_EQ(viewer.Player().MainScene().BitmapCheck, nullptr);
        EXPECT_EQ(choiceBoxes(viewer), &boxes);
    }
    sample::TPageViewer viewer(sample::PageWidth, sample::PageHeight);
    ASSERT_TRUE(viewer.Play(path));
    EXPECT_NE(choiceBoxes(viewer), nullptr);
    EXPECT_NE(choiceBoxes(viewer), &boxes);
}

class ExercisesPagePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Path = WritePage(Folder);
        ASSERT_FALSE(Path.isEmpty());
        Results = Folder.FilePath(sample::ExercisesResultsTable);
        ASSERT_TRUE(sample::WriteResultsTable(Results));
        // Never over a table that holds records.
        EXPECT_FALSE(sample::WriteResultsTable(Results));
        Viewer = std::make_unique<sample::TPageViewer>(sample::PageWidth, sample::PageHeight);
        ASSERT_TRUE(Viewer->Play(Path));
        Timers.Advance(100);
    }
    void TearDown() override { Viewer.reset(); }

    TVXScene& Scene() const { return Viewer->Scene(); }
    TVXObjTextfield* Field() const
    {
        return dynamic_cast<TVXObjTextfield*>(Scene().GetObjectName(sample::ExercisesAnswerName));
    }
    TVXObjLabel* Label(const QString& name) const
    {
        return dynamic_cast<TVXObjLabel*>(Scene().GetObjectName(name));
    }
    void Click(float x, float y)
    {
        Viewer->Host().SendMouseDown(TMouseButton::Left, ssLeft, {x, y});
        Timers.Advance(60);
        Viewer->Host().SendMouseUp(TMouseButton::Left, 0, {x, y});
        Timers.Advance(60);
    }
    void Key(uint16_t key, QChar ch)
    {
        Viewer->Host().SendKeyDown(key, ch, 0);
        Viewer->Host().SendKeyUp(key, ch, 0);
    }
    void ClickAnswer()
    {
        Click(sample::ExercisesAnswerX + float(sample::ExercisesAnswerWidth) / 2,
            sample::ExercisesAnswerY + float(sample::ExercisesAnswerHeight) / 2);
    }
    void ClickCheck()
    {
        Click(sample::ExercisesCheckX + float(sample::ExercisesCheckWidth) / 2,
            sample::ExercisesCheckY + float(sample::ExercisesCheckHeight) / 2);
    }

    platform::TManualTimers Timers;
    platform::TTempFolder Folder;
    QString Path;
    QString Results;
    std::unique_ptr<sample::TPageViewer> Viewer;
};

TEST_F(ExercisesPagePlay, TheLearnerTypesTheAnswerAndTheCheckShowsTheMark)
{
    TVXObjTextfield* field = Field();
    ASSERT_NE(field, nullptr);
    TVXObjLabel* mark = Label(sample::ExercisesMarkName);
    TVXObjLabel* right = Label(sample::ExercisesRightName);
    TVXObjLabel* wrong = Label(sample::ExercisesWrongName);
    ASSERT_TRUE(mark && right && wrong);
    EXPECT_FALSE(right->Visible());

    ClickAnswer();
    EXPECT_EQ(Scene().FocusedObj(), field);
    EXPECT_EQ(Scene().CaretOwner(), field);
    Key(0, u'a');
    Key(0, u'm');
    EXPECT_EQ(field->FBuffer, QStringLiteral("am"));
    ClickCheck();
    EXPECT_EQ(mark->FValue, 1);
    EXPECT_TRUE(right->Visible());
    EXPECT_FALSE(wrong->Visible());
    // The check put the keyboard away: nothing has the focus.
    EXPECT_EQ(Scene().FocusedObj(), nullptr);
    // Checked twice more: nothing changed, nothing more kept.
    ClickCheck();
    ClickCheck();
    EXPECT_EQ(mark->FValue, 1);

    // A tap beside the box puts the keyboard away too.
    ClickAnswer();
    EXPECT_EQ(Scene().FocusedObj(), field);
    Click(sample::ExercisesAnswerX, sample::ExercisesAnswerY + sample::ExercisesAnswerHeight + 20);
    EXPECT_EQ(Scene().FocusedObj(), nullptr);

    // Backspace twice, then a wrong word through the input method.
    ClickAnswer();
    Key(vk::Back, QChar());
    Key(vk::Back, QChar());
    EXPECT_TRUE(field->FBuffer.isEmpty());
    Viewer->Host().SendInputMethod(QStringLiteral("is"), QString());
    EXPECT_EQ(field->FBuffer, QStringLiteral("is"));
    ClickCheck();
    ClickCheck();
    EXPECT_EQ(mark->FValue, 0);
    EXPECT_FALSE(right->Visible());
    EXPECT_TRUE(wrong->Visible());

    // Again: the box empty, no note, the mark 0, the keyboard away; then the
    // right answer once more.
    ClickAnswer();
    EXPECT_EQ(Scene().FocusedObj(), field);
    Click(sample::ExercisesAgainX + float(sample::ExercisesCheckWidth) / 2,
        sample::ExercisesCheckY + float(sample::ExercisesCheckHeight) / 2);
    EXPECT_TRUE(field->FBuffer.isEmpty());
    EXPECT_FALSE(right->Visible());
    EXPECT_FALSE(wrong->Visible());
    EXPECT_EQ(mark->FValue, 0);
    EXPECT_EQ(Scene().FocusedObj(), nullptr);
    ClickAnswer();
    Key(0, u'a');
    Key(0, u'm');
    ClickCheck();
    EXPECT_EQ(mark->FValue, 1);
    EXPECT_TRUE(right->Visible());

    // Each answer checked is in the table already, while the page still
    // plays, once.
    using TResults = std::vector<sample::TExerciseResult>;
    EXPECT_EQ(sample::ReadResultsTable(Results),
        (TResults {{sample::ExercisesLesson, 1}, {sample::ExercisesLesson, 0}, {sample::ExercisesLesson, 1}}));
}

TEST_F(ExercisesPagePlay, VietnameseLettersComeFromTheOnScreenKeyboardAndTheInputMethod)
{
    TVXObjTextfield* field = Field();
    ASSERT_NE(field, nullptr);
    ClickAnswer();
    Viewer->ShowKeyboard();
    Timers.Advance(300);
    ASSERT_NE(Viewer->Keyboard(), nullptr);
    // Accent keys send Backspace and then the accented letter.
    ASSERT_TRUE(Viewer->Type(QString::fromUtf8("đúng")));
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("đúng"));
    Viewer->Host().SendInputMethod(QString::fromUtf8(" rồi"), QString());
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("đúng rồi"));
    EXPECT_EQ(field->CharPos(), field->FBuffer.size());
}

// The right half: taps on answer boxes pick answers, and the button beside
// them scores the picks as a mark out of 10.
TEST_F(ExercisesPagePlay, TapsPickAnswersAndTheChoiceCheckShowsTheMark)
{
    auto* choice = dynamic_cast<TVXObjExerQA*>(Scene().GetObjectName(sample::ChoiceName));
    TVXObjLabel* mark = Label(sample::ChoiceMarkName);
    ASSERT_TRUE(choice && mark);
    choice->QA().FlushLayout();
    Timers.Advance(100);
    ASSERT_EQ(choice->QA().Count(), 2);
    // The centre of an answer's box, in scene units.
    const auto boxOf = [&](int32_t question, int32_t answer) {
        const TQAAnswerItem* item = choice->QA().GetItem(question)->Answer(answer);
        EXPECT_NE(item, nullptr);
        if (!item)
            return TPointF {};
        EXPECT_GT(item->CheckRegion.Right, item->CheckRegion.Left);
        const TPointF local {(item->CheckRegion.Left + item->CheckRegion.Right) / 2,
            (item->CheckRegion.Top + item->CheckRegion.Bottom) / 2 - choice->QA().Origin().Y};
        return TPointF {sample::ChoiceX + local.X, sample::ChoiceY + local.Y};
    };
    const auto clickCheck = [&] {
        Click(sample::ChoiceCheckX + float(sample::ExercisesCheckWidth) / 2,
            sample::ChoiceCheckY + float(sample::ExercisesCheckHeight) / 2);
    };
    // One right pick (blue for the sky), one wrong (two legs).
    TPointF at = boxOf(0, 0);
    Click(at.X, at.Y);
    at = boxOf(1, 0);
    Click(at.X, at.Y);
    clickCheck();
    EXPECT_EQ(mark->FValue, 5);
    TVXObjLabel* someWrong = Label(sample::ChoiceNotesName + QStringLiteral("Wrong"));
    TVXObjLabel* allRight = Label(sample::ChoiceNotesName + QStringLiteral("Right"));
    ASSERT_TRUE(someWrong && allRight);
    EXPECT_TRUE(someWrong->Visible());
    EXPECT_FALSE(allRight->Visible());
    // Checked picks stay until the question starts over.
    at = boxOf(1, 1);
    Click(at.X, at.Y);
    EXPECT_EQ(choice->QA().GetItem(1)->CurrentSelect, 0);
    Click(sample::ChoiceCheckX + 10, sample::ChoiceRedoY + 10);
    EXPECT_EQ(mark->FValue, 0);
    EXPECT_FALSE(someWrong->Visible());
    EXPECT_EQ(testing::Text(*choice, pcStatus), QStringLiteral("Doing"));
    // Blue and four legs, and the mark is full.
    for (int32_t q : {0, 1}) {
        at = boxOf(q, q);
        Click(at.X, at.Y);
    }
    clickCheck();
    EXPECT_EQ(mark->FValue, 10);
    EXPECT_TRUE(allRight->Visible());
    EXPECT_FALSE(someWrong->Visible());
}

} // namespace
} // namespace mirelo
