// The course folder and the first start that installs a course into it.

#include "app/app_folders.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(InstallCourse(source.File(QStringLiteral("Data/..")), target.File(QStringLiteral("course"))));
    EXPECT_TRUE(CourseInstalled(target.File(QStringLiteral("course"))));
    EXPECT_EQ(target.Read(QStringLiteral("course/Data/Main.gmf")), QByteArray("menu"));
    EXPECT_EQ(target.Read(QStringLiteral("course/Data/English1.zip")), QByteArray("mine"));
    EXPECT_EQ(target.Read(QStringLiteral("course/secret")), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo::exists(target.File(QStringLiteral("course/Data/link"))));
    EXPECT_TRUE(QDir(target.File(QStringLiteral("course/Data"))).entryList({ QStringLiteral("*.part") }, QDir::Files).isEmpty());
}

TEST(AppFolders, AMenuSceneInAnyLetterCaseMeansACourseIsThere)
{
    test::TempFolder course;
    QDir().mkpath(course.File(QStringLiteral("data")));
    course.Write(QStringLiteral("data/MAIN.GMF"), "menu");
    EXPECT_TRUE(CourseInstalled(course.Path()));
    EXPECT_EQ(FindCourseSource(course.Path()), QDir::cleanPath(course.Path()));
}

} // namespace
} // namespace mirelo
