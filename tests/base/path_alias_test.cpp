/*
 * Checks how TPathAlias builds folders and file paths from a base path and a sub path, with the
 * executable folder as the default base. The fixture sets the executable folder to /opt/course
 * before each test and clears it afterwards, so no later test sees it.
 */
#include "base/path_alias.h"

#include "platform/paths.h"

#include "support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace mirelo {

class PathAliasTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetExecutableFolderForTesting(QStringLiteral("/opt/course")); }
    void TearDown() override { platform::SetExecutableFolderForTesting(QString()); }
};

TEST_F(PathAliasTest, DefaultsToTheExecutableFolder)
{
    // Without SetPath the alias uses the default path, which is the executable folder with a
    // trailing slash. GetFullPath joins path, sub path and name, while Folder joins path and sub
    // path with no trailing separator.
    TPathAlias alias;
    alias.SetSubPath(QStringLiteral("Data"));
    EXPECT_EQ(TPathAlias::GetDefaultPath(), QStringLiteral("/opt/course/"));
    EXPECT_EQ(alias.Path(), QStringLiteral("/opt/course/"));
    EXPECT_EQ(alias.GetFullPath(QStringLiteral("GUI.rsf")), QStringLiteral("/opt/course/Data/GUI.rsf"));
    EXPECT_EQ(alias.Folder(), QStringLiteral("/opt/course/Data"));
}

TEST_F(PathAliasTest, WithoutAnyFolderNamesAreTakenAgainstTheCurrentDirectory)
{
    TComponent form;
    form.SetDesigning(true);
    // At design time the path stays empty, so full names fall back to the current directory.
    auto* alias = new TPathAlias(&form); // owned by the form
    EXPECT_EQ(alias->Path(), QString()) << "design time leaves the path empty";
    EXPECT_EQ(alias->Folder(), QString());
    EXPECT_EQ(alias->GetFullPath(QStringLiteral("a.odf")), QDir::current().absoluteFilePath(QStringLiteral("a.odf")));
}

TEST_F(PathAliasTest, PathSetterNormalises)
{
    struct Case {
        const char* Set;
        const char* Path;
    };
    // Backslashes become slashes and a trailing slash is added, while an empty path stays empty.
    const Case cases[] = {
        { "C:\\course/data\\x", "C:/course/data/x/" },
        { "/srv/a/", "/srv/a/" },
        { "", "" },
    };
    for (const Case& c : cases) {
        TPathAlias alias;
        alias.SetPath(QString::fromLatin1(c.Set));
        EXPECT_EQ(alias.Path(), QString::fromLatin1(c.Path)) << c.Set;
    }
    TPathAlias alias;
    alias.SetPath(QStringLiteral("/srv/a/"));
    // Setting an already normalised path again leaves it unchanged.
    alias.SetPath(QStringLiteral("/srv/a/"));
    EXPECT_EQ(alias.Path(), QStringLiteral("/srv/a/"));
}

TEST_F(PathAliasTest, SubPathJoins)
{
    TPathAlias alias;
    alias.SetSubPath(QStringLiteral("English1/"));
    EXPECT_EQ(alias.GetFullPath(QStringLiteral("User.gmf")), QStringLiteral("/opt/course/English1/User.gmf")) << "no doubled separator";
    alias.SetSubPath(QStringLiteral("Vol\\One"));
    EXPECT_EQ(alias.GetFullPath(QStringLiteral("x")), QStringLiteral("/opt/course/Vol/One/x"));
    // Backslashes in the sub path are converted only when a full path is built.
    EXPECT_EQ(alias.Folder(), QStringLiteral("/opt/course/Vol\\One")) << "Folder keeps SubPath as stored";
}

TEST_F(PathAliasTest, ContentNamesStayInsideTheFolder)
{
    test::TempFolder folder;
    QDir(folder.Path()).mkpath(QStringLiteral("Data"));
    folder.Write(QStringLiteral("Data/Main.gmf"), "x");
    TPathAlias alias;
    alias.SetPath(folder.Path());
    alias.SetSubPath(QStringLiteral("Data"));
    // Names match regardless of case, and a name that climbs out of the folder with .. gives no
    // result. The temporary folder's path is joined directly, so it carries its own trailing
    // separator.
    EXPECT_EQ(alias.ResolveContentFile(QStringLiteral("MAIN.GMF")).value_or(QString()), folder.Path() + QStringLiteral("Data/Main.gmf"));
    EXPECT_FALSE(alias.ResolveContentFile(QStringLiteral("..\\..\\etc\\passwd")).has_value());
}

} // namespace mirelo
