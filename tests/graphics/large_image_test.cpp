/*
 * Tests for the large-image set. The set cuts a picture into strips no bigger than a limit, placed
 * side by side when the picture is too wide and stacked otherwise. It also adds clipped parts of a
 * bitmap, lays out a sequence of picture files, and draws each strip scaled onto a recording
 * canvas. A saved set must load back the same, a damaged one is refused whole, and the reader is
 * left where it started.
 */
#include "graphics/large_image.h"

#include "dex_builders.h"
#include "dib_test_support.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/stream.h"
#include "support/test_support.h"
#include "platform/qt/qt_access.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::MakeBitmap;

TRectF R(float x, float y, float w, float h) { return TRectF { x, y, x + w, y + h }; }
TRect RI(int32_t x, int32_t y, int32_t w, int32_t h) { return TRect { x, y, x + w, y + h }; }

uint32_t Solid(int32_t, int32_t) { return 0xFF336699u; }
// x and y are packed into separate bits of the pixel, so any pixel shows where it came from in the
// source picture.
uint32_t Coded(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x & 0xFFF) << 12 | uint32_t(y & 0xFFF); }

struct TSplitCase {
    const char* Name;
    int32_t W, H, M;
    std::vector<TRect> Regions;
};

TEST(LargeImage, SplittingIntoStrips)
{
    // When the width is over the limit the cut makes full-height columns, even if the height is
    // also over the limit; otherwise it makes rows. The last strip takes the remainder, so 2049
    // wide gives 1024, 1024 and 1. A limit of 0 is taken as 1.
    const TSplitCase cases[] = {
        { "2049 wide", 2049, 10, 1024, { RI(0, 0, 1024, 10), RI(1024, 0, 1024, 10), RI(2048, 0, 1, 10) } },
        { "3000 x 3000: columns, taller than the limit", 3000, 3000, 1024,
            { RI(0, 0, 1024, 3000), RI(1024, 0, 1024, 3000), RI(2048, 0, 952, 3000) } },
        { "tall", 300, 2100, 1024, { RI(0, 0, 300, 1024), RI(0, 1024, 300, 1024), RI(0, 2048, 300, 52) } },
        { "fits", 500, 400, 1024, { RI(0, 0, 500, 400) } },
        { "limit 0 is taken as 1", 3, 1, 0, { RI(0, 0, 1, 1), RI(1, 0, 1, 1), RI(2, 0, 1, 1) } },
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bm = MakeBitmap(c.W, c.H, Coded);
        TDibObject dib;
        dib.AssignBitmap(std::make_unique<TBitmap>(*bm));
        TLargeImage fromBitmap(c.M), fromDib(c.M);
        fromBitmap.SplitFromBitmap(*bm);
        fromDib.SplitFromDib(dib);
        // Splitting from a bitmap and splitting from a picture object must give the same strips.
        for (TLargeImage* set : { &fromBitmap, &fromDib }) {
            EXPECT_EQ(set->Width(), c.W);
            EXPECT_EQ(set->Height(), c.H);
            ASSERT_EQ(set->SubImageCount(), c.Regions.size());
            for (size_t i = 0; i < c.Regions.size(); ++i) {
                const TLargeImageItem* item = set->Item(int32_t(i));
                EXPECT_EQ(item->Region, c.Regions[i]);
                EXPECT_EQ(item->Width(), c.Regions[i].Width());
                EXPECT_EQ(item->Height(), c.Regions[i].Height());
                // The strip's last pixel is the picture's pixel at that place.
                const TRect& r = c.Regions[i];
                EXPECT_EQ(item->Image->ScanLine(r.Height() - 1)[r.Width() - 1], Coded(r.Right - 1, r.Bottom - 1));
            }
        }
    }
}

TEST(LargeImage, AddBitmapCutsAtTheEdgesAndStacks)
{
    auto bm = MakeBitmap(20, 10, Coded);
    TLargeImage set(1024);
    // Rectangles are clipped to the bitmap: 15 + 10 reaches past the 20-pixel width, so the region
    // keeps 5 columns, and the second keeps 4 of its 10 rows.
    set.AddBitmap(*bm, RI(15, 0, 10, 6));
    set.AddBitmap(*bm, RI(0, 6, 20, 10));
    ASSERT_EQ(set.SubImageCount(), 2);
    EXPECT_EQ(set.Item(0)->Region, RI(15, 0, 5, 6));
    EXPECT_EQ(set.Item(1)->Region, RI(0, 6, 20, 4));
    EXPECT_EQ(set.Item(0)->Image->ScanLine(0)[0], Coded(15, 0));
    // The whole width is the last rectangle's, the heights add up as given.
    EXPECT_EQ(set.Width(), 20);
    // The height is 6 + 10, the rectangles' heights as given before clipping.
    EXPECT_EQ(set.Height(), 16);
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.Width(), 0);
}

TEST(LargeImage, PictureFilesLaidOutOneAfterAnother)
{
    test::TempFolder dir;
    qt::Image(*MakeBitmap(300, 200, Solid)).save(dir.File("a.png"));
    qt::Image(*MakeBitmap(400, 100, Solid)).save(dir.File("b.png"));
    qt::Image(*MakeBitmap(5, 2500, Solid)).save(dir.File("tall.png"));

    TLargeImage vertical(1024);
    // The missing file is skipped. b.png is placed at y 200, right below a.png's 200 rows, and the
    // height sums to 300.
    vertical.LoadBitmapFromSequence({ dir.File("a.png"), dir.File("missing.png"), dir.File("b.png") }, true);
    ASSERT_EQ(vertical.SubImageCount(), 2);
    EXPECT_EQ(vertical.Item(0)->Region, RI(0, 0, 1024, 200));
    EXPECT_EQ(vertical.Item(1)->Region, RI(0, 200, 1024, 100));
    EXPECT_EQ(vertical.Width(), 400);
    EXPECT_EQ(vertical.Height(), 300);

    TLargeImage horizontal(1024);
    horizontal.LoadBitmapFromSequence({ dir.File("a.png"), dir.File("b.png") }, false);
    // Laid out across, the second picture starts at x 300, after a.png's width, and the widths sum
    // to 700.
    EXPECT_EQ(horizontal.Item(1)->Region, RI(300, 0, 400, 1024));
    EXPECT_EQ(horizontal.Width(), 700);
    EXPECT_EQ(horizontal.Height(), 200);

    // A picture above the limit is cut along the layout.
    TLargeImage cut(1024);
    EXPECT_TRUE(cut.AddBitmapFromFile(dir.File("tall.png"), true));
    ASSERT_EQ(cut.SubImageCount(), 3);
    // 2500 rows with a limit of 1024 give strips of 1024, 1024 and 452 along the layout.
    EXPECT_EQ(cut.Item(2)->Region, RI(0, 2048, 1024, 452));
    EXPECT_EQ(cut.Height(), 2500);
    // A picture file that does not load returns false and adds no strip.
    EXPECT_FALSE(cut.AddBitmapFromFile(dir.File("missing.png"), true));
    EXPECT_EQ(cut.SubImageCount(), 3);
}

TEST(LargeImage, DrawPlacesEachStripScaled)
{
    auto bm = MakeBitmap(2049, 100, Solid);
    TLargeImage set(1024);
    set.SplitFromBitmap(*bm);
    TRecordingCanvas canvas(2000, 2000);
    // The destination is half the source size, so each 1024-pixel column draws 512 wide and the
    // 1-pixel column draws 0.5 wide. The opacity is passed through to every strip.
    set.Draw(canvas, R(0, 0, 2049, 100), R(0, 0, 1024.5f, 50), 0.8f);
    ASSERT_EQ(canvas.Records().size(), 3u);
    const float xs[3] = { 0, 512, 1024 };
    const float ws[3] = { 512, 512, 0.5f };
    for (int i = 0; i < 3; ++i) {
        const auto& r = canvas.Records()[size_t(i)];
        EXPECT_FLOAT_EQ(r.Dst.Left, xs[i]);
        EXPECT_FLOAT_EQ(r.Dst.Width(), ws[i]);
        EXPECT_FLOAT_EQ(r.Dst.Height(), 50);
        EXPECT_FALSE(r.HighSpeed);
        EXPECT_FLOAT_EQ(r.Opacity, 0.8f);
    }

    // Starting inside the second strip: the first strip is skipped, the y of a
    // strip follows scaleY, and drawing stops after the first strip beyond DRt.
    TLargeImage rows(10);
    // Four rows of 10. The source starts at y 12 and the scale is 20/10 = 2, so row 1 (y 10) lands
    // at 96, row 2 at 116, and row 3 (y 30) at 100 + 18 * 2 = 136.
    rows.SplitFromBitmap(*MakeBitmap(5, 40, Solid));
    canvas.ClearRecords();
    rows.Draw(canvas, R(0, 12, 5, 10), R(100, 100, 5, 20), 1);
    // Strips 1, 2 and 3 (the last one lies wholly below DRt, nothing is clipped).
    ASSERT_EQ(canvas.Records().size(), 3u);
    EXPECT_FLOAT_EQ(canvas.Records()[0].Dst.Top, 100 + (10 - 12) * 2.0f);
    EXPECT_FLOAT_EQ(canvas.Records()[1].Dst.Top, 100 + (20 - 12) * 2.0f);
    EXPECT_FLOAT_EQ(canvas.Records()[1].Dst.Height(), 20);
    EXPECT_FLOAT_EQ(canvas.Records()[2].Dst.Top, 136);

    // No overlap: drawing starts with the first strip.
    canvas.ClearRecords();
    // The source lies below the 40-row picture. Row 0 lands at -500 and row 3 at -470, none of
    // them below the destination's bottom at 10, so all four rows are drawn.
    rows.Draw(canvas, R(0, 500, 5, 10), R(0, 0, 5, 10), 1);
    ASSERT_EQ(canvas.Records().size(), 4u);
    EXPECT_EQ(canvas.Records()[0].Src, R(0, 0, 5, 10));
    EXPECT_FLOAT_EQ(canvas.Records()[0].Dst.Top, -500);
    // An empty source rectangle draws nothing.
    canvas.ClearRecords();
    rows.Draw(canvas, R(0, 0, 0, 10), R(0, 0, 5, 10), 1);
    EXPECT_TRUE(canvas.Records().empty());
}

TEST(LargeImage, StoredFormRoundTrip)
{
    auto bm = MakeBitmap(30, 12, test::Mixed);
    TLargeImage set(16);
    set.SplitFromBitmap(*bm);
    // A 30 by 12 picture with a limit of 16 gives two strips, 16 and 14 wide. Both qualities are
    // tried because 100 keeps pixels exact, while 70 is checked only on alpha.
    for (uint16_t quality : { 100, 70 }) {
        SCOPED_TRACE(quality);
        // The "pre" prefix shows that saving appends to the buffer and returns only the bytes it
        // added.
        QByteArray bytes("pre");
        const uint32_t size = set.SaveToBuffer(bytes, quality);
        EXPECT_EQ(size, uint32_t(bytes.size() - 3));
        EXPECT_EQ(size, set.GetImageSize(quality));
        TByteReader head(bytes);
        head.Skip(3);
        // The head holds width, height and strip count, 10 bytes before the strips.
        EXPECT_EQ(head.I32(), 30);
        EXPECT_EQ(head.I32(), 12);
        EXPECT_EQ(head.U16(), 2);

        TLargeImage back(1);
        TByteReader r(bytes);
        r.Skip(3);
        EXPECT_EQ(back.LoadFromBuffer(r), size); // the bytes read, head included
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(back.Width(), 30);
        ASSERT_EQ(back.SubImageCount(), 2);
        EXPECT_EQ(back.Item(1)->Region, RI(16, 0, 14, 12));
        for (int i = 0; i < 2; ++i) {
            const TLargeImageItem* a = set.Item(i);
            const TLargeImageItem* b = back.Item(i);
            if (quality == 100) {
                EXPECT_TRUE(test::SamePixels(*a->Image, *b->Image));
            } else {
                for (int32_t y = 0; y < a->Height(); ++y)
                    for (int32_t x = 0; x < a->Width(); ++x)
                        ASSERT_EQ(a->Image->ScanLine(y)[x] >> 24, b->Image->ScanLine(y)[x] >> 24);
            }
        }
        TMemoryStream s;
        EXPECT_EQ(set.SaveToStream(s, quality), size);
        s.SetPosition(0);
        TLargeImage viaStream(1);
        // Loading from a stream returns the same size and leaves the position right after the set.
        EXPECT_EQ(viaStream.LoadFromStream(s), size);
        EXPECT_EQ(s.Position(), int64_t(size));
        EXPECT_EQ(viaStream.SubImageCount(), 2);
    }
    EXPECT_EQ(set.ImageSize(), set.GetImageSize(100));
}

TEST(LargeImage, EmptySetIsTenBytes)
{
    TLargeImage set(1024);
    QByteArray bytes;
    // An empty set is only its head: zero width, height and count, 10 zero bytes.
    EXPECT_EQ(set.SaveToBuffer(bytes, 100), 10u);
    EXPECT_EQ(bytes, QByteArray(10, '\0'));
    EXPECT_EQ(set.GetImageSize(), 10u);
    TLargeImage back(1024);
    TByteReader r(bytes);
    EXPECT_EQ(back.LoadFromBuffer(r), 10u);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(LargeImage, DamagedSetsAreRefusedWhole)
{
    TLargeImage set(8);
    set.SplitFromBitmap(*MakeBitmap(20, 4, Solid));
    QByteArray good;
    set.SaveToBuffer(good, 100);
    auto patched = [&](int offset, const QByteArray& v) { return QByteArray(good).replace(offset, v.size(), v); };
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        { "second strip's header invalid",
            [&] {
                // The second strip starts after the first DEX block and its region.
                TByteReader r(good);
                // The 10-byte head is skipped and the first picture block is read, so the position
                // lands on that strip's 16-byte region, which is followed by the second strip's
                // header.
                r.Skip(10);
                TDibObject first;
                EXPECT_TRUE(first.LoadFromBuffer(r));
                return patched(int(r.Position()) + 16 + 22, QByteArray(1, 23));
            }() },
        { "count beyond the strips", patched(8, QByteArray("\x05\0", 2)) },
        { "cut inside the last region", good.left(good.size() - 1) },
        { "short head", good.left(9) },
        { "strip picture does not decode",
            test::DexHeader(0x00030000, 24, 3, 0).prepend(QByteArray("\x01\0\0\0\x01\0\0\0\x01\0", 10)) + "abc"
                + QByteArray(16, '\0') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLargeImage back(8);
        // The set is filled before each load so the test can check that a refused load empties it.
        back.SplitFromBitmap(*MakeBitmap(3, 3, Solid));
        TByteReader r(c.Bytes);
        EXPECT_EQ(back.LoadFromBuffer(r), 0u);
        // A refused load rewinds the reader to where it began and returns 0.
        EXPECT_EQ(r.Position(), 0u);
        EXPECT_TRUE(back.IsEmpty());
        EXPECT_EQ(back.Width(), 0);
        TMemoryStream s(c.Bytes);
        EXPECT_EQ(back.LoadFromStream(s), 0u);
        EXPECT_TRUE(back.IsEmpty());
    }
}

} // namespace
} // namespace mirelo
