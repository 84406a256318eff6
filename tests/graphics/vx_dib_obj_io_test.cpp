/*
 * Exercises reading and writing TDibObject's DEX block. The block is a 24-byte header followed by
 * the encoded picture, an optional zlib-compressed alpha plane and an optional frame list. The
 * header holds signature, version, total length, kind, picture length, plane length, header size
 * and a frames flag. Kind 32 stores a PNG; kind 24 stores a JPEG whose transparency travels in the
 * plane; older versions store a headerless DIB and an 8-bit plane DIB. Blocks come from
 * SaveDexToBuffer or are built by hand with DexHeader, EncodePng and ZDeflate. Each is then loaded
 * through LoadFromBuffer and LoadFromStream, checking pixels, plane, frames and where each reader
 * stops.
 */
#include "graphics/vx_dib_obj.h"

#include "dex_builders.h"
#include "dib_test_support.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::MakeDib;
using test::Premul;

// Mirrors the header in reading order: 4 + 4 + 4 + 2 + 4 + 4 + 1 + 1 = 24 bytes. This matches the
// offsets patched by the malformed-header cases: 14 for picture length, 18 for plane length, 22
// for header size and 23 for the frames flag.
struct THead {
    uint32_t Signature, Version, Total;
    uint16_t Kind;
    uint32_t Picture, Plane;
    uint8_t HeaderSize, HasFrames;
};

// Reads the header field by field with TByteReader, so struct padding plays no part.
THead Head(const QByteArray& block)
{
    TByteReader r(block);
    THead h;
    h.Signature = r.U32();
    h.Version = r.U32();
    h.Total = r.U32();
    h.Kind = r.U16();
    h.Picture = r.U32();
    h.Plane = r.U32();
    h.HeaderSize = r.U8();
    h.HasFrames = r.U8();
    return h;
}

// Appends the block to a fresh array. Quality 100 gives kind 32 (PNG) and lower qualities give
// kind 24 (JPEG), as OpaquePicturesHaveNoPlane checks.
QByteArray Save(TDibObject& dib, uint16_t quality)
{
    QByteArray bytes;
    dib.SaveDexToBuffer(bytes, quality);
    return bytes;
}

// Every successful load must consume the block exactly. A reader left short of the end, or past
// it, fails the test here rather than in a later check.
std::unique_ptr<TDibObject> Load(const QByteArray& bytes, bool useAlphaBuffer)
{
    auto dib = std::make_unique<TDibObject>(useAlphaBuffer);
    TByteReader r(bytes);
    EXPECT_TRUE(dib->LoadFromBuffer(r));
    EXPECT_EQ(r.Position(), size_t(bytes.size()));
    return dib;
}

// Encodes a QImage to PNG in memory, for hand-built blocks whose picture part the test controls.
QByteArray EncodePng(const QImage& image)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return out;
}

TEST(DibObjectIO, PngFormReadsBackExactly)
{
    auto dib = MakeDib(12, 9, test::Mixed);
    dib->AddFrameInfo({ 0, 0 }, { 1, 2 }, { 6, 7 }, { 8, 9 }, QStringLiteral("f0"));
    // The frame dimension travels with the frame list and comes back as FrameWidth 6.
    dib->SetFrameDimension(6, 9);
    const QByteArray bytes = Save(*dib, 100);
    const THead h = Head(bytes);
    EXPECT_EQ(h.Signature, 0x0000DE0Au);
    EXPECT_EQ(h.Version, 0x00030000u);
    EXPECT_EQ(h.Kind, 32);
    EXPECT_EQ(h.Plane, 0u);
    EXPECT_EQ(h.HeaderSize, 24);
    EXPECT_EQ(h.HasFrames, 1);
    // Total counts the whole block including the header, and GetDEXSize predicts the same length
    // without writing anything.
    EXPECT_EQ(h.Total, uint32_t(bytes.size()));
    EXPECT_EQ(dib->GetDEXSize(100), uint32_t(bytes.size()));

    // Runs once per plane switch; with keep false the object holds no plane even though the
    // picture is translucent.
    for (bool keep : { false, true }) {
        auto back = Load(bytes, keep);
        ASSERT_NE(back->Image(), nullptr);
        EXPECT_TRUE(test::SamePixels(*back->Image(), *dib->Image()));
        EXPECT_EQ(back->FrameCount(), 1);
        EXPECT_EQ(back->FrameWidth(), 6);
        EXPECT_EQ(back->GetFrameInfo(0)->Name, QStringLiteral("f0"));
        EXPECT_FALSE(back->IsOldFormat());
        // A partly transparent PNG gets the plane built from its pixels.
        EXPECT_EQ(back->HasAlphaChannel(), keep);
        if (keep) {
            // test::Mixed gives pixel (5, 1) an alpha of (5 * 37 + 10) % 255 = 195, read here from
            // the plane built from the PNG's pixels.
            EXPECT_EQ(back->AlphaAt(5, 1), uint8_t((5 * 37 + 10) % 255));
        }
    }
}

TEST(DibObjectIO, JpegFormCarriesAnExactAlphaPlane)
{
    auto dib = MakeDib(16, 16, test::Mixed, true);
    // Frames cut the 16 x 16 picture into two cells, and the header's frames flag is set because a
    // table exists.
    dib->CreateFrames(2, true);
    const QByteArray bytes = Save(*dib, 90);
    const THead h = Head(bytes);
    EXPECT_EQ(h.Kind, 24);
    // Quality 90 selects the JPEG form, and the translucent pixels make the plane length non-zero.
    EXPECT_GT(h.Plane, 0u);
    EXPECT_EQ(h.HasFrames, 1);
    EXPECT_EQ(h.Total, uint32_t(bytes.size()));
    // The picture block is an opaque JPEG.
    QImage jpeg = QImage::fromData(bytes.mid(24, int(h.Picture)), "JPG");
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_FALSE(jpeg.hasAlphaChannel());

    auto back = Load(bytes, true);
    ASSERT_TRUE(back->HasAlphaChannel());
    EXPECT_EQ(back->FrameCount(), 2);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const uint8_t a = uint8_t(test::Mixed(x, y) >> 24);
            // Plane and pixel alpha both match the source alpha exactly, even though JPEG colour
            // is lossy, because alpha travels through the plane.
            ASSERT_EQ(back->AlphaAt(x, y), a) << x << "," << y;
            ASSERT_EQ(back->Image()->ScanLine(y)[x] >> 24, a) << x << "," << y;
        }
    }
    // Without UseAlphaBuffer the plane is applied and dropped.
    auto dropped = Load(bytes, false);
    EXPECT_FALSE(dropped->HasAlphaChannel());
    // Alpha 0 at (0, 0) comes from the applied plane. AlphaAt still reports 255, because without a
    // kept plane it answers opaque for any point inside the picture.
    EXPECT_EQ(dropped->Image()->ScanLine(0)[0] >> 24, 0u);
    EXPECT_EQ(dropped->AlphaAt(0, 0), 255);
}

TEST(DibObjectIO, PlaneValue128OnAnOpaqueJpegGivesAlpha128)
{
    // A single pixel with alpha 128 on an otherwise opaque white picture, so the JPEG form must
    // carry it in the plane.
    auto dib = MakeDib(
        8, 8, [](int32_t x, int32_t y) { return x == 3 && y == 5 ? Premul(128, 255, 255, 255) : 0xFFFFFFFFu; });
    auto back = Load(Save(*dib, 80), false);
    // The pixel gets alpha 128 and its neighbour stays at 255, so the plane is applied per pixel
    // even when no plane is kept.
    EXPECT_EQ(back->Image()->ScanLine(5)[3] >> 24, 128u);
    EXPECT_EQ(back->Image()->ScanLine(5)[4] >> 24, 255u);
}

TEST(DibObjectIO, OpaquePicturesHaveNoPlane)
{
    auto dib = MakeDib(10, 6, test::Gradient, true);
    // At both qualities an opaque picture writes plane length 0 and a clear frames flag; only the
    // kind changes.
    for (uint16_t quality : { 50, 100 }) {
        SCOPED_TRACE(quality);
        const QByteArray bytes = Save(*dib, quality);
        EXPECT_EQ(Head(bytes).Plane, 0u);
        EXPECT_EQ(Head(bytes).Kind, quality == 100 ? 32 : 24);
        EXPECT_EQ(Head(bytes).HasFrames, 0);
        auto back = Load(bytes, true);
        EXPECT_FALSE(back->HasAlphaChannel());
        const struct {
            int32_t X, Y;
            uint8_t Alpha;
        } points[] = { { 0, 0, 255 }, { 9, 5, 255 }, { 10, 0, 0 }, { 0, 6, 0 }, { -1, 0, 0 }, { 0, -1, 0 } };
        for (auto p : points)
            EXPECT_EQ(back->AlphaAt(p.X, p.Y), p.Alpha) << p.X << "," << p.Y;
    }
}

TEST(DibObjectIO, Kind24WithoutPlaneGetsNoPlane)
{
    // A translucent PNG behind a JPEG-form header: decoded as it is, no plane built.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 100));
    const QByteArray png = EncodePng(image);
    // The header claims kind 24 and plane length 0, and a PNG follows it.
    const QByteArray bytes = test::DexHeader(0x00030000, 24, uint32_t(png.size()), 0) + png;
    auto back = Load(bytes, true);
    EXPECT_FALSE(back->HasAlphaChannel());
    // The picture decodes by its content and keeps alpha 100. With no plane stored, none is built,
    // even though the object keeps planes.
    EXPECT_EQ(back->Image()->ScanLine(0)[0] >> 24, 100u);
}

TEST(DibObjectIO, StoredPlaneScalesTranslucentPixels)
{
    // Kind 32 with a plane: the plane applies on top of the PNG's own alpha.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(100, 50, 0, 200));
    image.setPixel(1, 0, qRgba(100, 50, 0, 255));
    const QByteArray png = EncodePng(image);
    // A two-byte plane gives the value 128 to each pixel of the 2 x 1 picture.
    const QByteArray plane = platform::ZDeflate("\x80\x80", 2);
    const QByteArray bytes
        = test::DexHeader(0x00030000, 32, uint32_t(png.size()), uint32_t(plane.size())) + png + plane;
    auto back = Load(bytes, true);
    const uint32_t* row = back->Image()->ScanLine(0);
    // 200 * 128 / 255 = 100; the straight colour 100 at alpha 100 is about 39
    // (the decoded premultiplied value has lost a little precision).
    EXPECT_EQ(row[0] >> 24, 100u);
    EXPECT_NEAR(double((row[0] >> 16) & 0xFF), 39.0, 1.0);
    // The opaque pixel goes from 255 to 128, and its colour 100 scales to 50 in premultiplied
    // form: 100 * 128 / 255 = 50.2.
    EXPECT_EQ(row[1] >> 24, 128u);
    EXPECT_EQ((row[1] >> 16) & 0xFF, 50u);
    EXPECT_EQ(back->AlphaAt(0, 0), 128);
}

TEST(DibObjectIO, PlaneOfTheWrongLengthIsIgnored)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3, 255));
    const QByteArray png = EncodePng(image);
    // These planes are 5 and 7 bytes for a 3 x 2 = 6-pixel picture. A length other than width
    // times height is dropped, and the pixels stay opaque.
    for (const QByteArray& raw : { QByteArray(5, '\0'), QByteArray(7, '\0') }) {
        const QByteArray plane = platform::ZDeflate(raw.constData(), size_t(raw.size()));
        const QByteArray bytes
            = test::DexHeader(0x00030000, 24, uint32_t(png.size()), uint32_t(plane.size())) + png + plane;
        auto back = Load(bytes, true);
        EXPECT_FALSE(back->HasAlphaChannel());
        EXPECT_EQ(back->Image()->ScanLine(1)[2] >> 24, 255u);
    }
    // Not a zlib stream at all: the same.
    const QByteArray bytes = test::DexHeader(0x00030000, 24, uint32_t(png.size()), 4) + png + "nope";
    EXPECT_FALSE(Load(bytes, true)->HasAlphaChannel());
}

// Old layout: a headerless DIB and an 8-bit plane DIB.

uint32_t OldColour(int32_t x, int32_t y) { return uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8 | 0x33; }
// Column 0 is fully transparent, the rest of row 0 has alpha 128 and everything else is opaque, so
// premultiplication shows in three bands.
uint8_t OldAlpha(int32_t x, int32_t y) { return uint8_t(x == 0 ? 0 : (y == 0 ? 128 : 255)); }

// Expects OldColour premultiplied by OldAlpha with integer division. For pixel (1, 0) the red
// value is 40 * 128 / 255 = 20.
void ExpectOldPicture(const TDibObject& dib, int32_t w, int32_t h)
{
    ASSERT_EQ(dib.Width(), w);
    ASSERT_EQ(dib.Height(), h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = OldAlpha(x, y);
            const uint32_t c = OldColour(x, y);
            const uint32_t expected = (a << 24) | ((((c >> 16) & 0xFF) * a / 255) << 16)
                | ((((c >> 8) & 0xFF) * a / 255) << 8) | ((c & 0xFF) * a / 255);
            ASSERT_EQ(dib.Image()->ScanLine(y)[x], expected) << x << "," << y;
        }
    }
}

TEST(DibObjectIO, OldLayoutsDecodeRawAndCompressed)
{
    const QByteArray dib = test::Dib24(5, 3, OldColour);
    const QByteArray plane = test::Dib8Plane(5, 3, OldAlpha);
    TDexFrameList frames;
    frames.AddFrameInfo({ 0, 0 }, {}, { 5, 3 }, { 5, 3 }, QStringLiteral("only"));
    QByteArray frameBytes;
    frames.SaveToBuffer(frameBytes);
    // The four versions cover both old layouts, raw and compressed. Each round is checked through
    // both the buffer reader and the stream reader.
    for (uint32_t version : { 0x00020000u, 0x00010000u, 0x00028000u, 0u }) {
        SCOPED_TRACE(version);
        const QByteArray block = test::OldDexBlock(version, dib, plane, frameBytes);
        auto back = Load(block, true);
        ExpectOldPicture(*back, 5, 3);
        EXPECT_TRUE(back->IsOldFormat());
        EXPECT_TRUE(back->HasAlphaChannel());
        EXPECT_EQ(back->AlphaAt(0, 1), 0);
        EXPECT_EQ(back->AlphaAt(2, 0), 128);
        EXPECT_EQ(back->FrameCount(), 1);

        TMemoryStream s(block);
        TDibObject viaStream(false);
        EXPECT_TRUE(viaStream.LoadFromStream(s));
        EXPECT_EQ(s.Position(), block.size());
        ExpectOldPicture(viaStream, 5, 3);
        EXPECT_FALSE(viaStream.IsOldFormat()); // only the buffer reader sets it
        // The stream object was made with the plane switch off, so its plane is applied to the
        // pixels and then dropped.
        EXPECT_FALSE(viaStream.HasAlphaChannel());
    }
}

TEST(DibObjectIO, OldLayoutVariants)
{
    // A colour table of two entries (biClrUsed 2) in the plane; values 0 and 1.
    {
        const QByteArray dib = test::Dib24(3, 2, OldColour);
        const QByteArray plane = test::Dib8Plane(
            3, 2, [](int32_t x, int32_t) { return uint8_t(x == 1 ? 0 : 255); }, 2);
        auto back = Load(test::OldDexBlock(0x00010000, dib, plane), true);
        EXPECT_EQ(back->AlphaAt(0, 0), 255);
        EXPECT_EQ(back->AlphaAt(1, 1), 0);
    }
    // A top-down picture: its plane is still read bottom row first.
    {
        const QByteArray dib = test::Dib24(3, 2, OldColour, true);
        const QByteArray plane = test::Dib8Plane(3, 2, [](int32_t, int32_t y) { return uint8_t(y == 0 ? 10 : 255); });
        auto back = Load(test::OldDexBlock(0x00010000, dib, plane), true);
        // Row 0 of the top-down picture pairs with plane value 10, so pixel (1, 0) is OldColour(1,
        // 0) scaled by 10. Red becomes 40 * 10 / 255 = 1 and blue becomes 0x33 * 10 / 255 = 2.
        EXPECT_EQ(back->Image()->ScanLine(0)[1] & 0xFFFFFF,
            0u + ((40 * 10 / 255) << 16) + ((0 * 10 / 255) << 8) + 0x33 * 10 / 255);
        EXPECT_EQ(back->AlphaAt(0, 0), 10);
        EXPECT_EQ(back->AlphaAt(0, 1), 255);
    }
    // No plane: opaque, no plane kept.
    {
        auto back = Load(test::OldDexBlock(0x00020000, test::Dib24(2, 2, OldColour), {}), true);
        EXPECT_FALSE(back->HasAlphaChannel());
        EXPECT_EQ(back->Image()->ScanLine(1)[1] >> 24, 255u);
    }
    // A plane bitmap that is not of the picture's size or not 8-bit: no plane.
    for (const QByteArray& plane : { test::Dib8Plane(4, 2, OldAlpha), test::Dib8Plane(3, 3, OldAlpha),
             test::Dib24(3, 2, OldColour), test::Dib8Plane(3, 2, OldAlpha).left(1000) }) {
        auto back = Load(test::OldDexBlock(0x00010000, test::Dib24(3, 2, OldColour), plane), true);
        EXPECT_FALSE(back->HasAlphaChannel());
        EXPECT_EQ(back->Image()->ScanLine(0)[0] >> 24, 255u);
    }
}

TEST(DibObjectIO, BadOldLayoutPicturesRaise)
{
    const QByteArray good = test::Dib24(3, 2, OldColour);
    QByteArray badHeader = good;
    // The first info-header field is its size, and 39 is not the expected 40.
    badHeader[0] = 39;
    QByteArray wide = good;
    wide.replace(4, 4, QByteArray("\x01\x40\0\0", 4)); // 16385 pixels
    QByteArray bits = good;
    // Offset 14 is the bit-count field of the info header, and 7 is not an accepted depth.
    bits[14] = 7;
    const struct {
        const char* Name;
        QByteArray Block;
    } cases[] = {
        { "info header size 39", test::OldDexBlock(0x00010000, badHeader, {}) },
        { "wider than 16384", test::OldDexBlock(0x00010000, wide, {}) },
        { "7 bits per pixel", test::OldDexBlock(0x00010000, bits, {}) },
        { "rows cut short", test::OldDexBlock(0x00010000, good.left(good.size() - 1), {}) },
        { "compressed blocks read raw",
            test::OldDexBlock(0x00010000, platform::ZDeflate(good.constData(), size_t(good.size())), {}) },
        { "raw blocks inflated", test::DexHeader(0x00020000, 24, uint32_t(good.size()), 0) + good },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDibObject dib(true);
        TByteReader r(c.Block);
        // Every bad old picture throws EInvalidGraphic. The reader is put back at the block start
        // and the object is left empty.
        EXPECT_THROW(dib.LoadFromBuffer(r), EInvalidGraphic);
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(r.Position(), 0u);
        TMemoryStream s(c.Block);
        EXPECT_THROW(dib.LoadFromStream(s), EInvalidGraphic);
        EXPECT_TRUE(dib.IsEmpty());
    }
}

TEST(DibObjectIO, MalformedHeadersAreRefused)
{
    auto dib = MakeDib(4, 4, test::Gradient);
    const QByteArray good = Save(*dib, 100);
    auto patched
        = [&](int offset, const QByteArray& value) { return QByteArray(good).replace(offset, value.size(), value); };
    // Each case breaks one rule. The header size must be 24, and the picture length must be
    // non-zero. The signature must match, and the picture and plane must lie inside the data. A
    // set frames flag needs a readable frame list after them.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        { "header size 23", patched(22, QByteArray(1, 23)) },
        { "header size 25", patched(22, QByteArray(1, 25)) },
        { "picture bytes 0", patched(14, QByteArray(4, '\0')) },
        { "wrong signature", patched(0, QByteArray("\x0B\xDE\0\0", 4)) },
        { "shorter than a header", good.left(23) },
        { "picture beyond the data", good.left(good.size() - 1) },
        { "plane beyond the data", patched(18, QByteArray("\x10\0\0\0", 4)) },
        { "frame list missing", patched(23, QByteArray(1, 1)) },
        { "frame list damaged", patched(23, QByteArray(1, 1)) + QByteArray(20, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto target = MakeDib(2, 2, test::Gradient);
        target->CreateFrames(2, true);
        // Two leading bytes check that a refused block puts the reader back where the block began,
        // not at zero.
        QByteArray bytes = "ab" + c.Bytes;
        TByteReader r(bytes);
        r.Skip(2);
        // A refusal answers false rather than throwing. It also clears the earlier 2 x 2 picture
        // and its two frames.
        EXPECT_FALSE(target->LoadFromBuffer(r));
        EXPECT_EQ(r.Position(), 2u);
        EXPECT_TRUE(target->IsEmpty());
        EXPECT_EQ(target->Width(), 0);
        EXPECT_EQ(target->FrameCount(), 0);

        // The stream form answers exactly as the buffer form, after the header.
        TMemoryStream s(c.Bytes);
        EXPECT_FALSE(target->LoadFromStream(s));
        EXPECT_TRUE(target->IsEmpty());
        // The stream is not rewound. It stands after the 24 header bytes, or at the end when the
        // data is shorter than a header.
        EXPECT_EQ(s.Position(), std::min<int64_t>(c.Bytes.size(), TDibObject::kHeaderSize));
    }
    // An invalid header leaves the stream after the 24 header bytes.
    TMemoryStream s(patched(22, QByteArray(1, 23)));
    TDibObject target;
    EXPECT_FALSE(target.LoadFromStream(s));
    EXPECT_EQ(s.Position(), 24);
}

TEST(DibObjectIO, BlocksBackToBackAreEachReadFromTheirPlace)
{
    auto a = MakeDib(6, 5, test::Mixed, true);
    a->CreateFrames(3, true);
    auto b = MakeDib(7, 3, test::Mixed, true);
    b->CreateFrames(3, false);
    // An old-layout block placed after two new ones mixes the layouts within one buffer.
    const QByteArray old = test::OldDexBlock(0x00020000, test::Dib24(5, 3, OldColour), test::Dib8Plane(5, 3, OldAlpha));
    // Four bytes of lead and four of tail surround the blocks. SaveDexToBuffer appends, so second
    // and third mark where b and the old block start.
    QByteArray bytes = "lead";
    a->SaveDexToBuffer(bytes, 100);
    const size_t second = size_t(bytes.size());
    b->SaveDexToBuffer(bytes, 75);
    const size_t third = size_t(bytes.size());
    bytes += old;
    bytes += "tail";

    TByteReader r(bytes);
    r.Skip(4);
    TDibObject x(true), y(true), z(true);
    ASSERT_TRUE(x.LoadFromBuffer(r));
    EXPECT_EQ(r.Position(), second);
    ASSERT_TRUE(y.LoadFromBuffer(r));
    EXPECT_EQ(r.Position(), third);
    ASSERT_TRUE(z.LoadFromBuffer(r));
    // The four tail bytes are left unread.
    EXPECT_EQ(r.Remaining(), 4u);
    EXPECT_TRUE(test::SamePixels(*x.Image(), *a->Image()));
    EXPECT_EQ(x.FrameCount(), 3);
    EXPECT_EQ(y.Width(), 7);
    EXPECT_EQ(y.FrameCount(), 3);
    // b was saved at quality 75, the JPEG form, so its alpha comes back through the plane.
    EXPECT_EQ(y.AlphaAt(5, 1), uint8_t((5 * 37 + 10) % 255));
    ExpectOldPicture(z, 5, 3);
    EXPECT_TRUE(z.IsOldFormat());
    EXPECT_FALSE(y.IsOldFormat());

    // The stream reader stands after each block in the same way.
    TMemoryStream s(bytes);
    s.SetPosition(4);
    EXPECT_TRUE(x.LoadFromStream(s));
    EXPECT_EQ(s.Position(), int64_t(second));
    EXPECT_TRUE(y.LoadFromStream(s));
    EXPECT_EQ(s.Position(), int64_t(third));
    EXPECT_TRUE(z.LoadFromStream(s));
    EXPECT_EQ(s.Position(), bytes.size() - 4);
}

TEST(DibObjectIO, UndecodablePngLeavesTheObjectEmptyAndStepsOverItsFrames)
{
    TDexFrameList frames;
    frames.AddFrameInfo({}, {}, { 1, 1 }, { 1, 1 }, QStringLiteral("f"));
    QByteArray frameBytes;
    frames.SaveToBuffer(frameBytes);
    // A PNG-kind block whose five picture bytes are not a PNG, with the frames flag set and a
    // frame list after them.
    const QByteArray broken = test::DexHeader(0x00030000, 32, 5, 0, 1) + "notpn" + frameBytes;
    auto next = MakeDib(3, 3, test::Gradient);
    QByteArray bytes = broken;
    next->SaveDexToBuffer(bytes, 100);

    TByteReader r(bytes);
    TDibObject dib;
    // An undecodable PNG is not an error. The load answers true and leaves the object empty with
    // no frames. It also steps over the frame list, so the next block reads normally.
    EXPECT_TRUE(dib.LoadFromBuffer(r));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.FrameCount(), 0);
    EXPECT_EQ(r.Position(), size_t(broken.size()));
    EXPECT_TRUE(dib.LoadFromBuffer(r));
    EXPECT_EQ(dib.Width(), 3);

    // The stream reader answers the same, standing after the block.
    TMemoryStream s(bytes);
    EXPECT_TRUE(dib.LoadFromStream(s));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(s.Position(), broken.size());
    EXPECT_TRUE(dib.LoadFromStream(s));
    EXPECT_EQ(dib.Width(), 3);

    // A JPEG picture that does not decode raises from both forms.
    const QByteArray jpegBroken = test::DexHeader(0x00030000, 24, 5, 0) + "notjp";
    TByteReader rj(jpegBroken);
    // A JPEG that does not decode throws instead, and the reader goes back to the block start.
    EXPECT_THROW(dib.LoadFromBuffer(rj), EInvalidGraphic);
    EXPECT_EQ(rj.Position(), 0u);
    TMemoryStream sj(jpegBroken);
    EXPECT_THROW(dib.LoadFromStream(sj), EInvalidGraphic);
    EXPECT_TRUE(dib.IsEmpty());
}

TEST(DibObjectIO, PicturesLargerThanTheCapAreRefused)
{
    // 16385 columns is one more than the 16384 the loader accepts, so even a valid PNG is refused
    // with EInvalidGraphic.
    QImage wide(16385, 1, QImage::Format_ARGB32);
    wide.fill(Qt::white);
    const QByteArray png = EncodePng(wide);
    const QByteArray bytes = test::DexHeader(0x00030000, 24, uint32_t(png.size()), 0) + png;
    TByteReader r(bytes);
    TDibObject dib;
    EXPECT_THROW(dib.LoadFromBuffer(r), EInvalidGraphic);
    EXPECT_TRUE(dib.IsEmpty());
}

TEST(DibObjectIO, AssignDibDecodesHeaderlessBitmaps)
{
    // 24-bit rows.
    TDibObject dib(true);
    const QByteArray d24 = test::Dib24(3, 2, OldColour);
    // AssignDib takes a headerless DIB as raw bytes: the info header, then optional masks or
    // palette, then the rows.
    dib.AssignDib(reinterpret_cast<const uint8_t*>(d24.constData()), uint32_t(d24.size()));
    EXPECT_EQ(dib.Width(), 3);
    // 24-bit rows come out opaque and without a plane, even though this object keeps planes.
    EXPECT_EQ(dib.Image()->ScanLine(1)[2], 0xFF000000u | OldColour(2, 1));
    EXPECT_FALSE(dib.HasAlphaChannel());

    // 32-bit with bit-field masks after a 40-byte header: the masks come
    // before the pixels.
    QByteArray d32;
    TByteWriter w(d32);
    // A 2 x 1 picture at 32 bits with bit-field compression; the three colour masks follow the
    // 40-byte header.
    test::WriteInfoHeader(w, 2, 1, 32, 3, 0);
    w.U32(0x00FF0000);
    w.U32(0x0000FF00);
    w.U32(0x000000FF);
    w.U32(0x00112233);
    w.U32(0x00445566);
    dib.AssignDib(reinterpret_cast<const uint8_t*>(d32.constData()), uint32_t(d32.size()));
    EXPECT_EQ(dib.Image()->ScanLine(0)[0] & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(dib.Image()->ScanLine(0)[1] & 0xFFFFFF, 0x445566u);

    // 4-bit palette, biClrUsed 0: 16 colours.
    QByteArray d4;
    TByteWriter w4(d4);
    test::WriteInfoHeader(w4, 2, 1, 4, 0, 0);
    for (int i = 0; i < 16; ++i)
        w4.U32(uint32_t(i * 0x10));
    // Byte 0x1F holds two 4-bit indices, high nibble first. Pixel 0 takes palette entry 1 (0x10)
    // and pixel 1 takes entry 15 (0xF0). Three zero bytes pad the row to four bytes.
    w4.U8(0x1F);
    w4.Zeros(3);
    dib.AssignDib(reinterpret_cast<const uint8_t*>(d4.constData()), uint32_t(d4.size()));
    EXPECT_EQ(dib.Image()->ScanLine(0)[0] & 0xFFFFFF, 0x10u);
    EXPECT_EQ(dib.Image()->ScanLine(0)[1] & 0xFFFFFF, 0xF0u);

    // The 40 header bytes alone, with no palette or rows, are refused, and so is a null pointer.
    EXPECT_THROW(dib.AssignDib(reinterpret_cast<const uint8_t*>(d4.constData()), 40), EInvalidGraphic);
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_THROW(dib.AssignDib(nullptr, 0), EInvalidGraphic);
}

// A stream whose every write reports zero bytes written.
class FailingStream final : public TMemoryStream {
public:
    int64_t Write(const void*, int64_t) override { return 0; }
};

TEST(DibObjectIO, SavingWithoutPictureOrToAFailingStreamAnswersZero)
{
    TDibObject empty;
    TMemoryStream s;
    EXPECT_EQ(empty.SaveDibExToStream(s, 100), 0u);
    EXPECT_EQ(empty.GetDEXSize(50), 0u);
    QByteArray bytes;
    EXPECT_EQ(empty.SaveDexToBuffer(bytes, 100), 0u);
    EXPECT_TRUE(bytes.isEmpty());

    auto dib = MakeDib(4, 4, test::Mixed);
    FailingStream failing;
    // The failed write answers 0, and the object still has no plane afterwards.
    EXPECT_EQ(dib->SaveDibExToStream(failing, 60), 0u);
    EXPECT_FALSE(dib->HasAlphaChannel());
    TMemoryStream ok;
    const uint32_t size = dib->SaveDibExToStream(ok, 60);
    // A good save answers the number of bytes written, which equals both the stream size and
    // GetDEXSize at the same quality.
    EXPECT_EQ(size, uint32_t(ok.Size()));
    EXPECT_EQ(size, dib->GetDEXSize(60));
}

TEST(DibObjectIO, FilesByExtension)
{
    test::TempFolder dir;
    auto dib = MakeDib(5, 4, test::Mixed);
    // The upper-case KQI extension saves a DEX block of kind 32, png saves a plain PNG, and an
    // unknown extension answers false.
    EXPECT_TRUE(dib->SaveToFile(dir.File("pic.KQI")));
    const QByteArray kqi = dir.Read("pic.KQI");
    EXPECT_EQ(Head(kqi).Kind, 32);
    EXPECT_EQ(Head(kqi).Total, uint32_t(kqi.size()));
    EXPECT_TRUE(dib->SaveToFile(dir.File("pic.png")));
    QImage png(dir.File("pic.png"), "PNG");
    EXPECT_EQ(png.width(), 5);
    EXPECT_FALSE(dib->SaveToFile(dir.File("pic.unknownformat")));
    // A folder that does not exist makes SaveToDexFile throw EFCreateError rather than answer
    // false.
    EXPECT_THROW(dib->SaveToDexFile(dir.File("missing/pic.dex"), 100), EFCreateError);

    auto back = TDibObject::CreateFromFile(dir.File("pic.KQI"), false);
    EXPECT_TRUE(test::SamePixels(*back->Image(), *dib->Image()));
    auto fromPng = TDibObject::CreateFromFile(dir.File("pic.png"), true);
    EXPECT_TRUE(test::SamePixels(*fromPng->Image(), *dib->Image()));
    // Loading the PNG with the plane switch on builds a plane from its translucent pixels.
    EXPECT_TRUE(fromPng->HasAlphaChannel());

    // Content names may use backslashes.
    TDibObject viaBackslash;
    EXPECT_TRUE(viaBackslash.LoadFromFile(dir.Path().replace('/', '\\') + "pic.png"));

    // A DEX file with an invalid header: empty, no error; the load answers false.
    dir.Write("bad.dex", QByteArray(40, 'x'));
    auto bad = TDibObject::CreateFromFile(dir.File("bad.dex"), false);
    EXPECT_TRUE(bad->IsEmpty());
    EXPECT_FALSE(bad->LoadFromDEXFile(dir.File("bad.dex")));
    EXPECT_TRUE(bad->LoadFromDEXFile(dir.File("pic.KQI")));
    dir.Write("empty.dex", QByteArray());
    // An empty file is refused in the same way as an invalid header.
    EXPECT_FALSE(bad->LoadFromDEXFile(dir.File("empty.dex")));

    // Missing files throw EFOpenError. A file that is not a picture throws EInvalidGraphic and
    // leaves the object empty.
    EXPECT_THROW(bad->LoadFromDEXFile(dir.File("none.dex")), EFOpenError);
    EXPECT_THROW(bad->LoadFromFile(dir.File("none.png")), EFOpenError);
    dir.Write("junk.png", QByteArray("not a picture"));
    EXPECT_THROW(bad->LoadFromFile(dir.File("junk.png")), EInvalidGraphic);
    EXPECT_TRUE(bad->IsEmpty());

    // Nothing to save: no file is made and an existing one is kept.
    TDibObject empty;
    EXPECT_FALSE(empty.SaveToDexFile(dir.File("pic.KQI"), 100));
    EXPECT_EQ(dir.Read("pic.KQI"), kqi);
}

} // namespace
} // namespace mirelo
