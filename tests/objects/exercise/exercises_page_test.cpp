// The sample's exercise page, end to end and headless: the page is written
// and read back, played in a viewer, and answered as a child would - a press
// on the answer box, keys on the keyboard, text from the system's input
// method and Vietnamese letters from the on-screen keyboard - and the Check
// button's script shows the mark in a label.

#include "sample_scene/exercises_page.h"
#include "sample_scene/page_viewer.h"
#include "sample_scene/sample_pages.h"

#include "engine/krv_keyboard.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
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
    // The left half is this question's.
    for (const auto& obj : scene.Objects())
        EXPECT_LT(obj->XPos() + (obj->Style() == 0 ? 0 : obj->Width()), sample::ExercisesRightHalf) << obj->ObjName().toStdString();
}

class ExercisesPagePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Path = WritePage(Folder);
        ASSERT_FALSE(Path.isEmpty());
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

    // Backspace twice, then a wrong word through the input method.
    ClickAnswer();
    Key(vk::Back, QChar());
    Key(vk::Back, QChar());
    EXPECT_TRUE(field->FBuffer.isEmpty());
    Viewer->Host().SendInputMethod(QStringLiteral("is"), QString());
    EXPECT_EQ(field->FBuffer, QStringLiteral("is"));
    ClickCheck();
    EXPECT_EQ(mark->FValue, 0);
    EXPECT_FALSE(right->Visible());
    EXPECT_TRUE(wrong->Visible());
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

} // namespace
} // namespace mirelo
