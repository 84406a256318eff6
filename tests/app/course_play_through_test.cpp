// The sample course played through by a child, from outside the program: the
// real program under a virtual X server, driven only by another X client
// (tools/x11_probe) through the mouse and the keyboard. On an empty data
// folder it installs the course; volume 3 is downloaded from a server in this
// process and unpacked, and a press opens it again without a download, where
// its lessons are played; so are volume 2's; volume 1 is unpacked and every
// one of its lessons is opened, played as a child would where it asks
// something (lesson_plays.h: each check answered wrong and then right, words
// on the on-screen keyboard alone, each key tapped in the middle of where it
// is drawn) and left through its button back; the window is closed. A second
// start finds the marks in the results table and adds to them. The window is
// saved at each step and the pictures are checked for the ink each step
// should show: on every page, where each exercise kind, document and
// bitmap-font text must have drawn. All of it in a window of 1280 x 720; on
// a whole screen of 1920 x 1080 the same, but that only the pages where a
// child types are played there (lesson_plays.h).

#include "app_test_support.h"

#include "app/app_folders.h"
#include "app/download_form.h"
#include "app/shell_artwork.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "sample_course/keyboards.h"
#include "sample_scene/choice_question.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/picture_page.h"
#include "sample_scene/practice_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/toys_page.h"
#include "sample_scene/worksheet_page.h"
#include "support/loopback_http_server.h"
#include "lesson_plays.h"
#include "play_steps.h"
#include "xvfb/xvfb_run.h"

#include <QCryptographicHash>
#include <QImage>
#include <QRect>
#include <QStandardPaths>
#include <QSettings>

#include <algorithm>
#include <map>

#include <unistd.h>

namespace mirelo {
namespace sample {
void PrintTo(const TExerciseResult& r, std::ostream* out) { *out << r.Lesson.toStdString() << ' ' << r.Mark; }
} // namespace sample
namespace {

#ifdef MIRELO_X11_PROBE

using namespace test;

// The window of 1280 x 720 the tests below play in.
const TPlayWindow Win = TPlayWindow::Windowed();

// The exercise page: a tap at the right end of the answer box, the answer
// typed on the on-screen keyboard, Check.
void Answer(TSteps& steps, const QString& answer)
{
    steps.Click(sample::ExercisesAnswerX + sample::ExercisesAnswerWidth - 6,
        sample::ExercisesAnswerY + sample::ExercisesAnswerHeight / 2.0f);
    WaitKeyboardShown(steps);
    TapKeys(steps, answer);
    steps.Click(sample::ExercisesCheckX + sample::ExercisesCheckWidth / 2.0f,
        sample::ExercisesCheckY + sample::ExercisesCheckHeight / 2.0f);
}

// Where a page's objects must have drawn, in the window (not only
// offscreen): each exercise kind, the documents, the bitmap-font text.
struct TInkPlace {
    QString Page;
    float X, Y, W, H;
    const char* What;
};

std::vector<TInkPlace> InkPlaces()
{
    using namespace sample;
    std::vector<TInkPlace> places {
        {QStringLiteral("exercises.gmf"), ChoiceX, ChoiceY, ChoiceWidth, ChoiceHeight, "the multiple-choice question"},
        {HolderPageFile, HolderStoryX, HolderStoryY, HolderStoryWidth, 250, "the story document"},
        {HolderPageFile, HolderX, HolderY, HolderWidth, HolderHeight, "the picture matcher of the holder"},
        {WorksheetPageFile, WorksheetFillX, WorksheetFillY, WorksheetFillWidth, WorksheetFillHeight, "the gap filling"},
        {WorksheetPageFile, WorksheetMatchX, WorksheetMatchY, WorksheetMatchWidth, WorksheetMatchHeight,
            "the picture matcher"},
        {ToysPageFile, ToysGreetingX, ToysGreetingY, 400, 50, "the bitmap-font greeting"},
        {ToysPageFile, ToysPadX, ToysPadY, ToysPadSize, ToysPadSize, "the key pad"},
    };
    for (const auto& [place, what] : {std::pair {PracticeChecker, "the checker"}, {PracticeConnector, "the connector"},
             {PracticeGrid, "the multi-check grid"}, {PracticeArranger, "the arranger"}, {PracticeDays, "the list box"}})
        places.push_back({PracticePageFile, place.X, place.Y, float(place.Width), float(place.Height), what});
    places.push_back({PicturePageFile, PictureLeft(0), PictureMapTop, PictureMapWidth, PictureMapHeight,
        "the image map"});
    for (int32_t i : {1, 2})
        places.push_back({PicturePageFile, PictureLeft(i), PictureTop, PictureWidth, PictureHeight,
            i == 1 ? "the picture worksheet" : "the questioner"});
    return places;
}

// The index of the exercise lesson among volume 1's lessons.
size_t ExercisesLessonIndex()
{
    const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
    const auto exercises = std::find_if(pages.begin(), pages.end(),
        [](const sample::TSamplePage& p) { return p.FileName == QStringLiteral("exercises.gmf"); });
    EXPECT_NE(exercises, pages.end());
    return size_t(exercises - pages.begin());
}

#endif

// The whole course, played in a window of 1280 x 720 and on a whole screen
// of 1920 x 1080 (two suites, which the test command runs side by side).
#ifndef MIRELO_X11_PROBE
TEST(CoursePlayThrough, ADownloadEveryLessonAndTheMarksKeptOverARestart)
{
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
}
#else
class CoursePlayThroughAt : public ::testing::TestWithParam<test::TPlayWindow> {};

TEST_P(CoursePlayThroughAt, ADownloadEveryLessonAndTheMarksKeptOverARestart)
{
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    const TPlayWindow win = GetParam();
    SCOPED_TRACE(win.Name().toStdString());
    test::TempFolder folder;

    // Volume 3 on the content service, and the settings that point there
    // (the connection check asks the same server).
    RegisterObjectKinds();
    const QByteArray archive = course::VolumeArchive(3);
    ASSERT_FALSE(archive.isEmpty());
    test::TLoopbackHttpServer server;
    test::TServedResource volume;
    volume.Body = archive;
    server.Serve(QStringLiteral("/course/English03/English3.zip"), volume);
    {
        QSettings settings(folder.File(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("network/probeHost"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("network/probePort"), server.Port());
        settings.setValue(QStringLiteral("content/sha256/3"),
            QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()));
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
    const size_t exercisesLesson = ExercisesLessonIndex();
    ASSERT_LT(exercisesLesson, pages.size());
    // What a child does on each page of volume 1 that asks something. The
    // window of 1280 x 720 plays every page; the whole screen plays only the
    // pages where the window's size matters, those where a child types: the
    // keyboard and the caret follow the window.
    const bool everyPage = !win.FullScreen;
    std::map<QString, void (*)(TSteps&)> plays;
    for (const std::vector<TLessonPlay>& list : { WordLessonPlays(), PracticeLessonPlays() })
        for (const TLessonPlay& play : list) {
            EXPECT_TRUE(std::any_of(pages.begin(), pages.end(),
                [&](const sample::TSamplePage& p) { return p.FileName == play.Page; }))
                << play.Page.toStdString();
            if (everyPage || TypedOn(play.Page))
                EXPECT_TRUE(plays.emplace(play.Page, play.Play).second) << play.Page.toStdString();
        }

    // The first start.
    TSteps first(win);
    first.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
    // The words on the volume buttons drawn.
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n)
        first.WaitInk(course::ButtonLeft(n), course::ButtonTop, course::ButtonWidth, course::ButtonHeight,
            course::InkOn(course::VolumeButtonColor[n - 1]));
    first.Shot(QStringLiteral("menu"));
    // Volume 3: the offer, the download, the volume unpacked and opened.
    ClickVolume(first, 3);
    // The offer's Download button in the middle of the window (its card,
    // 388 x 336, is centred; the button lies 73, 237 into it, 116 x 56).
    const int offerX = (win.Width - 388) / 2 + 73, offerY = (win.Height - 336) / 2 + 237;
    constexpr uint32_t DownloadFace = 0xFF3C9A2Eu;
    first.WaitWindow(offerX + 10, offerY + 8, DownloadFace);
    first.Shot(QStringLiteral("offer"));
    first.ClickWindow(offerX + 58, offerY + 28);
    WaitVolume(first, 3);
    first.Shot(QStringLiteral("volume3"));
    GoHome(first);
    // Volume 3 is there now: a press opens it, and its lessons are played;
    // then volume 2's (a child only taps there: in the window of 1280 x 720).
    if (everyPage) {
        PlayVolume3Again(first);
        PlayVolume2(first);
    }
    // Volume 1 and each of its lessons, with what a child does there.
    ClickVolume(first, 1);
    WaitVolume(first, 1);
    for (size_t i = 0; i < pages.size(); ++i)
        first.WaitInk(course::LessonLeft(i), course::LessonTop(i), course::LessonWidth, course::LessonHeight,
            course::InkOn(pages[i].Color));
    first.Shot(QStringLiteral("volume1"));
    for (size_t i = 0; i < pages.size(); ++i) {
        ClickLesson(first, i);
        first.Wait(BackX, BackY, course::HomeColor);
        // Each place drawn (some wait for data a start script loads, or for
        // a layout a few milliseconds on), then the shot checks them all.
        for (const TInkPlace& place : InkPlaces())
            if (place.Page == pages[i].FileName)
                first.WaitDrawn(place.X, place.Y, place.W, place.H);
        first.Shot(QStringLiteral("lesson%1").arg(i));
        if (const auto play = plays.find(pages[i].FileName); play != plays.end())
            play->second(first);
        first.Click(BackX, BackY);
        first.Wait(course::LessonLeft(i) + 10, course::LessonTop(i) + 10, pages[i].Color);
        first.Wait(650, 600, course::VolumeColor[0]);
    }

    // The second start: volume 1 is there, its exercise answered right once
    // more.
    TSteps second(win);
    second.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
    ClickVolume(second, 1);
    WaitVolume(second, 1);
    OpenLesson(second, exercisesLesson);
    Answer(second, sample::ExercisesAnswer);
    second.WaitInk(sample::ExercisesNoteX, sample::ExercisesNoteY, sample::ExercisesNoteWidth,
        sample::ExercisesNoteHeight, FromTColor(sample::ExercisesRightColor));
    second.Shot(QStringLiteral("again"));

    // $1 the program, $2 the test folder, $3 the probe, $4 the content address.
    const QString start = QStringLiteral("\"$1\" --data \"$2/course\" %1 --content-url \"$4\" & pid=$!\n").arg(win.Options());
    const QString end = QStringLiteral("\"$3\" close Mirelo\nwait $pid\n");
    const QString script = start + first.Script() + QStringLiteral("\necho $? > \"$2/first\"\n") + end
        + QStringLiteral("echo $? > \"$2/first-status\"\n"
                         "cp \"$2/course/Data/results.odf\" \"$2/results-first.odf\"\n")
        + start + second.Script() + QStringLiteral("\necho $? > \"$2/second\"\n") + end
        + QStringLiteral("echo $? > \"$2/second-status\"\n");

    const test::TXvfbRun run = test::RunUnderXvfb(
        { QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM),
            folder.File(QString()), QStringLiteral(MIRELO_X11_PROBE), server.Url(QStringLiteral("/course/")) },
        folder.File(QStringLiteral("config")), 1200000, win.ScreenWidth(), win.ScreenHeight());
    ASSERT_TRUE(run.Ended) << "the program or the probe did not end";
    const std::string& errors = run.Errors;
    auto read = [&](const QString& name) {
        QFile file(folder.File(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed().toStdString()
                                              : std::string();
    };
    EXPECT_EQ(read(QStringLiteral("failed")), "") << errors;
    EXPECT_EQ(read(QStringLiteral("first")), "0");
    EXPECT_EQ(read(QStringLiteral("first-status")), "0") << errors;
    EXPECT_EQ(read(QStringLiteral("second")), "0");
    EXPECT_EQ(read(QStringLiteral("second-status")), "0") << errors;

    // The pictures.
    auto shot = [&](const QString& name) {
        QImage image(folder.File(name + QStringLiteral(".ppm")));
        EXPECT_EQ(image.size(), QSize(win.Width, win.Height)) << name.toStdString();
        return image;
    };
    const QImage menu = shot(QStringLiteral("menu"));
    EXPECT_EQ(win.Ink(menu, course::ButtonLeft(3) + 5, course::ButtonTop + 5), course::VolumeButtonColor[2]);
    // Each volume button says which volume it opens: its words' ink on its
    // face, and the menu's title above them.
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n)
        EXPECT_TRUE(win.HasInk(menu, course::ButtonLeft(n), course::ButtonTop, course::ButtonWidth, course::ButtonHeight,
            course::InkOn(course::VolumeButtonColor[n - 1])))
            << n;
    EXPECT_TRUE(win.HasInk(menu, 150, 70, 1000, 80, course::LightInk));
    const QImage offer = shot(QStringLiteral("offer"));
    EXPECT_EQ(offer.pixel(offerX + 10, offerY + 8) | 0xFF000000u, DownloadFace);
    for (int32_t n : { 1, 3 }) {
        const QImage image = shot(QStringLiteral("volume%1").arg(n));
        EXPECT_EQ(win.Ink(image, course::HomeX + 5, course::HomeY + 5), course::HomeColor) << n;
        EXPECT_EQ(win.Ink(image, course::StarX + course::StarSize / 2.0f, course::StarY + course::StarSize / 2.0f),
            course::StarColor)
            << n;
        // The volume's number and name across the top, its home button's house.
        EXPECT_TRUE(win.HasInk(image, 300, course::VolumeTitleY, course::SceneWidth - 600, course::VolumeTitleHeight,
            course::LightInk))
            << n;
        EXPECT_EQ(win.Ink(image, course::HomeX + course::HomeSize * 0.35f, course::HomeY + course::HomeSize * 0.7f),
            course::SignColor)
            << n;
    }
    {
        // Each lesson button says its number and what it opens.
        const QImage volume1 = shot(QStringLiteral("volume1"));
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(win.HasInk(volume1, course::LessonLeft(i), course::LessonTop(i), course::LessonWidth,
                course::LessonHeight, course::InkOn(pages[i].Color)))
                << course::LessonCaption(i).toStdString();
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].FileName.toStdString());
        const QImage image = shot(QStringLiteral("lesson%1").arg(i));
        // The page, not the volume behind it: its button back, and none of
        // the volume's colour where the volume shows it.
        EXPECT_EQ(win.Ink(image, BackX, BackY), course::HomeColor);
        EXPECT_NE(win.Ink(image, 650, 600), course::VolumeColor[0]);
        EXPECT_NE(win.Ink(image, course::LessonLeft(i) + 10, course::LessonTop(i) + 10), pages[i].Color);
        // The arrow on the button back, wholly inside the window.
        EXPECT_EQ(win.Ink(image, course::BackX + course::BackSize / 2.0f, course::BackY + course::BackSize / 2.0f),
            course::SignColor);
        EXPECT_GE(win.X(course::BackX), 0);
        const QRgb background = MostPixels(image);
        for (const TInkPlace& place : InkPlaces())
            if (place.Page == pages[i].FileName)
                EXPECT_GE(win.InkPixels(image, place.X, place.Y, place.W, place.H, background), DrawnPixels) << place.What;
    }
    CheckWordLessonShots(folder, win);
    CheckPictureLessonShots(folder, win);
    if (everyPage) {
        CheckPracticeLessonShots(folder, win);
        CheckMenuShots(folder, win);
    }
    EXPECT_TRUE(win.HasInk(shot(QStringLiteral("again")), sample::ExercisesNoteX, sample::ExercisesNoteY,
        sample::ExercisesNoteWidth, sample::ExercisesNoteHeight, FromTColor(sample::ExercisesRightColor)));

    // The volumes stay, and the marks: one record per answer checked after
    // the first start, one more right after the second.
    TMainDataObj data(folder.File(QStringLiteral("course")));
    EXPECT_TRUE(data.IsEnglishAvailable(1));
    EXPECT_TRUE(data.IsEnglishAvailable(3));
    using TResults = std::vector<sample::TExerciseResult>;
    const TResults firstMarks = WordLessonResults();
    EXPECT_EQ(sample::ReadResultsTable(folder.File(QStringLiteral("results-first.odf"))), firstMarks);
    TResults allMarks = firstMarks;
    allMarks.push_back({ sample::ExercisesLesson, 1 });
    EXPECT_EQ(sample::ReadResultsTable(folder.File(QStringLiteral("course/Data/results.odf"))), allMarks);
}

INSTANTIATE_TEST_SUITE_P(Windowed, CoursePlayThroughAt, ::testing::Values(test::TPlayWindow::Windowed()),
    [](const auto&) { return std::string("Window1280x720"); });
INSTANTIATE_TEST_SUITE_P(FullScreen, CoursePlayThroughAt, ::testing::Values(test::TPlayWindow::FullHD()),
    [](const auto&) { return std::string("Screen1920x1080"); });
#endif

// A volume whose archive the course folder lost (deleted before the volume
// was ever opened), one whose archive was cut to half its length (a bad
// sector), and one whose archive opens but lacks the volume's start scene:
// a press on each opens it, the shipped archive put back and the damaged one
// kept beside. Each is damaged just before its press, its volume's folder
// gone, so that one volume can be pressed twice.
TEST(CoursePlayThrough, AVolumeWhoseArchiveWasLostOrCutShortOpens)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder folder;
    // The course the program ships with, installed as its first start does.
    const QString source = QFileInfo(QStringLiteral(MIRELO_PROGRAM)).absolutePath() + QStringLiteral("/course");
    const QString course = folder.File(QStringLiteral("course"));
    ASSERT_EQ(PrepareCourse(course, source).State, TCoursePreparation::TState::Installed);
    auto shipped = [&](int32_t n) {
        return platform::ReadFileBounded(source + QStringLiteral("/Data/English%1.zip").arg(n), 1 << 26).value_or("");
    };
    // The shipped archive of volume n without its start scene.
    auto withoutStart = [&](int32_t n) {
        test::TempFolder files;
        EXPECT_TRUE(platform::ExtractZipData(shipped(n), files.Path()).Ok());
        std::vector<platform::TZipEntry> entries;
        for (const QString& line : test::Listing(files.Path())) {
            const QString path = line.section(u' ', 0, -2);
            const QString name = QDir(files.Path()).relativeFilePath(path);
            if (QFileInfo(path).isFile() && name.compare(QStringLiteral("User.gmf"), Qt::CaseInsensitive) != 0)
                entries.push_back({ name, platform::ReadFileBounded(path, 1 << 26).value_or("") });
        }
        return platform::BuildZip(entries);
    };
    struct TCase {
        const char* What;
        int32_t Volume;
        std::optional<QByteArray> Damaged; // the archive's bytes; nullopt: deleted
    };
    const TCase cases[] = {
        { "an archive deleted before its volume was opened", 2, std::nullopt },
        { "an archive cut to half its length", 1, shipped(1).left(shipped(1).size() / 2) },
        { "an archive without the volume's start scene", 2, withoutStart(2) },
    };
    auto archive = [&](int32_t n) { return course + QStringLiteral("/Data/English%1.zip").arg(n); };
    TSteps steps;
    steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        const QString damaged = QStringLiteral("damaged%1.zip").arg(i);
        if (c.Damaged) {
            ASSERT_FALSE(c.Damaged->isEmpty()) << c.What;
            folder.Write(damaged, *c.Damaged);
        }
        // $2 the test folder.
        steps.Shell(QStringLiteral("rm -rf \"$2/course/English%1\" \"$2/course/Data/English%1.zip\"%2")
                        .arg(c.Volume)
                        .arg(c.Damaged ? QStringLiteral(" && cp \"$2/%1\" \"$2/course/Data/English%2.zip\"")
                                             .arg(damaged)
                                             .arg(c.Volume)
                                       : QString()));
        ClickVolume(steps, c.Volume);
        WaitVolume(steps, c.Volume);
        steps.Shot(QStringLiteral("volume-case%1").arg(i));
        GoHome(steps);
    }
    ASSERT_NO_FATAL_FAILURE(PlaySteps(folder, steps));
    TMainDataObj data(course);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.What);
        EXPECT_TRUE(data.IsEnglishAvailable(c.Volume));
        EXPECT_EQ(platform::ReadFileBounded(archive(c.Volume), 1 << 26), shipped(c.Volume))
            << "the shipped archive put back";
        // The damaged one kept beside, by the last case of its volume.
        const bool last = std::none_of(std::begin(cases) + i + 1, std::end(cases),
            [&](const TCase& later) { return later.Volume == c.Volume; });
        if (last)
            EXPECT_EQ(platform::ReadFileBounded(archive(c.Volume) + QStringLiteral(".old"), 1 << 26), c.Damaged)
                << "the damaged one kept beside";
        const QImage image(folder.File(QStringLiteral("volume-case%1.ppm").arg(i)));
        EXPECT_EQ(Win.Ink(image, course::HomeX + 5, course::HomeY + 5), course::HomeColor);
    }
#endif
}

// A volume that does not open, pressed on the menu of the real program by
// another X client as a child would: its archive a link to a disk that is not
// connected, or its folder one that cannot be written (made so once the
// program has installed the course and plays its menu). The error box shows,
// and what it says is in the log; its OK brings the menu back, where volume 1
// opens. A run with --frames that stops at such a box ends by itself, with
// status 0 and the box in its screenshot. The box's words are not looked at:
// they tell the cause.
TEST(CoursePlayThrough, AVolumeThatDoesNotOpenShowsItsBoxAndOKReturnsToTheMenu)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    // As root the program runs without the rights that write a folder
    // whatever its mode, as any user does.
    QString asAnyUser;
    if (::geteuid() == 0) {
        asAnyUser = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        ASSERT_FALSE(asAnyUser.isEmpty()) << "setpriv (util-linux) is not installed";
        asAnyUser += QStringLiteral(" --inh-caps=-dac_override,-dac_read_search"
                                    " --bounding-set=-dac_override,-dac_read_search");
    }
    // The message box's panel is centred in the work area under the caption
    // strip, as high as its words need.
    const QRect box(int((1280 - TQOMessageFrm::PanelWidth) / 2), 32, int(TQOMessageFrm::PanelWidth), 720 - 32);
    const uint32_t strip = TQOMessageFrm::TypeColor(TMsgDlgType::mtError) | 0xFF000000u;
    const char* const linkNowhere =
        "rm \"$2/course/Data/English2.zip\" && ln -s \"$2/usb/English2.zip\" \"$2/course/Data/English2.zip\"";
    struct TCase {
        const char* Name;
        const char* Damage; // a shell command
        bool Frames;
    };
    const TCase cases[] = {
        { "an archive that links to a disk not connected", linkNowhere, false },
        { "a volume folder that cannot be written", "mkdir \"$2/course/English2\" && chmod 555 \"$2/course/English2\"",
            false },
        { "--frames and an archive that links to a disk not connected", linkNowhere, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempFolder folder;
        TSteps steps;
        steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
        steps.Shell(QString::fromLatin1(c.Damage));
        ClickVolume(steps, 2);
        steps.WaitInkWindow(box, strip);
        if (!c.Frames) {
            steps.ClickInkWindow(box, TQOMessageFrm::ButtonTextColor);
            steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
            ClickVolume(steps, 1);
            WaitVolume(steps, 1);
        }
        // $1 the program, $2 the test folder, $3 the probe. A run with
        // --frames ends by itself; 300 frames give the probe time to press.
        const QString frames = QStringLiteral("--frames 300 --screenshot \"$2/end.png\"");
        const QString script = QStringLiteral("%1 \"$1\" --data \"$2/course\" --windowed %2 & pid=$!\n"
                                              "%3\necho $? > \"$2/steps\"\n%4wait $pid\necho $? > \"$2/status\"\n")
                                   .arg(asAnyUser, c.Frames ? frames : QString(), steps.Script(),
                                       c.Frames ? QString() : QStringLiteral("\"$3\" close Mirelo\n"));
        const test::TXvfbRun run = test::RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                          QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM),
                                                          folder.File(QString()), QStringLiteral(MIRELO_X11_PROBE) },
            folder.File(QStringLiteral("config")), 300000);
        ASSERT_TRUE(run.Ended) << "the program or the probe did not end";
        const std::string& errors = run.Errors;
        EXPECT_EQ(folder.Read(QStringLiteral("failed")).trimmed().toStdString(), "") << errors;
        EXPECT_EQ(folder.Read(QStringLiteral("steps")).trimmed(), QByteArray("0")) << errors;
        EXPECT_EQ(folder.Read(QStringLiteral("status")).trimmed(), QByteArray("0")) << errors;
        EXPECT_NE(errors.find("mirelo.app: message box, ERROR: "), std::string::npos) << errors;
        if (c.Frames) {
            const QImage end(folder.File(QStringLiteral("end.png")));
            ASSERT_EQ(end.size(), QSize(1280, 720));
            bool shows = false;
            for (int y = box.top(); y <= box.bottom() && !shows; ++y)
                for (int x = box.left(); x <= box.right() && !shows; ++x)
                    shows = (end.pixel(x, y) | 0xFF000000u) == strip;
            EXPECT_TRUE(shows) << "the box in the screenshot";
        }
    }
#endif
}

// A content service that accepts the connection and never answers, pressed
// as a child would on the real window: volume 3's form waits visibly (its
// clock, its cancel button, the caption strip above it) until the request
// times out, then tells the server's error with cancel left of retry; cancel
// there, another press on the volume, and the form waits again, visibly; its
// cancel returns to the menu at once, long before that request could time
// out, and volume 1 still opens.
TEST(CoursePlayThrough, AStalledDownloadShowsTheFormsStateAndCancelLeavesAtOnce)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder folder;
    test::TSilentLoopbackServer silent;
    {
        // The content service and the connection check both at the silent
        // server (the check only connects).
        QSettings settings(folder.File(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("content/url"), silent.Url(QStringLiteral("/course/")));
        settings.setValue(QStringLiteral("network/probeHost"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("network/probePort"), silent.Port());
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    // The form fills the window; its card is centred, the waiting clock on
    // it, its dial white left of the hands.
    const QRect card(int(float(Win.Width) - TDownloadManFrm::CardWidth) / 2,
        int(float(Win.Height) - TDownloadManFrm::CardHeight) / 2, int(TDownloadManFrm::CardWidth),
        int(TDownloadManFrm::CardHeight));
    const int dialX = card.x() + int(TDownloadManFrm::ClockLeft) + artwork::WaitingWidth / 2 - 30;
    const int dialY = card.y() + int(TDownloadManFrm::ClockTop) + artwork::WaitingHeight / 2;
    const uint32_t stop = FromTColor(TDownloadManFrm::StopFace), go = FromTColor(TDownloadManFrm::GoFace);

    TSteps steps;
    steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
    ClickVolume(steps, 3);
    steps.WaitWindow(dialX, dialY, artwork::WaitingColor);
    steps.Shot(QStringLiteral("waiting"));
    // The request gives up after 30 s of silence: the server's error.
    steps.WaitInkWindow(card, go);
    steps.Shot(QStringLiteral("timed-out"));
    steps.ClickInkWindow(card, stop);
    steps.Wait(650, 600, course::MenuColor);
    // Another press: the form waits again, and shows it.
    ClickVolume(steps, 3);
    steps.WaitWindow(dialX, dialY, artwork::WaitingColor);
    steps.Shot(QStringLiteral("again"));
    // Cancel while the request waits on the server: the menu at once.
    steps.ClickInkWindow(card, stop);
    steps.Wait(650, 600, course::MenuColor, 10);
    ClickVolume(steps, 1);
    WaitVolume(steps, 1);
    ASSERT_NO_FATAL_FAILURE(PlaySteps(folder, steps));
    EXPECT_GE(silent.Accepted(), 2);

    for (const char* name : { "waiting", "timed-out", "again" }) {
        SCOPED_TRACE(name);
        const QImage image(folder.File(QStringLiteral("%1.ppm").arg(QLatin1String(name))));
        ASSERT_EQ(image.size(), QSize(Win.Width, Win.Height));
        // The caption strip above the form, its close button within reach.
        EXPECT_EQ(image.pixel(Win.Width / 2 + 60, 10) | 0xFF000000u, 0xFF000000u);
        EXPECT_NE(image.pixel(Win.Width / 2 + 60, int(CaptionStrip) + 8) | 0xFF000000u, 0xFF000000u)
            << "the form below the strip";
    }
    // Waiting: the clock and one button, cancel; no retry offered yet.
    auto faces = [&](const QImage& image, uint32_t colour) {
        QRect found;
        for (int y = card.top(); y <= card.bottom(); ++y)
            for (int x = card.left(); x <= card.right(); ++x)
                if ((image.pixel(x, y) | 0xFF000000u) == colour)
                    found |= QRect(x, y, 1, 1);
        return found;
    };
    for (const char* name : { "waiting", "again" }) {
        const QImage image(folder.File(QStringLiteral("%1.ppm").arg(QLatin1String(name))));
        EXPECT_FALSE(faces(image, stop).isEmpty()) << name;
        EXPECT_TRUE(faces(image, go).isEmpty()) << name;
    }
    // Timed out: cancel left of retry, apart.
    const QImage timedOut(folder.File(QStringLiteral("timed-out.ppm")));
    const QRect cancelFace = faces(timedOut, stop), retryFace = faces(timedOut, go);
    ASSERT_FALSE(cancelFace.isEmpty());
    ASSERT_FALSE(retryFace.isEmpty());
    EXPECT_GE(retryFace.left() - cancelFace.right(), 8);

    // A run with --frames that stops at the waiting form (its player paused)
    // ends by itself 600 frames later, with status 0 and the form in its
    // screenshot (the menu, pressed long before its 600th frame, does not
    // count on behind the form).
    TSteps press;
    press.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
    ClickVolume(press, 3);
    press.WaitWindow(dialX, dialY, artwork::WaitingColor);
    // $1 the program, $2 the test folder, $3 the probe.
    const QString script
        = QStringLiteral("\"$1\" --data \"$2/course\" %1 --frames 600 --screenshot \"$2/end.png\" & pid=$!\n")
              .arg(Win.Options())
        + press.Script() + QStringLiteral("\necho $? > \"$2/steps\"\nwait $pid\necho $? > \"$2/status\"\n");
    QFile::remove(folder.File(QStringLiteral("failed")));
    const test::TXvfbRun run = test::RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                      QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM),
                                                      folder.File(QString()), QStringLiteral(MIRELO_X11_PROBE) },
        folder.File(QStringLiteral("config")), 240000);
    ASSERT_TRUE(run.Ended) << "the run with --frames did not end";
    EXPECT_EQ(folder.Read(QStringLiteral("failed")).trimmed().toStdString(), "") << run.Errors;
    EXPECT_EQ(folder.Read(QStringLiteral("steps")).trimmed(), QByteArray("0"));
    EXPECT_EQ(folder.Read(QStringLiteral("status")).trimmed(), QByteArray("0")) << run.Errors;
    const QImage end(folder.File(QStringLiteral("end.png")));
    ASSERT_EQ(end.size(), QSize(Win.Width, Win.Height));
    EXPECT_EQ(end.pixel(dialX, dialY) | 0xFF000000u, artwork::WaitingColor);
#endif
}

} // namespace
} // namespace mirelo
