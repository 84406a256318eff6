// Panels: the bitmap fill tiled at the bitmap's own size and clipped to the
// fill rectangle, the OnPaint handler replacing all painting, children.

#include "graphics/dex_button.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

constexpr TAlphaColor kWhite = 0xFFFFFFFFu;

// A 16 x 16 tile whose every pixel tells its own position: red = 16 x + 1,
// green = 16 y + 1, blue 0x80.
TBitmap PositionTile()
{
    TBitmap bm(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bm.ScanLine(y)[x] = MakeAlphaColor(uint32_t(16 * x + 1), uint32_t(16 * y + 1), 0x80, 0xFF);
    return bm;
}

struct PanelFixture {
    TControlHost Host { 80, 50 };
    std::unique_ptr<TAdvPanel> Panel = std::make_unique<TAdvPanel>();

    PanelFixture()
    {
        Panel->SetParent(&Host.Root());
        Panel->SetBounds(10, 5, 40, 20);
        TStrokeBrush none;
        none.Kind = TBrushKind::None;
        Panel->SetStroke(none);
    }
    const TBitmap& Paint()
    {
        Host.InvalidateAll();
        Host.PaintNow();
        return Host.Backing();
    }
};

// 40 / 16 = 2.5 rounds to 2 and 20 / 16 = 1.25 to 1: 3 columns by 2 rows, each
// tile at (16 c, 16 r) of the panel, clipped to the panel's 40 x 20.
TEST(AdvPanel, BitmapFillIsTiledAndClipped)
{
    TBitmap tile = PositionTile();
    TAdvPanel panel;
    panel.SetBounds(0, 0, 40, 20);
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    panel.SetStroke(none);
    panel.SetFillBitmap(tile);

    TRecordingCanvas canvas(40, 20);
    panel.DoDefaultPaint(canvas);
    int draws = 0;
    bool clipped = false;
    for (const auto& r : canvas.Records()) {
        if (r.Op == TRecordingCanvas::TOp::Clip) {
            EXPECT_EQ(r.Dst, (TRectF { 0, 0, 40, 20 }));
            clipped = true;
        }
        if (r.Op != TRecordingCanvas::TOp::DrawBitmap)
            continue;
        EXPECT_TRUE(clipped) << "tiles are drawn inside the clip";
        const int c = draws % 3, row = draws / 3;
        EXPECT_EQ(r.Dst, (TRectF { 16.f * c, 16.f * row, 16.f * c + 16, 16.f * row + 16 })) << draws;
        EXPECT_EQ(r.Src, (TRectF { 0, 0, 16, 16 }));
        EXPECT_EQ(r.Opacity, 1);
        ++draws;
    }
    EXPECT_EQ(draws, 6);
}

TEST(AdvPanel, TiledPixelsStayInsideThePanel)
{
    PanelFixture f;
    f.Panel->SetFillBitmap(PositionTile());
    const TBitmap& out = f.Paint();
    struct Case {
        int X, Y; // window pixel
        int TileX, TileY; // pixel of the tile expected there, -1: the background
    };
    const Case cases[] = {
        { 10, 5, 0, 0 }, // top-left of the panel
        { 25, 20, 15, 15 }, // last pixel of tile (0, 0)
        { 26, 21, 0, 0 }, // first pixel of tile (1, 1)
        { 49, 24, 7, 3 }, // last pixel of the panel, inside tile (2, 1)
        { 50, 10, -1, -1 }, // right of the panel: cut
        { 20, 25, -1, -1 }, // below the panel: cut
        { 9, 10, -1, -1 },
    };
    for (const Case& c : cases) {
        const uint32_t expected = c.TileX < 0
            ? kWhite
            : MakeAlphaColor(uint32_t(16 * c.TileX + 1), uint32_t(16 * c.TileY + 1), 0x80, 0xFF);
        EXPECT_EQ(out.Pixel(c.X, c.Y), expected) << c.X << "," << c.Y;
    }
}

TEST(AdvPanel, OnPaintReplacesPaintingAndRunsOnce)
{
    PanelFixture f;
    f.Panel->SetFillColor(0xFF00FF00u);
    EXPECT_EQ(f.Paint().Pixel(20, 10), 0xFF00FF00u) << "the rectangle's own painting";
    int calls = 0;
    f.Panel->OnPaint = [&](TObject* sender, TCanvas& canvas, const TRectF& r) {
        EXPECT_EQ(sender, f.Panel.get());
        EXPECT_EQ(r, (TRectF { 0, 0, 40, 20 }));
        ++calls;
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = 0xFF0000FFu;
        canvas.FillRect({ 0, 0, 5, 5 }, 0, 0, 0, 1);
    };
    const TBitmap& out = f.Paint();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.Pixel(11, 6), 0xFF0000FFu) << "the handler's drawing, in the panel's coordinates";
    EXPECT_EQ(out.Pixel(30, 15), kWhite) << "nothing else";
}

TEST(AdvPanel, EmptyBitmapFillUsesTheRectanglePainting)
{
    PanelFixture f;
    f.Panel->SetFillBitmap(TBitmap());
    const TBitmap& out = f.Paint();
    EXPECT_EQ(out.Pixel(20, 10), kWhite) << "an empty bitmap fill draws nothing";
    TStrokeBrush stroke;
    stroke.Color = 0xFF000000u;
    stroke.Thickness = 2;
    f.Panel->SetStroke(stroke);
    EXPECT_EQ(f.Paint().Pixel(10, 10), 0xFF000000u) << "but the outline is drawn";
}

TEST(AdvPanel, TilesUnderAnOutline)
{
    PanelFixture f;
    f.Panel->SetFillBitmap(PositionTile());
    TStrokeBrush stroke;
    stroke.Color = 0xFF000000u;
    stroke.Thickness = 2;
    f.Panel->SetStroke(stroke);
    const TBitmap& out = f.Paint();
    EXPECT_EQ(out.Pixel(10, 15), 0xFF000000u);
    EXPECT_EQ(out.Pixel(11, 15), 0xFF000000u);
    // The fill rectangle starts 1 inside; tiles still start at the panel's origin.
    EXPECT_EQ(out.Pixel(12, 15), MakeAlphaColor(16 * 2 + 1, 16 * 10 + 1, 0x80, 0xFF));
}

TEST(AdvPanel, AcceptsChildrenAndPaintsThemOnTop)
{
    PanelFixture f;
    f.Panel->SetFillColor(0xFF00FF00u);
    auto child = std::make_unique<TAdvPanel>();
    ASSERT_TRUE(child->SetParent(f.Panel.get()));
    child->SetBounds(2, 2, 4, 4);
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    child->SetStroke(none);
    child->SetFillColor(0xFFFF0000u);
    const TBitmap& out = f.Paint();
    EXPECT_EQ(out.Pixel(13, 8), 0xFFFF0000u);
    EXPECT_EQ(out.Pixel(20, 8), 0xFF00FF00u);
    child.reset();
}

} // namespace
} // namespace mirelo
