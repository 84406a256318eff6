// The main window's answers to the scenes: user events, string events, value
// and string queries with their letter-case rules, the parts of the course,
// the scene-loading checks and the volume archives.

#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/message_box.h"
#include "app/shell_controls.h"
#include "platform/files.h"
#include "platform/zip_archive.h"

#include "app_test_support.h"

#include <QDir>
#include <QFile>

namespace mirelo {
namespace {

using test::MainWindowFixture;
using TLog = std::vector<std::string>;

class MainWindowEventsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        StartUp();
        TakeCalls();
    }

    void Event(int32_t a, int32_t b) { Window->PlayerUserEvent(&Scene(), nullptr, a, b); }
    // A request to open a part, and the 100 ms until it opens.
    void OpenPart(int32_t event, int32_t para)
    {
        Event(event, para);
        EXPECT_TRUE(Window->panWaiting().Visible());
        Advance(110);
    }
    // Unpacks the volume's archive and waits for the window's answer.
    void Unpack(int32_t n)
    {
        Event(2000, n);
        ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    }
    // A request to open a volume, the repair of one that does not open, and
    // the 100 ms until it opens again.
    void OpenVolume(int32_t n)
    {
        OpenPart(101, n);
        ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
        Advance(110);
    }
    QString VolumeFile(int32_t n, const QString& name)
    {
        return Course.File(QStringLiteral("English%1/").arg(n) + name);
    }
};

// The files below folder as a zip archive, with the file relative changed to
// hold bytes.
QByteArray ZipOf(const QString& folder, const QString& relative, const QByteArray& bytes)
{
    std::vector<platform::TZipEntry> entries;
    for (const QString& line : test::Listing(folder)) {
        const QString path = line.section(u' ', 0, -2);
        if (!QFileInfo(path).isFile())
            continue;
        const QString name = QDir(folder).relativeFilePath(path);
        entries.push_back({ name, name == relative ? bytes : platform::ReadFileBounded(path, 1 << 26).value_or("") });
    }
    return platform::BuildZip(entries);
}

TEST_F(MainWindowEventsTest, PartsOpenThroughTheWaitingPanelWithTheirViews)
{
    Unpack(1);
    ASSERT_EQ(TakeCalls(), TLog { "AppData 900 1" });
    ASSERT_TRUE(Data->IsEnglishAvailable(1));

    // 101: a volume, without statistics.
    OpenPart(101, 1);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(Window->CurrentGrade(), 1);
    EXPECT_EQ(Window->LastGrade(), 1);
    EXPECT_FALSE(Window->ltTitle().Visible()) << "no title over a volume's entry scene";
    EXPECT_EQ(TakeCalls(), TLog {});
    // The waiting panel slides up out of the work area once the scene plays.
    Advance(1100);
    EXPECT_EQ(Window->panWaiting().Position().Y, -Window->WorkHeight());

    // 104: the part now open again, in its statistics view.
    OpenPart(104, 0);
    EXPECT_EQ(Window->CurrentGrade(), 1);
    EXPECT_EQ(TakeCalls(), TLog { "AppData 4000 1" });

    // 103: the menu in its management view; 102: the menu without it.
    OpenPart(103, 0);
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
    EXPECT_TRUE(Window->ltTitle().Visible());
    EXPECT_EQ(TakeCalls(), TLog { "AppData 1000 1" });
    OpenPart(102, 0);
    EXPECT_FALSE(Window->ShowManager());
    EXPECT_EQ(TakeCalls(), TLog {});
    EXPECT_EQ(Window->LastGrade(), 1) << "the menu leaves the last volume as it was";

    // 104 in the menu opens the menu again, without statistics data.
    OpenPart(104, 0);
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
    EXPECT_EQ(TakeCalls(), TLog {});
    // A later 101 with a volume opens it without statistics.
    OpenPart(101, 1);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(TakeCalls(), TLog {});

    // An unknown part reopens the scene last opened, unchanged.
    OpenPart(101, 9);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(Window->CurrentGrade(), 1);
}

// A volume that does not open (its archive gone before it was ever unpacked,
// and none shipped) is reported over the waiting panel, once nothing could
// repair it; OK opens the menu again, where another volume opens. When the
// menu does not open then either, the run is one whose course did not start.
TEST_F(MainWindowEventsTest, AVolumeThatDoesNotOpenIsReportedAndOKReturnsToTheMenu)
{
    ASSERT_TRUE(QFile::remove(Course.File(QStringLiteral("Data/English2.zip"))));
    OpenVolume(2);
    EXPECT_EQ(Window->CurrentGrade(), 2) << "set before the scene is opened";
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    const QStringList told = strings::VolumeDownloadAgain(2).split(u'\n');
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), told[0]);
    EXPECT_EQ(Window->MessageBox()->SubMessageLabel().Text(), told[1]);
    EXPECT_TRUE(Window->OpenFailed());
    EXPECT_FALSE(Window->Player().Playing());
    EXPECT_TRUE(Window->panWaiting().Visible());
    EXPECT_EQ(Window->panWaiting().Position().Y, Window->TopPos());

    PressOK();
    EXPECT_FALSE(Window->MessageBox()->Visible());
    EXPECT_FALSE(Window->OpenFailed());
    Advance(110);
    EXPECT_TRUE(Window->Player().Playing());
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
    EXPECT_EQ(Window->CurrentGrade(), 0);
    Advance(1100);
    EXPECT_EQ(Window->panWaiting().Position().Y, -Window->WorkHeight()) << "the menu uncovered";
    EXPECT_FALSE(Window->StartFailed());

    Unpack(1);
    OpenPart(101, 1);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_FALSE(Window->MessageBox()->Visible());

    // The volume again, and then the menu gone too.
    OpenVolume(2);
    ASSERT_TRUE(Window->OpenFailed());
    ASSERT_TRUE(QFile::remove(Course.File(QStringLiteral("Data/Main.gmf"))));
    PressOK();
    Advance(110);
    EXPECT_TRUE(Window->StartFailed());
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), strings::ResourceString(strings::DataFileError));
    EXPECT_FALSE(Window->MessageBox()->HasCloseProc()) << "no round of boxes";
    PressOK();
    EXPECT_FALSE(Window->Closed());
    EXPECT_TRUE(Window->panWaiting().Visible());
}

// A volume whose start scene does not open, unpacked from an archive whose
// start scene was cut short: the waiting panel stays while the shipped archive
// is put back (the one there kept beside) and unpacked, and the volume opens.
// When the shipped archive is damaged alike, the volume is unpacked again
// once, and the box tells that it does not open: no round of repairs.
TEST_F(MainWindowEventsTest, AVolumeWhoseStartSceneDoesNotOpenIsRepairedAndOpens)
{
    test::TempFolder shipped;
    ASSERT_TRUE(course::WriteSampleCourse(shipped.Path()));
    TMainFrmOptions options;
    options.CourseSource = QDir::cleanPath(shipped.Path());
    Window.reset();
    Timers.reset();
    StartUp(options);
    TakeCalls();
    Unpack(1);
    TakeCalls();
    const QString archive = Course.File(QStringLiteral("Data/English1.zip"));
    const QByteArray start = platform::ReadFileBounded(VolumeFile(1, QStringLiteral("User.gmf")), 1 << 26).value();
    const QByteArray cut = ZipOf(VolumeFile(1, QString()), QStringLiteral("User.gmf"), start.left(start.size() / 2));
    ASSERT_TRUE(platform::SaveFileAtomic(archive, cut));
    ASSERT_TRUE(platform::SaveFileAtomic(VolumeFile(1, QStringLiteral("User.gmf")), start.left(start.size() / 2)));

    OpenPart(101, 1);
    EXPECT_TRUE(Window->VolumeJobsPending()) << "repairing";
    EXPECT_TRUE(Window->panWaiting().Visible());
    EXPECT_TRUE(Window->MessageBox() == nullptr || !Window->MessageBox()->Visible());
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_TRUE(Window->Player().Playing());
    EXPECT_FALSE(Window->OpenFailed());
    EXPECT_EQ(platform::ReadFileBounded(VolumeFile(1, QStringLiteral("User.gmf")), 1 << 26), start);
    EXPECT_EQ(platform::ReadFileBounded(archive + QStringLiteral(".old"), 1 << 26), cut);
    EXPECT_EQ(TakeCalls(), TLog {}) << "the volume opened by the window, not by the menu";

    OpenPart(102, 0);
    ASSERT_TRUE(platform::SaveFileAtomic(shipped.File(QStringLiteral("Data/English1.zip")), cut));
    ASSERT_TRUE(platform::SaveFileAtomic(archive, cut));
    ASSERT_TRUE(platform::SaveFileAtomic(VolumeFile(1, QStringLiteral("User.gmf")), start.left(start.size() / 2)));
    OpenVolume(1);
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), strings::ResourceString(strings::DataFileError));
    EXPECT_FALSE(Window->VolumeJobsPending());
    EXPECT_TRUE(Window->panWaiting().Visible());
    Advance(1000);
    EXPECT_FALSE(Window->VolumeJobsPending()) << "no round of repairs";
    PressOK();
    Advance(1200);
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
}

// A volume that fails before the menu was closed (its archive could not be
// unpacked), with the waiting panel over the menu meanwhile: OK leaves the
// menu playing, the same scene, and slides the panel away.
TEST_F(MainWindowEventsTest, AFailureOverTheMenuThatStillPlaysLeavesItPlaying)
{
    // Cleared here, shown again by a load of the menu.
    Window->ltTitle().SetVisible(false);
    Window->panWaiting().SetBounds(0, Window->TopPos(), Width, Window->WorkHeight());
    Window->panWaiting().SetVisible(true);
    Window->ShowOpenFailure(QStringLiteral("Không giải nén được tập 2."));
    ASSERT_TRUE(Window->OpenFailed());
    PressOK();
    EXPECT_FALSE(Window->OpenFailed());
    Advance(1100);
    EXPECT_TRUE(Window->Player().Playing());
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
    EXPECT_FALSE(Window->ltTitle().Visible()) << "the menu was not opened again";
    EXPECT_EQ(Window->panWaiting().Position().Y, -Window->WorkHeight());
}

TEST_F(MainWindowEventsTest, ValueQueriesMatchExactlyAndStringQueriesWithoutCase)
{
    struct TValue {
        const char* ID;
        double Expected;
    };
    Unpack(1);
    OpenPart(101, 1);
    OpenPart(102, 0);
    for (const TValue& c : std::vector<TValue> { { "CurrentGrade", 1 }, { "currentgrade", -7 }, { "Available_1", 1 },
             { "Available_2", 0 }, { "available_1", -7 }, { "Available_6", -7 }, { "Available_", -7 }, { "", -7 } }) {
        double value = -7;
        Window->PlayerQueryValue(&Scene(), QString::fromLatin1(c.ID), value);
        EXPECT_EQ(value, c.Expected) << c.ID;
    }
    struct TText {
        const char* ID;
        QString Expected;
    };
    for (const TText& c : std::vector<TText> { { "Version", QStringLiteral("1.0") }, { "VERSION", QStringLiteral("1.0") },
             { "Grade:3", Course.File(QStringLiteral("English3/")) },
             { "grade:3", Course.File(QStringLiteral("English3/")) }, { "Grade:6", QStringLiteral("keep") },
             { "Grade3", QStringLiteral("keep") }, { "Other", QStringLiteral("keep") } }) {
        QString value = QStringLiteral("keep");
        Window->PlayerQueryString(&Scene(), QString::fromLatin1(c.ID), value);
        EXPECT_EQ(value, c.Expected) << c.ID;
    }
}

TEST_F(MainWindowEventsTest, ScriptsOfTheSceneReachTheQueries)
{
    double value = 0;
    Scene().OnQueryValue(&Scene(), QStringLiteral("Available_1"), value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Scene().QueryValue(QStringLiteral("Available_1")), 0);
    Unpack(1);
    EXPECT_EQ(Scene().QueryValue(QStringLiteral("Available_1")), 1);
    EXPECT_EQ(Scene().QueryString(QStringLiteral("version")), QStringLiteral("1.0"));
}

TEST_F(MainWindowEventsTest, OtherEventsDoNothingAndSevenHundredPlacesTheStage)
{
    const TRectF before = Window->Player().BoundsRect();
    for (int32_t a : { 600, 0, 99, 105, 1999, 10003 })
        Event(a, 1);
    Window->PlayerStringEvent(&Scene(), nullptr, 10006, QStringLiteral("English6"));
    Window->PlayerStringEvent(&Scene(), nullptr, 10000, QStringLiteral("English0"));
    EXPECT_FALSE(Window->panWaiting().Visible());
    EXPECT_EQ(Window->Downloader(), nullptr);
    Window->Player().SetBounds(0, 0, 10, 10);
    Event(700, 0);
    EXPECT_EQ(Window->Player().BoundsRect(), before);
}

TEST_F(MainWindowEventsTest, AMissingSceneIsRefusedWithAMessageAndThePlayGoesOn)
{
    bool canLoad = true;
    Window->PlayerPrepareLoad(&Scene(), Course.File(QStringLiteral("Data/Nowhere.gmf")), canLoad);
    EXPECT_FALSE(canLoad);
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_FALSE(Window->Closed());
    canLoad = true;
    Window->PlayerPrepareLoad(&Scene(), Course.File(QStringLiteral("Data/Main.gmf")), canLoad);
    EXPECT_TRUE(canLoad);
    // A jump of a script to a scene that is not there: the menu plays on.
    Window->ScenePlayer()->DoSceneTask(&Scene(), SceneTask::LoadScene, 0, 0, QStringLiteral("Nowhere.gmf"));
    Advance(100);
    EXPECT_TRUE(Window->Player().Playing());
    EXPECT_EQ(SceneName(), QStringLiteral("Main.gmf"));
}

TEST_F(MainWindowEventsTest, UnpackingAnUnknownVolumeMakesNothingAndStillAnswers)
{
    Event(2000, 7);
    EXPECT_EQ(TakeCalls(), TLog { "AppData 900 7" });
    EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("English7"))));
    // A volume without archive gets its folder and the answer.
    Unpack(4);
    EXPECT_EQ(TakeCalls(), TLog { "AppData 900 4" });
    EXPECT_TRUE(QFileInfo(Course.File(QStringLiteral("English4"))).isDir());
}

TEST_F(MainWindowEventsTest, VerifyingUnpacksAgainWhenAFileIsMissingOrChanged)
{
    Unpack(2);
    TakeCalls();
    // Every file there: nothing happens and nothing is sent.
    Event(800, 2);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    EXPECT_EQ(TakeCalls(), TLog {});

    // A changed file, a stray version file and an extra file of the learner.
    QFile::remove(VolumeFile(2, QStringLiteral("globals.gmf")));
    QFile music(VolumeFile(2, QStringLiteral("music.mp3")));
    ASSERT_TRUE(music.open(QIODevice::WriteOnly | QIODevice::Truncate));
    music.write("changed");
    music.close();
    QFile(VolumeFile(2, QStringLiteral("old.VER"))).open(QIODevice::WriteOnly);
    QFile(VolumeFile(2, QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    Event(800, 2);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    EXPECT_EQ(TakeCalls(), TLog { "AppData 900 2" });
    EXPECT_TRUE(Data->IsEnglishAvailable(2));
    EXPECT_FALSE(QFileInfo::exists(VolumeFile(2, QStringLiteral("old.VER"))));
    EXPECT_TRUE(QFileInfo::exists(VolumeFile(2, QStringLiteral("notes.txt"))));
    EXPECT_NE(QFileInfo(VolumeFile(2, QStringLiteral("music.mp3"))).size(), 7);
}

// Deleting a volume's files keeps its entry scene and subfolders, and
// happens under the install's lock: while another program installs or
// unpacks, nothing is deleted.
TEST_F(MainWindowEventsTest, DeletingAVolumesFilesKeepsItsEntrySceneAndSubfolders)
{
    Unpack(1);
    QDir().mkpath(VolumeFile(1, QStringLiteral("sub")));
    QFile(VolumeFile(1, QStringLiteral("sub/x.ver"))).open(QIODevice::WriteOnly);
    QFile(VolumeFile(1, QStringLiteral("a.ver"))).open(QIODevice::WriteOnly);
    {
        test::TOtherProgramsLock unpacking(Course.Path());
        EXPECT_FALSE(Window->DeleteVolumeFiles(1));
        for (const char* kept : { "English1.gmf", "globals.gmf", "music.mp3", "a.ver" })
            EXPECT_TRUE(QFileInfo::exists(VolumeFile(1, QString::fromLatin1(kept)))) << kept;
    }
    EXPECT_TRUE(Window->DeleteVolumeFiles(1));
    EXPECT_TRUE(QFileInfo::exists(VolumeFile(1, QStringLiteral("User.gmf"))));
    for (const char* gone : { "English1.gmf", "globals.gmf", "music.mp3", "a.ver" })
        EXPECT_FALSE(QFileInfo::exists(VolumeFile(1, QString::fromLatin1(gone)))) << gone;
    EXPECT_TRUE(QFileInfo::exists(VolumeFile(1, QStringLiteral("sub/x.ver"))));
    EXPECT_FALSE(Data->IsEnglishAvailable(1));
}

// A check of volume 1 while another program unpacks it (the install's lock
// held, the unpack's mark and the volume's files in place): the check waits
// for that unpack and deletes nothing meanwhile, the waiting panel saying
// what it waits for, with a cancel; the unpack done, it finds the volume whole
// and sends nothing. Asked again while the other program holds the lock, its
// cancel gives the check up at once: the volume's page is back, nothing is
// sent, and nothing of the volume is touched.
TEST_F(MainWindowEventsTest, ACheckWaitsForAnotherProgramsUnpackAndDeletesNothingMeanwhile)
{
    Unpack(1);
    Advance(110);
    ASSERT_EQ(SceneName(), QStringLiteral("User.gmf"));
    TakeCalls();
    auto covered = [&] {
        return Window->panWaiting().Visible() && Window->panWaiting().Position().Y >= Window->TopPos();
    };
    const QString mark = VolumeFile(1, QStringLiteral(".unzip-unfinished"));
    const QStringList own { QStringLiteral("English1.gmf"), QStringLiteral("globals.gmf"),
        QStringLiteral("music.mp3") };
    {
        test::TOtherProgramsLock unpacking(Course.Path());
        ASSERT_TRUE(platform::SaveFileAtomic(mark, {}));
        Event(800, 1);
        ASSERT_TRUE(test::PumpEventsUntil([&] {
            return Window->lbWaiting().Visible() || !QFileInfo::exists(VolumeFile(1, own[0]));
        }));
        for (const QString& name : own)
            EXPECT_TRUE(QFileInfo::exists(VolumeFile(1, name))) << name.toStdString();
        EXPECT_TRUE(covered());
        EXPECT_TRUE(Window->lbWaiting().Visible());
        EXPECT_EQ(Window->lbWaiting().Text(), strings::OtherCopyUnpackingCaption());
        EXPECT_TRUE(Window->cmdWaitCancel().Visible());
        // The other program's unpack ends.
        ASSERT_TRUE(QFile::remove(mark));
    }
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    EXPECT_EQ(TakeCalls(), TLog {});
    EXPECT_TRUE(Data->IsEnglishAvailable(1));
    EXPECT_FALSE(Window->lbWaiting().Visible());
    EXPECT_FALSE(covered());

    {
        test::TOtherProgramsLock unpacking(Course.Path());
        ASSERT_TRUE(platform::SaveFileAtomic(mark, {}));
        Event(800, 1);
        ASSERT_TRUE(test::PumpEventsUntil([&] { return Window->cmdWaitCancel().Visible(); }));
        const TRectF r = Window->cmdWaitCancel().AbsoluteRect();
        Click({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
        EXPECT_FALSE(covered()) << "cancel leaves at once";
        ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
        for (const QString& name : own)
            EXPECT_TRUE(QFileInfo::exists(VolumeFile(1, name))) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(mark));
    }
    EXPECT_EQ(TakeCalls(), TLog {});
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_TRUE(Window->Player().Playing());
}

// While a volume unpacks, the waiting panel covers the menu and presses start
// nothing: no second unpack, no check, no part, no download. The scene's
// request once the volume is ready opens it.
TEST_F(MainWindowEventsTest, PressesWhileAVolumeUnpacksStartNothing)
{
    Event(2000, 1);
    ASSERT_TRUE(Window->VolumeJobsPending());
    EXPECT_TRUE(Window->panWaiting().Visible());
    EXPECT_EQ(Window->panWaiting().Position().Y, Window->TopPos());
    Event(2000, 2);
    Event(800, 1);
    Event(101, 2);
    Window->PlayerStringEvent(&Scene(), nullptr, 10003, QStringLiteral("English3"));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    EXPECT_EQ(TakeCalls(), TLog { "AppData 900 1" });
    EXPECT_EQ(Window->Downloader(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(VolumeFile(2, QString())));
    // The menu asked for volume 1 as it heard it is ready.
    EXPECT_TRUE(Window->panWaiting().Visible());
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_EQ(Window->CurrentGrade(), 1);
}

// A volume that cannot be made ready: the box tells the cause, the waiting
// panel goes, the scene is not sent on, and nothing is made where a link
// leads.
TEST_F(MainWindowEventsTest, AVolumeThatCannotBeMadeReadyTellsItsCause)
{
    const QString archive = Course.File(QStringLiteral("Data/English2.zip"));
    test::TempFolder disk;
    const QString away = disk.File(QStringLiteral("usb/English2.zip"));
    ASSERT_TRUE(QFile::remove(archive));
    ASSERT_TRUE(QFile::link(away, archive));
    Unpack(2);
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    const QStringList told =
        strings::InstallLinkLeadsNowhere(archive, away, strings::VolumeNotReady(2), strings::PressVolumeAgain(2))
            .split(u'\n');
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), told[0]);
    EXPECT_EQ(Window->MessageBox()->SubMessageLabel().Text(), told[1]);
    EXPECT_FALSE(Window->panWaiting().Visible());
    EXPECT_EQ(TakeCalls(), TLog {});
    EXPECT_FALSE(QFileInfo::exists(VolumeFile(2, QString())));
    EXPECT_FALSE(QFileInfo::exists(disk.File(QStringLiteral("usb"))));
}

TEST_F(MainWindowEventsTest, AHostileOrDamagedArchiveIsRefusedWithoutWritingAnything)
{
    const QString archive = Course.File(QStringLiteral("Data/English3.zip"));
    struct TCase {
        const char* What;
        std::vector<platform::TZipEntry> Entries;
        bool Truncate;
    };
    const std::vector<TCase> cases {
        { "a name leaving the folder", { { "User.gmf", "u" }, { "../escaped.txt", "x" } }, false },
        { "an absolute name", { { "User.gmf", "u" }, { "/tmp/mirelo-absolute.txt", "x" } }, false },
        { "a truncated archive", { { "User.gmf", QByteArray(5000, 'u') }, { "English3.gmf", QByteArray(5000, 'e') } },
            true },
    };
    for (const TCase& c : cases) {
        QByteArray bytes = platform::BuildZip(c.Entries);
        ASSERT_FALSE(bytes.isEmpty()) << c.What;
        if (c.Truncate)
            bytes.truncate(bytes.size() / 2);
        test::TempFolder scratch;
        scratch.Write(QStringLiteral("a.zip"), bytes);
        QFile::remove(archive);
        ASSERT_TRUE(QFile::copy(scratch.File(QStringLiteral("a.zip")), archive)) << c.What;
        if (Window->MessageBox())
            Window->MessageBox()->SetVisible(false);
        Event(2000, 3);
        ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); })) << c.What;
        ASSERT_NE(Window->MessageBox(), nullptr) << c.What;
        EXPECT_TRUE(Window->MessageBox()->Visible()) << c.What;
        EXPECT_EQ(TakeCalls(), TLog {}) << c.What << ": the scene is not sent on";
        EXPECT_FALSE(QFileInfo::exists(VolumeFile(3, QStringLiteral("User.gmf")))) << c.What;
        EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("escaped.txt")))) << c.What;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/mirelo-absolute.txt"))) << c.What;
    }
}

} // namespace
} // namespace mirelo
