#include "platform/file_handle.h"
#include "platform/stream.h"

#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

} // namespace mirelo::platform
