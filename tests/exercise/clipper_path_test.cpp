// Rectangle outlines: unions of rectangles as closed figures, their rounding,
// and the half-stroke shift of drawn outlines.

#include "exercise/clipper_path.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/path_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace mirelo {
namespace {

using TClip = TClipperPath::TPathClipType;

// The figures of a path as sets of points (start and orientation do not matter).
std::vector<std::set<std::pair<float, float>>> Figures(const TPathData& path)
{
    // Each MoveTo opens a new set, and every later non-Close entry adds its point to the newest
    // set. Points before the first MoveTo are dropped because there is no set yet. A repeated
    // point collapses inside the set, so figures that list the same corners in any order or
    // winding compare equal.
    std::vector<std::set<std::pair<float, float>>> figures;
    for (const TPathPoint& p : path.Entries()) {
        if (p.Kind == TPathPointKind::MoveTo)
            figures.emplace_back();
        if (p.Kind != TPathPointKind::Close && !figures.empty())
            figures.back().insert({ p.Point.X, p.Point.Y });
    }
    return figures;
}

// Counts the Close entries. The tests compare this count with the number of figures, so each
// figure must end in exactly one Close.
int Closes(const TPathData& path)
{
    return int(std::count_if(
        path.Entries().begin(), path.Entries().end(), [](const TPathPoint& p) { return p.Kind == TPathPointKind::Close; }));
}

TEST(ClipperPath, UnionsOfRectangles)
{
    struct Case {
        const char* What;
        std::vector<TRectF> Rects;
        size_t Figures;
        // Sets of corner points, one set per figure, in path order. The vector comparison also
        // checks the order of the figures.
        std::vector<std::set<std::pair<float, float>>> Points; // empty: not checked
    };
    // A rectangle sharing an edge merges with its neighbour into one four-corner figure with no
    // point left at x 10. A nested rectangle vanishes into the outer one. A zero-width rectangle
    // yields no figure at all.
    const Case cases[] = {
        { "nothing added", {}, 0, {} },
        { "one rectangle", { { 0, 0, 10, 5 } }, 1, { { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 } } } },
        { "overlapping", { { 0, 0, 10, 10 }, { 5, 5, 15, 15 } }, 1,
            { { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 15, 5 }, { 15, 15 }, { 5, 15 }, { 5, 10 }, { 0, 10 } } } },
        { "sharing an edge", { { 0, 0, 10, 10 }, { 10, 0, 20, 10 } }, 1,
            { { { 0, 0 }, { 20, 0 }, { 20, 10 }, { 0, 10 } } } },
        { "disjoint", { { 0, 0, 10, 10 }, { 20, 0, 30, 10 } }, 2, {} },
        { "one inside the other", { { 0, 0, 30, 30 }, { 10, 10, 20, 20 } }, 1,
            { { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 } } } },
        { "without area", { { 5, 5, 5, 20 } }, 0, {} },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        TClipperPath clip;
        for (const TRectF& r : k.Rects)
            clip.AddRectangle(r);
        TPathData path;
        // BuildPath must succeed even with no rectangles added. It then leaves the path without
        // figures.
        ASSERT_TRUE(clip.BuildPath(TClip::pctUnion, 0, path));
        const auto figures = Figures(path);
        EXPECT_EQ(figures.size(), k.Figures);
        EXPECT_EQ(size_t(Closes(path)), k.Figures) << "every figure is closed";
        // Disjoint rectangles only have their figure count checked, because the order of the two
        // figures is not pinned down.
        if (!k.Points.empty())
            EXPECT_EQ(figures, k.Points);
    }
}

TEST(ClipperPath, OtherOperationsUseSubjectsOnly)
{
    // everything added is a subject: the intersection of subjects alone is empty
    TClipperPath clip;
    clip.AddRectangle({ 0, 0, 10, 10 });
    clip.AddRectangle({ 5, 5, 15, 15 });
    TPathData path;
    // Both rectangles go in as subjects and there is no clip shape. An intersection therefore has
    // nothing to cut against and yields an empty path.
    ASSERT_TRUE(clip.BuildPath(TClip::pctIntersection, 0, path));
    EXPECT_TRUE(path.IsEmpty());
    // Xor of the same two overlapping subjects still gives exactly one figure.
    ASSERT_TRUE(clip.BuildPath(TClip::pctXor, 0, path));
    EXPECT_EQ(Figures(path).size(), 1u);
}

TEST(ClipperPath, CornersAreRoundedHalvesToEven)
{
    struct Case {
        TRectF In;
        std::set<std::pair<float, float>> Out;
    };
    // Corners are rounded half to even: 10.5 becomes 10, 11.5 becomes 12, -2.5 becomes -2, -1.5
    // becomes -2 and 4.5 becomes 4. Values off the half round to the nearest integer, so 0.6
    // becomes 1 and 10.4 becomes 10.
    const Case cases[] = {
        { { 0.4f, 0.6f, 10.6f, 10.4f }, { { 0, 1 }, { 11, 1 }, { 11, 10 }, { 0, 10 } } },
        { { 10.5f, 11.5f, 20.5f, 21.5f }, { { 10, 12 }, { 20, 12 }, { 20, 22 }, { 10, 22 } } },
        { { -2.5f, -1.5f, 3.5f, 4.5f }, { { -2, -2 }, { 4, -2 }, { 4, 4 }, { -2, 4 } } },
    };
    for (const Case& k : cases) {
        TClipperPath clip;
        clip.AddRectangle(k.In);
        TPathData path;
        ASSERT_TRUE(clip.BuildPath(TClip::pctUnion, 0, path));
        const auto figures = Figures(path);
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_EQ(figures[0], k.Out);
    }
}

TEST(ClipperPath, StrokedOutlinesMoveByHalfTheThicknessFilledOnesDoNot)
{
    TClipperPath clip;
    // The canvas stroke is 2 thick, so each stroked outline is translated by -1 on both axes:
    // {10,10,30,20} is recorded as {9,9,29,19}. The fill keeps the exact rectangle.
    clip.AddRectangle({ 10, 10, 30, 20 });
    TRecordingCanvas canvas(100, 100);
    canvas.Stroke().Thickness = 2;
    canvas.Fill() = { TBrushKind::Solid, 0xFF00FF00u };
    clip.DrawPath(canvas, TClip::pctUnion, 0.5f);
    clip.FillPath(canvas, TClip::pctUnion, 0.25f);
    TStrokeBrush blue;
    blue.Color = 0xFF0000FFu;
    blue.Thickness = 4;
    // The blue brush is 4 thick, yet the shift is still 1, taken from the canvas's own thickness
    // of 2. The check at the end confirms the canvas stroke is unchanged after the call.
    clip.DrawPath(canvas, TClip::pctUnion, 1, &blue);
    const auto& r = canvas.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].Op, TRecordingCanvas::TOp::DrawPath);
    EXPECT_EQ(r[0].Dst, (TRectF { 9, 9, 29, 19 }));
    EXPECT_FLOAT_EQ(r[0].Opacity, 0.5f);
    EXPECT_EQ(r[1].Op, TRecordingCanvas::TOp::FillPath);
    EXPECT_EQ(r[1].Dst, (TRectF { 10, 10, 30, 20 }));
    EXPECT_EQ(r[1].Color, 0xFF00FF00u);
    // a brush given replaces the canvas's stroke for the call only (the shift
    // is half the canvas's own thickness)
    EXPECT_EQ(r[2].Color, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(r[2].Thickness, 4);
    EXPECT_EQ(r[2].Dst, (TRectF { 9, 9, 29, 19 }));
    EXPECT_FLOAT_EQ(canvas.Stroke().Thickness, 2);
}

TEST(ClipperPath, ANewOutlineEveryDrawTheRectanglesStay)
{
    TClipperPath clip;
    clip.AddRectangle({ 0, 0, 4, 4 });
    TBitmap bm(8, 8);
    bm.Clear(0);
    TBitmapCanvas canvas(bm);
    canvas.Fill() = { TBrushKind::Solid, 0xFFFF0000u };
    // Filling twice must not consume or duplicate the rectangle. Count stays 1, and the pixels
    // outside the 4x4 rectangle stay 0.
    clip.FillPath(canvas, TClip::pctUnion, 1);
    clip.FillPath(canvas, TClip::pctUnion, 1);
    EXPECT_EQ(bm.Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(bm.Pixel(5, 5), 0u);
    EXPECT_EQ(clip.Count(), 1);
}

} // namespace
} // namespace mirelo
