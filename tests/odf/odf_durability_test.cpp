// What a table keeps when its writer dies, the disk fills up, several
// handles and processes write at once, or another program rewrites records
// in place. The children are forked processes
// that report over a pipe what their calls answered; the parent then checks
// the files.

#include "odf/odf_file.h"
#include "odf/odf_memo.h"
#include "odf/odf_types.h"

#include "odf_test_support.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mirelo {

using test::ReadFileBytes;
using test::U16At;
using test::U32At;

namespace {

// What a child reports: the id of a record and which call answered what.
struct TReport {
    int32_t Kind; // kAppend, kMemo, kWaited
    int32_t Id;
    int32_t Ok;
};
constexpr int32_t kAppend = 1;
constexpr int32_t kMemo = 2;
constexpr int32_t kWaited = 3; // Id: milliseconds (waited, or a moment of the test)

QByteArray MemoData(int32_t id) { return test::PatternBytes(40 + (id * 37) % 700, uint32_t(id)); }

// A forked child running body(reportFd); the parent reads its reports.
class TChild {
public:
    template<typename Body>
    explicit TChild(Body body)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(fds[0]);
            body(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        FRead = fds[0];
    }
    ~TChild()
    {
        if (FRead >= 0)
            ::close(FRead);
    }

    bool Started() const { return FPid > 0; }
    void Kill() { ::kill(FPid, SIGKILL); }
    // Waits for the end; answers the exit status as waitpid gives it.
    int Wait()
    {
        int status = 0;
        while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }
    // Waits for the child's first report (false when it ended without one).
    bool WaitForReport() { return ReadOne(); }
    // Every report, once the child has ended.
    std::vector<TReport> Reports()
    {
        while (ReadOne()) {
        }
        return FReports;
    }

private:
    bool ReadOne()
    {
        TReport r;
        for (;;) {
            const ssize_t n = ::read(FRead, &r, sizeof(r));
            if (n < 0 && errno == EINTR)
                continue;
            if (n != ssize_t(sizeof(r)))
                return false;
            FReports.push_back(r);
            return true;
        }
    }

    pid_t FPid = -1;
    int FRead = -1;
    std::vector<TReport> FReports;
};

void Report(int fd, int32_t kind, int32_t id, bool ok)
{
    const TReport r { kind, id, ok ? 1 : 0 };
    (void)!::write(fd, &r, sizeof(r));
}

// The header's record count against the records in the file: never more,
// and at most one record more in the file (appended when its writer died,
// before the header counted it). With exact, no record past the count.
void ExpectTableMatchesHeader(const QString& path, bool exact)
{
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), TODFHeader::StoredSize);
    const uint32_t count = U32At(bytes, 16);
    const uint16_t offset = U16At(bytes, 20);
    const uint16_t recordSize = U16At(bytes, 22);
    ASSERT_GT(recordSize, 0);
    const int64_t complete = (bytes.size() - offset) / recordSize;
    EXPECT_LE(int64_t(count), complete) << "the header counts a record the file does not hold";
    if (exact)
        EXPECT_EQ(int64_t(offset) + int64_t(count) * recordSize, bytes.size()) << "bytes after the counted records";
    else
        EXPECT_LE(complete, int64_t(count) + 1);
}

// The memo file's blocks tile the file from its header to the length the
// header records, each one sound. A writer killed mid-write may leave bytes
// past that length (the next write drops them); with exact there are none,
// and the header's used bytes are the blocks'.
void ExpectMemoFileSound(const QString& path, bool exact)
{
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), TMemoFileHeader::StoredSize);
    const uint32_t usedBytes = U32At(bytes, 46);
    const uint32_t fileSize = U32At(bytes, 50);
    ASSERT_LE(int64_t(fileSize), bytes.size()) << "the header records more than the file holds";
    int64_t offset = TMemoFileHeader::StoredSize;
    int64_t used = 0;
    while (offset < int64_t(fileSize)) {
        ASSERT_LE(offset + TMemoBlockHeader::StoredSize, fileSize) << "a block header cut off at " << offset;
        const uint32_t capacity = U32At(bytes, offset);
        const uint32_t blockUsed = U32At(bytes, offset + 4);
        ASSERT_GE(capacity, uint32_t(TMemoBlockHeader::StoredSize)) << "at " << offset;
        ASSERT_LE(offset + capacity, fileSize) << "a block past the recorded end at " << offset;
        ASSERT_LE(blockUsed, capacity) << "at " << offset;
        used += blockUsed;
        offset += capacity;
    }
    if (exact) {
        EXPECT_EQ(int64_t(usedBytes), used);
        EXPECT_EQ(int64_t(fileSize), bytes.size());
    }
}

// Every record's id (QTY) with whether its memo reads back as written.
std::map<int32_t, bool> ReadIds(TODFFile& t)
{
    std::map<int32_t, bool> ids;
    for (uint32_t i = 1; i <= t.Reccount(); ++i) {
        t.Go(i);
        const int32_t id = t.fl(u"QTY");
        if (id == 0)
            continue; // appended, never filled
        const auto memo = t.ReadFromMemo(u"NOTE");
        EXPECT_EQ(ids.count(id), 0u) << "id " << id << " twice";
        ids[id] = memo.has_value() && *memo == MemoData(id);
    }
    return ids;
}

// The fields of the tables here: NAME, QTY (the record's id) and NOTE.
std::unique_ptr<TODFStructure> ResultsStructure()
{
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfString, QStringLiteral("NAME"), 12, 0);
    s->Add(odfLongInt, QStringLiteral("QTY"), 0, 0);
    s->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
    s->UpdatePosition();
    return s;
}

class TableDurability : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetODFAreaTableForTesting();
        FTable = FFolder.File(QStringLiteral("results.odf"));
        FMemo = FFolder.File(QStringLiteral("results.odm"));
        auto t = TODFFile::CreateNew(FTable, ResultsStructure());
        ASSERT_EQ(t->State(), 0);
    }
    void TearDown() override { ResetODFAreaTableForTesting(); }

    // Appends one record with id and, when withMemo, its memo; the record
    // is in the file when this answers true.
    static bool AddRecord(TODFFile& t, int32_t id, bool withMemo)
    {
        if (!t.AppendBlank())
            return false;
        t.Setfs(u"NAME", "learner");
        t.Setfl(u"QTY", id);
        if (withMemo) {
            const QByteArray data = MemoData(id);
            return t.SaveToMemo(u"NOTE", data.constData(), uint32_t(data.size()), 1) == 0;
        }
        return t.Flush();
    }

    test::TempFolder FFolder;
    QString FTable;
    QString FMemo;
};

int Rounds(const char* variable, int fallback)
{
    const char* value = std::getenv(variable);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

} // namespace

// A child appends records and saves memos until it is killed at a random
// moment; every record it reported written is there afterwards, with its
// memo, and the table opens with a header that matches its records.
TEST_F(TableDurability, KilledWriterLosesNoReportedRecord)
{
    const int rounds = Rounds("MIRELO_CRASH_ROUNDS", 6);
    std::mt19937 random(20261214);
    std::set<int32_t> reported;
    for (int round = 1; round <= rounds; ++round) {
        TChild child([&](int fd) {
            auto t = TODFFile::Create(FTable, fmOpenReadWrite);
            if (t->State() != 0)
                ::_exit(3);
            for (int32_t k = 1;; ++k) {
                const int32_t id = round * 100000 + k;
                if (!t->AppendBlank())
                    ::_exit(4);
                t->Setfs(u"NAME", "learner");
                t->Setfl(u"QTY", id);
                const QByteArray data = MemoData(id);
                // SaveToMemo writes the record back pointing at the new chain.
                if (t->SaveToMemo(u"NOTE", data.constData(), uint32_t(data.size()), 1) != 0)
                    ::_exit(5);
                if (k % 5 == 0) {
                    // now and then a memo replaced, so that freed blocks are reused
                    const QByteArray again = MemoData(id);
                    if (t->SaveToMemo(u"NOTE", again.constData(), uint32_t(again.size()), 1) != 0)
                        ::_exit(6);
                }
                Report(fd, kAppend, id, true);
            }
        });
        ASSERT_TRUE(child.Started());
        // Most rounds let the child get going first; the others may kill it
        // while it opens the table or appends its first record.
        if (round % 3 != 0)
            ASSERT_TRUE(child.WaitForReport());
        ::usleep(useconds_t(random() % 20000));
        child.Kill();
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);
        for (const TReport& r : child.Reports())
            reported.insert(r.Id);

        ExpectTableMatchesHeader(FTable, false);
        ExpectMemoFileSound(FMemo, false);
        auto t = TODFFile::Create(FTable, fmOpenRead);
        ASSERT_EQ(t->State(), 0);
        const std::map<int32_t, bool> ids = ReadIds(*t);
        for (int32_t id : reported) {
            auto it = ids.find(id);
            ASSERT_NE(it, ids.end()) << "record " << id << " was reported written and is gone (round " << round << ")";
            EXPECT_TRUE(it->second) << "the memo of record " << id << " does not read back";
        }
    }
    EXPECT_GT(reported.size(), 0u);

    // The table takes appends afterwards.
    auto t = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_EQ(t->State(), 0);
    ASSERT_TRUE(AddRecord(*t, 7, true));
    t.reset();
    ExpectTableMatchesHeader(FTable, false);
}

// A file-size limit stands in for a full disk: every failed append and memo
// save is reported, what was reported written stays, the files stay sound,
// and once the limit is gone the same table takes records and memos again.
TEST_F(TableDurability, FullDiskFailuresAreReportedAndLeaveTheFilesSound)
{
    TChild child([&](int fd) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 48 * 1024, 48 * 1024 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        if (t->State() != 0)
            ::_exit(4);
        int failedAppends = 0;
        int failedMemos = 0;
        for (int32_t id = 1; id < 100000 && failedAppends < 5; ++id) {
            if (!t->AppendBlank()) {
                Report(fd, kAppend, id, false);
                ++failedAppends;
                continue;
            }
            t->Setfs(u"NAME", "learner");
            t->Setfl(u"QTY", id);
            t->Go(t->RecNo()); // the write-back
            Report(fd, kAppend, id, true);
            if (failedMemos >= 10)
                continue; // the memo file is full; fill the table too
            const QByteArray data = MemoData(id);
            const bool saved = t->SaveToMemo(u"NOTE", data.constData(), uint32_t(data.size()), 1) == 0;
            Report(fd, kMemo, id, saved);
            failedMemos += saved ? 0 : 1;
        }
        ::_exit(0);
    });
    ASSERT_TRUE(child.Started());
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::set<int32_t> appended, memoSaved;
    int failedAppends = 0, failedMemos = 0;
    for (const TReport& r : child.Reports()) {
        if (r.Kind == kAppend)
            r.Ok ? void(appended.insert(r.Id)) : void(++failedAppends);
        else
            r.Ok ? void(memoSaved.insert(r.Id)) : void(++failedMemos);
    }
    EXPECT_GT(failedMemos, 0) << "the limit never stopped a memo";
    EXPECT_GT(failedAppends, 0) << "the limit never stopped an append";

    ExpectTableMatchesHeader(FTable, true);
    ExpectMemoFileSound(FMemo, true);
    {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        ASSERT_EQ(t->State(), 0);
        EXPECT_EQ(t->Reccount(), appended.size()) << "only the appends reported true";
        const std::map<int32_t, bool> ids = ReadIds(*t);
        for (int32_t id : appended)
            EXPECT_EQ(ids.count(id), 1u) << "record " << id;
        for (int32_t id : memoSaved) {
            auto it = ids.find(id);
            ASSERT_NE(it, ids.end());
            EXPECT_TRUE(it->second) << "the memo of record " << id;
        }
        // Room again: the same table and memo file take more.
        for (int32_t id = 500000; id < 500020; ++id)
            ASSERT_TRUE(AddRecord(*t, id, true)) << id;
        EXPECT_TRUE(t->Flush());
    }
    ExpectTableMatchesHeader(FTable, true);
    ExpectMemoFileSound(FMemo, true);
    auto t = TODFFile::Create(FTable, fmOpenRead);
    const std::map<int32_t, bool> ids = ReadIds(*t);
    for (int32_t id = 500000; id < 500020; ++id)
        EXPECT_TRUE(ids.count(id) == 1 && ids.at(id)) << id;
}

// An insert the disk refuses leaves every record where it was, in order, and
// the table takes the insert once there is room again.
TEST_F(TableDurability, RefusedInsertMovesNoRecord)
{
    {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        ASSERT_EQ(t->State(), 0);
        for (int32_t id = 1; id <= 800; ++id) {
            ASSERT_TRUE(t->AppendBlank());
            t->Setfl(u"QTY", id);
        }
        ASSERT_TRUE(t->Flush());
    }
    const int64_t size = QFileInfo(FTable).size();
    TChild child([&](int fd) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { rlim_t(size), rlim_t(size) };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        if (t->State() != 0)
            ::_exit(4);
        t->Go(2);
        Report(fd, kAppend, 0, t->InsertBlank());
        ::_exit(0);
    });
    ASSERT_TRUE(child.Started());
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<TReport> reports = child.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Ok, 0) << "the insert was reported done";

    ExpectTableMatchesHeader(FTable, true);
    auto t = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_EQ(t->Reccount(), 800u);
    for (uint32_t i = 1; i <= 800; ++i) {
        t->Go(i);
        ASSERT_EQ(t->fl(u"QTY"), int32_t(i)) << "record " << i;
    }
    t->Go(2);
    ASSERT_TRUE(t->InsertBlank());
    EXPECT_EQ(t->Reccount(), 801u);
    t->Go(3);
    EXPECT_EQ(t->fl(u"QTY"), 2);
}

// Two handles on one table in one process: appends through either land
// after the other's, each sees the other's records when it moves past its
// end, and neither close rolls the count back.
TEST_F(TableDurability, TwoHandlesInOneProcessKeepEachOthersAppends)
{
    auto a = TODFFile::Create(FTable, fmOpenReadWrite);
    auto b = TODFFile::Create(FTable, fmOpenReadWrite);
    auto reader = TODFFile::Create(FTable, fmOpenReadWrite); // opened for writing, only reads
    ASSERT_EQ(a->State(), 0);
    ASSERT_EQ(b->State(), 0);
    for (int32_t i = 1; i <= 20; ++i) {
        ASSERT_TRUE(AddRecord(*a, i, i % 3 == 0));
        ASSERT_TRUE(AddRecord(*b, 1000 + i, i % 4 == 0));
    }
    EXPECT_EQ(b->FullReccount(), 40u);
    reader->Go(1);
    reader->Go(40); // past the end it knew (0 records): it reads the count again
    EXPECT_EQ(reader->RecNo(), 40u);
    EXPECT_EQ(reader->fl(u"QTY"), 1020);

    // A record changed through one handle is seen by the other.
    a->Go(1);
    a->Setfl(u"QTY", 2002);
    a->Go(2);
    b->Go(1);
    EXPECT_EQ(b->fl(u"QTY"), 2002);

    b.reset();
    a.reset();
    reader.reset(); // closed last, after only reading: the count stays
    ExpectTableMatchesHeader(FTable, true);
    auto t = TODFFile::Create(FTable, fmOpenRead);
    ASSERT_EQ(t->Reccount(), 40u);
    const std::map<int32_t, bool> ids = ReadIds(*t);
    EXPECT_EQ(ids.size(), 40u);
    for (int32_t i = 1; i <= 20; ++i) {
        EXPECT_EQ(ids.count(i == 1 ? 2002 : i), 1u) << i;
        EXPECT_EQ(ids.count(1000 + i), 1u) << 1000 + i;
    }
}

// Two processes appending at once lose nothing, memos included.
TEST_F(TableDurability, TwoProcessesAppendingAtOnceLoseNothing)
{
    constexpr int32_t kEach = 300;
    auto writer = [&](int32_t base) {
        return [this, base](int fd) {
            auto t = TODFFile::Create(FTable, fmOpenReadWrite);
            if (t->State() != 0)
                ::_exit(3);
            for (int32_t k = 1; k <= kEach; ++k) {
                if (!AddRecord(*t, base + k, k % 2 == 0))
                    ::_exit(4);
                Report(fd, kAppend, base + k, true);
            }
            ::_exit(0);
        };
    };
    TChild first(writer(10000));
    TChild second(writer(20000));
    ASSERT_TRUE(first.Started() && second.Started());
    const int s1 = first.Wait();
    const int s2 = second.Wait();
    ASSERT_TRUE(WIFEXITED(s1) && WEXITSTATUS(s1) == 0);
    ASSERT_TRUE(WIFEXITED(s2) && WEXITSTATUS(s2) == 0);
    EXPECT_EQ(first.Reports().size() + second.Reports().size(), size_t(2 * kEach));

    ExpectTableMatchesHeader(FTable, true);
    ExpectMemoFileSound(FMemo, true);
    auto t = TODFFile::Create(FTable, fmOpenRead);
    ASSERT_EQ(t->Reccount(), uint32_t(2 * kEach));
    const std::map<int32_t, bool> ids = ReadIds(*t);
    for (int32_t base : { 10000, 20000 }) {
        for (int32_t k = 1; k <= kEach; ++k) {
            auto it = ids.find(base + k);
            ASSERT_NE(it, ids.end()) << base + k;
            if (k % 2 == 0)
                EXPECT_TRUE(it->second) << "memo of " << base + k;
        }
    }
}

// The read and write calls this process has made so far (/proc/self/io).
struct TIoCalls {
    int64_t Reads = -1;
    int64_t Writes = -1;
};

TIoCalls IoCalls()
{
    TIoCalls calls;
    const QByteArray io = ReadFileBytes(QStringLiteral("/proc/self/io"));
    for (const QByteArray& line : io.split('\n')) {
        if (line.startsWith("syscr: "))
            calls.Reads = line.mid(7).toLongLong();
        else if (line.startsWith("syscw: "))
            calls.Writes = line.mid(7).toLongLong();
    }
    return calls;
}

// A writer alone on its table keeps the count's lock between appends: each
// append is one write (the filled last record with the blank one) and the
// header's, and reads nothing back. A second handle, of this process or of
// another, opened meanwhile appends without waiting for the first to close,
// and nobody loses a record.
TEST_F(TableDurability, LoneWriterAppendsWithTwoWritesAndLetsOthersIn)
{
    auto a = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_EQ(a->State(), 0);
    int32_t next = 1;
    auto append = [&](TODFFile& t, int32_t id) {
        if (!t.AppendBlank())
            return false;
        t.Setfs(u"NAME", "learner");
        t.Setfl(u"QTY", id);
        return true;
    };
    ASSERT_TRUE(append(*a, next++));
    const TIoCalls before = IoCalls();
    ASSERT_GE(before.Writes, 0) << "no /proc/self/io";
    constexpr int32_t kAppends = 200;
    for (int32_t i = 0; i < kAppends; ++i)
        ASSERT_TRUE(append(*a, next++));
    const TIoCalls after = IoCalls();
    EXPECT_LE(after.Writes - before.Writes, 2 * kAppends);
    // the page cache loads a page of the file now and then, nothing per record
    EXPECT_LE(after.Reads - before.Reads, kAppends / 20);

    // A handle of this process: the first lets the lock go when it opens.
    {
        auto b = TODFFile::Create(FTable, fmOpenReadWrite);
        ASSERT_EQ(b->State(), 0);
        ASSERT_TRUE(append(*b, 100000));
        ASSERT_TRUE(append(*a, next++));
        ASSERT_TRUE(append(*b, 100001));
    }

    // Another process: it waits for the lone writer's next append, which
    // sees it and lets the lock go.
    ASSERT_TRUE(append(*a, next++)); // alone again: keeps the lock
    TChild child([&](int fd) {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        if (t->State() != 0)
            ::_exit(3);
        for (int32_t k = 1; k <= 3; ++k) {
            if (!AddRecord(*t, 200000 + k, false))
                ::_exit(4);
            Report(fd, kAppend, 200000 + k, true);
        }
        ::_exit(0);
    });
    ASSERT_TRUE(child.Started());
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 20000 && done == 0; ++i) {
        ASSERT_TRUE(append(*a, next++));
        ::usleep(500);
        done = ::waitpid(-1, &status, WNOHANG);
    }
    ASSERT_GT(done, 0) << "the other process never got to append";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(child.Reports().size(), 3u);
    a.reset();

    ExpectTableMatchesHeader(FTable, true);
    auto t = TODFFile::Create(FTable, fmOpenRead);
    const std::map<int32_t, bool> ids = ReadIds(*t);
    for (int32_t id = 1; id < next; ++id)
        EXPECT_EQ(ids.count(id), 1u) << id;
    for (int32_t id : { 100000, 100001, 200001, 200002, 200003 })
        EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(t->Reccount(), uint32_t(next - 1 + 5));
}

// A lone writer that stops appending (a child answered and went on to read)
// lets the count's lock go within a few tens of milliseconds: another process
// appends at once, and neither loses its record.
TEST_F(TableDurability, IdleLoneWriterLetsAnotherProcessAppendAtOnce)
{
    auto a = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_EQ(a->State(), 0);
    for (int32_t id = 1; id <= 3; ++id) {
        ASSERT_TRUE(a->AppendBlank()); // alone: keeps the lock
        a->Setfl(u"QTY", id);
    }
    TChild child([&](int fd) {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        if (t->State() != 0)
            ::_exit(3);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = AddRecord(*t, 100, false);
        const auto waited = std::chrono::steady_clock::now() - start;
        Report(fd, kWaited, int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()), ok);
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Wait(), 0);
    const std::vector<TReport> reports = child.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Ok);
    // (a lock that is never let go holds the other process until this one
    // acts again; on a machine busy with other tests, its turn may come late)
    EXPECT_LT(reports[0].Id, 3000) << "milliseconds the other process waited";

    ASSERT_TRUE(AddRecord(*a, 4, false)); // writes back record 3, then appends after the child's
    a.reset();
    ExpectTableMatchesHeader(FTable, true);
    auto t = TODFFile::Create(FTable, fmOpenRead);
    const std::map<int32_t, bool> ids = ReadIds(*t);
    for (int32_t id : { 1, 2, 3, 4, 100 })
        EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(t->Reccount(), 5u);
}

// A lone writer's kept lock is let go by the lease thread while it pauses,
// and by a handle of the same table that another thread opens meanwhile:
// the two threads' appends all arrive.
TEST_F(TableDurability, AppendsOfTwoThreadsWhileTheKeptLockComesAndGoes)
{
    constexpr int32_t kFirst = 300;
    constexpr int32_t kSecond = 60;
    std::thread first([&] {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        for (int32_t id = 1; id <= kFirst; ++id) {
            EXPECT_TRUE(AddRecord(*t, id, false));
            if (id % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(40)); // past the lease
        }
    });
    std::thread second([&] {
        for (int32_t id = 1; id <= kSecond; ++id) {
            auto t = TODFFile::Create(FTable, fmOpenReadWrite);
            EXPECT_TRUE(AddRecord(*t, 10000 + id, false));
            t.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    first.join();
    second.join();
    ExpectTableMatchesHeader(FTable, true);
    auto t = TODFFile::Create(FTable, fmOpenRead);
    const std::map<int32_t, bool> ids = ReadIds(*t);
    EXPECT_EQ(ids.size(), size_t(kFirst + kSecond));
    EXPECT_EQ(t->Reccount(), uint32_t(kFirst + kSecond));
}

// A long operation of another process on the table (a compaction holds its
// lock throughout) makes an append wait for it, however long, not fail.
TEST_F(TableDurability, AppendWaitsForALongOperationOfAnotherProcess)
{
    auto a = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_EQ(a->State(), 0);
    constexpr int kHeldMs = 1500;
    // Milliseconds since the test began (the steady clock is the machine's,
    // the same in both processes).
    const auto began = std::chrono::steady_clock::now();
    auto now = [began] {
        return int32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count());
    };
    TChild child([&](int fd) {
        platform::TFileHandle h;
        if (!h.Open(FTable, { platform::TOpenAccess::ReadWrite }) || !h.Lock())
            ::_exit(3);
        Report(fd, kWaited, 0, true);
        ::usleep(kHeldMs * 1000);
        Report(fd, kWaited, now(), true); // letting it go
        h.Unlock();
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitForReport());
    EXPECT_TRUE(AddRecord(*a, 1, true));
    const int32_t appended = now();
    ASSERT_EQ(child.Wait(), 0);
    const std::vector<TReport> reports = child.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_GE(appended, reports[1].Id) << "the append ended before the other process let its lock go";
    a.reset();
    auto t = TODFFile::Create(FTable, fmOpenRead);
    const std::map<int32_t, bool> ids = ReadIds(*t);
    ASSERT_EQ(ids.count(1), 1u);
    EXPECT_TRUE(ids.at(1)) << "the memo too";
}

// A burst of appends by a lone writer costs three system calls a record
// (the filled record written with the blank one, the header, the presence
// check), counted by strace around a burst of a program of our own.
TEST_F(TableDurability, LoneWriterBurstCostsThreeSystemCallsARecord)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const QString trace = FFolder.File(QStringLiteral("trace.txt"));
    constexpr int kAppends = 500;
    QProcess run;
    run.start(strace, { QStringLiteral("-o"), trace, QStringLiteral(ODF_APPEND_BURST),
                          FFolder.File(QStringLiteral("burst.odf")), QString::number(kAppends) });
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray lines = ReadFileBytes(trace);
    if (run.exitCode() != 0 && !lines.contains("mirelo-append-burst"))
        GTEST_SKIP() << "strace cannot trace here: " << run.readAllStandardError().toStdString();
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    std::map<QByteArray, int> calls;
    int total = 0;
    bool inBurst = false;
    for (const QByteArray& line : lines.split('\n')) {
        if (line.contains("/mirelo-append-burst/")) {
            inBurst = line.contains("/begin");
            continue;
        }
        if (!inBurst || line.isEmpty() || line.startsWith("---") || line.startsWith("+++"))
            continue;
        ++calls[line.left(line.indexOf('('))];
        ++total;
    }
    std::string seen;
    for (const auto& [name, count] : calls)
        seen += name.toStdString() + " " + std::to_string(count) + "; ";
    EXPECT_GE(total, 2 * kAppends) << seen;
    EXPECT_LE(total, 3 * kAppends + 5) << seen;
}

// FlushAll writes back the record a table still holds in its buffer.
TEST_F(TableDurability, FlushAllWritesBackTheRecordInEveryBuffer)
{
    auto t = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_TRUE(t->AppendBlank());
    t->Setfl(u"QTY", 4242); // in the buffer only
    EXPECT_TRUE(TODFFile::FlushAll());
    auto other = TODFFile::Create(FTable, fmOpenRead);
    other->Go(1);
    EXPECT_EQ(other->fl(u"QTY"), 4242);
}

// Another program rewrites record 3 in place, the table's length unchanged:
// a second window of the course (through a table of its own, with a new
// memo) or a tool of its own (a plain write over the record). A handle that
// had read record 3 reads the new bytes at its next Go to it, a clock tick
// later at most; a field it changes then goes back to the file with the
// other program's fields, which survive.
TEST_F(TableDurability, RecordRewrittenInPlaceByAnotherProcessIsReadByTheNextGo)
{
    const QByteArray note("from the teacher");
    for (const bool plainWrite : { false, true }) {
        SCOPED_TRACE(plainWrite ? "a plain write" : "a table of another process");
        {
            auto t = TODFFile::CreateNew(FTable, ResultsStructure());
            for (int32_t id = 1; id <= 5; ++id)
                ASSERT_TRUE(AddRecord(*t, id, true));
        }
        auto a = TODFFile::Create(FTable, fmOpenReadWrite);
        ASSERT_EQ(a->State(), 0);
        a->Go(3);
        ASSERT_EQ(a->fl(u"QTY"), 3);
        const int64_t fileSize = a->FileSize();
        const TODFField name = a->GetStructOfName(u"NAME")->FieldInfo().fiField;
        const TODFField qty = a->GetStructOfName(u"QTY")->FieldInfo().fiField;
        const int64_t recordSize = a->Header().hdfRecSize;
        const int64_t at = a->Header().hdfOffset + 2 * recordSize;

        TChild child([&](int) {
            if (plainWrite) {
                platform::TFileHandle h;
                QByteArray record(recordSize, '\0');
                if (!h.Open(FTable, { platform::TOpenAccess::ReadWrite })
                    || h.PReadAll(record.data(), recordSize, at) != recordSize)
                    ::_exit(3);
                std::memset(record.data() + name.ofPosition, 0, name.ofLength);
                std::memcpy(record.data() + name.ofPosition, "teacher", 7);
                const int32_t value = 300;
                std::memcpy(record.data() + qty.ofPosition, &value, sizeof(value));
                ::_exit(h.PWriteAll(record.constData(), recordSize, at) == recordSize ? 0 : 4);
            }
            auto t = TODFFile::Create(FTable, fmOpenReadWrite);
            t->Go(3);
            t->Setfs(u"NAME", "teacher");
            t->Setfl(u"QTY", 300);
            if (t->SaveToMemo(u"NOTE", note.constData(), uint32_t(note.size()), 1) != 0 || !t->Flush())
                ::_exit(5);
            ::_exit(0);
        });
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.Wait(), 0);
        ASSERT_EQ(QFileInfo(FTable).size(), fileSize);

        test::WaitForClockTick();
        a->Go(3);
        EXPECT_STREQ(reinterpret_cast<const char*>(a->fs(u"NAME")), "teacher");
        EXPECT_EQ(a->fl(u"QTY"), 300);
        EXPECT_EQ(a->ReadFromMemo(u"NOTE"), plainWrite ? MemoData(3) : note);
        a->Setfl(u"QTY", 301);
        a->Go(4);
        a.reset();

        auto t = TODFFile::Create(FTable, fmOpenRead);
        t->Go(3);
        EXPECT_STREQ(reinterpret_cast<const char*>(t->fs(u"NAME")), "teacher");
        EXPECT_EQ(t->fl(u"QTY"), 301);
        EXPECT_EQ(t->ReadFromMemo(u"NOTE"), plainWrite ? MemoData(3) : note);
        t.reset();
        ExpectTableMatchesHeader(FTable, true);
        ExpectMemoFileSound(FMemo, true);
    }
}

// Another process changes the header in place (the version, the deleted
// count) while this process has the table open: a handle opened afterwards
// reads the header and the records as they are now, not as the first
// handle's cache held them.
TEST_F(TableDurability, HeaderChangedInPlaceByAnotherProcessIsReadByTheNextOpen)
{
    {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        for (int32_t id = 1; id <= 3; ++id)
            ASSERT_TRUE(AddRecord(*t, id, false));
    }
    auto a = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_EQ(a->Version(), 0x00010000u);
    a->Go(2);
    ASSERT_FALSE(a->Deleted());
    TChild child([&](int) {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        t->SetVersion(0x00020005);
        t->Go(2);
        t->SetDeleted(true);
        ::_exit(t->Flush() ? 0 : 3);
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Wait(), 0);

    auto b = TODFFile::Create(FTable, fmOpenRead);
    ASSERT_EQ(b->State(), 0);
    EXPECT_EQ(b->Version(), 0x00020005u);
    EXPECT_EQ(b->Header().hdfDeleteds, 1u);
    b->Go(2);
    EXPECT_TRUE(b->Deleted());
}

// An index opened in place, and the keys the seeks keep, follow another
// process that changes a key in place and builds the index file again (the
// same length, another order): the next seek and the next moves of this
// process, a clock tick later at most, go by the new keys and order.
TEST_F(TableDurability, IndexAndSeeksFollowAnotherProcessesRewrite)
{
    const QString index = FFolder.File(QStringLiteral("names.idx"));
    {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        int32_t id = 0;
        for (const char* key : { "ann", "bob", "cat", "dan", "eve" }) {
            ASSERT_TRUE(t->AppendBlank());
            t->Setfs(u"NAME", key);
            t->Setfl(u"QTY", ++id);
        }
        ASSERT_EQ(t->IndexOn(QStringLiteral("NAME"), index), 0);
    }
    auto a = TODFFile::Create(FTable, fmOpenReadWrite);
    ASSERT_TRUE(a->SetIndex(index, false));
    ASSERT_EQ(a->Seek("cat"), 3u);
    ASSERT_EQ(a->Seek("bob"), 2u); // after a probe, this seek reads every key into memory
    a->Go(3);
    ASSERT_EQ(a->fl(u"QTY"), 3);
    const int64_t indexSize = QFileInfo(index).size();
    TChild child([&](int) {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        t->Go(3);
        t->Setfs(u"NAME", "zed");
        ::_exit(t->IndexOn(QStringLiteral("NAME"), index) == 0 && t->Flush() ? 0 : 3);
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Wait(), 0);
    ASSERT_EQ(QFileInfo(index).size(), indexSize);

    test::WaitForClockTick();
    EXPECT_EQ(a->Seek("zed"), 5u);
    EXPECT_EQ(a->fl(u"QTY"), 3);
    EXPECT_EQ(a->Seek("cat"), 0u);
    a->Go(3);
    EXPECT_EQ(a->fl(u"QTY"), 4) << "dan stands third now";
}

// An archive is written beside its target and renamed over it: a write that
// fails (here a file-size limit) leaves the old archive whole and no
// temporary file behind.
TEST_F(TableDurability, FailedArchiveLeavesTheOldOneWhole)
{
    const QString archive = FFolder.File(QStringLiteral("results.oda"));
    {
        auto t = TODFFile::Create(FTable, fmOpenReadWrite);
        for (int32_t id = 1; id <= 3; ++id)
            ASSERT_TRUE(AddRecord(*t, id, true));
        ASSERT_TRUE(t->CreateArchive(archive));
        for (int32_t id = 4; id <= 400; ++id)
            ASSERT_TRUE(AddRecord(*t, id, true));
    }
    const QByteArray before = ReadFileBytes(archive);
    TChild child([&](int fd) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { rlim_t(before.size() + 4096), rlim_t(before.size() + 4096) };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        auto t = TODFFile::Create(FTable, fmOpenRead);
        Report(fd, kAppend, 0, t->CreateArchive(archive));
        ::_exit(0);
    });
    ASSERT_TRUE(child.Started());
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<TReport> reports = child.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Ok, 0) << "the failure is reported";
    EXPECT_EQ(ReadFileBytes(archive), before);
    EXPECT_EQ(platform::ListFolder(FFolder.Path()).size(), 3u) << platform::ListFolder(FFolder.Path()).join(u' ').toStdString();
}

// A memo chain whose block points back at itself ends the copy at once,
// with the data of the block read.
TEST(MemoChains, ABlockThatLinksBackEndsTheCopy)
{
    QByteArray file(TMemoFileHeader::StoredSize, '\0');
    const QByteArray data = test::PatternBytes(40, 7);
    test::PutU32At(file, 46, 12 + 40);
    test::PutU32At(file, 50, TMemoFileHeader::StoredSize + 12 + 40);
    test::PutU32At(file, 54, 1);
    QByteArray block(12, '\0');
    test::PutU32At(block, 0, 12 + 40);
    test::PutU32At(block, 4, 12 + 40);
    test::PutU32At(block, 8, TMemoFileHeader::StoredSize); // itself
    file += block + data;

    TMemoryStream memo(file);
    TMemoryStream out;
    EXPECT_EQ(CopyMemoToStream(memo, out, TMemoFileHeader::StoredSize, UINT32_MAX), 40u);
    EXPECT_EQ(out.Bytes(), data);
    QByteArray buffer(1000, '\0');
    EXPECT_EQ(ReadMemo(memo, buffer.data(), 1000, TMemoFileHeader::StoredSize, UINT32_MAX), 40);
}

} // namespace mirelo
