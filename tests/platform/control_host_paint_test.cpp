// Painting through the host: the tree is painted into the backing bitmap in
// order, clipped, at the host's pixel scale, and only where it was invalidated;
// the window shows the backing bitmap.

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/qt/qt_access.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace mirelo {
namespace {

// Colours are 32-bit with alpha in the top byte and blue in the low byte, as the opacity test
// reads them. Pixels that no control covers read as kWhite.
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;
constexpr TAlphaColor kRed = 0xFFFF0000u;
constexpr TAlphaColor kBlue = 0xFF0000FFu;
constexpr TAlphaColor kGreen = 0xFF00FF00u;

// Fills its local rectangle with one colour at its absolute opacity.
class TSolid : public TControl {
public:
    explicit TSolid(TAlphaColor color)
        : Color(color)
    {
    }
    TAlphaColor Color;
    int Paints = 0;

protected:
    // Counts every call, so tests can tell which controls a PaintNow reached. It fills with the
    // absolute opacity, so the opacity of the parent chain is applied.
    void Paint(TCanvas& canvas) override
    {
        ++Paints;
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = Color;
        canvas.FillRect(LocalRect(), 0, 0, crAll, AbsoluteOpacity());
    }
};

TSolid* Solid(TControl* parent, TAlphaColor color, float x, float y, float w, float h)
{
    auto* c = new TSolid(color);
    c->SetBounds(x, y, w, h);
    c->SetParent(parent);
    return c;
}

class HostPaint : public ::testing::Test {
protected:
    HostPaint()
        : Host(100, 100)
    {
    }
    // Reads a pixel of the backing bitmap in device pixels. These differ from host units only when
    // the pixel scale is not 1.
    uint32_t At(int x, int y) const { return Host.Backing().Pixel(x, y); }
    TControlHost Host;
};

TEST_F(HostPaint, LaterChildrenLieOnTopAndBringToFrontReorders)
{
    // Red covers (10,10)-(50,50) and blue, added later, covers (30,30)-(70,70). Right and bottom
    // edges are outside, so (50,50) is blue and (70,70) is white.
    TSolid* red = Solid(&Host.Root(), kRed, 10, 10, 40, 40);
    Solid(&Host.Root(), kBlue, 30, 30, 40, 40);
    Host.PaintNow();
    ASSERT_EQ(Host.Backing().Width(), 100);
    struct TCase {
        int X, Y;
        TAlphaColor Before, After;
    } cases[] = {
        { 5, 5, kWhite, kWhite },
        { 10, 10, kRed, kRed },
        { 29, 29, kRed, kRed },
        { 30, 30, kBlue, kRed },
        { 49, 49, kBlue, kRed },
        { 50, 50, kBlue, kBlue },
        { 69, 69, kBlue, kBlue },
        { 70, 70, kWhite, kWhite },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(At(c.X, c.Y), c.Before) << c.X << "," << c.Y;
    // BringToFront makes red the last child, so it now covers the overlap (30,30)-(50,50).
    red->BringToFront();
    Host.PaintNow();
    for (const TCase& c : cases)
        EXPECT_EQ(At(c.X, c.Y), c.After) << c.X << "," << c.Y;
}

TEST_F(HostPaint, ClippingVisibilityAndMovesShowInThePixels)
{
    struct TCase {
        const char* Name;
        bool Clip;
        bool ParentVisible;
        TPointF ParentMove; // applied after the first paint
        int X, Y;
        TAlphaColor Expected;
    } cases[] = {
        { "inside the parent", true, true, { 0, 0 }, 25, 25, kGreen },
        { "outside, clipped", true, true, { 0, 0 }, 45, 45, kRed },
        { "outside, not clipped", false, true, { 0, 0 }, 45, 45, kGreen },
        { "hidden parent hides the child", false, false, { 0, 0 }, 25, 25, kRed },
        { "moved away: old place repainted", false, true, { 50, 0 }, 25, 25, kRed },
        { "moved away: new place painted", false, true, { 50, 0 }, 75, 25, kGreen },
    };
    // Each case builds a red backdrop, a parent at (10,10)-(40,40) and a green child at absolute
    // (20,20)-(60,60). The point (45,45) lies inside the child but outside the parent, so it shows
    // whether the child is clipped.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSolid* back = Solid(&Host.Root(), kRed, 0, 0, 100, 100);
        auto* parent = new TControl;
        parent->SetBounds(10, 10, 30, 30);
        parent->SetParent(&Host.Root());
        parent->SetClipChildren(c.Clip);
        parent->SetVisible(c.ParentVisible);
        Solid(parent, kGreen, 10, 10, 40, 40); // absolute (20,20)-(60,60)
        Host.PaintNow();
        // A non-zero move shifts the parent 50 to the right, so the child spans (70,20)-(110,60).
        // The second PaintNow must repaint the old place, which turns red, and the new one.
        parent->SetPosition({ parent->Position().X + c.ParentMove.X, parent->Position().Y + c.ParentMove.Y });
        Host.PaintNow();
        EXPECT_EQ(At(c.X, c.Y), c.Expected);
        delete parent;
        delete back;
    }
}

TEST_F(HostPaint, OnlyInvalidatedPartsAreRepainted)
{
    TSolid* a = Solid(&Host.Root(), kRed, 0, 0, 20, 20);
    TSolid* b = Solid(&Host.Root(), kBlue, 50, 50, 20, 20);
    EXPECT_EQ(Host.PaintNow(), 3); // the root and both
    EXPECT_EQ(Host.PaintNow(), 0); // nothing invalid
    a->Repaint();
    EXPECT_EQ(Host.PaintNow(), 2); // the root and a
    // a was painted once at first and once after its Repaint. b's area stayed valid and was not
    // touched.
    EXPECT_EQ(a->Paints, 2);
    EXPECT_EQ(b->Paints, 1);

    // a repaint asked for while updating waits for the outermost EndUpdate
    b->BeginUpdate();
    b->Color = kGreen;
    b->Repaint();
    // Nothing is painted while b updates, and the old blue stays in the backing.
    EXPECT_EQ(Host.PaintNow(), 0);
    EXPECT_EQ(At(55, 55), kBlue);
    b->EndUpdate();
    EXPECT_EQ(Host.PaintNow(), 2);
    EXPECT_EQ(At(55, 55), kGreen);

    // a control outside any host repaints nothing
    TSolid loose(kRed);
    loose.SetBounds(0, 0, 10, 10);
    loose.Repaint();
    EXPECT_EQ(Host.PaintNow(), 0);

    // freeing a control repaints where it was
    delete a;
    // Only the root repaints the area that a left, back to the background.
    EXPECT_EQ(Host.PaintNow(), 1);
    EXPECT_EQ(At(5, 5), kWhite);
}

TEST_F(HostPaint, SeparatePartsArePaintedSeparately)
{
    TSolid* a = Solid(&Host.Root(), kRed, 0, 0, 20, 20);
    TSolid* middle = Solid(&Host.Root(), kGreen, 40, 40, 20, 20);
    TSolid* b = Solid(&Host.Root(), kBlue, 80, 80, 20, 20);
    Host.PaintNow();
    a->Color = kBlue;
    b->Color = kRed;
    middle->Color = kBlue; // changed without a repaint: must stay as painted
    a->Repaint();
    b->Repaint();
    EXPECT_EQ(Host.PaintNow(), 4); // the root twice, a and b
    // middle at (40,40)-(60,60) lies outside both invalid parts, so it is not repainted and keeps
    // its old green.
    EXPECT_EQ(middle->Paints, 1);
    EXPECT_EQ(At(5, 5), kBlue);
    EXPECT_EQ(At(85, 85), kRed);
    EXPECT_EQ(At(45, 45), kGreen);
    // touching parts merge
    a->SetPosition({ 20, 0 });
    // The old place (0,0)-(20,20) and the new one (20,0)-(40,20) share an edge, so they form one
    // part: one root paint and one paint of a.
    EXPECT_EQ(Host.PaintNow(), 2);
    EXPECT_EQ(At(5, 5), kWhite);
    EXPECT_EQ(At(25, 5), kBlue);
    // many parts become one
    std::vector<TSolid*> dots;
    // The dots sit 8 apart and are 2 wide, at x 0, 8, ... 88 and y 30. No two touch, so each
    // repaint starts as a part of its own.
    for (int i = 0; i < 12; ++i)
        dots.push_back(Solid(&Host.Root(), kGreen, float(i * 8), 30, 2, 2));
    Host.PaintNow();
    for (TSolid* d : dots)
        d->Repaint();
    // the ninth part joins the first eight into their box (0,30)-(66,32); the
    // last three stay apart: the root is painted four times, each dot once
    EXPECT_EQ(Host.PaintNow(), 4 + 12);
    // None of these parts reaches middle at (40,40)-(60,60), so it is still painted only once.
    EXPECT_EQ(middle->Paints, 1);
}

TEST_F(HostPaint, OpacityOfTheChainReachesThePixels)
{
    Host.SetBackgroundColor(0xFFFFFFFFu);
    auto* parent = new TControl;
    parent->SetBounds(0, 0, 100, 100);
    parent->SetParent(&Host.Root());
    // Parent 0.5 times child 0.5 gives the black square an absolute opacity of 0.25.
    parent->SetOpacity(0.5f);
    TSolid* c = Solid(parent, 0xFF000000u, 10, 10, 10, 10);
    c->SetOpacity(0.5f);
    Host.PaintNow();
    // black at a quarter over white
    const uint32_t p = At(15, 15);
    // Blue, in the low byte, blends to 255 × (1 − 0.25) ≈ 191 over white, and the result stays
    // fully opaque.
    EXPECT_NEAR(int(p & 0xFF), 191, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
}

TEST_F(HostPaint, PixelScaleEnlargesTheBacking)
{
    // With scale 2, the 100×100 host gets a 200×200 backing, and the red square at (10,10)-(20,20)
    // covers pixels (20,20)-(40,40).
    Host.SetPixelScale(2);
    Solid(&Host.Root(), kRed, 10, 10, 10, 10);
    Host.PaintNow();
    ASSERT_EQ(Host.Backing().Width(), 200);
    ASSERT_EQ(Host.Backing().Height(), 200);
    struct TCase {
        int X, Y;
        TAlphaColor Expected;
    } cases[] = { { 19, 19, kWhite }, { 20, 20, kRed }, { 39, 39, kRed }, { 40, 40, kWhite } };
    for (const TCase& c : cases)
        EXPECT_EQ(At(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
    // Zero, negative, too-large and NaN scales are refused, and the scale stays 2.
    for (float bad : { 0.0f, -1.0f, 1000.0f, std::numeric_limits<float>::quiet_NaN() }) {
        Host.SetPixelScale(bad);
        EXPECT_EQ(Host.PixelScale(), 2);
    }
}

TEST_F(HostPaint, EachControlIsPaintedUnderItsAbsoluteMatrixAndTheMatrixIsRestored)
{
    auto* parent = new TControl;
    parent->SetBounds(10, 20, 50, 50);
    parent->SetParent(&Host.Root());
    parent->SetClipChildren(true);
    TSolid* child = Solid(parent, kRed, 5, 5, 10, 10);
    child->SetRotationAngle(30);
    child->SetScale({ 2, 1 });
    // A recording canvas stores each operation with the matrix in force, so the test can check
    // what PaintTree set without rasterising.
    TRecordingCanvas canvas(200, 200);
    // The canvas starts under a scaling of 2, and PaintTree must leave that matrix in place when
    // it returns.
    const TMatrix entry = TMatrix::CreateScaling(2, 2);
    canvas.SetMatrix(entry);
    Host.Root().PaintTree(canvas);
    EXPECT_EQ(canvas.Matrix(), entry);
    std::vector<TRecordingCanvas::TRecord> fills;
    for (const auto& r : canvas.Records())
        if (r.Op == TRecordingCanvas::TOp::FillRect)
            fills.push_back(r);
    // Only the child fills; the plain parent and root add no fills. Its matrix is the child's
    // absolute matrix followed by the entry matrix, rotation and scale included.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Matrix, child->AbsoluteMatrix() * entry);
    ASSERT_GE(canvas.Records().size(), 2u);
    // The parent's clip is the first record and is set under the parent's own absolute matrix.
    EXPECT_EQ(canvas.Records()[0].Op, TRecordingCanvas::TOp::Clip);
    EXPECT_EQ(canvas.Records()[0].Matrix, parent->AbsoluteMatrix() * entry);
}

TEST_F(HostPaint, TheWindowShowsTheBacking)
{
    Solid(&Host.Root(), kBlue, 10, 10, 20, 20);
    Host.Show();
    // grab renders the window into an image, and converting it to ARGB32 lets its pixels compare
    // against the colour constants.
    const QImage shown = qt::Widget(Host).grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.width(), 100);
    EXPECT_EQ(shown.pixel(15, 15), kBlue);
    EXPECT_EQ(shown.pixel(5, 5), kWhite);
    // (30,30) lies just past the blue square's right and bottom edges.
    EXPECT_EQ(shown.pixel(30, 30), kWhite);
}

TEST_F(HostPaint, ResizingTheHostResizesTheRootAndRepaintsAll)
{
    // The blue square is far larger than the host, so after any resize it still covers every
    // pixel.
    Solid(&Host.Root(), kBlue, 0, 0, 1000, 1000);
    Host.PaintNow();
    Host.SetSize(150, 120);
    EXPECT_EQ(Host.Root().Width(), 150);
    EXPECT_EQ(Host.Root().Height(), 120);
    EXPECT_GT(Host.PaintNow(), 0);
    EXPECT_EQ(Host.Backing().Width(), 150);
    EXPECT_EQ(At(149, 119), kBlue);
    // A negative size becomes 0 and a too-large one is cut to TBitmap::kMaxDimension. With zero
    // width, nothing is painted.
    Host.SetSize(-5, 100000);
    EXPECT_EQ(Host.Width(), 0);
    EXPECT_EQ(Host.Height(), TBitmap::kMaxDimension);
    EXPECT_EQ(Host.PaintNow(), 0);
}

} // namespace
} // namespace mirelo
