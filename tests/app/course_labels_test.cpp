// The sample course as a child finds the way through it, read from the files
// the course writes: every button says what it opens (the menu's volume
// buttons their number and name, the lesson buttons of every volume the
// number and title of their page, with room on both sides of it), every page
// has the stage's size so nothing is stretched, and every button lies wholly
// inside the part of the stage that every window shows, the button back of
// each page a step from the window's edge and clear of the page's own buttons
// and words (with room to the words), and every button's caption in the
// middle of its face, saying what a press on it does next.

#include "app_test_support.h"

#include "app/stage_layout.h"
#include "engine/vx_obj_events.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "exercise/exer_pic_matcher.h"
#include "exercise/exer_questions.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_context.h"
#include "exercise/exer_checker.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_holder.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/vx_background.h"
#include "objects/vx_key_control.h"
#include "objects/vx_label.h"
#include "objects/vx_track_bar.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "sample_course/volume_lessons.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/picture_page.h"
#include "sample_scene/practice_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/text_page.h"
#include "sample_scene/toys_page.h"
#include "sample_scene/worksheet_page.h"
#include "script/macro_runner.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace mirelo {
namespace {

class CourseLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(course::WriteSampleCourse(Folder.File(QStringLiteral("course"))));
        for (int32_t n = 1; n <= course::DownloadedVolume; ++n) {
            const QString volume = Folder.File(QStringLiteral("English%1").arg(n));
            ASSERT_TRUE(QDir().mkpath(volume));
            for (const auto& [name, bytes] : course::VolumeEntries(n))
                ASSERT_TRUE(platform::SaveFileAtomic(QDir(volume).filePath(name), bytes)) << name.toStdString();
        }
    }

    // A scene of the course loaded as the program loads it.
    std::unique_ptr<TVXScene> Load(const QString& file)
    {
        auto scene = std::make_unique<TVXScene>();
        scene->SetScriptRunner(&DefaultMacroRunner());
        EXPECT_TRUE(scene->LoadFromFile(Folder.File(file))) << file.toStdString();
        return scene;
    }

    // A lesson page of the course, loaded and started as the program starts
    // it (its start script run, its tables open).
    std::unique_ptr<TVXScene> Start(const QString& file)
    {
        for (int32_t n = 1; n <= course::DownloadedVolume; ++n) {
            const std::vector<sample::TSamplePage>& pages = course::VolumePages(n);
            const auto here = [&](const sample::TSamplePage& p) { return p.FileName == file; };
            if (std::none_of(pages.begin(), pages.end(), here))
                continue;
            const QString volume = QStringLiteral("English%1").arg(n);
            auto page = Load(volume + u'/' + file);
            page->EnableExecuteCode = true;
            page->DataPath = Folder.File(volume);
            page->BeforePlay();
            return page;
        }
        ADD_FAILURE() << file.toStdString() << " is in no volume";
        return nullptr;
    }

    static QString TextOf(TVXScene& scene, const QString& name)
    {
        auto* label = dynamic_cast<TVXObjLabel*>(scene.GetObjectName(name));
        return label ? label->FTextID : QStringLiteral("<no label %1>").arg(name);
    }

    test::TempFolder Folder;
};

bool Clickable(TVXObjBase* obj) { return obj && !obj->FIgnoreClick && obj->EventMacro(EventSlotOfCode(ecClick)); }

// Wholly inside the part of the stage every window shows.
void ExpectShown(const TRectF& r, const std::string& what)
{
    EXPECT_GE(r.Left, course::SafeLeft) << what;
    EXPECT_LE(r.Right, course::SafeRight) << what;
    EXPECT_GE(r.Top, 0) << what;
    EXPECT_LE(r.Bottom, course::SceneHeight) << what;
}

bool Inside(const TRectF& inner, const TRectF& outer)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right
        && inner.Bottom <= outer.Bottom;
}

bool Overlap(const TRectF& a, const TRectF& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRectF Grown(const TRectF& r, float by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

// A finger's tap at a scene point of an object: false when the object does
// not take the press.
bool Tap(TVXObjBase& obj, float x, float y)
{
    if (!obj.MouseDown(x, y))
        return false;
    TMouseGestureInfo gesture;
    gesture.JustTapped = true;
    obj.MouseUp(x, y, gesture);
    return true;
}

// The room words keep from a page's button back (scene units).
constexpr float BackRoom = 12;

// Where a label's words stand across it (as wide as its text, by its
// alignment), over its whole height.
TRectF WordsAt(TVXObjLabel& label)
{
    const TRectF r = label.ObjRect();
    const float w = std::min(float(label.LabelTextWidth()), r.Width());
    const float left = label.FAlign == 1 ? r.Left + (r.Width() - w) / 2 : label.FAlign == 2 ? r.Right - w : r.Left;
    return {left, r.Top, left + w, r.Bottom};
}

TEST_F(CourseLabels, TheMenuSaysWhichVolumeEachButtonOpens)
{
    auto menu = Load(QStringLiteral("course/Data/Main.gmf"));
    ASSERT_EQ(menu->Width(), course::SceneWidth);
    ASSERT_EQ(menu->Height(), course::SceneHeight);
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n) {
        SCOPED_TRACE(n);
        TVXObjBase* face = menu->GetObjectName(QStringLiteral("Volume%1").arg(n));
        ASSERT_TRUE(Clickable(face));
        ExpectShown(face->ObjRect(), "the volume button");
        EXPECT_EQ(TextOf(*menu, QStringLiteral("Volume%1Number").arg(n)), QString::fromUtf8("Tập %1").arg(n));
        EXPECT_FALSE(course::VolumeName(n).isEmpty());
        EXPECT_TRUE(TextOf(*menu, QStringLiteral("Volume%1Name").arg(n)).startsWith(course::VolumeName(n)));
        // The words lie on the face and let its click through.
        for (const QString& part : {QStringLiteral("Volume%1Number").arg(n), QStringLiteral("Volume%1Name").arg(n)}) {
            TVXObjBase* words = menu->GetObjectName(part);
            ASSERT_NE(words, nullptr);
            EXPECT_TRUE(Inside(words->ObjRect(), face->ObjRect())) << part.toStdString();
            EXPECT_FALSE(Clickable(words)) << part.toStdString();
        }
    }
}

// Volume 3's button says it is to be downloaded while it is not on the disk,
// and names it as the others are once it is: the menu's start script asks.
TEST_F(CourseLabels, TheMenuOffersTheDownloadOnlyWhileTheVolumeIsNotThere)
{
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "on the disk" : "not on the disk");
        auto menu = Load(QStringLiteral("course/Data/Main.gmf"));
        menu->EnableExecuteCode = true;
        menu->OnQueryValue = [&](TObject*, const QString& id, double& value) {
            if (id.startsWith(QStringLiteral("Available_")))
                value = id == QStringLiteral("Available_%1").arg(course::DownloadedVolume) && !there ? 0 : 1;
        };
        menu->BeforePlay();
        for (int32_t n = 1; n <= course::DownloadedVolume; ++n) {
            SCOPED_TRACE(n);
            auto* name = dynamic_cast<TVXObjLabel*>(menu->GetObjectName(QStringLiteral("Volume%1Name").arg(n)));
            ASSERT_NE(name, nullptr);
            const bool offered = n == course::DownloadedVolume && !there;
            EXPECT_EQ(name->ShownText().toStdString(),
                (offered ? course::OfferedVolumeName(n) : course::VolumeName(n)).toStdString());
            EXPECT_EQ(name->ShownText().contains(QString::fromUtf8("tải về")), offered);
            EXPECT_EQ(name->FFontSize, offered ? course::OfferedNameSize : course::VolumeNameSize);
            EXPECT_LE(float(name->LabelTextWidth()), name->ObjRect().Width()) << name->ShownText().toStdString();
        }
        menu->EndPlay();
    }
}

TEST_F(CourseLabels, EachVolumeNamesEveryLessonAndEveryPageHasTheStageSizeAndAButtonBackInSight)
{
    // The button back stands a step inside what a narrow window shows.
    EXPECT_GE(course::BackX, course::SafeLeft + 6);
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n) {
        SCOPED_TRACE(n);
        const std::vector<sample::TSamplePage>& pages = course::VolumePages(n);
        ASSERT_FALSE(pages.empty());
        const QString folder = QStringLiteral("English%1/").arg(n);
        auto user = Load(folder + QStringLiteral("User.gmf"));
        EXPECT_EQ(TextOf(*user, QStringLiteral("Title")), QString::fromUtf8("Tập %1: ").arg(n) + course::VolumeName(n));
        TVXObjBase* home = user->GetObjectName(QStringLiteral("Home"));
        ASSERT_TRUE(Clickable(home));
        ExpectShown(home->ObjRect(), "the home button");
        std::vector<TRectF> lessons;
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i].FileName.toStdString());
            // The lesson button: its number and its page's title, with room
            // on both sides.
            const QString name = QStringLiteral("Lesson%1").arg(i + 1);
            auto* lesson = dynamic_cast<TVXObjLabel*>(user->GetObjectName(name));
            ASSERT_TRUE(Clickable(lesson));
            EXPECT_FALSE(pages[i].Title.isEmpty());
            // Not named as a volume is, which would leave a child wondering
            // where it is.
            for (int32_t m = 1; m <= course::DownloadedVolume; ++m)
                EXPECT_NE(pages[i].Title.toStdString(), course::VolumeName(m).toStdString()) << m;
            EXPECT_EQ(TextOf(*user, name), QStringLiteral("%1. %2").arg(i + 1).arg(pages[i].Title));
            EXPECT_EQ(course::LessonCaption(n, i), TextOf(*user, name));
            EXPECT_LE(lesson->LabelTextWidth() + 2 * 12, course::LessonWidth) << "the caption touches the edges";
            const TRectF at = lesson->ObjRect();
            ExpectShown(at, "the lesson button");
            EXPECT_EQ(at, (TRectF {course::LessonLeft(i), course::LessonTop(i),
                              course::LessonLeft(i) + course::LessonWidth, course::LessonTop(i) + course::LessonHeight}));
            for (const TRectF& other : lessons)
                EXPECT_FALSE(Overlap(at, other));
            for (const char* fixed : {"Home", "Star", "Title"})
                EXPECT_FALSE(Overlap(at, user->GetObjectName(QString::fromLatin1(fixed))->ObjRect())) << fixed;
            lessons.push_back(at);

            // The page: the stage's size, so that round things stay round, and
            // its button back in sight, clear of everything else on the page a
            // child clicks or reads; its buttons' captions in their middle.
            auto page = Load(folder + pages[i].FileName);
            EXPECT_EQ(page->Width(), course::SceneWidth);
            EXPECT_EQ(page->Height(), course::SceneHeight);
            EXPECT_EQ(page->ViewWidth(), course::SceneWidth);
            TVXObjBase* back = page->GetObjectName(QStringLiteral("BackToLessons"));
            ASSERT_TRUE(Clickable(back));
            const TRectF backAt = back->ObjRect();
            EXPECT_EQ(backAt, (TRectF {course::BackX, course::BackY, course::BackX + course::BackSize,
                                  course::BackY + course::BackSize}));
            ExpectShown(backAt, "the button back");
            page->ForEachObject([&](TVXObjBase* obj) {
                if (obj == back)
                    return;
                auto* label = dynamic_cast<TVXObjLabel*>(obj);
                if (Clickable(obj) || (label && !label->ShownText().isEmpty()))
                    EXPECT_FALSE(Overlap(backAt, obj->ObjRect())) << obj->FName.toStdString();
                // Words stand apart from it, not against its edge.
                if (label && !label->ShownText().isEmpty()) {
                    const TRectF words = WordsAt(*label);
                    EXPECT_FALSE(Overlap(Grown(backAt, BackRoom), words))
                        << obj->FName.toStdString() << ": words from x " << words.Left;
                }
                if (label && label->FFill && Clickable(obj))
                    EXPECT_EQ(label->FVAlign, 1) << obj->FName.toStdString() << ": the caption in the middle";
            });
        }
    }
}

// A button that switches something on and off says what its next press
// does: the toys page's zoom "Phóng to" while the page is plain, "Thu nhỏ"
// while it is grown.
TEST_F(CourseLabels, TheZoomButtonSaysWhatItsNextPressDoes)
{
    const std::vector<sample::TSamplePage>& pages = course::VolumePages(1);
    ASSERT_TRUE(std::any_of(pages.begin(), pages.end(),
        [](const sample::TSamplePage& p) { return p.FileName == sample::ToysPageFile; }));
    auto page = Load(QStringLiteral("English1/") + sample::ToysPageFile);
    page->EnableExecuteCode = true;
    page->DataPath = Folder.File(QStringLiteral("English1"));
    page->BeforePlay();
    auto* zoom = dynamic_cast<TVXObjLabel*>(page->GetObjectName(sample::ToysZoomName));
    TVXObjBase* lens = page->GetObjectName(QStringLiteral("Lens"));
    ASSERT_TRUE(Clickable(zoom));
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(zoom->ShownText().toStdString(), sample::ToysZoomInCaption().toStdString());
    for (const bool grown : {true, false, true}) {
        SCOPED_TRACE(grown);
        zoom->DoOnClick();
        EXPECT_EQ(lens->Active(), grown);
        EXPECT_EQ(zoom->ShownText().toStdString(),
            (grown ? sample::ToysZoomOutCaption() : sample::ToysZoomInCaption()).toStdString());
    }
    page->EndPlay();
}

// The holder page opens on its first exercise, the one its button "1" shows;
// each exercise's help stands whole in the bar its button shows it in.
TEST_F(CourseLabels, TheHolderPageOpensOnItsFirstExercise)
{
    auto page = Start(sample::HolderPageFile);
    ASSERT_NE(page, nullptr);
    auto* holder = dynamic_cast<TVXObjExerHolder*>(page->GetObjectName(sample::HolderName));
    ASSERT_TRUE(holder && holder->Count() == sample::HolderRecordCount);
    EXPECT_EQ(holder->Current(), holder->Item(0));
    auto* bar = dynamic_cast<TVXObjLabel*>(page->GetObjectName(sample::HolderMarkName));
    ASSERT_NE(bar, nullptr);
    for (int32_t i = 1; i <= sample::HolderRecordCount; ++i) {
        page->GetObjectName(QStringLiteral("Show%1").arg(i))->DoOnClick();
        EXPECT_FALSE(bar->ShownText().isEmpty()) << i;
        EXPECT_LE(bar->LabelTextWidth() + 2 * 8, bar->FWidth) << bar->ShownText().toStdString();
    }
    page->EndPlay();
}

// The toys page's key pad: each arrow takes a press in its third of the pad
// (left, right, up, down: keys 1 to 4), and the middle none.
TEST_F(CourseLabels, EachArrowOfTheKeyPadTakesAPress)
{
    auto page = Start(sample::ToysPageFile);
    ASSERT_NE(page, nullptr);
    TVXObjKeyControl* pad = nullptr;
    for (int32_t i = 0; i < page->ObjectCount() && !pad; ++i)
        pad = dynamic_cast<TVXObjKeyControl*>(page->GetObject(i));
    ASSERT_NE(pad, nullptr);
    const float third = sample::ToysPadSize / 3.0f;
    const auto keyAt = [&](float col, float row) {
        const int32_t region = pad->RegionAt(sample::ToysPadX + third * col, sample::ToysPadY + third * row);
        return region < 0 ? 0 : pad->Regions()[size_t(region)].kriKey;
    };
    EXPECT_EQ(keyAt(0.5f, 1.5f), 1) << "left";
    EXPECT_EQ(keyAt(2.5f, 1.5f), 2) << "right";
    EXPECT_EQ(keyAt(1.5f, 0.5f), 3) << "up";
    EXPECT_EQ(keyAt(1.5f, 2.5f), 4) << "down";
    EXPECT_EQ(keyAt(1.5f, 1.5f), 0) << "the middle";
    page->EndPlay();
}

// The on-screen keyboard's Shift stays switched until it is pressed again, and
// a check ignores case: every right answer of the worksheets' gaps (lessons 9
// and 13), typed in capitals, fits its gap whole, and a worksheet filled in
// capitals is all right. A revealed answer shows the answer as written.
TEST_F(CourseLabels, EveryGapTakesItsRightAnswersTypedInCapitals)
{
    const struct {
        QString File, Sheet, Check, RightNote;
    } sheets[] = {
        {sample::WorksheetPageFile, sample::WorksheetFillName, QStringLiteral("CheckFill"),
            QStringLiteral("FillNoteRight")},
        {sample::PicturePageFile, sample::PictureSheetName, QStringLiteral("Check") + sample::PictureSheetName,
            QString()},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.File.toStdString());
        auto page = Start(s.File);
        ASSERT_NE(page, nullptr);
        auto* sheet = dynamic_cast<TVXObjCustomComplex*>(page->GetObjectName(s.Sheet));
        ASSERT_TRUE(sheet && sheet->ComplexModel());
        TExerComplexModel& m = *sheet->ComplexModel();
        // Opens gap i by a tap on its middle: the text field it gives.
        const auto open = [&](int32_t i) -> TVXObjTextfield* {
            const TRect& r = m.GetItem(i)->frRegion;
            const float x = sheet->Fx + float(r.Left + r.Right) / 2;
            const float y = sheet->Fy + float(r.Top + r.Bottom) / 2 - m.Origin().Y;
            return Tap(*sheet, x, y) ? sheet->EditField() : nullptr;
        };
        const auto type = [](TVXObjTextfield& field, const QString& text) {
            while (!field.GetText().isEmpty())
                field.KeyPress(QChar(8));
            for (const QChar c : text)
                field.KeyPress(c);
        };
        int32_t gaps = 0;
        for (int32_t i = 0; i < m.ItemCount(); ++i) {
            TExerciseCommonEdit* gap = m.GetItem(i)->frEditor;
            if (!gap || gap->Answer().isEmpty())
                continue;
            ++gaps;
            for (const QString& right : gap->Answer().split(u'\\')) {
                const QString capitals = right.toUpper();
                SCOPED_TRACE(capitals.toStdString());
                TVXObjTextfield* field = open(i);
                ASSERT_NE(field, nullptr);
                type(*field, capitals);
                EXPECT_EQ(field->GetText().toStdString(), capitals.toStdString()) << "cut at the gap's edge";
            }
        }
        EXPECT_GE(gaps, 3);
        // Every gap filled in capitals and checked: all right.
        for (int32_t i = 0; i < m.ItemCount(); ++i)
            if (TExerciseCommonEdit* gap = m.GetItem(i)->frEditor; gap && !gap->Answer().isEmpty()) {
                TVXObjTextfield* field = open(i);
                ASSERT_NE(field, nullptr);
                type(*field, gap->Answer().split(u'\\').front().toUpper());
            }
        TVXObjBase* check = page->GetObjectName(s.Check);
        ASSERT_TRUE(Clickable(check));
        check->DoOnClick();
        EXPECT_EQ(sheet->EditField(), nullptr);
        for (int32_t i = 0; i < m.ItemCount(); ++i)
            if (TExerciseCommonEdit* gap = m.GetItem(i)->frEditor; gap && !gap->Answer().isEmpty())
                EXPECT_EQ(gap->Status(), TExerciseStatus::exNormal) << gap->Text().toStdString() << " marked wrong";
        if (!s.RightNote.isEmpty())
            EXPECT_TRUE(page->GetObjectName(s.RightNote)->Visible());
        // Revealed, each gap shows its first right answer, as written.
        m.Answer();
        for (int32_t i = 0; i < m.ItemCount(); ++i)
            if (TExerciseCommonEdit* gap = m.GetItem(i)->frEditor; gap && !gap->Answer().isEmpty()) {
                const QString first = gap->Answer().split(u'\\').front();
                EXPECT_EQ(gap->Text().toStdString(), first.toStdString());
                EXPECT_NE(first, first.toUpper()) << "a capitals alternative shown first";
            }
        page->EndPlay();
    }
}

// A colour word dragged out of the worksheet page's matcher (left, right,
// up, down, to a corner) and dropped there rests where the drag left the
// matcher, or in a box it reaches, but never on another word waiting for its
// box.
TEST_F(CourseLabels, AColourWordDroppedBesideTheMatcherCoversNoOtherWord)
{
    auto page = Start(sample::WorksheetPageFile);
    ASSERT_TRUE(page);
    auto* matcher = dynamic_cast<TVXObjPicMatcher*>(page->GetObjectName(sample::WorksheetMatchName));
    ASSERT_TRUE(matcher && matcher->PicMatchModel());
    TExerPicMatchModel& m = *matcher->PicMatchModel();
    ASSERT_EQ(m.ButtonCount(), 3);
    const TRectF area = matcher->ObjRect();
    const float beside = 60;
    const TPointF drops[] = {{area.Left - beside, area.Top + area.Height() / 2},
        {area.Right + beside, area.Top + area.Height() / 2}, {area.Left + area.Width() / 2, area.Top - beside},
        {area.Left + area.Width() / 2, area.Bottom + beside}, {area.Left - beside, area.Bottom + beside},
        {area.Right + beside, area.Bottom + beside}, {area.Left - beside, area.Top - beside},
        {area.Right + beside, area.Top - beside}, {area.Left + 30, area.Bottom + beside},
        {area.Right - 30, area.Bottom + beside}};
    for (int32_t j = 0; j < 3; ++j)
        for (const TPointF& to : drops) {
            const TExerPicMatchButton& word = *m.GetButton(j);
            SCOPED_TRACE(word.Text().toStdString() + " dropped at " + std::to_string(int(to.X)) + ", "
                + std::to_string(int(to.Y)));
            const TRect home = word.Region();
            const TPointF from {
                area.Left + float(home.Left + home.Right) / 2, area.Top + float(home.Top + home.Bottom) / 2};
            ASSERT_TRUE(matcher->MouseDown(from.X, from.Y));
            // A finger's slow drag: a move every two units or so.
            const int32_t steps = int32_t(std::hypot(to.X - from.X, to.Y - from.Y) / 2) + 1;
            for (int32_t step = 1; step <= steps; ++step)
                matcher->MouseMove(from.X + (to.X - from.X) * float(step) / float(steps),
                    from.Y + (to.Y - from.Y) * float(step) / float(steps));
            TMouseGestureInfo gesture;
            matcher->MouseUp(to.X, to.Y, gesture);
            const auto scene = [](const TRect& r) {
                return TRectF {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
            };
            const TRect at = word.Region();
            for (int32_t k = 0; k < 3; ++k) {
                const TRect other = m.GetButton(k)->Region();
                if (k != j)
                    EXPECT_FALSE(Overlap(scene(at), scene(other)))
                        << "resting at " << at.Left << ", " << at.Top << " on " << m.GetButton(k)->Text().toStdString()
                        << " at " << other.Left << ", " << other.Top;
            }
            matcher->ReDo();
        }
    page->EndPlay();
}

// Lessons 9, 13 and 14: every button a finger high, every word whole inside
// its box, the picture page's question with each answer tapped too.
TEST_F(CourseLabels, ButtonsAreAFingerHighAndWordsFitTheirBoxes)
{
    constexpr int32_t Finger = 36;
    const auto fits = [](TVXObjLabel& label, const std::string& what) {
        const TRectF r = label.ObjRect();
        EXPECT_LE(float(label.LabelTextWidth()), r.Width()) << what << ": " << label.ShownText().toStdString();
        EXPECT_LE(float(label.LabelTextHeight()), r.Height()) << what << ": " << label.ShownText().toStdString();
    };
    for (const QString& file : {sample::WorksheetPageFile, sample::PicturePageFile, sample::ToysPageFile}) {
        SCOPED_TRACE(file.toStdString());
        auto page = Start(file);
        ASSERT_NE(page, nullptr);
        page->ForEachObject([&](TVXObjBase* obj) {
            if (Clickable(obj))
                EXPECT_GE(obj->Height(), Finger) << obj->FName.toStdString();
            if (auto* label = dynamic_cast<TVXObjLabel*>(obj); label && !label->ShownText().isEmpty())
                fits(*label, obj->FName.toStdString());
        });
        if (file != sample::PicturePageFile) {
            page->EndPlay();
            continue;
        }
        // The questioner's numbered buttons; each question asked, with each
        // answer tapped.
        auto* ask = dynamic_cast<TVXObjQuestioner*>(page->GetObjectName(sample::PictureQuestionsName));
        auto* asked = dynamic_cast<TVXObjLabel*>(page->GetObjectName(sample::PictureAskName));
        ASSERT_TRUE(ask && ask->QuestionerModel() && asked);
        ASSERT_EQ(ask->QuestionerModel()->ButtonCount(), 3);
        for (int32_t q = 0; q < 3; ++q) {
            const TExerPicMatchButton& number = *ask->QuestionerModel()->GetButton(q);
            EXPECT_GE(number.Height(), Finger) << number.Text().toStdString();
            const TRect r = number.Region();
            ASSERT_TRUE(Tap(*ask, ask->Fx + float(r.Left + r.Right) / 2, ask->Fy + float(r.Top + r.Bottom) / 2));
            EXPECT_EQ(ask->QuestionerModel()->Questions().GetQuestion(q)->Question, asked->ShownText())
                << "question " << q;
            for (int32_t a = 0; a < int32_t(std::size(sample::PictureAnswers)); ++a) {
                TVXObjBase* answer = page->GetObjectName(QStringLiteral("Answer%1").arg(a + 1));
                ASSERT_TRUE(Clickable(answer));
                answer->DoOnClick();
                EXPECT_TRUE(asked->ShownText().endsWith(QString::fromLatin1(sample::PictureAnswers[a])))
                    << asked->ShownText().toStdString();
                fits(*asked, "the question asked");
            }
        }
        page->EndPlay();
    }
}

// The toys page's note says well done while the ball lies on the flag, and
// only then: rolled past it the hint is back, rolled onto it again well done.
TEST_F(CourseLabels, TheToysPageSaysWellDoneWhileTheBallLiesOnTheFlag)
{
    auto page = Start(sample::ToysPageFile);
    ASSERT_NE(page, nullptr);
    TVXDibContext context(8, 8);
    // A press of an arrow of the pad (its scene script, 11 left, 12 right),
    // and a few frames for the marker to find the ball.
    const auto roll = [&](uint8_t code) {
        page->RunSceneMacro(code);
        for (int32_t i = 0; i < 3; ++i)
            page->DoAction(&context);
    };
    auto* note = dynamic_cast<TVXObjLabel*>(page->GetObjectName(sample::ToysGoalNoteName));
    ASSERT_NE(note, nullptr);
    const auto says = [&](const QString& text, uint32_t colour) {
        EXPECT_EQ(note->ShownText().toStdString(), text.toStdString());
        EXPECT_EQ(note->FFontColor, colour);
    };
    says(sample::ToysRollHint(), sample::ToysHintColor);
    const int32_t presses = int32_t(std::ceil((sample::ToysFlagX - sample::ToysBallX) / sample::ToysBallStep));
    for (int32_t i = 0; i < presses; ++i)
        roll(12);
    {
        SCOPED_TRACE("on the flag");
        says(sample::ToysWellDone(), sample::NoteRightColor);
    }
    roll(12);
    {
        SCOPED_TRACE("past the flag");
        says(sample::ToysRollHint(), sample::ToysHintColor);
    }
    roll(11);
    {
        SCOPED_TRACE("back on the flag");
        says(sample::ToysWellDone(), sample::NoteRightColor);
    }
    page->EndPlay();
}

// The engine marks a wrong word with a disc 20 units square at the word's
// top-left and drops a word at its box's top-left: each word leaves that
// corner blank, each box takes a word of its own size in the middle of its
// outline. The questions' numbers likewise stand clear of the corner, and the
// picture worksheet's gaps are as high as a line of their font.
TEST_F(CourseLabels, WrongMarksAndDroppedWordsLeaveTheWordsReadable)
{
    constexpr float kMark = 20;
    auto worksheet = Start(sample::WorksheetPageFile);
    ASSERT_TRUE(worksheet);
    auto* matcher = dynamic_cast<TVXObjPicMatcher*>(worksheet->GetObjectName(sample::WorksheetMatchName));
    ASSERT_TRUE(matcher && matcher->PicMatchModel());
    const TExerPicMatchModel& words = *matcher->PicMatchModel();
    ASSERT_EQ(words.ButtonCount(), 3);
    ASSERT_EQ(words.ItemCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TRect box = words.GetItem(i)->frRegion;
        EXPECT_EQ(box.Left + box.Right, 2 * sample::WorksheetBoxLeft + sample::WorksheetBoxWidth) << "centred";
        EXPECT_EQ(box.Top + box.Bottom, 2 * sample::WorksheetBoxTop(i) + sample::WorksheetBoxHeight) << "centred";
        const TExerPicMatchButton& word = *words.GetButton(i);
        EXPECT_EQ(word.Width(), box.Right - box.Left);
        EXPECT_EQ(word.Height(), box.Bottom - box.Top);
        // The word's picture (its first frame) is one colour under the mark,
        // within its outline.
        if (!word.DibObj() || !word.DibObj()->Image()) {
            ADD_FAILURE() << word.Text().toStdString() << " has no picture with a blank corner";
            continue;
        }
        const TBitmap& picture = *word.DibObj()->Image();
        const uint32_t blank = picture.ScanLine(4)[4];
        int32_t inked = 0;
        for (int32_t y = 4; y < int32_t(kMark) + 4; ++y)
            for (int32_t x = 4; x < int32_t(kMark) + 4; ++x)
                inked += picture.ScanLine(y)[x] != blank ? 1 : 0;
        EXPECT_EQ(inked, 0) << word.Text().toStdString();
    }

    auto pictures = Start(sample::PicturePageFile);
    ASSERT_TRUE(pictures);
    auto* ask = dynamic_cast<TVXObjQuestioner*>(pictures->GetObjectName(sample::PictureQuestionsName));
    ASSERT_TRUE(ask && ask->QuestionerModel());
    TExerQuestionerModel& questions = *ask->QuestionerModel();
    ASSERT_EQ(questions.ButtonCount(), 3);
    TDibCanvas& canvas = questions.DibCanvas();
    canvas.SetFont(questions.Font());
    for (int32_t i = 0; i < 3; ++i) {
        const TExerPicMatchButton& b = *questions.GetButton(i);
        const float textLeft = (float(b.Width()) - canvas.TextWidth(b.Text())) / 2;
        EXPECT_GE(textLeft, kMark + 2) << b.Text().toStdString();
        EXPECT_GE(b.Height(), 30) << b.Text().toStdString();
    }

    auto* sheet = dynamic_cast<TVXObjComplex*>(pictures->GetObjectName(sample::PictureSheetName));
    ASSERT_TRUE(sheet && sheet->ComplexModel());
    TExerComplexModel& gaps = *sheet->ComplexModel();
    ASSERT_EQ(gaps.ItemCount(), 3);
    gaps.DibCanvas().SetFont(gaps.Font());
    const float line = gaps.DibCanvas().TextHeight();
    for (int32_t i = 0; i < 3; ++i) {
        const TRect r = gaps.GetItem(i)->frRegion;
        EXPECT_GE(float(r.Bottom - r.Top), line + 4) << "gap " << i << ": the line is " << line << " high";
        EXPECT_GE(r.Bottom - r.Top, 30) << i;
    }
    EXPECT_GE(sample::PictureGapBorder, 3) << "the white box reaches past each gap";
}

// The true/false grids (lesson 12's lower one, volume 2's and volume 3's):
// their pages and their names.
std::vector<std::pair<QString, QString>> TrueFalseGrids()
{
    return {{sample::PracticePageFile, sample::PracticeGridName},
        {QStringLiteral("stars.gmf"), course::OwnExerciseName}, {QStringLiteral("birds.gmf"), course::OwnExerciseName}};
}

// The true/false grids: a row's Đúng and Sai cells take the tap and are a
// finger's size, every row in view without scrolling.
TEST_F(CourseLabels, TheTrueFalseGridsCellsAreAFingerWide)
{
    for (const auto& [file, name] : TrueFalseGrids()) {
        SCOPED_TRACE(file.toStdString());
        auto page = Start(file);
        ASSERT_TRUE(page);
        auto* grid = dynamic_cast<TVXObjMultiChecker*>(page->GetObjectName(name));
        ASSERT_NE(grid, nullptr);
        const TExerMultiCheckModel& m = grid->Grid();
        ASSERT_GT(m.Count(), 0);
        EXPECT_GE(m.ColumnWidth(), 40);
        for (int32_t i = 0; i < m.Count(); ++i)
            EXPECT_GE(m.GetItem(i)->Region.Height(), 40) << i;
        EXPECT_LE(float(m.ExerciseHeight()), m.Region().Height()) << "rows out of view";
    }
}

// The true/false grids: a wrong row's mark, at the row's left end, covers
// none of the row's number. The number a child reads stands either in the
// grid's own number column, clear of the mark, or at the start of the
// sentence, right of it, the grid's own numbers then drawn in the page's
// colour (as is the row last pressed, on which they would show).
TEST_F(CourseLabels, TheTrueFalseGridsWrongMarkLeavesEachNumberReadable)
{
    for (const auto& [file, name] : TrueFalseGrids()) {
        SCOPED_TRACE(file.toStdString());
        auto page = Start(file);
        ASSERT_TRUE(page);
        auto* grid = dynamic_cast<TVXObjMultiChecker*>(page->GetObjectName(name));
        auto* paper = dynamic_cast<TVXObjBackground*>(page->GetObject(0));
        ASSERT_TRUE(grid && paper);
        TExerMultiCheckModel& m = grid->Grid();
        ASSERT_NE(m.BitmapQA(), nullptr);
        ASSERT_EQ(m.Count(), 3);
        // Every row wrong: each shows its mark, that wide, at x 0.
        for (int32_t row = 0; row < m.Count(); ++row)
            m.GetItem(row)->CheckItem(m.GetItem(row)->Answer[0] == 1 ? 1 : 0);
        m.Done();
        const float mark = float(m.BitmapQA()->Width());
        TDibCanvas& canvas = m.DibCanvas();
        canvas.SetFont(m.Font());
        for (int32_t row = 0; row < m.Count(); ++row) {
            SCOPED_TRACE(row);
            const TExerMultiCheckItem& item = *m.GetItem(row);
            ASSERT_FALSE(item.Check()) << "the row is wrong";
            const QString number = QStringLiteral("%1.").arg(row + 1);
            if (m.NumberColor() != paper->Color()) {
                // The grid's own number, at the right of its column.
                const float left = item.Region.Left - 8 - canvas.TextWidth(number);
                EXPECT_GE(left, mark + 2) << "the number from x " << left << " under the mark";
            } else {
                EXPECT_TRUE(item.Sentence.startsWith(number + u' ')) << item.Sentence.toStdString();
                EXPECT_GE(item.Region.Left, mark + 2) << "the sentence under the mark";
                EXPECT_EQ(m.HighlightColor(), paper->Color());
            }
        }
        page->EndPlay();
    }
}

// Lesson 12's checker: a wrong row's mark, which the checker draws at the
// row's left end, covers none of the row's number (drawn bold at the right of
// the number column).
TEST_F(CourseLabels, TheCheckersWrongMarkLeavesEachNumberReadable)
{
    auto page = Start(sample::PracticePageFile);
    ASSERT_TRUE(page);
    auto* checker = dynamic_cast<TVXObjChecker*>(page->GetObjectName(sample::PracticeCheckerName));
    ASSERT_NE(checker, nullptr);
    TExerciseCheckerModel& m = checker->Checker();
    const TDEXImage* marks = m.CheckBitmap();
    ASSERT_NE(marks, nullptr);
    // The right end of the wrong mark's ink (frame 3), in units from its left.
    constexpr int32_t Zoom = 4;
    const int32_t w = marks->Width(), h = marks->Height();
    TBitmap frame(w * Zoom, h * Zoom);
    frame.Clear(0);
    {
        TBitmapCanvas c(frame, TCanvasQuality::HighQuality);
        ASSERT_TRUE(c.BeginScene());
        marks->DrawInRect(c, {0, 0, float(w * Zoom), float(h * Zoom)}, 100, 3);
        c.EndScene();
    }
    int32_t inkRight = 0;
    for (int32_t y = 0; y < frame.Height(); ++y)
        for (int32_t x = 0; x < frame.Width(); ++x)
            if ((frame.Pixel(x, y) >> 24) > 0x20)
                inkRight = std::max(inkRight, x + 1);
    ASSERT_GT(inkRight, 0) << "the wrong mark shows";
    const float mark = float(inkRight) / Zoom;

    ASSERT_GT(m.Count(), 0);
    for (int32_t row = 0; row < m.Count(); ++row)
        m.GetItem(row)->Status = m.GetItem(row)->Answer == 0 ? 2 : 0;
    m.Done();
    TDibCanvas& canvas = m.DibCanvas();
    TFont bold;
    bold.Assign(m.Font());
    bold.SetStyle(fsBold);
    canvas.SetFont(bold);
    for (int32_t row = 0; row < m.Count(); ++row) {
        const QString number = QStringLiteral("%1.").arg(row + 1);
        const float left = m.GetItem(row)->Region.Left - 8 - canvas.TextWidth(number);
        EXPECT_GE(left, mark + 2) << "row " << row << ": the number from x " << left << " under the mark, to x "
                                  << mark;
    }
    page->EndPlay();
}

// The matching pages (lesson 12's animals, volume 2's sky and volume 3's
// weather): each says how a word is joined to its meaning, the buttons a
// line is drawn between are as large as a fingertip in a window of 1280 x 720
// (the rows as high as they are, all in view), and a drag that starts 15
// pixels off the middle of a word's button, in any direction, and ends as far
// off its meaning's joins the two.
TEST_F(CourseLabels, EveryMatchingPageJoinsByAFingersDragAndSaysHow)
{
    const float scale = ComputeStageLayout(1280, 32, 720 - 32, false).Stage.Height() / float(course::SceneHeight);
    constexpr float Fingertip = 36; // pixels
    const float slip = 15 / scale;
    const float ways[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f},
        {-0.7f, -0.7f}};
    int32_t pages = 0;
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n)
        for (const sample::TSamplePage& p : course::VolumePages(n)) {
            auto page = Start(p.FileName);
            ASSERT_TRUE(page);
            std::vector<TVXObjConnector*> joins;
            bool says = false;
            page->ForEachObject([&](TVXObjBase* obj) {
                if (auto* c = dynamic_cast<TVXObjConnector*>(obj))
                    joins.push_back(c);
                auto* label = dynamic_cast<TVXObjLabel*>(obj);
                if (!label || !label->ShownText().contains(sample::JoinHint()))
                    return;
                says = true;
                // Whole in its place.
                EXPECT_LE(float(label->LabelTextHeight()), label->ObjRect().Height()) << obj->FName.toStdString();
                if (!label->FWrapText)
                    EXPECT_LE(float(label->LabelTextWidth()), label->ObjRect().Width()) << obj->FName.toStdString();
            });
            if (joins.empty())
                continue;
            SCOPED_TRACE(p.FileName.toStdString());
            ++pages;
            EXPECT_TRUE(says) << "how a word is joined";
            for (TVXObjConnector* c : joins) {
                TExerciseMatcherModel& m = c->Matcher();
                ASSERT_GT(m.LeftCount(), 0);
                EXPECT_LE(m.ExerciseHeight(), c->FHeight) << "rows out of view";
                const auto middle = [&](const TExerMatchItem& item) {
                    const TRectF& r = item.FButtonRgn;
                    return TPointF {c->Fx + (r.Left + r.Right) / 2, c->Fy + (r.Top + r.Bottom) / 2};
                };
                for (int32_t i = 0; i < m.LeftCount(); ++i) {
                    const TExerMatchItem& word = *m.LeftItem(i);
                    const TExerMatchItem* meaning = m.RightItem(word.FCorrect);
                    ASSERT_NE(meaning, nullptr);
                    for (const TExerMatchItem* button : {&word, meaning}) {
                        EXPECT_GE(button->FButtonRgn.Width() * scale, Fingertip);
                        EXPECT_GE(button->FButtonRgn.Height() * scale, Fingertip);
                    }
                    for (const auto& way : ways) {
                        SCOPED_TRACE(word.Sentence.toStdString() + " dragged from " + std::to_string(way[0]) + ", "
                            + std::to_string(way[1]));
                        const TPointF from {middle(word).X + slip * way[0], middle(word).Y + slip * way[1]};
                        const TPointF to {middle(*meaning).X - slip * way[0], middle(*meaning).Y - slip * way[1]};
                        ASSERT_TRUE(c->MouseDown(from.X, from.Y));
                        for (int32_t step = 1; step <= 8; ++step)
                            c->MouseMove(from.X + (to.X - from.X) * float(step) / 8,
                                from.Y + (to.Y - from.Y) * float(step) / 8);
                        TMouseGestureInfo gesture;
                        c->MouseUp(to.X, to.Y, gesture);
                        EXPECT_EQ(word.FCurrentConnect, word.FCorrect);
                    }
                }
                EXPECT_FLOAT_EQ(m.Done(), 1) << "every word joined to its meaning";
            }
            page->EndPlay();
        }
    EXPECT_EQ(pages, 3);
}

// Lesson 13's questioner over again (Làm lại): the question asked and its
// answer go, the prompt is back, and an answer tapped next answers nothing.
TEST_F(CourseLabels, TheQuestionersAgainTakesTheQuestionAskedAway)
{
    auto page = Start(sample::PicturePageFile);
    ASSERT_TRUE(page);
    auto* ask = dynamic_cast<TVXObjQuestioner*>(page->GetObjectName(sample::PictureQuestionsName));
    auto* asked = dynamic_cast<TVXObjLabel*>(page->GetObjectName(sample::PictureAskName));
    TVXObjBase* again = page->GetObjectName(QStringLiteral("Again") + sample::PictureQuestionsName);
    TVXObjBase* red = page->GetObjectName(QStringLiteral("Answer2"));
    ASSERT_TRUE(ask && ask->QuestionerModel() && asked && Clickable(again) && Clickable(red));
    const TExerQuestionList& bank = ask->QuestionerModel()->Questions();
    EXPECT_EQ(asked->ShownText().toStdString(), sample::PictureAskPrompt().toStdString());
    // The first question asked and answered wrong.
    const TRect r = ask->QuestionerModel()->GetButton(0)->Region();
    ASSERT_TRUE(Tap(*ask, ask->Fx + float(r.Left + r.Right) / 2, ask->Fy + float(r.Top + r.Bottom) / 2));
    red->DoOnClick();
    EXPECT_EQ(asked->ShownText(), bank.GetQuestion(0)->Question + QStringLiteral(" - red"));
    EXPECT_EQ(bank.GetQuestion(0)->CurrentAnswer, QStringLiteral("red"));
    again->DoOnClick();
    EXPECT_EQ(asked->ShownText().toStdString(), sample::PictureAskPrompt().toStdString());
    EXPECT_TRUE(bank.GetQuestion(0)->CurrentAnswer.isEmpty());
    red->DoOnClick();
    EXPECT_EQ(asked->ShownText().toStdString(), sample::PictureAskPrompt().toStdString());
    for (int32_t q = 0; q < bank.Count(); ++q)
        EXPECT_TRUE(bank.GetQuestion(q)->CurrentAnswer.isEmpty()) << q;
    page->EndPlay();
}

// The text page's slider: its number beside it is whole, and follows a tap
// on the track, which moves the knob without the slider's click script.
TEST_F(CourseLabels, TheSlidersNumberIsWholeAndFollowsATapOnTheTrack)
{
    auto page = Start(QStringLiteral("text.gmf"));
    ASSERT_TRUE(page);
    auto* slider = dynamic_cast<TVXObjTrackBar*>(page->GetObjectName(sample::TextSliderName));
    auto* number = dynamic_cast<TVXObjLabel*>(page->GetObjectName(sample::TextSliderValueName));
    ASSERT_TRUE(slider && number);
    TVXDibContext context(8, 8);
    auto frames = [&] {
        for (int32_t i = 0; i < 12; ++i)
            page->DoAction(&context);
    };
    frames();
    EXPECT_EQ(number->FValue, 40);
    // A tap on the track right of the knob.
    const TRectF bar = slider->ObjRect();
    const float x = bar.Right - 4;
    const float y = (bar.Top + bar.Bottom) / 2;
    ASSERT_TRUE(slider->MouseDown(x, y));
    TMouseGestureInfo gesture;
    slider->MouseUp(x, y, gesture);
    frames();
    EXPECT_EQ(number->FValue, 48);
    // A position between two whole numbers shows the nearer.
    slider->SetPosition(41.6f);
    frames();
    EXPECT_EQ(number->FValue, 42);
}

// Lesson 8's answer box: the last check's note goes once the answer changes.
TEST_F(CourseLabels, TheExercisesNoteGoesWhenTheAnswerChanges)
{
    auto page = Start(QStringLiteral("exercises.gmf"));
    ASSERT_TRUE(page);
    auto* field = dynamic_cast<TVXObjTextfield*>(page->GetObjectName(sample::ExercisesAnswerName));
    TVXObjBase* wrong = page->GetObjectName(sample::ExercisesWrongName);
    TVXObjBase* right = page->GetObjectName(sample::ExercisesRightName);
    ASSERT_TRUE(field && wrong && right);
    field->SetText(QStringLiteral("is"));
    page->GetObjectName(sample::ExercisesCheckName)->DoOnClick();
    EXPECT_TRUE(wrong->Visible());
    field->SetText(QStringLiteral("i"));
    EXPECT_FALSE(wrong->Visible());
    EXPECT_FALSE(right->Visible());
    // Each note on one line of its place, under the check and again buttons.
    for (TVXObjBase* note : {wrong, right}) {
        auto* label = dynamic_cast<TVXObjLabel*>(note);
        ASSERT_NE(label, nullptr);
        EXPECT_LE(float(label->LabelTextWidth()), label->ObjRect().Width()) << label->FName.toStdString();
        EXPECT_GE(label->ObjRect().Top, sample::ExercisesCheckY + sample::ExercisesCheckHeight);
    }
}

// No page asks for two taps in a row on one place: a quick second tap is a
// double click, whose second press does nothing. Every status box of every
// checker is answered by no tap or by one; every arranging exercise says
// that its two taps on a line are slow ones.
TEST_F(CourseLabels, NoPageAsksForTwoQuickTaps)
{
    int32_t checkers = 0, arrangers = 0;
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n)
        for (const sample::TSamplePage& p : course::VolumePages(n)) {
            SCOPED_TRACE(p.FileName.toStdString());
            auto page = Start(p.FileName);
            ASSERT_TRUE(page);
            bool arranges = false, says = false;
            page->ForEachObject([&](TVXObjBase* obj) {
                if (auto* label = dynamic_cast<TVXObjLabel*>(obj))
                    says = says || label->ShownText().contains(sample::ArrangeHint());
                arranges = arranges || dynamic_cast<TVXObjArranger*>(obj);
                auto* checker = dynamic_cast<TVXObjChecker*>(obj);
                if (!checker)
                    return;
                ++checkers;
                TExerciseCheckerModel& m = checker->Checker();
                for (int32_t row = 0; row < m.Count(); ++row) {
                    TExerCheckerItem* item = m.GetItem(row);
                    const TRectF box = item->ButtonRng;
                    if (item->Answer == 0)
                        continue;
                    m.MouseDown(0, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2 - m.Origin().Y);
                    EXPECT_EQ(item->Status, item->Answer) << "row " << row << ": one tap on its box answers it";
                }
            });
            if (arranges) {
                ++arrangers;
                EXPECT_TRUE(says) << "how a line is moved";
            }
        }
    EXPECT_GT(checkers, 0);
    EXPECT_GT(arrangers, 0);
    // The holder's arranging exercise says it in its help.
    EXPECT_TRUE(sample::HolderArrangeHelp().contains(QString::fromUtf8("Chạm chậm 2 lần")));
}

} // namespace
} // namespace mirelo
