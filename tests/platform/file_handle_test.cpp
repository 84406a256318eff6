#include "platform/file_handle.h"
#include "platform/lock_lease.h"
#include "platform/stream.h"

#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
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
// waiting for it gets it within the idle time.
TEST(LockLease, KeepsTheLockWhileUsedAndLetsItGoOnceIdle)
{
    using namespace std::chrono;
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("l.bin"));
    TFileHandle a, b;
    ASSERT_TRUE(a.Open(path, { TOpenAccess::Create }));
    ASSERT_TRUE(b.Open(path, { TOpenAccess::ReadWrite }));
    constexpr milliseconds kIdle { 30 };
    TLockLease lease(kIdle);
    std::atomic<bool> taken { false };
    steady_clock::time_point takenAt;
    auto waitInOtherThread = [&] {
        taken = false;
        return std::thread([&] {
            ASSERT_TRUE(b.Lock());
            takenAt = steady_clock::now();
            taken = true;
        });
    };

    ASSERT_TRUE(lease.Take(a));
    std::thread other = waitInOtherThread();
    for (int i = 0; i < 20; ++i) {
        {
            std::lock_guard guard(lease);
            lease.Renew();
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_FALSE(taken) << "renewed: kept";
    {
        std::lock_guard guard(lease);
        std::this_thread::sleep_for(3 * kIdle);
        EXPECT_FALSE(taken) << "its mutex held: kept past the idle time";
        EXPECT_TRUE(lease.Held());
    }
    const auto idleFrom = steady_clock::now();
    other.join();
    EXPECT_LT(takenAt - idleFrom, milliseconds(500));
    {
        std::lock_guard guard(lease);
        EXPECT_FALSE(lease.Held());
    }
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
