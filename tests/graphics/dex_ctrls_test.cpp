/*
 * Tests the DEX picture component (TDEXImage) and its picture holder (TDEXBitmap) against pictures
 * built in memory. They cover the geometry that follows from count, scale and frame table, and the
 * rectangles each draw call records on a TRecordingCanvas. They also check the notifications sent
 * through the default message manager and OnChanged, Add, Remove and Reduce, and loading from
 * streams, files, ODF memo fields and resource packages. Every case builds fresh objects under
 * SCOPED_TRACE, so no state is shared between cases except the pictures a test prepares once.
 */
#include "graphics/dex_ctrls.h"

#include "dex_builders.h"
#include "dib_test_support.h"
#include "graphics/dex_frame_list.h"
#include "graphics/resource_file.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_file.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo {
namespace {

using TOp = TRecordingCanvas::TOp;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// A strip of w x h pixels cut in `parts` equal bands: red, green, blue, red, ...
std::unique_ptr<TDibObject> Strip(int32_t w, int32_t h, int32_t parts)
{
    // Each x maps to band x * parts / w, and the band picks a colour modulo 3. For example, w =
    // 300 and parts = 3 give x = 150 → 150 * 3 / 300 = 1 → green, while a fourth band would wrap
    // back to red.
    return test::MakeDib(w, h, [=](int32_t x, int32_t) {
        const uint32_t colours[3] = { kRed, kGreen, kBlue };
        return colours[(x * parts / w) % 3];
    });
}

// A 100 x 40 sheet with a frame table of four entries (cell 40 x 30); entry i
// sits at (25 i, 0), 20 x 10, offset (5, 4 + i) in its 40 x 30 box.
std::unique_ptr<TDibObject> Sheet()
{
    auto dib = test::MakeDib(100, 40, test::Gradient);
    dib->SetFrameDimension(40, 30);
    // Entries sit at x = 0, 25, 50, 75, each 20 wide, so all lie inside the 100 pixels. The y
    // offset grows with i, so draw tests can tell entries apart: entry 2 has offset (5, 6).
    for (int32_t i = 0; i < 4; ++i)
        dib->AddFrameInfo(TPoint { 25 * i, 0 }, TPoint { 5, 4 + i }, TSize { 20, 10 }, TSize { 40, 30 },
            QStringLiteral("f%1").arg(i));
    return dib;
}

QByteArray DexBytes(TDibObject& dib)
{
    QByteArray bytes;
    // Quality 100 is the quality WriteData is expected to use, so the form-data test compares its
    // output byte for byte with this buffer.
    dib.SaveDexToBuffer(bytes, 100);
    return bytes;
}

// A DEX block whose JPEG picture does not decode: the reader raises.
QByteArray DamagedDex()
{
    const QByteArray garbage(64, '\x5A');
    // The header's length matches the garbage exactly, so the block is complete and only the
    // picture decode fails. This differs from a truncated block, which the load tests expect to be
    // refused without an exception.
    return test::DexHeader(TDibObject::kVersion, TDibObject::kKindJPEG, uint32_t(garbage.size()), 0) + garbage;
}

using test::LinesOf;

// Counts the component's events and the messages sent for it.
class Listener {
public:
    // The image must outlive the listener, because both callbacks hold a reference to it. Every
    // test therefore declares the image first.
    explicit Listener(TDEXImage& image)
        : FImage(image)
    {
        FId = TMessageManager::DefaultManager().SubscribeToMessage<TDexImageMessage>(
            [this](TObject* sender, const TMessageBase&) {
                EXPECT_EQ(sender, &FImage);
                ++Messages;
            });
        // This replaces any handler already on the image, so a test that needs its own OnChanged
        // cannot use a Listener.
        image.OnChanged = [this](TObject* sender) {
            EXPECT_EQ(sender, &FImage);
            ++Events;
        };
    }
    // Unsubscribing is needed because the subscribed lambda captures this. Without it, a message
    // sent after the listener dies would write into freed memory.
    ~Listener() { TMessageManager::DefaultManager().Unsubscribe(FId); }
    void Reset() { Messages = Events = 0; }

    int Messages = 0;
    int Events = 0;

private:
    TDEXImage& FImage;
    int32_t FId = 0;
};

// ---------------------------------------------------------------------------
// Geometry

TEST(DEXImage, PictureGeometryFollowsCountScaleAndFrameTable)
{
    // Picture is a factory rather than a ready picture, so each case gets an unshared DIB. A null
    // factory leaves the image empty.
    struct Case {
        const char* What;
        std::function<std::unique_ptr<TDibObject>()> Picture; // null: empty
        int32_t Count;
        float Scale;
        int32_t Width, Height, CountAfter;
        float FrameWidth, FrameHeight;
        int32_t HolderWidth, HolderHeight;
    };
    // Traces: a 300 x 50 strip with count 3 gives 100 x 50 pixels per picture, or 50 x 25 units at
    // scale 2, and a 150 x 25 holder. A count of 0 is taken as 1. 301 / 2 = 150.5 rounds to 150,
    // while 51 / 2 = 25.5 rounds to 26. With a frame table the count becomes 4 whatever was set;
    // at scale 3 the 40 x 30 cell gives 13.33 → 13 by 10, and the holder 33 x 13.
    const Case cases[] = {
        { "strip of 3 at scale 2", [] { return Strip(300, 50, 3); }, 3, 2, 50, 25, 3, 50, 25, 150, 25 },
        { "strip of 3 at scale 1", [] { return Strip(300, 50, 3); }, 3, 1, 100, 50, 3, 100, 50, 300, 50 },
        { "count 0 counts as 1", [] { return Strip(300, 50, 3); }, 0, 1, 300, 50, 1, 300, 50, 300, 50 },
        { "odd sizes round halves to even", [] { return Strip(301, 51, 1); }, 1, 2, 150, 26, 1, 150, 26, 150, 26 },
        { "frame table gives the count", Sheet, 1, 2, 20, 15, 4, 20, 15, 50, 20 },
        { "frame table at scale 3", Sheet, 7, 3, 13, 10, 4, 40.0f / 3, 10, 33, 13 },
        { "empty", nullptr, 3, 2, 0, 0, 3, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDEXImage image;
        // Scale and count are set before the picture, so the frame-table cases show the table's
        // count overriding an earlier SetCount.
        image.SetScale(c.Scale);
        image.SetCount(c.Count);
        if (c.Picture)
            image.AssignDib(c.Picture().get());
        EXPECT_EQ(image.Count(), c.CountAfter);
        EXPECT_EQ(image.Width(), c.Width);
        EXPECT_EQ(image.Height(), c.Height);
        EXPECT_FLOAT_EQ(image.FrameWidth(), c.FrameWidth);
        EXPECT_FLOAT_EQ(image.FrameHeight(), c.FrameHeight);
        EXPECT_EQ(image.DEXBitmap().Width(), c.HolderWidth);
        EXPECT_EQ(image.DEXBitmap().Height(), c.HolderHeight);
    }
}

TEST(DEXBitmap, SizesFramesAndAlphaOfAHolder)
{
    TDEXBitmap holder;
    // An empty holder answers every query with zero or null instead of failing.
    EXPECT_TRUE(holder.Empty());
    EXPECT_EQ(holder.FrameWidth(), 0);
    EXPECT_EQ(holder.Frames(0), nullptr);
    EXPECT_EQ(holder.AlphaValue(0, 0), 0);
    // Scales of zero or below leave the scale at its default of 1.
    holder.SetScale(0); // ignored
    holder.SetScale(-1);
    EXPECT_EQ(holder.Scale(), 1);

    auto dib = test::MakeDib(10, 6, test::Mixed);
    holder.AssignDib(dib.get());
    holder.SetScale(2);
    // Width is in display units: 10 pixels at scale 2 give 5.
    EXPECT_EQ(holder.Width(), 5);
    EXPECT_EQ(holder.FrameWidth(), 10); // pixels
    EXPECT_EQ(holder.FrameCount(), 0);
    // AlphaValue takes display coordinates and multiplies them by the scale. So (0.5, 0) reads
    // pixel (1, 0), (3, 2.5) reads pixel (6, 5), and (5, 0) reads x = 10, one past the 10-pixel
    // width.
    EXPECT_EQ(holder.AlphaValue(0.5f, 0), 0); // pixel (1, 0): transparent
    EXPECT_EQ(holder.AlphaValue(3, 2.5f), 255); // pixel (6, 5)
    EXPECT_EQ(holder.AlphaValue(5, 0), 0); // outside

    holder.SetDEX(Sheet());
    // With a frame table, FrameWidth switches from the picture's pixel width to the table's cell
    // width of 40.
    EXPECT_EQ(holder.FrameCount(), 4);
    EXPECT_EQ(holder.FrameWidth(), 40);
    ASSERT_NE(holder.Frames(3), nullptr);
    EXPECT_EQ(holder.Frames(3)->Name, QStringLiteral("f3"));
    // Indices outside 0..FrameCount-1 give null on both sides.
    EXPECT_EQ(holder.Frames(4), nullptr);
    EXPECT_EQ(holder.Frames(-1), nullptr);
}

// ---------------------------------------------------------------------------
// Drawing: exact source and destination rectangles

struct Drawn {
    TRectF Src, Dst;
    float Opacity;
};

// Only DrawBitmap records are kept. Each must have HighSpeed off, so scaling is expected to
// interpolate.
std::vector<Drawn> Bitmaps(const TRecordingCanvas& canvas)
{
    std::vector<Drawn> out;
    for (const auto& r : canvas.Records()) {
        if (r.Op != TOp::DrawBitmap)
            continue;
        EXPECT_FALSE(r.HighSpeed); // interpolated
        out.push_back({ r.Src, r.Dst, r.Opacity });
    }
    return out;
}

void ExpectDrawn(const std::vector<Drawn>& got, const std::vector<Drawn>& want)
{
    // ASSERT stops the comparison on a count mismatch, so the loop never indexes past the shorter
    // vector.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Src, want[i].Src) << "draw " << i;
        EXPECT_EQ(got[i].Dst, want[i].Dst) << "draw " << i;
        EXPECT_FLOAT_EQ(got[i].Opacity, want[i].Opacity) << "draw " << i;
    }
}

TEST(DEXImage, DrawsTheRightPartIntoTheRightPlace)
{
    // The sheet keeps scale 1, so its frame draws below are in pixels of the frame table.
    TDEXImage strip; // 300 x 50 pixels, 3 pictures, scale 2: each 50 x 25 units
    strip.SetScale(2);
    strip.SetCount(3);
    strip.AssignDib(Strip(300, 50, 3).get());
    TDEXImage sheet;
    sheet.AssignDib(Sheet().get());

    struct Case {
        const char* What;
        std::function<void(TCanvas&)> Draw;
        std::vector<Drawn> Expected;
    };
    // Traces: picture 2 of the strip is source pixels 200..300, drawn as 50 x 25 units. An extra
    // scale argument of 2 multiplies the position as well, so (10, 10) lands at (20, 20) with size
    // 100 x 50. Opacity arguments in percent map to 0.4 and 0.7. For sheet frame 2 at scale 2: (10
    // + 5) * 2 = 30, (10 + 6) * 2 = 32, and 20 x 10 becomes 40 x 20. An 80 x 60 rectangle is twice
    // the 40 x 30 box, so the offset becomes (10, 12).
    const std::vector<Case> cases = {
        { "picture 2 at (10, 10)", [&](TCanvas& c) { strip.Draw(c, 10, 10, 2); },
            { { { 200, 0, 300, 50 }, { 10, 10, 60, 35 }, 1 } } },
        { "picture 0 at scale 2, opacity 0.5", [&](TCanvas& c) { strip.Draw(c, 10, 10, 0, 0.5f, 2); },
            { { { 0, 0, 100, 50 }, { 20, 20, 120, 70 }, 0.5f } } },
        { "index -1", [&](TCanvas& c) { strip.Draw(c, 0, 0, -1); }, {} },
        { "index = Count", [&](TCanvas& c) { strip.Draw(c, 0, 0, 3); }, {} },
        { "in a rectangle at 40 %", [&](TCanvas& c) { strip.DrawInRect(c, TRectF { 1, 2, 31, 22 }, 40, 1); },
            { { { 100, 0, 200, 50 }, { 1, 2, 31, 22 }, 0.4f } } },
        { "in a rectangle, index = Count", [&](TCanvas& c) { strip.DrawInRect(c, TRectF { 0, 0, 9, 9 }, 100, 3); },
            {} },
        { "merged with factors 1", [&](TCanvas& c) { strip.DrawMergeEx(c, 5, 6, 70, 1, 1, 1); },
            { { { 100, 0, 200, 50 }, { 5, 6, 55, 31 }, 0.7f } } },
        // frame table: entry 2 sits at (50, 0), 20 x 10, offset (5, 6)
        { "frame 2 at (10, 10) scale 2", [&](TCanvas& c) { sheet.Draw(c, 10, 10, 2, 1, 2); },
            { { { 50, 0, 70, 10 }, { 30, 32, 70, 52 }, 1 } } },
        { "frame 2 fitted to twice its box", [&](TCanvas& c) { sheet.DrawInRect(c, TRectF { 0, 0, 80, 60 }, 100, 2); },
            { { { 50, 0, 70, 10 }, { 10, 12, 50, 32 }, 1 } } },
        { "frame 4 does not exist", [&](TCanvas& c) { sheet.Draw(c, 0, 0, 4); }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TRecordingCanvas canvas(200, 200);
        c.Draw(canvas);
        ExpectDrawn(Bitmaps(canvas), c.Expected);
        // Every draw path must leave the canvas transform as it found it.
        EXPECT_TRUE(canvas.Matrix().IsIdentity());
    }
}

TEST(DEXBitmap, DrawFrameAndItsAbsoluteFormPlaceFramesExactly)
{
    // 60 x 20 pixels at scale 2 show as 30 x 10 units.
    TDEXBitmap plain; // 60 x 20 pixels at scale 2
    plain.AssignDib(Strip(60, 20, 3).get());
    plain.SetScale(2);
    TDEXBitmap sheet;
    sheet.SetDEX(Sheet());
    sheet.SetScale(2);

    struct Case {
        const char* What;
        std::function<void(TCanvas&)> Draw;
        std::vector<Drawn> Expected;
    };
    // DrawFrame multiplies the position by its scale argument, and multiplies the offset and size
    // by that argument divided by the holder's scale. For plain, 1 * 3 = 3, 2 * 3 = 6, and 60 * 3
    // / 2 = 90. For sheet frame 1 at scale 4: 10 * 4 + 5 * 2 = 50 and 20 * 4 + 5 * 2 = 90. Without
    // a table, any index draws the whole picture. With a table, DrawFrame falls back to frame 0,
    // while DrawFrameAbsolute draws nothing for a bad index or a missing table. For frame 3 it
    // gives (10, 10) → (20, 20) and size 40 x 20 with no offset.
    const std::vector<Case> cases = {
        { "no table: whole picture, index 0", [&](TCanvas& c) { plain.DrawFrame(c, 1, 2, 0, 1, 3); },
            { { { 0, 0, 60, 20 }, { 3, 6, 93, 36 }, 1 } } },
        { "no table: whole picture, index 7", [&](TCanvas& c) { plain.DrawFrame(c, 1, 2, 7, 0.25f, 3); },
            { { { 0, 0, 60, 20 }, { 3, 6, 93, 36 }, 0.25f } } },
        { "Draw at display size", [&](TCanvas& c) { plain.Draw(c, 4, 5); },
            { { { 0, 0, 60, 20 }, { 4, 5, 34, 15 }, 1 } } },
        { "DrawMerge at 30 %", [&](TCanvas& c) { plain.DrawMerge(c, 0, 0, 30); },
            { { { 0, 0, 60, 20 }, { 0, 0, 30, 10 }, 0.3f } } },
        { "StretchDraw", [&](TCanvas& c) { plain.StretchDraw(c, TRect { 1, 1, 11, 6 }); },
            { { { 0, 0, 60, 20 }, { 1, 1, 11, 6 }, 1 } } },
        // entry 1: (25, 0), 20 x 10, offset (5, 5); Scale / FScale = 2
        { "table: frame 1", [&](TCanvas& c) { sheet.DrawFrame(c, 10, 20, 1, 0.5f, 4); },
            { { { 25, 0, 45, 10 }, { 50, 90, 90, 110 }, 0.5f } } },
        { "table: index out of range is frame 0", [&](TCanvas& c) { sheet.DrawFrame(c, 0, 0, 9, 1, 2); },
            { { { 0, 0, 20, 10 }, { 5, 4, 25, 14 }, 1 } } },
        { "absolute: frame 3 ignores the offset", [&](TCanvas& c) { sheet.DrawFrameAbsolute(c, { 10, 10 }, 3, 1, 4); },
            { { { 75, 0, 95, 10 }, { 20, 20, 60, 40 }, 1 } } },
        { "absolute: index out of range", [&](TCanvas& c) { sheet.DrawFrameAbsolute(c, { 0, 0 }, 4, 1, 1); }, {} },
        { "absolute: no table", [&](TCanvas& c) { plain.DrawFrameAbsolute(c, { 0, 0 }, 0, 1, 1); }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TRecordingCanvas canvas(200, 200);
        c.Draw(canvas);
        ExpectDrawn(Bitmaps(canvas), c.Expected);
    }
}

TEST(DEXImage, MirroringHappensAboutTheCentreAndTheMatrixIsRestored)
{
    TDEXImage image;
    image.SetCount(2);
    // Each of the two pictures is 20 x 10 pixels at scale 1, so the destination rectangle is the
    // same size as the picture.
    image.AssignDib(Strip(40, 10, 2).get()); // two 20 x 10 pictures
    struct Case {
        const char* What;
        std::function<void(TCanvas&)> Draw;
        TPointF Corner; // where the destination's top-left lands
    };
    const Case cases[] = {
        { "flip x", [&](TCanvas& c) { image.DrawInRect(c, TRectF { 10, 0, 30, 10 }, 100, 1, 0, 1); }, { 30, 0 } },
        { "flip y", [&](TCanvas& c) { image.DrawInRect(c, TRectF { 10, 0, 30, 10 }, 100, 1, 1, -1); }, { 10, 10 } },
        { "mirror in place", [&](TCanvas& c) { image.DrawEx(c, 10, 0, -1, 1, 0); }, { 30, 0 } },
        { "no flip", [&](TCanvas& c) { image.DrawInRect(c, TRectF { 10, 0, 30, 10 }, 100, 1, 1, 1); }, { 10, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TRecordingCanvas canvas(100, 100);
        // A non-identity starting transform shows that mirroring is composed onto the canvas
        // matrix and that exactly that matrix is put back afterwards.
        canvas.SetMatrix(TMatrix::CreateTranslation(100, 0));
        c.Draw(canvas);
        ASSERT_EQ(canvas.Records().size(), 1u);
        const auto& r = canvas.Records()[0];
        EXPECT_EQ(r.Dst, (TRectF { 10, 0, 30, 10 }));
        // The recorded destination is never moved; the flip lives in the recorded matrix.
        // Mirroring about the centre (20, 5) sends the corner x from 10 to 30, or y from 0 to 10.
        // The 100 comes from the canvas translation.
        EXPECT_EQ(r.Matrix.Map({ r.Dst.Left, r.Dst.Top }), (TPointF { c.Corner.X + 100, c.Corner.Y }));
        EXPECT_EQ(canvas.Matrix(), TMatrix::CreateTranslation(100, 0));
    }
}

TEST(DEXImage, DrawsPixelsOfThePictureItNames)
{
    TDEXImage image;
    image.SetCount(3);
    // Pictures 1 and 2 are drawn one-to-one into neighbouring 4 x 4 squares. The sampled pixels
    // lie inside each square.
    image.AssignDib(Strip(12, 4, 3).get()); // red, green, blue, 4 x 4 each
    TBitmap target(8, 4);
    TBitmapCanvas canvas(target);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0);
    image.DrawInRect(canvas, TRectF { 0, 0, 4, 4 }, 100, 1);
    image.DrawInRect(canvas, TRectF { 4, 0, 8, 4 }, 100, 2);
    canvas.EndScene();
    EXPECT_EQ(target.Pixel(1, 1), kGreen);
    EXPECT_EQ(target.Pixel(2, 2), kGreen);
    EXPECT_EQ(target.Pixel(5, 1), kBlue);
    EXPECT_EQ(target.Pixel(6, 2), kBlue);
}

// A frame entry that points outside its sheet is cut to the sheet: nothing is
// read from outside the pixels.
TEST(DEXImage, FrameEntriesOutsideTheSheetAreCutToIt)
{
    // Entry 0 starts inside the 40 x 20 sheet but runs 10 pixels past both edges. Entry 1 starts
    // beyond the sheet.
    auto dib = test::MakeDib(40, 20, test::Gradient);
    dib->SetFrameDimension(40, 40);
    dib->AddFrameInfo(TPoint { 30, 10 }, TPoint { 0, 0 }, TSize { 20, 20 }, TSize { 40, 40 }, {});
    dib->AddFrameInfo(TPoint { 50, 50 }, TPoint { 0, 0 }, TSize { 5, 5 }, TSize { 40, 40 }, {});
    TDEXImage image;
    image.AssignDib(dib.get());
    TRecordingCanvas canvas(100, 100);
    image.Draw(canvas, 0, 0, 0);
    image.Draw(canvas, 0, 0, 1); // wholly outside: nothing
    // Entry 0 is cut to source (30, 10, 40, 20), and the destination shrinks to the same 10 x 10.
    // Entry 1 records nothing.
    ExpectDrawn(Bitmaps(canvas), { { { 30, 10, 40, 20 }, { 0, 0, 10, 10 }, 1 } });
}

// ---------------------------------------------------------------------------
// Notifications

TEST(DEXImage, EveryChangeReachesTheMessageListenersAndTheEvent)
{
    auto pic = Strip(30, 10, 3);
    struct Case {
        const char* What;
        std::function<void(TDEXImage&)> Change;
        int Notifications;
    };
    // AssignDib, SetDEXBitmap, Add and Remove each count two notifications; an actual count change
    // and a stream load count one. A scale change, an unchanged count and Add(nullptr) count none.
    // Every case checks that messages and events arrive in equal numbers.
    const Case cases[] = {
        { "AssignDib", [&](TDEXImage& i) { i.AssignDib(pic.get()); }, 2 },
        { "DEXBitmap written", [&](TDEXImage& i) {
             TDEXBitmap other;
             other.AssignDib(pic.get());
             i.SetDEXBitmap(other);
         }, 2 },
        { "Add", [&](TDEXImage& i) { i.Add(pic.get()); }, 2 },
        { "Add of nothing", [&](TDEXImage& i) { i.Add(nullptr); }, 0 },
        { "Count changed", [&](TDEXImage& i) { i.SetCount(4); }, 1 },
        { "Count unchanged", [&](TDEXImage& i) { i.SetCount(3); }, 0 },
        { "Scale", [&](TDEXImage& i) { i.SetScale(2); }, 0 },
        { "Remove", [&](TDEXImage& i) { i.Remove(1); }, 2 },
        { "holder loads from a stream", [&](TDEXImage& i) {
             TMemoryStream s(DexBytes(*pic));
             i.DEXBitmap().LoadFromStream(s);
         }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDEXImage image;
        image.SetCount(3);
        image.AssignDib(pic.get());
        // The listener is attached after the set-up calls, so only the change under test is
        // counted.
        Listener l(image);
        c.Change(image);
        EXPECT_EQ(l.Messages, c.Notifications);
        EXPECT_EQ(l.Events, c.Notifications);
    }
}

// As a form reads a component: Count first, then the picture, whose frame
// table then gives the count.
TEST(DEXImage, APictureWithAFrameTableReadAfterCountSetsTheCountWithOneMessage)
{
    TDEXImage image;
    image.SetCount(1);
    Listener l(image);
    auto sheet = Sheet();
    TMemoryStream data(DexBytes(*sheet));
    // ReadData is called on the image's own holder, so the component learns of the new picture
    // from the holder rather than through its own setters.
    image.DEXBitmap().ReadData(data);
    EXPECT_EQ(image.Count(), 4);
    EXPECT_EQ(l.Messages, 1);
    // Once a frame table exists, SetCount is ignored and sends no message.
    image.SetCount(9); // a frame table keeps its count, silently
    EXPECT_EQ(image.Count(), 4);
    EXPECT_EQ(l.Messages, 1);
}

// ---------------------------------------------------------------------------
// Counts, Add and Remove

TEST(DEXImage, RemoveLowersCountOnlyByWhatWasCutAndNeverBelowOne)
{
    struct Case {
        const char* What;
        int32_t Count;
        float Scale;
        int32_t Remove;
        int32_t CountAfter, PixelWidthAfter;
    };
    // The 300-pixel strip holds three 100-pixel pictures, and Remove cuts whole pictures: pixel
    // width = 300 - 100 * removed. At least one picture always stays, so removing 5 of 3 leaves
    // 100 pixels and count 1, and removing the only picture changes nothing. Zero and negative
    // counts cut nothing, and the scale does not change how many pixels are cut.
    const Case cases[] = {
        { "one of three", 3, 1, 1, 2, 200 },
        { "one of three at scale 2", 3, 2, 1, 2, 200 },
        { "two of three", 3, 1, 2, 1, 100 },
        { "more than there are", 3, 1, 5, 1, 100 },
        { "the last one", 1, 1, 1, 1, 300 },
        { "none", 3, 1, 0, 3, 300 },
        { "a negative number", 3, 1, -2, 3, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDEXImage image;
        image.SetScale(c.Scale);
        image.SetCount(c.Count);
        image.AssignDib(Strip(300, 50, 3).get());
        image.Remove(c.Remove);
        EXPECT_EQ(image.Count(), c.CountAfter);
        EXPECT_EQ(image.DEXBitmap().DEX()->Width(), c.PixelWidthAfter);
        EXPECT_GT(image.Width(), 0);
    }
    TDEXImage empty;
    // Remove on an empty image keeps the count at 1 and the width at 0.
    empty.Remove(1);
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.Width(), 0);
}

TEST(DEXImage, AddAppendsOnTheRightAndAnEmptyHolderTakesACopy)
{
    TDEXImage image;
    auto red = test::MakeDib(4, 3, [](int32_t, int32_t) { return kRed; });
    auto blue = test::MakeDib(2, 3, [](int32_t, int32_t) { return kBlue; });
    image.Add(red.get());
    EXPECT_EQ(image.Count(), 1);
    ASSERT_FALSE(image.IsEmpty());
    // Into an empty image, Add stores a copy rather than the caller's object, so red can be
    // destroyed independently.
    EXPECT_NE(image.DEXBitmap().DEX(), red.get()); // a copy
    image.Add(blue.get());
    EXPECT_EQ(image.Count(), 2);
    const TBitmap& bm = *image.DEXBitmap().DEX()->Image();
    // The blue 2 x 3 picture is appended to the right of the red 4 x 3 one: columns 0–3 are red
    // and 4–5 blue.
    ASSERT_EQ(bm.Width(), 6);
    EXPECT_EQ(bm.Pixel(3, 2), kRed);
    EXPECT_EQ(bm.Pixel(4, 0), kBlue);
    EXPECT_EQ(bm.Pixel(5, 2), kBlue);

    // A holder adding its own picture doubles it.
    TDEXBitmap holder;
    holder.AssignDib(blue.get());
    // The holder passes its own picture as the source, and the result must still be two copies
    // side by side: 2 + 2 = 4 pixels.
    holder.Add(holder.DEX());
    EXPECT_EQ(holder.DEX()->Width(), 4);
    EXPECT_EQ(holder.DEX()->Image()->Pixel(3, 1), kBlue);

    auto bitmap = image.CreateNewBitmap();
    ASSERT_NE(bitmap, nullptr);
    // CreateNewBitmap returns the holder's whole picture, or null when it is empty.
    EXPECT_TRUE(test::SamePixels(*bitmap, bm));
    EXPECT_EQ(TDEXImage().CreateNewBitmap(), nullptr);
}

TEST(DEXBitmap, AssignAssignDibAndReduce)
{
    auto pic = Strip(30, 10, 3);
    TDEXBitmap holder;
    holder.AssignDib(pic.get());
    int changes = 0;
    holder.OnChanged = [&](TObject*) { ++changes; };

    TObject notAPicture;
    // Refused assignments return false and leave the picture and the change count untouched.
    EXPECT_FALSE(holder.Assign(&notAPicture));
    EXPECT_FALSE(holder.Assign(nullptr));
    EXPECT_FALSE(holder.Empty());
    EXPECT_EQ(changes, 0);

    EXPECT_TRUE(holder.Assign(&holder)); // itself: keeps the picture
    ASSERT_FALSE(holder.Empty());
    EXPECT_TRUE(test::SamePixels(*holder.DEX()->Image(), *pic->Image()));

    // A width wider than the picture leaves it whole. Reduce(10) then takes 30 pixels down to 20.
    holder.Reduce(31); // wider than the picture
    EXPECT_EQ(holder.DEX()->Width(), 30);
    holder.Reduce(10);
    EXPECT_EQ(holder.DEX()->Width(), 20);

    TDibObject empty;
    holder.AssignDib(&empty);
    EXPECT_TRUE(holder.Empty());
    // After the two refusals, the remaining four calls together raise OnChanged three times.
    EXPECT_EQ(changes, 3);
}

// ---------------------------------------------------------------------------
// Loading and the form's "Data"

TEST(DEXBitmap, FormDataIsExactlyOneDexBlockAtQuality100AndReadsBack)
{
    // The loop runs once with a frame table and once without, since the table is written into the
    // same block.
    for (bool frames : { false, true }) {
        SCOPED_TRACE(frames ? "with frame table" : "plain");
        auto pic = frames ? Sheet() : test::MakeDib(9, 7, test::Mixed);
        TDEXBitmap holder;
        holder.AssignDib(pic.get());
        ASSERT_TRUE(holder.HasData());
        TMemoryStream out;
        holder.WriteData(out);
        const QByteArray expected = DexBytes(*holder.DEX());
        EXPECT_EQ(out.Bytes(), expected);
        EXPECT_EQ(out.Bytes().left(4), test::Bytes({ 0x0A, 0xDE, 0x00, 0x00 }));
        EXPECT_EQ(out.Bytes()[23], frames ? 1 : 0);

        TMemoryStream in(out.Bytes());
        TDEXBitmap back;
        back.ReadData(in);
        // ReadData must consume exactly one block and leave the stream at its end, so a reader of
        // later form data starts in the right place.
        EXPECT_EQ(in.Position(), in.Size());
        ASSERT_FALSE(back.Empty());
        EXPECT_TRUE(test::SamePixels(*back.DEX()->Image(), *pic->Image()));
        ASSERT_EQ(back.FrameCount(), pic->FrameCount());
        for (int32_t i = 0; i < pic->FrameCount(); ++i) {
            EXPECT_EQ(back.Frames(i)->Position, pic->GetFrameInfo(i)->Position);
            EXPECT_EQ(back.Frames(i)->Offset, pic->GetFrameInfo(i)->Offset);
            EXPECT_EQ(back.Frames(i)->Size, pic->GetFrameInfo(i)->Size);
            EXPECT_EQ(back.Frames(i)->Name, pic->GetFrameInfo(i)->Name);
        }
    }
    TDEXBitmap empty;
    EXPECT_FALSE(empty.HasData());
    TMemoryStream out;
    empty.WriteData(out);
    // An empty holder writes no bytes at all, in line with HasData being false.
    EXPECT_EQ(out.Size(), 0);
}

TEST(DEXBitmap, ARefusedOrFailedLoadLeavesTheHolderEmpty)
{
    auto pic = Strip(30, 10, 3);
    struct Case {
        const char* What;
        QByteArray Bytes;
        bool Throws;
    };
    // Only the undecodable picture raises. Missing headers, empty input and a block cut to 60
    // bytes are refused quietly.
    const Case cases[] = {
        { "no DEX header", QByteArray("not a picture at all, just text"), false },
        { "nothing", QByteArray(), false },
        { "block longer than the data", DexBytes(*pic).left(60), false },
        { "picture that does not decode", DamagedDex(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDEXBitmap holder;
        // Every case starts from a full holder, so the checks below show that a failed load still
        // empties it.
        holder.AssignDib(pic.get());
        int changes = 0;
        holder.OnChanged = [&](TObject*) { ++changes; };
        TMemoryStream s(c.Bytes);
        if (c.Throws)
            EXPECT_THROW(holder.LoadFromStream(s), EInvalidGraphic);
        else
            holder.LoadFromStream(s);
        EXPECT_TRUE(holder.Empty());
        EXPECT_FALSE(holder.HasData());
        EXPECT_EQ(holder.Width(), 0);
        // Each load, refused or not, raises OnChanged exactly once.
        EXPECT_EQ(changes, 1);
        TRecordingCanvas canvas(10, 10);
        holder.Draw(canvas, 0, 0);
        holder.DrawFrame(canvas, 0, 0, 0, 1, 1);
        // An emptied holder records no draws in either draw path.
        EXPECT_TRUE(canvas.Records().empty());
    }
}

TEST(DEXBitmap, FilesRoundTripAndAMissingFileRaisesAfterEmptying)
{
    test::TempFolder dir;
    auto pic = test::MakeDib(5, 4, test::Mixed);
    TDEXBitmap holder;
    holder.AssignDib(pic.get());
    holder.SaveToFile(dir.File("a.dex"));
    // SaveToFile writes the same bytes as a quality-100 buffer.
    EXPECT_EQ(dir.Read("a.dex"), DexBytes(*holder.DEX()));

    for (bool any : { false, true }) {
        TDEXBitmap back;
        if (any)
            back.LoadFromAnyFile(dir.File("a.dex"));
        else
            back.LoadFromFile(dir.File("a.dex"));
        ASSERT_FALSE(back.Empty());
        EXPECT_TRUE(test::SamePixels(*back.DEX()->Image(), *pic->Image()));
        // Opening a missing file raises, yet the holder is already empty afterwards.
        EXPECT_THROW(back.LoadFromFile(dir.File("missing.dex")), EFOpenError);
        EXPECT_TRUE(back.Empty());
    }
}

class DEXSources : public ::testing::Test {
protected:
    // The ODF area table is reset on both sides of every test, so no state carries into or out of
    // it.
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }

    // A table of three records whose memo field PIC holds: a picture, nothing,
    // a damaged picture.
    std::unique_ptr<TODFFile> Table()
    {
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 8, 0);
        s->Add(odfMemo, QStringLiteral("PIC"), 0, 0);
        // UpdatePosition runs before CreateNew so the structure has its field positions when the
        // file is created.
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(Dir.File("pics.odf"), std::move(s));
        EXPECT_EQ(t->State(), 0);
        const QByteArray good = DexBytes(*Picture);
        const QByteArray bad = DamagedDex();
        // All three records are appended first. Go then selects records 1 and 3 for the memo
        // writes, leaving record 2 without a picture.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(t->AppendBlank());
        t->Go(1);
        EXPECT_EQ(t->SaveToMemo(u"PIC", good.constData(), uint32_t(good.size()), 1), 0);
        t->Go(3);
        EXPECT_EQ(t->SaveToMemo(u"PIC", bad.constData(), uint32_t(bad.size()), 1), 0);
        return t;
    }

    QString Package()
    {
        // By the cases below, package IDs 1 to 3 name these entries in order: a picture, a data
        // entry of style 2, and a damaged picture.
        std::vector<test::TPackageEntry> entries(3);
        entries[0].Content = DexBytes(*Picture);
        entries[1].Style = 2;
        entries[1].Name = "data";
        entries[1].Content = "bytes";
        entries[2].Content = DamagedDex();
        Dir.Write("GUI.rsf", test::BuildResourcePackage(entries));
        return Dir.File("GUI.rsf");
    }

    test::TempFolder Dir;
    // The picture is built with the fixture and shared by Table, Package and the comparisons in
    // each test.
    std::unique_ptr<TDibObject> Picture = test::MakeDib(6, 5, test::Mixed);
};

TEST_F(DEXSources, LoadFromMemoReadsTheRecordAndPutsTheTableBack)
{
    auto table = Table();
    struct Case {
        uint32_t Record;
        bool Picture;
    };
    for (const Case c : { Case { 1, true }, Case { 2, false }, Case { 3, false }, Case { 4, false }, Case { 0, false } }) {
        SCOPED_TRACE(c.Record);
        // Each load starts on record 2, so the RecNo check below shows that the table's current
        // record is restored, including after a failed load.
        table->Go(2);
        TDEXBitmap holder;
        holder.AssignDib(Picture.get()); // replaced by whatever the memo holds
        int changes = 0;
        holder.OnChanged = [&](TObject*) { ++changes; };
        const QStringList lines
            = LinesOf([&] { holder.LoadFromMemo(table.get(), c.Record, QStringLiteral("PIC")); });
        // Only record 1 holds a readable picture. Records 4 and 0 do not exist, yet each load
        // still leaves the holder empty.
        EXPECT_EQ(!holder.Empty(), c.Picture);
        // The damaged picture of record 3 is refused with one line of ours naming
        // field, record and memo file (the picture reader logs its own below it).
        if (c.Record == 3) {
            const QStringList ours = lines.filter(QStringLiteral("memo field"));
            ASSERT_EQ(ours.size(), 1);
            EXPECT_TRUE(ours[0].startsWith(QStringLiteral("mirelo.graphics "))) << ours[0].toStdString();
            EXPECT_TRUE(ours[0].contains(QStringLiteral("PIC of record 3"))) << ours[0].toStdString();
            // The message names the memo file, pics.odm, not the table file pics.odf.
            EXPECT_TRUE(ours[0].contains(QStringLiteral("pics.odm"))) << ours[0].toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
        if (c.Picture)
            EXPECT_TRUE(test::SamePixels(*holder.DEX()->Image(), *Picture->Image()));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(table->RecNo(), 2u);
    }
    TDEXBitmap holder;
    holder.AssignDib(Picture.get());
    int changes = 0;
    holder.OnChanged = [&](TObject*) { ++changes; };
    holder.LoadFromMemo(nullptr, 1, QStringLiteral("PIC"));
    EXPECT_TRUE(holder.Empty());
    // A null table empties the holder without raising OnChanged, unlike every other load in this
    // test.
    EXPECT_EQ(changes, 0);
}

TEST_F(DEXSources, LoadFromLibAndResourceTakePicturesOfAPackage)
{
    const QString lib = Package();
    struct Case {
        const char* What;
        QString File;
        int32_t ID;
        bool Picture;
    };
    const Case cases[] = {
        { "picture", lib, 1, true },
        { "data entry", lib, 2, false },
        { "damaged picture", lib, 3, false },
        { "unused ID", lib, 4, false },
        { "ID 0", lib, 0, false },
        { "missing package", Dir.File("none.rsf"), 1, false },
        { "not a package", Dir.File("pics.txt"), 1, false },
    };
    // The non-package file is written here, before the loop first uses it.
    Dir.Write("pics.txt", QByteArray(100, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDEXBitmap holder;
        holder.AssignDib(Picture.get());
        int changes = 0;
        holder.OnChanged = [&](TObject*) { ++changes; };
        const QStringList lines = LinesOf([&] { holder.LoadFromLib(c.File, c.ID); });
        EXPECT_EQ(!holder.Empty(), c.Picture);
        if (c.ID == 3 && c.File == lib) {
            const QStringList ours = lines.filter(QStringLiteral("package entry 3"));
            ASSERT_EQ(ours.size(), 1);
            EXPECT_TRUE(ours[0].contains(QStringLiteral("GUI.rsf"))) << ours[0].toStdString();
        }
        EXPECT_EQ(changes, 1);

        // The same file and ID, loaded through an already opened resource file, must give the same
        // result as LoadFromLib.
        TKRVResourceFile open(c.File);
        TDEXBitmap other;
        other.LoadFromResource(&open, c.ID);
        EXPECT_EQ(!other.Empty(), c.Picture);
    }
    TDEXBitmap holder;
    holder.AssignDib(Picture.get());
    holder.LoadFromResource(nullptr, 1);
    // A null resource file empties the holder.
    EXPECT_TRUE(holder.Empty());
}

} // namespace
} // namespace mirelo
