// The data module: the course's folders, the resource package and the
// four-file rule of an installed volume.

#include "app/main_data.h"
#include "graphics/resource_file.h"
#include "odf/odf_comps.h"
#include "support/test_support.h"

#include "../graphics/dex_builders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Each test gets its own empty temporary course folder in Course, and Touch fills it with
// placeholder files before a TMainDataObj is built over it.
class MainDataTest : public ::testing::Test {
protected:
    // Empty files at the given paths below the course folder.
    void Touch(const QStringList& names)
    {
        for (const QString& name : names) {
            // Parent folders are made first so that nested names such as "English1/User.gmf" can
            // be written.
            QDir().mkpath(QFileInfo(Course.File(name)).absolutePath());
            // One byte is enough, since these tests depend only on whether a file exists, not on
            // what it holds.
            Course.Write(name, QByteArray("x"));
        }
    }

    test::TempFolder Course;
};

TEST_F(MainDataTest, FoldersLieInTheCourseFolderWithTheVolumesBesideData)
{
    // The module is built from the course folder alone. Main.gmf and GUI.rsf resolve into Data,
    // and each volume's folder EnglishN sits beside Data.
    TMainDataObj data(Course.Path());
    EXPECT_EQ(data.AppAlias().GetFullPath(QStringLiteral("Main.gmf")), Course.File(QStringLiteral("Data/Main.gmf")));
    EXPECT_EQ(data.DataAlias().Folder(), Course.File(QStringLiteral("Data")));
    EXPECT_EQ(data.PathEnglish(4)->Folder(), Course.File(QStringLiteral("English4")));
    // Volume numbers 0 and 6 lie outside the volumes, so no alias is returned for them.
    EXPECT_EQ(data.PathEnglish(0), nullptr);
    EXPECT_EQ(data.PathEnglish(6), nullptr);
    EXPECT_EQ(data.GUIFilename(), Course.File(QStringLiteral("Data/GUI.rsf")));
    EXPECT_EQ(data.ContentFolders().size(), 6);
    // The instructions file starts inactive, but its name is already set.
    EXPECT_FALSE(data.odfInfo().Active());
    EXPECT_EQ(data.odfInfo().Filename(), QStringLiteral("Instructions.oda"));
}

TEST_F(MainDataTest, CreatingTheModuleMakesTheDataFolder)
{
    // The folder must be absent beforehand, or the next check would pass without the constructor
    // making it.
    ASSERT_FALSE(QFileInfo(Course.File(QStringLiteral("Data"))).exists());
    TMainDataObj data(Course.Path());
    EXPECT_TRUE(QFileInfo(Course.File(QStringLiteral("Data"))).isDir());
}

TEST_F(MainDataTest, AVolumeIsInstalledWhenItsFolderHoldsAllFourFiles)
{
    struct TCase {
        const char* What;
        int32_t Volume;
        QStringList Files; // below the course folder
        bool Available;
    };
    // A volume counts only when its folder holds User.gmf, its own EnglishN.gmf, globals.gmf and
    // music.mp3. Extra files are allowed and letter case is ignored. A scene named for another
    // volume, the unfinished-unpack mark, or a number beyond the volumes makes it unavailable.
    const std::vector<TCase> cases {
        { "no folder", 1, {}, false },
        { "all four", 1, { "English1/User.gmf", "English1/English1.gmf", "English1/globals.gmf", "English1/music.mp3" },
            true },
        { "all four and more", 2,
            { "English2/User.gmf", "English2/English2.gmf", "English2/globals.gmf", "English2/music.mp3",
                "English2/extra.dex", "English2/a.ver" },
            true },
        { "without its own scene", 3, { "English3/User.gmf", "English3/globals.gmf", "English3/music.mp3" }, false },
        { "another volume's scene", 3,
            { "English3/User.gmf", "English3/English2.gmf", "English3/globals.gmf", "English3/music.mp3" }, false },
        { "without the music", 4, { "English4/User.gmf", "English4/English4.gmf", "English4/globals.gmf" }, false },
        { "names in other letter case", 5,
            { "English5/user.GMF", "English5/ENGLISH5.gmf", "English5/Globals.gmf", "English5/Music.MP3" }, true },
        { "all four, of an unpack cut short", 4,
            { "English4/User.gmf", "English4/English4.gmf", "English4/globals.gmf", "English4/music.mp3",
                "English4/.unzip-unfinished" },
            false },
        { "volume 6 does not exist", 6,
            { "English6/User.gmf", "English6/English6.gmf", "English6/globals.gmf", "English6/music.mp3" }, false },
    };
    for (const TCase& c : cases) {
        // A fresh folder per case keeps one case's files from counting for the next.
        test::TempFolder course;
        for (const QString& name : c.Files) {
            QDir().mkpath(QFileInfo(course.File(name)).absolutePath());
            course.Write(name, QByteArray("x"));
        }
        TMainDataObj data(course.Path());
        EXPECT_EQ(data.IsEnglishAvailable(c.Volume), c.Available) << c.What;
    }
}

// The course's folders in another letter case are the ones used: no second
// data folder is made beside "data", and the files are found in it.
TEST_F(MainDataTest, FoldersInAnotherLetterCaseAreTheOnesUsed)
{
    // Only lower-case folders exist here, so a module that made its own "Data" would show up in
    // the listing checked at the end.
    Touch({ "data/MAIN.gmf", "data/gui.RSF", "english2/User.gmf", "english2/English2.gmf", "english2/globals.gmf",
        "english2/music.mp3" });
    TMainDataObj data(Course.Path());
    EXPECT_EQ(data.DataAlias().Folder(), Course.File(QStringLiteral("data")));
    EXPECT_EQ(data.AppAlias().Folder(), Course.File(QStringLiteral("data")));
    EXPECT_EQ(data.PathEnglish(2)->Folder(), Course.File(QStringLiteral("english2")));
    // With no folder of any case for volume 3, the alias falls back to the standard name.
    EXPECT_EQ(data.PathEnglish(3)->Folder(), Course.File(QStringLiteral("English3"))) << "none there: as named";
    EXPECT_TRUE(data.IsEnglishAvailable(2));
    // A file is looked up by name without regard to letter case, so "GUI.rsf" resolves to the
    // existing "gui.RSF".
    EXPECT_EQ(data.AppAlias().ResolveContentFile(QStringLiteral("GUI.rsf")),
        Course.File(QStringLiteral("data/gui.RSF")));
    EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("Data"))));
    EXPECT_EQ(QDir(Course.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("data"), QStringLiteral("english2") }));
}

TEST_F(MainDataTest, AFolderInPlaceOfAVolumeFileDoesNotCount)
{
    Touch({ "English1/User.gmf", "English1/English1.gmf", "English1/globals.gmf" });
    // A folder named music.mp3 does not satisfy the four-file rule.
    QDir().mkpath(Course.File(QStringLiteral("English1/music.mp3")));
    TMainDataObj data(Course.Path());
    EXPECT_FALSE(data.IsEnglishAvailable(1));
}

TEST_F(MainDataTest, TheResourcePackageOpensOnlyWhenPresentAndValid)
{
    TMainDataObj data(Course.Path());
    // The same module is asked three times, so the package is read when OpenResourceFile is
    // called, not when the module is built.
    EXPECT_EQ(data.OpenResourceFile(), nullptr) << "missing";
    Course.Write(QStringLiteral("Data/GUI.rsf"), QByteArray(100, 'x'));
    // Bytes that are not a package give null rather than an empty package.
    EXPECT_EQ(data.OpenResourceFile(), nullptr) << "not a package";
    std::vector<test::TPackageEntry> entries(1);
    entries[0].Style = 2;
    entries[0].Name = "kbUpper";
    // A package with one built entry should report a count of one.
    Course.Write(QStringLiteral("Data/GUI.rsf"), test::BuildResourcePackage(entries));
    // The caller owns the opened package.
    const std::unique_ptr<TKRVResourceFile> package = data.OpenResourceFile();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->Count(), 1);
}

} // namespace
} // namespace mirelo
