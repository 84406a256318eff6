// Free space as the system tells it: real figures pass, and counts that
// cannot be real ones (a product past 64 bits, more free than the whole, a
// file system that states no size) count as unknown, never as no room; an
// extraction onto such a file system is left to its writes.

#include "platform/disk_space.h"
#include "platform/zip_archive.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace mirelo::platform {
namespace {

class DiskSpace : public ::testing::Test {
protected:
    void TearDown() override { SetFileSystemCountsForTesting({}); }

    // Every file system answers counts.
    static void Say(const TFileSystemCounts& counts)
    {
        SetFileSystemCountsForTesting([counts](const QString&) { return counts; });
    }

    test::TempFolder Folder;
};

TEST_F(DiskSpace, CountsThatCannotBeARealFigureCountAsUnknown)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct TCase {
        const char* What;
        TFileSystemCounts Counts;
        int64_t FreeBytes;
        int64_t FreeNames;
        int64_t BlockSize;
    };
    const TCase cases[] = {
        { "a disk of 1000 blocks of 4096 bytes, 250 free", { 1000, 250, 4096, 100, 40 }, 250 * 4096, 40, 4096 },
        { "a full disk", { 1000, 0, 4096, 100, 0 }, 0, 0, 4096 },
        { "the count of a FUSE file system that says it has no limit", { kMax, kMax, 4096, kMax, kMax }, -1, -1,
            4096 },
        { "free blocks whose bytes pass 64 bits", { uint64_t(1) << 62, uint64_t(1) << 61, 4096, 10, 5 }, -1, 5,
            4096 },
        { "more free blocks than the whole", { 100, 200, 4096, 10, 20 }, -1, -1, 4096 },
        { "a file system that states no size", { 0, 0, 4096, 0, 0 }, -1, -1, 4096 },
        { "no block size", { 1000, 250, 0, 100, 40 }, -1, 40, 4096 },
        { "a block size no disk has", { 1000, 250, uint64_t(1) << 40, 100, 40 }, -1, 40, 4096 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Say(c.Counts);
        EXPECT_EQ(GetDiskFreeBytes(Folder.Path()), c.FreeBytes);
        const TDiskRoom room = GetDiskRoom(Folder.Path());
        EXPECT_EQ(room.FreeBytes, c.FreeBytes);
        EXPECT_EQ(room.FreeNames, c.FreeNames);
        EXPECT_EQ(room.BlockSize, c.BlockSize);
    }
    // The system's own figure, back again.
    SetFileSystemCountsForTesting({});
    EXPECT_GT(GetDiskFreeBytes(Folder.Path()), 0);
}

// An archive unpacked onto a file system whose free space cannot be told is
// unpacked (its writes would tell a full disk); one that is full is refused
// before anything is written.
TEST_F(DiskSpace, AnExtractionWhereTheRoomCannotBeToldIsLeftToItsWrites)
{
    const QByteArray archive = BuildZip({ { QStringLiteral("a.gmf"), test::PatternBytes(5000, 1) } });
    Say({ uint64_t(1) << 62, uint64_t(1) << 61, 4096, 100, 50 });
    EXPECT_TRUE(ExtractZipData(archive, Folder.File(QStringLiteral("huge"))).Ok());
    Say({ 1000, 0, 4096, 100, 50 });
    EXPECT_EQ(ExtractZipData(archive, Folder.File(QStringLiteral("full"))).Error, TZipError::NoSpace);
}

} // namespace
} // namespace mirelo::platform
