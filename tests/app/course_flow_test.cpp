// The sample course end to end: in the window offscreen on a stepped clock
// (the menu, a volume unpacked and opened by its button, back to the menu),
// and the real program under a virtual X server, starting on an empty data
// folder into which it installs the course, then clicked by another X client
// as a child's mouse would.

#include "app_test_support.h"

#include "platform/files.h"
#include "sample_scene/sample_pages.h"

#include "xvfb/xvfb_run.h"

#include <QDir>
#include <QImage>

namespace mirelo {
namespace {

using TLog = std::vector<std::string>;

class CourseFlowTest : public test::MainWindowFixture {
protected:
    uint32_t StageInk(float x, float y)
    {
        const TPointF p = StagePoint(x, y);
        return PixelAt(p.X, p.Y);
    }
    // The middle of volume n's button, where it is clicked.
    static float VolumeX(int32_t n) { return course::ButtonLeft(n) + course::ButtonWidth / 2.0f; }
    static constexpr float VolumeY = course::ButtonTop + 10;
    void ClickVolume(int32_t n) { ClickStage(VolumeX(n), VolumeY); }
};

// Volume 3, once downloaded, is on the disk: its button opens it as volumes 1
// and 2 do, with no offer to download it again (none that would need the
// network).
TEST_F(CourseFlowTest, ADownloadedVolumeOpensWithoutAnOfferToDownloadItAgain)
{
    StartUp();
    Advance(1100);
    // What a finished download leaves: the volume's files in its folder.
    const QString folder = Data->PathEnglish(course::DownloadedVolume)->Folder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : course::VolumeEntries(course::DownloadedVolume))
        ASSERT_TRUE(platform::SaveFileAtomic(QDir(folder).filePath(name), bytes)) << name.toStdString();
    ASSERT_TRUE(Data->IsEnglishAvailable(course::DownloadedVolume));
    ClickVolume(course::DownloadedVolume);
    EXPECT_EQ(Window->Downloader(), nullptr) << "the download form";
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(Window->CurrentGrade(), course::DownloadedVolume);
}

TEST_F(CourseFlowTest, TheMenuUnpacksAndOpensAVolumeAndItsHomeButtonReturns)
{
    StartUp();
    Advance(1100); // the intro fades out
    EXPECT_EQ(StageInk(650, 600), course::MenuColor);
    EXPECT_EQ(StageInk(course::ButtonLeft(1) + 5, course::ButtonTop + 5), course::VolumeButtonColor[0]);
    EXPECT_FALSE(Data->IsEnglishAvailable(1));

    // The button of a volume not installed asks for its archive to be
    // unpacked; the answer opens it.
    ClickVolume(1);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    EXPECT_EQ(TakeCalls(), TLog { "AppData 900 1" });
    EXPECT_TRUE(Data->IsEnglishAvailable(1));
    EXPECT_TRUE(Window->panWaiting().Visible());
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(Window->CurrentGrade(), 1);
    Advance(1100); // the waiting panel slides away
    EXPECT_EQ(StageInk(650, 600), course::VolumeColor[0]);
    EXPECT_EQ(StageInk(course::HomeX + 5, course::HomeY + 5), course::HomeColor);
    EXPECT_EQ(StageInk(course::StarX + course::StarSize / 2.0f, course::StarY + course::StarSize / 2.0f),
        course::StarColor);

    // Home: the menu again.
    ClickStage(course::HomeX + course::HomeSize / 2.0f, course::HomeY + 6);
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
    Advance(1100);
    EXPECT_EQ(StageInk(650, 600), course::MenuColor);

    // Now installed, the button opens the volume at once.
    ClickVolume(1);
    EXPECT_TRUE(Window->panWaiting().Visible());
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(TakeCalls(), TLog {});
    EXPECT_FALSE(Window->Closed());
}

// Back from a volume, the waiting panel slides up off the menu from the
// bottom: the menu's colour shows below it while the panel still covers the
// volume buttons, and a click there lands on the panel and opens nothing. The
// first click where the window shows a button opens its volume.
TEST_F(CourseFlowTest, BackHomeAVolumeButtonTakesTheClickFromTheMomentTheWindowShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenVolumeOne());
    ClickStage(course::HomeX + course::HomeSize / 2.0f, course::HomeY + 6);
    Advance(110);
    ASSERT_EQ(SceneName(), QStringLiteral("Main.gmf"));

    // The slide, 10 ms at a time, until the window shows volume 1's button
    // where the click goes.
    int32_t coveredClicks = 0;
    for (int32_t ms = 0; StageInk(VolumeX(1), VolumeY) != course::VolumeButtonColor[0]; ms += 10) {
        ASSERT_LT(ms, 1000) << "the button never shows";
        if (StageInk(650, 600) == course::MenuColor) {
            ClickStage(VolumeX(1), VolumeY);
            ++coveredClicks;
            // A click taken would cover the work area with the panel again.
            ASSERT_EQ(StageInk(650, 600), course::MenuColor) << ms << " ms into the slide";
        }
        Advance(10);
    }
    EXPECT_GT(coveredClicks, 0) << "the menu's colour showed only with the button";
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));

    ClickVolume(1);
    EXPECT_EQ(StageInk(650, 600), Window->panWaiting().Fill().Color);
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
}

// Volume 1's lessons are the pages of the sample: each lesson button opens
// its page, and the page's button back returns to the volume's entry scene.
TEST_F(CourseFlowTest, VolumeOneOpensEveryPageOfTheSampleAndComesBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenVolumeOne());
    const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
    ASSERT_FALSE(pages.empty());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].FileName.toStdString());
        EXPECT_EQ(StageInk(course::LessonLeft(i) + 10, course::LessonTop(i) + 10), pages[i].Color);
        ClickStage(course::LessonLeft(i) + course::LessonWidth / 2.0f, course::LessonTop(i) + 10);
        Advance(110);
        ASSERT_EQ(SceneName(), pages[i].FileName);
        // The button back: a white face with the arrow in its middle.
        EXPECT_EQ(StageInk(course::BackX + 5, course::BackY + course::BackSize / 2.0f), course::HomeColor);
        EXPECT_EQ(StageInk(course::BackX + course::BackSize / 2.0f, course::BackY + course::BackSize / 2.0f),
            course::SignColor);
        ClickStage(course::BackX + course::BackSize / 2.0f, course::BackY + 6);
        Advance(110);
        ASSERT_EQ(SceneName(), QStringLiteral("User.gmf"));
    }
    EXPECT_FALSE(Window->Closed());
}

// The real program in a real (virtual) window: on a first start it installs
// the course the build wrote beside it into the empty data folder, runs its
// start-up chain to the menu, plays 60 frames (the intro has faded by then),
// saves the window and closes.
TEST(CourseProgram, FirstStartUnderXvfbInstallsTheCourseAndShowsTheMenu)
{
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder folder;
    const QString data = folder.File(QStringLiteral("course"));
    const QString shot = folder.File(QStringLiteral("shot.png"));
    const test::TXvfbRun run = test::RunUnderXvfb({ QStringLiteral(MIRELO_PROGRAM), QStringLiteral("--data"), data,
                                                      QStringLiteral("--windowed"), QStringLiteral("--frames"),
                                                      QStringLiteral("60"), QStringLiteral("--screenshot"), shot },
        folder.File(QStringLiteral("config")), 90000);
    ASSERT_TRUE(run.Ended) << "the program did not end";
    ASSERT_FALSE(run.Crashed) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Data/Main.gmf")).isFile());
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Data/English1.zip")).isFile());
    QImage image;
    ASSERT_TRUE(image.load(shot, "PNG"));
    ASSERT_EQ(image.size(), QSize(1280, 720));
    // The caption strip along the top, the menu on the stage: 1280 x 688 of
    // work area holds a stage 688 high and 1397.5 wide, 58.75 cut off each side.
    auto at = [&](float x, float y) { return image.pixel(int(x), int(y)) | 0xFF000000u; };
    EXPECT_EQ(at(640, 2), 0xFF000000u);
    auto stage = [&](float x, float y) {
        return at(-58.75f + x * 1397.5f / course::SceneWidth, 32 + y * 688.0f / course::SceneHeight);
    };
    EXPECT_EQ(stage(650, 600), course::MenuColor);
    EXPECT_EQ(stage(course::ButtonLeft(2) + 5, course::ButtonTop + 5), course::VolumeButtonColor[1]);
}

// The real program under a virtual X server, driven from outside: another X
// client waits for the menu, clicks volume 1's button once the window shows it
// there (the program unpacks the volume and opens it), clicks the volume's
// home button, and closes the window as a window manager's close button does.
// The window is saved at each step.
TEST(CourseProgram, UnderXvfbTheMouseOpensAVolumeAndGoesHomeAndTheWindowCloses)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder folder;
    // The window of 1280 x 720 under the caption strip (32 high) holds a stage
    // 688 high and 1397.5 wide, 58.75 cut off each side.
    auto stage = [](float x, float y) {
        return QStringLiteral("%1 %2")
            .arg(int(-58.75f + x * 1397.5f / course::SceneWidth))
            .arg(int(32 + y * 688.0f / course::SceneHeight));
    };
    auto rgb = [](uint32_t colour) { return QString::number(colour & 0xFFFFFFu, 16).rightJustified(6, u'0'); };
    const QString probe = QStringLiteral("\"%1\"").arg(QStringLiteral(MIRELO_X11_PROBE));
    const float volumeX = course::ButtonLeft(1) + course::ButtonWidth / 2.0f, volumeY = course::ButtonTop + 10;
    const QString steps = QStringList {
        QStringLiteral("%1 wait-pixel Mirelo %2 %3 60").arg(probe, stage(650, 600), rgb(course::MenuColor)),
        QStringLiteral("%1 shot Mirelo \"$2/menu.ppm\"").arg(probe),
        // The button shows where the click goes.
        QStringLiteral("%1 wait-pixel Mirelo %2 %3 60").arg(probe, stage(volumeX, volumeY),
            rgb(course::VolumeButtonColor[0])),
        QStringLiteral("%1 click Mirelo %2").arg(probe, stage(volumeX, volumeY)),
        QStringLiteral("%1 wait-pixel Mirelo %2 %3 60").arg(probe, stage(650, 600), rgb(course::VolumeColor[0])),
        // The waiting panel has slid away from the home button.
        QStringLiteral("%1 wait-pixel Mirelo %2 %3 30").arg(probe, stage(course::HomeX + 5, course::HomeY + 5),
            rgb(course::HomeColor)),
        QStringLiteral("%1 shot Mirelo \"$2/volume.ppm\"").arg(probe),
        QStringLiteral("%1 click Mirelo %2").arg(probe, stage(course::HomeX + course::HomeSize / 2.0f, course::HomeY + 6)),
        QStringLiteral("%1 wait-pixel Mirelo %2 %3 60").arg(probe, stage(650, 600), rgb(course::MenuColor)),
        QStringLiteral("%1 shot Mirelo \"$2/back.ppm\"").arg(probe),
    }.join(QStringLiteral(" && "));
    const QString script = QStringLiteral("\"$1\" --data \"$2/course\" --windowed & pid=$!\n"
                                          "%1\necho $? > \"$2/steps\"\n"
                                          "%2 close Mirelo\n"
                                          "wait $pid\necho $? > \"$2/status\"\n")
                               .arg(steps, probe);
    const test::TXvfbRun run = test::RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                      QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM),
                                                      folder.File(QString()) },
        folder.File(QStringLiteral("config")), 180000);
    ASSERT_TRUE(run.Ended) << "the program or the probe did not end";
    const std::string& errors = run.Errors;
    auto read = [&](const QString& name) {
        QFile file(folder.File(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
    };
    EXPECT_EQ(read(QStringLiteral("steps")), QStringLiteral("0")) << errors;
    EXPECT_EQ(read(QStringLiteral("status")), QStringLiteral("0")) << errors;

    auto ink = [](const QImage& image, float x, float y) {
        return image.pixel(int(-58.75f + x * 1397.5f / course::SceneWidth), int(32 + y * 688.0f / course::SceneHeight))
            | 0xFF000000u;
    };
    const QImage menu(folder.File(QStringLiteral("menu.ppm")));
    const QImage volume(folder.File(QStringLiteral("volume.ppm")));
    const QImage back(folder.File(QStringLiteral("back.ppm")));
    ASSERT_EQ(menu.size(), QSize(1280, 720));
    ASSERT_EQ(volume.size(), QSize(1280, 720));
    ASSERT_EQ(back.size(), QSize(1280, 720));
    EXPECT_EQ(ink(menu, course::ButtonLeft(1) + 5, course::ButtonTop + 5), course::VolumeButtonColor[0]);
    EXPECT_EQ(ink(volume, course::HomeX + 5, course::HomeY + 5), course::HomeColor);
    EXPECT_EQ(ink(volume, course::StarX + course::StarSize / 2.0f, course::StarY + course::StarSize / 2.0f),
        course::StarColor);
    EXPECT_EQ(ink(back, course::ButtonLeft(1) + 5, course::ButtonTop + 5), course::VolumeButtonColor[0]);
    // The volume stays unpacked.
    EXPECT_TRUE(TMainDataObj(folder.File(QStringLiteral("course"))).IsEnglishAvailable(1));
#endif
}

} // namespace
} // namespace mirelo
