/*
 * Tests for TDibCanvas: how the canvas size is clamped, how borrowed contexts and bitmaps are used
 * without being freed, how shapes and bitmaps are mapped through the view-port origin and the
 * scale factor, the pixels that fills and bitmaps produce, and the justification and word-break
 * helpers. Most tests call Record to swap a TRecordingCanvas into the canvas's context, then read
 * back each draw call as a record with its operation, rectangle, colour and stroke. The other
 * tests draw into real bitmaps and read scan lines. Record takes the canvas size at the moment it
 * is called, so tests set the size first.
 */
#include "dib_test_support.h"

#include "graphics/dib_canvas.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

namespace mirelo {

namespace {

using TOp = TRecordingCanvas::TOp;

// Gives the canvas a recording canvas of its context's size.
TRecordingCanvas& Record(TDibCanvas& c)
{
    // Ownership of the recording canvas moves into the context on the next line, so the reference
    // is taken first; it stays valid only while the context keeps that canvas.
    auto recording = std::make_unique<TRecordingCanvas>(c.CanvasWidth(), c.CanvasHeight());
    TRecordingCanvas& r = *recording;
    c.Context()->SetCanvas(std::move(recording));
    return r;
}

} // namespace

TEST(DibCanvas, CanvasSizeIsClampedAndKeptWhenUnchanged)
{
    TDibCanvas c;
    // A new canvas starts at 20 by 20 pixels with a scale factor of 2.
    EXPECT_EQ(c.CanvasWidth(), 20);
    EXPECT_EQ(c.CanvasHeight(), 20);
    EXPECT_EQ(c.ScaleFactor(), 2.0f);
    struct TCase {
        int32_t W, H, WantW, WantH;
    };
    // Each side must be positive and at most 4096. A side of zero or less becomes 20, and the -3
    // height, which follows a height of 1, shows that it is not the previous value. 5000 is cut to
    // 4096, and 4095 and 4096 are kept.
    const TCase cases[] = { { 0, 5000, 20, 4096 }, { 4095, 1, 4095, 1 }, { 4096, -3, 4096, 20 }, { 64, 32, 64, 32 } };
    for (const TCase& k : cases) {
        c.SetCanvasSize(k.W, k.H);
        EXPECT_EQ(c.CanvasWidth(), k.WantW);
        EXPECT_EQ(c.CanvasHeight(), k.WantH);
        ASSERT_TRUE(c.Bitmap());
        EXPECT_EQ(c.Bitmap()->Width(), k.WantW);
        EXPECT_EQ(c.CanvasRect(), (TRectF { 0, 0, float(k.WantW), float(k.WantH) }));
    }
    // Width and Height are the pixel sizes divided by the scale: 64 / 2 = 32 and 32 / 2 = 16.
    EXPECT_EQ(c.Width(), 32.0f) << "canvas units";
    EXPECT_EQ(c.Height(), 16.0f);

    ASSERT_TRUE(c.BeginScene());
    // The TColor 0x0000FF reaches the top-left pixel as 0xFFFF0000, which the check below reads
    // back.
    c.FillRect({ 0, 0, 4, 4 }, 0x0000FF, 1);
    c.EndScene();
    TVXDibContext* context = c.Context();
    // 64 by 32 is already the size from the last case, so this call must not rebuild anything.
    c.SetCanvasSize(64, 32);
    EXPECT_EQ(c.Context(), context) << "the same size keeps the context";
    EXPECT_EQ(c.Bitmap()->ScanLine(0)[0], 0xFFFF0000u) << "and its content";
}

TEST(DibCanvas, BorrowedContextsAndBitmaps)
{
    TVXDibContext borrowed(30, 40);
    {
        TDibCanvas c;
        // A borrowed context brings its own size, 30 by 40, into the canvas.
        c.SetCanvasContext(&borrowed);
        EXPECT_EQ(c.Context(), &borrowed);
        EXPECT_EQ(c.CanvasWidth(), 30);
        EXPECT_EQ(c.CanvasHeight(), 40);
        c.SetCanvasContext(nullptr);
        EXPECT_FALSE(c.Context());
        // With no context, BeginScene fails and there is no canvas to draw on.
        EXPECT_FALSE(c.BeginScene());
        EXPECT_FALSE(c.Canvas());
        // Without a canvas nothing draws, and measuring still works.
        c.FillRect({ 0, 0, 5, 5 }, 0, 1);
        c.DrawBitmap(c.Bitmap(), 0, 0);
        EXPECT_GT(c.TextWidth(QStringLiteral("abc")), 0.0f);
        EXPECT_GT(c.TextHeight(), 0.0f);
    }
    ASSERT_TRUE(borrowed.Bitmap()) << "the borrowed context outlives the canvas";
    EXPECT_EQ(borrowed.Width(), 30);

    TBitmap target(12, 8);
    {
        // The canvas wraps the caller's bitmap and takes its 12 by 8 size. At scale 1 the
        // rectangle below, read as left, top, right, bottom, covers x 2 to 3 on row 2, so x 4
        // stays empty.
        auto c = TDibCanvas::CreateFromBitmap(&target, TCanvasQuality::HighQuality);
        EXPECT_EQ(c->CanvasWidth(), 12);
        EXPECT_EQ(c->CanvasHeight(), 8);
        EXPECT_EQ(c->Bitmap(), &target);
        c->SetScaleFactor(1);
        ASSERT_TRUE(c->BeginScene());
        c->FillRect({ 2, 2, 4, 3 }, 0x00FF00, 1);
        c->EndScene();
    }
    EXPECT_EQ(target.ScanLine(2)[2], 0xFF00FF00u) << "the canvas drew into the caller's bitmap and left it";
    EXPECT_EQ(target.ScanLine(2)[4], 0u);
}

TEST(DibCanvas, ShapesTakeOriginAndScale)
{
    TDibCanvas c;
    c.SetCanvasSize(200, 200);
    c.SetViewPort(5, 5);
    // The view port is 5, 5 at the default scale 2, so a point p maps to (p + 5) * 2: 10 maps to
    // 30 and 20 maps to 50.
    TRecordingCanvas& rec = Record(c);
    c.FillRect({ 10, 10, 20, 20 }, 0x0000FF, 0.5f);
    c.FillRect({ 10, 10, 20, 20 }, 3, 3, crAll, 0x80112233u, 1);
    // The last argument is a thickness in canvas units, so 1.5 is drawn as 3 pixels.
    c.Line(0, 0, 10, 0, 0xFF0000, 1, 1.5f);
    // The outline of {10, 10, 30, 30} with a 2-pixel stroke is inset by half the stroke, which
    // gives {11, 11, 29, 29}.
    c.Rectangle(0, 0, 10, 10, 0x00FF00, 1, 1);
    TStrokeBrush dashed;
    dashed.Thickness = 2;
    dashed.SetDash(TStrokeDash::Dot);
    c.Line(0, 0, 0, 10, 1, dashed);
    // This overload scales without the origin: {0, 0, 10, 10} becomes {0, 0, 20, 20}, the 2 stroke
    // becomes 4, and the inset of half of 4 gives {2, 2, 18, 18}.
    c.Rectangle({ 0, 0, 10, 10 }, 0, 0, 0, dashed, 1, TCornerType::Round);
    const TBitmap bm(4, 3);
    // The 4 by 3 bitmap is placed at pixel (10, 10) with no origin and no scale, so it lands at
    // {10, 10, 14, 13}.
    c.DrawBitmap(&bm, 10, 10);
    c.DrawBitmap(&bm, { 0, 0, 2, 2 }, { 1, 1, 3, 3 }, 0.25f);
    c.DrawBitmap(&bm, { 1, 1, 3, 3 }, 0.25f);

    const auto& r = rec.Records();
    // One record is expected for each of the nine calls above.
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0].Op, TOp::FillRect);
    EXPECT_EQ(r[0].Dst, (TRectF { 30, 30, 50, 50 }));
    EXPECT_EQ(r[0].Color, 0xFFFF0000u) << "a TColor made opaque";
    EXPECT_EQ(r[0].Opacity, 0.5f);
    EXPECT_EQ(r[1].Color, 0x80112233u) << "the framework colour as given";
    EXPECT_EQ(r[2].Op, TOp::DrawLine);
    EXPECT_EQ(r[2].P1, (TPointF { 10, 10 }));
    EXPECT_EQ(r[2].P2, (TPointF { 30, 10 }));
    EXPECT_EQ(r[2].Thickness, 3.0f);
    EXPECT_EQ(r[3].Op, TOp::DrawRect);
    EXPECT_EQ(r[3].Dst, (TRectF { 11, 11, 29, 29 })) << "the outline stays inside the rectangle";
    EXPECT_EQ(r[3].Thickness, 2.0f);
    EXPECT_EQ(r[3].Join, TStrokeJoin::Miter);
    EXPECT_EQ(r[3].Cap, TStrokeCap::Flat);
    EXPECT_EQ(r[4].Thickness, 2.0f) << "a given stroke is not scaled";
    EXPECT_EQ(r[4].Dash, TStrokeDash::Dot);
    EXPECT_EQ(r[5].Dst, (TRectF { 2, 2, 18, 18 })) << "scaled, not moved, the stroke scaled";
    EXPECT_EQ(r[5].Thickness, 4.0f);
    EXPECT_EQ(r[6].Dst, (TRectF { 10, 10, 14, 13 })) << "whole bitmaps land at pixels";
    EXPECT_EQ(r[6].Opacity, 1.0f);
    EXPECT_EQ(r[7].Src, (TRectF { 0, 0, 2, 2 }));
    EXPECT_EQ(r[7].Dst, (TRectF { 2, 2, 6, 6 })) << "scaled, no origin";
    EXPECT_EQ(r[8].Src, (TRectF { 0, 0, 4, 3 }));
    EXPECT_EQ(r[8].Opacity, 0.25f);
}

TEST(DibCanvas, SidesAndCornerShapesDrawPaths)
{
    TDibCanvas c;
    c.SetCanvasSize(100, 100);
    c.SetScaleFactor(1);
    TRecordingCanvas& rec = Record(c);
    // At scale 1, a 2-pixel stroke on {10, 10, 50, 30} is inset by 1, which gives the path bounds
    // {11, 11, 49, 29}.
    c.DrawRectSides({ 10, 10, 50, 30 }, 0, 0, 0, 0xFF000000u, sdTop | sdBottom, 2, 1, TCornerType::Round);
    c.Rectangle({ 10, 10, 50, 30 }, 4, 4, crAll, 0xFF000000u, 2, 1, TCornerType::Bevel);
    c.Rectangle({ 10, 10, 50, 30 }, 4, 4, crAll, 0xFF000000u, 2, 1, TCornerType::Round);
    c.DrawRectSides({ 10, 10, 50, 30 }, 0, 0, 0, 0xFF000000u, 0, 2, 1, TCornerType::Round);
    const auto& r = rec.Records();
    // Four calls give three records, because the last call asks for no sides.
    ASSERT_EQ(r.size(), 3u) << "no sides, nothing drawn";
    EXPECT_EQ(r[0].Op, TOp::DrawPath);
    EXPECT_EQ(r[0].Dst, (TRectF { 11, 11, 49, 29 })) << "two horizontal lines inside the rectangle";
    EXPECT_EQ(r[1].Op, TOp::DrawPath);
    EXPECT_EQ(r[1].Dst, (TRectF { 11, 11, 49, 29 }));
    EXPECT_EQ(r[2].Op, TOp::DrawRect) << "round corners on all sides are a rounded rectangle";

    // The same outlines on pixels: the top and bottom lines only.
    TBitmap target(60, 40);
    auto pixels = TDibCanvas::CreateFromBitmap(&target, TCanvasQuality::HighQuality);
    pixels->SetScaleFactor(1);
    ASSERT_TRUE(pixels->BeginScene());
    // Each 2-pixel line straddles its inset edge. The top line covers rows 10 to 11 and the bottom
    // line covers rows 28 to 29, which the probes below check through the alpha byte.
    pixels->DrawRectSides({ 10, 10, 50, 30 }, 0, 0, 0, 0xFF0000FFu, sdTop | sdBottom, 2, 1, TCornerType::Round);
    pixels->EndScene();
    EXPECT_EQ(target.ScanLine(10)[30] >> 24, 255u);
    EXPECT_EQ(target.ScanLine(29)[30] >> 24, 255u);
    EXPECT_EQ(target.ScanLine(20)[10] >> 24, 0u) << "no left side";
}

TEST(DibCanvas, PixelsOfFillsAndBitmaps)
{
    TDibCanvas c;
    c.SetCanvasSize(40, 30);
    c.SetViewPort(1, 2);
    ASSERT_TRUE(c.BeginScene());
    c.Clear();
    // The rectangle maps through (p + origin) * 2, and with the origin 1, 2 this gives x from 2 to
    // 8 and y from 4 to 8.
    c.FillRect({ 0, 0, 3, 2 }, 0x0000FF, 1); // pixels (2, 4) to (8, 8)
    auto picture = test::MakeBitmap(3, 2, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 80 + y); });
    c.DrawBitmap(picture.get(), 20, 20);
    c.EndScene();
    const TBitmap& bm = *c.Bitmap();
    // Clear leaves every pixel outside the two drawn areas at 0, so every other pixel is checked
    // to be 0.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            uint32_t want = 0;
            if (x >= 2 && x < 8 && y >= 4 && y < 8)
                want = 0xFFFF0000u;
            else if (x >= 20 && x < 23 && y >= 20 && y < 22)
                want = 0xFF000000u | uint32_t((x - 20) * 80 + (y - 20));
            ASSERT_EQ(bm.ScanLine(y)[x], want) << x << ',' << y;
        }
}

TEST(DibCanvas, JustificationRecordAndBreaks)
{
    TDibCanvas c;
    // An extra of 7 over 3 blanks gives this record at scale 2.
    c.SetTextJustification(7, 3);
    const TTextJustificationInfo& j = c.Justification();
    EXPECT_EQ(j, (TTextJustificationInfo { 4, 2, 2, 2, 2, 1, 1, 1 })) << "pixels at scale 2, then canvas units";
    // Zero blanks, or a negative extra, clear the record instead of filling it.
    c.SetTextJustification(5, 0);
    EXPECT_EQ(j, TTextJustificationInfo {});
    c.SetTextJustification(-3, 2);
    EXPECT_EQ(j, TTextJustificationInfo {});

    const char16_t text[] = u"ab cd  ";
    // The count is of the blanks that come before the last non-blank character. "ab cd  " gives 1,
    // because its trailing blanks do not count, while " a b" gives 2, because its leading blank
    // does.
    EXPECT_EQ(TDibCanvas::ComputeBreakWord(text, 7), 1);
    EXPECT_EQ(TDibCanvas::ComputeBreakWord(u" a b", 4), 2);
    EXPECT_EQ(TDibCanvas::ComputeBreakWord(text, 0), 0);
    c.SetJustifyForLine(text, 7, 10);
    // The 10 units passed to SetJustifyForLine are stored as 20 pixels at scale 2.
    EXPECT_EQ(j.dfJustifyAdd, 20);

    struct TChar {
        char16_t Ch;
        bool Chinese;
    };
    // The cases test each edge of the range: 0x3000 and 0xFA2D are inside it, while 0x2FFF and
    // 0xFA2E, just outside, are not.
    for (const TChar k : { TChar { 0x2FFF, false }, { 0x3000, true }, { 0xFA2D, true }, { 0xFA2E, false } })
        EXPECT_EQ(TDibCanvas::IsChineseChar(k.Ch), k.Chinese) << int(k.Ch);
}

} // namespace mirelo
