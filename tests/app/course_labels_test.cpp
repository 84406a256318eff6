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

#include "engine/vx_obj_events.h"
#include "objects/vx_label.h"
#include "platform/files.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/toys_page.h"
#include "script/macro_runner.h"

#include <QDir>

#include <algorithm>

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

} // namespace
} // namespace mirelo
