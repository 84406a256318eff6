// The course folder and the first start that installs a course into it.

#include "app/app_folders.h"
#include "app/app_strings.h"
#include "app/message_box.h"
#include "app/shell_controls.h"
#include "platform/disk_space.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include "app_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <linux/capability.h>
#include <map>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mirelo {
namespace {

TEST(AppFolders, TheCourseFolderIsTheOptionElseMireloInTheUsersDataFolder)
{
    test::TempFolder home;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.Path().toUtf8());
    EXPECT_EQ(ChooseCourseFolder(QString()), QDir::cleanPath(home.Path() + QStringLiteral("mirelo")));
    EXPECT_EQ(ChooseCourseFolder(home.File(QStringLiteral("x/../course"))), home.File(QStringLiteral("course")));
    qputenv("XDG_DATA_HOME", old);
}

TEST(AppFolders, InstallingCopiesWhatIsMissingAndNothingElse)
{
    test::TempFolder source, target;
    QDir().mkpath(source.File(QStringLiteral("Data")));
    source.Write(QStringLiteral("Data/Main.gmf"), "menu");
    source.Write(QStringLiteral("Data/English1.zip"), "volume");
    source.Write(QStringLiteral("secret"), "outside");
    // A link in the source is not followed.
    ASSERT_TRUE(QFile::link(source.File(QStringLiteral("secret")), source.File(QStringLiteral("Data/link"))));
    // What the learner has already stays.
    QDir().mkpath(target.File(QStringLiteral("course/Data")));
    target.Write(QStringLiteral("course/Data/English1.zip"), "mine");

    EXPECT_FALSE(CourseInstalled(target.File(QStringLiteral("course"))));
    const TCourseInstallResult result =
        InstallCourse(source.File(QStringLiteral("Data/..")), target.File(QStringLiteral("course")));
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Copied, 2);
    EXPECT_EQ(result.Missing, 0);
    EXPECT_TRUE(CourseInstalled(target.File(QStringLiteral("course"))));
    EXPECT_EQ(target.Read(QStringLiteral("course/Data/Main.gmf")), QByteArray("menu"));
    EXPECT_EQ(target.Read(QStringLiteral("course/Data/English1.zip")), QByteArray("mine"));
    EXPECT_EQ(target.Read(QStringLiteral("course/secret")), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo::exists(target.File(QStringLiteral("course/Data/link"))));
    EXPECT_EQ(QDir(target.File(QStringLiteral("course/Data"))).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("English1.zip"), QStringLiteral("Main.gmf") }));
}

TEST(AppFolders, AMenuSceneInAnyLetterCaseMeansACourseIsThere)
{
    test::TempFolder course;
    QDir().mkpath(course.File(QStringLiteral("data")));
    course.Write(QStringLiteral("data/MAIN.GMF"), "menu");
    EXPECT_TRUE(CourseInstalled(course.Path()));
    EXPECT_EQ(FindCourseSource(course.Path()), QDir::cleanPath(course.Path()));
}

// A shipped course: the menu, its resource package, the results table the
// course starts with, and volume archives of archiveBytes each.
class TShippedCourse {
public:
    explicit TShippedCourse(int archiveBytes)
    {
        QDir().mkpath(Source.File(QStringLiteral("Data")));
        Add(QStringLiteral("Data/Main.gmf"), test::PatternBytes(900, 1));
        Add(QStringLiteral("Data/GUI.rsf"), test::PatternBytes(700, 2));
        Add(QStringLiteral("Data/Results.odf"), QByteArray("no marks yet"));
        Add(QStringLiteral("Data/English1.zip"), test::PatternBytes(archiveBytes, 3));
        Add(QStringLiteral("Data/English2.zip"), test::PatternBytes(archiveBytes, 4));
    }
    void Add(const QString& name, const QByteArray& bytes)
    {
        Source.Write(name, bytes);
        Files[name] = bytes;
    }
    QString Path() const { return QDir::cleanPath(Source.Path()); }
    // How many files of the course the folder holds as shipped (found in
    // any letter case, through links).
    int WholeIn(const QString& course) const
    {
        int whole = 0;
        for (const auto& [name, bytes] : Files) {
            QString path = course;
            for (const QString& part : name.split(u'/'))
                path += u'/' + platform::MatchFolderEntry(path, part).value_or(part);
            whole += platform::ReadFileBounded(path, 1 << 24) == bytes;
        }
        return whole;
    }

    test::TempFolder Source;
    std::map<QString, QByteArray> Files;
};

// Names of the install's temporary copies left in a folder.
QStringList Leftovers(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString& n) { return !n.startsWith(QStringLiteral(".mirelo-copy-")); });
    return names;
}

bool Marked(const QString& course) { return QFileInfo::exists(course + u'/' + QString::fromUtf16(InstallMarkName)); }

// The first line of an install's message (what the message box shows in
// large).
QString FirstLine(const TCoursePreparation& preparation)
{
    return InstallFailureMessage(preparation).section(u'\n', 0, 0);
}

// A message for a full or read-only disk never sends the learner to uninstall
// and download again.
bool SaysReinstall(const TCoursePreparation& preparation)
{
    return InstallFailureMessage(preparation).contains(QStringLiteral("gỡ bỏ"));
}

// The first start on a nearly full disk: a volume archive does not fit. The
// start says so (for want of space) and the menu is there; once space is
// freed, the next start copies what is missing and keeps the learner's marks.
TEST(CourseInstall, AnInstallCutShortByAFullDiskIsReportedAndCompletedWhenThereIsSpace)
{
    // 100 pages of 4 KiB: room for one of the two archives of 300 KB.
    const test::TSmallDisk disk(QStringLiteral("size=400k"));
    SKIP_UNLESS_MOUNTED(disk);

    TShippedCourse shipped(300 * 1024);
    const QString course = disk.Path() + QStringLiteral("/mirelo");
    const TCoursePreparation first = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
    EXPECT_EQ(first.Install.Fault, TInstallFault::NoSpace);
    EXPECT_EQ(first.Install.Missing, 1);
    EXPECT_EQ(first.Install.Copied, 4);
    EXPECT_TRUE(CourseInstalled(course)) << "the menu is there";
    EXPECT_EQ(shipped.WholeIn(course), 4) << "what is there is whole";
    EXPECT_EQ(Leftovers(course + QStringLiteral("/Data")), QStringList());
    EXPECT_FALSE(Marked(course));
    const QStringList message = InstallFailureMessage(first).split(u'\n');
    ASSERT_EQ(message.size(), 2);
    EXPECT_TRUE(message[0].contains(QStringLiteral("chỗ trống"))) << message[0].toStdString();
    EXPECT_FALSE(SaysReinstall(first));

    // The learner works meanwhile; then space is freed.
    ASSERT_TRUE(platform::SaveFileAtomic(course + QStringLiteral("/Data/Results.odf"), "marks of a week"));
    const TCoursePreparation still = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(still.State, TCoursePreparation::TState::Incomplete) << "reported again while there is no room";
    ASSERT_TRUE(disk.Remount(QStringLiteral("size=4m"))) << std::strerror(errno);
    const TCoursePreparation second = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(second.State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(second.Install.Copied, 1);
    EXPECT_TRUE(InstallFailureMessage(second).isEmpty());
    EXPECT_EQ(platform::ReadFileBounded(course + QStringLiteral("/Data/Results.odf"), 100), QByteArray("marks of a week"));
    EXPECT_EQ(shipped.WholeIn(course), 4) << "all but the learner's table as shipped";
    EXPECT_TRUE(QFileInfo::exists(course + QStringLiteral("/Data/English2.zip")));
    EXPECT_TRUE(Marked(course));
    EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Ready);
}

// The same through a copy that fails (a disk error): the general message, and
// a later start completes the install. Files the course folder holds in
// another letter case are the learner's and stay; temporary copies of an
// install that was stopped go, and only those: a window's unfinished save
// beside a course file ("<name>.tmp-XXXXXX") and any other file stay; once
// complete, what the learner deletes stays deleted until another course is
// shipped.
TEST(CourseInstall, ACopyThatFailsIsReportedAndALaterStartCompletesTheInstall)
{
    TShippedCourse shipped(5000);
    test::TempFolder target;
    const QString course = QDir::cleanPath(target.File(QStringLiteral("mirelo")));
    QDir().mkpath(course + QStringLiteral("/data"));
    target.Write(QStringLiteral("mirelo/data/RESULTS.odf"), "the learner's marks");
    target.Write(QStringLiteral("mirelo/data/.mirelo-copy-Ab12Cd"), "half a menu");
    target.Write(QStringLiteral("mirelo/data/Results.odf.tmp-Ab12Cd"), "a window's save under way");
    target.Write(QStringLiteral("mirelo/data/Main.gmf.part"), "the learner's own file");
    // A mark whose writing a kill cut short.
    target.Write(QStringLiteral("mirelo/.mirelo-install.tmp-Xy34Zw"), "mirelo course");

    QStringList copied;
    const TCourseFileCopy failing = [&](const QString& from, const QString& to) {
        copied << QFileInfo(from).fileName();
        QFile out(to);
        const QByteArray bytes = *platform::ReadFileBounded(from, 1 << 20);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        if (from.endsWith(QStringLiteral("English2.zip"))) {
            out.write(bytes.left(100));
            return false;
        }
        return out.write(bytes) == bytes.size();
    };
    const TCoursePreparation first = PrepareCourse(course, shipped.Path(), failing);
    EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
    EXPECT_EQ(first.Install.Fault, TInstallFault::Failed);
    EXPECT_EQ(first.Install.Missing, 1);
    // What the program needs to open first, the archives last.
    EXPECT_EQ(copied, (QStringList { QStringLiteral("GUI.rsf"), QStringLiteral("Main.gmf"),
                          QStringLiteral("English1.zip"), QStringLiteral("English2.zip") }));
    EXPECT_FALSE(QFileInfo::exists(course + QStringLiteral("/.mirelo-install.tmp-Xy34Zw")));
    QStringList names = QDir(course + QStringLiteral("/data")).entryList(QDir::Files | QDir::Hidden);
    names.sort(Qt::CaseSensitive);
    EXPECT_EQ(names, (QStringList { QStringLiteral("English1.zip"), QStringLiteral("GUI.rsf"), QStringLiteral("Main.gmf"),
            QStringLiteral("Main.gmf.part"), QStringLiteral("RESULTS.odf"), QStringLiteral("Results.odf.tmp-Ab12Cd") }));
    EXPECT_FALSE(QDir(course + QStringLiteral("/Data")).exists()) << "the folder in its other case is used";
    EXPECT_FALSE(InstallFailureMessage(first).contains(QStringLiteral("chỗ trống")));
    EXPECT_EQ(InstallFailureMessage(first).split(u'\n').size(), 2);

    const TCoursePreparation second = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(second.State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(second.Install.Copied, 1);
    EXPECT_EQ(platform::ReadFileBounded(course + QStringLiteral("/data/English2.zip"), 1 << 20),
        shipped.Files[QStringLiteral("Data/English2.zip")]);
    EXPECT_EQ(platform::ReadFileBounded(course + QStringLiteral("/data/RESULTS.odf"), 100),
        QByteArray("the learner's marks"));
    EXPECT_TRUE(Marked(course));

    // Complete: a volume archive the learner deletes is not brought back...
    ASSERT_TRUE(QFile::remove(course + QStringLiteral("/data/English1.zip")));
    EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Ready);
    EXPECT_FALSE(QFileInfo::exists(course + QStringLiteral("/data/English1.zip")));
    // ...until the program comes with another course, whose missing files are
    // all copied.
    shipped.Add(QStringLiteral("Data/English3.zip"), test::PatternBytes(5000, 5));
    const TCoursePreparation third = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(third.State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(third.Install.Copied, 2);
    EXPECT_EQ(shipped.WholeIn(course), 5) << "all but the learner's table";
    EXPECT_EQ(platform::ReadFileBounded(course + QStringLiteral("/data/RESULTS.odf"), 100),
        QByteArray("the learner's marks"));
}

// A source without a menu (a missing or empty folder given as the course to
// install) is none: nothing is marked installed.
TEST(CourseInstall, WithoutASourceACourseFolderIsReadyWhenItHoldsAMenu)
{
    test::TempFolder course, empty;
    const std::optional<QString> sources[] = { std::nullopt, empty.Path(), empty.File(QStringLiteral("none")) };
    for (const std::optional<QString>& source : sources) {
        SCOPED_TRACE(source.value_or(QStringLiteral("no source")).toStdString());
        EXPECT_EQ(PrepareCourse(course.File(QStringLiteral("c")), source).State, TCoursePreparation::TState::NoCourse);
        EXPECT_FALSE(Marked(course.File(QStringLiteral("c"))));
    }
    QDir().mkpath(course.File(QStringLiteral("c/Data")));
    course.Write(QStringLiteral("c/Data/Main.gmf"), "menu");
    for (const std::optional<QString>& source : sources) {
        const TCoursePreparation ready = PrepareCourse(course.File(QStringLiteral("c")), source);
        EXPECT_EQ(ready.State, TCoursePreparation::TState::Ready);
        EXPECT_TRUE(InstallFailureMessage(ready).isEmpty());
        EXPECT_FALSE(Marked(course.File(QStringLiteral("c"))));
    }
}

// Why an install is incomplete, as a copy fails: a full disk, a used-up
// quota and a disk that cannot be written are told as such, with what to do,
// and never as a damaged program to uninstall; only another failure is.
TEST(CourseInstall, TheMessageSaysWhyACopyFailed)
{
    struct TCase {
        int Error;
        TInstallFault Fault;
        const char* Says;
    };
    const TCase cases[] = {
        { ENOSPC, TInstallFault::NoSpace, "chỗ trống" },
        { EDQUOT, TInstallFault::Quota, "dung lượng được cấp" },
        { EROFS, TInstallFault::CannotWrite, "không ghi được" },
        { EACCES, TInstallFault::CannotWrite, "không ghi được" },
        { EIO, TInstallFault::Failed, "gỡ bỏ ứng dụng" },
    };
    TShippedCourse shipped(3 * 1024 * 1024);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::strerror(c.Error));
        test::TempFolder target;
        const QString course = target.Path() + QStringLiteral("mirelo");
        const TCourseFileCopy failing = [&](const QString& from, const QString& to) {
            if (from.endsWith(QStringLiteral(".zip"))) {
                errno = c.Error;
                return false;
            }
            return QFile::remove(to) && QFile::copy(from, to);
        };
        const TCoursePreparation first = PrepareCourse(course, shipped.Path(), failing);
        EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(first.Install.Fault, c.Fault);
        EXPECT_EQ(first.Install.Missing, 2);
        // The cause in the first line; what to do after any other failure in
        // the second.
        const QString said = c.Fault == TInstallFault::Failed ? InstallFailureMessage(first) : FirstLine(first);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.Says))) << said.toStdString();
        EXPECT_EQ(SaysReinstall(first), c.Fault == TInstallFault::Failed);
        if (c.Fault == TInstallFault::NoSpace) {
            // What is missing: 6 MB still to copy, 1.5 MB of them free.
            platform::SetDiskFreeBytesForTesting([](const QString&) { return int64_t(3) << 19; });
            EXPECT_TRUE(FirstLine(first).contains(QStringLiteral("5 MB"))) << FirstLine(first).toStdString();
            platform::SetDiskFreeBytesForTesting({});
        }
        if (c.Fault == TInstallFault::CannotWrite)
            EXPECT_TRUE(FirstLine(first).contains(course + QStringLiteral("/Data"))) << "where";
        EXPECT_EQ(shipped.WholeIn(course), 3) << "the program's own files are there";
    }
}

// The same from real file systems: one whose inodes are used up, one that is
// read-only.
TEST(CourseInstall, ADiskWithoutFreeInodesOrWritingIsToldAsSuch)
{
    TShippedCourse shipped(2000);
    {
        // Inodes for the course folder's root, the data folder and two files.
        const test::TSmallDisk disk(QStringLiteral("size=4m,nr_inodes=4"));
        SKIP_UNLESS_MOUNTED(disk);
        const TCoursePreparation first = PrepareCourse(disk.Path(), shipped.Path());
        EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(first.Install.Fault, TInstallFault::NoFileSlots);
        EXPECT_TRUE(FirstLine(first).contains(QStringLiteral("số tệp tối đa"))) << FirstLine(first).toStdString();
        EXPECT_FALSE(SaysReinstall(first));
        EXPECT_TRUE(CourseInstalled(disk.Path())) << "the menu came first";
        EXPECT_EQ(shipped.WholeIn(disk.Path()), 2);
    }
    {
        const test::TSmallDisk disk(QStringLiteral("size=4m"));
        SKIP_UNLESS_MOUNTED(disk);
        ASSERT_TRUE(disk.Remount(QStringLiteral("size=4m"), MS_RDONLY)) << std::strerror(errno);
        const TCoursePreparation first = PrepareCourse(disk.Path(), shipped.Path());
        EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(first.Install.Fault, TInstallFault::CannotWrite);
        EXPECT_EQ(first.Install.Missing, 5);
        EXPECT_TRUE(FirstLine(first).contains(QStringLiteral("không ghi được"))) << FirstLine(first).toStdString();
        EXPECT_EQ(first.Install.Where, disk.Path()) << "the folder that cannot take the data folder";
        EXPECT_TRUE(FirstLine(first).contains(disk.Path()));
        EXPECT_FALSE(SaysReinstall(first));
    }
}

// A file the program needs to open that is empty or missing is copied again,
// also under a valid mark (a mark copied from elsewhere is no different); a
// folder in its place is reported and left alone. What the learner deleted
// after a complete install stays deleted meanwhile. An empty file where the
// shipped one is not empty is replaced at the first install too.
TEST(CourseInstall, ABrokenFileTheProgramNeedsIsRepairedOrReported)
{
    TShippedCourse shipped(5000);
    test::TempFolder target;
    const QString course = target.Path() + QStringLiteral("mirelo");
    // An empty table where the shipped one is not: nothing of the learner's.
    QDir().mkpath(course + QStringLiteral("/Data"));
    target.Write(QStringLiteral("mirelo/Data/Results.odf"), QByteArray());
    ASSERT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(shipped.WholeIn(course), 5) << "the empty table replaced";
    ASSERT_TRUE(QFile::remove(course + QStringLiteral("/Data/English1.zip")));

    // Emptied, then gone under a mark copied from elsewhere.
    for (const char* change : { "empty", "gone" }) {
        SCOPED_TRACE(change);
        const QString menu = course + QStringLiteral("/Data/Main.gmf");
        if (QByteArray(change) == "empty")
            ASSERT_TRUE(QFile(menu).resize(0));
        else
            ASSERT_TRUE(QFile::remove(course + QStringLiteral("/Data/GUI.rsf")));
        const TCoursePreparation next = PrepareCourse(course, shipped.Path());
        EXPECT_EQ(next.State, TCoursePreparation::TState::Installed);
        EXPECT_EQ(next.Install.Copied, 1);
        EXPECT_EQ(shipped.WholeIn(course), 4);
        EXPECT_FALSE(QFileInfo::exists(course + QStringLiteral("/Data/English1.zip"))) << "stays deleted";
        EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Ready);
    }

    // A folder in the place of the resource package: reported every start,
    // never removed.
    ASSERT_TRUE(QFile::remove(course + QStringLiteral("/Data/GUI.rsf")));
    QDir().mkpath(course + QStringLiteral("/Data/GUI.rsf"));
    target.Write(QStringLiteral("mirelo/Data/GUI.rsf/note.txt"), "mine");
    for (int start = 0; start < 2; ++start) {
        const TCoursePreparation broken = PrepareCourse(course, shipped.Path());
        EXPECT_EQ(broken.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(broken.Install.Fault, TInstallFault::FolderInPlace);
        EXPECT_TRUE(FirstLine(broken).contains(course + QStringLiteral("/Data/GUI.rsf")))
            << FirstLine(broken).toStdString();
        EXPECT_FALSE(SaysReinstall(broken));
        EXPECT_EQ(target.Read(QStringLiteral("mirelo/Data/GUI.rsf/note.txt")), QByteArray("mine"));
    }
}

// A file the program needs to start that was cut short, made longer or
// changed (a disk error, a crash while something wrote it) is put back as
// shipped at the next start, the damaged one kept beside it as "<name>.old"
// (then "<name>.old-2" …); the learner's files stay as they are, and what the
// learner deleted stays deleted.
TEST(CourseInstall, ADamagedStartFileIsPutBackAsShippedAndKeptBeside)
{
    TShippedCourse shipped(5000);
    test::TempFolder target;
    const QString course = target.Path() + QStringLiteral("mirelo");
    ASSERT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
    ASSERT_TRUE(QFile::remove(course + QStringLiteral("/Data/English1.zip")));
    target.Write(QStringLiteral("mirelo/Data/Results.odf"), "the learner's marks");

    struct TCase {
        const char* Change;
        QString File;
        std::function<QByteArray(QByteArray)> Damage;
        QString Kept;
    };
    const TCase cases[] = {
        { "cut short", QStringLiteral("Data/GUI.rsf"), [](QByteArray b) { return b.left(b.size() / 2); },
            QStringLiteral("Data/GUI.rsf.old") },
        { "a byte changed", QStringLiteral("Data/Main.gmf"),
            [](QByteArray b) {
                b[b.size() / 2] = char(b[b.size() / 2] ^ 0x40);
                return b;
            },
            QStringLiteral("Data/Main.gmf.old") },
        { "cut short again", QStringLiteral("Data/GUI.rsf"), [](QByteArray b) { return b.left(10); },
            QStringLiteral("Data/GUI.rsf.old-2") },
        { "longer", QStringLiteral("Data/Main.gmf"), [](QByteArray b) { return b + "more"; },
            QStringLiteral("Data/Main.gmf.old-2") },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        const QByteArray damaged = c.Damage(shipped.Files[c.File]);
        target.Write(QStringLiteral("mirelo/") + c.File, damaged);
        const TCoursePreparation next = PrepareCourse(course, shipped.Path());
        EXPECT_EQ(next.State, TCoursePreparation::TState::Installed) << InstallFailureMessage(next).toStdString();
        EXPECT_EQ(next.Install.Copied, 1);
        EXPECT_EQ(shipped.WholeIn(course), 3) << "all but the learner's table and the deleted archive";
        EXPECT_EQ(target.Read(QStringLiteral("mirelo/") + c.Kept), damaged);
        EXPECT_EQ(target.Read(QStringLiteral("mirelo/Data/Results.odf")), QByteArray("the learner's marks"));
        EXPECT_FALSE(QFileInfo::exists(course + QStringLiteral("/Data/English1.zip"))) << "stays deleted";
        EXPECT_EQ(Leftovers(course + QStringLiteral("/Data")), QStringList());
        EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Ready);
    }
}

// Where a damaged start file cannot be put back (the disk became read-only),
// the message names the file, its folder and the cause, and does not send
// the learner to reinstall the program, which never touches the course
// folder.
TEST(CourseInstall, AStartFileThatCannotBePutBackIsNamedWithItsFolderAndTheCause)
{
    const test::TSmallDisk disk(QStringLiteral("size=4m"));
    SKIP_UNLESS_MOUNTED(disk);
    TShippedCourse shipped(2000);
    ASSERT_EQ(PrepareCourse(disk.Path(), shipped.Path()).State, TCoursePreparation::TState::Installed);
    ASSERT_TRUE(QFile(disk.Path() + QStringLiteral("/Data/GUI.rsf")).resize(100));
    ASSERT_TRUE(disk.Remount(QStringLiteral("size=4m"), MS_RDONLY)) << std::strerror(errno);
    const TCoursePreparation broken = PrepareCourse(disk.Path(), shipped.Path());
    EXPECT_EQ(broken.State, TCoursePreparation::TState::Incomplete);
    EXPECT_EQ(broken.Install.Fault, TInstallFault::CannotWrite);
    EXPECT_TRUE(broken.Install.StartFile);
    const QString said = FirstLine(broken);
    EXPECT_TRUE(said.contains(QStringLiteral("GUI.rsf"))) << said.toStdString();
    EXPECT_TRUE(said.contains(disk.Path() + QStringLiteral("/Data"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("không ghi được"))) << said.toStdString();
    EXPECT_FALSE(SaysReinstall(broken));
}

// Whatever stands at the name earlier starts locked (".mirelo-install.lock"):
// the install locks the course folder itself, so it never opens, empties or
// follows what stands there, and installs.
TEST(CourseInstall, WhatStandsAtTheOldLockNameIsNeverOpened)
{
    TShippedCourse shipped(5000);
    const QByteArray marks = test::PatternBytes(777, 9);
    struct TCase {
        const char* Thing;
        std::function<bool(const QString& lock, const QString& outside, const QString& table)> Make;
    };
    const TCase cases[] = {
        { "a hard link to a file outside the course",
            [](const QString& lock, const QString& outside, const QString&) {
                return ::link(QFile::encodeName(outside).constData(), QFile::encodeName(lock).constData()) == 0;
            } },
        { "a hard link to the learner's table",
            [](const QString& lock, const QString&, const QString& table) {
                return ::link(QFile::encodeName(table).constData(), QFile::encodeName(lock).constData()) == 0;
            } },
        { "a symbolic link to a file outside the course",
            [](const QString& lock, const QString& outside, const QString&) { return QFile::link(outside, lock); } },
        { "a folder", [](const QString& lock, const QString&, const QString&) { return QDir().mkdir(lock); } },
        { "a read-only file of another user",
            [](const QString& lock, const QString&, const QString&) {
                return platform::SaveFileAtomic(lock, "theirs")
                    && ::chmod(QFile::encodeName(lock).constData(), 0444) == 0
                    && (::geteuid() != 0 || ::chown(QFile::encodeName(lock).constData(), 65534, 65534) == 0);
            } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Thing);
        test::TempFolder target, elsewhere;
        const QString course = target.Path() + QStringLiteral("mirelo");
        QDir().mkpath(course + QStringLiteral("/Data"));
        target.Write(QStringLiteral("mirelo/Data/Results.odf"), marks);
        elsewhere.Write(QStringLiteral("outside.txt"), "not the course's");
        ASSERT_TRUE(c.Make(course + QStringLiteral("/.mirelo-install.lock"), elsewhere.File(QStringLiteral("outside.txt")),
            course + QStringLiteral("/Data/Results.odf")));
        const TCoursePreparation first = PrepareCourse(course, shipped.Path());
        EXPECT_EQ(first.State, TCoursePreparation::TState::Installed) << InstallFailureMessage(first).toStdString();
        EXPECT_EQ(elsewhere.Read(QStringLiteral("outside.txt")), QByteArray("not the course's"));
        EXPECT_EQ(target.Read(QStringLiteral("mirelo/Data/Results.odf")), marks);
        EXPECT_EQ(shipped.WholeIn(course), 4);
    }
}

// A copy that takes a while with its file open, as on a slow disk.
bool SlowCopy(const QString& from, const QString& to)
{
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::optional<QByteArray> bytes = platform::ReadFileBounded(from, 1 << 24);
    return bytes && out.write(*bytes) == bytes->size() && out.flush();
}

// Five starts at once, with a folder at the name earlier starts locked: they
// take turns, one installs and the others find the course complete. Five
// installs at once without a lock (InstallCourse takes none) harm no other's
// copies either: a copy another put there first counts as copied, and a
// window's save under way beside a course file stays.
TEST(CourseInstall, StartsAtOnceHarmNoOtherStartsCopies)
{
    TShippedCourse shipped(20000);
    constexpr int kStarts = 5;
    {
        test::TempFolder target;
        const QString course = target.Path() + QStringLiteral("mirelo");
        ASSERT_TRUE(QDir().mkpath(course + QStringLiteral("/.mirelo-install.lock")));
        std::vector<TCoursePreparation> starts(kStarts);
        std::vector<std::thread> threads;
        for (int i = 0; i < kStarts; ++i)
            threads.emplace_back([&, i] { starts[size_t(i)] = PrepareCourse(course, shipped.Path(), TCourseFileCopy(SlowCopy)); });
        for (std::thread& t : threads)
            t.join();
        int installed = 0;
        for (const TCoursePreparation& start : starts) {
            EXPECT_NE(start.State, TCoursePreparation::TState::Incomplete) << InstallFailureMessage(start).toStdString();
            installed += start.State == TCoursePreparation::TState::Installed;
        }
        EXPECT_EQ(installed, 1);
        EXPECT_EQ(shipped.WholeIn(course), 5);
        EXPECT_EQ(Leftovers(course + QStringLiteral("/Data")), QStringList());
        EXPECT_TRUE(Marked(course));
    }
    {
        test::TempFolder target;
        const QString course = target.Path() + QStringLiteral("mirelo");
        QDir().mkpath(course + QStringLiteral("/Data"));
        target.Write(QStringLiteral("mirelo/Data/Main.gmf.tmp-Ab12Cd"), "a window's save under way");
        std::vector<TCourseInstallResult> installs(kStarts);
        std::vector<std::thread> threads;
        for (int i = 0; i < kStarts; ++i)
            threads.emplace_back([&, i] { installs[size_t(i)] = InstallCourse(shipped.Path(), course, SlowCopy); });
        for (std::thread& t : threads)
            t.join();
        for (const TCourseInstallResult& install : installs)
            EXPECT_TRUE(install.Ok) << install.Missing << " missing: " << InstallFaultText(install.Fault);
        EXPECT_EQ(shipped.WholeIn(course), 5);
        EXPECT_EQ(target.Read(QStringLiteral("mirelo/Data/Main.gmf.tmp-Ab12Cd")), QByteArray("a window's save under way"));
    }
}

// Moves the file or folder at linked to moved (on "another disk") and links
// it back.
void MoveAndLinkBack(const QString& linked, const QString& moved)
{
    ASSERT_TRUE(QDir().rename(linked, moved));
    ASSERT_TRUE(QFile::link(moved, linked));
}

// Links the learner made to files of the course (an archive or the resource
// package moved to another disk and linked back) count as those files: no
// start reports, replaces or writes through them, even where the file behind
// differs from the shipped one.
TEST(CourseInstall, ALinkToAFileCountsAsThatFileAndIsNeverWrittenThrough)
{
    for (const QString& name : { QStringLiteral("Data/English1.zip"), QStringLiteral("Data/GUI.rsf") }) {
        SCOPED_TRACE(name.toStdString());
        TShippedCourse shipped(5000);
        test::TempFolder target, otherDisk;
        const QString course = target.Path() + QStringLiteral("mirelo");
        ASSERT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
        const QString linked = course + u'/' + name;
        MoveAndLinkBack(linked, otherDisk.File(QStringLiteral("moved")));
        otherDisk.Write(QStringLiteral("moved"), shipped.Files[name] + "the learner's own bytes");
        const QStringList before = test::Listing(otherDisk.Path());
        // A start that looks at every file: the program comes with a new one.
        shipped.Add(QStringLiteral("Data/English3.zip"), test::PatternBytes(5000, 7));
        for (int start = 0; start < 2; ++start) {
            const TCoursePreparation next = PrepareCourse(course, shipped.Path());
            EXPECT_NE(next.State, TCoursePreparation::TState::Incomplete) << InstallFailureMessage(next).toStdString();
            EXPECT_TRUE(InstallFailureMessage(next).isEmpty());
        }
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        EXPECT_EQ(test::Listing(otherDisk.Path()), before) << "nothing written through the link";
        EXPECT_FALSE(QFileInfo::exists(linked + QStringLiteral(".old")));
        EXPECT_TRUE(Marked(course));
        EXPECT_EQ(shipped.WholeIn(course), 5);
    }
}

// The data folder moved to another disk and linked back is the data folder:
// a new program version that ships a new archive and a changed menu makes the
// archive in it and puts the menu back as for a folder in place, the old one
// kept beside it; the learner's files there stay as they are, and the install
// is marked complete only then. A menu the learner deleted behind the link is
// put back as well.
TEST(CourseInstall, ALinkedDataFolderTakesAnUpdateAsTheFolderItself)
{
    TShippedCourse shipped(5000);
    test::TempFolder target, otherDisk;
    const QString course = target.Path() + QStringLiteral("mirelo");
    ASSERT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
    const QString moved = otherDisk.File(QStringLiteral("Data"));
    MoveAndLinkBack(course + QStringLiteral("/Data"), moved);
    otherDisk.Write(QStringLiteral("Data/Results.odf"), "the learner's marks");
    const QByteArray oldMenu = shipped.Files[QStringLiteral("Data/Main.gmf")];
    const QString oldMark = QString::fromUtf8(*platform::ReadFileBounded(
        course + u'/' + QString::fromUtf16(InstallMarkName), 4096));

    shipped.Add(QStringLiteral("Data/English3.zip"), test::PatternBytes(5000, 7));
    shipped.Add(QStringLiteral("Data/Main.gmf"), test::PatternBytes(950, 8));
    const TCoursePreparation update = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(update.State, TCoursePreparation::TState::Installed) << InstallFailureMessage(update).toStdString();
    EXPECT_EQ(update.Install.Copied, 2);
    EXPECT_TRUE(QFileInfo(course + QStringLiteral("/Data")).isSymLink());
    EXPECT_EQ(otherDisk.Read(QStringLiteral("Data/English3.zip")), shipped.Files[QStringLiteral("Data/English3.zip")]);
    EXPECT_EQ(otherDisk.Read(QStringLiteral("Data/Main.gmf")), shipped.Files[QStringLiteral("Data/Main.gmf")]);
    EXPECT_EQ(otherDisk.Read(QStringLiteral("Data/Main.gmf.old")), oldMenu);
    EXPECT_EQ(otherDisk.Read(QStringLiteral("Data/Results.odf")), QByteArray("the learner's marks"));
    EXPECT_NE(QString::fromUtf8(*platform::ReadFileBounded(course + u'/' + QString::fromUtf16(InstallMarkName), 4096)),
        oldMark);
    EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Ready);

    ASSERT_TRUE(QFile::remove(moved + QStringLiteral("/Main.gmf")));
    const TCoursePreparation repaired = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(repaired.State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(otherDisk.Read(QStringLiteral("Data/Main.gmf")), shipped.Files[QStringLiteral("Data/Main.gmf")]);
    EXPECT_EQ(Leftovers(moved), QStringList());
}

// A link the course needs that leads to a place that is not there (the disk
// it leads to is not connected, and its bare mount point stands empty): the
// course folder itself, the data folder, or a start file. The start tells
// that the link leads nowhere, naming both, and neither advises renaming or
// removing it nor reinstalling; nothing is made where it leads, and no mark
// is written. Once the disk is back, the next start finds the course. An
// archive linked that way is no concern of the start: opening its volume
// tells that the archive cannot be opened.
TEST(CourseInstall, ALinkThatLeadsNowhereIsToldAndNothingIsMadeWhereItLeads)
{
    struct TCase {
        const char* What;
        QString Linked; // relative to the course folder's parent
        bool Installed; // the course was complete before the disk went
        bool Told;
    };
    const TCase cases[] = {
        { "the course folder", QStringLiteral("mirelo"), false, true },
        { "the course folder, installed", QStringLiteral("mirelo"), true, true },
        { "the data folder", QStringLiteral("mirelo/Data"), true, true },
        { "the resource package", QStringLiteral("mirelo/Data/GUI.rsf"), true, true },
        { "the menu", QStringLiteral("mirelo/Data/Main.gmf"), true, true },
        { "an archive", QStringLiteral("mirelo/Data/English1.zip"), true, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TShippedCourse shipped(5000);
        test::TempFolder target, mountPoint;
        const QString course = target.Path() + QStringLiteral("mirelo");
        const QString linked = target.Path() + c.Linked;
        const QString away = mountPoint.File(QStringLiteral("moved"));
        if (c.Installed) {
            ASSERT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
            MoveAndLinkBack(linked, away);
        } else {
            ASSERT_TRUE(QDir().mkpath(away)); // a new folder on the other disk
            ASSERT_TRUE(QFile::link(away, linked));
        }
        const QString disk = mountPoint.File(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().rename(away, disk)); // unplugged: the mount point stands empty
        const QStringList before = test::Listing(target.Path());
        for (const std::optional<QString>& source : { std::optional<QString>(shipped.Path()), std::optional<QString>() }) {
            SCOPED_TRACE(source ? "with the shipped course" : "without one");
            const TCoursePreparation start = PrepareCourse(course, source);
            EXPECT_EQ(QDir(mountPoint.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList { QStringLiteral("disk") })
                << "nothing made where it leads";
            EXPECT_EQ(test::Listing(target.Path()), before);
            if (!c.Told) {
                EXPECT_TRUE(InstallFailureMessage(start).isEmpty()) << InstallFailureMessage(start).toStdString();
                continue;
            }
            EXPECT_EQ(start.State, TCoursePreparation::TState::Incomplete);
            EXPECT_EQ(start.Install.Fault, TInstallFault::LinkLeadsNowhere);
            EXPECT_EQ(start.Install.Where, linked);
            EXPECT_EQ(start.Install.LeadsTo, away);
            const QString said = InstallFailureMessage(start);
            EXPECT_TRUE(FirstLine(start).contains(linked + QStringLiteral(" dẫn tới ") + away)) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("kết nối"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("đổi tên")) || said.contains(QStringLiteral("chuyển nó")))
                << said.toStdString();
            EXPECT_FALSE(SaysReinstall(start));
        }
        ASSERT_TRUE(QDir().rename(disk, away)); // plugged in again
        const TCoursePreparation back = PrepareCourse(course, shipped.Path());
        EXPECT_TRUE(back.State == TCoursePreparation::TState::Ready
            || back.State == TCoursePreparation::TState::Installed)
            << InstallFailureMessage(back).toStdString();
        EXPECT_TRUE(CourseInstalled(course));
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
    }
    // A link that leads round in a loop leads nowhere as well.
    TShippedCourse shipped(2000);
    test::TempFolder target;
    const QString data = target.File(QStringLiteral("mirelo/Data"));
    ASSERT_TRUE(QDir().mkpath(target.File(QStringLiteral("mirelo"))));
    ASSERT_TRUE(QFile::link(data, data));
    const TCoursePreparation loop = PrepareCourse(target.File(QStringLiteral("mirelo")), shipped.Path());
    EXPECT_EQ(loop.Install.Fault, TInstallFault::LinkLeadsNowhere);
    EXPECT_EQ(loop.Install.Where, data);
    EXPECT_FALSE(SaysReinstall(loop));
}

// A chain of links that leads nowhere names the place that is not there: the
// last link's target, not a link on the way that is there.
TEST(CourseInstall, AChainOfLinksThatLeadsNowhereNamesThePlaceThatIsMissing)
{
    TShippedCourse shipped(2000);
    test::TempFolder target;
    const QString course = target.File(QStringLiteral("mirelo"));
    const QString shortcut = target.File(QString::fromUtf8("lối tắt 1"));
    ASSERT_TRUE(QDir().mkpath(target.File(QString::fromUtf8("Ổ đĩa ngoài"))));
    // A relative link, as a file manager makes it.
    ASSERT_EQ(::symlink(QFile::encodeName(QString::fromUtf8("./Ổ đĩa ngoài/../Ổ đĩa ngoài/Tiếng Anh của bé")).constData(),
                  QFile::encodeName(shortcut).constData()),
        0);
    ASSERT_TRUE(QFile::link(shortcut, course));
    const TCoursePreparation start = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(start.Install.Fault, TInstallFault::LinkLeadsNowhere);
    EXPECT_EQ(start.Install.Where, course);
    EXPECT_EQ(start.Install.LeadsTo, target.File(QString::fromUtf8("Ổ đĩa ngoài/Tiếng Anh của bé")));
}

// Where a folder of the course cannot be made, the message names the real
// cause and a folder that exists: no free inodes under parent folders a new
// account does not have yet, a read-only disk under the course folder's
// missing parents, a file where the data folder (or the course folder)
// belongs, which is never removed.
TEST(CourseInstall, AFolderThatCannotBeMadeIsToldWithTheRealCauseAndAFolderThatExists)
{
    TShippedCourse shipped(2000);
    {
        // Inodes for the root and one folder.
        const test::TSmallDisk disk(QStringLiteral("size=4m,nr_inodes=2"));
        SKIP_UNLESS_MOUNTED(disk);
        const TCoursePreparation first = PrepareCourse(disk.Path() + QStringLiteral("/local/share/mirelo"), shipped.Path());
        EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(first.Install.Fault, TInstallFault::NoFileSlots);
        EXPECT_TRUE(FirstLine(first).contains(QStringLiteral("số tệp tối đa"))) << FirstLine(first).toStdString();
    }
    {
        const test::TSmallDisk disk(QStringLiteral("size=4m"));
        SKIP_UNLESS_MOUNTED(disk);
        ASSERT_TRUE(disk.Remount(QStringLiteral("size=4m"), MS_RDONLY)) << std::strerror(errno);
        const TCoursePreparation first = PrepareCourse(disk.Path() + QStringLiteral("/new/mirelo"), shipped.Path());
        EXPECT_EQ(first.Install.Fault, TInstallFault::CannotWrite);
        EXPECT_EQ(first.Install.Where, disk.Path());
    }
    test::TempFolder target;
    ASSERT_TRUE(QDir().mkpath(target.File(QStringLiteral("mirelo"))));
    target.Write(QStringLiteral("mirelo/Data"), "the learner's file");
    target.Write(QStringLiteral("taken"), "the learner's file");
    const QString cases[][2] = {
        { target.File(QStringLiteral("mirelo")), target.File(QStringLiteral("mirelo/Data")) },
        { target.File(QStringLiteral("taken/mirelo")), target.File(QStringLiteral("taken")) },
    };
    for (const auto& [course, file] : cases) {
        SCOPED_TRACE(file.toStdString());
        const TCoursePreparation first = PrepareCourse(course, shipped.Path());
        EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(first.Install.Fault, TInstallFault::FileInPlace);
        EXPECT_EQ(first.Install.Where, file);
        EXPECT_TRUE(FirstLine(first).contains(QStringLiteral("tệp nằm ở chỗ của thư mục ") + file))
            << FirstLine(first).toStdString();
        EXPECT_FALSE(SaysReinstall(first));
        EXPECT_EQ(platform::ReadFileBounded(file, 100), QByteArray("the learner's file"));
    }
}

// A course folder kept inside the shipped one is not copied into itself.
TEST(CourseInstall, ACourseFolderInsideTheShippedOneIsNotCopiedIntoItself)
{
    TShippedCourse shipped(2000);
    const QString course = shipped.Path() + QStringLiteral("/inner");
    EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
    for (int start = 0; start < 2; ++start)
        EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Ready);
    EXPECT_EQ(shipped.WholeIn(course), 5);
    EXPECT_FALSE(QFileInfo::exists(course + QStringLiteral("/inner")));
}

// Installed files get the mode a new file gets under the user's umask, as
// any copy does.
TEST(CourseInstall, InstalledFilesGetTheUsualModeUnderTheUmask)
{
    TShippedCourse shipped(2000);
    for (const mode_t mask : { mode_t(022), mode_t(027) }) {
        SCOPED_TRACE(mask);
        test::TempFolder target;
        const QString course = target.Path() + QStringLiteral("mirelo");
        const mode_t old = ::umask(mask);
        const TCoursePreparation first = PrepareCourse(course, shipped.Path());
        ::umask(old);
        ASSERT_EQ(first.State, TCoursePreparation::TState::Installed);
        for (const auto& [name, bytes] : shipped.Files) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(course + u'/' + name).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << name.toStdString();
        }
    }
}

// The sample course the build writes beside the program gets the usual modes
// under the umask, so another user of the computer can install from it.
TEST(CourseInstall, TheSampleCourseIsWrittenWithTheUsualModes)
{
    RegisterObjectKinds();
    test::TempFolder source;
    const mode_t old = ::umask(022);
    const bool written = course::WriteSampleCourse(source.Path());
    ::umask(old);
    ASSERT_TRUE(written);
    QDirIterator it(source.Path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0755u : 0644u) << path.toStdString();
        files += S_ISREG(st.st_mode);
    }
    EXPECT_GE(files, 5);
}

// Asked to stop (a quit signal) while it installs, a start ends before its
// next file: what it copied stays, no mark is written, nothing is reported,
// and the next start completes the install.
TEST(CourseInstall, AStartAskedToStopEndsBeforeItsNextFile)
{
    TShippedCourse shipped(2000);
    test::TempFolder target;
    const QString course = target.Path() + QStringLiteral("mirelo");
    int copies = 0;
    TInstallHooks hooks;
    hooks.Copy = [&](const QString& from, const QString& to) {
        ++copies;
        return QFile::remove(to) && QFile::copy(from, to);
    };
    hooks.Stop = [&] { return copies == 2; };
    const TCoursePreparation stopped = PrepareCourse(course, shipped.Path(), hooks);
    EXPECT_EQ(stopped.State, TCoursePreparation::TState::Stopped);
    EXPECT_TRUE(InstallFailureMessage(stopped).isEmpty());
    EXPECT_EQ(copies, 2);
    EXPECT_FALSE(Marked(course));
    EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(shipped.WholeIn(course), 5);
}

// A quit signal during the copy of a large archive ends the start between two
// pieces of the copy, not after the file: the unfinished copy is removed, the
// archive is not there under its name, no mark is written, and the next
// start completes the install.
TEST(CourseInstall, AStartAskedToStopEndsInTheMiddleOfALargeCopy)
{
    TShippedCourse shipped(2000);
    shipped.Add(QStringLiteral("Data/English5.zip"), test::PatternBytes(6 << 20, 5));
    test::TempFolder target;
    const QString course = target.Path() + QStringLiteral("mirelo");
    // Asked once the copy of the archive is a megabyte on.
    int64_t copiedWhenStopped = -1;
    TInstallHooks hooks;
    hooks.Stop = [&] {
        if (copiedWhenStopped >= 0)
            return true;
        for (const QString& name : Leftovers(course + QStringLiteral("/Data"))) {
            const int64_t size = QFileInfo(course + QStringLiteral("/Data/") + name).size();
            if (size >= (1 << 20)) {
                copiedWhenStopped = size;
                return true;
            }
        }
        return false;
    };
    const TCoursePreparation stopped = PrepareCourse(course, shipped.Path(), hooks);
    EXPECT_EQ(stopped.State, TCoursePreparation::TState::Stopped);
    EXPECT_TRUE(InstallFailureMessage(stopped).isEmpty());
    EXPECT_GT(copiedWhenStopped, 0);
    EXPECT_LT(copiedWhenStopped, 6 << 20) << "stopped before the copy was whole";
    EXPECT_EQ(Leftovers(course + QStringLiteral("/Data")), QStringList()) << "the unfinished copy is removed";
    EXPECT_FALSE(QFileInfo::exists(course + QStringLiteral("/Data/English5.zip")));
    EXPECT_FALSE(Marked(course));
    EXPECT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);
    EXPECT_EQ(shipped.WholeIn(course), 6);
}

// Two program versions with different menus share one course folder and start
// in turn: each puts its own menu back, but a menu already kept beside it is
// not kept again, so the kept copies stay two however often they alternate.
TEST(CourseInstall, TwoProgramVersionsInTurnKeepEachOtherStartFileOnce)
{
    TShippedCourse first(2000), second(2000);
    second.Add(QStringLiteral("Data/Main.gmf"), test::PatternBytes(900, 11));
    test::TempFolder target;
    const QString course = target.Path() + QStringLiteral("mirelo");
    for (int start = 0; start < 8; ++start) {
        SCOPED_TRACE(start);
        const TShippedCourse& version = start % 2 ? second : first;
        const TCoursePreparation next = PrepareCourse(course, version.Path());
        EXPECT_EQ(next.State, TCoursePreparation::TState::Installed) << InstallFailureMessage(next).toStdString();
        EXPECT_EQ(version.WholeIn(course), 5);
    }
    QStringList kept = QDir(course + QStringLiteral("/Data")).entryList({ QStringLiteral("Main.gmf.old*") }, QDir::Files);
    EXPECT_EQ(kept, (QStringList { QStringLiteral("Main.gmf.old"), QStringLiteral("Main.gmf.old-2") }));
    EXPECT_EQ(target.Read(QStringLiteral("mirelo/Data/Main.gmf.old")), first.Files[QStringLiteral("Data/Main.gmf")]);
    EXPECT_EQ(target.Read(QStringLiteral("mirelo/Data/Main.gmf.old-2")), second.Files[QStringLiteral("Data/Main.gmf")]);
}

// Runs work on a thread of its own without the rights that read any file
// whatever its mode (a root's CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH:
// capabilities belong to each thread), so that a file of mode 000 cannot be
// read there, as for any user. False when they could not be dropped.
bool AsAnyUser(const std::function<void()>& work)
{
    bool dropped = false;
    std::thread([&] {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct caps[2] {};
        if (::syscall(SYS_capget, &header, caps) != 0)
            return;
        for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            caps[cap / 32].effective &= ~(1u << (cap % 32));
        if (::syscall(SYS_capset, &header, caps) != 0)
            return;
        dropped = true;
        work();
    }).join();
    return dropped;
}

// A shipped file that its user cannot read (mode 000, a course owned by
// another user) is the shipped course's fault: the message names the file,
// the system's cause and asks for the right to read it, without blaming the
// course folder or sending the learner to reinstall.
TEST(CourseInstall, AShippedFileThatCannotBeReadIsToldAsTheShippedCoursesFault)
{
    for (const QString& name : { QStringLiteral("Data/English2.zip"), QStringLiteral("Data/GUI.rsf") }) {
        SCOPED_TRACE(name.toStdString());
        TShippedCourse shipped(5000);
        const QString file = shipped.Path() + u'/' + name;
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
        test::TempFolder target;
        const QString course = target.Path() + QStringLiteral("mirelo");
        TCoursePreparation first;
        ASSERT_TRUE(AsAnyUser([&] { first = PrepareCourse(course, shipped.Path()); }));
        EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
        EXPECT_EQ(first.Install.Fault, TInstallFault::SourceUnreadable);
        EXPECT_EQ(first.Install.Where, file);
        EXPECT_EQ(first.Install.Error, EACCES);
        EXPECT_EQ(first.Install.Missing, 1);
        EXPECT_EQ(first.Install.StartFile, name.endsWith(QStringLiteral("GUI.rsf")));
        const QString said = InstallFailureMessage(first);
        EXPECT_TRUE(FirstLine(first).contains(file)) << said.toStdString();
        EXPECT_TRUE(FirstLine(first).contains(QStringLiteral("bộ cài đặt"))) << said.toStdString();
        EXPECT_TRUE(FirstLine(first).contains(platform::SystemErrorText(EACCES))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("không ghi được"))) << said.toStdString();
        EXPECT_FALSE(SaysReinstall(first)) << said.toStdString();
        EXPECT_EQ(Leftovers(course + QStringLiteral("/Data")), QStringList());
        EXPECT_FALSE(Marked(course));
    }
}

// A course folder that holds its data folder as "data": the install uses it,
// the data module too, and the learner's table there is the one read; no
// second data folder is made and the next start copies nothing.
TEST(CourseInstall, ADataFolderInAnotherLetterCaseIsTheOneTheProgramUses)
{
    TShippedCourse shipped(5000);
    test::TempFolder target;
    const QString course = target.Path() + QStringLiteral("mirelo");
    QDir().mkpath(course + QStringLiteral("/data"));
    target.Write(QStringLiteral("mirelo/data/results.odf"), "the learner's marks");
    ASSERT_EQ(PrepareCourse(course, shipped.Path()).State, TCoursePreparation::TState::Installed);

    TMainDataObj data(course);
    EXPECT_EQ(data.DataAlias().Folder(), course + QStringLiteral("/data"));
    EXPECT_EQ(data.AppAlias().ResolveContentFile(QStringLiteral("Results.odf")),
        course + QStringLiteral("/data/results.odf"));
    EXPECT_TRUE(QFileInfo::exists(data.GUIFilename()));
    EXPECT_EQ(QDir(course).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { QStringLiteral("data") });
    const TCoursePreparation next = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(next.State, TCoursePreparation::TState::Ready);
    EXPECT_EQ(target.Read(QStringLiteral("mirelo/data/results.odf")), QByteArray("the learner's marks"));
}

// The first start on a disk that fills, with the sample course and the main
// window: the program's own files come first, so the menu opens and the
// message tells of the space; on a disk too small even for the keyboards'
// resource package, the window tells the same in place of the message of a
// damaged installation, and closes.
class CourseInstallWindow : public test::MainWindowFixture {
protected:
    // The sample course ships from a folder of its own.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(course::WriteSampleCourse(Source.Path()));
    }
    // The course folder (Course) becomes a small disk of pages 4 KiB pages.
    const test::TSmallDisk& Disk(int64_t pages)
    {
        FDisk = std::make_unique<test::TSmallDisk>(QStringLiteral("size=%1k").arg(pages * 4), Course.Path());
        return *FDisk;
    }
    // Pages a file of the sample course takes.
    int64_t Pages(const QString& name) const { return (platform::FileSize(Source.File(name)) + 4095) / 4096; }
    QString SourcePath() const { return QDir::cleanPath(Source.Path()); }
    QString CoursePath() const { return QDir::cleanPath(Course.Path()); }

    test::TempFolder Source;

private:
    std::unique_ptr<test::TSmallDisk> FDisk; // let go after the window
};

TEST_F(CourseInstallWindow, OnAFullDiskTheMenuOpensAndTheMessageTellsOfTheSpace)
{
    // Room for the largest archive and a little more, not for the whole
    // course: copied first, the archive would leave no room for the
    // program's own files.
    const int64_t archive = Pages(QStringLiteral("Data/English1.zip"));
    const int64_t rest = Pages(QStringLiteral("Data/GUI.rsf")) + Pages(QStringLiteral("Data/Main.gmf"))
        + Pages(QStringLiteral("Data/results.odf")) + Pages(QStringLiteral("Data/English2.zip"));
    ASSERT_LE(rest, archive + 2);
    ASSERT_GT(rest, Pages(QStringLiteral("Data/English2.zip")) + 2);
    const test::TSmallDisk& disk = Disk(archive + 2);
    SKIP_UNLESS_MOUNTED(disk);
    const TCoursePreparation first = PrepareCourse(CoursePath(), SourcePath());
    ASSERT_EQ(first.State, TCoursePreparation::TState::Incomplete);
    EXPECT_EQ(first.Install.Fault, TInstallFault::NoSpace);
    EXPECT_EQ(first.Install.Missing, 1);

    TMainFrmOptions options;
    options.StartNotice = InstallFailureMessage(first);
    Make(options);
    Advance(4300);
    EXPECT_TRUE(Window->PlayerStarted()) << "the menu plays";
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), FirstLine(first));
    EXPECT_TRUE(Window->MessageBox()->MessageLabel().Text().contains(QStringLiteral("chỗ trống")));
}

TEST_F(CourseInstallWindow, OnADiskTooSmallForTheResourcePackageTheWindowTellsOfTheSpaceAndCloses)
{
    const test::TSmallDisk& disk = Disk(Pages(QStringLiteral("Data/GUI.rsf")) - 1);
    SKIP_UNLESS_MOUNTED(disk);
    const TCoursePreparation first = PrepareCourse(CoursePath(), SourcePath());
    ASSERT_EQ(first.State, TCoursePreparation::TState::Incomplete);
    EXPECT_EQ(first.Install.Fault, TInstallFault::NoSpace);

    TMainFrmOptions options;
    options.StartNotice = InstallFailureMessage(first);
    Make(options);
    Advance(2100);
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), FirstLine(first));
    EXPECT_NE(Window->MessageBox()->MessageLabel().Text(),
        strings::ResourceString(strings::InstallError).section(u'\n', 0, 0));
    const TRectF r = Window->MessageBox()->Button(0).AbsoluteRect();
    Click({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    EXPECT_TRUE(Window->Closed());
}

// The program's own files moved to another disk and linked back by the
// learner (the resource package, and the menu under a name in another letter
// case): the start counts them as there, and the window opens them through
// the links, so the keyboards load and the menu plays without a message.
class LearnersLinksWindow : public test::MainWindowFixture {};

TEST_F(LearnersLinksWindow, TheProgramsOwnFilesAreOpenedThroughTheLearnersLinks)
{
    test::TempFolder otherDisk;
    const QString data = Course.Path() + QStringLiteral("Data/");
    MoveAndLinkBack(data + QStringLiteral("GUI.rsf"), otherDisk.File(QStringLiteral("GUI.rsf")));
    ASSERT_TRUE(QDir().rename(data + QStringLiteral("Main.gmf"), otherDisk.File(QStringLiteral("menu.gmf"))));
    ASSERT_TRUE(QFile::link(otherDisk.File(QStringLiteral("menu.gmf")), data + QStringLiteral("main.gmf")));
    const TCoursePreparation start = PrepareCourse(Course.Path(), std::nullopt);
    EXPECT_EQ(start.State, TCoursePreparation::TState::Ready);

    Make();
    Advance(4300);
    EXPECT_TRUE(Window->PlayerStarted());
    EXPECT_FALSE(Window->Closed());
    EXPECT_TRUE(Window->MessageBox() == nullptr || !Window->MessageBox()->Visible())
        << Window->MessageBox()->MessageLabel().Text().toStdString();
    EXPECT_EQ(SceneName(), QStringLiteral("main.gmf"));
}

} // namespace
} // namespace mirelo
