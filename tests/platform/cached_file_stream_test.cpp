#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"

#include "support/test_support.h"

#include <QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace mirelo {

using test::PatternBytes;
using test::WaitForClockTick;

namespace {

QByteArray OnDisk(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes at offset through another open of the file, as another
// process would: the cache does not see the write.
void WriteOutside(const QString& path, int64_t offset, const QByteArray& bytes)
{
    TFileStream other(path, fmOpenReadWrite);
    other.SetPosition(offset);
    other.WriteBytes(bytes);
}

int64_t ChangeTime(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

} // namespace

TEST(CachedFileStream, WritesReachTheFileBeforeTheyReturnAndStreamsShareThem)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("c.bin"));
    TCachedFileStream writer(path, fmCreate);
    writer.WriteBytes(PatternBytes(100));
    EXPECT_EQ(OnDisk(path), PatternBytes(100)) << "written through, no flush needed";
    TCachedFileStream reader(path, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(reader.Size(), 100);
    EXPECT_EQ(reader.ReadBytes(100), PatternBytes(100));
    EXPECT_TRUE(writer.Flush());

    writer.SetPosition(10);
    writer.WriteU32(0xDEADBEEF);
    reader.SetPosition(10);
    EXPECT_EQ(reader.ReadU32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.Write("x", 1), 0) << "read-only";
    EXPECT_THROW(reader.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(reader.SetSize(4), EStreamError);
}

TEST(CachedFileStream, LargeWritesGapsAndTruncationReachTheFile)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("big.bin"));
    const QByteArray data = PatternBytes(80 * 1024 * 1024 + 123, 5); // more pages than the cache keeps
    {
        TCachedFileStream s(path, fmCreate);
        for (qsizetype i = 0; i < data.size(); i += 4000)
            s.WriteBuffer(data.constData() + i, std::min<qsizetype>(4000, data.size() - i));
        s.SetPosition(data.size() + 10); // writing past the end leaves zeros between
        s.WriteU8(9);
    }
    QByteArray expected = data + QByteArray(10, '\0') + QByteArray(1, '\x09');
    EXPECT_EQ(OnDisk(path), expected);

    TCachedFileStream s(path, fmOpenReadWrite);
    s.SetPosition(5 * 1024 * 1024 + 7);
    EXPECT_EQ(s.ReadBytes(1000), expected.mid(5 * 1024 * 1024 + 7, 1000));
    s.SetPosition(70000);
    s.WriteBytes("hello");
    expected.replace(70000, 5, "hello");
    s.SetSize(200000);
    expected.truncate(200000);
    s.SetSize(200010);
    expected += QByteArray(10, '\0');
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(OnDisk(path), expected);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadBytes(s.Size()), expected);
    EXPECT_THROW(s.ReadBytes(1), EReadError);
}

TEST(CachedFileStream, RecreatingAFileForgetsWhatOthersCached)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("r.bin"));
    TCachedFileStream first(path, fmCreate);
    first.WriteBytes(PatternBytes(50));
    TCachedFileStream second(path, fmCreate);
    EXPECT_EQ(first.Size(), 0);
    second.WriteBytes("ab");
    first.SetPosition(0);
    EXPECT_EQ(first.ReadBytes(2), "ab");
    EXPECT_THROW(TCachedFileStream(folder.File(QStringLiteral("none")), fmOpenRead), EFOpenError);
    EXPECT_THROW(TCachedFileStream(folder.File(QStringLiteral("no/dir/x")), fmCreate), EFCreateError);
}

TEST(CachedFileStream, FlushAllSyncsEveryWritableStream)
{
    test::TempFolder folder;
    const QString a = folder.File(QStringLiteral("a.bin"));
    const QString b = folder.File(QStringLiteral("b.bin"));
    TCachedFileStream sa(a, fmCreate);
    TCachedFileStream sb(b, fmCreate);
    sa.WriteBytes(PatternBytes(10, 1));
    sb.WriteBytes(PatternBytes(20, 2));
    EXPECT_TRUE(TCachedFileStream::FlushAll());
    EXPECT_EQ(OnDisk(a), PatternBytes(10, 1));
    EXPECT_EQ(OnDisk(b), PatternBytes(20, 2));
}

// Another process's changes (here: another open of the file that bypasses the
// cache) show once the stream refreshes its length or reads through.
// A stream opened on a file while another stream of the process writes past
// its end never takes the shorter length it saw before the write: the shared
// length only grows (a table counts the records its length holds).
TEST(CachedFileStream, OpeningWhileAnotherStreamGrowsTheFileKeepsItsLength)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("grow.bin"));
    TCachedFileStream writer(path, fmCreate);
    std::atomic<bool> done { false };
    std::thread opener([&] {
        while (!done.load()) {
            TCachedFileStream other(path, fmOpenReadWrite | fmShareDenyNone);
            (void)other;
        }
    });
    int64_t shrunk = 0;
    const QByteArray block = PatternBytes(64);
    for (int i = 1; i <= 20000; ++i) {
        writer.SetPosition(int64_t(i - 1) * block.size());
        writer.WriteBytes(block);
        if (writer.Size() < int64_t(i) * block.size())
            ++shrunk;
    }
    done = true;
    opener.join();
    EXPECT_EQ(shrunk, 0) << "times the shared length fell below what was written";
}

TEST(CachedFileStream, RefreshAndReadThroughSeeChangesMadeOutsideTheCache)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("o.bin"));
    TCachedFileStream s(path, fmCreate);
    s.WriteBytes(PatternBytes(100, 3));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadBytes(100), PatternBytes(100, 3)); // cached now
    {
        TFileStream other(path, fmOpenReadWrite);
        other.Seek(0, TSeekOrigin::End);
        other.WriteBytes(PatternBytes(50, 4));
        other.SetPosition(0);
        other.WriteBytes("ZZ");
    }
    // Within the tick of its last look the stream may still answer 100
    // (how long the writes above took decides); Refresh looks at once.
    s.Refresh();
    ASSERT_EQ(s.Size(), 150);
    s.SetPosition(100);
    EXPECT_EQ(s.ReadBytes(50), PatternBytes(50, 4));
    char head[2] = {};
    ASSERT_TRUE(s.ReadThrough(head, 2, 0));
    EXPECT_EQ(QByteArray(head, 2), "ZZ");
    s.SetPosition(0);
    EXPECT_EQ(s.ReadBytes(2), "ZZ") << "the cached copy took the bytes read through";
    EXPECT_FALSE(s.ReadThrough(head, 2, 149));
}

// Another process rewrites bytes in place, the file's length unchanged: a
// read in a later tick of the clock sees them, and Changes moves (for readers
// that keep what they read); a stream opened meanwhile and Refresh see them
// at once.
TEST(CachedFileStream, ARewriteInPlaceOfTheSameLengthIsSeen)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("same.bin"));
    QByteArray expected = PatternBytes(10000, 6); // three pages
    TCachedFileStream s(path, fmCreate);
    s.WriteBytes(expected);
    auto readAll = [&s] {
        s.SetPosition(0);
        return s.ReadBytes(s.Size());
    };
    ASSERT_EQ(readAll(), expected); // every page cached

    // Read in a later tick.
    uint64_t changes = s.Changes();
    WriteOutside(path, 5000, "first");
    expected.replace(5000, 5, "first");
    WaitForClockTick();
    EXPECT_EQ(readAll(), expected);
    EXPECT_NE(s.Changes(), changes);

    // Refresh, at once.
    changes = s.Changes();
    WriteOutside(path, 100, "second");
    expected.replace(100, 6, "second");
    s.Refresh();
    EXPECT_NE(s.Changes(), changes);
    EXPECT_EQ(readAll(), expected);

    // Another stream of the file opened, at once; the two share what they read.
    WriteOutside(path, 9000, "third");
    expected.replace(9000, 5, "third");
    TCachedFileStream reader(path, fmOpenRead | fmShareDenyNone);
    reader.SetPosition(9000);
    EXPECT_EQ(reader.ReadBytes(5), "third");
    EXPECT_EQ(readAll(), expected);
    EXPECT_EQ(reader.Size(), 10000);
}

// Two writes in one grain of the file's change time leave it as it was, and
// the length too: a look between them cannot tell the second from the first,
// so the next look reads every page anew whatever the stamp says. (Kernels
// that stamp a write after a look with a finer time give the second write a
// time of its own; the look then sees it anyway.)
TEST(CachedFileStream, ASecondWriteInTheGrainOfTheLookIsSeenAtTheNextTick)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("grain.bin"));
    TCachedFileStream s(path, fmCreate);
    s.WriteBytes(PatternBytes(100, 7));
    bool sameStamp = false;
    for (int attempt = 0; attempt < 20 && !sameStamp; ++attempt) {
        WriteOutside(path, 0, "AAAA");
        s.Refresh(); // the look, in the grain of the write just made
        s.SetPosition(0);
        ASSERT_EQ(s.ReadBytes(4), "AAAA");
        const int64_t looked = ChangeTime(path);
        WriteOutside(path, 0, "BBBB");
        sameStamp = ChangeTime(path) == looked;
        WaitForClockTick();
        s.SetPosition(0);
        EXPECT_EQ(s.ReadBytes(4), "BBBB") << "attempt " << attempt << (sameStamp ? ", the same stamp" : "");
    }
    if (!sameStamp)
        GTEST_SKIP() << "this kernel gave every write a change time of its own";
}

// A file larger than the cache, read at random: every answer matches the file.
TEST(CachedFileStream, RandomReadsOverAFileLargerThanTheCacheStayCorrect)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("big.bin"));
    QByteArray data = PatternBytes(70 * 1024 * 1024, 9);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    TCachedFileStream s(path, fmOpenReadWrite);
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int64_t at = int64_t((seed >> 20) % uint64_t(data.size() - 64));
        s.SetPosition(at);
        if (i % 7 == 0) {
            s.WriteBytes("abcd");
            data.replace(at, 4, "abcd");
            continue;
        }
        ASSERT_EQ(s.ReadBytes(64), data.mid(at, 64)) << "at " << at;
    }
}

} // namespace mirelo
