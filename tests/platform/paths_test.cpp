/*
 * Tests how Windows-style names are turned into paths inside a data folder: letter case is matched
 * against what exists, backslashes become slashes, and any name that climbs or links out of the
 * folder is refused. It also covers absolute names checked against a list of allowed roots, the
 * path text helpers, day-number dates, the replaceable clock and the seeded random source. The
 * ContentPath fixture builds a temporary tree for each test. Each case table is compared as a
 * whole string against FData plus '/' plus the expected relative path.
 */
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/paths.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace mirelo::platform {

class ContentPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Builds Data with an Images folder and two files, an empty English1 root, and Other
        // holding a file that lies outside Data. Joining Path() and "Data" with no slash relies on
        // Path() ending in a separator.
        QDir root(FFolder.Path());
        root.mkpath(QStringLiteral("Data/Images"));
        root.mkpath(QStringLiteral("English1"));
        root.mkpath(QStringLiteral("Other"));
        FFolder.Write(QStringLiteral("Data/Images/Cat.DEX"), "x");
        FFolder.Write(QStringLiteral("Data/Main.gmf"), "x");
        FFolder.Write(QStringLiteral("Other/secret.txt"), "x");
        FData = FFolder.Path() + QStringLiteral("Data");
    }
    test::TempFolder FFolder;
    QString FData;
};

TEST_F(ContentPath, WindowsNamesResolveByCaseAndBackslash)
{
    struct Case {
        const char* Name;
        const char* Expected; // relative to the data folder; nullptr = refused
    };
    // Existing entries are matched ignoring case and come back in their on-disk spelling. Parts
    // that do not exist yet keep the spelling given. "." and ".." are folded first, so
    // ".\\Images\\..\\Main.gmf" reduces to Main.gmf. A name that climbs above the data folder is
    // refused, and so is the empty name.
    const Case cases[] = {
        { "Main.gmf", "Main.gmf" },
        { "main.GMF", "Main.gmf" },
        { "images\\cat.dex", "Images/Cat.DEX" },
        { "IMAGES/CAT.DEX", "Images/Cat.DEX" },
        { ".\\Images\\..\\Main.gmf", "Main.gmf" },
        { "Images\\new.odf", "Images/new.odf" }, // not there yet: kept as given
        { "NewFolder\\x.odf", "NewFolder/x.odf" },
        { "..\\Other\\secret.txt", nullptr },
        { "../../etc/passwd", nullptr },
        { "Images/../../Other/secret.txt", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        auto r = ResolveInFolder(QString::fromUtf8(c.Name), FData);
        if (!c.Expected) {
            EXPECT_FALSE(r.has_value()) << c.Name;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.Name;
        // Comparing the whole string checks both the folder prefix and that every separator came
        // out as '/'.
        EXPECT_EQ(*r, FData + u'/' + QString::fromUtf8(c.Expected)) << c.Name;
    }
}

TEST_F(ContentPath, AbsoluteNamesMustLieInsideAnAllowedRoot)
{
    const QString english = FFolder.Path() + QStringLiteral("English1");
    const QStringList roots { FData, english };
    // User.gmf does not exist; lying inside the listed English1 root is enough for it to be
    // accepted.
    EXPECT_TRUE(ResolveContentPath(english + QStringLiteral("/User.gmf"), FData, roots).has_value());
    // The relative name is read from FData, and its ".." leaves the data folder. It is still
    // accepted because it lands in English1, which is listed among the roots.
    EXPECT_TRUE(ResolveContentPath(QStringLiteral("..\\English1\\User.gmf"), FData, roots).has_value());
    EXPECT_FALSE(ResolveContentPath(FFolder.Path() + QStringLiteral("Other/secret.txt"), FData, roots).has_value());
    EXPECT_FALSE(ResolveContentPath(QStringLiteral("/etc/passwd"), FData, roots).has_value());
    // FData + "x/y" names a sibling folder "Datax". Refusing it shows that roots are compared by
    // whole path components, not by text prefix.
    EXPECT_FALSE(ResolveContentPath(FData + QStringLiteral("x/y"), FData, roots).has_value()) << "a sibling with the same prefix";
}

// Links are followed component by component to where they really lead, whether
// or not their targets exist; a name is refused when any step leads out of the
// data folder.
TEST_F(ContentPath, SymbolicLinksAreFollowedAndMustStayInside)
{
    const QString other = FFolder.Path() + QStringLiteral("Other");
    const QString nowhere = FFolder.Path() + QStringLiteral("elsewhere/never-made");
    QDir(FData).mkpath(QStringLiteral("Real"));
    struct Link {
        const char* Name; // in the data folder
        QString Target;
    };
    // ::symlink stores a relative target as given, and it is read from the link's own folder. So
    // "Real/up" leads back to Data, and "Real/upup" leads to the temporary folder above it.
    const Link links[] = {
        { "inside", FData + QStringLiteral("/Images") }, // absolute, inside
        { "rel", QStringLiteral("Images") }, // relative, inside
        { "escape", other }, // an existing folder outside
        { "dangling", nowhere }, // a target outside that does not exist yet
        { "danglingIn", QStringLiteral("NotYet") }, // a target inside that does not exist yet
        { "relOut", QStringLiteral("../Other") }, // relative, leads out
        { "loopA", QStringLiteral("loopB") },
        { "loopB", QStringLiteral("loopA") },
        { "self", QStringLiteral("self") },
        { "linkdir", QStringLiteral("Real") }, // a folder reached through a link
        { "chain", QStringLiteral("linkdir") }, // a link to a link
        { "Real/out", other }, // a link inside a linked folder
        { "Real/ok", QStringLiteral("../Images") }, // ".." of the real folder
        { "Real/up", QStringLiteral("..") },
        { "Real/upup", QStringLiteral("../..") },
        { "Real/gone", QStringLiteral("../../elsewhere/x") }, // dangling, outside
    };
    for (const Link& l : links) {
        const QString at = FData + u'/' + QString::fromUtf8(l.Name);
        ASSERT_EQ(::symlink(QFile::encodeName(l.Target).constData(), QFile::encodeName(at).constData()), 0) << l.Name;
    }

    struct Case {
        const char* Name;
        const char* Expected; // relative to the data folder; nullptr = refused
    };
    // Accepted results keep the link names as written, with only the letter case corrected. For
    // example, "linkdir/up/MAIN.GMF" stays under linkdir/up, which leads back to Data, and is not
    // replaced by its real path. Loops and self-links are refused.
    const Case cases[] = {
        { "inside/cat.dex", "inside/Cat.DEX" },
        { "REL\\CAT.DEX", "rel/Cat.DEX" },
        { "escape", nullptr },
        { "escape/secret.txt", nullptr },
        { "ESCAPE\\new.txt", nullptr },
        { "dangling", nullptr },
        { "DANGLING", nullptr },
        { "Dangling/new.odf", nullptr },
        { "danglingIn", "danglingIn" },
        { "DANGLINGIN/new.odf", "danglingIn/new.odf" },
        { "relOut/secret.txt", nullptr },
        { "RELOUT", nullptr },
        { "loopA", nullptr },
        { "LOOPB/x", nullptr },
        { "self", nullptr },
        { "linkdir/new.odf", "linkdir/new.odf" },
        { "LinkDir/Out/secret.txt", nullptr },
        { "linkdir/out", nullptr },
        { "LINKDIR/OK/cat.dex", "linkdir/ok/Cat.DEX" },
        { "chain/ok/Cat.DEX", "chain/ok/Cat.DEX" },
        { "Chain/Out", nullptr },
        { "linkdir/up/MAIN.GMF", "linkdir/up/Main.gmf" },
        { "linkdir/upup/Other/secret.txt", nullptr },
        { "linkdir/upup", nullptr },
        { "linkdir/gone", nullptr },
        { "linkdir/../escape", nullptr }, // ".." of the name is folded before links are followed
        { "escape/../Main.gmf", "Main.gmf" },
    };
    for (const Case& c : cases) {
        auto r = ResolveInFolder(QString::fromUtf8(c.Name), FData);
        if (!c.Expected) {
            // value_or prints the path that was accepted when it should not have been.
            EXPECT_FALSE(r.has_value()) << c.Name << " -> " << r.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.Name;
        EXPECT_EQ(*r, FData + u'/' + QString::fromUtf8(c.Expected)) << c.Name;
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere)) << "resolving never creates anything";
    // A NUL cuts the name short at the system call, so the name must be refused.
    EXPECT_FALSE(ResolveInFolder(QStringLiteral("escape") + QChar(0) + QStringLiteral("x"), FData).has_value());
    EXPECT_FALSE(ResolveInFolder(QStringLiteral("Main.gmf") + QChar(0), FData).has_value()) << "the system would see another name";
}

// A data folder reached through a link of its own is where names are checked.
TEST_F(ContentPath, TheAllowedFolderMayItselfBeALink)
{
    const QString alias = FFolder.Path() + QStringLiteral("DataLink");
    ASSERT_EQ(::symlink(QFile::encodeName(FData).constData(), QFile::encodeName(alias).constData()), 0);
    const auto r = ResolveInFolder(QStringLiteral("images\\cat.dex"), alias);
    ASSERT_TRUE(r.has_value());
    // The result keeps the alias as its prefix, not the real folder it leads to.
    EXPECT_EQ(*r, alias + QStringLiteral("/Images/Cat.DEX"));
    // From the alias, ".." reaches the temporary folder, which lies outside the data folder.
    EXPECT_FALSE(ResolveInFolder(QStringLiteral("../Other/secret.txt"), alias).has_value());
}

TEST(PathText, SplittingAndJoining)
{
    // Backslashes split names just as slashes do. ExtractFilePath keeps the trailing separator.
    // ChangeFileExt looks only at the last component, so the dot in "a.b" is not taken as an
    // extension.
    EXPECT_EQ(ExtractFileName(QStringLiteral("C:\\Course\\Data\\Symbols.oda")), QStringLiteral("Symbols.oda"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b.odf")), QStringLiteral("b.odf"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b.odf")), QStringLiteral("/a/"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/table.odf"), QStringLiteral(".odm")), QStringLiteral("/a.b/table.odm"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/table"), QStringLiteral(".odm")), QStringLiteral("/a.b/table.odm"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("x/Pic.KQI")), QStringLiteral(".KQI"));
    EXPECT_EQ(CombinePath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(CombinePath(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), QString());
}

TEST(Calendar, EncodesAndDecodesDates)
{
    struct Case {
        int Y, M, D;
        double Days;
    };
    // Dates are counted as days with 1899-12-30 as day 0, so 1900-01-01 is day 2 and earlier dates
    // are negative. The first and last rows bound the range at year 1 and year 9999.
    const Case cases[] = { { 1899, 12, 30, 0 }, { 1900, 1, 1, 2 }, { 2000, 2, 29, 36585 }, { 2021, 3, 5, 44260 }, { 1, 1, 1, -693593 }, { 9999, 12, 31, 2958465 } };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Days) << c.Y << '-' << c.M << '-' << c.D;
        int y, m, d;
        // Adding 0.75 checks that the time-of-day fraction is dropped when the date is decoded.
        DecodeDate(c.Days + 0.75, y, m, d);
        // The date is packed as yyyymmdd so that one comparison checks all three parts.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.Y * 10000 + c.M * 100 + c.D);
    }
    // 2021 is not a leap year, year 0 is below the range, and month 13 does not exist.
    EXPECT_THROW(EncodeDate(2021, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2021, 13, 1), EConvertError);
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it is not a leap year.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
}

TEST(Calendar, TheClockCanBeReplaced)
{
    // The replacement clock returns noon; Date() must drop that half day.
    SetClockForTesting([] { return EncodeDate(2026, 12, 14) + 0.5; });
    EXPECT_EQ(Date(), EncodeDate(2026, 12, 14));
    // An empty function brings back the system clock. The replacement is shared state, so it must
    // be undone before other tests run.
    SetClockForTesting({});
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST(Random, ASeededSourceRepeatsAndStaysInRange)
{
    // Two sources with the same seed must give the same sequence, and every draw from Random(10)
    // must fall in 0..9.
    TRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = a.Random(10);
        EXPECT_EQ(v, b.Random(10));
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 10);
    }
    // Random(0) yields 0 rather than failing.
    EXPECT_EQ(a.Random(0), 0);
    double f = a.RandomFloat();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
}

} // namespace mirelo::platform
