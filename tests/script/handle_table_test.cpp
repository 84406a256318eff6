// The script handle table: handle numbering, class checks with neutral
// results, the file primitives (values, fixed-count texts, UTF-8 lines) in a
// temporary folder, directory searches, arrays, data buffers, the refusal of
// file names that leave the script folders, and the limits.

#include "script/handle_table.h"

#include "platform/files.h"
#include "platform/stream.h"
#include "script/script_caps.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace mirelo {
namespace {

// Each test gets a fresh temporary folder whose "data" subfolder is the only root, and an empty
// handle table.
class HandleTableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before any file operation when the temporary folder
        // could not be made.
        ASSERT_TRUE(Temp.Valid());
        ASSERT_TRUE(QDir().mkpath(Temp.FilePath(QStringLiteral("data"))));
        Roots = QStringList { Temp.FilePath(QStringLiteral("data")) };
    }
    QString DataFile(const QString& name) const { return Roots[0] + u'/' + name; }
    // A missing file gives the bytes "<missing>", so it differs from every expected content, the
    // empty one included.
    QByteArray Contents(const QString& name) const
    {
        QFile f(DataFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Writes past the handle table; the QFile closes at the end of the scope, so the bytes are on
    // disk before the table opens the file.
    void Put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(DataFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    platform::TTempFolder Temp;
    QStringList Roots;
    TVXObjectManager Table;
};

// A new handle is Count()+1 unless that number is taken. Here 1, 2, 3 are made; freeing 1 leaves
// count 2, and 3 is taken, so 4 comes next; freeing 3 leaves count 2 with 3 free, so 3 is reused.
TEST(HandleTable, HandlesStartAtOneAndReuseFreedNumbersOnlyWhenCountReachesThem)
{
    TVXObjectManager t;
    EXPECT_EQ(t.NewByteArray(1), 1);
    EXPECT_EQ(t.NewByteArray(1), 2);
    EXPECT_EQ(t.NewByteArray(1), 3);
    t.FreeArray(1);
    EXPECT_EQ(t.NewByteArray(1), 4); // count 3 is taken, so 4
    t.FreeArray(3);
    EXPECT_EQ(t.NewByteArray(1), 3); // count 3 is free again
    EXPECT_EQ(t.Count(), 3);
    EXPECT_FALSE(t.IDExists(1));
    EXPECT_EQ(t.IndexOfID(1), -1);
    // A null object gets no handle: the result is 0 and the count stays 3.
    EXPECT_EQ(t.Add(nullptr), 0);
    // After Clear the numbering starts again at 1.
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.NewIntArray(2), 1);
}

// Using a handle of the wrong class gives neutral results: 0, an empty text, false, or true for
// end of file, and nothing is changed or freed.
TEST(HandleTable, AnotherClassUnderAHandleGivesNeutralResults)
{
    TVXObjectManager t;
    const int32_t array = t.NewIntArray(4);
    const int32_t data = t.AddDataFromBuffer(QByteArray("abc"));
    // An array handle for file and search operations.
    EXPECT_EQ(t.FilePosition(array), 0);
    EXPECT_EQ(t.FileSize(array), 0);
    EXPECT_TRUE(t.IsEndOfFile(array));
    EXPECT_FALSE(t.FileWriteLn(array, QStringLiteral("x")));
    EXPECT_FALSE(t.FileWriteValue(array, 1, 1));
    EXPECT_EQ(t.FileReadLn(array), QString());
    EXPECT_FALSE(t.CloseFile(array));
    EXPECT_EQ(t.FileFindClose(array), 0);
    EXPECT_EQ(t.FileFindNext(array), 0);
    EXPECT_EQ(t.FileFindGetName(array), QString());
    // A data handle for array operations; unknown handles.
    EXPECT_EQ(t.GetArrayLength(data), -1);
    EXPECT_EQ(t.GetArrayValue(data, 0), 0);
    // FreeArray on a data handle does nothing; the data stays reachable and the count stays 2.
    t.FreeArray(data);
    EXPECT_NE(t.GetData(data), nullptr);
    EXPECT_EQ(t.GetData(array), nullptr);
    EXPECT_EQ(t.GetArrayLength(99), -1);
    // Handle 0 never names anything and reads as end of file.
    EXPECT_TRUE(t.IsEndOfFile(0));
    EXPECT_EQ(t.Count(), 2);
}

TEST(HandleTable, ArraysAreZeroedAndKeepTheirElementWidth)
{
    TVXObjectManager t;
    // A size of zero or less makes no array and gives handle 0.
    EXPECT_EQ(t.NewIntArray(0), 0);
    EXPECT_EQ(t.NewByteArray(-3), 0);
    const int32_t bytes = t.NewByteArray(3);
    const int32_t ints = t.NewIntArray(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetArrayValue(bytes, i), 0);
        EXPECT_EQ(t.GetArrayValue(ints, i), 0);
    }
    // A byte array keeps the low 8 bits, so 0x1FF becomes 255 and -1 becomes 255.
    t.SetArrayValue(bytes, 0, 0x1FF);
    t.SetArrayValue(bytes, 1, -1);
    // Integer elements round half to even: -123456.5 becomes -123456.
    t.SetArrayValue(ints, 0, -123456.5); // halves to even
    t.SetArrayValue(ints, 2, 2147483647.0);
    // Indexes outside 0..length-1 change nothing on write and read back as 0.
    t.SetArrayValue(ints, 3, 7); // outside: nothing
    t.SetArrayValue(ints, -1, 7);
    EXPECT_EQ(t.GetArrayValue(bytes, 0), 255);
    EXPECT_EQ(t.GetArrayValue(bytes, 1), 255);
    EXPECT_EQ(t.GetArrayValue(ints, 0), -123456);
    EXPECT_EQ(t.GetArrayValue(ints, 2), 2147483647);
    EXPECT_EQ(t.GetArrayValue(ints, 3), 0);
    EXPECT_EQ(t.GetArrayValue(ints, -1), 0);
    EXPECT_EQ(t.GetArrayLength(ints), 3);
    t.FreeArray(ints);
    // Once the array is freed, its length reads -1, the same as for an unknown handle.
    EXPECT_EQ(t.GetArrayLength(ints), -1);
}

TEST(HandleTable, DataBuffersAreTakenOverWhole)
{
    TVXObjectManager t;
    // An empty buffer is refused with handle 0.
    EXPECT_EQ(t.AddDataFromBuffer(QByteArray()), 0);
    const QByteArray bytes = test::PatternBytes(1000);
    const int32_t h = t.AddDataFromBuffer(bytes);
    ASSERT_NE(h, 0);
    ASSERT_NE(t.GetData(h), nullptr);
    // The buffer is kept whole: 1000 bytes and the same contents.
    EXPECT_EQ(t.GetData(h)->Size(), 1000u);
    EXPECT_EQ(t.GetData(h)->Buffer(), bytes);
    t.FreeData(h);
    EXPECT_EQ(t.GetData(h), nullptr);
}

// Another layer's class, held as it is.
struct TPictureStandIn {
    // Find must hand back this same object, which the check on 7 confirms.
    int Width = 7;
};

TEST(HandleTable, ObjectsOfOtherLayersAreHeldAndFoundByClass)
{
    TVXObjectManager t;
    // AddObject takes the object over through the unique_ptr; the table holds it until it is
    // freed.
    const int32_t h = t.AddObject(std::make_unique<TPictureStandIn>());
    ASSERT_NE(t.Find<TPictureStandIn>(h), nullptr);
    EXPECT_EQ(t.Find<TPictureStandIn>(h)->Width, 7);
    // A lookup or a Free under another class finds nothing and leaves the object held.
    EXPECT_EQ(t.Find<TArrayRec>(h), nullptr);
    EXPECT_FALSE(t.Free<TArrayRec>(h));
    EXPECT_TRUE(t.Free<TPictureStandIn>(h));
    EXPECT_EQ(t.Count(), 0);
}

TEST(HandleTable, LimitsRefuseWithALogLine)
{
    TVXObjectManager t;
    // An array one element over kMaxScriptArray is refused with exactly one log line and no
    // handle.
    QStringList lines = test::LinesOf([&] { EXPECT_EQ(t.NewByteArray(kMaxScriptArray + 1), 0); });
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(t.Count(), 0);
    // Filling the table numbers the handles 1..kMaxScriptHandles; one more is refused, again with
    // one line.
    for (int32_t i = 0; i < kMaxScriptHandles; ++i)
        ASSERT_EQ(t.NewByteArray(1), i + 1);
    lines = test::LinesOf([&] { EXPECT_EQ(t.NewIntArray(1), 0); });
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(t.Count(), kMaxScriptHandles);
}

// Count is the byte width asked for, Bytes the exact file image expected (low byte first), and
// ReadBack what reading that width gives.
struct TValueCase {
    int32_t Count;
    double Value;
    QByteArray Bytes;
    double ReadBack;
};

TEST_F(HandleTableFiles, ValuesRoundTripInEachSize)
{
    // Width 1 keeps the low byte (257 becomes 1) and width 2 reads unsigned (-1 becomes 65535).
    // Width 3 writes two bytes and reads them as signed, so 40000 reads back as -25536. At width
    // 4, 2.5 is stored as 2.
    const TValueCase cases[] = {
        {1, 200, test::Bytes({0xC8}), 200},
        {1, 257, test::Bytes({0x01}), 1},
        {2, 0xBEEF, test::Bytes({0xEF, 0xBE}), 0xBEEF},
        {2, -1, test::Bytes({0xFF, 0xFF}), 65535},
        {3, -2, test::Bytes({0xFE, 0xFF}), -2},
        {3, 40000, test::Bytes({0x40, 0x9C}), 40000 - 65536},
        {4, -123456789, test::Bytes({0xEB, 0x32, 0xA4, 0xF8}), -123456789},
        {4, 2.5, test::Bytes({0x02, 0x00, 0x00, 0x00}), 2},
    };
    for (const TValueCase& c : cases) {
        SCOPED_TRACE(c.Count);
        SCOPED_TRACE(c.Value);
        // CreateFile starts v.bin empty each round, which is why its contents must equal only this
        // case's bytes.
        const int32_t h = Table.CreateFile(QStringLiteral("v.bin"), Roots);
        ASSERT_NE(h, 0);
        EXPECT_TRUE(Table.FileWriteValue(h, c.Value, c.Count));
        EXPECT_EQ(Table.FilePosition(h), c.Bytes.size());
        EXPECT_EQ(Contents(QStringLiteral("v.bin")), c.Bytes); // on the disk before the close
        EXPECT_EQ(Table.FileSetPosition(h, 0), 0);
        EXPECT_EQ(Table.FileReadValue(h, c.Count), c.ReadBack);
        // Reading back the whole value reaches the end of the file.
        EXPECT_TRUE(Table.IsEndOfFile(h));
        EXPECT_TRUE(Table.CloseFile(h));
        // A second close of the same handle fails because the handle is gone.
        EXPECT_FALSE(Table.CloseFile(h));
    }
}

TEST_F(HandleTableFiles, OtherSizesReadNothingAndWriteNothing)
{
    Put(QStringLiteral("a.bin"), test::Bytes({1, 2, 3, 4, 5, 6}));
    const int32_t h = Table.OpenFile(QStringLiteral("a.bin"), true, Roots);
    ASSERT_NE(h, 0);
    // Widths other than 1 to 4 read 0, leave the position unmoved and write nothing, so the size
    // stays 6.
    EXPECT_EQ(Table.FileReadValue(h, 5), 0);
    EXPECT_EQ(Table.FileReadValue(h, 0), 0);
    EXPECT_EQ(Table.FilePosition(h), 0);
    EXPECT_FALSE(Table.FileWriteValue(h, 1, 5));
    EXPECT_EQ(Table.FileSize(h), 6);
    // Past the end, the missing bytes read as zero.
    Table.FileSetPosition(h, 5);
    // One real byte, 6, is followed by three zero bytes, so the value is 6.
    EXPECT_EQ(Table.FileReadValue(h, 4), 6);
    // A negative position ends up at 0.
    EXPECT_EQ(Table.FileSetPosition(h, -4), 0);
}

TEST_F(HandleTableFiles, FixedCountTextsArePaddedAndCutAtTheFirstZero)
{
    const int32_t h = Table.CreateFile(QStringLiteral("t.bin"), Roots);
    ASSERT_NE(h, 0);
    // The text is padded with zero bytes up to the count, or cut to it, so the file holds "abc",
    // three zeros, then "lon".
    EXPECT_TRUE(Table.FileWriteText(h, QStringLiteral("abc"), 6));
    EXPECT_TRUE(Table.FileWriteText(h, QStringLiteral("longer"), 3));
    EXPECT_EQ(Contents(QStringLiteral("t.bin")), QByteArray("abc\0\0\0lon", 9));
    Table.FileSetPosition(h, 0);
    // The text stops at the first zero, but the position still moves on by the full count of 6.
    EXPECT_EQ(Table.FileReadText(h, 6), QStringLiteral("abc"));
    EXPECT_EQ(Table.FilePosition(h), 6);
    EXPECT_EQ(Table.FileReadText(h, 100), QStringLiteral("lon")); // no more than the file holds
    // At the end of the file the text is empty.
    EXPECT_EQ(Table.FileReadText(h, 5), QString());
    EXPECT_TRUE(Table.CloseFile(h));

    // UTF-16: Vietnamese letters kept, cut at the first zero unit.
    QByteArray u16;
    const QString viet = QString::fromUtf8("Việt");
    // The file holds the four UTF-16 units of the word, a zero unit, then "x": 12 bytes in all.
    u16.append(reinterpret_cast<const char*>(viet.utf16()), viet.size() * 2);
    u16.append(test::Bytes({0, 0, 'x', 0}));
    Put(QStringLiteral("u.bin"), u16);
    const int32_t r = Table.OpenFile(QStringLiteral("u.bin"), false, Roots);
    // The read is cut at the zero unit, yet all 6 units (12 bytes) are consumed, so the file is at
    // its end.
    EXPECT_EQ(Table.FileReadUnicodeText(r, 6), viet);
    EXPECT_TRUE(Table.IsEndOfFile(r));
    // Positions count bytes, so 2 is the second unit, and the next two units are the middle of the
    // word.
    Table.FileSetPosition(r, 2);
    EXPECT_EQ(Table.FileReadUnicodeText(r, 2), viet.mid(1, 2));
    EXPECT_EQ(Table.FileReadUnicodeText(r, 0), QString());
}

TEST_F(HandleTableFiles, LinesKeepVietnameseTextAndEndExactlyAfterTheirBytes)
{
    const QString lines[] = {QString::fromUtf8("Tiếng Việt: ư ạ ế đ"), QString(), QStringLiteral("plain"),
                             QString::fromUtf8("cuối")};
    const int32_t h = Table.CreateFile(QStringLiteral("lines.txt"), Roots);
    ASSERT_NE(h, 0);
    for (const QString& line : lines)
        EXPECT_TRUE(Table.FileWriteLn(h, line));
    QByteArray expected;
    for (const QString& line : lines)
        expected += line.toUtf8() + "\r\n";
    EXPECT_EQ(Contents(QStringLiteral("lines.txt")), expected);
    EXPECT_TRUE(Table.CloseFile(h));

    // Files are found by name regardless of letter case.
    const int32_t r = Table.OpenFile(QStringLiteral("LINES.TXT"), false, Roots); // letter case ignored
    ASSERT_NE(r, 0);
    int64_t pos = 0;
    for (const QString& line : lines) {
        EXPECT_FALSE(Table.IsEndOfFile(r));
        EXPECT_EQ(Table.FileReadLn(r), line);
        // Each line ends exactly after its UTF-8 bytes plus the two bytes of CR LF.
        pos += line.toUtf8().size() + 2;
        EXPECT_EQ(Table.FilePosition(r), pos);
    }
    EXPECT_TRUE(Table.IsEndOfFile(r));
    EXPECT_EQ(Table.FileReadLn(r), QString());
    // Read-only: writes fail and say so.
    EXPECT_FALSE(Table.FileWriteLn(r, QStringLiteral("x")));
    EXPECT_FALSE(Table.FileWriteValue(r, 1, 1));
    EXPECT_FALSE(Table.FileWriteText(r, QStringLiteral("x"), 4));
}

TEST_F(HandleTableFiles, LinesWithLfOnlyAMarkOrNoEnding)
{
    // The file starts with a UTF-8 byte order mark, has one LF-only line ending and ends on a line
    // with no ending.
    Put(QStringLiteral("m.txt"), QByteArray("\xEF\xBB\xBF" "one\ntwo\r\nthree"));
    const int32_t r = Table.OpenFile(QStringLiteral("m.txt"), false, Roots);
    EXPECT_EQ(Table.FileReadLn(r), QStringLiteral("one"));
    // The mark is skipped: 3 mark bytes + "one" + LF = 7.
    EXPECT_EQ(Table.FilePosition(r), 7);
    EXPECT_EQ(Table.FileReadLn(r), QStringLiteral("two"));
    EXPECT_EQ(Table.FileReadLn(r), QStringLiteral("three"));
    EXPECT_TRUE(Table.IsEndOfFile(r));
}

TEST_F(HandleTableFiles, SearchesListMatchesInNameOrderWithTheirInfo)
{
    Put(QStringLiteral("b.txt"), QByteArray("12345"));
    Put(QStringLiteral("A.TXT"), QByteArray("1"));
    Put(QStringLiteral("c.txt"), QByteArray());
    Put(QStringLiteral("d.dat"), QByteArray("x"));
    ASSERT_TRUE(QDir().mkpath(DataFile(QStringLiteral("sub"))));
    Put(QStringLiteral("sub/inner.txt"), QByteArray("ab"));

    // The search lists files only, in name order regardless of case, so "A.TXT" comes before
    // "b.txt"; the folder "sub" and its contents do not match "*.txt".
    const int32_t h = Table.FileFindFirst(QStringLiteral("*.txt"), Roots);
    ASSERT_NE(h, 0);
    QStringList names { Table.FileFindGetName(h) };
    QList<double> sizes { Table.FileFindGetInfo(h, 1) };
    const double time = Table.FileFindGetInfo(h, 2);
    EXPECT_GT(time, 40000); // a date of this century
    // Info 1 is the size, 2 the time and 3 the attributes; any other index reads 0.
    EXPECT_EQ(Table.FileFindGetInfo(h, 3), fa::kArchive);
    EXPECT_EQ(Table.FileFindGetInfo(h, 9), 0);
    while (Table.FileFindNext(h) == 1) {
        names << Table.FileFindGetName(h);
        sizes << Table.FileFindGetInfo(h, 1);
    }
    EXPECT_EQ(names, (QStringList { QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("c.txt") }));
    EXPECT_EQ(sizes, (QList<double> { 1, 5, 0 }));
    // After the last entry: still held, keeping the last match.
    EXPECT_EQ(Table.FileFindNext(h), 0);
    EXPECT_EQ(Table.FileFindGetName(h), QStringLiteral("c.txt"));
    EXPECT_EQ(Table.FileFindClose(h), 1);
    EXPECT_EQ(Table.FileFindClose(h), 0);

    // A backslash also separates folders, and the folder name matches regardless of case.
    const int32_t s = Table.FileFindFirst(QStringLiteral("SUB\\*"), Roots);
    ASSERT_NE(s, 0);
    EXPECT_EQ(Table.FileFindGetName(s), QStringLiteral("inner.txt"));
    // "?" matches one character, so "s?b" finds the folder itself, with the directory attribute.
    const int32_t d = Table.FileFindFirst(QStringLiteral("s?b"), Roots);
    EXPECT_EQ(Table.FileFindGetInfo(d, 3), fa::kDirectory);
    // No match, or a folder that does not exist, gives no handle at all.
    EXPECT_EQ(Table.FileFindFirst(QStringLiteral("*.none"), Roots), 0);
    EXPECT_EQ(Table.FileFindFirst(QStringLiteral("nofolder/*"), Roots), 0);
}

TEST_F(HandleTableFiles, ReadsTakeTheFirstRootThatHasTheFileWritesOnlyTheFirst)
{
    const QString volume = Temp.FilePath(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkpath(volume));
    {
        QFile f(volume + QStringLiteral("/words.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("from volume\r\n");
    }
    // The data folder comes first and lacks words.txt, so reading falls through to the second
    // root.
    const QStringList roots { Roots[0], volume };
    const int32_t r = Table.OpenFile(QStringLiteral("Words.txt"), false, roots);
    ASSERT_NE(r, 0);
    EXPECT_EQ(Table.FileReadLn(r), QStringLiteral("from volume"));
    EXPECT_EQ(Table.FileExists(QStringLiteral("words.txt"), roots), std::optional<bool>(true));
    // Writing looks only in the first root, so the copy in the volume cannot be opened for
    // writing.
    EXPECT_EQ(Table.OpenFile(QStringLiteral("words.txt"), true, roots), 0); // not in the data folder
    // Deleting also looks only in the first root; the copy in the volume survives.
    EXPECT_FALSE(Table.FileDelete(QStringLiteral("words.txt"), roots));
    EXPECT_TRUE(QFile::exists(volume + QStringLiteral("/words.txt")));
    EXPECT_EQ(Table.FileExists(QStringLiteral("gone.txt"), roots), std::optional<bool>(false));
}

// Opening a file that is not there gives no handle and one log line.
TEST_F(HandleTableFiles, OpeningAMissingFileLogsOneLine)
{
    // The missing file is tried once for reading and once for writing, and each attempt must log
    // exactly one line that names the file.
    for (const bool write : {false, true}) {
        int32_t handle = -1;
        const QStringList lines =
            test::LinesOf([&] { handle = Table.OpenFile(QStringLiteral("absent.bin"), write, Roots); });
        EXPECT_EQ(handle, 0);
        ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("absent.bin"))) << lines[0].toStdString();
    }
}

TEST_F(HandleTableFiles, FileDeleteRemovesOnlyFilesInside)
{
    Put(QStringLiteral("old.txt"), QByteArray("x"));
    ASSERT_TRUE(QDir().mkpath(DataFile(QStringLiteral("folder"))));
    // The delete finds the file regardless of letter case; a second delete fails because it is
    // gone.
    EXPECT_TRUE(Table.FileDelete(QStringLiteral("OLD.txt"), Roots));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("old.txt"))));
    EXPECT_FALSE(Table.FileDelete(QStringLiteral("old.txt"), Roots));
    // A folder is not a file and is neither deleted nor reported as deleted.
    EXPECT_FALSE(Table.FileDelete(QStringLiteral("folder"), Roots));
    EXPECT_TRUE(QDir(DataFile(QStringLiteral("folder"))).exists());
}

TEST_F(HandleTableFiles, NamesLeavingTheScriptFoldersAreRefused)
{
    const QString outside = Temp.FilePath(QStringLiteral("outside.txt"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret\r\n");
    }
    // "up" links to the temporary folder, which is above the data root, and "link.txt" links to
    // the outside file, so both names reach outside through the root.
    ASSERT_EQ(::symlink(QFile::encodeName(Temp.Path()).constData(), QFile::encodeName(DataFile(QStringLiteral("up"))).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(DataFile(QStringLiteral("link.txt"))).constData()), 0);

    const QString names[] = {
        outside,                          // absolute
        QStringLiteral("../outside.txt"), // parent folder
        QStringLiteral("a/../../outside.txt"),
        QStringLiteral("..\\outside.txt"),
        QStringLiteral("up/outside.txt"), // a link leading out
        QStringLiteral("link.txt"),
        QStringLiteral("C:\\x"),          // drive letter
        QStringLiteral("C:x"),
        QStringLiteral("\\\\server\\share\\x"),
        QString(),                        // empty
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
    };
    // Every name is refused by each of the six operations, with at least five log lines, each from
    // the script or platform log.
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QStringList lines = test::LinesOf([&] {
            EXPECT_EQ(Table.CreateFile(name, Roots), 0);
            EXPECT_EQ(Table.OpenFile(name, false, Roots), 0);
            EXPECT_EQ(Table.OpenFile(name, true, Roots), 0);
            EXPECT_EQ(Table.FileExists(name, Roots), std::nullopt);
            EXPECT_FALSE(Table.FileDelete(name, Roots));
            EXPECT_EQ(Table.FileFindFirst(name, Roots), 0);
        });
        EXPECT_GE(lines.size(), 5);
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(QStringLiteral("mirelo.script")) || line.startsWith(QStringLiteral("mirelo.platform")))
                << line.toStdString();
    }
    // Searches through the outward link, an absolute path or the parent folder give no handle
    // either.
    EXPECT_EQ(Table.FileFindFirst(QStringLiteral("up/*"), Roots), 0);
    EXPECT_EQ(Table.FileFindFirst(QStringLiteral("/tmp/*"), Roots), 0);
    EXPECT_EQ(Table.FileFindFirst(QStringLiteral("../*"), Roots), 0);
    // No refused operation left a handle behind.
    EXPECT_EQ(Table.Count(), 0);
    EXPECT_TRUE(QFile::exists(outside));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The outside file keeps its contents, so nothing wrote through any of the names.
    EXPECT_EQ(f.readAll(), QByteArray("secret\r\n"));
    // Without folders no file is reached at all.
    EXPECT_EQ(Table.CreateFile(QStringLiteral("x.txt"), {}), 0);
    // The search lists no link that leads out.
    const int32_t h = Table.FileFindFirst(QStringLiteral("*"), Roots);
    // The data folder holds only the two outward links, so "*" finds nothing and gives no handle.
    EXPECT_EQ(h, 0);
}

TEST_F(HandleTableFiles, ReadAndWriteCountsBeyondTheLimitsAreRefused)
{
    const int32_t h = Table.CreateFile(QStringLiteral("big.bin"), Roots);
    ASSERT_NE(h, 0);
    // A count above kMaxScriptRead is refused with one log line before anything is written, so the
    // size stays 0.
    QStringList lines = test::LinesOf([&] { EXPECT_FALSE(Table.FileWriteText(h, QStringLiteral("x"), kMaxScriptRead + 1)); });
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(Table.FileSize(h), 0);
    lines = test::LinesOf([&] {
        EXPECT_EQ(Table.FileReadText(h, kMaxScriptRead + 1), QString());
        EXPECT_EQ(Table.FileReadUnicodeText(h, kMaxScriptText + 1), QString());
    });
    // Each of the two reads beyond its limit logs one line of its own.
    EXPECT_EQ(lines.size(), 2);
    // Within the limits a huge count still allocates no more than the file holds.
    EXPECT_TRUE(Table.FileWriteText(h, QStringLiteral("abc"), 3));
    Table.FileSetPosition(h, 0);
    EXPECT_EQ(Table.FileReadText(h, kMaxScriptRead), QStringLiteral("abc"));
}

} // namespace
} // namespace mirelo
