// Malformed-input tables: bitmap headers (through AssignDib and old-layout DEX
// blocks), font package directories and font containers.

#include "dex_builders.h"
#include "dib_font_builders.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// A DIB of the given header whose pixel rows (or run-length data) follow in
// full: colour table of the stated size, then rows of zeros or "end of bitmap".
QByteArray DibOf(int32_t w, int32_t h, uint16_t bitCount, uint32_t compression, uint32_t clrUsed,
    uint32_t tableEntries, uint32_t headerSize = 40)
{
    QByteArray out;
    TByteWriter wr(out);
    // Writes a 40-byte info header; the size field's first byte is then overwritten, so a case can
    // state a size other than the 40 bytes written.
    test::WriteInfoHeader(wr, w, h, bitCount, compression, clrUsed);
    out[0] = char(headerSize);
    // For a stated size above 40, zeros pad the header so that the masks and colour table begin
    // after the stated size; a stated 39 leaves 40 bytes written behind a smaller declared size.
    if (headerSize > 40)
        wr.Zeros(headerSize - 40);
    // Compression 3 adds three masks of 5, 6 and 5 bits, shifted up 8 bits for 32-bit pixels.
    if (compression == 3)
        for (uint32_t mask : { 0xF800u, 0x07E0u, 0x001Fu })
            wr.U32(bitCount == 32 ? mask << 8 : mask);
    // Each colour entry takes 4 bytes; the values repeat every 8 entries.
    for (uint32_t i = 0; i < tableEntries; ++i)
        wr.U32(0x00102030u * (i & 7));
    // Run-length data is only the two-byte escape that ends the bitmap, so it is complete for any
    // size.
    if (compression == 1 || compression == 2) {
        wr.U8(0);
        wr.U8(1); // end of bitmap
    } else {
        // The row count is the absolute height, worked out in 64 bits so that negating the height
        // cannot overflow.
        const int64_t rows = h < 0 ? -int64_t(h) : h;
        // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 = 3
        // words, or 12 bytes; a negative width counts as 0.
        const int64_t rowBytes = ((int64_t(std::max(w, 0)) * bitCount + 31) / 32) * 4;
        wr.Zeros(size_t(std::max<int64_t>(0, rowBytes * rows)));
    }
    return out;
}

// Each bitmap is checked three ways: through AssignDib and, wrapped in an old-layout DEX block,
// through both the buffer reader and the stream reader. All three must agree on acceptance.
TEST(MalformedHeaders, BitmapHeaders)
{
    const struct {
        const char* Name;
        QByteArray Dib;
        bool Accepted;
    } cases[] = {
        { "24-bit rows", DibOf(3, 2, 24, 0, 0, 0), true },
        { "24-bit rows top first", DibOf(3, -2, 24, 0, 0, 0), true },
        { "8-bit, 256 colours", DibOf(3, 2, 8, 0, 0, 256), true },
        { "8-bit, 256 colours stated", DibOf(3, 2, 8, 0, 256, 256), true },
        { "8-bit, 257 colours", DibOf(3, 2, 8, 0, 257, 257), false },
        { "4-bit, 17 colours", DibOf(3, 2, 4, 0, 17, 17), false },
        { "1-bit, 2 colours", DibOf(9, 2, 1, 0, 2, 2), true },
        { "1-bit, 3 colours", DibOf(9, 2, 1, 0, 3, 3), false },
        { "colour table cut short", DibOf(3, 2, 8, 0, 0, 255).left(40 + 255 * 4), false },
        { "RLE8 at 8 bits", DibOf(4, 2, 8, 1, 1, 1), true },
        { "RLE8 at 4 bits", DibOf(4, 2, 4, 1, 1, 1), false },
        { "RLE4 at 4 bits", DibOf(4, 2, 4, 2, 1, 1), true },
        { "RLE4 at 8 bits", DibOf(4, 2, 8, 2, 1, 1), false },
        { "RLE8 with a negative height", DibOf(4, -2, 8, 1, 1, 1), false },
        { "RLE4 with a negative height", DibOf(4, -2, 4, 2, 1, 1), false },
        { "bit fields at 16 bits", DibOf(3, 2, 16, 3, 0, 0), true },
        { "bit fields at 32 bits", DibOf(3, 2, 32, 3, 0, 0), true },
        { "bit fields at 24 bits", DibOf(3, 2, 24, 3, 0, 0), false },
        { "bit fields at 8 bits", DibOf(3, 2, 8, 3, 0, 256), false },
        { "JPEG compression", DibOf(3, 2, 24, 4, 0, 0), false },
        { "PNG compression", DibOf(3, 2, 24, 5, 0, 0), false },
        { "2 bits per pixel", DibOf(3, 2, 2, 0, 0, 4), false },
        { "0 bits per pixel", DibOf(3, 2, 0, 0, 0, 0), false },
        { "width 0", DibOf(0, 2, 24, 0, 0, 0), false },
        { "height 0", DibOf(3, 0, 24, 0, 0, 0), false },
        { "width beyond the side limit", DibOf(16385, 1, 1, 0, 2, 2), false },
        { "rows cut short", DibOf(3, 2, 24, 0, 0, 0).chopped(1), false },
        { "info header of 39 bytes", DibOf(3, 2, 24, 0, 0, 0, 39), false },
        { "info header of 124 bytes", DibOf(3, 2, 24, 0, 0, 0, 124), true },
        { "header only", DibOf(3, 2, 24, 0, 0, 0).left(40), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto* p = reinterpret_cast<const uint8_t*>(c.Dib.constData());
        TDibObject dib;
        if (c.Accepted) {
            dib.AssignDib(p, uint32_t(c.Dib.size()));
            ASSERT_FALSE(dib.IsEmpty());
            // Every accepted case is 2 rows high, and a negative height such as -2 still reports
            // Height() of 2.
            EXPECT_EQ(dib.Height(), 2);
        } else {
            EXPECT_THROW(dib.AssignDib(p, uint32_t(c.Dib.size())), EInvalidGraphic);
            // A refused bitmap throws EInvalidGraphic and leaves the object empty.
            EXPECT_TRUE(dib.IsEmpty());
        }
        // The same bitmap as an old-layout DEX block: both reading forms agree.
        const QByteArray block = test::OldDexBlock(0x00010000, c.Dib, {});
        TByteReader r(block);
        TMemoryStream s(block);
        TDibObject viaBuffer, viaStream;
        if (c.Accepted) {
            EXPECT_TRUE(viaBuffer.LoadFromBuffer(r));
            // A buffer read that succeeds moves the reader to the end of the block.
            EXPECT_EQ(r.Position(), size_t(block.size()));
            EXPECT_TRUE(viaStream.LoadFromStream(s));
            EXPECT_EQ(s.Position(), block.size());
            // The buffer and stream forms must decode to the same width.
            EXPECT_EQ(viaStream.Width(), viaBuffer.Width());
        } else {
            EXPECT_THROW(viaBuffer.LoadFromBuffer(r), EInvalidGraphic);
            // A buffer read that is refused leaves the reader where it started.
            EXPECT_EQ(r.Position(), 0u);
            EXPECT_THROW(viaStream.LoadFromStream(s), EInvalidGraphic);
        }
        EXPECT_EQ(viaBuffer.IsEmpty(), !c.Accepted);
        EXPECT_EQ(viaStream.IsEmpty(), !c.Accepted);
    }
}

QByteArray SmallFont(uint16_t size)
{
    // A synthetic font whose height and point size both equal size, with baseline two rows up.
    // Glyph slots below 64 are 3 pixels wide and the rest are 0.
    test::TSyntheticFont shape;
    shape.PointSize = size;
    shape.Height = int16_t(size);
    shape.Baseline = int16_t(size - 2);
    shape.AtlasWidth = 64;
    shape.Width = [](int slot) -> uint16_t { return slot < 64 ? 3 : 0; };
    return test::SyntheticFontBytes(shape);
}

QByteArray Patched(QByteArray bytes, qsizetype at, const QByteArray& value)
{
    // The bytes are taken by value, so the caller's array is unchanged. A replacement of the same
    // length keeps the size.
    return bytes.replace(at, value.size(), value);
}

// Returns the raw bytes of v in the host's byte order.
QByteArray U16(uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); }
QByteArray U32(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

TEST(MalformedHeaders, FontPackageDirectories)
{
    // Two fonts under the names "Serif;Sans": size 10 regular, and size 12 with the first flag
    // set.
    const QByteArray good = test::PackageBytes(QStringLiteral("Serif;Sans"),
        { { 10, false, false, SmallFont(10) }, { 12, true, false, SmallFont(12) } });
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Read;
        int Entries;
        int FontHeight; // of the first regular font of any size; -1: none
    } cases[] = {
        { "as written", good, true, 2, 10 },
        { "header size 265", Patched(good, 0, U16(265)), false, 0, -1 },
        { "header size 267", Patched(good, 0, U16(267)), false, 0, -1 },
        { "tag KPFX", Patched(good, 2, "KPFX"), false, 0, -1 },
        { "tag in small letters", Patched(good, 2, "kpfd"), false, 0, -1 },
        { "265 bytes", good.left(265), false, 0, -1 },
        { "only the header", good.left(266), true, 0, -1 },
        { "count past the data", Patched(good.left(266 + 16 + 8), 264, U16(3)), true, 1, -1 },
        { "count 65535", Patched(good.left(266), 264, U16(65535)), true, 0, -1 },
        { "font position past the end", Patched(good, 266 + 8, U32(1u << 30)), true, 2, -1 },
        { "font position at the header", Patched(good, 266 + 8, U32(0)), true, 2, -1 },
        { "font cut short", good.left(good.size() - SmallFont(12).size() - 100), true, 2, -1 },
        { "names without an end", Patched(good, 6, QByteArray(256, 'n')), true, 2, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream s(c.Bytes);
        TDibFontPackageDirectory dir;
        // The entry count is checked even when the read fails, and a failed read leaves the
        // directory with no entries.
        EXPECT_EQ(ReadDibFontPackageDirectory(s, dir), c.Read);
        EXPECT_EQ(int(dir.Entries.size()), c.Entries);
        // A fresh stream is used, since the directory read has moved the first one.
        TMemoryStream again(c.Bytes);
        const auto font = LoadDibFontFromPackage(again, 0, false, false);
        EXPECT_EQ(font ? font->Header().dfHeight : -1, c.FontHeight);
    }
    // Names that fill the field with no terminator come back whole, all 256 characters.
    TMemoryStream s(Patched(good, 6, QByteArray(256, 'n')));
    TDibFontPackageDirectory dir;
    ASSERT_TRUE(ReadDibFontPackageDirectory(s, dir));
    EXPECT_EQ(dir.Names, QString(256, u'n'));
}

TEST(MalformedHeaders, FontContainers)
{
    const QByteArray package = test::PackageBytes(QStringLiteral("Serif"), { { 10, false, false, SmallFont(10) } });
    // Builds a container: a 4-byte tag, a 16-bit count, then one entry per position (a 64-bit
    // offset and a 32-bit length), optionally followed by one copy of the package per position.
    auto container = [&](const QByteArray& tag, uint16_t count, const std::vector<int64_t>& positions,
                         bool withPackages = true) {
        QByteArray out;
        TByteWriter w(out);
        w.Bytes(tag);
        w.U16(count);
        for (int64_t p : positions) {
            w.U64(uint64_t(p));
            w.U32(uint32_t(package.size()));
        }
        if (withPackages)
            for (size_t i = 0; i < positions.size(); ++i)
                w.Bytes(package);
        return out;
    };
    // The packages start after the 6-byte header and two 12-byte entries, at offset 30.
    const int64_t first = 6 + 2 * 12;
    const struct {
        const char* Name;
        QByteArray Bytes;
        size_t Packages;
    } cases[] = {
        { "as written", container("CPFD", 2, { first, first + package.size() }), 2 },
        { "any tag", container("XXXX", 2, { first, first + package.size() }), 2 },
        { "count 0", container("CPFD", 0, {}), 0 },
        { "count past the data", container("CPFD", 40, { 6 + 12, 6 + 12 }, false), 0 },
        { "negative position", container("CPFD", 2, { -1, first + package.size() }), 1 },
        { "position past the end", container("CPFD", 2, { first, int64_t(1) << 40 }), 1 },
        { "position inside a package", container("CPFD", 2, { first, first + 3 }), 1 },
        { "shorter than its header", QByteArray("CPFD\x01", 5), 0 },
    };
    test::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dir.Write(QStringLiteral("c.cpf"), c.Bytes);
        // A fresh manager for each case, so registered packages do not carry over between cases.
        TDibFontManager manager;
        manager.RegisterFromContainer(dir.File(QStringLiteral("c.cpf")));
        ASSERT_EQ(manager.PackageList().size(), c.Packages);
        for (const auto& p : manager.PackageList()) {
            // The name list comes back with a trailing separator.
            EXPECT_EQ(p->Fontnames, QStringLiteral("Serif;"));
            TDibFont* font = manager.CreateFont(QStringLiteral("Serif"), 10, false, false);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->Header().dfHeight, 10);
            // Each font created here is handed back to the manager that made it.
            manager.DeleteFont(font);
        }
    }
}

} // namespace
} // namespace mirelo

namespace mirelo {
namespace {

// Collects the graphics category's messages while it lives.
class TLogCapture {
public:
    // Clears the shared lines before installing the handler, and keeps the handler it replaces.
    TLogCapture()
    {
        Lines().clear();
        FPrevious = qInstallMessageHandler(&Handler);
    }
    // Restores the handler that was installed before this capture.
    ~TLogCapture() { qInstallMessageHandler(FPrevious); }
    // One list shared by every capture, because the handler has to be a plain static function to
    // be passed to qInstallMessageHandler.
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    // True only when a single line contains both strings, so the path and the offset must appear
    // in the same message.
    bool Has(const QString& a, const QString& b) const
    {
        for (const QString& line : Lines())
            if (line.contains(a) && line.contains(b))
                return true;
        return false;
    }

private:
    // Keeps only messages in the "mirelo.graphics" category, which may be null, and does not pass
    // any message on to the previous handler.
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category) == "mirelo.graphics")
            Lines().push_back(message);
    }
    QtMessageHandler FPrevious = nullptr;
};

TEST(GraphicsLog, RefusalsSayWhatWhichFileAndWhere)
{
    test::TempFolder dir;
    TLogCapture log;
    // A DEX file whose header is invalid.
    dir.Write(QStringLiteral("bad.dex"), test::DexHeader(0x00030000, 32, 5, 0, 0, 23) + "12345");
    TDibObject dib;
    EXPECT_FALSE(dib.LoadFromDEXFile(dir.File(QStringLiteral("bad.dex"))));
    // The refusal names both the file and the offset where the bad header starts.
    EXPECT_TRUE(log.Has(QStringLiteral("DEX picture: invalid header"), dir.File(QStringLiteral("bad.dex"))));
    EXPECT_TRUE(log.Has(QStringLiteral("DEX picture: invalid header"), QStringLiteral("offset 0")));

    // The font manager's catch: a package gone since it was registered.
    dir.Write(QStringLiteral("gone.dfp"),
        test::PackageBytes(QStringLiteral("Gone"), { { 10, false, false, SmallFont(10) } }));
    TDibFontManager manager;
    // The package is registered while its file exists and deleted before the font is asked for, so
    // the failure comes from loading the font, not from registering the package.
    manager.AutoRegisterPackages(dir.Path());
    ASSERT_TRUE(QFile::remove(dir.File(QStringLiteral("gone.dfp"))));
    EXPECT_FALSE(manager.CreateFont(QStringLiteral("Gone"), 10, false, false));
    EXPECT_TRUE(log.Has(QStringLiteral("font not loaded"), dir.File(QStringLiteral("gone.dfp"))));

    // A picture larger than a picture may be, with the size asked for.
    const QByteArray rle = test::OldDexBlock(0x00010000, test::Dib24(1, 1, [](int32_t, int32_t) { return 0u; }), {});
    QByteArray big = rle;
    // The width and height fields sit 4 bytes into the DIB, which starts at offset 24 of the
    // block, the offset the log message is expected to name.
    big.replace(24 + 4, 8, QByteArray("\xB0\x36\0\0\xB0\x36\0\0", 8)); // 14000 x 14000
    TByteReader r(big);
    EXPECT_THROW(dib.LoadFromBuffer(r), EInvalidGraphic);
    EXPECT_TRUE(log.Has(QStringLiteral("14000 x 14000"), QStringLiteral("offset 24")));
}

} // namespace
} // namespace mirelo
