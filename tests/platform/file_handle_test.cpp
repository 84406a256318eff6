#include "platform/file_handle.h"
#include "platform/lock_lease.h"
#include "platform/stream.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirelo::platform {

TEST(FileHandle, OpensByModeAndRefusesAFinalLinkWhenAsked)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("f.bin"));
    const QString link = folder.File(QStringLiteral("link.bin"));
    {
        TFileHandle f;
        ASSERT_TRUE(f.Open(path, { TOpenAccess::Create }));
        EXPECT_EQ(f.PWriteAll("abcdef", 6, 0), 6);
        EXPECT_EQ(f.Size(), 6);
    }
    {
        TFileHandle f;
        ASSERT_TRUE(f.Open(path, { TOpenAccess::Write }));
        char c;
        EXPECT_EQ(f.PReadAll(&c, 1, 0), 0) << "opened for writing only";
        EXPECT_EQ(f.PWriteAll("X", 1, 2), 1);
    }
    TFileHandle f;
    ASSERT_TRUE(f.Open(path, { TOpenAccess::Read }));
    char bytes[8] = {};
    EXPECT_EQ(f.PReadAll(bytes, 8, 0), 6) << "short at the end of the file";
    EXPECT_EQ(QByteArray(bytes, 6), "abXdef");
    EXPECT_EQ(f.PWriteAll("Y", 1, 0), 0) << "opened for reading only";

    ASSERT_EQ(::symlink("f.bin", QFile::encodeName(link).constData()), 0);
    TFileHandle viaLink;
    EXPECT_TRUE(viaLink.Open(link, { TOpenAccess::ReadWrite }));
    TFileHandle refused;
    EXPECT_FALSE(refused.Open(link, { TOpenAccess::ReadWrite, true }));
    EXPECT_FALSE(refused.Open(link, { TOpenAccess::Create, true }));
    EXPECT_FALSE(refused.Open(folder.Path(), { TOpenAccess::Read })) << "a folder is no file";
    EXPECT_EQ(TFileHandle::AccessOfMode(fmOpenWrite | fmShareDenyNone), TOpenAccess::Write);
    EXPECT_EQ(TFileHandle::AccessOfMode(fmCreate), TOpenAccess::Create);
}

// Two handles of one process exclude each other as two processes do.
TEST(FileHandle, TheLockOfOneHandleHoldsBackAnother)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("l.bin"));
    TFileHandle a, b;
    ASSERT_TRUE(a.Open(path, { TOpenAccess::Create }));
    ASSERT_TRUE(b.Open(path, { TOpenAccess::ReadWrite }));
    std::atomic<bool> taken { false };
    std::thread other;
    {
        TFileLockGuard lock(a);
        ASSERT_TRUE(lock.Locked());
        other = std::thread([&] {
            TFileLockGuard second(b);
            taken = second.Locked();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(taken) << "the second handle waits";
    }
    other.join();
    EXPECT_TRUE(taken);
}

// A kept lock stays while its owner renews it or holds the lease's mutex
// (an operation under way), and goes once the owner leaves it idle: a handle
// waiting for it gets it within the idle time. The idle time runs on a clock
// the test moves, so a thread held off the processor changes nothing; the
// short real waits only give the lease thread a chance to act wrongly.
// A folder's lock: one holder at a time, two locks of one process excluding
// each other as two processes' do; it goes with the object, and with its
// process (a child killed while it holds it holds up nobody); a folder that
// is not there, or a file, cannot be locked. Nothing is made in the folder.
TEST(FolderLock, OneHolderAtATimeAndNoneOnceItsProcessIsGone)
{
    test::TempFolder folder;
    const QString path = folder.Path();
    {
        TFolderLock first, second;
        EXPECT_EQ(first.TryLock(path), TFolderLock::TTry::Held);
        EXPECT_EQ(first.TryLock(path), TFolderLock::TTry::Held) << "held already";
        EXPECT_EQ(second.TryLock(path), TFolderLock::TTry::Busy);
        EXPECT_FALSE(second.Held());
        first.Release();
        EXPECT_FALSE(first.Held());
        EXPECT_EQ(second.TryLock(path), TFolderLock::TTry::Held);
        {
            TFolderLock third;
            EXPECT_EQ(third.TryLock(path), TFolderLock::TTry::Busy);
        }
    }
    {
        TFolderLock again;
        EXPECT_EQ(again.TryLock(path), TFolderLock::TTry::Held) << "the lock went with its objects";
    }

    // A child process that takes the lock as TFolderLock does (with calls
    // safe in the child of a process with threads), says so and waits to be
    // killed.
    const QByteArray native = QFile::encodeName(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char told = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        if (::write(ready[1], &told, 1) != 1 || told == 0)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char told = 0;
    EXPECT_EQ(::read(ready[0], &told, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(told, 1);
    TFolderLock mine;
    EXPECT_EQ(mine.TryLock(path), TFolderLock::TTry::Busy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(mine.TryLock(path), TFolderLock::TTry::Held);
    EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    TFolderLock none;
    EXPECT_EQ(none.TryLock(folder.File(QStringLiteral("missing"))), TFolderLock::TTry::Failed);
    EXPECT_EQ(errno, ENOENT);
    folder.Write(QStringLiteral("file"), "x");
    EXPECT_EQ(none.TryLock(folder.File(QStringLiteral("file"))), TFolderLock::TTry::Failed);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(none.Held());
}

TEST(LockLease, KeepsTheLockWhileUsedAndLetsItGoOnceIdle)
{
    using namespace std::chrono;
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("l.bin"));
    TFileHandle a, b;
    ASSERT_TRUE(a.Open(path, { TOpenAccess::Create }));
    ASSERT_TRUE(b.Open(path, { TOpenAccess::ReadWrite }));
    TManualLeaseClock clock;
    constexpr milliseconds kIdle { 30 };
    constexpr milliseconds kLookAgain { 100 }; // real time for the lease thread to run
    TLockLease lease(kIdle);
    std::atomic<bool> taken { false };
    auto waitInOtherThread = [&] {
        taken = false;
        return std::thread([&] {
            ASSERT_TRUE(b.Lock());
            taken = true;
        });
    };
    // Waits (in real time, generously) for the other thread to get the lock;
    // lets it go when it does not, so that the thread can end.
    auto takenSoon = [&](std::thread& other) {
        const auto until = steady_clock::now() + seconds(60);
        while (!taken && steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(1));
        const bool soon = taken;
        lease.Release();
        other.join();
        return soon;
    };

    ASSERT_TRUE(lease.Take(a));
    std::thread other = waitInOtherThread();
    for (int i = 0; i < 20; ++i) {
        {
            std::lock_guard guard(lease);
            lease.Renew();
        }
        clock.Advance(milliseconds(5));
    }
    std::this_thread::sleep_for(kLookAgain);
    EXPECT_FALSE(taken) << "renewed: kept";
    clock.Advance(kIdle - milliseconds(6));
    std::this_thread::sleep_for(kLookAgain);
    EXPECT_FALSE(taken) << "kept until the idle time has passed";
    {
        std::lock_guard guard(lease);
        clock.Advance(3 * kIdle);
        std::this_thread::sleep_for(kLookAgain);
        EXPECT_FALSE(taken) << "its mutex held: kept past the idle time";
        EXPECT_TRUE(lease.Held());
    }
    // A lease found busy is looked at again a moment later, not an idle time.
    clock.Advance(milliseconds(1));
    EXPECT_TRUE(takenSoon(other)) << "let go once idle";
    {
        std::lock_guard guard(lease);
        EXPECT_FALSE(lease.Held());
    }
    b.Unlock();

    // Once idle it goes without the owner doing anything more.
    ASSERT_TRUE(lease.Take(a));
    other = waitInOtherThread();
    clock.Advance(kIdle);
    EXPECT_TRUE(takenSoon(other)) << "let go at its idle time";
    b.Unlock();

    // Release lets it go at once; a lease that goes lets its lock go.
    ASSERT_TRUE(lease.Take(a));
    other = waitInOtherThread();
    lease.Release();
    other.join();
    EXPECT_TRUE(taken);
    b.Unlock();
    {
        TLockLease dropped(seconds(60));
        ASSERT_TRUE(dropped.Take(a));
    }
    other = waitInOtherThread();
    other.join();
    b.Unlock();
}

} // namespace mirelo::platform
