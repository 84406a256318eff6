/*
 * Checks PReadAllSplit, which fills a buffer with a byte range read from an open TFileHandle,
 * against a file of just over 13 MiB of known bytes.
 */
#include "platform/file_handle.h"
#include "platform/parallel_read.h"

#include "support/test_support.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace mirelo::platform {

// A read split among threads brings every byte to its place, from any
// offset; a file shorter than asked answers false.
TEST(ParallelRead, SplitReadsBringEveryByte)
{
    test::TempFolder folder;
    QByteArray bytes(int(13 << 20) + 123, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 24);
    folder.Write(QStringLiteral("big"), bytes);
    TFileHandle file;
    ASSERT_TRUE(file.Open(folder.File(QStringLiteral("big")), { TOpenAccess::Read }));
    for (const int64_t offset : { int64_t(0), int64_t(4095), int64_t(1 << 20) }) {
        SCOPED_TRACE(offset);
        const int64_t count = bytes.size() - offset;
        std::vector<char> out(static_cast<size_t>(count));
        ASSERT_TRUE(PReadAllSplit(file, out.data(), count, offset));
        EXPECT_EQ(QByteArray(out.data(), int(count)), bytes.mid(int(offset)));
    }
    std::vector<char> small(100);
    EXPECT_TRUE(PReadAllSplit(file, small.data(), 100, 7));
    EXPECT_EQ(QByteArray(small.data(), 100), bytes.mid(7, 100));
    std::vector<char> tooMuch(static_cast<size_t>(bytes.size()));
    // Reading file-size bytes from offset 1 needs one byte past the end, so the read must fail.
    EXPECT_FALSE(PReadAllSplit(file, tooMuch.data(), bytes.size(), 1)) << "one byte short";
}

} // namespace mirelo::platform
