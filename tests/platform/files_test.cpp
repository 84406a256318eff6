/*
 * Tests of the file helpers: an atomic save that lets a writer fill a temporary file beside the
 * target and puts it in place only on success, keeping a replaced file's mode; a read refused past
 * a size cap; size, existence, removal and exclusive creation that count only regular files; a
 * folder listing in byte order; and a private temporary folder that takes everything in it when it
 * goes. Each test works in its own test::TempFolder, so no test sees another's files.
 */
#include "platform/files.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelo::platform {

namespace {

// The names in a folder, to see that no temporary file is left behind.
QStringList Entries(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }

} // namespace

TEST(SaveFileAtomic, ReplacesTheWholeFileAndLeavesNothingElse)
{
    test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("results.odf"));
    ASSERT_TRUE(SaveFileAtomic(path, QByteArray(5000, 'a')));
    EXPECT_EQ(dir.Read(QStringLiteral("results.odf")), QByteArray(5000, 'a'));
    ASSERT_TRUE(SaveFileAtomic(path, "short"));
    EXPECT_EQ(dir.Read(QStringLiteral("results.odf")), QByteArray("short")) << "no tail of the longer old content";
    // Empty content still leaves a file, of size zero, not no file.
    ASSERT_TRUE(SaveFileAtomic(path, QByteArray()));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // Three saves and only the target is there: each temporary file was renamed into place.
    EXPECT_EQ(Entries(dir.Path()), QStringList { QStringLiteral("results.odf") });
}

// A new file gets the mode any new file gets under the umask (another user
// can read what the program ships or exports, as with any program); a file it
// replaces keeps its own mode, so a private table stays private.
TEST(SaveFileAtomic, ANewFileGetsTheUsualModeAndAReplacedOneKeepsItsOwn)
{
    test::TempFolder dir;
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type;
    // a failed stat gives 0, which matches no expected mode here.
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    for (const mode_t mask : { mode_t(022), mode_t(077) }) {
        SCOPED_TRACE(mask);
        // Each mask gets its own name, so every save makes a new file instead of replacing one,
        // which would keep the earlier mode.
        const QString path = dir.File(QStringLiteral("new-%1.png").arg(mask));
        // The umask belongs to the whole process, so it is put back before the assertion below can
        // end the test.
        const mode_t old = ::umask(mask);
        const bool saved = SaveFileAtomic(path, "picture");
        ::umask(old);
        ASSERT_TRUE(saved);
        // With 022 the file is 0666 & ~022 = 0644; with 077 it is 0600.
        EXPECT_EQ(mode(path), 0666u & ~mask);
    }
    const QString table = dir.File(QStringLiteral("results.odf"));
    for (const mode_t kept : { mode_t(0600), mode_t(0640), mode_t(0664) }) {
        SCOPED_TRACE(kept);
        // The first pass makes the table and later passes replace it; the chmod then sets the
        // mode, and the next save must leave it, e.g. 0600 stays 0600 rather than becoming 0644.
        ASSERT_TRUE(SaveFileAtomic(table, "marks"));
        ASSERT_EQ(::chmod(QFile::encodeName(table).constData(), kept), 0);
        ASSERT_TRUE(SaveFileAtomic(table, "more marks"));
        EXPECT_EQ(mode(table), kept);
    }
}

// A writer that fails, throws or writes a partial file leaves the old file as
// it was, no temporary file, and the answer false.
TEST(SaveFileAtomic, AFailedWriteKeepsTheOldFile)
{
    test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("results.odf"));
    ASSERT_TRUE(SaveFileAtomic(path, "old content"));
    // Four ways to fail: an answer of false, a throw that must come back as false rather than
    // escape, a partial file with false, and a true answer whose file is gone, so the word of the
    // writer alone is not taken as success.
    const std::function<bool(const QString&)> writers[] = {
        [](const QString&) { return false; },
        [](const QString&) -> bool { throw std::runtime_error("disk gone"); },
        [](const QString& temp) {
            QFile f(temp);
            f.open(QIODevice::WriteOnly);
            f.write("half");
            return false;
        },
        [](const QString& temp) {
            QFile::remove(temp); // the writer lost its file
            return true;
        },
    };
    for (const auto& write : writers) {
        EXPECT_FALSE(SaveFileAtomicWith(path, write));
        EXPECT_EQ(dir.Read(QStringLiteral("results.odf")), QByteArray("old content"));
        EXPECT_EQ(Entries(dir.Path()), QStringList { QStringLiteral("results.odf") });
    }
    // No temporary file can be made beside a target whose folder is missing.
    EXPECT_FALSE(SaveFileAtomic(dir.File(QStringLiteral("no-such-folder/x.odf")), "x")) << "a folder that is not there";
}

TEST(SaveFileAtomic, TheWriterGetsAFileBesideTheTarget)
{
    test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("t.odf"));
    QString seen;
    ASSERT_TRUE(SaveFileAtomicWith(path, [&](const QString& temp) {
        seen = temp;
        QFile f(temp);
        return f.open(QIODevice::WriteOnly) && f.write("new") == 3;
    }));
    EXPECT_EQ(QFileInfo(seen).absolutePath(), QFileInfo(path).absolutePath()) << "the rename stays on one file system";
    EXPECT_NE(seen, path);
    // After success the temporary name is gone, since the file was renamed to the target.
    EXPECT_FALSE(QFileInfo::exists(seen));
    EXPECT_EQ(dir.Read(QStringLiteral("t.odf")), QByteArray("new"));
}

TEST(ReadFileBounded, ReadsUpToTheCapAndRefusesTheRest)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("ten"), QByteArray(10, 'x'));
    dir.Write(QStringLiteral("empty"), QByteArray());
    QDir(dir.Path()).mkdir(QStringLiteral("folder"));
    struct Case {
        const char* Name;
        int64_t Max;
        int64_t Expected; // -1 = refused
    };
    // A cap of -1 refuses even a file it could never hold less than; the largest cap still reads
    // the whole file.
    const Case cases[] = {
        { "ten", 10, 10 }, // exactly the cap
        { "ten", 9, -1 }, // one past
        { "ten", INT64_MAX, 10 },
        { "ten", -1, -1 },
        { "empty", 0, 0 },
        { "folder", 100, -1 }, // no regular file
        { "missing", 100, -1 },
    };
    for (const Case& c : cases) {
        const auto data = ReadFileBounded(dir.File(QString::fromUtf8(c.Name)), c.Max);
        if (c.Expected < 0) {
            EXPECT_FALSE(data.has_value()) << c.Name << " " << c.Max;
            continue;
        }
        ASSERT_TRUE(data.has_value()) << c.Name << " " << c.Max;
        EXPECT_EQ(data->size(), c.Expected) << c.Name;
    }
    // 3 MiB and 7 bytes with a cap of exactly its size: all of it must come back, byte for byte.
    const QByteArray big = test::PatternBytes(3 * 1024 * 1024 + 7);
    dir.Write(QStringLiteral("big"), big);
    EXPECT_EQ(ReadFileBounded(dir.File(QStringLiteral("big")), big.size()).value_or(QByteArray()), big) << "read in pieces";
}

TEST(FileHelpers, SizeExistenceAndRemovalOfRegularFilesOnly)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("a.png"), QByteArray(123, 'x'));
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("sub")));
    EXPECT_EQ(FileSize(dir.File(QStringLiteral("a.png"))), 123);
    EXPECT_TRUE(FileExists(dir.File(QStringLiteral("a.png"))));
    // A folder counts as neither having a size nor existing; -1 means no regular file.
    EXPECT_EQ(FileSize(dir.File(QStringLiteral("sub"))), -1);
    EXPECT_FALSE(FileExists(dir.File(QStringLiteral("sub"))));
    EXPECT_EQ(FileSize(dir.File(QStringLiteral("none"))), -1);
    EXPECT_TRUE(RemoveFile(dir.File(QStringLiteral("a.png"))));
    EXPECT_FALSE(FileExists(dir.File(QStringLiteral("a.png"))));
    // A name that is already gone counts as removed.
    EXPECT_TRUE(RemoveFile(dir.File(QStringLiteral("a.png")))); // gone already
}

TEST(FileHelpers, AnExclusiveFileIsMadeOnceAndNeverOverAnythingThere)
{
    test::TempFolder dir;
    const QString made = dir.File(QStringLiteral("mine.png"));
    ASSERT_TRUE(CreateFileExclusive(made));
    EXPECT_EQ(FileSize(made), 0);
    // The new file gives group and others neither read nor write.
    EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());
    EXPECT_FALSE(CreateFileExclusive(made)) << "the second ask finds the name taken";

    // Whatever holds the name stays as it is: a file, a folder, a link (also
    // one that points nowhere yet, whose target is not made).
    dir.Write(QStringLiteral("theirs.png"), QByteArray("theirs"));
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("folder.png")));
    // The link points at a name that is not there, so following it would make target.png, checked
    // below.
    ASSERT_EQ(::symlink(qPrintable(dir.File(QStringLiteral("target.png"))), qPrintable(dir.File(QStringLiteral("link.png")))), 0);
    for (const char* name : {"theirs.png", "folder.png", "link.png"})
        EXPECT_FALSE(CreateFileExclusive(dir.File(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(dir.Read(QStringLiteral("theirs.png")), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("target.png"))));
    EXPECT_FALSE(CreateFileExclusive(dir.File(QStringLiteral("no/such/folder.png"))));
    // An empty path is refused.
    EXPECT_FALSE(CreateFileExclusive(QString()));
    EXPECT_EQ(ProcessId(), int64_t(::getpid()));
}

TEST(ListFolder, RegularFilesOnlyInByteOrderFilteredWithoutCase)
{
    test::TempFolder dir;
    for (const char* name : { "b.fnp", "A.FNP", "c.txt", ".hidden.fnp", "é.fnp" })
        dir.Write(QString::fromUtf8(name), "x");
    QDir(dir.Path()).mkdir(QStringLiteral("sub.fnp"));
    // Byte order: '.' comes before 'A', capitals before small letters, and é, whose UTF-8 bytes
    // are above all ASCII, comes last; the folder sub.fnp is left out.
    const QStringList expectedAll { QStringLiteral(".hidden.fnp"), QStringLiteral("A.FNP"), QStringLiteral("b.fnp"),
        QStringLiteral("c.txt"), QString::fromUtf8("é.fnp") };
    EXPECT_EQ(ListFolder(dir.Path()), expectedAll);
    const QStringList expectedFnp { QStringLiteral(".hidden.fnp"), QStringLiteral("A.FNP"), QStringLiteral("b.fnp"),
        QString::fromUtf8("é.fnp") };
    // The pattern matches A.FNP without case and still leaves out the folder and c.txt.
    EXPECT_EQ(ListFolder(dir.Path(), { QStringLiteral("*.fnp") }), expectedFnp);
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(ListFolder(dir.File(QStringLiteral("missing"))).isEmpty());
}

TEST(TempFolder, IsPrivateAndGoesWithEverythingInIt)
{
    QString path;
    {
        TTempFolder folder(QStringLiteral("mirelo-test"));
        ASSERT_TRUE(folder.Valid());
        path = folder.Path();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the owner may read, write or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("mirelo-test-")));
        // Content two folders deep, so the folder must be removed with everything below it.
        QDir(path).mkpath(QStringLiteral("a/b"));
        QFile f(folder.FilePath(QStringLiteral("a/b/c.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("c");
        f.close();
        // A second folder with the same prefix, made while the first still exists, must get
        // another name.
        TTempFolder second(QStringLiteral("mirelo-test"));
        EXPECT_NE(second.Path(), path) << "every folder is new";
    }
    // Both folders are gone once their objects are, nested file included.
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace mirelo::platform
