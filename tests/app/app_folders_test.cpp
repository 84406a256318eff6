// The course folder and the first start that installs a course into it.

#include "app/app_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/mount.h>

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
    // any letter case).
    int WholeIn(const QString& course) const
    {
        int whole = 0;
        for (const auto& [name, bytes] : Files) {
            const std::optional<QString> path = platform::ResolveInFolder(name, course + u'/');
            whole += path && platform::ReadFileBounded(*path, 1 << 24) == bytes;
        }
        return whole;
    }

    test::TempFolder Source;
    std::map<QString, QByteArray> Files;
};

// Names of the files left in a folder that are no course file: temporary
// copies.
QStringList Leftovers(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString& n) { return !n.contains(QStringLiteral(".tmp-")) && !n.endsWith(QStringLiteral(".part")); });
    return names;
}

bool Marked(const QString& course) { return QFileInfo::exists(course + u'/' + QString::fromUtf16(InstallMarkName)); }

// The first start on a nearly full disk: a volume archive does not fit. The
// start says so (for want of space) and the menu is there; once space is
// freed, the next start copies what is missing and keeps the learner's marks.
TEST(CourseInstall, AnInstallCutShortByAFullDiskIsReportedAndCompletedWhenThereIsSpace)
{
    test::TempFolder mountPoint;
    const QByteArray where = QFile::encodeName(QDir::cleanPath(mountPoint.Path()));
    // 100 pages of 4 KiB: room for one of the two archives of 300 KB.
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=400k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct TUnmount {
        QByteArray Where;
        ~TUnmount() { ::umount2(Where.constData(), MNT_DETACH); }
    } unmount { where };

    TShippedCourse shipped(300 * 1024);
    const QString course = QDir::cleanPath(mountPoint.File(QStringLiteral("mirelo")));
    const TCoursePreparation first = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(first.State, TCoursePreparation::TState::Incomplete);
    EXPECT_TRUE(first.Install.NoSpace);
    EXPECT_EQ(first.Install.Missing, 1);
    EXPECT_EQ(first.Install.Copied, 4);
    EXPECT_TRUE(CourseInstalled(course)) << "the menu is there";
    EXPECT_EQ(shipped.WholeIn(course), 4) << "what is there is whole";
    EXPECT_EQ(Leftovers(course + QStringLiteral("/Data")), QStringList());
    EXPECT_FALSE(Marked(course));
    const QStringList message = InstallFailureMessage(first).split(u'\n');
    ASSERT_EQ(message.size(), 2);
    EXPECT_TRUE(message[0].contains(QStringLiteral("chỗ trống"))) << message[0].toStdString();

    // The learner works meanwhile; then space is freed.
    ASSERT_TRUE(platform::SaveFileAtomic(course + QStringLiteral("/Data/Results.odf"), "marks of a week"));
    const TCoursePreparation still = PrepareCourse(course, shipped.Path());
    EXPECT_EQ(still.State, TCoursePreparation::TState::Incomplete) << "reported again while there is no room";
    ASSERT_EQ(::mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=4m"), 0)
        << std::strerror(errno);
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
// install that was stopped go; once complete, what the learner deletes stays
// deleted until another course is shipped.
TEST(CourseInstall, ACopyThatFailsIsReportedAndALaterStartCompletesTheInstall)
{
    TShippedCourse shipped(5000);
    test::TempFolder target;
    const QString course = QDir::cleanPath(target.File(QStringLiteral("mirelo")));
    QDir().mkpath(course + QStringLiteral("/data"));
    target.Write(QStringLiteral("mirelo/data/RESULTS.odf"), "the learner's marks");
    target.Write(QStringLiteral("mirelo/data/Main.gmf.tmp-Ab12Cd"), "half a menu");
    target.Write(QStringLiteral("mirelo/data/Main.gmf.part"), "half a menu");
    target.Write(QStringLiteral("mirelo/data/notes.tmp-Ab12Cd"), "the learner's own file");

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
    EXPECT_FALSE(first.Install.NoSpace);
    EXPECT_EQ(first.Install.Missing, 1);
    EXPECT_EQ(copied, (QStringList { QStringLiteral("English1.zip"), QStringLiteral("English2.zip"),
                          QStringLiteral("GUI.rsf"), QStringLiteral("Main.gmf") }));
    QStringList names = QDir(course + QStringLiteral("/data")).entryList(QDir::Files | QDir::Hidden);
    names.sort(Qt::CaseSensitive);
    EXPECT_EQ(names, (QStringList { QStringLiteral("English1.zip"), QStringLiteral("GUI.rsf"), QStringLiteral("Main.gmf"),
            QStringLiteral("RESULTS.odf"), QStringLiteral("notes.tmp-Ab12Cd") }));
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

TEST(CourseInstall, WithoutASourceACourseFolderIsReadyWhenItHoldsAMenu)
{
    test::TempFolder course;
    EXPECT_EQ(PrepareCourse(course.Path(), std::nullopt).State, TCoursePreparation::TState::NoCourse);
    QDir().mkpath(course.File(QStringLiteral("Data")));
    course.Write(QStringLiteral("Data/Main.gmf"), "menu");
    const TCoursePreparation ready = PrepareCourse(course.Path(), std::nullopt);
    EXPECT_EQ(ready.State, TCoursePreparation::TState::Ready);
    EXPECT_TRUE(InstallFailureMessage(ready).isEmpty());
}

} // namespace
} // namespace mirelo
