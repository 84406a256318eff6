// The plays of the practice pages and of volumes 2 and 3 (lesson_plays.h)
// pressed through the real program at both window sizes of the play-through:
// volume 1's practice, picture and toys pages, volume 2's lessons, and volume
// 3 found on the disk (as a finished download leaves it) opened at once.

#include "app_test_support.h"

#include "app/app_folders.h"
#include "lesson_plays.h"
#include "platform/files.h"
#include "sample_scene/sample_pages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace mirelo {
namespace {

#ifdef MIRELO_X11_PROBE
// PlaySteps, with the whole screen given to the window by Qt's -geometry
// (a virtual X server has no window manager to make a window full screen).
void PlayStepsFilling(const test::TempFolder& folder, const test::TSteps& steps)
{
    const test::TPlayWindow& w = steps.Window();
    const QString script = QStringLiteral("\"$1\" --data \"$2/course\" --windowed -geometry %1x%2+0+0 & pid=$!\n")
                               .arg(w.Width)
                               .arg(w.Height)
        + steps.Script()
        + QStringLiteral("\necho $? > \"$2/steps\"\n\"$3\" close Mirelo\nwait $pid\necho $? > \"$2/status\"\n");
    const test::TXvfbRun run = test::RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                      QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM),
                                                      folder.File(QString()), QStringLiteral(MIRELO_X11_PROBE) },
        folder.File(QStringLiteral("config")), 600000, w.ScreenWidth(), w.ScreenHeight());
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(folder.Read(QStringLiteral("failed")).trimmed().toStdString(), "") << run.Errors;
    EXPECT_EQ(folder.Read(QStringLiteral("status")).trimmed(), QByteArray("0")) << run.Errors;
}
#endif

TEST(LessonPlays, ThePracticePagesAndVolumesTwoAndThreeAtBothSizes)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    RegisterObjectKinds();
    for (const test::TPlayWindow window : { test::TPlayWindow::Windowed(), test::TPlayWindow::FullHD() }) {
        SCOPED_TRACE(window.Name().toStdString());
        test::TempFolder folder;
        // The course as the program installs it, volume 3 as its download
        // left it.
        const QString source = QFileInfo(QStringLiteral(MIRELO_PROGRAM)).absolutePath() + QStringLiteral("/course");
        const QString course = folder.File(QStringLiteral("course"));
        ASSERT_EQ(PrepareCourse(course, source).State, TCoursePreparation::TState::Installed);
        const QString volume3 = TMainDataObj(course).PathEnglish(course::DownloadedVolume)->Folder();
        ASSERT_TRUE(QDir().mkpath(volume3));
        for (const auto& [name, bytes] : course::VolumeEntries(course::DownloadedVolume))
            ASSERT_TRUE(platform::SaveFileAtomic(QDir(volume3).filePath(name), bytes));

        test::TSteps steps(window);
        steps.Wait(650, 600, course::MenuColor, 2 * test::StepSeconds);
        test::ClickVolume(steps, 1);
        test::WaitVolume(steps, 1);
        const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
        for (const test::TLessonPlay& play : test::PracticeLessonPlays()) {
            const auto page = std::find_if(
                pages.begin(), pages.end(), [&](const sample::TSamplePage& p) { return p.FileName == play.Page; });
            ASSERT_NE(page, pages.end());
            const size_t i = size_t(page - pages.begin());
            test::OpenLesson(steps, i);
            play.Play(steps);
            steps.Click(test::BackX, test::BackY);
            steps.Wait(course::LessonLeft(i) + 10, course::LessonTop(i) + 10, page->Color);
        }
        test::GoHome(steps);
        test::PlayVolume2(steps);
        test::PlayVolume3Again(steps);
        if (window.FullScreen)
            ASSERT_NO_FATAL_FAILURE(PlayStepsFilling(folder, steps));
        else
            ASSERT_NO_FATAL_FAILURE(test::PlaySteps(folder, steps));
    }
#endif
}

} // namespace
} // namespace mirelo
