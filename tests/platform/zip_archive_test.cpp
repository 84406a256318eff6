/*
 * Tests for the zip module. SafeZipEntryPath turns an entry name into a relative path or refuses
 * it, WriteZip and BuildZip make archives, ExtractZip and ExtractZipData put one into a folder,
 * VerifyZip and VerifyZipData compare the folder with it, and ListZip reads what it holds. Each
 * returns a TZipResult whose Error, Entry, SystemError and counts the tests check. Extraction
 * works in a private .unzip- folder inside the target and moves files into place under a mark,
 * which ZipExtractionUnfinished and RemoveZipLeftovers look at. The hooks for free space, faults
 * and the library are process-wide, and RawZip uses libzip directly to make archives the writer
 * would refuse.
 */
#include "platform/zip_archive.h"

#include "platform/disk_space.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mirelo::platform {
namespace {

// An entry as libzip stores it, with the Unix file type of its choice (0: as
// libzip makes it).
struct TRawEntry {
    std::string Name;
    QByteArray Data;
    // These are the Unix file type and permission bits; RawZip puts them in the upper 16 bits of
    // the entry's external attributes.
    uint32_t UnixMode = 0;
};

// Archives our writer would never make: odd names, links, devices.
QByteArray RawZip(const std::vector<TRawEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive is built in memory: the buffer source is kept with an extra reference so that it
    // outlives zip_close, which writes the finished archive into it.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const TRawEntry& e : entries) {
        // With a freep of 0, libzip neither copies nor frees these bytes, so entries must stay
        // alive until zip_close reads them.
        zip_source_t* data = zip_source_buffer(archive, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, e.Name.c_str(), data, ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << e.Name;
        if (e.UnixMode)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, e.UnixMode << 16);
    }
    // EXPECT is used rather than ASSERT because a gtest fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_EQ(zip_close(archive), 0);
    zip_stat_t st;
    zip_source_stat(target, &st);
    // st.size is the size of the whole written archive, which is read back in one call.
    QByteArray bytes(qsizetype(st.size), '\0');
    zip_source_open(target);
    zip_source_read(target, bytes.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

// Lists every name under the folder, relative and sorted, hidden and system ones included, so
// leftovers and links show up. Links to folders are listed but not entered, since FollowSymlinks
// is not given, and an empty list means nothing is there.
QStringList Tree(const QString& folder)
{
    QStringList names;
    QDir root(folder);
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
             QDirIterator::Subdirectories);
         it.hasNext();)
        names.push_back(root.relativeFilePath(it.next()));
    names.sort();
    return names;
}

class ZipArchive : public ::testing::Test {
protected:
    test::TempFolder Folder;
    // The target is not made here; tests that need it to exist make it with mkpath.
    QString Target() const { return Folder.File(QStringLiteral("volume")); }

    // This runs even after a failed assertion, so no hook outlasts its test.
    void TearDown() override
    {
        SetDiskFreeBytesForTesting({});
        SetZipReadFaultForTesting({});
        SetZipLibraryMissingForTesting(false);
    }
};

TEST(ZipEntryNames, OnlyNamesThatStayInsideTheFolderPass)
{
    struct TCase {
        const char* Name;
        const char* Path; // null: refused
    };
    // Backslashes count as separators, and empty or . parts drop out. Every case with .. as a
    // whole part is refused, a/.. included, while ..a and b.. are plain names. Drive letters,
    // absolute and UNC names and control characters are refused.
    const TCase cases[] = {
        { "User.gmf", "User.gmf" },
        { "English1/music.mp3", "English1/music.mp3" },
        { "English1\\Pictures\\a.dex", "English1/Pictures/a.dex" },
        { "./a//b/./c", "a/b/c" },
        { "folder/", "folder" },
        { "..a/b..", "..a/b.." },
        { "", nullptr },
        { "/", nullptr },
        { "./", nullptr },
        { "../x", nullptr },
        { "a/../../x", nullptr },
        { "a/..", nullptr },
        { "..\\x", nullptr },
        { "/etc/passwd", nullptr },
        { "\\\\server\\share\\x", nullptr },
        { "C:\\Windows\\x", nullptr },
        { "c:x", nullptr },
        { "a/\x01/b", nullptr },
    };
    for (const TCase& c : cases) {
        const std::optional<QString> path = SafeZipEntryPath(QString::fromLatin1(c.Name));
        if (c.Path)
            EXPECT_EQ(path.value_or(QStringLiteral("<refused>")), QString::fromLatin1(c.Path)) << c.Name;
        else
            EXPECT_FALSE(path) << c.Name;
    }
}

TEST_F(ZipArchive, ExtractsFilesAndFoldersReplacingOldOnesAndVerifies)
{
    const QByteArray scene = test::PatternBytes(70000, 5);
    const std::vector<TZipEntry> entries {
        { QStringLiteral("User.gmf"), scene },
        { QStringLiteral("Pictures/"), {} },
        { QStringLiteral("Pictures/Animals/cat.dex"), "cat" },
        { QStringLiteral("Empty/"), {} },
        { QStringLiteral("note.txt"), {} },
    };
    const QString archive = Folder.File(QStringLiteral("English1.zip"));
    ASSERT_TRUE(WriteZip(archive, entries));
    QDir().mkpath(Target());
    test::TempFolder other;
    Folder.Write(QStringLiteral("volume/User.gmf"), "old scene");
    Folder.Write(QStringLiteral("volume/keep.odf"), "learner data");

    const TZipResult result = ExtractZip(archive, Target());
    ASSERT_TRUE(result.Ok()) << result.Message.toStdString();
    // Files counts only file entries: User.gmf, cat.dex and the empty note.txt; Bytes is 70000 + 3
    // + 0.
    EXPECT_EQ(result.Files, 3);
    EXPECT_EQ(result.Bytes, scene.size() + 3);
    // The old User.gmf is replaced, keep.odf stays because the archive does not name it, and both
    // folder entries and the folder implied by cat.dex's path exist.
    EXPECT_EQ(Tree(Target()), (QStringList { "Empty", "Pictures", "Pictures/Animals", "Pictures/Animals/cat.dex",
                                  "User.gmf", "keep.odf", "note.txt" }));
    EXPECT_EQ(Folder.Read(QStringLiteral("volume/User.gmf")), scene);
    EXPECT_EQ(Folder.Read(QStringLiteral("volume/Pictures/Animals/cat.dex")), QByteArray("cat"));
    EXPECT_EQ(Folder.Read(QStringLiteral("volume/keep.odf")), QByteArray("learner data"));

    const TZipResult verified = VerifyZip(archive, Target());
    EXPECT_TRUE(verified.Ok()) << verified.Message.toStdString();
    EXPECT_EQ(verified.Files, 3);
    // In memory too, into a folder that does not exist yet.
    EXPECT_TRUE(ExtractZipData(BuildZip(entries), other.File(QStringLiteral("a/b"))).Ok());
    EXPECT_TRUE(VerifyZipData(BuildZip(entries), other.File(QStringLiteral("a/b"))).Ok());
}

TEST_F(ZipArchive, VerificationSkipsFoldersAndChecksEveryFilesSizeAndCrc)
{
    const QByteArray archive = BuildZip({
        { QStringLiteral("a.txt"), "alpha" },
        { QStringLiteral("b.txt"), "bravo" },
        { QStringLiteral("c.txt"), "charlie" },
        { QStringLiteral("d.txt"), "delta" },
        { QStringLiteral("sub/"), {} },
        { QStringLiteral("sub/e.txt"), "echo" },
    });
    ASSERT_TRUE(ExtractZipData(archive, Target()).Ok());
    // Verification is checked against the four changes below; the removed c.txt and d.txt, which
    // becomes a link to sub/e.txt, count as mismatched too.
    ASSERT_TRUE(VerifyZipData(archive, Target()).Ok());
    Folder.Write(QStringLiteral("volume/a.txt"), "ALPHA"); // same size, other bytes
    Folder.Write(QStringLiteral("volume/b.txt"), "bravo!"); // other size
    QFile::remove(Folder.File(QStringLiteral("volume/c.txt")));
    QFile::remove(Folder.File(QStringLiteral("volume/d.txt")));
    QFile::link(Folder.File(QStringLiteral("volume/sub/e.txt")), Folder.File(QStringLiteral("volume/d.txt")));
    const TZipResult result = VerifyZipData(archive, Target());
    EXPECT_EQ(result.Error, TZipError::Mismatch);
    // Mismatched keeps archive order; Files counts the one file that still matches, sub/e.txt, and
    // the folder entry counts for nothing.
    EXPECT_EQ(result.Mismatched, (QStringList { "a.txt", "b.txt", "c.txt", "d.txt" }));
    EXPECT_EQ(result.Files, 1);
}

TEST_F(ZipArchive, HostileEntriesFailTheArchiveWithoutWritingAnything)
{
    const TRawEntry good { "good.txt", "fine" };
    // Besides names that leave the folder, a symlink, a named pipe and a character device, given
    // by their Unix file type, are refused.
    const std::vector<TRawEntry> hostile {
        { "../x", "escaped" },
        { "a/../../x", "escaped" },
        { "..\\x", "escaped" },
        { "/tmp/x", "escaped" },
        { "C:\\x", "escaped" },
        { "link", "../x", S_IFLNK | 0777 },
        { "pipe", {}, S_IFIFO | 0644 },
        { "device", {}, S_IFCHR | 0644 },
    };
    for (const TRawEntry& bad : hostile) {
        SCOPED_TRACE(bad.Name);
        // The good entry comes first, yet nothing at all is written, not even the target folder:
        // the whole archive is checked before any write.
        const QByteArray archive = RawZip({ good, bad });
        const TZipResult result = ExtractZipData(archive, Target());
        EXPECT_EQ(result.Error, TZipError::UnsafeEntry);
        EXPECT_EQ(result.Entry, QString::fromStdString(bad.Name));
        EXPECT_EQ(Tree(Folder.Path()), QStringList {});
        EXPECT_EQ(VerifyZipData(archive, Target()).Error, TZipError::UnsafeEntry);
    }
}

TEST_F(ZipArchive, ALinkInTheTargetIsNotFollowed)
{
    // Something else already made "sub" a link out of the folder.
    test::TempFolder outside;
    QDir().mkpath(Target());
    // sub is a link to a folder outside the target; extraction must fail rather than write x.txt
    // through it.
    ASSERT_TRUE(QFile::link(outside.Path(), Folder.File(QStringLiteral("volume/sub"))));
    const TZipResult result = ExtractZipData(BuildZip({ { QStringLiteral("sub/x.txt"), "x" } }), Target());
    EXPECT_EQ(result.Error, TZipError::Write);
    EXPECT_EQ(Tree(outside.Path()), QStringList {});
    // Only the link is left, and Tree does not enter it.
    EXPECT_EQ(Tree(Target()), QStringList { "sub" });
}

TEST_F(ZipArchive, DamagedArchivesFailAndLeaveTheFolderAsItWas)
{
    const QByteArray payload = test::PatternBytes(50000, 9);
    const QByteArray archive = BuildZip({ { QStringLiteral("a.bin"), payload }, { QStringLiteral("b.bin"), payload } });
    ASSERT_FALSE(archive.isEmpty());
    QByteArray flipped = archive;
    flipped[100] = char(flipped[100] ^ 0x40); // inside the first entry's deflated data
    QDir().mkpath(Target());
    Folder.Write(QStringLiteral("volume/a.bin"), "old");
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    // Cut, damaged, empty and fake archives each fail as Open or Corrupt, and a.bin keeps its old
    // bytes.
    const TCase cases[] = {
        { "half", archive.left(archive.size() / 2) },
        { "no end record", archive.left(archive.size() - 10) },
        { "one byte short", archive.left(archive.size() - 1) },
        { "damaged data", flipped },
        { "empty", QByteArray() },
        { "not a zip", QByteArray("PK\x03\x04 but nothing else") },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TZipResult result = ExtractZipData(c.Bytes, Target());
        EXPECT_FALSE(result.Ok());
        EXPECT_TRUE(result.Error == TZipError::Open || result.Error == TZipError::Corrupt)
            << int(result.Error) << " " << result.Message.toStdString();
        EXPECT_EQ(Tree(Target()), QStringList { "a.bin" });
        EXPECT_EQ(Folder.Read(QStringLiteral("volume/a.bin")), QByteArray("old"));
    }
    const QString path = Folder.File(QStringLiteral("cut.zip"));
    Folder.Write(QStringLiteral("cut.zip"), archive.left(archive.size() / 2));
    // On disk, a cut archive and a missing one both fail to open.
    EXPECT_EQ(ExtractZip(path, Target()).Error, TZipError::Open);
    EXPECT_EQ(ExtractZip(Folder.File(QStringLiteral("none.zip")), Target()).Error, TZipError::Open);
}

// The files are moved into place under a mark written before the first move
// and removed after the last: a move that fails halfway (a power cut would
// stop it there too) leaves the mark, one that fails before any file moved
// does not, and a whole extraction clears it. A write that fails says why.
TEST_F(ZipArchive, AnExtractionCutShortWhileMovingLeavesItsMark)
{
    const QByteArray archive = BuildZip({ { QStringLiteral("a.txt"), "a" }, { QStringLiteral("b/c.txt"), "c" } });
    QDir().mkpath(Target());
    Folder.Write(QStringLiteral("volume/b"), "a file where a folder belongs");
    EXPECT_EQ(ExtractZipData(archive, Target()).Error, TZipError::Write);
    EXPECT_TRUE(ZipExtractionUnfinished(Target())) << "a.txt moved, b/c.txt not";
    EXPECT_EQ(Folder.Read(QStringLiteral("volume/a.txt")), "a");
    QFile::remove(Folder.File(QStringLiteral("volume/b")));
    EXPECT_TRUE(ExtractZipData(archive, Target()).Ok());
    EXPECT_FALSE(ZipExtractionUnfinished(Target()));
    EXPECT_EQ(Tree(Target()), (QStringList { "a.txt", "b", "b/c.txt" }));

    // The first file cannot move: the folder is as it was.
    test::TempFolder other;
    other.Write(QStringLiteral("a.txt"), "x");
    // A folder of that name already holds b/c.txt's place.
    QDir().mkpath(other.File(QStringLiteral("b/c.txt")));
    EXPECT_EQ(ExtractZipData(BuildZip({ { QStringLiteral("b/c.txt"), "c" } }), other.Path()).Error, TZipError::Write);
    EXPECT_FALSE(ZipExtractionUnfinished(other.Path()));

    // The hook returns an errno for an entry's write, ENOSPC for b/c.txt and 0 for no fault
    // otherwise; it is removed right after the call.
    SetZipWriteFaultForTesting([](const QString& entry) { return entry == QStringLiteral("b/c.txt") ? ENOSPC : 0; });
    const TZipResult full = ExtractZipData(archive, other.File(QStringLiteral("new")));
    SetZipWriteFaultForTesting({});
    EXPECT_EQ(full.Error, TZipError::Write);
    EXPECT_EQ(full.SystemError, ENOSPC);
    EXPECT_EQ(Tree(other.File(QStringLiteral("new"))), QStringList {});
}

// The private folders an extraction cut short left are removed; nothing else.
TEST_F(ZipArchive, LeftoversOfAnExtractionCutShortAreRemoved)
{
    test::TempFolder outside;
    QDir().mkpath(Folder.File(QStringLiteral("volume/.unzip-a1B2c3/lessons")));
    Folder.Write(QStringLiteral("volume/.unzip-a1B2c3/lessons/x.gmf"), "x");
    QDir().mkpath(Folder.File(QStringLiteral("volume/.unzip-notes")));
    // Only the real folder whose name has a private folder's form, .unzip-a1B2c3, goes, with what
    // it holds. .unzip-notes, a file of such a name and a link of such a name stay, and the link's
    // target is not touched.
    Folder.Write(QStringLiteral("volume/.unzip-b1B2c3"), "a file of that name");
    outside.Write(QStringLiteral("kept.txt"), "k");
    ASSERT_TRUE(QFile::link(outside.Path(), Folder.File(QStringLiteral("volume/.unzip-c1B2c3"))));
    RemoveZipLeftovers(Target());
    EXPECT_EQ(Tree(Target()), (QStringList { ".unzip-b1B2c3", ".unzip-c1B2c3", ".unzip-notes" }));
    EXPECT_EQ(outside.Read(QStringLiteral("kept.txt")), "k");
}

TEST_F(ZipArchive, CapsAndFreeSpaceAreCheckedBeforeWriting)
{
    const QByteArray archive = BuildZip({
        { QStringLiteral("a.bin"), test::PatternBytes(4000, 1) },
        { QStringLiteral("b.bin"), test::PatternBytes(4000, 2) },
        { QStringLiteral("c.bin"), test::PatternBytes(4000, 3) },
    });
    TZipLimits few;
    few.MaxEntries = 2;
    // Three entries meet a cap of two.
    EXPECT_EQ(ExtractZipData(archive, Target(), few).Error, TZipError::TooManyEntries);
    TZipLimits small;
    small.MaxTotalBytes = 11999;
    // The three files hold 12000 bytes, one more than the cap.
    EXPECT_EQ(ExtractZipData(archive, Target(), small).Error, TZipError::TooLarge);
    // A zip bomb: a tiny archive that inflates far past the cap.
    const QByteArray bomb = BuildZip({ { QStringLiteral("zeros"), QByteArray(8 << 20, '\0') } });
    EXPECT_LT(bomb.size(), 20000);
    small.MaxTotalBytes = 1 << 20;
    // The 8 MiB of zeros compress below 20000 bytes, yet inflating them passes the 1 MiB cap.
    EXPECT_EQ(ExtractZipData(bomb, Target(), small).Error, TZipError::TooLarge);

    // Each file takes whole blocks, and so does the private folder; 1 MiB is
    // kept free.
    const int64_t block = GetDiskRoom(Target()).BlockSize;
    // With 4096-byte blocks, for example, three files of one block each, one block for the private
    // folder and 1048576 bytes kept free give 3 * 4096 + 4096 + 1048576 = 1064960.
    const int64_t needed = 3 * ((4000 + block - 1) / block * block) + block + (1 << 20);
    QString asked;
    SetDiskFreeBytesForTesting([&](const QString& folder) {
        asked = folder;
        // This is one byte short of what is needed, so the result is NoSpace.
        return needed - 1;
    });
    EXPECT_EQ(ExtractZipData(archive, Target()).Error, TZipError::NoSpace);
    // The hook is asked with the target's cleaned path.
    EXPECT_EQ(asked, QDir::cleanPath(Target()));
    SetDiskFreeBytesForTesting([&](const QString&) { return needed; });
    EXPECT_TRUE(ExtractZipData(archive, Target()).Ok());
    // Free space that cannot be told: the writes tell.
    SetDiskFreeBytesForTesting([](const QString&) { return int64_t(-1); });
    EXPECT_TRUE(ExtractZipData(archive, Target()).Ok());
    SetDiskFreeBytesForTesting({});
    // A path that is not made yet still gets a positive figure; an empty path gets -1, the same
    // value the hook above used for space that cannot be told.
    EXPECT_GT(GetDiskFreeBytes(Folder.File(QStringLiteral("not/made/yet"))), 0);
    EXPECT_EQ(GetDiskFreeBytes(QString()), -1);
}

// What an archive holds is read from its directory with the extraction's
// checks, and tells what extracting it takes of a file system.
TEST_F(ZipArchive, AListingChecksTheEntriesAndCountsWhatTheyTake)
{
    const QString path = Folder.File(QStringLiteral("a.zip"));
    ASSERT_TRUE(WriteZip(path,
        { { QStringLiteral("User.gmf"), QByteArray(5000, 'u') }, { QStringLiteral("lessons/"), {} },
            { QStringLiteral("lessons/one/a.gmf"), "a" }, { QStringLiteral("music.mp3"), {} } }));
    TZipContents contents;
    const TZipResult listed = ListZip(path, contents);
    ASSERT_TRUE(listed.Ok()) << listed.Message.toStdString();
    // The three files are User.gmf, a.gmf and the empty music.mp3, holding 5000 + 1 bytes.
    EXPECT_EQ(listed.Files, 3);
    EXPECT_EQ(listed.Bytes, 5001);
    ASSERT_EQ(contents.Files.size(), 3u);
    EXPECT_EQ(contents.Files[0].Path, QStringLiteral("User.gmf"));
    EXPECT_EQ(contents.Files[0].Size, 5000);
    EXPECT_EQ(contents.Folders, 2) << "lessons and lessons/one";
    // Files in whole blocks (an empty one takes none), the folders twice and
    // the private folder.
    EXPECT_EQ(contents.BytesOnDisk(4096), 2 * 4096 + 4096 + 5 * 4096);
    EXPECT_EQ(contents.NamesOnDisk(), 3 + 2 * 2 + 3);
    EXPECT_EQ(Tree(Target()), QStringList {}) << "nothing extracted";

    TZipLimits few;
    few.MaxEntries = 3;
    // Four entries meet a cap of three, and the failed listing leaves contents empty.
    EXPECT_EQ(ListZip(path, contents, few).Error, TZipError::TooManyEntries);
    EXPECT_TRUE(contents.Files.empty());
    Folder.Write(QStringLiteral("bad.zip"), RawZip({ { "../out.txt", "x" } }));
    EXPECT_EQ(ListZip(Folder.File(QStringLiteral("bad.zip")), contents).Error, TZipError::UnsafeEntry);
    Folder.Write(QStringLiteral("empty.zip"), {});
    // An empty file is not an archive and fails to open.
    EXPECT_EQ(ListZip(Folder.File(QStringLiteral("empty.zip")), contents).Error, TZipError::Open);
}

// A file system with room for the bytes but not for as many files: told as
// such (not as one without space), before anything is written or when
// another program takes the last inodes while the files are written; the
// folder is left as it was.
TEST_F(ZipArchive, AFileSystemWithoutFreeInodesIsToldAsSuch)
{
    std::vector<TZipEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back({ QStringLiteral("lessons/%1.gmf").arg(i), QByteArray(10, 'x') });
    const QByteArray archive = BuildZip(entries);
    {
        // A small file system mounted with room for only 40 inodes cannot hold the 60 files and
        // their folder. The failure comes before any file is written and leaves only the empty
        // target folder.
        const test::TSmallDisk disk(QStringLiteral("size=4m,nr_inodes=40"));
        SKIP_UNLESS_MOUNTED(disk);
        const TZipResult result = ExtractZipData(archive, disk.Path() + QStringLiteral("/volume"));
        EXPECT_EQ(result.Error, TZipError::NoFileSlots) << result.Message.toStdString();
        EXPECT_EQ(Tree(disk.Path()), QStringList { "volume" });
    }
    const test::TSmallDisk disk(QStringLiteral("size=4m,nr_inodes=200"));
    SKIP_UNLESS_MOUNTED(disk);
    const QString target = disk.Path() + QStringLiteral("/volume");
    // Another program makes files until none more can be made, while the
    // tenth file is written.
    const QString other = disk.Path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    SetZipWriteFaultForTesting([&](const QString& entry) {
        // The hook injects no error, since it returns 0: it only uses up the disk's inodes when
        // lessons/10.gmf is written, so the ENOSPC that follows is real and must be told as
        // NoFileSlots.
        if (entry == QStringLiteral("lessons/10.gmf"))
            for (int i = 0; QFile(other + QStringLiteral("/%1").arg(i)).open(QIODevice::WriteOnly); ++i) {
            }
        return 0;
    });
    const TZipResult result = ExtractZipData(archive, target);
    SetZipWriteFaultForTesting({});
    EXPECT_EQ(result.Error, TZipError::NoFileSlots) << result.Message.toStdString();
    EXPECT_EQ(result.SystemError, ENOSPC);
    EXPECT_EQ(Tree(target), QStringList {});
    // Once the other program's files are gone, the archive extracts.
    ASSERT_TRUE(QDir(other).removeRecursively());
    EXPECT_TRUE(ExtractZipData(archive, target).Ok());
}

TEST_F(ZipArchive, CancellingStopsBeforeAnythingIsPutInPlace)
{
    const QByteArray archive = BuildZip({ { QStringLiteral("a.bin"), test::PatternBytes(1 << 20, 4) } });
    // The flag is already set when the call starts, and {} keeps the default limits.
    const std::atomic<bool> cancel { true };
    EXPECT_EQ(ExtractZipData(archive, Target(), {}, &cancel).Error, TZipError::Cancelled);
    EXPECT_EQ(Tree(Target()), QStringList {});
}

// Names that are one on a disk that ignores letter case (FAT, exFAT, NTFS),
// a file and a folder of one name, and a name the extraction keeps for its
// own files at the top: refused before anything is written, on every disk.
TEST_F(ZipArchive, NamesThatCannotAllBePutInPlaceAreRefusedBeforeWriting)
{
    const QByteArray scene(100, 's');
    struct TCase {
        const char* What;
        std::vector<TZipEntry> Entries;
    };
    // Each pair would name one file on a disk that ignores case or Unicode composition or drops a
    // trailing dot, or would need one name as both file and folder. The mark's name and private
    // folders' names are reserved at the top in any letter case.
    const TCase cases[] = {
        { "two names in other letter cases",
            { { QStringLiteral("User.gmf"), scene }, { QStringLiteral("USER.GMF"), {} } } },
        { "two folders in other letter cases",
            { { QStringLiteral("lessons/a.gmf"), "a" }, { QStringLiteral("Lessons/b.gmf"), "b" } } },
        { "a Vietnamese letter in both cases", { { QStringLiteral("Ư.gmf"), "a" }, { QStringLiteral("ư.gmf"), "b" } } },
        { "a letter composed and not", { { QStringLiteral("B\u00E0i.gmf"), "a" }, { QStringLiteral("Ba\u0300i.gmf"), "b" } } },
        { "a name with and without a trailing dot", { { QStringLiteral("note"), "a" }, { QStringLiteral("note."), "b" } } },
        { "a file, then a folder of its name", { { QStringLiteral("lessons"), "a" }, { QStringLiteral("lessons/b.gmf"), "b" } } },
        { "a folder, then a file of its name", { { QStringLiteral("lessons/b.gmf"), "b" }, { QStringLiteral("LESSONS"), "a" } } },
        { "a folder entry and a file of one name", { { QStringLiteral("lessons/"), {} }, { QStringLiteral("lessons"), "a" } } },
        { "the unfinished extraction's mark", { { QStringLiteral("a.gmf"), "a" }, { QStringLiteral(".unzip-unfinished"), {} } } },
        { "the mark in another letter case", { { QStringLiteral(".UNZIP-Unfinished"), {} } } },
        { "a private folder's name", { { QStringLiteral(".unzip-Ab12Cd/x.gmf"), "x" } } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QByteArray archive = BuildZip(c.Entries);
        ASSERT_FALSE(archive.isEmpty());
        Folder.Write(QStringLiteral("a.zip"), archive);
        TZipContents contents;
        EXPECT_EQ(ListZip(Folder.File(QStringLiteral("a.zip")), contents).Error, TZipError::UnsafeEntry);
        const TZipResult result = ExtractZipData(archive, Target());
        EXPECT_EQ(result.Error, TZipError::UnsafeEntry) << result.Message.toStdString();
        // The entry reported is the later one of each clashing pair.
        EXPECT_EQ(result.Entry, c.Entries.back().Name);
        EXPECT_EQ(Tree(Target()), QStringList {});
        EXPECT_FALSE(ZipExtractionUnfinished(Target()));
    }
    // One folder named twice alike, the mark's name below the top, and names
    // that only look alike pass.
    const std::vector<TZipEntry> fine { { QStringLiteral("lessons/"), {} }, { QStringLiteral("lessons/a.gmf"), "a" },
        { QStringLiteral("lessons/b.gmf"), "b" }, { QStringLiteral("lessons/.unzip-unfinished"), "n" },
        { QStringLiteral("bài.gmf"), "1" }, { QStringLiteral("bai.gmf"), "2" } };
    // lessons/ and lessons/a.gmf name one folder twice, and bài and bai differ by their accent,
    // not by case.
    const TZipResult result = ExtractZipData(BuildZip(fine), Target());
    EXPECT_TRUE(result.Ok()) << result.Message.toStdString();
    EXPECT_FALSE(ZipExtractionUnfinished(Target()));
    EXPECT_EQ(Folder.Read(QStringLiteral("volume/lessons/.unzip-unfinished")), "n");
}

// A name the folder's file system cannot hold (longer than a name may be
// there) is the archive's fault, found in the private folder: nothing is put
// in place and no mark is left.
TEST_F(ZipArchive, ANameTheDiskCannotHoldFailsTheArchiveBeforeAnythingIsInPlace)
{
    // This is NAME_MAX for the folder's file system, the longest a single path component may be
    // there.
    const long longest = ::pathconf(QFile::encodeName(Folder.Path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(longest, 0);
    // The first name is too long as a file name, by 45 + 4 characters; the second is too long as a
    // folder name in the middle of a path, by 1.
    for (const QString& name : { QString(int(longest) + 45, u'a') + QStringLiteral(".gmf"),
             QStringLiteral("lessons/") + QString(int(longest) + 1, u'b') + QStringLiteral("/one.gmf") }) {
        SCOPED_TRACE(name.size());
        // Each round starts with no target folder.
        QDir(Target()).removeRecursively();
        const QByteArray archive = BuildZip({ { QStringLiteral("User.gmf"), "u" }, { name, "long" } });
        TZipContents contents;
        Folder.Write(QStringLiteral("a.zip"), archive);
        EXPECT_TRUE(ListZip(Folder.File(QStringLiteral("a.zip")), contents).Ok()) << "only the disk can tell";
        const TZipResult result = ExtractZipData(archive, Target());
        EXPECT_EQ(result.Error, TZipError::NotHeld) << result.Message.toStdString();
        EXPECT_EQ(result.SystemError, ENAMETOOLONG);
        EXPECT_EQ(result.Entry, name);
        EXPECT_EQ(Tree(Target()), QStringList {});
    }
}

// The lowest descriptor number free now.
int NextDescriptor()
{
    // dup returns the lowest free descriptor, and closing it again leaves that number free for the
    // next open.
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

// An archive this machine cannot read now (too many open files, too little
// memory, a bad block, no libzip) is told as such, never as a damaged one;
// once it can be read, it extracts.
TEST_F(ZipArchive, AnArchiveThatCannotBeReadHereIsNotTakenForADamagedOne)
{
    const QByteArray payload = test::PatternBytes(200000, 5);
    const QString path = Folder.File(QStringLiteral("a.zip"));
    ASSERT_TRUE(WriteZip(path, { { QStringLiteral("a.bin"), payload }, { QStringLiteral("b.bin"), "b" } }));
    struct TCase {
        const char* What;
        TZipReadFault Fault;
        bool Listed; // the listing reads only the archive's directory
    };
    const TCase cases[] = {
        { "too many open files", { -1, EMFILE }, false },
        { "too little memory", { -1, ENOMEM }, false },
        { "a bad block in the directory", { QFileInfo(path).size() - 30, EIO }, false },
        { "a bad block in a file's data", { 5000, EIO }, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The hook gives the fault only for this archive's path, so other files are read as usual.
        SetZipReadFaultForTesting([&](const QString& archive) { return archive == path ? c.Fault : TZipReadFault {}; });
        TZipContents contents;
        const TZipResult listed = ListZip(path, contents);
        const TZipResult extracted = ExtractZip(path, Target());
        const TZipResult verified = VerifyZip(path, Target());
        SetZipReadFaultForTesting({});
        if (c.Listed) {
            EXPECT_TRUE(listed.Ok());
        } else {
            EXPECT_EQ(listed.Error, TZipError::Unreadable);
            EXPECT_EQ(listed.SystemError, c.Fault.Error);
            EXPECT_EQ(verified.Error, TZipError::Unreadable);
        }
        EXPECT_EQ(extracted.Error, TZipError::Unreadable) << extracted.Message.toStdString();
        EXPECT_EQ(extracted.SystemError, c.Fault.Error);
        EXPECT_EQ(Tree(Target()), QStringList {});
    }
    // Too many files open for real: the descriptor limit reached.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // With the soft limit equal to the lowest free descriptor, the next open would need a number
    // at the limit and fails with EMFILE.
    low.rlim_cur = rlim_t(NextDescriptor());
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    TZipContents contents;
    const TZipResult full = ListZip(path, contents);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(full.Error, TZipError::Unreadable);
    EXPECT_EQ(full.SystemError, EMFILE);

    // With the library reported missing, both calls fail as NoLibrary rather than as Open.
    SetZipLibraryMissingForTesting(true);
    EXPECT_EQ(ExtractZip(path, Target()).Error, TZipError::NoLibrary);
    EXPECT_EQ(ListZip(path, contents).Error, TZipError::NoLibrary);
    SetZipLibraryMissingForTesting(false);

    // With every hook removed, the same archive extracts whole.
    const TZipResult result = ExtractZip(path, Target());
    EXPECT_TRUE(result.Ok()) << result.Message.toStdString();
    EXPECT_EQ(Folder.Read(QStringLiteral("volume/a.bin")), payload);
}

} // namespace
} // namespace mirelo::platform
