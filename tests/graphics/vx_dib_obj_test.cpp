/*
 * Covers TDibObject's in-memory behaviour. This includes when the alpha plane is built and kept,
 * resizing and scaling and their effect on frames, and borrowed versus owned bitmaps. It also
 * covers thumbnails, deep copies, and the frame table that locates cells or trimmed sprites in a
 * sheet. Pictures come from MakeDib with a pixel function and an optional keep-plane switch. Tests
 * read results through Image()->ScanLine, AlphaAt and the frame accessors, and PosInFrame is
 * driven by case tables.
 */
#include "graphics/vx_dib_obj.h"

#include "dib_test_support.h"
#include "support/test_support.h"
#include "platform/qt/qt_access.h"

#include <QImage>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::MakeBitmap;
using test::MakeDib;

uint32_t Solid(int32_t, int32_t) { return 0xFF336699u; }

TEST(DibObject, StartsEmpty)
{
    TDibObject dib(true);
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.Image(), nullptr);
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.FrameCount(), 0);
    EXPECT_EQ(dib.Frames(), nullptr);
    EXPECT_FALSE(dib.HasAlphaChannel());
    // An empty object counts as owning its image, and AlphaAt answers 0 when there is no picture.
    EXPECT_TRUE(dib.OwnImage());
    EXPECT_EQ(dib.CapInsets(), TRect {});
    EXPECT_EQ(dib.AlphaAt(0, 0), 0);
    EXPECT_EQ(dib.GetFrameInfo(0), nullptr);
}

TEST(DibObject, PlaneFollowsThePixels)
{
    // Opaque pictures have no plane, whatever UseAlphaBuffer says.
    auto opaque = MakeDib(4, 3, Solid, true);
    EXPECT_FALSE(opaque->HasAlphaChannel());
    EXPECT_EQ(opaque->AlphaAt(3, 2), 255);
    // An opaque picture answers 255 inside and 0 outside, here at x = Width.
    EXPECT_EQ(opaque->AlphaAt(4, 2), 0);

    // AssignBitmap builds a plane only when the object keeps planes.
    auto mixed = MakeDib(8, 8, test::Mixed, false);
    EXPECT_FALSE(mixed->HasAlphaChannel());
    EXPECT_EQ(mixed->AlphaAt(0, 0), 255);
    auto kept = MakeDib(8, 8, test::Mixed, true);
    ASSERT_TRUE(kept->HasAlphaChannel());
    EXPECT_EQ(kept->AlphaAt(0, 0), 0);
    // Pixel (5, 0) of test::Mixed has alpha 195.
    EXPECT_EQ(kept->AlphaAt(5, 0), uint8_t((5 * 37 + 10) % 255));
    EXPECT_EQ(kept->AlphaAt(7, 7), 255);

    // CreateAlphaBuffer rebuilds it whatever UseAlphaBuffer says.
    mixed->CreateAlphaBuffer();
    EXPECT_EQ(mixed->AlphaAt(0, 0), 0);
}

TEST(DibObject, SetSizeClearsToTransparent)
{
    auto dib = MakeDib(4, 4, Solid);
    dib->CreateFrames(2, true);
    // SetSize replaces the pixels with a transparent 6 x 5 picture but keeps the frame table as it
    // was.
    dib->SetSize(6, 5);
    EXPECT_EQ(dib->Width(), 6);
    EXPECT_EQ(dib->Height(), 5);
    EXPECT_EQ(dib->Image()->ScanLine(4)[5], 0u);
    EXPECT_EQ(dib->AlphaAt(2, 2), 0); // an all-zero plane
    EXPECT_EQ(dib->FrameCount(), 2); // frames stay

    TDibObject empty;
    empty.SetSize(3, 2);
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_TRUE(empty.OwnImage());
    // Sizes beyond the cap give no pixels.
    empty.SetSize(16385, 2);
    // The oversized request leaves the object empty with width 0, instead of keeping the earlier 3
    // x 2.
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Width(), 0);
}

TEST(DibObject, ResizeKeepsPixelsAtTheTopLeft)
{
    auto dib = MakeDib(3, 2, test::Gradient);
    const auto original = MakeBitmap(3, 2, test::Gradient);
    // Growing copies the old pixels to the top-left and leaves the new area at 0, which makes a
    // plane appear.
    dib->ResizeTo(5, 4);
    ASSERT_EQ(dib->Width(), 5);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(dib->Image()->ScanLine(y)[x], x < 3 && y < 2 ? original->ScanLine(y)[x] : 0u) << x << "," << y;
    EXPECT_TRUE(dib->HasAlphaChannel()); // the new area is transparent

    // Shrinking crops from the top-left; once the transparent area is gone, the plane goes too.
    dib->ResizeTo(2, 1);
    EXPECT_EQ(dib->Image()->ScanLine(0)[1], original->ScanLine(0)[1]);
    EXPECT_FALSE(dib->HasAlphaChannel());

    TDibObject empty;
    // Resizing an empty object gives a blank one of the requested size.
    empty.ResizeTo(2, 2);
    EXPECT_EQ(empty.Width(), 2);
}

TEST(DibObject, ScaleAndRescale)
{
    auto dib = MakeDib(10, 6, Solid);
    dib->AddFrameInfo({ 3, 5 }, {}, { 3, 5 }, { 3, 5 }, {});
    dib->SetFrameDimension(5, 3);
    // Rescale scales the size, frame positions and frame dimension, rounding halves to even.
    // Position (3, 5) at 0.5 becomes (2, 2), and frame width 5 becomes 2.
    dib->Rescale(0.5f);
    EXPECT_EQ(dib->Width(), 5);
    EXPECT_EQ(dib->Height(), 3);
    EXPECT_EQ(dib->Image()->ScanLine(1)[2], 0xFF336699u);
    EXPECT_EQ(dib->GetFrameInfo(0)->Position, (TPoint { 2, 2 }));
    EXPECT_EQ(dib->FrameWidth(), 2);
    // 2.5 rounds to 2: halves to even.
    auto odd = MakeDib(5, 5, Solid);
    odd->Rescale(0.5f);
    EXPECT_EQ(odd->Width(), 2);

    // CreateScale returns a new object of the requested size without the frame table.
    auto copy = dib->CreateScale(10, 12);
    EXPECT_EQ(copy->Width(), 10);
    EXPECT_EQ(copy->Height(), 12);
    EXPECT_EQ(copy->Image()->ScanLine(6)[5], 0xFF336699u);
    EXPECT_EQ(copy->FrameCount(), 0);
}

TEST(DibObject, ReplacingABorrowedBitmapDoesNotFreeIt)
{
    auto bm = MakeBitmap(4, 4, Solid);
    {
        TDibObject dib;
        // BorrowBitmap uses bm without owning it. ScaleTo then makes an owned replacement, and
        // destroying dib at the end of the block must leave bm intact.
        dib.BorrowBitmap(*bm);
        EXPECT_FALSE(dib.OwnImage());
        dib.ScaleTo(2, 2);
        EXPECT_TRUE(dib.OwnImage());
        EXPECT_NE(dib.Image(), bm.get());
    }
    EXPECT_EQ(bm->Width(), 4); // still alive (the sanitizer build checks it)
    TDibObject dib;
    dib.BorrowBitmap(*bm);
    dib.BorrowBitmap(*bm); // borrowing the same bitmap again keeps it
    EXPECT_EQ(dib.Image(), bm.get());
    // Assigning null drops the borrowed bitmap and leaves the object empty.
    dib.AssignBitmap(nullptr);
    EXPECT_TRUE(dib.IsEmpty());
}

TEST(DibObject, ThumbnailFitsAndCentres)
{
    auto dib = MakeDib(50, 25, Solid);
    // The 50 x 25 picture fitted into 100 x 100 keeps its 2:1 shape. It is scaled to 100 x 50 and
    // centred at y 25, so rows 0 to 24 and 75 to 99 stay 0.
    auto thumb = dib->CreateThumbnail(100, 100);
    ASSERT_EQ(thumb->Width(), 100);
    // Drawn at (0, 25, 100, 50).
    EXPECT_EQ(thumb->ScanLine(24)[50], 0u);
    EXPECT_EQ(thumb->ScanLine(25)[0], 0xFF336699u);
    EXPECT_EQ(thumb->ScanLine(74)[99], 0xFF336699u);
    EXPECT_EQ(thumb->ScanLine(75)[50], 0u);

    TDibObject empty;
    // An empty object still gives a blank thumbnail of the requested size.
    auto blank = empty.CreateThumbnail(8, 6);
    EXPECT_EQ(blank->Width(), 8);
    EXPECT_EQ(blank->ScanLine(3)[3], 0u);
}

TEST(DibObject, CopyFromIsDeep)
{
    auto src = MakeDib(4, 3, test::Mixed);
    src->CreateFrames(2, true);
    TDibObject dst(true);
    // Pixels and frame table are copied, not shared. The copy has a plane because dst was made to
    // keep planes.
    dst.CopyFrom(src.get());
    EXPECT_NE(dst.Image(), src->Image());
    EXPECT_TRUE(test::SamePixels(*dst.Image(), *src->Image()));
    EXPECT_EQ(dst.FrameCount(), 2);
    EXPECT_NE(dst.Frames(), src->Frames());
    EXPECT_TRUE(dst.HasAlphaChannel());

    // A null source and an empty source both leave the target empty.
    dst.CopyFrom(nullptr);
    EXPECT_TRUE(dst.IsEmpty());
    TDibObject empty;
    dst.CopyFrom(&empty);
    EXPECT_TRUE(dst.IsEmpty());
}

TEST(DibObject, CloneFrameRestoresTheUntrimmedBox)
{
    // Sheet: the trimmed 2 x 2 part of a 5 x 4 frame at (1, 1) in the sheet.
    auto sheet = MakeDib(4, 4, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 16 + y); });
    // Frame 0 has Position (1, 1), Offset (3, 2), Size (2, 2) and OriginSize (5, 4).
    sheet->AddFrameInfo({ 1, 1 }, { 3, 2 }, { 2, 2 }, { 5, 4 }, QStringLiteral("t"));
    for (bool keep : { false, true }) {
        TDibObject owner(keep);
        owner.CopyFrom(sheet.get());
        // The clone is a 5 x 4 picture, transparent except for the trimmed cell copied to Offset
        // (3, 2). Sheet pixel (1, 1) lands at (3, 2) and sheet pixel (2, 2) at (4, 3).
        auto frame = owner.CloneFrame(0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Width(), 5);
        EXPECT_EQ(frame->Height(), 4);
        EXPECT_EQ(frame->Image()->ScanLine(2)[3], 0xFF000000u | (1 * 16 + 1));
        EXPECT_EQ(frame->Image()->ScanLine(3)[4], 0xFF000000u | (2 * 16 + 2));
        EXPECT_EQ(frame->Image()->ScanLine(0)[0], 0u);
        // The clone's plane and AlphaBufferNeeded follow the owner's keep switch.
        EXPECT_EQ(frame->HasAlphaChannel(), keep);
        EXPECT_EQ(frame->AlphaAt(0, 0), keep ? 0 : 255);
        EXPECT_EQ(frame->AlphaBufferNeeded(), keep);
    }
    // Indices outside the one-entry table answer null.
    EXPECT_EQ(sheet->CloneFrame(1), nullptr);
    EXPECT_EQ(sheet->CloneFrame(-1), nullptr);
}

TEST(DibObject, CreateFramesCutsEqualCells)
{
    auto dib = MakeDib(130, 20, Solid);
    // Makes four horizontal cells of 130 / 4 = 32 pixels, leaving two columns unused, named
    // frame_0 to frame_3.
    dib->CreateFrames(4, true);
    ASSERT_EQ(dib->FrameCount(), 4);
    EXPECT_EQ(dib->FrameWidth(), 32);
    EXPECT_EQ(dib->FrameHeight(), 20);
    for (int i = 0; i < 4; ++i) {
        const TDexFrameItem* e = dib->GetFrameInfo(i);
        EXPECT_EQ(e->Name, QStringLiteral("frame_%1").arg(i));
        EXPECT_EQ(e->Position, (TPoint { 32 * i, 0 }));
        EXPECT_EQ(e->Size, (TSize { 32, 20 }));
        EXPECT_EQ(e->OriginSize, (TSize { 32, 20 }));
    }
    // Vertical cells are 20 / 3 = 6 rows each, so cell 2 starts at y 12.
    dib->CreateFrames(3, false);
    EXPECT_EQ(dib->FrameCount(), 3);
    EXPECT_EQ(dib->GetFrameInfo(2)->Position, (TPoint { 0, 12 }));
    EXPECT_EQ(dib->FrameHeight(), 6);
    dib->CreateFrames(0, true); // taken as one frame
    EXPECT_EQ(dib->FrameCount(), 1);
    EXPECT_EQ(dib->FrameWidth(), 130);
}

TEST(DibObject, FrameTableOperations)
{
    auto a = MakeDib(4, 4, Solid);
    auto b = MakeDib(4, 4, Solid);
    EXPECT_EQ(a->FrameWidth(), 4); // the picture size without a table
    a->SetFrameDimension(2, 2);
    a->AddFrameInfo({ 2, 0 }, {}, { 2, 2 }, { 2, 2 }, QStringLiteral("x"));
    // Copies a's table and frame dimension into b.
    b->AssignFramesInfoFromDib(a.get());
    EXPECT_EQ(b->FrameCount(), 1);
    EXPECT_EQ(b->FrameWidth(), 2);
    b->AssignFramesInfoFromDib(nullptr); // nothing happens
    EXPECT_EQ(b->FrameCount(), 1);
    auto none = MakeDib(4, 4, Solid);
    b->AssignFramesInfoFromDib(none.get()); // a source without table drops ours
    EXPECT_EQ(b->Frames(), nullptr);
    // AssignFrameInfo takes a table directly, and null clears it.
    b->AssignFrameInfo(a->Frames());
    EXPECT_EQ(b->GetFrameInfo(0)->Position, (TPoint { 2, 0 }));
    b->AssignFrameInfo(nullptr);
    EXPECT_EQ(b->FrameCount(), 0);
}

TEST(DibObject, MakeFramesFromFilesLaysPicturesSideBySide)
{
    test::TempFolder dir;
    qt::Image(*MakeBitmap(3, 2, Solid)).save(dir.File("a.png"));
    qt::Image(*MakeBitmap(2, 4, [](int32_t, int32_t) { return 0xFF00FF00u; })).save(dir.File("b.png"));
    const QStringList files { dir.File("a.png"), dir.File("missing.png"), dir.File("b.png") };
    TDibObject dib;
    dib.CreateFrames(2, true);
    // Missing files are skipped. Each loaded picture gets a cell as wide as the widest (3) and as
    // tall as the tallest (4), placed left to right on a transparent background. The earlier frame
    // table is cleared.
    dib.MakeFramesFromFiles(&files);
    EXPECT_EQ(dib.Width(), 6); // two cells of 3
    EXPECT_EQ(dib.Height(), 4);
    EXPECT_EQ(dib.FrameCount(), 0);
    EXPECT_EQ(dib.Image()->ScanLine(0)[2], 0xFF336699u);
    EXPECT_EQ(dib.Image()->ScanLine(2)[0], 0u);
    EXPECT_EQ(dib.Image()->ScanLine(3)[4], 0xFF00FF00u);
    EXPECT_EQ(dib.Image()->ScanLine(0)[5], 0u);
    EXPECT_EQ(dib.AlphaAt(0, 3), 0);

    const QStringList none { dir.File("missing.png") };
    // When no file loads, or the list is null, the object ends up empty.
    dib.MakeFramesFromFiles(&none);
    EXPECT_TRUE(dib.IsEmpty());
    dib.MakeFramesFromFiles(nullptr);
    EXPECT_TRUE(dib.IsEmpty());
}

// One PosInFrame case: the source point, the frame index and cell count, the cell direction, the
// mirroring signs and the expected hit and sheet point.
struct TPosCase {
    const char* Name;
    TPoint Source;
    int32_t Frame, MaxFrame;
    bool Vertical;
    int32_t Dx, Dy;
    bool Hit;
    TPoint Des;
};

TEST(DibObject, PosInFrame)
{
    // 40 x 20 picture.
    auto cells = MakeDib(40, 20, Solid);
    // Four cells of 10 across put cell 2 at x 20. A mirrored axis counts back from the cell's far
    // edge, so (3, 4) mirrored on both axes gives (20 + 10 - 3, 20 - 4) = (27, 16).
    const TPosCase cellCases[] = {
        { "whole", { 5, 6 }, -1, 0, false, 1, 1, true, { 5, 6 } },
        { "whole mirrored", { 0, 6 }, -1, 0, false, -1, 1, true, { 40, 6 } }, // x = 0 maps to Width
        { "whole outside", { 40, 0 }, -1, 0, false, 1, 1, false, {} },
        { "whole negative", { -1, 0 }, -1, 0, false, 1, 1, false, {} },
        { "cell 2 of 4", { 3, 4 }, 2, 4, false, 1, 1, true, { 23, 4 } },
        { "cell mirrored both", { 3, 4 }, 2, 4, false, -1, -1, true, { 27, 16 } },
        { "cell outside", { 10, 0 }, 0, 4, false, 1, 1, false, {} },
        { "vertical cell", { 3, 4 }, 1, 2, true, 1, 1, true, { 3, 14 } },
        { "no cells", { 1, 1 }, 1, 0, false, 1, 1, false, {} },
        { "negative cells", { 1, 1 }, 1, -3, false, 1, 1, false, {} },
    };
    for (const TPosCase& c : cellCases) {
        SCOPED_TRACE(c.Name);
        TPoint des { -99, -99 };
        EXPECT_EQ(cells->PosInFrame(c.Source, c.Frame, c.MaxFrame, c.Vertical, c.Dx, c.Dy, des), c.Hit);
        if (c.Hit) {
            EXPECT_EQ(des, c.Des);
        }
    }

    // A table frame: Position (20, 0), Offset (2, 3), Size (10, 10), OriginSize (16, 16).
    auto table = MakeDib(40, 20, Solid);
    table->AddFrameInfo({ 20, 0 }, { 2, 3 }, { 10, 10 }, { 16, 16 }, {});
    // A hit maps to Position plus the source minus Offset, so (2, 3) gives (20, 0). With Dy -1, y
    // counts back from Size: (20, 0 + 10 - 0). A mirrored x measures from the flipped offset
    // OriginSize - Size - Offset = 4, so (4, 3) gives 20 + 10 - 0 = 30.
    const TPosCase tableCases[] = {
        { "inside", { 2, 3 }, 0, 0, false, 1, 1, true, { 20, 0 } },
        { "last column never hits", { 11, 3 }, 0, 0, false, 1, 1, false, {} },
        { "before the trimmed part", { 1, 3 }, 0, 0, false, 1, 1, false, {} },
        { "mirrored uses flipOffset", { 4, 3 }, 0, 0, false, -1, 1, true, { 30, 0 } },
        { "mirrored y", { 2, 3 }, 0, 0, false, 1, -1, true, { 20, 10 } },
        { "no such entry", { 2, 3 }, 1, 5, false, 1, 1, false, {} },
    };
    for (const TPosCase& c : tableCases) {
        SCOPED_TRACE(c.Name);
        TPoint des;
        EXPECT_EQ(table->PosInFrame(c.Source, c.Frame, c.MaxFrame, c.Vertical, c.Dx, c.Dy, des), c.Hit);
        if (c.Hit) {
            EXPECT_EQ(des, c.Des);
        }
    }
    // x = 0 of a mirrored picture lands outside it: AlphaAt answers 0 there.
    TPoint des;
    ASSERT_TRUE(cells->PosInFrame({ 0, 0 }, -1, 0, false, -1, 1, des));
    EXPECT_EQ(cells->AlphaAt(des.X, des.Y), 0);
}

} // namespace
} // namespace mirelo
