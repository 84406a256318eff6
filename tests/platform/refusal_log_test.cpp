/*
 * Checks that every refused input produces exactly one log line: an inflation over its output cap,
 * a content name that climbs out of its folder, a file over its read cap, an oversized bitmap and
 * data that is not a picture. Each case wraps its call in a callable that LinesOf runs, gathering
 * the lines logged meanwhile. The loop then checks the count of lines, the category prefix and
 * each expected word.
 */
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/zlib_codec.h"

#include "support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace mirelo::platform {

using test::LinesOf;

// Every input the platform refuses logs one line in its category, saying what
// was refused and where.
TEST(RefusalLog, EachRefusalLogsOneLineSayingWhatAndWhere)
{
    test::TempFolder dir;
    QDir(dir.Path()).mkpath(QStringLiteral("Data"));
    // A 100-byte file, so the read capped at 99 below is one byte over.
    dir.Write(QStringLiteral("big.bin"), QByteArray(100, 'x'));
    const QString data = dir.File(QStringLiteral("Data"));
    // Five thousand equal bytes deflate to far fewer, so the 1000-byte cap in the first case is
    // met by the inflated output and not by the input.
    const QByteArray packed = ZDeflate(QByteArray(5000, 'z').constData(), 5000);

    struct Case {
        const char* What;
        std::function<void()> Call;
        QStringList Words; // each must appear in the line
    };
    const Case cases[] = {
        { "zlib cap", [&] { QByteArray out; EXPECT_FALSE(ZInflate(packed.constData(), size_t(packed.size()), out, 1000)); },
            { QStringLiteral("zlib"), QStringLiteral("1000") } },
        { "content name", [&] { EXPECT_FALSE(ResolveInFolder(QStringLiteral("..\\secret.txt"), data)); },
            { QStringLiteral("refused"), QStringLiteral("..\\secret.txt") } },
        { "file over its cap", [&] { EXPECT_FALSE(ReadFileBounded(dir.File(QStringLiteral("big.bin")), 99)); },
            { QStringLiteral("big.bin"), QStringLiteral("100"), QStringLiteral("99") } },
        { "bitmap size", [&] { TBitmap bm(20000, 2); EXPECT_TRUE(bm.IsEmpty()); },
            { QStringLiteral("bitmap"), QStringLiteral("20000") } },
        { "picture data", [&] { TBitmap bm; EXPECT_FALSE(bm.Decode(QByteArray("not a picture at all"))); },
            { QStringLiteral("bitmap"), QStringLiteral("20 bytes") } },
    };
    for (const Case& c : cases) {
        const QStringList lines = LinesOf(c.Call);
        // No line or more than one line fails the case, and the joined lines show what was logged
        // instead.
        ASSERT_EQ(lines.size(), 1) << c.What << ": " << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("mirelo.platform "))) << lines[0].toStdString();
        for (const QString& word : c.Words)
            EXPECT_TRUE(lines[0].contains(word)) << c.What << ": " << lines[0].toStdString() << " lacks " << word.toStdString();
    }
}

} // namespace mirelo::platform
